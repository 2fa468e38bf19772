#include "support/short_string.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(CutCharactersTest, CountsWholeUtf8SequencesAndNeverSplitsOne) {
    struct Case {
        std::string text;
        std::size_t count;
        std::string cut;
    };
    const std::string euro = "\xE2\x82\xAC";      // three bytes
    const std::string clef = "\xF0\x9D\x84\x9E";  // four bytes
    const std::string uUmlaut = "\xC3\xBC";       // two bytes
    for (const Case& test : std::vector<Case>{
             {"Audio", 3, "Aud"},
             {"Audio", 9, "Audio"},
             {"", 5, ""},
             {"M" + uUmlaut + "sik", 2, "M" + uUmlaut},
             {euro + euro + "x", 2, euro + euro},
             {clef + "a", 1, clef},
             {"a" + clef, 1, "a"},
             // A lead byte without its continuation bytes, and a stray continuation
             // byte, count as one character each.
             {"\xE2\x82"
              "ab",
              2, "\xE2\x82"},
             {"\x80\x80"
              "a",
              2, "\x80\x80"},
             {"\xC3"
              "A",
              1, "\xC3"},
             {std::string(300, 'x'), 255, std::string(255, 'x')},
         }) {
        EXPECT_EQ(CutCharacters(test.text, test.count), test.cut)
            << '"' << test.text << "\" cut to " << test.count;
    }
    // 255 two-byte characters are 510 bytes: a long name keeps every character.
    std::string umlauts;
    for (int i = 0; i < 300; ++i) umlauts += uUmlaut;
    EXPECT_EQ(CutCharacters(umlauts, 255).size(), 510u);
}

}  // namespace

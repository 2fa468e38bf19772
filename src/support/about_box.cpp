/*
 * Works out the strings of the About box, apart from any window code. ComposeAboutBox starts from
 * the texts of a newly created box and lays the caller's title, version text and caption over
 * them.
 */
#include "support/about_box.h"

#include "support/build_info.h"
#include "support/short_string.h"

namespace {

constexpr std::string_view CaptionPrefix = "Caption:";

// Blanks and control characters: every byte up to the space.
bool IsBlankOrControl(char c) {
    // Where char is signed, a byte from 0x80 up is negative and would pass as blank without the
    // cast, so UTF-8 letters would be trimmed.
    return static_cast<unsigned char>(c) <= ' ';
}

std::string_view TrimBlanksAndControls(std::string_view text) {
    while (!text.empty() && IsBlankOrControl(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlankOrControl(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

std::string AboutSettings::AboutLink() const {
    return CutShortString("https://" + AboutHost + AboutLinkPath);
}

std::string GetBuildText(std::string_view fileVersion) {
    if (fileVersion.empty()) return {};
    return CutShortString("Build: " + std::string(fileVersion));
}

std::string GetBuildText() {
    return GetBuildText(ProgramFileVersion);
}

AboutBoxTexts AboutBoxOnCreate(const AboutSettings& settings) {
    return {
        .Caption = "About Wk",
        .ProductName = "Orvel Wk",
        .Version = GetBuildText(),
        .Label1 = CutShortString(settings.ElementIdent),
        .Author = CutShortString(settings.AuthorLine),
        .WebLabel = settings.AboutLink(),
    };
}

std::string CaptionFromSpec(std::string_view captionSpec, std::string_view current) {
    // Cut before the prefix test, so the prefix's eight characters count towards the limit.
    captionSpec = captionSpec.substr(0, ShortStringMax);
    if (!captionSpec.starts_with(CaptionPrefix)) return std::string(current);
    // "Caption: Scope " gives "Scope"; a bare "Caption:" gives an empty caption, not current.
    return std::string(TrimBlanksAndControls(captionSpec.substr(CaptionPrefix.size())));
}

AboutBoxTexts ComposeAboutBox(AboutSettings& settings, std::string_view productTitle,
                              std::string_view versionText, std::string_view captionSpec) {
    // Must precede AboutBoxOnCreate, which fills Label1 from ElementIdent; otherwise the box would
    // show the previous version text.
    settings.ElementIdent = CutShortString(versionText);
    AboutBoxTexts texts = AboutBoxOnCreate(settings);
    if (!settings.AboutCaption.empty()) texts.Caption = CutShortString(settings.AboutCaption);
    texts.ProductName = CutShortString(productTitle);
    // Comes last, so a prefixed captionSpec beats AboutCaption, which beats the built-in caption.
    texts.Caption = CaptionFromSpec(captionSpec, texts.Caption);
    texts.Version = GetBuildText();
    texts.WebLabel = settings.AboutLink();
    return texts;
}

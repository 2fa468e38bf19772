/*
 * Tests the about box at two levels: the functions that compose its texts, called directly, and
 * the real dialog, shown through the support library. In the second kind a test changes the
 * settings in support.About, and ShowBox installs its action in the scripted runner, which runs it
 * while the box is open. Afterwards the test reads the dialogs recorded in runner.Shown and the
 * traces a small shell script leaves when it is started as the browser. Settings must be in place
 * before ShowBox, because that call creates and shows the box.
 */
#include "support/about_box.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/about_form.h"
#include "support/support_library.h"

namespace {

// A spec counts when it starts with exactly "Caption:"; blanks and control characters around the
// rest are dropped, while inner blanks and UTF-8 letters stay. An empty rest still counts and
// gives an empty caption. Without the prefix the AboutCaption setting applies, and if that is
// empty too, "About Wk".
TEST(AboutBoxTextsTest, CaptionComesFromCaptionSpecThenSettingThenDesign) {
    struct Case {
        std::string aboutCaption;
        std::string captionSpec;
        std::string caption;
    };
    for (const Case& test : std::vector<Case>{
             {"", "Caption: Orvel Oscilloscope", "Orvel Oscilloscope"},
             {"", "Caption:   Test  ", "Test"},
             {"", "Caption:\t\r\nTab\x01\n", "Tab"},
             {"", "Caption: Grüße aus Wien ", "Grüße aus Wien"},
             {"", "Caption:", ""},
             {"", "No prefix", "About Wk"},
             {"", " Caption: prefix not at the start", "About Wk"},
             {"", "caption: other letter case", "About Wk"},
             {"Mine", "No prefix", "Mine"},
             {"Mine", "Caption: Test", "Test"},
         }) {
        // Made anew for each case because ComposeAboutBox writes to the settings it is given.
        AboutSettings settings;
        settings.AboutCaption = test.aboutCaption;
        const AboutBoxTexts texts = ComposeAboutBox(settings, "Title", "v", test.captionSpec);
        EXPECT_EQ(texts.Caption, test.caption) << '"' << test.captionSpec << '"';
    }
}

TEST(AboutBoxTextsTest, BuildTextNamesTheFileVersion) {
    struct Case {
        std::string version;
        std::string text;
    };
    // "Build: " takes 7 of the 255 characters allowed, so 248 of the 300 nines remain.
    const std::string longVersion(300, '9');
    for (const Case& test : std::vector<Case>{
             {"1.0.0.5", "Build: 1.0.0.5"},
             {"", ""},
             {longVersion, ("Build: " + longVersion).substr(0, 255)},
         }) {
        EXPECT_EQ(GetBuildText(test.version), test.text);
    }
    EXPECT_EQ(GetBuildText(), "Build: " OSC_EXPECTED_VERSION) << "the project's version in CMake";
}

TEST(AboutBoxTextsTest, ShowArgumentsAndSettingsFillTheLabels) {
    AboutSettings settings;
    const AboutBoxTexts texts =
        ComposeAboutBox(settings, "Oscilloscope", "Version 09.2022", "Caption: Orvel Oscilloscope");
    EXPECT_EQ(texts, (AboutBoxTexts{
                         .Caption = "Orvel Oscilloscope",
                         .ProductName = "Oscilloscope",
                         .Version = "Build: " OSC_EXPECTED_VERSION,
                         .Label1 = "Version 09.2022",
                         .Author = settings.AuthorLine,
                         .WebLabel = "https://orvel.example.org/orvel.htm",
                     }));
    EXPECT_EQ(settings.ElementIdent, "Version 09.2022") << "the last version text is kept";

    // The host setting replaces just the host part of the link. The version text "V2" is stored in
    // the settings by this call, and AboutBoxOnCreate on the next line reads it back from there,
    // so the two lines cannot change places.
    settings.AboutHost = "scope.test";
    EXPECT_EQ(ComposeAboutBox(settings, "T", "V2", "").WebLabel, "https://scope.test/orvel.htm");
    EXPECT_EQ(AboutBoxOnCreate(settings).Label1, "V2");
}

// A TAboutBox shown through the support library, with a browser of the test's
// choosing in a directory whose name has a blank.
class AboutFormTest : public testing::Test {
  protected:
    // Must be declared before support, which is constructed with a reference to it and has to be
    // destroyed first.
    ScriptedModalRunner runner;
    SupportLibrary support{runner};
    QTemporaryDir dir;
    std::string browserDir;

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        browserDir = dir.filePath("browser dir").toStdString();
        ASSERT_EQ(mkdir(browserDir.c_str(), 0700), 0);
        // The launcher returns once the browser has ended, so its traces are there.
        support.Launcher.WaitForProgram = true;
    }

    // Writes a shell script that records the number of its arguments and then each argument on a
    // line of its own. The caller picks the interpreter line and the file mode, and so whether the
    // script can start. The output path is quoted in the script because of the blank in the
    // directory name.
    std::string WriteBrowser(const std::string& firstLine, mode_t mode) {
        const std::string path = browserDir + "/browser";
        // The stream is a temporary, so the file is closed at the end of this statement. Linux
        // refuses to execute a file that is still open for writing.
        std::ofstream(path) << firstLine << "\n"
                            << "printf '%s\\n' \"$#\" \"$@\" > \"" << browserDir << "/words\"\n";
        chmod(path.c_str(), mode);
        return path;
    }

    // Gives an empty string if the browser has not run, as the file is then missing.
    std::string Words() const {
        std::ifstream file(browserDir + "/words");
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    // Shows the box and runs action on it while it is open.
    void ShowBox(const std::function<void(TAboutBox&)>& action) {
        // The runner calls this for every dialog, including an error window opened from within the
        // box; the cast keeps action to the about box. The lambda refers to action by reference,
        // so it is usable only until ShowBox returns.
        runner.OnShow = [&](QDialog& dialog) {
            if (auto* box = qobject_cast<TAboutBox*>(&dialog)) action(*box);
            return dialog.result();
        };
        support.AboutWindow.ShowAboutBox("Oscilloscope", "Version 09.2022",
                                         "Caption: Orvel Oscilloscope");
    }
};

// sendEvent delivers directly and returns once the widget has handled the event, so the effects of
// the click are there when this function ends. The release lists no buttons because Qt reports the
// state after the event.
void ClickWithMouse(QWidget& widget) {
    const QPointF at(2, 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, widget.mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget.mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &press);
    QCoreApplication::sendEvent(&widget, &release);
}

TEST_F(AboutFormTest, BoxShowsItsTextsAndOkClosesIt) {
    // Neither Accepted nor Rejected, so the last check fails if the action has not run.
    int result = -1;
    ShowBox([&](TAboutBox& box) {
        EXPECT_EQ(box.size(), QSize(298, 172));
        EXPECT_EQ(box.Panel1.geometry(), QRect(8, 8, 281, 129));
        EXPECT_EQ(box.ProgramIcon.geometry(), QRect(8, 8, 64, 64));
        EXPECT_FALSE(box.ProgramIcon.pixmap().isNull());
        box.OKButton.click();
        result = box.result();
    });
    ASSERT_EQ(runner.Shown.size(), 1u);
    const ShownDialog& shown = runner.Shown[0];
    EXPECT_EQ(shown.ClassName, "TAboutBox");
    EXPECT_EQ(shown.Caption, "Orvel Oscilloscope");
    EXPECT_EQ(shown.Text("ProductName"), "Oscilloscope");
    EXPECT_EQ(shown.Text("Version"), "Build: " OSC_EXPECTED_VERSION);
    EXPECT_EQ(shown.Text("Label1"), "Version 09.2022");
    EXPECT_EQ(shown.Text("AuthorLabel"), support.About.AuthorLine);
    EXPECT_EQ(shown.Text("weblabel"), "https://orvel.example.org/orvel.htm");
    EXPECT_EQ(shown.Text("OKButton"), "OK");
    EXPECT_EQ(result, QDialog::Accepted);
}

TEST_F(AboutFormTest, LinkLooksLikeALinkOnlyWhileTheBrowserExists) {
    struct Case {
        std::string browserPath;
        bool link;
    };
    // An absolute path has to name an existing file, while a bare name such as "sh" is looked up
    // on the path. In the other cases the label takes the dialog's own background and the ordinary
    // cursor, so it reads as plain text.
    for (const Case& test : std::vector<Case>{
             {WriteBrowser("#!/bin/sh", 0700), true},
             {"sh", true},
             {browserDir + "/missing", false},
             {"no-such-browser-on-path", false},
             {"", false},
         }) {
        support.About.BrowserPath = test.browserPath;
        ShowBox([&](TAboutBox& box) {
            const QColor background = box.weblabel.palette().color(QPalette::Window);
            EXPECT_EQ(box.weblabel.font().underline(), test.link) << test.browserPath;
            EXPECT_EQ(box.weblabel.cursor().shape(),
                      test.link ? Qt::PointingHandCursor : Qt::ArrowCursor);
            EXPECT_EQ(background,
                      test.link ? QColor(0xC0, 0xC0, 0xC0) : box.palette().color(QPalette::Window));
        });
    }
}

TEST_F(AboutFormTest, LinkClickStartsTheBrowserWithTheLinkAsItsOneArgument) {
    support.About.BrowserPath = WriteBrowser("#!/bin/sh", 0700);
    support.About.AboutHost = "scope.test";
    ShowBox([](TAboutBox& box) { ClickWithMouse(box.weblabel); });
    // The leading 1 is the argument count: the link arrives whole, as a single word.
    EXPECT_EQ(Words(), "1\nhttps://scope.test/orvel.htm\n");
    EXPECT_FALSE(support.Errors.HasErrors());
    EXPECT_EQ(runner.Shown.size(), 1u) << "no error window";
    EXPECT_EQ(support.Errors.AllocatedBytes, 0);
}

// A missing browser is not an error: the click opens no second window. A browser that exists but
// cannot start is reported, as the next test shows.
TEST_F(AboutFormTest, WithoutBrowserTheLinkDoesNothing) {
    support.About.BrowserPath = browserDir + "/missing";
    ShowBox([](TAboutBox& box) { ClickWithMouse(box.weblabel); });
    EXPECT_FALSE(support.Errors.HasErrors());
    EXPECT_EQ(runner.Shown.size(), 1u);
}

TEST_F(AboutFormTest, BrowserThatCannotStartIsReportedInTheErrorWindow) {
    {
        // The message file consists of records of 50 characters without separators. After 41 blank
        // ones the text begins at offset 41 * 50 = 2050, padded to full width. The enclosing
        // braces close the file before the library is told its name.
        std::ofstream messages(dir.filePath("messages.dat").toStdString(), std::ios::binary);
        for (int r = 0; r < 41; ++r) messages << std::string(50, ' ');
        std::string text = "cannot start program";
        text.resize(50, ' ');
        messages << text;
    }
    support.Errors.MessageFileName = dir.filePath("messages.dat").toStdString();
    struct Case {
        std::string firstLine;
        mode_t mode;
        std::string code;
    };
    // The codes are errno values on Linux: 2 (ENOENT) when the script's interpreter does not
    // exist, although the script itself does, and 13 (EACCES) when the execute bit is missing.
    for (const Case& test : std::vector<Case>{
             {"#!/no/such/interpreter", 0700, "2"},
             {"#!/bin/sh", 0600, "13"},
         }) {
        const std::string browser = WriteBrowser(test.firstLine, test.mode);
        support.About.BrowserPath = browser;
        // Without this the second case would also count the two windows of the first.
        runner.Shown.clear();
        ShowBox([](TAboutBox& box) { box.weblabelClick(); });
        ASSERT_EQ(runner.Shown.size(), 2u) << test.firstLine;
        EXPECT_EQ(runner.Shown[1].ClassName, "TErrorForm");
        EXPECT_EQ(runner.Shown[1].Text("Memo1"), "cannot start program - execute " + browser +
                                                     " https://orvel.example.org/orvel.htm " +
                                                     test.code);
        EXPECT_FALSE(support.Errors.HasErrors()) << "reported and reset";
    }
}

}  // namespace

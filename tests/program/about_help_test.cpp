#include "program/info/about_help.h"

#include <filesystem>
#include <string>
#include <vector>

#include "program/program_fixture.h"
#include "support/help_page.h"

namespace {

class AboutHelpTest : public ProgramFixture {};

TEST_F(AboutHelpTest, AboutStopsTheScopeAndShowsTheBoxWithTheWindowsTexts) {
    Start();
    // Set before the click, because the box's texts are built from the settings when it is shown.
    aboutSettings.ProductTitle = "Scope Title";
    program.Form.AboutBtn.Click();

    EXPECT_EQ(program.Mode, OperatingMode::AboutBox);
    EXPECT_EQ(program.Form.StartOscBtn.Caption(), "Start Oscilloscope") << "the scope stopped";
    ASSERT_EQ(aboutBox.Shown.size(), 1u);
    EXPECT_EQ(aboutBox.Shown[0], (AboutBoxTexts{
                                     .Caption = "Orvel Oscilloscope",
                                     .ProductName = "Scope Title",
                                     .Version = "Build: " OSC_EXPECTED_VERSION,
                                     .Label1 = "Version 09.2022",
                                     .Author = aboutSettings.AuthorLine,
                                     .WebLabel = "https://orvel.example.org/orvel.htm",
                                 }));
    // The click also writes to the settings: ElementIdent ends up with the same text as the box's
    // Label1.
    EXPECT_EQ(aboutSettings.ElementIdent, "Version 09.2022");
    // The mode stays; ticks draw nothing in it.
    Tick(20);
    EXPECT_EQ(program.Mode, OperatingMode::AboutBox);
}

TEST_F(AboutHelpTest, AfterTheBoxTheControlPanelFollowsTheAboutMode) {
    Start();
    program.Form.StartOscBtn.Click();
    // The recorded view shows its scroll bar and leaves the rate bar disabled.
    program.Mode = OperatingMode::ShowingRecording;
    // Assigning Mode directly does not refresh the controls, so the panel is updated by hand. The
    // two assertions after it pin the opposite of what the About click must bring about.
    UpdateControlPanel(program);
    ASSERT_TRUE(program.Form.ScrollBar1.Visible());
    ASSERT_FALSE(program.Form.TrackBar3.Enabled());

    program.Form.AboutBtn.Click();
    EXPECT_EQ(aboutBox.Shown.size(), 1u);
    EXPECT_FALSE(program.Form.ScrollBar1.Visible());
    EXPECT_TRUE(program.Form.TrackBar3.Enabled());
    EXPECT_EQ(program.Mode, OperatingMode::AboutBox);
}

TEST_F(AboutHelpTest, HelpOpensTheProgramsOwnPageOrTheWebPageOfTheHelpHost) {
    Start();
    program.Form.HelpBtn.Click();
    // The test runs from the build tree, where no page is installed beside it.
    const std::filesystem::path sourcePage =
        std::filesystem::path(OSC_SOURCE_DIR) / "docs/help/index.html";
    // Naming a host switches Help from the local page to the web page. The opener's list keeps
    // both clicks, so their order is checked too.
    aboutSettings.HelpHost = "help.test";
    program.Form.HelpBtn.Click();
    EXPECT_EQ(opener.Opened,
              (std::vector<std::string>{FileUrl(sourcePage),
                                        "https://help.test/p/s/oscilloscope/oscilloscope.htm"}));
    // Help neither stops the scope nor shows a box.
    EXPECT_EQ(program.Mode, OperatingMode::ScopeRunning);
    EXPECT_TRUE(aboutBox.Shown.empty());
    EXPECT_TRUE(dialogs.Messages.empty());
}

}  // namespace

/*
 * Checks how files that belong to the program are located, whether it is installed or run from the
 * build tree. Each test lays out a small install in a temporary directory and asks for the path
 * before and after the installed file exists, so the fallback is seen first and then replaced. The
 * help page is looked up from the window program's directory and returned as an address, while the
 * window program is looked up from the command's directory and returned as a path.
 */
#include "support/help_page.h"
#include "support/window_program.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(FileUrlTest, EncodesEverythingButUnreservedCharactersAndSlashes) {
    struct Case {
        std::string path;
        std::string url;
    };
    // Encoding works on bytes, so a letter of two UTF-8 bytes becomes two escapes: C3 BC gives
    // %C3%BC. The third slash after file: is the first one of the path.
    for (const Case& test : std::vector<Case>{
             {"/usr/share/oscilloscope/help/index.html",
              "file:///usr/share/oscilloscope/help/index.html"},
             {"/a b/c#d%e?f", "file:///a%20b/c%23d%25e%3Ff"},
             {"/Mixed-Case_dir~/x.HTML", "file:///Mixed-Case_dir~/x.HTML"},
             {"/m\xC3\xBCsic", "file:///m%C3%BCsic"},
         }) {
        EXPECT_EQ(FileUrl(test.path), test.url);
    }
}

TEST(HelpPageAddressTest, InstalledPageThenSourceTreePageThenWebPage) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A prefix laid out as an install makes it, in a directory with a blank; the
    // page is found from the window program's directory.
    const fs::path prefix = fs::path(dir.path().toStdString()) / "My Prefix";
    const fs::path windowDir = prefix / "libexec" / "oscilloscope";
    fs::create_directories(windowDir);
    // lexically_normal resolves the joined path by its text alone, which matters because the
    // page's directory does not exist yet. The next check makes sure the page written later stays
    // inside the temporary prefix.
    const fs::path installedPage =
        (windowDir / InstalledHelpPageFromExecutable()).lexically_normal();
    ASSERT_TRUE(installedPage.string().starts_with(prefix.string() + "/")) << installedPage;
    const fs::path sourcePage = fs::path(OSC_SOURCE_DIR) / "docs/help/index.html";
    ASSERT_TRUE(fs::is_regular_file(sourcePage));

    EXPECT_EQ(HelpPageAddress("", windowDir), FileUrl(sourcePage)) << "a run from the build tree";
    fs::create_directories(installedPage.parent_path());
    std::ofstream(installedPage) << "<html></html>";
    EXPECT_EQ(HelpPageAddress("", windowDir), FileUrl(installedPage));
    // A given host wins even though the installed page exists by now.
    EXPECT_EQ(HelpPageAddress("help.test", windowDir),
              "https://help.test/p/s/oscilloscope/oscilloscope.htm");
}

// The command starts the installed window program when an install laid it out,
// and the one built beside it otherwise (a run from the build tree).
TEST(WindowProgramTest, InstalledThenBesideTheCommand) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const fs::path prefix = fs::path(dir.path().toStdString()) / "My Prefix";
    const fs::path bin = prefix / "bin";
    fs::create_directories(bin);
    // Nothing exists in bin yet: the fallback path is returned without a check that the program is
    // there.
    EXPECT_EQ(WindowProgramPath(bin), bin / "oscilloscope-window");
    const fs::path installed = prefix / "libexec" / "oscilloscope" / "oscilloscope-window";
    fs::create_directories(installed.parent_path());
    // The file gets no execute permission; its existence is enough to be chosen.
    std::ofstream(installed) << "#!/bin/sh\n";
    EXPECT_EQ(WindowProgramPath(bin), installed);
}

TEST(HelpPageAddressTest, ExecutableDirectoryIsTheRunningProgramsOwn) {
    EXPECT_EQ(ExecutableDirectory(),
              fs::path(QCoreApplication::applicationDirPath().toStdString()));
    // Without a directory argument the search starts from the running program's own directory.
    EXPECT_EQ(HelpPageAddress(""), HelpPageAddress("", ExecutableDirectory()));
}

}  // namespace

#include "support/qt_dialogs.h"

#include <gtest/gtest.h>

#include "support/modal_runner.h"

namespace {

TEST(QtDialogsTest, MessageBoxGoesThroughTheModalRunner) {
    ScriptedModalRunner runner;
    QtDialogs dialogs(runner);
    dialogs.ShowMessage("cannot find a microphone");
    ASSERT_EQ(runner.Shown.size(), 1u);
    EXPECT_EQ(runner.Shown[0].ClassName, "QMessageBox");
    EXPECT_EQ(runner.Shown[0].Text("qt_msgbox_label"), "cannot find a microphone");
}

}  // namespace

// Runs every GoogleTest case inside a QApplication: text drawn through a bitmap's
// canvas, the dialogs and the main window all need one. The platform is whatever
// QT_QPA_PLATFORM says; CTest sets it to "offscreen". Test discovery runs the
// binary without that environment, so offscreen is also the default.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

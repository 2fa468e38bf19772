// Runs every GoogleTest case inside a QApplication: text drawn through a bitmap's
// canvas, the dialogs and the main window all need one. The platform is whatever
// QT_QPA_PLATFORM says; CTest sets it to "offscreen".
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

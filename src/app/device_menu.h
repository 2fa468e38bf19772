// The Devices button of the control panel and its menu: the inputs and the outputs
// by description, read afresh each time the menu opens, the ones in use checked.
// A choice goes to the program's device choice (device_choice.h).
#pragma once

class QPushButton;
class QWidget;
struct Program;

// The button, at its place beside F-Curve, with its menu.
QPushButton* AddDeviceButton(QWidget* window, Program& program);

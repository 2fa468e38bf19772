// The "About" and "Help" buttons: the About box, and the help page opened with
// the desktop's opener.
#pragma once

struct Program;

// The texts the main window hands to the About box.
inline constexpr char AboutVersionText[] = "Version 09.2022";
inline constexpr char AboutCaptionSpec[] = "Caption: Orvel Oscilloscope";

// Stops a running scope, enters the About mode and shows the box; when it is
// closed the control panel follows the mode, which stays the About mode.
void AboutBtnClick(Program& program);

// Opens the help page: the page installed with the program, or the web page on
// the help host when the setting names one. Whether that works is not checked.
void HelpBtnClick(Program& program);

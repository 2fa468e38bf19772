// The main window's controls with their design places, captions and settings:
// the form description of TForm1, kept as plain state so that the handlers and
// their tests run without a window.
#pragma once

#include <array>
#include <string>

#include "support/controls.h"

class PaintSurface;
class PlotCanvas;

enum class WindowStyle { Normal, StayOnTop };

// The paint box: its client size comes from the window (or a test).
struct PaintBoxControl : Control {
    int ClientWidth = 0;
    int ClientHeight = 0;
    PaintSurface* Surface = nullptr;  // where finished frames are shown; none under test
    PlotCanvas* Canvas = nullptr;     // the paint box's own canvas; none under test
};

struct FormControls {
    // The window itself.
    std::string Caption;
    int DesignClientWidth = 0;
    int DesignClientHeight = 0;
    int MinWidth = 0;
    int MinHeight = 0;
    bool KeyPreview = false;
    std::string FirstFocus;
    WindowStyle Style = WindowStyle::Normal;
    std::function<void()> StyleChanged;  // set by the window
    // Shows (true) or takes back (false) the busy cursor; set by the window.
    std::function<void(bool)> ShowBusyCursor;

    Button StartOscBtn;
    Label Label3;
    TrackBar TrackBar3;
    Label Label2;
    TrackBar TrackBar2;
    Label Label1;
    TrackBar TrackBar1;
    Button RecordBtn;
    ProgressBar ProgressBar1;
    Button OnTopBtn;
    Button PlaySoundBtn;
    Button ShowBtn;
    Button SaveBtn;
    Button LoadBtn;
    Button InfoBtn;
    Button AboutBtn;
    Button HelpBtn;
    RadioGroup RadioGroup1;
    RadioGroup RadioGroup2;
    Button FSButton;
    Button FCurveButton;
    PaintBoxControl PaintBox1;
    ScrollBar ScrollBar1;
    Timer Timer1;
    std::array<MenuItem, 7> PopupMenu1;

    void SetStyle(WindowStyle style);
};

// Gives every control its design place, caption and settings.
void LoadFormDescription(FormControls& form);

// The main window's controls with their design places, captions and settings:
// the form description of TForm1, kept as plain state so that the handlers and
// their tests run without a window.
#pragma once

#include <array>
#include <cstddef>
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
    // Where the right click that opened the pop-up menu was, in the paint box's own
    // coordinates (the window maps the click's screen position into the paint box).
    int PopupX = 0;
    int PopupY = 0;
};

// The places of the pop-up menu's items in PopupMenu1, in menu order. Each item has
// its own click handler, so no handler needs to tell items apart by caption.
namespace PopupItem {
inline constexpr std::size_t SetMarkBegin1 = 0;
inline constexpr std::size_t SetMarkEnd1 = 1;
inline constexpr std::size_t ClearMarks1 = 2;
inline constexpr std::size_t SaveMiddle = 3;
inline constexpr std::size_t ClearMiddle1 = 4;
inline constexpr std::size_t ZeroMiddle1 = 5;
inline constexpr std::size_t PlayMiddle1 = 6;
}  // namespace PopupItem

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

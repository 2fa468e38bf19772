/*
 * Gives the main window's controls their starting state and switches the window between its normal
 * and stay-on-top styles. LoadFormDescription fills the plain control objects through two small
 * helpers, one for the place and caption and one that adds a track bar's range and position.
 * SetStyle records the new style and tells the window through the StyleChanged callback.
 */
#include "program/shell/form_controls.h"

// The style is stored before the callback runs, so the callback can read the new one. Without a
// window the callback is empty, and calling an empty std::function would throw.
void FormControls::SetStyle(WindowStyle style) {
    if (Style == style) return;
    Style = style;
    if (StyleChanged) StyleChanged();
}

namespace {

void Place(Control& control, const char* name, int left, int top, int width, int height,
           std::string caption = {}) {
    control.Name = name;
    control.Place = {left, top, width, height};
    control.SetCaption(std::move(caption));
}

// All track bars share the same left edge, width and height; only the top differs. The range goes
// in before the position, which has to lie within it, as 50 does in 20 to 100.
void PlaceTrackBar(TrackBar& bar, const char* name, int top, int min, int max, int position,
                   int frequency, int pageSize) {
    Place(bar, name, 0, top, 153, 25);
    bar.SetRange(min, max);
    bar.SetPositionSilently(position);
    bar.Frequency = frequency;
    bar.PageSize = pageSize;
}

}  // namespace

void LoadFormDescription(FormControls& form) {
    form.Caption = "Oscilloscope";
    // The tool column (76 pixels) lies right of the paint box, which keeps its size.
    form.DesignClientWidth = 869;
    // The lowest buttons end at 416 + 17 = 433, which leaves 4 pixels below them.
    form.DesignClientHeight = 437;
    form.MinWidth = 572;
    form.MinHeight = 270;
    form.KeyPreview = true;
    // This is the name TrackBar1 is given below, so the two must change together.
    form.FirstFocus = "TrackBar1";

    Place(form.StartOscBtn, "StartOscBtn", 8, 8, 145, 17, "Start");
    Place(form.Label3, "Label3", 8, 32, 94, 13, "samples per second");
    PlaceTrackBar(form.TrackBar3, "TrackBar3", 48, 1, 7, 3, 1, 1);
    Place(form.Label2, "Label2", 8, 80, 73, 13, "frames per pixel");
    PlaceTrackBar(form.TrackBar2, "TrackBar2", 96, 1, 10, 5, 1, 1);
    Place(form.Label1, "Label1", 8, 136, 87, 13, "frames per second");
    PlaceTrackBar(form.TrackBar1, "TrackBar1", 152, 20, 100, 50, 10, 2);
    Place(form.RecordBtn, "RecordBtn", 8, 192, 113, 25, "Record (max 20 sec)");
    Place(form.ProgressBar1, "ProgressBar1", 8, 224, 145, 9);
    form.ProgressBar1.SetMin(0);
    form.ProgressBar1.SetMax(600000);
    Place(form.OnTopBtn, "OnTopBtn", 88, 232, 65, 25, "Stay onTop");
    Place(form.PlaySoundBtn, "PlaySoundBtn", 8, 240, 73, 17, "Play Sound");
    Place(form.ShowBtn, "ShowBtn", 8, 264, 137, 17, "Show recorded on Screen");
    Place(form.SaveBtn, "SaveBtn", 8, 288, 41, 17, "Save");
    Place(form.LoadBtn, "LoadBtn", 56, 288, 41, 17, "Load");
    Place(form.InfoBtn, "InfoBtn", 8, 312, 41, 17, "Driver");
    Place(form.AboutBtn, "AboutBtn", 56, 312, 49, 17, "About");
    Place(form.HelpBtn, "HelpBtn", 112, 312, 35, 17, "Help");
    Place(form.RadioGroup1, "RadioGroup1", 8, 336, 145, 33, "Y-scope");
    // These texts are also what the kept settings store and look up, so a renamed item no longer
    // matches a value saved earlier.
    form.RadioGroup1.Items = {"0.1v", "1v", "10v"};
    form.RadioGroup1.Columns = 3;
    Place(form.RadioGroup2, "RadioGroup2", 8, 376, 145, 33, "F-Scale");
    form.RadioGroup2.Items = {"0.01", "0.1", "1"};
    form.RadioGroup2.Columns = 3;
    {
        // The design selection is not a click.
        auto click1 = std::exchange(form.RadioGroup1.OnClick, nullptr);
        auto click2 = std::exchange(form.RadioGroup2.OnClick, nullptr);
        form.RadioGroup1.SetItemIndex(0);
        form.RadioGroup2.SetItemIndex(0);
        form.RadioGroup1.OnClick = std::move(click1);
        form.RadioGroup2.OnClick = std::move(click2);
    }
    Place(form.FSButton, "FSButton", 8, 416, 49, 17, "F-Spect");
    Place(form.FCurveButton, "FCurveButton", 64, 416, 49, 17, "F-Curve ");
    Place(form.PaintBox1, "PaintBox1", 160, 8, 625, 395);
    form.PaintBox1.ClientWidth = 625;
    form.PaintBox1.ClientHeight = 395;
    // Shares the paint box's left edge and width and starts 3 pixels below its bottom edge (8 +
    // 395 = 403).
    Place(form.ScrollBar1, "ScrollBar1", 160, 406, 625, 19);
    form.ScrollBar1.SetPageSize(0);
    form.Timer1.SetEnabled(false);

    // The order must follow the indexes in PopupItem. The loop is bounded by the menu's size, so a
    // longer menu needs as many captions here.
    const char* items[] = {"Set Mark Begin", "SetMark End", "Clear Marks", "SaveMiddle",
                           "Press Middle",   "Zero Middle", "Play Middle"};
    for (std::size_t i = 0; i < form.PopupMenu1.size(); ++i) form.PopupMenu1[i].Caption = items[i];
}

// The recorded view on the virtual devices with small known recordings: a loaded
// recording of given samples, the view shown, and right clicks on the paint box at
// known pixels. The paint box is 625 x 395, so the drawing area is 626 x 396, the
// trace 563 pixels wide from x = 31, at 5 samples per pixel unless a test sets it.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "program/recorder_fixture.h"
#include "program/view/recorded_view.h"

inline constexpr TColor MarkCyan = 0xFFFF00;

class ViewFixture : public RecorderFixture {
  protected:
    // A recording of these samples at 22050 Hz, in Mode 7 with the scroll bar over it.
    void Loaded(const std::vector<std::int16_t>& samples) {
        LoadSamples(samples, 22050);
        program.Form.ScrollBar1.SetRange(0, static_cast<int>(samples.size() * 2));
        program.Form.ScrollBar1.SetPosition(0);
    }
    void Show() {
        program.Form.ShowBtn.Click();
        ASSERT_EQ(program.Mode, OperatingMode::ShowingRecording);
    }
    // A right click at x inside the paint box opens the menu; then the item is chosen.
    void RightClick(int x, std::size_t item) {
        program.Form.PaintBox1.PopupX = x;
        program.Form.PaintBox1.PopupY = 150;
        program.Form.PopupMenu1[item].OnClick();
    }
    void Scroll(int bytes) { program.Form.ScrollBar1.SetPosition(bytes); }

    // Columns of the last frame with the mark colour in the row above the centre line.
    std::vector<int> MarkColumns() const {
        std::vector<int> columns;
        const BMFast& frame = *program.Drawing.DrawBitmap;
        for (int x = 0; x < frame.Width; ++x) {
            if (frame.GetPixel(x, 150) == MarkCyan) columns.push_back(x);
        }
        return columns;
    }
    bool FrameHasMarkColour() const {
        const BMFast& frame = *program.Drawing.DrawBitmap;
        for (int y = 0; y < frame.Height; ++y)
            for (int x = 0; x < frame.Width; ++x)
                if (frame.GetPixel(x, y) == MarkCyan) return true;
        return false;
    }
    std::vector<std::int16_t> Copy() const { return SamplesOf(program.RecordingCopy); }
    std::vector<std::string>& Messages() { return dialogs.Messages; }
};

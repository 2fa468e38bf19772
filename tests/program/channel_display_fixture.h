// A stopped scope at the window's design size (626 x 396, 356 rows of trace) with
// channel 2 delivered: both channels' screens filled by the test, frames composed
// as the timer composes them.
#pragma once

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "drawing/bm_fast.h"
#include "program/analyser/analyser_view.h"
#include "program/program_fixture.h"

class ChannelDisplayFixture : public ProgramFixture {
  public:
    static constexpr std::int32_t CentreY = 198;
    static constexpr std::int32_t DivisionRows = 17;  // 356 / 20
    // The traces span twenty divisions (340 of the 356 rows): full scale meets the
    // outer labels.
    static constexpr double RowsPerUnit = 20 * DivisionRows / 65536.0;
    static constexpr TColor Background = 0x103010;
    static constexpr TColor Yellow = 0x00FFFF;
    static constexpr TColor Cyan = 0xFFFF00;

  protected:
    void SetUp() override {
        Start();
        program.Form.StartOscBtn.Click();  // stopped: only explicit frames draw
        program.SampleCount = program.ScreenSamples;
        program.ScopeBuffer2.Allocate(program.ScopeBuffer.ByteSize());
        program.Channel2Active = true;
    }

    // Fills the screen: channel 1 and channel 2 from their sample number.
    void Fill(const std::function<double(std::int32_t)>& one,
              const std::function<double(std::int32_t)>& two) {
        std::int16_t* first = program.ScopeBuffer.Samples();
        std::int16_t* second = program.ScopeBuffer2.Samples();
        for (std::int32_t i = 0; i < program.SampleCount; ++i) {
            first[i] = static_cast<std::int16_t>(std::lrint(one(i)));
            second[i] = static_cast<std::int16_t>(std::lrint(two(i)));
        }
    }

    // A sine of `amplitude` at `hertz`, starting at `degrees` of its phase.
    std::function<double(std::int32_t)> Sine(double amplitude, double hertz, double degrees) {
        const double rate = program.SampleRate;
        return [=](std::int32_t i) {
            return amplitude * std::sin(2 * std::numbers::pi * hertz * i / rate +
                                        degrees * std::numbers::pi / 180);
        };
    }

    static std::function<double(std::int32_t)> Level(double value) {
        return [value](std::int32_t) { return value; };
    }

    void Compose() {
        ComposeViewFrame(program, program.ScopeBuffer.Samples(), program.SamplesPerPixel);
    }

    const BMFast& Frame() const { return *program.Drawing.DrawBitmap; }

    std::vector<std::uint8_t> FramePixels() const {
        const auto pixels = Frame().Pixels();
        return {pixels.begin(), pixels.end()};
    }

    // The rows of column x whose pixel `matches`, top to bottom.
    std::vector<std::int32_t> RowsWhere(std::int32_t x,
                                        const std::function<bool(TColor)>& matches) const {
        std::vector<std::int32_t> rows;
        for (std::int32_t y = 0; y < Frame().Height; ++y) {
            if (matches(Frame().GetPixel(x, y))) rows.push_back(y);
        }
        return rows;
    }
};

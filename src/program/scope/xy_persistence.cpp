/*
 * Keeps one brightness value from 0 to 1 for each pixel of the XY square and blends it into the
 * frame. AddXyFigure dims the values held, then writes the new figure's lines at 1.0, cutting each
 * segment to the square first; DrawXyFade only reads the result. XyFadeImage and XyFadeSide belong
 * together: the image holds side times side values, row by row, and a side of 0 means that nothing
 * is kept. Within a frame, adding comes before drawing, or the newest figure would show one frame
 * late.
 */
#include "program/scope/xy_persistence.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "drawing/bm_fast.h"
#include "program/shell/program.h"

namespace {

constexpr std::int32_t ShortFadeMilliseconds = 200;
constexpr std::int32_t LongFadeMilliseconds = 1500;
// Below this brightness a kept point is taken as gone: the fade reaches it at the
// end of the fade time.
constexpr float GoneBrightness = 0.03F;

// Cuts the segment a-b to the square [lo, hi] in both coordinates (Liang-Barsky);
// false when none of it lies there.
bool CutToSquare(double& ax, double& ay, double& bx, double& by, double lo, double hi) {
    // t0 and t1 bound the part that lies inside, as fractions of the way from a to b, and each
    // edge can only narrow it. For (-10, 5) to (10, 5) in [0, 9] the left edge raises t0 to 0.5
    // and the right edge lowers t1 to 0.95, which gives (0, 5) to (9, 5).
    double t0 = 0.0;
    double t1 = 1.0;
    const double dx = bx - ax;
    const double dy = by - ay;
    const auto edge = [&](double p, double q) {
        // Parallel to this edge, or a single point: there is no crossing to divide for, and the
        // sign of q alone tells whether it lies inside.
        if (p == 0.0) return q >= 0.0;
        const double t = q / p;
        if (p < 0.0) {
            if (t > t1) return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0) return false;
            t1 = std::min(t1, t);
        }
        return true;
    };
    if (!edge(-dx, ax - lo) || !edge(dx, hi - ax) || !edge(-dy, ay - lo) || !edge(dy, hi - ay)) {
        return false;
    }
    // Copied because ax and ay are overwritten before the far end is worked out from the same
    // start.
    const double fromX = ax;
    const double fromY = ay;
    ax = fromX + t0 * dx;
    ay = fromY + t0 * dy;
    bx = fromX + t1 * dx;
    by = fromY + t1 * dy;
    return true;
}

// Sets the pixels of the line a-b (both ends included) to full brightness.
void PlotLine(std::vector<float>& image, std::int32_t side, double ax, double ay, double bx,
              double by) {
    // Cutting to 0 .. side - 1 before rounding is what keeps the index below inside the image;
    // nothing later checks it.
    if (!CutToSquare(ax, ay, bx, by, 0.0, side - 1.0)) return;
    const auto x1 = static_cast<std::int32_t>(std::lrint(ax));
    const auto y1 = static_cast<std::int32_t>(std::lrint(ay));
    const auto x2 = static_cast<std::int32_t>(std::lrint(bx));
    const auto y2 = static_cast<std::int32_t>(std::lrint(by));
    // One step per pixel along the longer direction leaves no gaps. When both ends round to the
    // same pixel n is 0, and that pixel is set once without dividing by n.
    const std::int32_t n = std::max(std::abs(x2 - x1), std::abs(y2 - y1));
    for (std::int32_t k = 0; k <= n; ++k) {
        const std::int32_t x = n == 0 ? x1 : x1 + (x2 - x1) * k / n;
        const std::int32_t y = n == 0 ? y1 : y1 + (y2 - y1) * k / n;
        image[static_cast<std::size_t>(y) * static_cast<std::size_t>(side) +
              static_cast<std::size_t>(x)] = 1.0F;
    }
}

}  // namespace

std::int32_t XyFadeMilliseconds(const Program& program) {
    switch (program.XyFade) {
        case XyPersistence::Short:
            return ShortFadeMilliseconds;
        case XyPersistence::Long:
            return LongFadeMilliseconds;
        case XyPersistence::Off:
            break;
    }
    return 0;
}

void ClearXyFade(Program& program) {
    program.XyFadeImage.clear();
    // With side 0 DrawXyFade draws nothing and the next AddXyFigure starts from a blank image.
    program.XyFadeSide = 0;
}

void AddXyFigure(Program& program, std::int32_t side, std::int32_t frameMilliseconds,
                 std::span<const std::int16_t> across, std::span<const std::int16_t> up,
                 double scale) {
    if (side <= 0) return;
    const auto pixels = static_cast<std::size_t>(side) * static_cast<std::size_t>(side);
    std::vector<float>& image = program.XyFadeImage;
    const std::int32_t fade = XyFadeMilliseconds(program);
    // Values kept for another side would land in the wrong rows, so the image starts blank. With
    // persistence off it is blanked on each call, which leaves the newest figure alone.
    if (program.XyFadeSide != side || image.size() != pixels || fade <= 0) {
        image.assign(pixels, 0.0F);
        program.XyFadeSide = side;
    } else {
        // The factor per frame that brings full brightness to GoneBrightness in
        // the fade time.
        const double frames = static_cast<double>(fade) / std::max(frameMilliseconds, 1);
        // Short fade at 40 ms a frame: 200 / 40 = 5 frames, so the factor is 0.03 to the power
        // 1/5, about 0.496. A frame longer than the fade time gives a factor below 0.03, and older
        // figures vanish at once.
        const auto factor = static_cast<float>(std::pow(GoneBrightness, 1.0 / frames));
        for (float& value : image) {
            value *= factor;
            // Set to exactly 0 so that the trail ends and DrawXyFade can skip the pixel.
            if (value < GoneBrightness) value = 0.0F;
        }
    }
    const std::size_t count = std::min(across.size(), up.size());
    // Halved in integers, as the caller halves Side for the image's corner, so a zero sample falls
    // on the square's centre for an odd side too.
    const double middle = side / 2;
    const auto point = [&](std::size_t i) {
        return std::pair{middle + across[i] * scale, middle - up[i] * scale};
    };
    for (std::size_t i = 1; i < count; ++i) {
        const auto [ax, ay] = point(i - 1);
        const auto [bx, by] = point(i);
        PlotLine(image, side, ax, ay, bx, by);
    }
    // A lone sample has no segment to join, so it is plotted as a line of no length.
    if (count == 1) {
        const auto [x, y] = point(0);
        PlotLine(image, side, x, y, x, y);
    }
}

void DrawXyFade(const Program& program, BMFast& bitmap, std::int32_t left, std::int32_t top,
                TColor colour) {
    const std::int32_t side = program.XyFadeSide;
    if (side <= 0 || bitmap.BytesPerPixel != 4) return;
    const std::int32_t to[3] = {static_cast<std::int32_t>((colour >> 16) & 0xFF),
                                static_cast<std::int32_t>((colour >> 8) & 0xFF),
                                static_cast<std::int32_t>(colour & 0xFF)};
    for (std::int32_t y = 0; y < side; ++y) {
        for (std::int32_t x = 0; x < side; ++x) {
            const float value = program.XyFadeImage[static_cast<std::size_t>(y) * side + x];
            if (value <= 0.0F || !bitmap.Inside(left + x, top + y)) continue;
            // Memory order blue, green, red: the colour's bytes from the top down.
            std::uint8_t* pixel = bitmap.Bits + bitmap.Offset(left + x, top + y);
            // Brightness is the share of the way from the pixel already there to the colour: from
            // 16 toward 200, 0.5 gives 108 and 1 gives 200. The pixel's fourth byte is left as it
            // is.
            for (int c = 0; c < 3; ++c) {
                pixel[c] = static_cast<std::uint8_t>(
                    std::lrint(pixel[c] + (to[c] - pixel[c]) * static_cast<double>(value)));
            }
        }
    }
}

#include "program/scope/xy_readout.h"

#include "program/measure/readout.h"
#include "program/shell/program.h"

namespace {

// Room kept between the readout and a label or the square's edge.
constexpr std::int32_t Margin = 4;

}  // namespace

TPoint XyReadoutPlace(Program& program, const XySquare& square) {
    const std::int32_t left = (program.Drawing.ClipRect.Width - program.TraceWidth) / 2;
    // As on the time display.
    const TPoint timeDisplayPlace{left + 6, 10};
    if (timeDisplayPlace.X + ReadoutWidth(program) + Margin <= XyVoltLabelsLeft(square))
        return timeDisplayPlace;
    const std::int32_t reach = 10 * square.Step;
    return {square.CentreX - reach + Margin, square.CentreY - reach + Margin};
}

void DrawXyReadout(Program& program, const XySquare& square) {
    if (!ReadoutShownNow(program) || !program.Drawing.DrawBitmap) return;
    const TPoint place = XyReadoutPlace(program, square);
    DrawReadoutAt(program, *program.Drawing.DrawBitmap, place.X, place.Y);
}

// Blending of a transparent colour over a pixel.
#pragma once

#include <cmath>
#include <cstdint>

#include "drawing/drawing_types.h"

// 0 below 0, 255 above 255, else n.
constexpr std::int32_t ClampByte(std::int64_t n) {
    return n < 0 ? 0 : (n > 255 ? 255 : static_cast<std::int32_t>(n));
}

// One channel of Blend: Round((to - from) * t + from), clamped to a byte.
inline std::int32_t BlendChannel(std::int32_t from, std::int32_t to, double t) {
    return ClampByte(std::llrint((to - from) * t + from));
}

// Red, green and blue of `to` laid over `from` with weight t (1: `to`, 0: `from`);
// the result's transparency byte is 0. With t = 1 - transparency / 255 this puts a
// transparent colour over what is there.
inline TColor Blend(TColor from, TColor to, double t) {
    const auto channel = [&](int shift) {
        const auto f = static_cast<std::int32_t>((from >> shift) & 0xFF);
        const auto n = static_cast<std::int32_t>((to >> shift) & 0xFF);
        return static_cast<TColor>(BlendChannel(f, n, t)) << shift;
    };
    return channel(16) | channel(8) | channel(0);
}

// The weight of a colour with transparency byte `transparency`.
inline double OpacityOf(std::uint32_t transparency) {
    return 1.0 - transparency / 255.0;
}

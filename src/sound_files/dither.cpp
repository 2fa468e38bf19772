#include "sound_files/dither.h"

#include <cmath>

namespace {

constexpr float FullScale = 32768.0f;

}  // namespace

float TpdfQuantizer::Uniform() {
    // xorshift64*: fast, and good enough for noise.
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    const std::uint64_t bits = state_ * 0x2545'F491'4F6C'DD1Du;
    return static_cast<float>(bits >> 40) * (1.0f / 16777216.0f) - 0.5f;
}

void TpdfQuantizer::Quantize(std::span<const float> in, std::uint8_t* out) {
    for (const float value : in) {
        float scaled = value * FullScale;
        if (dither_) scaled += Uniform() + Uniform();
        long sample = std::lrint(scaled);
        // NaN (lrint gives the lowest long) and anything past full scale are clipped.
        if (std::isnan(scaled) || sample > 32767 || sample < -32768) {
            ++clipped_;
            sample = std::isnan(scaled) ? 0 : (sample > 0 ? 32767 : -32768);
        }
        const auto bits = static_cast<std::uint16_t>(sample);
        *out++ = static_cast<std::uint8_t>(bits);
        *out++ = static_cast<std::uint8_t>(bits >> 8);
    }
}

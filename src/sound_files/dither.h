// Brings sound in floating point (full scale ±1.0) to 16-bit samples with TPDF
// dither: two uniform random values of one step each are added before rounding, so
// the rounding error is noise independent of the signal instead of distortion.
// Samples beyond full scale are clipped and counted.
#pragma once

#include <cstdint>
#include <span>

class TpdfQuantizer {
  public:
    explicit TpdfQuantizer(bool dither = true, std::uint64_t seed = 0x9E37'79B9'7F4A'7C15u)
        : dither_(dither), state_(seed | 1) {}

    // Writes one 16-bit little-endian sample per value of `in` to `out`, which holds
    // 2 x in.size() bytes. Without dither, values on the 16-bit grid come out exactly.
    void Quantize(std::span<const float> in, std::uint8_t* out);

    // Samples clipped so far.
    std::uint64_t Clipped() const { return clipped_; }

  private:
    // One uniform value in [-0.5, 0.5).
    float Uniform();

    bool dither_;
    std::uint64_t state_;
    std::uint64_t clipped_ = 0;
};

// BMFast: an off-screen bitmap whose pixel memory is written and read directly.
//
// Memory layout: rows bottom-up without padding, so pixel (x, y) starts at byte
// (x + (Height - 1 - y) * Width) * BytesPerPixel from Bits and the top row of the
// picture is the last row in memory. A 3- or 4-byte pixel holds blue, green, red
// (and for 4 bytes the colour's top byte) in address order; 1- and 2-byte pixels use
// only their first byte, which holds the colour's low byte.
//
// A 4-byte bitmap also has a Canvas for text that draws into the same memory, and
// BlitTo hands the whole picture to a paint surface in one copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>

#include "drawing/bitmap_canvas.h"
#include "drawing/drawing_types.h"

class PaintSurface;

class BMFast {
  public:
    // GetPixel's answer for a pixel outside the bitmap (-1).
    static constexpr TColor PixelOutside = 0xFFFFFFFFu;

    BMFast() = default;
    BMFast(const BMFast&) = delete;
    BMFast& operator=(const BMFast&) = delete;
    // A moved-from bitmap is empty, as after Release.
    BMFast(BMFast&& other) noexcept { *this = std::move(other); }
    BMFast& operator=(BMFast&& other) noexcept;
    ~BMFast() = default;

    // Builds a bitmap of width (made even, toward zero) x height pixels of
    // bytesPerPixel (1..4) bytes, all bytes 0. Whatever an earlier Init made is
    // replaced. A zero or negative size, an unsupported pixel size or memory that
    // cannot be had gives an empty bitmap without pixel memory.
    void Init(std::int32_t width, std::int32_t height, std::int32_t bytesPerPixel);
    // Init with the source's size and pixel size, then a copy of its pixels.
    void AssignFrom(const BMFast& source);
    // Copies all pixels of an equally sized bitmap; does nothing otherwise.
    void CopyPixels(const BMFast& source);
    // Frees the pixel memory and the canvas; Width, Height, BytesPerPixel and
    // ByteSize become 0.
    void Release();
    // Shows the whole picture on the surface at (x, y); false when there is nothing
    // to show (no pixel memory, or 1- and 2-byte pixels).
    bool BlitTo(PaintSurface& surface, std::int32_t x, std::int32_t y) const;

    void SetPixel(std::int32_t x, std::int32_t y, TColor colour);
    TColor GetPixel(std::int32_t x, std::int32_t y) const;
    // Clamps x1, x2 into 0..Width-1 and y1, y2 into 0..Height-1 (raised to the lower
    // bound, then lowered to the upper one); true when the result is not empty.
    bool ClampRect(std::int32_t& x1, std::int32_t& y1, std::int32_t& x2, std::int32_t& y2) const;
    // Fills the inclusive rectangle, all bytes of each pixel.
    void FillRect(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                  TColor colour);
    // Fills the square of side size around (x, y); leaves a fourth byte unchanged.
    void FillSquare(std::int32_t x, std::int32_t y, std::int32_t size, TColor colour);
    // Straight line from (x1, y1) towards (x2, y2), without the end point.
    void DrawLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                  TColor colour);
    // The pixels x1..x2 of row y.
    void HorzLine(std::int32_t x1, std::int32_t x2, std::int32_t y, TColor colour);
    // Ellipse outline, or filled ellipse, centred on (cx, cy) with radii rx, ry.
    void Ellipse(std::int32_t cx, std::int32_t cy, std::int32_t rx, std::int32_t ry, TColor colour,
                 bool filled);
    // Copies count pixels of row y from column x into the buffer. Copies nothing and
    // answers false when the run leaves the row or the buffer is too small.
    bool ReadRow(std::int32_t y, std::int32_t x, std::int32_t count,
                 std::span<std::uint8_t> buffer) const;

    // The pixel memory (ByteSize bytes), empty without pixel memory.
    std::span<std::uint8_t> Pixels() { return {Bits, static_cast<std::size_t>(ByteSize)}; }
    std::span<const std::uint8_t> Pixels() const {
        return {Bits, static_cast<std::size_t>(ByteSize)};
    }

    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::int32_t ByteSize = 0;
    std::int32_t BytesPerPixel = 0;
    std::uint8_t* Bits = nullptr;          // first byte of the pixel memory, or null
    std::unique_ptr<BitmapCanvas> Canvas;  // text output; 4-byte bitmaps only
    bool Ready = false;                    // Init has finished

    // Byte offset of pixel (x, y); the caller has checked that it lies inside.
    std::size_t Offset(std::int32_t x, std::int32_t y) const {
        return (static_cast<std::size_t>(x) +
                static_cast<std::size_t>(Height - 1 - y) * static_cast<std::size_t>(Width)) *
               static_cast<std::size_t>(BytesPerPixel);
    }
    bool Inside(std::int32_t x, std::int32_t y) const {
        return Bits != nullptr && x >= 0 && x < Width && y >= 0 && y < Height;
    }

  private:
    void FillClamped(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2,
                     TColor colour, bool withTopByte);
    void DrawLineWide(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2,
                      TColor colour);
    void HorzLineWide(std::int64_t x1, std::int64_t x2, std::int64_t y, TColor colour);
    void SetPixelWide(std::int64_t x, std::int64_t y, TColor colour);

    std::unique_ptr<std::uint8_t[]> storage_;
};

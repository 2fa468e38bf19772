/*
 * Holds a block of pixels of one to four bytes and draws points, lines, rectangles and ellipses
 * straight into it. Init allocates the block; Bits and the canvas of a four-byte bitmap refer to
 * that memory, so all three are replaced or dropped together. Lines and outlines end in
 * SetPixelWide, which tests 64-bit coordinates before narrowing them for SetPixel, while
 * rectangles and squares go through FillClamped. Colours carry red in their lowest byte but are
 * stored blue first.
 */
#include "drawing/bm_fast.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "drawing/paint_surface.h"

static_assert(std::endian::native == std::endian::little,
              "whole-pixel writes assume little-endian byte order");

namespace {

// A plain cast would wrap 4294967301 round to 5; saturating keeps a far coordinate on its own side
// of the bitmap.
std::int32_t ClampToInt32(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// Writes a colour into one pixel as SetPixel stores it.
inline void StorePixel(std::uint8_t* p, std::int32_t bytesPerPixel, TColor colour,
                       bool withTopByte) {
    // Colour 0x00112233 is stored as the bytes 11, 22, 33. Without withTopByte, the fourth byte of
    // the pixel keeps its old value. Formats below three bytes take just the colour's low byte, in
    // the first byte of the pixel.
    if (bytesPerPixel >= 3) {
        p[0] = static_cast<std::uint8_t>(colour >> 16);
        p[1] = static_cast<std::uint8_t>(colour >> 8);
        p[2] = static_cast<std::uint8_t>(colour);
        if (bytesPerPixel == 4 && withTopByte) p[3] = static_cast<std::uint8_t>(colour >> 24);
    } else {
        p[0] = static_cast<std::uint8_t>(colour);
    }
}

}  // namespace

void BMFast::Init(std::int32_t width, std::int32_t height, std::int32_t bytesPerPixel) {
    Ready = false;
    // The canvas draws into the storage, so it goes first.
    Canvas.reset();
    storage_.reset();
    Bits = nullptr;
    // Odd widths are rounded down to even ones: 7 becomes 6, and 1 becomes 0, an empty bitmap.
    Width = std::max(width / 2 * 2, 0);
    Height = std::max(height, 0);
    BytesPerPixel = bytesPerPixel;
    // Multiplied in 64 bits so that a size beyond the 32-bit ByteSize is noticed: 40000 x 20000
    // pixels of 4 bytes need 3200000000 bytes and leave the bitmap empty.
    const std::int64_t size = static_cast<std::int64_t>(Width) * Height * BytesPerPixel;
    const bool supported = bytesPerPixel >= 1 && bytesPerPixel <= 4;
    if (!supported || size > std::numeric_limits<std::int32_t>::max()) {
        Width = Height = 0;
        if (!supported) BytesPerPixel = 0;
    }
    ByteSize = BytesPerPixel * Width * Height;
    if (ByteSize > 0) {
        // Value-initialised: every byte 0 (black, opaque).
        storage_.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(ByteSize)]());
        if (storage_ == nullptr) {
            Width = Height = ByteSize = 0;
        } else {
            Bits = storage_.get();
            if (BytesPerPixel == 4) Canvas = std::make_unique<BitmapCanvas>(Bits, Width, Height);
        }
    }
    // Also set for an empty bitmap or after a failed allocation; Bits tells whether there are
    // pixels.
    Ready = true;
}

BMFast& BMFast::operator=(BMFast&& other) noexcept {
    if (this != &other) {
        Width = std::exchange(other.Width, 0);
        Height = std::exchange(other.Height, 0);
        ByteSize = std::exchange(other.ByteSize, 0);
        BytesPerPixel = std::exchange(other.BytesPerPixel, 0);
        Bits = std::exchange(other.Bits, nullptr);
        // The pixel block keeps its address when its ownership moves, so the moved canvas still
        // points at the right memory. This bitmap's old canvas is destroyed here, before the old
        // storage it draws into.
        Canvas = std::move(other.Canvas);
        storage_ = std::move(other.storage_);
        Ready = other.Ready;
    }
    return *this;
}

void BMFast::AssignFrom(const BMFast& source) {
    // Init would wipe the pixels before they could be copied.
    if (&source == this) return;
    Init(source.Width, source.Height, source.BytesPerPixel);
    // The sizes differ when Init could not get the memory; ByteSize is then 0 and nothing is
    // copied. A four-byte bitmap gets a new canvas, so font and brush settings start from their
    // defaults.
    const std::int32_t n = std::min(ByteSize, source.ByteSize);
    if (Bits != nullptr && source.Bits != nullptr && n > 0) {
        std::memcpy(Bits, source.Bits, static_cast<std::size_t>(n));
    }
}

void BMFast::CopyPixels(const BMFast& source) {
    if (&source == this || Bits == nullptr || source.Bits == nullptr) return;
    // Unlike AssignFrom, this never reallocates, so Bits and the canvas stay as they are; a bitmap
    // of another byte size or pixel size is ignored.
    if (ByteSize != source.ByteSize || BytesPerPixel != source.BytesPerPixel) return;
    std::memcpy(Bits, source.Bits, static_cast<std::size_t>(ByteSize));
}

void BMFast::Release() {
    Canvas.reset();
    storage_.reset();
    Bits = nullptr;
    Width = 0;
    Height = 0;
    BytesPerPixel = 0;
    ByteSize = 0;
}

bool BMFast::BlitTo(PaintSurface& surface, std::int32_t x, std::int32_t y) const {
    if (Bits == nullptr || BytesPerPixel < 3) return false;
    surface.ShowBitmap(*this, x, y);
    return true;
}

void BMFast::SetPixel(std::int32_t x, std::int32_t y, TColor colour) {
    if (!Inside(x, y)) return;
    StorePixel(Bits + Offset(x, y), BytesPerPixel, colour, true);
}

void BMFast::SetPixelWide(std::int64_t x, std::int64_t y, TColor colour) {
    // Tested in 64 bits, before the casts could wrap a distant point into the picture.
    if (x < 0 || x >= Width || y < 0 || y >= Height) return;
    SetPixel(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), colour);
}

TColor BMFast::GetPixel(std::int32_t x, std::int32_t y) const {
    if (!Inside(x, y)) return PixelOutside;
    const std::uint8_t* p = Bits + Offset(x, y);
    if (BytesPerPixel < 3) return p[0];
    // Three-byte pixels have no top byte and report 0 there; four-byte ones return the colour
    // exactly as SetPixel received it.
    const TColor top = BytesPerPixel == 4 ? p[3] : 0;
    return (top << 24) | (TColor{p[0]} << 16) | (TColor{p[1]} << 8) | TColor{p[2]};
}

bool BMFast::ClampRect(std::int32_t& x1, std::int32_t& y1, std::int32_t& x2,
                       std::int32_t& y2) const {
    // Raised to the lower bound first, then lowered to the upper one: on an empty
    // bitmap every value ends as -1.
    const auto clamp = [](std::int32_t& v, std::int32_t upper) {
        v = std::max(v, 0);
        v = std::min(v, upper);
    };
    clamp(x1, Width - 1);
    clamp(x2, Width - 1);
    clamp(y1, Height - 1);
    clamp(y2, Height - 1);
    // Corners are not swapped: on a bitmap ten pixels wide, x1 = 5 with x2 = 3 gives false.
    return x2 >= x1 && y2 >= y1;
}

void BMFast::FillClamped(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2,
                         TColor colour, bool withTopByte) {
    std::int32_t cx1 = ClampToInt32(x1), cy1 = ClampToInt32(y1);
    std::int32_t cx2 = ClampToInt32(x2), cy2 = ClampToInt32(y2);
    // Bits has to be tested as well, because ClampRect returns true on an empty bitmap, with all
    // four values at -1.
    if (Bits == nullptr || !ClampRect(cx1, cy1, cx2, cy2)) return;
    const std::size_t rowBytes = static_cast<std::size_t>(cx2 - cx1 + 1) * BytesPerPixel;
    for (std::int32_t y = cy1; y <= cy2; ++y) {
        std::uint8_t* row = Bits + Offset(cx1, y);
        if (BytesPerPixel == 4 && withTopByte) {
            // Whole pixels at once: the colour's four bytes in address order.
            const std::uint32_t pixel =
                (colour & 0xFF00FF00u) | ((colour >> 16) & 0xFFu) | ((colour & 0xFFu) << 16);
            // Colour 0x80112233 has become 0x80332211, which lies in memory as 11, 22, 33, 80, the
            // same bytes StorePixel would write.
            std::uint8_t bytes[4];
            std::memcpy(bytes, &pixel, 4);
            for (std::size_t i = 0; i < rowBytes; i += 4) std::memcpy(row + i, bytes, 4);
        } else {
            for (std::size_t i = 0; i < rowBytes; i += BytesPerPixel) {
                StorePixel(row + i, BytesPerPixel, colour, withTopByte);
            }
        }
    }
}

void BMFast::FillRect(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                      TColor colour) {
    FillClamped(x1, y1, x2, y2, colour, true);
}

void BMFast::FillSquare(std::int32_t x, std::int32_t y, std::int32_t size, TColor colour) {
    if (size <= 0) return;
    // An even size reaches one pixel further left and up than right and down: size 4 at x = 10
    // covers 8 to 11, size 5 covers 8 to 12. The 64-bit edges cannot overflow near the ends of the
    // 32-bit range. The top byte of four-byte pixels is left alone.
    const std::int64_t half = size / 2;
    const std::int64_t left = std::int64_t{x} - half;
    const std::int64_t top = std::int64_t{y} - half;
    FillClamped(left, top, left + size - 1, top + size - 1, colour, false);
}

void BMFast::DrawLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                      TColor colour) {
    DrawLineWide(x1, y1, x2, y2, colour);
}

void BMFast::DrawLineWide(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2,
                          TColor colour) {
    if (Bits == nullptr) return;
    // One step per pixel of the longer axis leaves no gaps. The end point is not drawn, so a line
    // from (0, 0) to (4, 0) sets x = 0 to 3, and a line of no length sets nothing.
    const std::int64_t n = std::max(std::abs(x2 - x1), std::abs(y2 - y1));
    if (n <= 0) return;
    const double sx = static_cast<double>(x2 - x1) / static_cast<double>(n);
    const double sy = static_cast<double>(y2 - y1) / static_cast<double>(n);
    for (std::int64_t i = 0; i < n; ++i) {
        const double di = static_cast<double>(i);
        // Each position is computed from the start point, so rounding errors do not add up along
        // the line.
        SetPixelWide(x1 + std::llrint(di * sx), y1 + std::llrint(di * sy), colour);
    }
}

void BMFast::HorzLine(std::int32_t x1, std::int32_t x2, std::int32_t y, TColor colour) {
    HorzLineWide(x1, x2, y, colour);
}

void BMFast::HorzLineWide(std::int64_t x1, std::int64_t x2, std::int64_t y, TColor colour) {
    // Only the part inside the bitmap can change anything.
    if (Bits == nullptr || y < 0 || y >= Height) return;
    // Both ends are drawn, unlike in DrawLineWide; x1 beyond x2 draws nothing.
    x1 = std::max<std::int64_t>(x1, 0);
    x2 = std::min<std::int64_t>(x2, Width - 1);
    for (std::int64_t x = x1; x <= x2; ++x) SetPixelWide(x, y, colour);
}

void BMFast::Ellipse(std::int32_t cx, std::int32_t cy, std::int32_t rx, std::int32_t ry,
                     TColor colour, bool filled) {
    if (Bits == nullptr) return;
    const std::int64_t x0 = cx, y0 = cy;
    if (rx <= 0 || ry <= 0) {
        if (rx > 0) {
            // The extra 1 makes up for the end point DrawLineWide leaves out: centre 10 with rx =
            // 3 sets 7 to 13.
            DrawLineWide(x0 - rx, y0, x0 + rx + 1, y0, colour);
        } else if (ry > 0) {
            DrawLineWide(x0, y0 - ry, x0, y0 + ry + 1, colour);
        } else {
            SetPixel(cx, cy, colour);
        }
        return;
    }
    // One computed quarter is mirrored into the other three. Points on the axes and rows met twice
    // are simply written again with the same colour.
    const auto plot = [&](std::int64_t x, std::int64_t y) {
        if (filled) {
            HorzLineWide(x0 - x, x0 + x, y0 - y, colour);
            HorzLineWide(x0 - x, x0 + x, y0 + y, colour);
        } else {
            SetPixelWide(x0 + x, y0 + y, colour);
            SetPixelWide(x0 + x, y0 - y, colour);
            SetPixelWide(x0 - x, y0 + y, colour);
            SetPixelWide(x0 - x, y0 - y, colour);
        }
    };
    const double a2 = static_cast<double>(rx) * rx;
    const double b2 = static_cast<double>(ry) * ry;
    const double kYX = b2 / a2;
    const double kXY = a2 / b2;
    // First phase: step x while the outline is flat.
    std::int64_t x = 0;
    std::int64_t y = ry;
    std::int64_t d = 0;
    do {
        const std::int64_t prev = y;
        const double dx = static_cast<double>(x);
        y = std::llrint(std::sqrt((a2 - dx * dx) * kYX));
        d = y - prev;
        // A drop of two rows or more would leave a gap, so that point is not plotted and the loop
        // ends. With both radii 10, x = 8 gives y = 6 and x = 9 gives y = 4, so the second phase
        // takes over at row 6 and fills row 5 with x = 9.
        if (std::abs(d) < 2) {
            plot(x, y);
            ++x;
        }
    } while (x < rx && std::abs(d) <= 1);
    // Back to the last plotted row when the first phase stopped on a steep step.
    y += std::abs(d);
    // Second phase: step y down to the centre row.
    do {
        // y starts no higher than ry, because the step back only restores an earlier row, so the
        // square root never gets a negative value.
        const double dy = static_cast<double>(y);
        x = std::llrint(std::sqrt((b2 - dy * dy) * kXY));
        plot(x, y);
        --y;
    } while (y >= 0);
}

bool BMFast::ReadRow(std::int32_t y, std::int32_t x, std::int32_t count,
                     std::span<std::uint8_t> buffer) const {
    // The sum is formed in 64 bits so that a large count cannot wrap past the width test. A count
    // of 0 succeeds without copying, and a refused call leaves the buffer untouched.
    if (Bits == nullptr || y < 0 || y >= Height || x < 0 || count < 0 ||
        std::int64_t{x} + count > Width) {
        return false;
    }
    const std::size_t bytes = static_cast<std::size_t>(count) * BytesPerPixel;
    if (buffer.size() < bytes) return false;
    if (bytes > 0) std::memcpy(buffer.data(), Bits + Offset(x, y), bytes);
    return true;
}

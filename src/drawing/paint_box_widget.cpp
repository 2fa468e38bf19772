#include "drawing/paint_box_widget.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>
#include <bit>
#include <cstring>

#include "drawing/bm_fast.h"

PaintBoxWidget::PaintBoxWidget(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    picture_ = QImage(std::max(width(), 1), std::max(height(), 1), QImage::Format_RGB32);
    picture_.fill(Qt::black);
}

namespace {

// Copies count pixels of blue, green, red and a transparency byte as opaque image
// pixels, four at a time.
void CopyOpaque(const std::uint8_t* src, QRgb* dst, std::int32_t count) {
    using Quad = std::uint32_t __attribute__((vector_size(16)));
    constexpr Quad opaque = {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u};
    std::int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        Quad quad;
        std::memcpy(&quad, src + 4 * static_cast<std::size_t>(i), sizeof quad);
        quad |= opaque;
        std::memcpy(dst + i, &quad, sizeof quad);
    }
    for (; i < count; ++i) {
        std::uint32_t pixel;
        std::memcpy(&pixel, src + 4 * static_cast<std::size_t>(i), sizeof pixel);
        dst[i] = 0xFF000000u | pixel;
    }
}

}  // namespace

TRect PaintBoxWidget::ClientRect() const {
    return {0, 0, width(), height()};
}

void PaintBoxWidget::FitPicture() {
    // A hidden widget gets its resize event only when it is shown; the picture
    // follows the widget's size whenever it is drawn on.
    const int w = std::max(width(), 1);
    const int h = std::max(height(), 1);
    if (picture_.width() == w && picture_.height() == h) return;
    QImage resized(w, h, QImage::Format_RGB32);
    resized.fill(Qt::black);
    {
        // Keep what was shown; new parts stay black until the next picture arrives.
        QPainter painter(&resized);
        painter.drawImage(0, 0, picture_);
    }
    picture_ = std::move(resized);
}

void PaintBoxWidget::ShowBitmap(const BMFast& bitmap, std::int32_t x, std::int32_t y) {
    if (bitmap.Bits == nullptr || bitmap.BytesPerPixel < 3) return;
    FitPicture();
    // The overlap of the bitmap placed at (x, y) with the picture.
    const std::int64_t left = std::max<std::int64_t>(x, 0);
    const std::int64_t right =
        std::min<std::int64_t>(std::int64_t{x} + bitmap.Width, picture_.width());
    const std::int64_t top = std::max<std::int64_t>(y, 0);
    const std::int64_t bottom =
        std::min<std::int64_t>(std::int64_t{y} + bitmap.Height, picture_.height());
    if (left < right && top < bottom) {
        const auto count = static_cast<std::int32_t>(right - left);
        const auto srcX = static_cast<std::int32_t>(left - x);
        std::uint8_t* const image = picture_.bits();  // detaches once, not per row
        const auto stride = static_cast<std::int64_t>(picture_.bytesPerLine());
        for (std::int64_t row = top; row < bottom; ++row) {
            const auto srcY = static_cast<std::int32_t>(row - y);
            const std::uint8_t* src = bitmap.Bits + bitmap.Offset(srcX, srcY);
            auto* dst = reinterpret_cast<QRgb*>(image + row * stride) + left;
            // Blue, green, red in address order is the image's own byte order; the
            // top byte must read opaque for the image.
            static_assert(std::endian::native == std::endian::little);
            if (bitmap.BytesPerPixel == 4) {
                CopyOpaque(src, dst, count);
            } else {
                for (std::int32_t i = 0; i < count; ++i, src += bitmap.BytesPerPixel) {
                    dst[i] =
                        0xFF000000u | (QRgb{src[2]} << 16) | (QRgb{src[1]} << 8) | QRgb{src[0]};
                }
            }
        }
    }
    update();
}

TColor PaintBoxWidget::Pixel(std::int32_t x, std::int32_t y) const {
    if (x < 0 || x >= std::min(picture_.width(), width()) || y < 0 ||
        y >= std::min(picture_.height(), height())) {
        return 0xFFFFFFFFu;
    }
    const QRgb p = picture_.pixel(x, y);
    return (TColor{static_cast<std::uint8_t>(qBlue(p))} << 16) |
           (TColor{static_cast<std::uint8_t>(qGreen(p))} << 8) |
           TColor{static_cast<std::uint8_t>(qRed(p))};
}

void PaintBoxWidget::SetPixel(std::int32_t x, std::int32_t y, TColor colour) {
    FitPicture();
    if (x < 0 || x >= picture_.width() || y < 0 || y >= picture_.height()) return;
    picture_.setPixel(x, y,
                      qRgb(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                           static_cast<int>((colour >> 16) & 0xFF)));
    update();
}

void PaintBoxWidget::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.drawImage(event->rect(), picture_, event->rect());
}

void PaintBoxWidget::resizeEvent(QResizeEvent* event) {
    FitPicture();
    QWidget::resizeEvent(event);
}

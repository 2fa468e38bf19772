// The canvas adapter: a QPainter on a QImage that wraps the bitmap's own memory.
// QImage::Format_RGB32 stores each pixel as the 32-bit value 0xffRRGGBB, which on a
// little-endian machine is blue, green, red, top byte in address order: the bitmap's
// layout. The image sees the rows in memory order, i.e. upside down, so every
// painter is given a vertical flip; glyphs drawn mirrored into the flipped buffer come
// out right side up in the picture.
#include "drawing/bitmap_canvas.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdlib>

struct BitmapCanvas::Painter {
    QImage image;
};

namespace {

QColor ToQColor(TColor colour) {
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

QFont FontOfHeight(std::int32_t height) {
    QFont font;
    // The em height in pixels; a height of 0 asks for the default font.
    const std::int32_t pixels = height == 0 ? -BitmapCanvas::DefaultFontHeight : std::abs(height);
    font.setPixelSize(std::max(pixels, 1));
    // Crisp single-colour glyphs, as a bitmap font would give.
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

// Fonts need the GUI application; without one, text output does nothing.
bool FontsAvailable() {
    return QGuiApplication::instance() != nullptr;
}

}  // namespace

BitmapCanvas::BitmapCanvas(std::uint8_t* bits, std::int32_t width, std::int32_t height)
    : bits_(bits), width_(width), height_(height), painter_(std::make_unique<Painter>()) {
    if (bits_ != nullptr && width_ > 0 && height_ > 0) {
        painter_->image = QImage(bits_, width_, height_, static_cast<qsizetype>(width_) * 4,
                                 QImage::Format_RGB32);
    }
}

BitmapCanvas::~BitmapCanvas() = default;

void BitmapCanvas::TextOut(std::int32_t x, std::int32_t y, std::string_view text) {
    if (painter_->image.isNull() || !FontsAvailable() || text.empty()) return;
    const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    const QFont font = FontOfHeight(fontHeight_);
    const QFontMetrics metrics(font);
    const QRect cell(x, y, metrics.horizontalAdvance(s), metrics.height());
    {
        QPainter painter(&painter_->image);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        painter.translate(0, height_);
        painter.scale(1, -1);
        if (brushStyle_ == BrushStyle::Solid) painter.fillRect(cell, ToQColor(brushColor_));
        painter.setFont(font);
        painter.setPen(ToQColor(fontColor_));
        painter.drawText(x, y + metrics.ascent(), s);
    }
    // The painter sets the top byte of what it touches to 0xff; in this bitmap that
    // byte is a transparency, and text is opaque. Glyphs may reach a little beyond
    // their cell.
    const QRect touched = cell.united(metrics.boundingRect(s).translated(x, y + metrics.ascent()));
    const std::int32_t left = std::max(touched.left(), 0);
    const std::int32_t right = std::min(touched.right(), width_ - 1);
    const std::int32_t top = std::max(touched.top(), 0);
    const std::int32_t bottom = std::min(touched.bottom(), height_ - 1);
    for (std::int32_t row = top; row <= bottom; ++row) {
        std::uint8_t* p = bits_ + (static_cast<std::size_t>(height_ - 1 - row) * width_ + left) * 4;
        for (std::int32_t col = left; col <= right; ++col, p += 4) p[3] = 0;
    }
}

std::int32_t BitmapCanvas::TextWidth(std::string_view text) const {
    if (!FontsAvailable()) return 0;
    const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    return QFontMetrics(FontOfHeight(fontHeight_)).horizontalAdvance(s);
}

std::int32_t BitmapCanvas::TextHeight(std::string_view) const {
    if (!FontsAvailable()) return 0;
    return QFontMetrics(FontOfHeight(fontHeight_)).height();
}

void BitmapCanvas::SetFontSize(std::int32_t points) {
    fontHeight_ = static_cast<std::int32_t>(-std::lrint(points * 96.0 / 72.0));
}

std::int32_t BitmapCanvas::FontSize() const {
    return static_cast<std::int32_t>(-std::lrint(fontHeight_ * 72.0 / 96.0));
}

void BitmapCanvas::SetFontHeight(std::int32_t height) {
    fontHeight_ = height;
}

TColor BitmapCanvas::Pixel(std::int32_t x, std::int32_t y) const {
    if (bits_ == nullptr || x < 0 || x >= width_ || y < 0 || y >= height_) return 0xFFFFFFFFu;
    const std::uint8_t* p = bits_ + (static_cast<std::size_t>(height_ - 1 - y) * width_ + x) * 4;
    return (TColor{p[0]} << 16) | (TColor{p[1]} << 8) | TColor{p[2]};
}

void BitmapCanvas::SetPixel(std::int32_t x, std::int32_t y, TColor colour) {
    if (bits_ == nullptr || x < 0 || x >= width_ || y < 0 || y >= height_) return;
    std::uint8_t* p = bits_ + (static_cast<std::size_t>(height_ - 1 - y) * width_ + x) * 4;
    p[0] = static_cast<std::uint8_t>(colour >> 16);
    p[1] = static_cast<std::uint8_t>(colour >> 8);
    p[2] = static_cast<std::uint8_t>(colour);
    p[3] = 0;
}

// PaintBoxWidget: the window's paint box. It keeps one image of its own size; a
// finished bitmap is copied into it once per frame and painted from there. Lines
// plotted with the canvas as target go straight into that image.
#pragma once

#include <QImage>
#include <QWidget>

#include "drawing/drawing_types.h"
#include "drawing/paint_surface.h"
#include "drawing/plot_canvas.h"

class PaintBoxWidget : public QWidget, public PaintSurface, public PlotCanvas {
    Q_OBJECT

  public:
    explicit PaintBoxWidget(QWidget* parent = nullptr);

    // The client rectangle as the windowing layer gives it: (0, 0, width, height).
    TRect ClientRect() const;
    // What the paint box shows (brought to the widget's size by the next picture).
    const QImage& Picture() const { return picture_; }

    void ShowBitmap(const BMFast& bitmap, std::int32_t x, std::int32_t y) override;

    void SetPenColor(TColor colour) override { penColor_ = colour; }
    void SetPenWidth(std::int32_t width) override { penWidth_ = width; }
    void SetPenMode(TPenMode mode) override { penMode_ = mode; }
    void SetBrushColor(TColor colour) override { brushColor_ = colour; }
    TColor PenColor() const { return penColor_; }
    std::int32_t PenWidth() const { return penWidth_; }
    TPenMode GetPenMode() const { return penMode_; }
    TColor BrushColor() const { return brushColor_; }
    TColor Pixel(std::int32_t x, std::int32_t y) const override;
    void SetPixel(std::int32_t x, std::int32_t y, TColor colour) override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void FitPicture();

    QImage picture_;
    TColor penColor_ = 0x000000;
    std::int32_t penWidth_ = 1;
    TPenMode penMode_ = TPenMode::Copy;
    TColor brushColor_ = 0xFFFFFF;
};

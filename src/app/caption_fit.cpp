/*
 * Shrinks a button's font pixel by pixel until the caption fits the width the style leaves, so the
 * button needs its final size before its caption is set.
 */
#include "app/caption_fit.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

int CaptionRoom(const QPushButton& button) {
    QStyleOptionButton option;
    option.initFrom(&button);
    option.rect = button.rect();
    return button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button).width();
}

bool CaptionFits(const QPushButton& button, const QString& text, const QFont& font) {
    return QFontMetrics(font).horizontalAdvance(text) <= CaptionRoom(button);
}

void SetFittedCaption(QPushButton& button, const QString& caption, const QFont& font) {
    QFont fitted = font;
    // A font sized in points reports a pixel size of -1, so the loop starts from the size it
    // resolves to.
    if (fitted.pixelSize() <= 0) fitted.setPixelSize(QFontInfo(font).pixelSize());
    bool smaller = false;
    while (!CaptionFits(button, caption, fitted) && fitted.pixelSize() > SmallestCaptionPixels) {
        fitted.setPixelSize(fitted.pixelSize() - 1);
        smaller = true;
    }
    button.setFont(fitted);
    button.setText(caption);
    button.setToolTip(smaller ? caption : QString());
}

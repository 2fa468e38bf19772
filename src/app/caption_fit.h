// Captions that fit their buttons: a caption wider than the room its button's style
// gives it is shown whole in a smaller size of the same font, with the caption as
// the button's tooltip. A caption that fits keeps the window's font, so the panel
// looks as before wherever nothing overflowed.
#pragma once

#include <QFont>
#include <QString>

class QPushButton;

// The pixel size below which a caption is not made smaller.
inline constexpr int SmallestCaptionPixels = 7;

// The width the button's style leaves for its caption.
int CaptionRoom(const QPushButton& button);

// True when `text` in `font` fits the button's caption room.
bool CaptionFits(const QPushButton& button, const QString& text, const QFont& font);

// Sets the caption on the button: in `font` when it fits, else in the largest
// smaller pixel size of it that fits (down to SmallestCaptionPixels), with the
// caption as tooltip.
void SetFittedCaption(QPushButton& button, const QString& caption, const QFont& font);

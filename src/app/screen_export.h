// The screen as a picture for other programs: a PNG file named through the save
// dialog (Ctrl+S), or the clipboard (Ctrl+C).
#pragma once

#include <QImage>
#include <string>

struct Program;

// Asks for a name and writes `picture` there as PNG; a failed write gets a message
// and leaves no file under the name.
void SaveScreenPng(Program& program, const QImage& picture);

// Writes `picture` to `path` as PNG; false when it could not be written whole.
bool WriteScreenPng(const QImage& picture, const std::string& path);

void CopyScreenToClipboard(const QImage& picture);

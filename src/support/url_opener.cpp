/*
 * Converts the UTF-8 address to a QUrl for Qt's opener.
 */
#include "support/url_opener.h"

#include <QDesktopServices>
#include <QUrl>

void DesktopUrlOpener::OpenUrl(const std::string& address) {
    QDesktopServices::openUrl(QUrl(QString::fromStdString(address)));
}

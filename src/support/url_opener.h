// Opens an address (a web page or a local file) with the desktop's opener, as
// the Help button does. Whether that succeeds is not reported.
#pragma once

#include <string>
#include <vector>

class UrlOpener {
  public:
    virtual ~UrlOpener() = default;
    virtual void OpenUrl(const std::string& address) = 0;
};

// QDesktopServices::openUrl.
class DesktopUrlOpener final : public UrlOpener {
  public:
    void OpenUrl(const std::string& address) override;
};

// Keeps the addresses it was asked to open.
class ScriptedUrlOpener : public UrlOpener {
  public:
    std::vector<std::string> Opened;
    void OpenUrl(const std::string& address) override { Opened.push_back(address); }
};

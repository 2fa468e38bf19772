// The About box: a small modal box with a caption, the product title, the build
// number, a version text, an author line and a web link that starts a browser.
// This header holds what the box shows, worked out in plain C++, and the service
// through which the program opens it; the Qt box itself is in about_form.h.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The web host of the About box's link, until a setting names another.
inline constexpr char DefaultAboutHost[] = "orvel.example.org";
// The path of the About box's link on its host.
inline constexpr char AboutLinkPath[] = "/orvel.htm";

// The box's settings and state. Texts are short strings: they are cut to 255
// characters where they are used.
struct AboutSettings {
    // When not empty, replaces the box's caption.
    std::string AboutCaption;
    // Host of the link; the link reads https://<host>/orvel.htm.
    std::string AboutHost = DefaultAboutHost;
    // The program a click on the link starts, with the link as its one argument:
    // a path, or a name looked up on PATH. The desktop's opener by default.
    std::string BrowserPath = "xdg-open";
    // The product title that the main window passes.
    std::string ProductTitle = "Oscilloscope";
    // The text of the author label.
    std::string AuthorLine = "By the Oscilloscope developers";
    // Host of the help page; empty: the page installed with the program.
    std::string HelpHost;
    // The version text of the last box shown (its Label1).
    std::string ElementIdent;

    // The text of the link label.
    std::string AboutLink() const;
};

// What the box shows, by label.
struct AboutBoxTexts {
    std::string Caption;
    std::string ProductName;
    std::string Version;
    std::string Label1;
    std::string Author;
    std::string WebLabel;

    bool operator==(const AboutBoxTexts&) const = default;
};

// "Build: " followed by fileVersion, cut to 255 characters; empty when there is
// no version.
std::string GetBuildText(std::string_view fileVersion);
// The build text of this program, whose version is the project's version.
std::string GetBuildText();

// The texts of a newly created box, before ShowAboutBox sets its own.
AboutBoxTexts AboutBoxOnCreate(const AboutSettings& settings);

// The caption a captionSpec gives: captionSpec without its leading "Caption:",
// trimmed of blanks and control characters at both ends; current when captionSpec
// does not begin with "Caption:".
std::string CaptionFromSpec(std::string_view captionSpec, std::string_view current);

// The texts ShowAboutBox shows for its three arguments. Keeps versionText as
// settings.ElementIdent, as the box's Label1 does.
AboutBoxTexts ComposeAboutBox(AboutSettings& settings, std::string_view productTitle,
                              std::string_view versionText, std::string_view captionSpec);

// Opens the About box modally and returns when it is closed.
class AboutBox {
  public:
    virtual ~AboutBox() = default;
    virtual void ShowAboutBox(std::string_view productTitle, std::string_view versionText,
                              std::string_view captionSpec) = 0;
};

// Keeps what each box would have shown instead of showing it.
class ScriptedAboutBox : public AboutBox {
  public:
    explicit ScriptedAboutBox(AboutSettings& settings) : settings_(settings) {}

    std::vector<AboutBoxTexts> Shown;

    void ShowAboutBox(std::string_view productTitle, std::string_view versionText,
                      std::string_view captionSpec) override {
        Shown.push_back(ComposeAboutBox(settings_, productTitle, versionText, captionSpec));
    }

  private:
    AboutSettings& settings_;
};

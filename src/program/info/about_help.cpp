/*
 * Handles the two information buttons. The About path changes Mode and so has to bring the control
 * panel up to date, while the Help path leaves the program's state alone.
 */
#include "program/info/about_help.h"

#include "program/scope/acquisition.h"
#include "program/shell/panel.h"
#include "program/shell/program.h"
#include "support/about_box.h"
#include "support/help_page.h"
#include "support/url_opener.h"

void AboutBtnClick(Program& program) {
    // Comes before Mode is overwritten, which would otherwise hide that the scope was running.
    StopScope(program);
    program.Mode = OperatingMode::AboutBox;
    program.Services.About.ShowAboutBox(program.Services.AboutSetup.ProductTitle, AboutVersionText,
                                        AboutCaptionSpec);
    UpdateControlPanel(program);
}

void HelpBtnClick(Program& program) {
    program.Services.Opener.OpenUrl(HelpPageAddress(program.Services.AboutSetup.HelpHost));
}

/*
 * Builds a small panel button and a menu that is emptied and filled again just before it shows, so
 * devices plugged in or removed since the last opening are seen. AddSection turns a list of
 * choices into checkable lines, and a click passes the device's name, not its description, to the
 * program. The menu's lambdas hold a reference to program, which must outlive the window.
 */
#include "app/device_menu.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QPushButton>
#include <functional>
#include <string>
#include <vector>

#include "program/shell/program.h"
#include "program/sound/device_choice.h"

namespace {

// Adds one section: a heading and a line for each device.
void AddSection(QMenu* menu, const QString& heading, const std::vector<DeviceChoice>& choices,
                bool enabled, const std::function<void(const std::string&)>& choose) {
    menu->addSection(heading);
    // The group is made per section, so checking an output does not uncheck the input.
    auto* group = new QActionGroup(menu);
    group->setExclusive(true);
    if (choices.empty()) {
        menu->addAction(QStringLiteral("(none)"))->setEnabled(false);
        return;
    }
    for (const DeviceChoice& choice : choices) {
        QString text = QString::fromStdString(choice.Description);
        if (!choice.Present) text += QStringLiteral(" (away)");
        QAction* action = menu->addAction(text);
        action->setCheckable(true);
        action->setChecked(choice.InUse);
        // A device that is away stays listed but cannot be chosen. With enabled false the whole
        // section is greyed, while the check still shows the device in use.
        action->setEnabled(enabled && choice.Present);
        action->setToolTip(QString::fromStdString(choice.Name));
        group->addAction(action);
        // The name is copied because the list of choices is a temporary of the caller and is gone
        // by the time a line is clicked.
        const std::string name = choice.Name;
        QObject::connect(action, &QAction::triggered, menu, [choose, name] { choose(name); });
    }
}

}  // namespace

// The window owns the returned button and the button owns the menu, so the caller deletes neither.
QPushButton* AddDeviceButton(QWidget* window, Program& program) {
    auto* button = new QPushButton(QStringLiteral("Devices"), window);
    button->setObjectName(QStringLiteral("DevicesBtn"));
    button->setGeometry(120, 416, 33, 17);
    button->setFocusPolicy(Qt::TabFocus);
    button->setToolTip(QStringLiteral("Choose the input and the output device"));
    // The panel's last free place is narrow: a smaller face, and no menu arrow.
    QFont font = button->font();
    font.setPixelSize(9);
    button->setFont(font);
    auto* menu = new QMenu(button);
    menu->setObjectName(QStringLiteral("DevicesMenu"));
    menu->setToolTipsVisible(true);
    menu->setFont(window->font());
    QObject::connect(button, &QPushButton::clicked, menu,
                     [button, menu] { menu->popup(button->mapToGlobal(QPoint(0, button->height()))); });
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, &program] {
        menu->clear();
        AddSection(menu, QStringLiteral("Input"), InputChoices(program), CanChooseInput(program),
                   [&program](const std::string& name) { ChooseInput(program, name); });
        AddSection(menu, QStringLiteral("Output"), OutputChoices(program), true,
                   [&program](const std::string& name) { ChooseOutput(program, name); });
    });
    return button;
}

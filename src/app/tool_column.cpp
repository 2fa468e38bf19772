/*
 * Keeps a list of widgets with the callbacks that give their caption and visibility, and polls it
 * to bring the widgets up to date. Clicks run the action, then afterAction_, then Refresh, so both
 * later steps see the new state. Menu choices take the same path through a queued connection.
 */
#include "app/tool_column.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include "app/caption_fit.h"

// afterAction must hold a function, as it is called without a test.
ToolColumn::ToolColumn(QWidget* window, std::function<void()> afterAction)
    : QWidget(window), afterAction_(std::move(afterAction)) {
    setObjectName(QStringLiteral("ToolColumn"));
    buttonFont_ = window->font();
    buttonFont_.setPixelSize(10);
    auto* timer = new QTimer(this);
    timer->setInterval(250);
    connect(timer, &QTimer::timeout, this, [this] { Refresh(); });
    timer->start();
}

// Row 12 gives a top of 240 and a height of 17, which leaves 3 pixels to the next row.
QPushButton* ToolColumn::AddButton(int row, const QString& objectName, const QString& toolTip,
                                   Entry entry, std::function<void()> onClick) {
    auto* button = new QPushButton(this);
    button->setObjectName(objectName);
    button->setGeometry(0, row * RowHeight, ColumnWidth, RowHeight - 3);
    button->setFocusPolicy(Qt::TabFocus);
    button->setToolTip(toolTip);
    button->setProperty("baseToolTip", toolTip);
    button->setFont(buttonFont_);
    connect(button, &QPushButton::clicked, this, [this, onClick = std::move(onClick)] {
        onClick();
        afterAction_();
        Refresh();
    });
    bound_.push_back({button, std::move(entry)});
    Refresh();
    return button;
}

QPushButton* ToolColumn::AddMenuButton(int row, const QString& objectName, const QString& toolTip,
                                       Entry entry, std::function<void(QMenu&)> fill) {
    auto* menu = new QMenu(this);
    menu->setObjectName(objectName + QStringLiteral("Menu"));
    menu->setToolTipsVisible(true);
    // The click action is empty, yet AddButton's handler still runs afterAction_ and Refresh; the
    // popup connection below is made later and so runs after them.
    QPushButton* button = AddButton(row, objectName, toolTip, std::move(entry), [] {});
    // Filling on each opening lets check marks follow values changed elsewhere.
    connect(menu, &QMenu::aboutToShow, menu, [menu, fill = std::move(fill)] {
        menu->clear();
        fill(*menu);
    });
    // Queued: the menu hears of the choice before the action's own handler has run.
    connect(
        menu, &QMenu::triggered, this,
        [this] {
            afterAction_();
            Refresh();
        },
        Qt::QueuedConnection);
    connect(button, &QPushButton::clicked, menu,
            [button, menu] { menu->popup(button->mapToGlobal(QPoint(0, button->height()))); });
    return button;
}

// No Refresh here: the visibility test first counts at the next one, from the timer or a later
// AddButton.
void ToolColumn::AddHeading(int row, const QString& text, std::function<bool()> visible) {
    auto* label = new QLabel(text, this);
    label->setGeometry(0, row * RowHeight, ColumnWidth, RowHeight - 3);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    bound_.push_back({label, Entry{[text] { return text; }, std::move(visible)}});
}

void ToolColumn::Refresh() {
    for (const Bound& b : bound_) {
        const bool shown = !b.Source.Visible || b.Source.Visible();
        // isHidden tells the widget's own state, so the comparison also works while the window is
        // not yet shown.
        if (b.Widget->isHidden() == shown) b.Widget->setVisible(shown);
        if (!shown) continue;
        const QString caption = b.Source.Caption ? b.Source.Caption() : QString();
        if (auto* button = qobject_cast<QPushButton*>(b.Widget)) {
            // The full caption is remembered apart from the button's text, which fitting may
            // change; equal captions skip the work.
            if (button->property("fullCaption").toString() != caption) {
                button->setProperty("fullCaption", caption);
                SetFittedCaption(*button, caption, buttonFont_);
                button->setToolTip(button->property("baseToolTip").toString());
            }
        }
    }
}

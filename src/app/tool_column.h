// The tool column at the window's right edge: the buttons of the scope's and the
// analyser's tools (sweep, trigger point, cursors, calibration, channels, views),
// each a visible twin of its key. The column keeps its distance to the right edge,
// so the control panel and the paint box keep their places. Each button's caption,
// enabled state and visibility are read from the program again after every click,
// every key and four times a second, so they follow what the keys change. After
// every click and every menu choice the column runs the window's afterAction (the
// program keeps the settings changed), as the window does after a key.
#pragma once

#include <QFont>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class QMenu;
class QPushButton;

class ToolColumn : public QWidget {
    Q_OBJECT
  public:
    // Width of the column, and its distance to the window's right edge, in pixels.
    static constexpr int ColumnWidth = 68;
    static constexpr int RightGap = 8;
    static constexpr int RowHeight = 20;

    struct Entry {
        std::function<QString()> Caption;
        // Optional: shown only while this returns true (e.g. in the spectrum views).
        std::function<bool()> Visible;
    };

    ToolColumn(QWidget* window, std::function<void()> afterAction);

    // A button in the given row (0 at the top). onClick runs the same handler as the
    // key the tooltip names.
    QPushButton* AddButton(int row, const QString& objectName, const QString& toolTip,
                           Entry entry, std::function<void()> onClick);
    // A button in the given row that opens menu below itself; the menu is rebuilt by
    // fill each time it opens.
    QPushButton* AddMenuButton(int row, const QString& objectName, const QString& toolTip,
                               Entry entry, std::function<void(QMenu&)> fill);
    // A small heading in the given row.
    void AddHeading(int row, const QString& text, std::function<bool()> visible = {});

    // Reads every caption, and visibility from the program again.
    void Refresh();

  private:
    struct Bound {
        QWidget* Widget;
        Entry Source;
    };
    std::function<void()> afterAction_;
    std::vector<Bound> bound_;
    QFont buttonFont_;
};

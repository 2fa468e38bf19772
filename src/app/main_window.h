// TForm1: the main window. It shows the program's control models as Qt widgets at
// their design places, passes the user's actions back to the models and delivers
// the window's events (resize, keys, timer) to the program's handlers.
#pragma once

#include <QPoint>
#include <QWidget>
#include <memory>
#include <vector>

#include "program/shell/program.h"

class QMenu;
class QTimer;
class PaintBoxWidget;
class ToolColumn;

class TForm1 : public QWidget {
    Q_OBJECT
  public:
    explicit TForm1(Program& program, QWidget* parent = nullptr);
    ~TForm1() override;

    // Loads the form description, builds the widgets and runs FormCreate.
    void Create();
    PaintBoxWidget* PaintBox() const { return paintBox_; }
    ToolColumn* Tools() const { return tools_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    // Closes only when no unsaved recording is lost without the user's word.
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildWidgets();
    void BindButton(Button& model);
    void BindLabel(Label& model);
    void BindTrackBar(TrackBar& model);
    void BindRadioGroup(RadioGroup& model);
    void BindProgressBar(ProgressBar& model);
    void BindScrollBar(ScrollBar& model);
    void BindTimer(Timer& model);
    void BuildExportButton();
    void ApplyWindowStyle();
    void LayOutAnchored();
    // Writes the window's place and size to the settings.
    void StoreGeometry();
    static constexpr const char* GeometryKey = "window/geometry";

    Program& program_;
    PaintBoxWidget* paintBox_ = nullptr;
    QWidget* scrollBar_ = nullptr;
    ToolColumn* tools_ = nullptr;
    QTimer* timer_ = nullptr;
    QTimer* geometryTimer_ = nullptr;  // stores the geometry once it rests
    QMenu* popupMenu_ = nullptr;
    QMenu* exportMenu_ = nullptr;
    // Where the right click that opened the pop-up menu was, on the screen.
    QPoint popupPoint_;
};

/*
 * Turns the program's form models into Qt widgets and carries changes both ways. Create loads the
 * form description, wires the handlers, builds the widgets and then runs FormCreate. The Bind
 * methods give each model a ViewUpdate that copies its state into the widget or timer, and the
 * signals of the controls the user can operate call back into the model. Keys and paint box mouse
 * events come in through eventFilter, which hands them to the program, stores changed settings and
 * refreshes the tool column where its captions may have changed.
 */
#include "app/main_window.h"

#include <QApplication>
#include <QByteArray>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <QTimer>
#include <optional>
#include <string>

#include "app/bench_scope_tools.h"
#include "app/calibration_tools.h"
#include "app/channel_tools.h"
#include "app/device_menu.h"
#include "app/caption_fit.h"
#include "app/paint_box_drag.h"
#include "app/screen_export.h"
#include "app/spectrogram_tools.h"
#include "app/spectrum_tools.h"
#include "app/tool_column.h"
#include "app/xy_tools.h"
#include "drawing/paint_box_widget.h"
#include "program/files/samples_export.h"
#include "program/files/unsaved_recording.h"
#include "program/fourier/key_commands.h"
#include "program/measure/measure_keys.h"
#include "program/shell/kept_settings.h"
#include "program/shell/panel.h"
#include "program/shell/start_up.h"
#include "program/shell/wiring.h"

namespace {

// The object name matters beyond debugging: BuildWidgets finds the control that gets the first
// focus by it, so it has to be the model's name.
void SetPlace(QWidget* widget, const Control& model) {
    widget->setObjectName(QString::fromStdString(model.Name));
    widget->setGeometry(model.Place.Left, model.Place.Top, model.Place.Width, model.Place.Height);
}

void ShowCommon(QWidget* widget, const Control& model) {
    widget->setEnabled(model.Enabled());
    widget->setVisible(model.Visible());
}

}  // namespace

TForm1::TForm1(Program& program, QWidget* parent) : QWidget(parent), program_(program) {}

TForm1::~TForm1() {
    // A running timer means a move or resize from the last 300 ms that is not stored yet, so it is
    // stored now.
    if (geometryTimer_ && geometryTimer_->isActive()) StoreGeometry();
    // The models outlive the widgets; stop them from calling back into them.
    FormControls& form = program_.Form;
    for (Control* c : std::initializer_list<Control*>{
             &form.StartOscBtn,  &form.Label3,      &form.TrackBar3,    &form.Label2,
             &form.TrackBar2,    &form.Label1,      &form.TrackBar1,    &form.RecordBtn,
             &form.ProgressBar1, &form.OnTopBtn,    &form.PlaySoundBtn, &form.ShowBtn,
             &form.SaveBtn,      &form.LoadBtn,     &form.InfoBtn,      &form.AboutBtn,
             &form.HelpBtn,      &form.RadioGroup1, &form.RadioGroup2,  &form.FSButton,
             &form.FCurveButton, &form.PaintBox1,   &form.ScrollBar1}) {
        // The child widgets are deleted in QWidget's destructor, after this body. A model that
        // changed later would call a lambda holding a dead widget, so a newly bound control has to
        // join the list above.
        c->ViewUpdate = nullptr;
    }
    form.Timer1.ViewUpdate = nullptr;
    form.StyleChanged = nullptr;
    form.ShowBusyCursor = nullptr;
    form.PaintBox1.Surface = nullptr;
    form.PaintBox1.Canvas = nullptr;
    qApp->removeEventFilter(this);
}

void TForm1::Create() {
    FormControls& form = program_.Form;
    // Comes first, because the caption, sizes and places used from here on are read from the form.
    LoadFormDescription(form);
    WireHandlers(program_);

    setWindowTitle(QString::fromStdString(form.Caption));
    // The panel was laid out for a narrow 11-pixel sans serif; take the closest
    // narrow face the desktop has.
    QFont::insertSubstitutions(
        QStringLiteral("MS Sans Serif"),
        {QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("Nimbus Sans Narrow"),
         QStringLiteral("Liberation Sans Narrow"), QStringLiteral("Arial")});
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    setFont(font);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    resize(form.DesignClientWidth, form.DesignClientHeight);
    setMinimumSize(form.MinWidth, form.MinHeight);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect desktop = screen->availableGeometry();
        // rect() starts at 0,0, so its centre is half the window's size, and the difference is the
        // top left corner: a desktop centre of 960,540 less a half size of 400,300 gives 560,240.
        move(desktop.center() - rect().center());
    }
    // The place and size the window had last time, where it still fits a screen.
    if (const std::optional<std::string> kept = program_.Settings->GetString(GeometryKey)) {
        // Runs after the centring, which therefore stays in force when nothing was kept or Qt
        // refuses the kept bytes.
        restoreGeometry(QByteArray::fromBase64(QByteArray::fromStdString(*kept)));
    }
    geometryTimer_ = new QTimer(this);
    geometryTimer_->setSingleShot(true);
    // Starting a running timer begins the 300 ms anew, so a long drag ends in one store after its
    // last step.
    geometryTimer_->setInterval(300);
    connect(geometryTimer_, &QTimer::timeout, this, [this] { StoreGeometry(); });
    BuildWidgets();
    form.StyleChanged = [this] { ApplyWindowStyle(); };
    // The window system takes the cursor at once, so it shows while a handler works
    // without the event loop running.
    form.ShowBusyCursor = [](bool busy) {
        // Override cursors form a stack: each call with true needs one with false, or the wait
        // cursor stays.
        if (busy) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
        } else {
            QApplication::restoreOverrideCursor();
        }
    };
    // Installed on the application, so a key is seen whichever child of the window has the focus.
    if (form.KeyPreview) qApp->installEventFilter(this);

    // Runs once the widgets are bound, so what it changes in the models shows through their
    // ViewUpdate. ApplyWindowStyle follows to take up the style the form has by then.
    FormCreate(program_);
    ApplyWindowStyle();
}

void TForm1::BuildWidgets() {
    FormControls& form = program_.Form;
    for (Button* b : {&form.StartOscBtn, &form.RecordBtn, &form.OnTopBtn, &form.PlaySoundBtn,
                      &form.ShowBtn, &form.SaveBtn, &form.LoadBtn, &form.InfoBtn, &form.AboutBtn,
                      &form.HelpBtn, &form.FSButton, &form.FCurveButton}) {
        BindButton(*b);
    }
    for (Label* l : {&form.Label1, &form.Label2, &form.Label3}) BindLabel(*l);
    for (TrackBar* t : {&form.TrackBar3, &form.TrackBar2, &form.TrackBar1}) BindTrackBar(*t);
    BindProgressBar(form.ProgressBar1);
    BindRadioGroup(form.RadioGroup1);
    BindRadioGroup(form.RadioGroup2);

    paintBox_ = new PaintBoxWidget(this);
    SetPlace(paintBox_, form.PaintBox1);
    paintBox_->setContextMenuPolicy(Qt::CustomContextMenu);
    popupMenu_ = new QMenu(this);
    // Each action runs its own item's handler, whatever the desktop style does to
    // the captions. The handlers read the click's place inside the paint box: the
    // menu's screen position mapped back through the paint box, so the window's
    // frame and the paint box's place in it are taken into account.
    for (MenuItem& item : form.PopupMenu1) {
        // The lambda keeps a reference to the item, so the items of PopupMenu1 must stay where
        // they are for as long as the menu lives.
        popupMenu_->addAction(QString::fromStdString(item.Caption), this, [this, &item] {
            const QPoint inPaintBox = paintBox_->mapFromGlobal(popupPoint_);
            program_.Form.PaintBox1.PopupX = inPaintBox.x();
            program_.Form.PaintBox1.PopupY = inPaintBox.y();
            if (item.OnClick) item.OnClick();
        });
    }
    connect(paintBox_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // Kept as a screen position, because the item is clicked later, when this event and its
        // coordinates are gone.
        popupPoint_ = paintBox_->mapToGlobal(at);
        popupMenu_->popup(popupPoint_);
    });
    form.PaintBox1.Surface = paintBox_;
    form.PaintBox1.Canvas = paintBox_;
    paintBox_->installEventFilter(this);  // Ctrl + left click sets the trigger level

    BindScrollBar(form.ScrollBar1);
    BindTimer(form.Timer1);
    AddDeviceButton(this, program_);
    BuildExportButton();
    tools_ = new ToolColumn(this, [this] { StoreChangedSettings(program_); });
    AddBenchScopeTools(*tools_, program_);
    AddCalibrationTools(*tools_, program_);
    AddChannelTools(*tools_, program_);
    AddSpectrumTools(*tools_, program_);
    AddSpectrogramTools(*tools_, program_);
    AddXyTools(*tools_, program_);

    // A name that matches no child gives null, and the focus is then left to Qt.
    if (QWidget* first = findChild<QWidget*>(QString::fromStdString(form.FirstFocus))) {
        first->setFocus();
    }
}

void TForm1::BuildExportButton() {
    // Right of Save and Load, in the panel's free room at their height: no other
    // control moves.
    auto* button = new QPushButton(QStringLiteral("Export"), this);
    button->setObjectName(QStringLiteral("ExportBtn"));
    button->setGeometry(104, 288, 49, 17);
    button->setFocusPolicy(Qt::TabFocus);
    button->setToolTip(
        QStringLiteral("Save the screen as PNG (Ctrl+S), copy it (Ctrl+C), or save the samples "
                       "on screen or between the marks as CSV (E)"));
    exportMenu_ = new QMenu(button);
    exportMenu_->addAction(QStringLiteral("Save screen as PNG...\tCtrl+S"), this,
                           [this] { SaveScreenPng(program_, paintBox_->Picture()); });
    exportMenu_->addAction(QStringLiteral("Copy screen\tCtrl+C"), this,
                           [this] { CopyScreenToClipboard(paintBox_->Picture()); });
    exportMenu_->addAction(QStringLiteral("Save samples as CSV...\tE"), this,
                           [this] { ExportSamplesClick(program_); });
    // Opened below the button, which keeps its caption's room (a menu button's
    // arrow would take some of it).
    connect(button, &QPushButton::clicked, this, [this, button] {
        exportMenu_->popup(button->mapToGlobal(QPoint(0, button->height())));
    });
}

void TForm1::BindButton(Button& model) {
    auto* button = new QPushButton(this);
    SetPlace(button, model);
    button->setFocusPolicy(Qt::TabFocus);
    model.ViewUpdate = [this, button, &model] {
        // Fitted from the window's font each time, not from the button's own, which an earlier
        // long caption may have shrunk. A shorter caption so gets its full size back.
        SetFittedCaption(*button, QString::fromStdString(model.Caption()), font());
        ShowCommon(button, model);
    };
    model.ViewUpdate();
    connect(button, &QPushButton::clicked, this, [&model] { model.Click(); });
}

void TForm1::BindLabel(Label& model) {
    auto* label = new QLabel(this);
    SetPlace(label, model);
    // Puts the right edge at x = 153 whatever the model's width: a label at left 8 becomes 145
    // wide.
    label->resize(153 - model.Place.Left, model.Place.Height);  // captions grow to the right
    model.ViewUpdate = [label, &model] {
        label->setText(QString::fromStdString(model.Caption()));
        ShowCommon(label, model);
    };
    model.ViewUpdate();
}

void TForm1::BindTrackBar(TrackBar& model) {
    auto* slider = new QSlider(Qt::Horizontal, this);
    SetPlace(slider, model);
    slider->setTickPosition(QSlider::TicksBelow);
    model.ViewUpdate = [slider, &model] {
        // Without the blocker the slider would write half-finished states back into the model.
        // With the value at 80, a new maximum of 50 makes setRange emit 50, and the handler below
        // would set that position before setValue has run.
        const QSignalBlocker blocker(slider);
        slider->setRange(model.Min(), model.Max());
        slider->setValue(model.Position());
        slider->setTickInterval(model.Frequency);
        slider->setPageStep(model.PageSize);
        ShowCommon(slider, model);
    };
    model.ViewUpdate();
    connect(slider, &QSlider::valueChanged, this,
            [&model](int value) { model.SetPosition(value); });
}

void TForm1::BindRadioGroup(RadioGroup& model) {
    auto* box = new QGroupBox(QString::fromStdString(model.Caption()), this);
    SetPlace(box, model);
    auto* layout = new QGridLayout(box);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(0);
    auto* group = new QButtonGroup(box);
    for (int i = 0; i < static_cast<int>(model.Items.size()); ++i) {
        auto* radio =
            new QRadioButton(QString::fromStdString(model.Items[static_cast<std::size_t>(i)]), box);
        group->addButton(radio, i);
        // Filled row by row: with 2 columns, item 3 goes to row 1, column 1. Columns must not be
        // 0.
        layout->addWidget(radio, i / model.Columns, i % model.Columns);
    }
    model.ViewUpdate = [box, group, &model] {
        // The button ids are the item indexes. An index without a button, such as -1, gives null
        // and leaves the checked button as it is.
        if (QAbstractButton* checked = group->button(model.ItemIndex())) {
            const QSignalBlocker blocker(group);
            checked->setChecked(true);
        }
        box->setTitle(QString::fromStdString(model.Caption()));  // e.g. the calibration's mark
        ShowCommon(box, model);
    };
    model.ViewUpdate();
    // idClicked comes from clicks, not from setChecked, so the update above does not call
    // SetItemIndex again.
    connect(group, &QButtonGroup::idClicked, this, [&model](int id) { model.SetItemIndex(id); });
}

void TForm1::BindProgressBar(ProgressBar& model) {
    auto* bar = new QProgressBar(this);
    SetPlace(bar, model);
    bar->setTextVisible(false);
    model.ViewUpdate = [bar, &model] {
        bar->setRange(model.Min(), model.Max());
        // QProgressBar ignores a value outside its range and would keep showing the old one.
        // Clamped, 120 in a range of 0 to 100 shows a full bar. Min must not be above Max.
        bar->setValue(std::clamp(model.Position(), model.Min(), model.Max()));
        ShowCommon(bar, model);
    };
    model.ViewUpdate();
}

void TForm1::BindScrollBar(ScrollBar& model) {
    auto* bar = new QScrollBar(Qt::Horizontal, this);
    SetPlace(bar, model);
    // Kept for LayOutAnchored, which moves the bar when the window is resized.
    scrollBar_ = bar;
    model.ViewUpdate = [bar, &model] {
        // Blocked for the same reason as the slider: a narrower range would send its clipped value
        // to the model before the real position is set.
        const QSignalBlocker blocker(bar);
        bar->setRange(model.Min(), model.Max());
        // A step of 0 would leave clicks on the trough or the arrows without effect, so both steps
        // are at least 1.
        bar->setPageStep(std::max(model.PageSize(), 1));
        bar->setSingleStep(std::max<int>(model.SmallChange, 1));
        bar->setValue(model.Position());
        ShowCommon(bar, model);
    };
    model.ViewUpdate();
    connect(bar, &QScrollBar::valueChanged, this,
            [&model](int value) { model.SetPosition(value); });
}

void TForm1::BindTimer(Timer& model) {
    timer_ = new QTimer(this);
    timer_->setTimerType(Qt::PreciseTimer);
    model.ViewUpdate = [this, &model] {
        timer_->setInterval(model.Interval());
        // An interval of 0 stops the timer here, whereas a QTimer running with 0 would fire on
        // every pass of the event loop.
        if (model.Enabled() && model.Interval() > 0) {
            if (!timer_->isActive()) timer_->start();
        } else {
            timer_->stop();
        }
    };
    model.ViewUpdate();
    connect(timer_, &QTimer::timeout, this, [&model] { model.Tick(); });
}

void TForm1::ApplyWindowStyle() {
    const bool onTop = program_.Form.Style == WindowStyle::StayOnTop;
    // Changing a window flag hides the window, so an unchanged style returns early, and a window
    // that was visible is shown again afterwards.
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop) return;
    const bool wasVisible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (wasVisible) show();
}

void TForm1::LayOutAnchored() {
    // The paint box keeps its distance to all four sides, the scroll bar to the
    // left, right and bottom; the control panel keeps its place.
    const FormControls& form = program_.Form;
    // The gaps come from the design sizes, not from the last layout, so repeated resizes add up no
    // error. With a design width of 600 and a paint box at 160 that is 430 wide, the gap is 10,
    // and a window of 800 gives a width of 630.
    const int rightGap =
        form.DesignClientWidth - (form.PaintBox1.Place.Left + form.PaintBox1.Place.Width);
    const int bottomGap =
        form.DesignClientHeight - (form.PaintBox1.Place.Top + form.PaintBox1.Place.Height);
    const int width = std::max(0, this->width() - form.PaintBox1.Place.Left - rightGap);
    const int height = std::max(0, this->height() - form.PaintBox1.Place.Top - bottomGap);
    paintBox_->setGeometry(form.PaintBox1.Place.Left, form.PaintBox1.Place.Top, width, height);
    // Moves down by as much as the window is taller than its design: 100 pixels more height puts
    // the bar 100 lower.
    const int scrollTop = form.ScrollBar1.Place.Top + (this->height() - form.DesignClientHeight);
    scrollBar_->setGeometry(form.ScrollBar1.Place.Left, scrollTop, width,
                            form.ScrollBar1.Place.Height);
    if (tools_) {
        tools_->setGeometry(this->width() - ToolColumn::RightGap - ToolColumn::ColumnWidth,
                            form.PaintBox1.Place.Top, ToolColumn::ColumnWidth,
                            std::max(0, this->height() - form.PaintBox1.Place.Top));
    }
}

void TForm1::StoreGeometry() {
    program_.Settings->SetString(GeometryKey, saveGeometry().toBase64().toStdString());
}

void TForm1::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // Kept once the window has come to rest, not at every step of a drag.
    if (isVisible() && geometryTimer_) geometryTimer_->start();
}

void TForm1::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the window open, so an unsaved recording survives when the program
    // does not let it go.
    if (MayDiscardRecording(program_)) {
        event->accept();
    } else {
        event->ignore();
    }
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (isVisible() && geometryTimer_) geometryTimer_->start();
    if (!paintBox_) return;
    LayOutAnchored();
    // The model gets the new size before FormResize runs, so the handler finds the paint box as it
    // now is.
    program_.Form.PaintBox1.ClientWidth = paintBox_->width();
    program_.Form.PaintBox1.ClientHeight = paintBox_->height();
    if (program_.ResizeHandlerAttached) FormResize(program_);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        // Key preview: the window sees each key once, before the focused control
        // (the filter also sees the event again while it travels to the parents).
        auto* widget = qobject_cast<QWidget*>(watched);
        QWidget* focus = QApplication::focusWidget();
        // Keys typed in menus and dialogs are left out, as those are windows of their own. Without
        // a focus widget the event sent to the window itself is the one that counts.
        if (widget && widget->window() == this && (widget == focus || (!focus && widget == this))) {
            auto* key = static_cast<QKeyEvent*>(event);
            const bool ctrl = key->modifiers().testFlag(Qt::ControlModifier);
            // Left goes on as 37 and Right as 39; 0 marks the other keys, which skip FormKeyDown.
            const int code = key->key() == Qt::Key_Left ? 37 : key->key() == Qt::Key_Right ? 39 : 0;
            if (code != 0) FormKeyDown(program_, code, ctrl);
            // The four Ctrl keys taken in this chain do not reach FormKeyPress. Other Ctrl keys
            // end in the last branch, where their text is still passed if it is one ASCII
            // character.
            if (ctrl && key->key() == Qt::Key_S) {
                SaveScreenPng(program_, paintBox_->Picture());
            } else if (ctrl && key->key() == Qt::Key_C) {
                CopyScreenToClipboard(paintBox_->Picture());
            } else if (ctrl && key->key() == Qt::Key_O) {
                MeasureCtrlKeyPress(program_, 'O');
            } else if (ctrl && key->key() == Qt::Key_T) {
                MeasureCtrlKeyPress(program_, 'T');
            } else {
                const QString text = key->text();
                // Arrow keys have no text and accented letters lie above 127, so neither goes on
                // as a char.
                if (text.size() == 1 && text.at(0).unicode() < 128)
                    FormKeyPress(program_, static_cast<char>(text.at(0).unicode()));
                // Matched by the text they produce, since the key that gives a bracket or brace
                // differs between keyboard layouts.
                if (!ctrl && text.size() == 1 && QStringLiteral("[]{}").contains(text.at(0)))
                    MeasureKeyPress(program_, static_cast<char>(text.at(0).unicode()));
                if (!ctrl && key->key() == Qt::Key_E) ExportSamplesClick(program_);
                if (!ctrl && key->key() == Qt::Key_2) MeasureKeyPress(program_, '2');
                if (!ctrl && key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z) {
                    // Sent as a capital with or without Shift: C lies 2 past A and gives 'C'. E
                    // has run the export above and comes through here too.
                    MeasureKeyPress(program_, static_cast<char>('A' + (key->key() - Qt::Key_A)));
                }
            }
            // Runs after whichever handler took the key, and before the return below, so K, E and
            // Ctrl+S also get their changes stored and the captions refreshed.
            StoreChangedSettings(program_);
            if (tools_) tools_->Refresh();
            // K, E and Ctrl+S ran a modal dialog: after it the window may have no focus
            // widget yet, and the key travelling on to the window would open the dialog
            // once more. No control takes these keys, so they end here.
            if ((!ctrl && (key->key() == Qt::Key_K || key->key() == Qt::Key_E)) ||
                (ctrl && key->key() == Qt::Key_S)) {
                return true;
            }
        }
    }
    if (event->type() == QEvent::MouseButtonPress && watched == paintBox_) {
        // Taken here, so that the application-wide filter and the paint box's own
        // filter do not both act on it.
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && mouse->modifiers().testFlag(Qt::ControlModifier)) {
            const QPoint at = mouse->position().toPoint();
            PaintBoxCtrlClick(program_, at.x(), at.y());
            StoreChangedSettings(program_);
            return true;
        }
    }
    // Left drags of the cursors and the trigger point marker.
    if (watched == paintBox_ && ForwardPaintBoxDrag(program_, *event)) {
        StoreChangedSettings(program_);
        if (tools_) tools_->Refresh();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

/*
 * Asks the user for the voltage of a known sine and turns the outcome into a CalibrationAnswer.
 * The constructor builds the widgets from the question, and each button ends the dialog through
 * done() with a result code of its own. The caller then passes that code to Answer, which reads
 * the fields as they were left, so the dialog object must still exist at that time.
 */
#include "support/calibration_dialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

CalibrationDialog::CalibrationDialog(const CalibrationQuestion& question, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QApplication::applicationName() + QStringLiteral(" - Calibrate the input"));
    auto* layout = new QVBoxLayout(this);

    auto* device = new QLabel(
        QStringLiteral("Input: ") + QString::fromStdString(question.DeviceDescription), this);
    device->setObjectName(QStringLiteral("DeviceLabel"));
    auto* state = new QLabel(QString::fromStdString(question.CurrentState), this);
    state->setObjectName(QStringLiteral("StateLabel"));
    auto* instructions = new QLabel(
        QStringLiteral("Apply a known sine to the input, with the scope running, and type its "
                       "voltage as read on a meter. The next second of input is measured."),
        this);
    instructions->setObjectName(QStringLiteral("InstructionsLabel"));
    instructions->setWordWrap(true);
    layout->addWidget(device);
    layout->addWidget(state);
    layout->addWidget(instructions);

    auto* row = new QHBoxLayout();
    auto* voltsLabel = new QLabel(QStringLiteral("&Volts:"), this);
    volts_ = new QLineEdit(this);
    volts_->setObjectName(QStringLiteral("VoltsEdit"));
    voltsLabel->setBuddy(volts_);
    auto* rms = new QRadioButton(QStringLiteral("&RMS"), this);
    rms->setObjectName(QStringLiteral("RmsButton"));
    // Radio buttons with the same parent exclude each other, so checking one clears the other.
    // With RMS set at the start one of the two is chosen from the beginning, and Answer needs to
    // look at peakToPeak_ only.
    rms->setChecked(true);
    peakToPeak_ = new QRadioButton(QStringLiteral("&peak to peak"), this);
    peakToPeak_->setObjectName(QStringLiteral("PeakToPeakButton"));
    row->addWidget(voltsLabel);
    row->addWidget(volts_);
    row->addWidget(rms);
    row->addWidget(peakToPeak_);
    layout->addLayout(row);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* calibrate =
        buttons->addButton(QStringLiteral("&Calibrate"), QDialogButtonBox::AcceptRole);
    calibrate->setObjectName(QStringLiteral("CalibrateButton"));
    calibrate->setDefault(true);
    QPushButton* reset = buttons->addButton(QStringLiteral("R&eset"), QDialogButtonBox::ResetRole);
    reset->setObjectName(QStringLiteral("ResetButton"));
    reset->setToolTip(QStringLiteral("Back to the Y-scope's nominal scale for this input"));
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { done(CalibrateResult); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { done(QDialog::Rejected); });
    // A button with ResetRole makes the box emit neither accepted nor rejected, so Reset needs a
    // connection of its own; without it a click would leave the dialog open.
    connect(reset, &QPushButton::clicked, this, [this] { done(ResetResult); });
    layout->addWidget(buttons);
    volts_->setFocus();
}

std::optional<CalibrationAnswer> CalibrationDialog::Answer(int result) const {
    CalibrationAnswer answer;
    if (result == ResetResult) {
        answer.Choice = CalibrationAnswer::Action::Reset;
        return answer;
    }
    // Rejected is 0 and matches neither code, so Cancel and Esc give no answer, whatever was
    // typed.
    if (result != CalibrateResult) return std::nullopt;
    answer.Choice = CalibrationAnswer::Action::Calibrate;
    // The text goes out as typed and is not checked here: it may be empty or not a number.
    answer.VoltsText = volts_->text().toStdString();
    answer.MeterReading = peakToPeak_->isChecked() ? CalibrationAnswer::Reading::PeakToPeak
                                                   : CalibrationAnswer::Reading::Rms;
    return answer;
}

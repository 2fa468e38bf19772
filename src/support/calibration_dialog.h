// The input calibration's dialog: the device, its calibration now, a box for the
// voltage of the known sine as read on a meter, whether the meter reads RMS or peak
// to peak, and the buttons Calibrate (the default), Reset and Cancel. Its modal
// result says which button closed it.
#pragma once

#include <QDialog>

#include "support/services.h"

class QLineEdit;
class QRadioButton;

class CalibrationDialog final : public QDialog {
    Q_OBJECT
  public:
    // The modal results besides Rejected (Cancel, or the dialog closed).
    static constexpr int CalibrateResult = QDialog::Accepted;
    static constexpr int ResetResult = 2;

    CalibrationDialog(const CalibrationQuestion& question, QWidget* parent);

    // The answer the dialog's fields give for a modal result; nothing for Cancel.
    std::optional<CalibrationAnswer> Answer(int result) const;

  private:
    QLineEdit* volts_;
    QRadioButton* peakToPeak_;
};

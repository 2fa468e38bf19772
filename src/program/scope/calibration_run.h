// Calibrating the input against a meter, key K (and the tool column's "Calibrate..."
// button): the dialog asks for the voltage of a known sine applied to the input,
// read on a meter as RMS or peak to peak, or resets the input to the nominal
// scale. A calibration measures the next second of the live scope's input (the
// Y-scope's caption says "measuring" meanwhile) and then keeps the volts of one
// full-scale sample for the input device in use (input_calibration.h). Silence,
// clipping or a typed value that is not a positive number are refused with a
// message, and the calibration stays as it was.
#pragma once

#include <cstdint>
#include <string>

struct Program;

// Opens the calibration dialog and acts on its answer.
void CalibrateKeyPress(Program& program);

// Takes captured samples of the first channel into a measurement under way.
void FeedCalibration(Program& program, const std::int16_t* samples, std::uint32_t count);

// At each timer tick: sets the calibration mark for the input in use, and ends a
// measurement that has its second of input (or whose scope stopped, or whose input
// went away or changed).
void CalibrationTick(Program& program);

// Volts with four significant digits: "2.828", "0.01234", "1234".
std::string VoltsText(double volts);

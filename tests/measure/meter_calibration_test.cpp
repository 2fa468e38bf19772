#include "measure/meter_calibration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

namespace {

std::vector<std::int16_t> Sine(double amplitude, double offset = 0.0) {
    std::vector<std::int16_t> samples(48000);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double phase = 2 * std::numbers::pi * 1000.0 * static_cast<double>(i) / 48000.0;
        // Beyond full scale the input clips, as a sound card's converter does.
        const double value = std::clamp(offset + amplitude * std::sin(phase), -32768.0, 32767.0);
        samples[i] = static_cast<std::int16_t>(std::lrint(value));
    }
    return samples;
}

SignalLevels LevelsOf(const std::vector<std::int16_t>& samples) {
    return *MeasureLevels(samples);
}

TEST(ParseMeterVolts, TakesPositiveNumbersOnly) {
    const struct {
        std::string Text;
        std::optional<double> Volts;
    } cases[] = {
        {"1.000", 1.0}, {" 0.5 ", 0.5}, {"2,5", 2.5},  {"1e-3", 0.001},  {"0", {}},
        {"-1", {}},     {"", {}},       {"   ", {}},   {"one volt", {}}, {"1.0 V", {}},
        {"nan", {}},    {"inf", {}},    {"1.2.3", {}}, {"1e999", {}},    {"0.0000", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(ParseMeterVolts(c.Text), c.Volts);
    }
}

// Half of full scale read as 1 V RMS: a full-scale sine would read 2 V RMS, so one
// full-scale sample is 2 x sqrt(2) V; the same sine read as peak to peak gives the
// RMS of that reading. An offset on the input does not count, as on a meter's AC
// range.
TEST(CalibrateToMeter, FullScaleVoltsFollowTheMeterReading) {
    const double half = 0.5 * 32768.0;
    const double expected = 2.0 * std::numbers::sqrt2;
    const MeterCalibration rms = CalibrateToMeter(LevelsOf(Sine(half)), 1.0, MeterReading::Rms);
    ASSERT_EQ(rms.Refusal, CalibrationRefusal::None);
    EXPECT_NEAR(*rms.VoltsPerFullScale, expected, expected * 1e-4);

    const MeterCalibration peakToPeak =
        CalibrateToMeter(LevelsOf(Sine(half)), 2.0 * std::numbers::sqrt2, MeterReading::PeakToPeak);
    ASSERT_TRUE(peakToPeak.VoltsPerFullScale);
    EXPECT_NEAR(*peakToPeak.VoltsPerFullScale, expected, expected * 1e-4);

    const MeterCalibration offset =
        CalibrateToMeter(LevelsOf(Sine(half / 2, 3000.0)), 0.5, MeterReading::Rms);
    ASSERT_TRUE(offset.VoltsPerFullScale);
    EXPECT_NEAR(*offset.VoltsPerFullScale, expected, expected * 1e-3);
}

TEST(CalibrateToMeter, RefusesSilenceAndClipping) {
    const struct {
        const char* Name;
        std::vector<std::int16_t> Samples;
        CalibrationRefusal Refusal;
    } cases[] = {
        {"zeros", std::vector<std::int16_t>(1000, 0), CalibrationRefusal::Silence},
        {"a steady offset", std::vector<std::int16_t>(1000, 5000), CalibrationRefusal::Silence},
        {"hiss", Sine(20.0), CalibrationRefusal::Silence},
        {"clipped at the top", Sine(40000.0), CalibrationRefusal::Clipping},
        {"touching the bottom", {0, 100, -32768, 100}, CalibrationRefusal::Clipping},
        {"touching the top", {0, -100, 32767, -100}, CalibrationRefusal::Clipping},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const MeterCalibration result =
            CalibrateToMeter(LevelsOf(c.Samples), 1.0, MeterReading::Rms);
        EXPECT_EQ(result.Refusal, c.Refusal);
        EXPECT_FALSE(result.VoltsPerFullScale);
    }
}

}  // namespace

// The input's calibration in volts on the virtual sound device: a known sine
// measured for a second against a meter's reading, the readout, trigger level and
// trace in calibrated volts, the refusals that keep the old calibration, Reset,
// the calibration following the input device, and the settings across a restart.
#include <cmath>
#include <numbers>

#include "drawing/bm_fast.h"
#include "measure/meter_calibration.h"
#include "program/frame_text.h"
#include "program/measure/measure_keys.h"
#include "program/measure/readout.h"
#include "program/program_fixture.h"
#include "program/scope/calibration_run.h"
#include "program/scope/input_calibration.h"
#include "program/scope/trace.h"
#include "program/scope/volt_scale.h"
#include "program/sound/device_choice.h"
#include "support/fixed_text.h"

namespace {

constexpr TColor Yellow = 0x00FFFF;
const std::string FirstInput = "virtual:HD Audio Microphone";
const std::string SecondInput = "virtual:HD Audio Microphone#2";

VirtualSignal Tone(VirtualSignal::Kind kind, double amplitude) {
    VirtualSignal signal;
    signal.kind = kind;
    signal.frequency = 1000.0;
    signal.amplitude = amplitude;
    return signal;
}

CalibrationAnswer Calibrate(std::string volts,
                            CalibrationAnswer::Reading reading = CalibrationAnswer::Reading::Rms) {
    return {CalibrationAnswer::Action::Calibrate, std::move(volts), reading};
}

class CalibrationTest : public ProgramFixture {
  protected:
    CalibrationTest() {
        program.Settings = &store;
        sound.SetSignal(Tone(VirtualSignal::Kind::Sine, 0.5));
    }

    // Key K answered with `answer`, then ticks until the measurement ends (at most
    // two seconds of them).
    void CalibrateWith(const CalibrationAnswer& answer) {
        dialogs.CalibrationAnswers.push_back(answer);
        MeasureKeyPress(program, 'K');
        for (int i = 0; i < 100 && program.CalibrationMeasuring; ++i) Tick(20);
        ASSERT_FALSE(program.CalibrationMeasuring);
    }

    // A second of a sine of half full scale read as 1 V RMS: one full-scale sample
    // is 2 sqrt(2) V.
    void CalibrateOneVolt() {
        sound.SetSignal(Tone(VirtualSignal::Kind::Sine, 0.5));
        CalibrateWith(Calibrate("1.000"));
    }

    std::string Caption() const { return program.Form.RadioGroup1.Caption(); }

    MemorySettingsStore store;
};

struct MeterCase {
    const char* Name;
    CalibrationAnswer Answer;
};

void PrintTo(const MeterCase& c, std::ostream* os) {
    *os << c.Name;
}

class MeterReadings : public CalibrationTest, public testing::WithParamInterface<MeterCase> {};

// After the calibration a quarter of full scale reads half a volt RMS, whichever
// way the meter read the calibrating sine, and the trigger level says calibrated
// volts too.
TEST_P(MeterReadings, AQuarterOfFullScaleReadsHalfAVolt) {
    Start();
    EXPECT_EQ(Caption(), "Y-scope");
    dialogs.CalibrationAnswers.push_back(GetParam().Answer);
    MeasureKeyPress(program, 'K');
    ASSERT_TRUE(program.CalibrationMeasuring);
    EXPECT_EQ(Caption(), "Y-scope measuring");
    for (int i = 0; i < 25; ++i) Tick(20);
    EXPECT_TRUE(program.CalibrationMeasuring);  // half a second is not enough
    for (int i = 0; i < 40 && program.CalibrationMeasuring; ++i) Tick(20);
    ASSERT_FALSE(program.CalibrationMeasuring);
    ASSERT_EQ(dialogs.CalibrationQuestions.size(), 1u);
    EXPECT_EQ(dialogs.CalibrationQuestions[0].DeviceDescription, "HD Audio Microphone");
    ASSERT_EQ(dialogs.Messages.size(), 1u);
    EXPECT_EQ(dialogs.Messages[0].rfind("Calibrated HD Audio Microphone: one full-scale sample is "
                                        "2.82",
                                        0),
              0u)
        << dialogs.Messages[0];
    EXPECT_EQ(Caption(), "Y-scope cal");

    sound.SetSignal(Tone(VirtualSignal::Kind::Sine, 0.25));
    for (int i = 0; i < 10; ++i) Tick(20);
    const ScreenReading reading = MeasureScreen(program);
    ASSERT_TRUE(reading.RmsVolts);
    EXPECT_NEAR(*reading.RmsVolts, 0.5, 0.5 * 0.005);
    EXPECT_NE(reading.Text.find(FixedText(*reading.RmsVolts, 4)), std::string::npos)
        << reading.Text;

    // A level a quarter of full scale high: the peak of the quarter sine, 0.7071 V.
    MeasureKeyPress(program, 'T');
    program.TriggerLevel = 0.25 * 32767;
    EXPECT_NE(TriggerStateText(program).find("0.707"), std::string::npos)
        << TriggerStateText(program);
}

INSTANTIATE_TEST_SUITE_P(
    Meters, MeterReadings,
    testing::Values(MeterCase{"rms", Calibrate("1.000")},
                    MeterCase{"rms_with_a_comma", Calibrate(" 1,000 ")},
                    MeterCase{"peak_to_peak",
                              Calibrate("2.8284", CalibrationAnswer::Reading::PeakToPeak)}),
    [](const testing::TestParamInfo<MeterCase>& info) { return std::string(info.param.Name); });

struct RefusalCase {
    const char* Name;
    VirtualSignal Signal;
    std::string Volts;
    std::string Message;  // the start of the message shown
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.Name;
}

class Refusals : public CalibrationTest, public testing::WithParamInterface<RefusalCase> {};

TEST_P(Refusals, KeepTheOldCalibrationWithAMessage) {
    const RefusalCase& c = GetParam();
    Start();
    CalibrateOneVolt();
    const double before = ShownVoltsPerSampleUnit(program);
    const auto kept = store.Values;
    dialogs.Messages.clear();

    sound.SetSignal(c.Signal);
    CalibrateWith(Calibrate(c.Volts));
    ASSERT_EQ(dialogs.Messages.size(), 1u);
    EXPECT_EQ(dialogs.Messages[0].rfind(c.Message, 0), 0u) << dialogs.Messages[0];
    EXPECT_NE(dialogs.Messages[0].find("The calibration is unchanged."), std::string::npos);
    EXPECT_EQ(ShownVoltsPerSampleUnit(program), before);
    EXPECT_EQ(store.Values, kept);
    EXPECT_EQ(Caption(), "Y-scope cal");
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, Refusals,
    testing::Values(
        RefusalCase{"silence", Tone(VirtualSignal::Kind::Silence, 0), "1.0", "The input is silent"},
        RefusalCase{"clipping", Tone(VirtualSignal::Kind::Square, 1.0), "1.0",
                    "The input clips (samples at full scale)"},
        RefusalCase{"zero", Tone(VirtualSignal::Kind::Sine, 0.5), "0", "\"0\" is not a voltage"},
        RefusalCase{"negative", Tone(VirtualSignal::Kind::Sine, 0.5), "-1",
                    "\"-1\" is not a voltage"},
        RefusalCase{"text", Tone(VirtualSignal::Kind::Sine, 0.5), "one volt",
                    "\"one volt\" is not a voltage"},
        RefusalCase{"empty", Tone(VirtualSignal::Kind::Sine, 0.5), "", "\"\" is not a voltage"}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.Name); });

// A measurement needs the live scope, and ends without a calibration when the
// scope stops before its second is over.
TEST_F(CalibrationTest, MeasuresOnlyTheRunningScope) {
    Start();
    program.Form.StartOscBtn.Click();  // stopped
    dialogs.CalibrationAnswers.push_back(Calibrate("1.0"));
    MeasureKeyPress(program, 'k');  // either letter case comes here as 'K'
    MeasureKeyPress(program, 'K');
    EXPECT_FALSE(program.CalibrationMeasuring);
    ASSERT_EQ(dialogs.Messages.size(), 1u);
    EXPECT_EQ(dialogs.Messages[0].rfind("Start the scope first", 0), 0u);

    program.Form.StartOscBtn.Click();  // running again
    Tick(20);
    dialogs.CalibrationAnswers.push_back(Calibrate("1.0"));
    MeasureKeyPress(program, 'K');
    ASSERT_TRUE(program.CalibrationMeasuring);
    Tick(200);
    program.Form.StartOscBtn.Click();
    Tick(20);
    EXPECT_FALSE(program.CalibrationMeasuring);
    ASSERT_EQ(dialogs.Messages.size(), 2u);
    EXPECT_EQ(dialogs.Messages[1].rfind("The calibration stopped", 0), 0u);
    EXPECT_TRUE(program.Calibrations.empty());
    EXPECT_EQ(Caption(), "Y-scope");
}

TEST_F(CalibrationTest, ResetGoesBackToTheNominalScale) {
    Start();
    const double nominal = ShownVoltsPerSampleUnit(program);
    const double nominalGain = TraceGain(program);
    CalibrateOneVolt();
    EXPECT_NEAR(ShownVoltsPerSampleUnit(program), 2.0 * std::numbers::sqrt2 / 32768, 1e-8);
    ASSERT_FALSE(store.Values.empty());

    dialogs.CalibrationAnswers.push_back({CalibrationAnswer::Action::Reset, "", {}});
    MeasureKeyPress(program, 'K');
    EXPECT_EQ(ShownVoltsPerSampleUnit(program), nominal);
    EXPECT_EQ(TraceGain(program), nominalGain);
    EXPECT_EQ(Caption(), "Y-scope");
    EXPECT_TRUE(store.Values.empty());
    EXPECT_EQ(dialogs.CalibrationQuestions.back().CurrentState.rfind("Calibrated", 0), 0u);

    // A cancelled dialog changes nothing.
    MeasureKeyPress(program, 'K');
    EXPECT_EQ(dialogs.CalibrationQuestions.back().CurrentState.rfind("Not calibrated", 0), 0u);
    EXPECT_FALSE(program.CalibrationMeasuring);
}

// Two inputs with one description: each keeps its own calibration by its stable
// name, and the one in use applies.
TEST_F(CalibrationTest, FollowsTheInputDevice) {
    sound.SetCaptureDevices({"HD Audio Microphone", "HD Audio Microphone"});
    Start();
    ASSERT_EQ(program.Audio.CaptureDeviceModule, FirstInput);
    const double nominalGain = TraceGain(program);
    CalibrateOneVolt();
    const double first = ShownVoltsPerSampleUnit(program);

    ASSERT_TRUE(ChooseInput(program, SecondInput));
    EXPECT_EQ(Caption(), "Y-scope");
    EXPECT_EQ(TraceGain(program), nominalGain);
    for (int i = 0; i < 5; ++i) Tick(20);
    CalibrateWith(Calibrate("2.000"));
    EXPECT_NEAR(ShownVoltsPerSampleUnit(program), 2.0 * first, first * 1e-3);

    ASSERT_TRUE(ChooseInput(program, FirstInput));
    EXPECT_EQ(Caption(), "Y-scope cal");
    EXPECT_EQ(ShownVoltsPerSampleUnit(program), first);
    EXPECT_EQ(program.Calibrations.at(SecondInput).Description, "HD Audio Microphone");
}

// A program started later on the same settings finds each input's calibration.
TEST_F(CalibrationTest, KeptAcrossARestart) {
    sound.SetCaptureDevices({"HD Audio Microphone", "HD Audio Microphone"});
    Start();
    ASSERT_TRUE(ChooseInput(program, SecondInput));
    for (int i = 0; i < 5; ++i) Tick(20);
    CalibrateOneVolt();
    const double calibrated = ShownVoltsPerSampleUnit(program);

    Program restarted{{clock, dialogs, sound, aboutBox, aboutSettings, opener}};
    restarted.Settings = &store;
    restarted.CommandLine = {"oscilloscope"};
    LoadFormDescription(restarted.Form);
    WireHandlers(restarted);
    FormCreate(restarted);
    ASSERT_EQ(restarted.Audio.CaptureDeviceModule, SecondInput);  // the remembered input
    EXPECT_EQ(restarted.Form.RadioGroup1.Caption(), "Y-scope cal");
    EXPECT_EQ(ShownVoltsPerSampleUnit(restarted), calibrated);
    EXPECT_EQ(restarted.Calibrations.count(FirstInput), 0u);
}

TEST_F(CalibrationTest, BrokenKeptCalibrationsAreLeftOut) {
    store.Values["calibration/devices"] = FirstInput + "\n" + SecondInput + "\n";
    store.Values["calibration/device/virtual%3AHD%20Audio%20Microphone/voltsPerFullScale"] = "-3";
    store.Values["calibration/device/virtual%3AHD%20Audio%20Microphone%232/voltsPerFullScale"] =
        "1.5";
    testing::internal::CaptureStderr();
    Start();
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find(FirstInput), std::string::npos) << errors;
    EXPECT_EQ(program.Calibrations.count(FirstInput), 0u);
    ASSERT_EQ(program.Calibrations.count(SecondInput), 1u);
    EXPECT_EQ(program.Calibrations.at(SecondInput).VoltsPerFullScale, 1.5);
    EXPECT_EQ(Caption(), "Y-scope");  // the first input is in use
}

class CalibratedScreen : public CalibrationTest {
  protected:
    // The scope stopped, with a quarter-scale sine of 100 samples a period drawn
    // one sample a pixel in opaque yellow.
    void Render(int yScopeItem) {
        program.Form.RadioGroup1.SetItemIndex(yScopeItem);
        if (program.Mode == OperatingMode::ScopeRunning) program.Form.StartOscBtn.Click();
        std::int16_t* samples = program.ScopeBuffer.Samples();
        program.SampleCount = 500;
        for (int i = 0; i < program.SampleCount; ++i) {
            samples[i] = static_cast<std::int16_t>(
                std::lrint(0.25 * 32767 * std::sin(2 * std::numbers::pi * i / 100.0)));
        }
        program.GridDirty = true;
        ComposeFrame(program, samples, 1);
    }

    // The highest and lowest rows with a yellow pixel.
    std::pair<std::int32_t, std::int32_t> TraceRows() const {
        const BMFast& frame = *program.Drawing.DrawBitmap;
        std::int32_t top = frame.Height;
        std::int32_t bottom = -1;
        for (std::int32_t y = 0; y < frame.Height; ++y) {
            for (std::int32_t x = 0; x < frame.Width; ++x) {
                if (frame.GetPixel(x, y) != Yellow) continue;
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        return {top, bottom};
    }

    std::int32_t CentreY() const { return program.Drawing.ClipRect.Height / 2; }
    std::int32_t Step() const { return program.TraceHeight / 20; }
};

// Calibrated at 2 sqrt(2) V a full-scale sample, the quarter sine peaks at
// 0.7071 V: on the 10 v range (top label 5.00) it reaches 1.414 grid steps of
// 0.5 V; on the 0.1 v range it runs far past the paint box and is cut at its edges.
TEST_F(CalibratedScreen, TheTraceMeetsTheGridLabelsInVolts) {
    Start();
    CalibrateOneVolt();
    Render(2);
    const auto [top, bottom] = TraceRows();
    const double rows = 0.25 * 32767 * 2.0 * std::numbers::sqrt2 / 32768 / 0.5 * Step();
    EXPECT_NEAR(top, CentreY() - rows, 1.0);
    EXPECT_NEAR(bottom, CentreY() + rows, 1.0);
    const std::int32_t fontHalf = std::abs(BitmapCanvas::DefaultFontHeight) / 2;
    EXPECT_TRUE(FrameShowsText(*program.Drawing.DrawBitmap, 3, CentreY() - 10 * Step() - fontHalf,
                               "5.00", BitmapCanvas::DefaultFontHeight));

    // The trigger level set by a click five grid steps up reads that label: 2.50 V.
    MeasureKeyPress(program, 'T');
    PaintBoxCtrlClick(program, 300, CentreY() - 5 * Step());
    EXPECT_NE(TriggerStateText(program).find("2.50"), std::string::npos)
        << TriggerStateText(program);

    Render(0);
    const auto [clippedTop, clippedBottom] = TraceRows();
    EXPECT_EQ(clippedTop, 0);
    EXPECT_EQ(clippedBottom, program.Drawing.DrawBitmap->Height - 1);
}

// On every range the sample drawn at the top label's row measures the label's
// volts, so the readout and the picture agree.
TEST_F(CalibratedScreen, TheTopLabelReadsItsVoltsOnEveryRange) {
    Start();
    CalibrateOneVolt();
    const double topLabels[] = {0.05, 0.5, 5.0};
    for (int item = 0; item < 3; ++item) {
        SCOPED_TRACE(item);
        program.Form.RadioGroup1.SetItemIndex(item);
        const double sampleAtTop =
            10.0 * Step() / (program.TraceHeight / 65536.0) / TraceGain(program);
        EXPECT_NEAR(sampleAtTop * ShownVoltsPerSampleUnit(program), topLabels[item],
                    topLabels[item] * 1e-9);
    }
}

}  // namespace

// The recorder through its button and the timer, on the virtual devices with the
// stepped clock: start, stop, the automatic stop, a full buffer, the failures of
// each sound call, and the shared blocks of the recording.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

#include "program/recorder_fixture.h"
#include "program/recording/recorder.h"
#include "samples/middle_edit.h"
#include "support/address_sanitizer.h"

namespace {

class RecordingTest : public RecorderFixture {};

std::vector<const Control*> DisabledDuringRecording(const FormControls& f) {
    return {&f.PlaySoundBtn, &f.StartOscBtn, &f.InfoBtn, &f.AboutBtn, &f.TrackBar1,
            &f.TrackBar2,    &f.TrackBar3,   &f.Label1,  &f.Label2,   &f.Label3};
}

TEST_F(RecordingTest, StartStopsTheScopeAndCapturesInto600SecondsInTheRecordingLook) {
    program.RecordedSeconds = 1.5;  // left over; a start clears it
    program.ShowFromMemory = true;
    program.Form.RecordBtn.Click();

    EXPECT_EQ(program.Mode, OperatingMode::Recording);
    EXPECT_FALSE(program.ShowFromMemory);
    EXPECT_EQ(program.RecordedSeconds, 0.0);
    EXPECT_EQ(program.RecordStartTick, clock.GetTickCount());
    EXPECT_EQ(program.Audio.CaptureBufferDesc.dwBufferBytes, 26'460'000u);
    DWORD status = 0;
    ASSERT_EQ(program.Audio.CaptureBuffer->GetStatus(&status), DS_OK);
    EXPECT_EQ(status, DSCBSTATUS_CAPTURING);  // one pass, not looping
    EXPECT_EQ(Screen(), ScreenOf("RECORDING 44100 bytes per second ..."));
    EXPECT_NE(Screen(), ScreenOf(""));
    EXPECT_EQ(program.Form.RecordBtn.Caption(), "Stop..");
    EXPECT_TRUE(program.Form.RecordBtn.Enabled());
    for (const Control* c : DisabledDuringRecording(program.Form)) EXPECT_FALSE(c->Enabled());
}

TEST_F(RecordingTest, StopKeepsTheCapturedBytesAsOneSharedBlockAndPreparesPlayback) {
    Record(10'000);
    EXPECT_EQ(program.Form.ProgressBar1.Max(), 26'460'000);
    EXPECT_EQ(program.Form.ProgressBar1.Position(), 441'000);
    program.Form.RecordBtn.Click();

    EXPECT_EQ(program.Mode, OperatingMode::IdleWithRecording);
    EXPECT_EQ(program.RecordedBytes, 441'000u);
    EXPECT_EQ(program.RecordedSeconds, 10.0);
    EXPECT_EQ(program.RecordingCopyBytes, 441'000);
    // The recording is the working copy: one block, owned by the program, valid
    // whatever later becomes of the capture buffer.
    EXPECT_EQ(program.RecordedData, program.RecordingCopy);
    EXPECT_EQ(program.RecordedData.UseCount(), 2);
    ASSERT_EQ(program.RecordedData.ByteSize(), 441'000u);
    EXPECT_TRUE(IsRamp(program.RecordedData.Samples()));
    EXPECT_EQ(program.Audio.PlaybackFormat.nSamplesPerSec, 22050u);
    EXPECT_EQ(program.Audio.PlaybackBufferDesc.dwBufferBytes, 441'000u);

    EXPECT_EQ(Screen(), ScreenOf("Stopped. Press \"PLAY\" to hear 441000 bytes. (10.00 seconds)"));
    const FormControls& f = program.Form;
    EXPECT_EQ(f.ProgressBar1.Position(), 0);
    EXPECT_EQ(f.ScrollBar1.Position(), 0);
    EXPECT_EQ(f.ScrollBar1.Max(), 441'000);
    EXPECT_EQ(f.PlaySoundBtn.Caption(), "Play:441000");
    EXPECT_TRUE(f.PlaySoundBtn.Enabled());
    EXPECT_TRUE(f.SaveBtn.Enabled());
    EXPECT_TRUE(f.ShowBtn.Enabled());
    EXPECT_FALSE(f.RecordBtn.Enabled());
    EXPECT_EQ(f.RecordBtn.Caption(), "Stop..");
    EXPECT_TRUE(f.StartOscBtn.Enabled());
}

TEST_F(RecordingTest, StopRightAfterTheStartGivesNoRecording) {
    program.Form.ScrollBar1.SetRange(0, 1234);
    program.Form.RecordBtn.Click();
    program.Form.RecordBtn.Click();

    EXPECT_EQ(program.Mode, OperatingMode::IdleWithRecording);
    EXPECT_FALSE(program.RecordedData);
    EXPECT_EQ(program.RecordedBytes, 0u);
    EXPECT_EQ(program.RecordedSeconds, 0.0);
    EXPECT_FALSE(program.RecordingCopy);
    EXPECT_EQ(Screen(), ScreenOf("Stopped. Press \"PLAY\" to hear 0 bytes. (0.00 seconds)"));
    EXPECT_EQ(program.Form.ScrollBar1.Max(), 1234);  // left as it was
    EXPECT_FALSE(program.Form.PlaySoundBtn.Enabled());
    EXPECT_FALSE(program.Form.SaveBtn.Enabled());
    EXPECT_FALSE(program.Form.ShowBtn.Enabled());
}

TEST_F(RecordingTest, TimerStopsTheRecordingOnlyAfter588Seconds) {
    program.Form.RecordBtn.Click();
    program.Form.ShowBtn.SetEnabled(true);
    Tick(588'000);
    ASSERT_EQ(program.Mode, OperatingMode::Recording);
    EXPECT_EQ(program.Form.ProgressBar1.Max(), 26'460'000);
    EXPECT_EQ(program.Form.ProgressBar1.Position(), 25'930'800);  // 588 s at 22050 Hz
    EXPECT_FALSE(program.Form.ShowBtn.Enabled());

    Tick(1);
    EXPECT_EQ(program.Mode, OperatingMode::IdleWithRecording);
    // 588.001 s of sound: 12,965,422 whole samples; the length comes from the bytes.
    EXPECT_EQ(program.RecordedBytes, 25'930'844u);
    EXPECT_EQ(program.RecordedSeconds, 25'930'844 / 44100.0);
    EXPECT_TRUE(IsRamp(program.RecordedData.Samples().first(RampLength)));
    EXPECT_EQ(Screen(),
              ScreenOf("Stopped. Press \"PLAY\" to hear 25930844 bytes. (588.00 seconds)"));
    // Like every other stop, this one leaves the recording ready to be viewed.
    ASSERT_TRUE(program.Form.ShowBtn.Enabled());
    program.Form.ShowBtn.Click();
    EXPECT_EQ(program.Mode, OperatingMode::ShowingRecording);
}

TEST_F(RecordingTest, CaptureThatFilledItsBufferGivesExactlyTheBuffer) {
    program.Form.RecordBtn.Click();
    // The sound runs on while no tick comes (a busy machine): the one-pass capture
    // ends at the end of its buffer.
    sound.AdvanceMilliseconds(650'000);
    program.Form.RecordBtn.Click();
    EXPECT_EQ(program.RecordedBytes, 26'460'000u);  // Round(22050 x 600) x 2
    EXPECT_EQ(program.RecordedSeconds, 600.0);
    EXPECT_EQ(program.RecordingCopy.ByteSize(), 26'460'000u);
}

// A resize or a scale chosen while recording redraws the screen but leaves the
// capture running: the recording is as long as the time it ran.
TEST_F(RecordingTest, ResizeAndScaleDuringTheRecordingKeepTheCaptureRunning) {
    Record(1000);
    program.Form.RadioGroup1.SetItemIndex(2);
    Resize(500, 300);
    Ticks(1000);
    EXPECT_EQ(program.Form.ProgressBar1.Position(), 88'200);
    program.Form.RecordBtn.Click();
    EXPECT_EQ(program.RecordedBytes, 88'200u);
    EXPECT_TRUE(IsRamp(program.RecordedData.Samples()));
}

// A capture buffer that reports whatever cursor the test gives it.
class CursorCaptureBuffer final : public IDirectSoundCaptureBuffer {
  public:
    CursorCaptureBuffer(DWORD length, DWORD cursor) : memory_(length), cursor_(cursor) {
        for (DWORD i = 0; i < length; ++i) memory_[i] = static_cast<std::uint8_t>(i);
    }
    HRESULT GetFormat(WAVEFORMATEX*, DWORD, DWORD*) override { return DSERR_UNSUPPORTED; }
    HRESULT GetCaps(DSCBCAPS*) override { return DSERR_UNSUPPORTED; }
    HRESULT Start(DWORD) override { return DS_OK; }
    HRESULT Stop() override { return DS_OK; }
    HRESULT GetStatus(DWORD* status) override {
        *status = 0;
        return DS_OK;
    }
    HRESULT GetCurrentPosition(DWORD* capture, DWORD* read) override {
        if (capture != nullptr) *capture = cursor_;
        if (read != nullptr) *read = cursor_;
        return DS_OK;
    }
    HRESULT Lock(DWORD offset, DWORD bytes, void** audio1, DWORD* bytes1, void** audio2,
                 DWORD* bytes2, DWORD) override {
        if (offset != 0 || bytes == 0 || bytes > memory_.size()) return DSERR_INVALIDPARAM;
        *audio1 = memory_.data();
        *bytes1 = bytes;
        if (audio2 != nullptr) *audio2 = nullptr;
        if (bytes2 != nullptr) *bytes2 = 0;
        return DS_OK;
    }
    HRESULT Unlock(void*, DWORD, void*, DWORD) override { return DS_OK; }

  private:
    std::vector<std::uint8_t> memory_;
    DWORD cursor_;
};

struct CursorCase {
    const char* Name;
    DWORD Cursor;
    std::uint32_t Recorded;
};

void PrintTo(const CursorCase& c, std::ostream* os) {
    *os << c.Name;
}

class StopCursorTest : public RecordingTest, public testing::WithParamInterface<CursorCase> {};

// The recording ends at the last whole sample before the cursor, and never past
// the end of the buffer, whatever a device reports.
TEST_P(StopCursorTest, TakesWholeSamplesInsideTheBuffer) {
    program.Form.RecordBtn.Click();
    program.Audio.CaptureBuffer =
        SoundRef<IDirectSoundCaptureBuffer>(new CursorCaptureBuffer(1000, GetParam().Cursor));
    program.Audio.CaptureBufferDesc.dwBufferBytes = 1000;
    program.Form.RecordBtn.Click();
    EXPECT_EQ(program.RecordedBytes, GetParam().Recorded);
    EXPECT_EQ(program.RecordedSeconds, GetParam().Recorded / 44100.0);
    EXPECT_EQ(program.RecordingCopyBytes, static_cast<std::int32_t>(GetParam().Recorded));
    if (GetParam().Recorded > 0) {
        const std::uint32_t last = GetParam().Recorded - 1;
        EXPECT_EQ(program.RecordedData.Data()[last], static_cast<std::uint8_t>(last));
    }
}

INSTANTIATE_TEST_SUITE_P(Cursors, StopCursorTest,
                         testing::Values(CursorCase{"MidSample", 501, 500},
                                         CursorCase{"AtTheEnd", 1000, 1000},
                                         CursorCase{"PastTheEnd", 1007, 1000},
                                         CursorCase{"FarPastTheEnd", 0xFFFFFFFFu, 1000},
                                         CursorCase{"InsideTheFirstSample", 1, 0}),
                         testing::PrintToStringParamName());

struct StartFailure {
    const char* Name;
    VirtualOp Op;
    bool RecordingLook;  // Stop.. is shown and enabled, so the next click tries again
    bool Records;        // the recording starts all the same
};

void PrintTo(const StartFailure& c, std::ostream* os) {
    *os << c.Name;
}

class StartFailureTest : public RecordingTest, public testing::WithParamInterface<StartFailure> {};

TEST_P(StartFailureTest, FailingCallEndsTheStartWhereItFails) {
    const StartFailure& c = GetParam();
    sound.FailOperation(c.Op, DSERR_GENERIC, 1);
    program.Form.RecordBtn.Click();
    if (c.Records) {
        EXPECT_EQ(program.Mode, OperatingMode::Recording);
        return;
    }
    EXPECT_EQ(program.Mode, OperatingMode::ScopeStopped);
    EXPECT_EQ(program.Form.RecordBtn.Enabled(), c.RecordingLook);
    EXPECT_EQ(program.Form.RecordBtn.Caption(),
              c.RecordingLook ? "Stop.." : "Record (max 600 sec)");
    if (!c.RecordingLook) return;
    program.Form.RecordBtn.Click();
    EXPECT_EQ(program.Mode, OperatingMode::Recording);
    EXPECT_EQ(program.Audio.CaptureBufferDesc.dwBufferBytes, 26'460'000u);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, StartFailureTest,
    testing::Values(StartFailure{"StopScopeRing", VirtualOp::CaptureStop, false, false},
                    StartFailure{"CreateBuffer", VirtualOp::CreateCaptureBuffer, true, false},
                    StartFailure{"StartCapture", VirtualOp::CaptureStart, true, false},
                    StartFailure{"ReadFormatBack", VirtualOp::CaptureGetFormat, true, true},
                    StartFailure{"ReadCapsBack", VirtualOp::CaptureBufferGetCaps, true, true}),
    testing::PrintToStringParamName());

enum class StopOutcome {
    NotTaken,             // nothing taken; the screen and buttons stay as while recording
    NoRecording,          // the stop ends with 0 bytes
    RecordingUnfinished,  // recording and copy set, the rest of the stop skipped
};

struct StopFailure {
    const char* Name;
    VirtualOp Op;
    StopOutcome Outcome;
};

void PrintTo(const StopFailure& c, std::ostream* os) {
    *os << c.Name;
}

class StopFailureTest : public RecordingTest, public testing::WithParamInterface<StopFailure> {};

TEST_P(StopFailureTest, FailingCallEndsTheStopWhereItFails) {
    const StopFailure& c = GetParam();
    Record(1000);
    program.RecordingCopy = SampleBlock::Zeroed(10);  // an old copy, released by every stop
    program.RecordingCopyBytes = 10;
    const std::vector<TColor> recordingScreen = Screen();
    sound.FailOperation(c.Op, DSERR_GENERIC, 1);
    program.Form.RecordBtn.Click();

    EXPECT_EQ(program.Mode, OperatingMode::IdleWithRecording);
    EXPECT_NE(program.RecordingCopy.ByteSize(), 10u);
    switch (c.Outcome) {
        case StopOutcome::NotTaken:
            EXPECT_FALSE(program.RecordedData);
            EXPECT_FALSE(program.RecordingCopy);
            EXPECT_EQ(Screen(), recordingScreen);
            EXPECT_TRUE(program.Form.RecordBtn.Enabled());
            EXPECT_EQ(program.Form.RecordBtn.Caption(), "Stop..");
            program.Form.RecordBtn.Click();  // Mode is no longer 2: a new recording
            EXPECT_EQ(program.Mode, OperatingMode::Recording);
            break;
        case StopOutcome::NoRecording:
            EXPECT_FALSE(program.RecordedData);
            EXPECT_EQ(program.RecordedBytes, 0u);
            EXPECT_EQ(program.RecordedSeconds, 0.0);
            EXPECT_FALSE(program.RecordingCopy);
            EXPECT_EQ(Screen(),
                      ScreenOf("Stopped. Press \"PLAY\" to hear 0 bytes. (0.00 seconds)"));
            EXPECT_FALSE(program.Form.PlaySoundBtn.Enabled());
            EXPECT_FALSE(program.Form.RecordBtn.Enabled());
            break;
        case StopOutcome::RecordingUnfinished:
            EXPECT_EQ(program.RecordedBytes, 44'100u);
            EXPECT_EQ(program.RecordedSeconds, 1.0);
            EXPECT_EQ(program.RecordingCopy, program.RecordedData);
            EXPECT_EQ(program.Audio.PlaybackFormat.nSamplesPerSec, 0u);  // not prepared
            EXPECT_EQ(Screen(), recordingScreen);
            EXPECT_TRUE(program.Form.RecordBtn.Enabled());
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Calls, StopFailureTest,
    testing::Values(
        StopFailure{"StopCapture", VirtualOp::CaptureStop, StopOutcome::NotTaken},
        StopFailure{"ReadPosition", VirtualOp::CaptureGetCurrentPosition, StopOutcome::NotTaken},
        StopFailure{"Lock", VirtualOp::CaptureLock, StopOutcome::NoRecording},
        StopFailure{"Unlock", VirtualOp::CaptureUnlock, StopOutcome::RecordingUnfinished}),
    testing::PrintToStringParamName());

// Address space in use by this process, in bytes.
[[maybe_unused]] rlim_t AddressSpaceInUse() {
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    unsigned long pages = 0;
    if (statm != nullptr) {
        if (std::fscanf(statm, "%lu", &pages) != 1) pages = 0;
        std::fclose(statm);
    }
    return static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}

// The copy of a long recording is a large allocation. When the memory cannot be
// had, the stop ends as after a failed lock instead of ending the program.
TEST_F(RecordingTest, CopyThatCannotBeHadEndsTheStopAsAFailedLock) {
#ifdef OSC_ADDRESS_SANITIZER
    GTEST_SKIP() << "the address limit would starve the sanitizer's own memory";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    program.Form.RecordBtn.Click();
    sound.AdvanceMilliseconds(500'000);  // 22,050,000 bytes captured
    EXPECT_EXIT(
        {
            // Room for the small allocations of the stop, not for the copy.
            rlimit limit{};
            getrlimit(RLIMIT_AS, &limit);
            limit.rlim_cur = AddressSpaceInUse() + (8u << 20);
            setrlimit(RLIMIT_AS, &limit);
            program.Form.RecordBtn.Click();
            const bool asAfterAFailedLock =
                program.Mode == OperatingMode::IdleWithRecording && !program.RecordedData &&
                program.RecordedBytes == 0 && program.RecordedSeconds == 0.0 &&
                !program.RecordingCopy && program.RecordingCopyBytes == 0 &&
                Screen() == ScreenOf("Stopped. Press \"PLAY\" to hear 0 bytes. (0.00 seconds)") &&
                !program.Form.PlaySoundBtn.Enabled();
            std::fflush(nullptr);
            std::_Exit(asAfterAFailedLock ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
#endif
}

// Load a file, Zero Middle, start the scope, record, stop, load another file: the
// edited block that the view still shows lives until the second load lets go of
// it, and every block is freed once.
TEST_F(RecordingTest, EditedLoadThenRecordingThenLoadFreesEachBlockOnce) {
    LoadSamples(std::vector<std::int16_t>(1000, 1000), 22050);
    program.Mode = OperatingMode::ShowingRecording;
    ASSERT_TRUE(ZeroMiddle(program.RecordingCopy.Samples(), 100, 199));
    program.ShowData = program.RecordingCopy;
    program.RecordedData = program.RecordingCopy;
    ASSERT_EQ(program.RecordingCopy.UseCount(), 3);

    program.Form.StartOscBtn.Click();
    Tick(20);
    Record(1000);
    program.Form.RecordBtn.Click();

    EXPECT_EQ(program.RecordedData, program.RecordingCopy);
    EXPECT_TRUE(IsRamp(program.RecordedData.Samples()));
    EXPECT_NE(program.ShowData, program.RecordingCopy);
    EXPECT_EQ(program.ShowData.UseCount(), 1);
    std::vector<std::int16_t> edited(1000, 1000);
    std::fill(edited.begin() + 100, edited.begin() + 200, std::int16_t{800});
    EXPECT_EQ(SamplesOf(program.ShowData), edited);

    const std::vector<std::int16_t> second{-1, -2, -3, -4, -5, -6};
    LoadSamples(second, 22050);
    EXPECT_EQ(SamplesOf(program.ShowData), second);
    EXPECT_EQ(program.ShowData.UseCount(), 1);
    EXPECT_EQ(program.RecordedData.UseCount(), 1);
    EXPECT_EQ(program.RecordingCopy.UseCount(), 1);
    program.Mode = OperatingMode::ShowingRecording;
    Tick(20);  // the recorded view reads its page from the loaded block
    ASSERT_EQ(program.SampleCount, 6);
    EXPECT_TRUE(std::equal(second.begin(), second.end(), program.ScopeBuffer.Samples()));
}

}  // namespace

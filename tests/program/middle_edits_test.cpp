// Press Middle and Zero Middle through the pop-up menu on small known recordings:
// the exact samples each edit leaves, and what the view and Play Middle then use.
#include "program/view/middle_edits.h"

#include "program/view_fixture.h"

namespace {

namespace P = PopupItem;

// Samples value over [First, Last].
struct Stretch {
    std::int64_t First;
    std::int64_t Last;
    std::int16_t Value;
};

std::vector<std::int16_t> Samples(std::size_t count, std::vector<Stretch> runs) {
    std::vector<std::int16_t> s(count);
    for (const Stretch& r : runs) std::fill(s.begin() + r.First, s.begin() + r.Last + 1, r.Value);
    return s;
}

struct EditCase {
    const char* Name;
    std::vector<std::int16_t> Before;
    std::size_t Command;
    std::int32_t B;
    std::int32_t E;
    // The samples after the edit: these runs, and outside [ChangedFirst, ChangedLast]
    // every sample as before. No runs: nothing changes.
    std::vector<Stretch> After;
    std::int64_t ChangedFirst = 0;
    std::int64_t ChangedLast = -1;
};

void PrintTo(const EditCase& c, std::ostream* os) {
    *os << c.Name;
}

const std::vector<std::int16_t> Level1000 = Samples(3000, {{0, 2999, 1000}});

// 0.997^1 = 0.997, 0.997^2 = 0.994009, 0.997^74 = 0.80065, 0.997^75 = 0.79825 (the
// factor of the middle). The fade takes 74 samples from each mark.
const EditCase EditCases[] = {
    {"PressFadesBothEndsAndLowersTheMiddle",
     Level1000,
     P::ClearMiddle1,
     2200,
     2999,
     // i1 = 2200 + Round(79.9) = 2280, i9 = 2200 + Round(719.1) = 2919; E is the last sample.
     {{2200, 2200, 997},
      {2201, 2201, 994},
      {2273, 2273, 801},
      {2274, 2279, 1000},
      {2280, 2919, 798},
      {2920, 2925, 1000},
      {2926, 2926, 801},
      {2998, 2998, 994},
      {2999, 2999, 997}},
     2200,
     2999},
    {"PressAfterSilenceFadesToSilenceAndKeepsAFullScaleLevel",
     Samples(6000, {{3000, 4999, 10000}, {5000, 5999, -32768}}),
     P::ClearMiddle1,
     2999,
     5000,
     // Nothing sounds in 899 .. 2999, so the fade from B is 0. After E the level is
     // 32768 (|-32768|), which holds nothing back; -32768 x 0.997 = -32669.7.
     // i1 = 2999 + 200 = 3199, i9 = 2999 + Round(1800.9) = 4800.
     {{2999, 3072, 0},
      {3073, 3198, 10000},
      {3199, 4800, 7982},
      {4801, 4926, 10000},
      {4927, 4927, 8006},
      {4999, 4999, 9940},
      {5000, 5000, -32670}},
     2999,
     5000},
    {"PressNearTheStartTakesTheLevelFromSampleZero",
     Samples(2000, {{0, 0, 3000}, {1, 10, 100}, {11, 1999, 10000}}),
     P::ClearMiddle1,
     10,
     1000,
     // The level before B = 10 comes from samples 0 .. 10: 3000. i1 = 109, i9 = 901.
     {{10, 10, 100},
      {11, 83, 3000},
      {84, 108, 10000},
      {109, 901, 7982},
      {902, 926, 10000},
      {927, 927, 8006},
      {999, 999, 9940},
      {1000, 1000, 9970}},
     10,
     1000},
    {"PressWithEndFiveBeforeBeginFadesTheTwoMarkedSamples",
     Level1000,
     P::ClearMiddle1,
     500,
     495,
     {{495, 495, 997}, {496, 499, 1000}, {500, 500, 997}},
     495,
     500},
    {"PressWithEndSixBeforeBeginChangesNothing", Level1000, P::ClearMiddle1, 500, 494, {}},
    {"PressWithEndPastTheRecordingChangesNothing", Level1000, P::ClearMiddle1, 100, 3000, {}},
    {"PressFromAClickLeftOfTheTraceChangesNothing",
     Level1000,
     P::ClearMiddle1,
     2147483593,
     200,
     {}},
    {"ZeroScalesTheSpanByFourFifths",
     Samples(3000, {{0, 2999, 1000}, {150, 150, -3}, {151, 151, -32768}, {152, 152, 32767}}),
     P::ZeroMiddle1,
     100,
     199,
     {{100, 149, 800}, {150, 150, -2}, {151, 151, -26214}, {152, 152, 26214}, {153, 199, 800}},
     100,
     199},
    {"ZeroUpToTheLastSample",
     Level1000,
     P::ZeroMiddle1,
     2990,
     2999,
     {{2990, 2999, 800}},
     2990,
     2999},
    {"ZeroWithEndBeforeBeginChangesNothing", Level1000, P::ZeroMiddle1, 500, 400, {}},
    {"ZeroWithBeginPastTheRecordingChangesNothing", Level1000, P::ZeroMiddle1, 3000, 3000, {}},
};

class EditTest : public ViewFixture, public testing::WithParamInterface<EditCase> {};

TEST_P(EditTest, LeavesExactlyTheseSamples) {
    const EditCase& c = GetParam();
    Loaded(c.Before);
    Show();
    program.MarkBegin = c.B;
    program.MarkEnd = c.E;
    RightClick(131, c.Command);

    const std::vector<std::int16_t> after = Copy();
    ASSERT_EQ(after.size(), c.Before.size());
    for (const Stretch& r : c.After) {
        for (std::int64_t k = r.First; k <= r.Last; ++k) {
            ASSERT_EQ(after[std::size_t(k)], r.Value) << "sample " << k;
        }
    }
    for (std::size_t k = 0; k < after.size(); ++k) {
        const auto i = static_cast<std::int64_t>(k);
        if (i < c.ChangedFirst || i > c.ChangedLast) {
            ASSERT_EQ(after[k], c.Before[k]) << "sample " << k;
        }
    }
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(program.Mode, OperatingMode::ShowingRecording);
    EXPECT_EQ(program.MarkBegin, c.B);
    EXPECT_EQ(program.MarkEnd, c.E);
    // With both marks inside the recording (in either order) the copy becomes the
    // recording and the view's block; other marks leave the loaded recording, copy
    // and view as three blocks.
    const auto n = static_cast<std::int64_t>(c.Before.size());
    const bool acted = c.B < n && c.E < n;
    EXPECT_EQ(program.RecordedData == program.RecordingCopy, acted);
    EXPECT_EQ(program.ShowData == program.RecordingCopy, acted);
    EXPECT_TRUE(program.ShowFromMemory);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, EditTest, testing::ValuesIn(EditCases),
                         testing::PrintToStringParamName());

class MiddleEditTest : public ViewFixture {};

// Edits accumulate on the copy, and the next frame shows the edited samples.
TEST_F(MiddleEditTest, TheViewShowsTheEditedCopyAndEditsAccumulate) {
    Loaded(Level1000);
    Show();
    program.MarkBegin = 0;
    program.MarkEnd = 2999;
    RightClick(131, P::ZeroMiddle1);
    RightClick(131, P::ZeroMiddle1);
    EXPECT_EQ(Copy(), std::vector<std::int16_t>(3000, 640));
    Tick(20);
    ASSERT_GT(program.SampleCount, 100);
    EXPECT_EQ(program.ScopeBuffer.Samples()[100], 640);
}

// Whatever a desktop style does to the captions, each item runs its own edit.
TEST_F(MiddleEditTest, ItemsRunTheirEditWhateverTheirCaptions) {
    Loaded(Level1000);
    Show();
    program.MarkBegin = 100;
    program.MarkEnd = 199;
    program.Form.PopupMenu1[P::ClearMiddle1].Caption = "&Press Middle";
    program.Form.PopupMenu1[P::ZeroMiddle1].Caption = "Ze&ro Middle";
    RightClick(131, P::ZeroMiddle1);
    EXPECT_EQ(Copy()[100], 800);
    EXPECT_EQ(Copy()[150], 800);
    RightClick(131, P::ClearMiddle1);
    EXPECT_EQ(Copy()[100], 798);  // 800 x 0.997 = 797.6
    EXPECT_EQ(Copy()[150], 772);  // the middle of this short span: 800 x 0.997^12 = 771.7
}

// A recording from the capture buffer: marks from two right clicks, Press Middle,
// then Play Middle plays exactly the edited span.
TEST_F(MiddleEditTest, PlayMiddlePlaysTheEditedSpanBetweenTheClickedMarks) {
    Record(1000);
    program.Form.RecordBtn.Click();
    Show();
    RightClick(131, P::SetMarkBegin1);  // sample 500
    RightClick(331, P::SetMarkEnd1);    // sample 1500
    RightClick(131, P::ClearMiddle1);
    // The ramp's 500 becomes 498.5, rounded to the even 498; the view now reads the
    // edited copy instead of the capture buffer.
    EXPECT_EQ(Copy()[500], 498);
    Tick(20);
    EXPECT_EQ(program.ScopeBuffer.Samples()[500], 498);
    const std::size_t playedBefore = sound.Played().size();
    RightClick(131, P::PlayMiddle1);
    ASSERT_EQ(sound.Played().size(), playedBefore + 1);
    const PlayedSound& played = sound.Played().back();
    EXPECT_EQ(played.source, PlayedSound::Source::WaveOut);
    const auto span = program.RecordingCopy.Bytes().subspan(1000, 2000);
    EXPECT_TRUE(std::equal(span.begin(), span.end(), played.data.begin(), played.data.end()));
    Ticks(100);
    EXPECT_EQ(sound.Played().back().bytesPlayed, 2000u);
}

}  // namespace

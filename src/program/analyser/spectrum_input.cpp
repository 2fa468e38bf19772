/*
 * KeepNewestSamples fills a ring with captured sound, and GatherSpectrumInput copies a block of
 * the asked size out of it or out of the recording. Beside the samples it fills a key from which
 * the caller tells whether the block has changed: for live sound the count of samples fed, for a
 * recording the block's first sample and the recording's length, with the rate in both.
 */
#include "program/analyser/spectrum_input.h"

#include <algorithm>
#include <cstring>

#include "program/files/wav_save.h"
#include "program/shell/program.h"

void KeepNewestSamples(SpectrumValues& values, const std::int16_t* samples, std::size_t count) {
    std::vector<std::int16_t>& ring = values.Ring;
    values.Fed += count;
    // Only the newest ring's worth can survive.
    if (count > ring.size()) {
        // A ring of 8 given 10 samples skips the first 2; Fed above still counts all 10.
        samples += count - ring.size();
        count = ring.size();
    }
    while (count > 0) {
        // A piece stops at the ring's end, so a block that wraps takes two passes.
        const std::size_t piece = std::min(count, ring.size() - values.RingNext);
        std::memcpy(ring.data() + values.RingNext, samples, piece * sizeof(std::int16_t));
        values.RingNext = (values.RingNext + piece) % ring.size();
        samples += piece;
        count -= piece;
    }
}

namespace {

void NewestFromRing(const SpectrumValues& values, int size, std::vector<std::int16_t>& out) {
    const std::vector<std::int16_t>& ring = values.Ring;
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(size), ring.size());
    out.assign(static_cast<std::size_t>(size), 0);
    // ring.size() is added before n is taken off because unsigned values cannot go below zero. A
    // ring of 10 with RingNext 3 and n 5 starts at 8: two samples come from its end, three from
    // its front.
    const std::size_t start = (values.RingNext + ring.size() - n) % ring.size();
    const std::size_t first = std::min(n, ring.size() - start);
    std::memcpy(out.data(), ring.data() + start, first * sizeof(std::int16_t));
    std::memcpy(out.data() + first, ring.data(), (n - first) * sizeof(std::int16_t));
}

// The recording the recorded view shows: the working copy when the view reads
// from memory, otherwise the recording as it was taken.
struct ShownRecording {
    const std::uint8_t* Bytes = nullptr;
    std::int64_t Length = 0;
};

ShownRecording RecordingShown(const Program& program) {
    // Both lengths are held to the size of the memory they describe, so a larger byte count cannot
    // lead a read past it.
    if (program.ShowFromMemory) {
        return {program.ShowData.Data(),
                std::min<std::int64_t>(std::max<std::int64_t>(program.RecordingCopyBytes, 0),
                                       static_cast<std::int64_t>(program.ShowData.ByteSize()))};
    }
    return {program.RecordedData.Data(),
            std::min<std::int64_t>(program.RecordedBytes,
                                   static_cast<std::int64_t>(program.RecordedData.ByteSize()))};
}

}  // namespace

bool GatherSpectrumInput(const Program& program, int size, SpectrumInput& input) {
    const bool recorded = program.Mode == OperatingMode::ShowingRecording;
    if (!recorded) {
        const auto captureRate = static_cast<double>(program.Audio.CaptureFormat.nSamplesPerSec);
        input.Rate = captureRate > 0 ? captureRate : static_cast<double>(program.SampleRate);
        if (input.Rate <= 0) return false;
        NewestFromRing(program.SpectrumView, size, input.Samples);
        input.Key = {false, program.SpectrumView.Fed, 0, input.Rate};
        input.FirstSample = 0;
        return true;
    }
    input.Rate = static_cast<double>(RecordingRate(program));
    if (input.Rate <= 0) return false;
    const ShownRecording shown = RecordingShown(program);
    const std::int64_t total = shown.Bytes != nullptr ? shown.Length / 2 : 0;
    // The page's centre: its first sample plus half a screen.
    const std::int64_t pageFirst = std::max<std::int64_t>(program.ShowOffset, 0) / 2;
    const std::int64_t pageSamples = std::max<std::int64_t>(program.ScreenBytes, 0) / 2;
    const std::int64_t centre = pageFirst + pageSamples / 2;
    std::int64_t first = centre - size / 2;
    // With size 8192 and the centre at 1000, first would be -3096 and becomes 0; near the end it
    // stops at total - size.
    first = std::clamp<std::int64_t>(first, 0, std::max<std::int64_t>(total - size, 0));
    const std::int64_t count = std::clamp<std::int64_t>(total - first, 0, size);
    input.Samples.assign(static_cast<std::size_t>(size), 0);
    if (count > 0) {
        std::memcpy(input.Samples.data(), shown.Bytes + first * 2,
                    static_cast<std::size_t>(count) * sizeof(std::int16_t));
    }
    input.FirstSample = first;
    // Pages near an end that are moved to the same first sample share a key, so paging between
    // them needs no new transform.
    input.Key = {true, static_cast<std::uint64_t>(first), shown.Length, input.Rate};
    return true;
}

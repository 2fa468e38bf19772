/*
 * Turns the text of a signal setting into a VirtualSignal and computes single samples from it.
 * Text goes through ParseVirtualSignal, which hands "wav:" paths to LoadWavSignal and checks the
 * fields of a tone itself; both write the caller's signal only once everything has succeeded.
 * DefaultSecondChannel derives a companion signal from a finished one. SignalSampleAt then works
 * from the frame number alone and keeps no running state, so frames can be asked for in any order,
 * or twice, with the same result.
 */
#include "audio/virtual/virtual_signal.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <numbers>

#include "wav/wav_reader.h"

namespace {

// The number must fill the whole text: "440Hz" stops strtod early and is refused, as are an empty
// text, "nan" and "1e999", which overflows to infinity. `value` is overwritten even when the
// result is false.
bool ParseNumber(const std::string& text, double& value) {
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && end == text.c_str() + text.size() && std::isfinite(value);
}

}  // namespace

bool LoadWavSignal(const std::string& path, VirtualSignal& signal, std::string& error) {
    // The sound is read straight into the samples' own memory, then turned from
    // little-endian bytes into samples in place.
    std::vector<std::int16_t> samples;
    const WavReadResult file =
        ReadWavFileAtAnyRate(path, [&samples](std::uint32_t bytes) -> std::uint8_t* {
            // Running out of memory becomes a null pointer here, so that no exception has to pass
            // through the reader.
            try {
                // Rounds up so that an odd byte count still fits: 5 bytes get 3 samples, which is
                // room for 6. Widening to size_t first keeps the + 1 from wrapping at the largest
                // 32-bit count.
                samples.resize((std::size_t{bytes} + 1) / 2);
            } catch (const std::bad_alloc&) {
                return nullptr;
            }
            return reinterpret_cast<std::uint8_t*>(samples.data());
        });
    if (!file.Accepted()) {
        error = path + " cannot be used: " + std::string(WavReadCheckText(file.check));
        return false;
    }
    // Drops the half sample that the rounding up may have added: 5 sound bytes leave 2 samples.
    samples.resize(file.soundBytes / 2);
    for (std::int16_t& sample : samples) {
        // Putting the value together from its bytes gives the same result on any byte order: 0x34
        // 0x12 becomes 0x1234, and 0xFF 0xFF becomes -1.
        std::uint8_t bytes[2];
        std::memcpy(bytes, &sample, 2);
        sample = static_cast<std::int16_t>(bytes[0] | (bytes[1] << 8));
    }
    signal.kind = VirtualSignal::Kind::WavFile;
    signal.wavSamples = std::move(samples);
    return true;
}

bool ParseVirtualSignal(const std::string& text, VirtualSignal& signal, std::string& error) {
    if (text == "silence") {
        signal = VirtualSignal{};
        signal.kind = VirtualSignal::Kind::Silence;
        return true;
    }
    // A prefix test, made before the text is split at colons, so a path may contain colons itself.
    if (text.rfind("wav:", 0) == 0) {
        // Loading into a fresh signal leaves the caller's untouched on failure and carries none of
        // its old settings over on success.
        VirtualSignal loaded;
        if (!LoadWavSignal(text.substr(4), loaded, error)) {
            return false;
        }
        signal = std::move(loaded);
        return true;
    }
    // Each search starts behind the colon before it, and a missing colon makes the later ones
    // missing too. "sine:440:0.5:90" has them at 4, 8 and 12.
    const auto colon1 = text.find(':');
    const auto colon2 =
        colon1 == std::string::npos ? std::string::npos : text.find(':', colon1 + 1);
    const auto colon3 =
        colon2 == std::string::npos ? std::string::npos : text.find(':', colon2 + 1);
    const std::string kind = text.substr(0, colon1);
    double frequency = 0;
    double amplitude = 0;
    double phase = 0;
    // A missing phase counts as valid and stays 0. A fifth field would remain part of the phase
    // text, where ParseNumber refuses it because of the colon.
    const bool phaseOk =
        colon3 == std::string::npos || (ParseNumber(text.substr(colon3 + 1), phase) &&
                                        phase >= -360 && phase <= 360);
    // The test for the second colon has to come before the two substr calls, whose positions mean
    // nothing without it. Amplitude 0 is allowed, frequency 0 is not.
    if ((kind != "sine" && kind != "square") || colon2 == std::string::npos ||
        !ParseNumber(text.substr(colon1 + 1, colon2 - colon1 - 1), frequency) ||
        !ParseNumber(text.substr(colon2 + 1, colon3 == std::string::npos
                                                 ? std::string::npos
                                                 : colon3 - colon2 - 1),
                     amplitude) ||
        !phaseOk || frequency <= 0 || amplitude < 0 || amplitude > 1) {
        error = "\"" + text +
                "\" is not a signal: use sine:<Hz>:<amplitude 0..1>[:<phase -360..360 degrees>], "
                "square:<Hz>:<amplitude 0..1>[:<phase>], silence or wav:<file>";
        return false;
    }
    signal = VirtualSignal{};
    signal.kind = kind == "sine" ? VirtualSignal::Kind::Sine : VirtualSignal::Kind::Square;
    signal.frequency = frequency;
    signal.amplitude = amplitude;
    signal.phaseDegrees = phase;
    return true;
}

VirtualSignal DefaultSecondChannel(const VirtualSignal& first) {
    VirtualSignal second;
    if (first.kind == VirtualSignal::Kind::Silence || first.kind == VirtualSignal::Kind::WavFile) {
        second.kind = VirtualSignal::Kind::Silence;
        return second;
    }
    second.kind = VirtualSignal::Kind::Sine;
    second.frequency = first.frequency;
    second.amplitude = first.amplitude / 2;
    // The sum may pass 360, as 300 + 90 = 390 does; SignalSampleAt keeps only the fraction of a
    // cycle, so no wrapping is needed here.
    second.phaseDegrees = first.phaseDegrees + 90;
    return second;
}

std::int16_t SignalSampleAt(const VirtualSignal& signal, std::uint64_t frame, std::uint32_t rate) {
    // The clamp matters for signals set directly, which have not been through the parser's range
    // check. Full scale is 32767 on both sides, so a tone never reaches -32768.
    const double peak = std::clamp(signal.amplitude, 0.0, 1.0) * 32767.0;
    switch (signal.kind) {
        case VirtualSignal::Kind::Silence:
            return 0;
        case VirtualSignal::Kind::WavFile:
            // One stored sample is used per frame whatever `rate` is, so a file recorded at
            // another rate plays faster or slower. The test for an empty file also prevents a
            // modulo by zero.
            return signal.wavSamples.empty() ? std::int16_t{0}
                                             : signal.wavSamples[frame % signal.wavSamples.size()];
        case VirtualSignal::Kind::Sine:
        case VirtualSignal::Kind::Square:
            break;
    }
    // A phase of 0 adds nothing: frame k is exactly what it was without one.
    const long double cycles = static_cast<long double>(signal.frequency) * frame / rate +
                               static_cast<long double>(signal.phaseDegrees) / 360.0L;
    // floor, unlike truncation, also brings negative phases into 0..1: -90 degrees at frame 0 is
    // -0.25 cycles, whose floor is -1, which leaves 0.75.
    const long double phase = cycles - std::floor(cycles);
    // The first half of the cycle is high and the second low; at amplitude 0.5 the peak of 16383.5
    // is rounded to 16384 in the default rounding mode.
    if (signal.kind == VirtualSignal::Kind::Square) {
        return static_cast<std::int16_t>(std::lrint(phase < 0.5L ? peak : -peak));
    }
    // The phase is exact in extended precision; the sine itself in double is plenty
    // for a 16-bit sample and several times cheaper.
    return static_cast<std::int16_t>(
        std::lrint(peak * std::sin(2.0 * std::numbers::pi * static_cast<double>(phase))));
}

/*
 * Feeds one channel of float sound through a soxr stream that keeps its state between pieces.
 * Process and Flush both go through Run, where a null input means the end of the sound. The first
 * error is kept, and every later call then fails at once.
 */
#include "sound_files/resampler.h"

#include <soxr.h>

#include <cmath>

struct Resampler::State {
    soxr_t soxr = nullptr;
    ~State() {
        if (soxr != nullptr) soxr_delete(soxr);
    }
};

Resampler::Resampler(double fromRate, double toRate)
    : state_(std::make_unique<State>()), ratio_(toRate / fromRate) {
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    soxr_error_t error = nullptr;
    state_->soxr = soxr_create(fromRate, toRate, 1, &error, &io, &quality, &runtime);
    if (error != nullptr) error_ = error;
}

Resampler::~Resampler() = default;

bool Resampler::Run(const float* in, std::size_t inLength, std::vector<float>& out) {
    if (!error_.empty()) return false;
    // Room for what this piece can give, and some for what soxr held back.
    std::size_t consumed = 0;
    for (;;) {
        // 16384 samples from 48000 to 44100 Hz get 15053 + 4096 = 19149 places; the unused ones
        // are cut off after the call.
        const std::size_t room =
            static_cast<std::size_t>(std::ceil(static_cast<double>(inLength - consumed) * ratio_)) +
            4096;
        const std::size_t before = out.size();
        out.resize(before + room);
        std::size_t used = 0;
        std::size_t made = 0;
        const soxr_error_t error =
            soxr_process(state_->soxr, in == nullptr ? nullptr : in + consumed, inLength - consumed,
                         &used, out.data() + before, room, &made);
        out.resize(before + made);
        if (error != nullptr) {
            error_ = error;
            return false;
        }
        consumed += used;
        // A flush ends when soxr fills less than the room it was given.
        if (in == nullptr ? made < room : consumed >= inLength) return true;
    }
}

bool Resampler::Process(std::span<const float> in, std::vector<float>& out) {
    // An empty span may have a null pointer, which Run would take for the end of the sound.
    if (in.empty()) return true;
    return Run(in.data(), in.size(), out);
}

bool Resampler::Flush(std::vector<float>& out) {
    return Run(nullptr, 0, out);
}

// Changes the rate of one channel of sound in pieces, with soxr at its high
// quality (passband to 91% of the lower Nyquist frequency, 20-bit precision).
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

class Resampler {
  public:
    Resampler(double fromRate, double toRate);
    ~Resampler();
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    // Empty when the resampler is ready; otherwise soxr's complaint.
    const std::string& Error() const { return error_; }

    // Takes the next piece and appends the sound that is ready to `out`.
    bool Process(std::span<const float> in, std::vector<float>& out);
    // After the last piece: appends what soxr still holds.
    bool Flush(std::vector<float>& out);

  private:
    bool Run(const float* in, std::size_t inLength, std::vector<float>& out);

    struct State;
    std::unique_ptr<State> state_;
    double ratio_;
    std::string error_;
};

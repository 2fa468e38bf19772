// FFTW3 plans for real-to-complex transforms in double precision, made once per
// size and kept with their windows, so a running spectrum plans only when its
// size or window changes.
//
// Threads: FFTW's planner keeps global state and is not thread-safe; executing a
// plan is. Making and destroying plans here is serialised by one lock inside
// fft_plan_cache.cpp, so caches may live on different threads. One cache and the
// plans it hands out belong to one thread at a time (a plan's buffers are its own).
#pragma once

#include <complex>
#include <map>
#include <memory>
#include <span>
#include <utility>

#include "analysis/window.h"

// The FFT sizes of the spectrum: powers of two from 1,024 to 65,536 points.
inline constexpr int MinFftSize = 1024;
inline constexpr int MaxFftSize = 65536;
bool IsFftSize(int size);

// How long FFTW may spend choosing an algorithm when a size is first planned:
// Estimate plans at once; Measure times candidates (up to a second at 65,536
// points) for a faster transform afterwards.
enum class PlanRigour { Estimate, Measure };

// One real-to-complex transform of a fixed size with its own aligned buffers.
class FftPlan {
  public:
    FftPlan(int size, PlanRigour rigour);
    ~FftPlan();
    FftPlan(const FftPlan&) = delete;
    FftPlan& operator=(const FftPlan&) = delete;

    int Size() const { return size_; }
    // Size() samples to fill before Execute().
    std::span<double> Input() { return {input_, static_cast<std::size_t>(size_)}; }
    // Size() / 2 + 1 bins from DC to half the rate, valid after Execute().
    std::span<const std::complex<double>> Output() const;
    void Execute();

  private:
    int size_;
    double* input_;
    void* output_;  // fftw_complex*, kept opaque so this header needs no fftw3.h
    void* plan_;    // fftw_plan
};

// The window of a kind and `size` points that all caches share: made now when none
// holds it (or waited for while another thread makes it), let go with the last
// holder. Throws std::invalid_argument for a size that is not one of the FFT sizes.
std::shared_ptr<const Window> SharedWindowOf(WindowKind kind, int size);

class FftPlanCache {
  public:
    explicit FftPlanCache(PlanRigour rigour = PlanRigour::Estimate) : rigour_(rigour) {}

    // The plan of `size` points, made on first use. Throws std::invalid_argument
    // with a message for a size that is not one of the FFT sizes.
    FftPlan& Plan(int size);
    // The window of `size` points, computed on first use; caches on several threads
    // share one of each kind and size.
    const Window& WindowOf(WindowKind kind, int size);

  private:
    PlanRigour rigour_;
    std::map<int, std::unique_ptr<FftPlan>> plans_;
    std::map<std::pair<WindowKind, int>, std::shared_ptr<const Window>> windows_;
};

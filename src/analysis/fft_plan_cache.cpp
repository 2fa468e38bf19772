#include "analysis/fft_plan_cache.h"

#include <fftw3.h>

#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>

#include "analysis/built_in_wisdom.h"

namespace {

// FFTW's planner is one per process; this lock makes its use from several
// caches safe.
std::mutex& PlannerLock() {
    static std::mutex lock;
    return lock;
}

void RequireFftSize(int size) {
    if (!IsFftSize(size)) {
        throw std::invalid_argument(
            "The FFT size must be a power of two from " + std::to_string(MinFftSize) + " to " +
            std::to_string(MaxFftSize) + " points, not " + std::to_string(size) + ".");
    }
}

}  // namespace

// One registry for all the caches: never destroyed, so a cache may outlive it at
// the process's exit. A window is made under its lock, so one made by two threads
// at once is made once.
std::shared_ptr<const Window> SharedWindowOf(WindowKind kind, int size) {
    RequireFftSize(size);
    struct Registry {
        std::mutex lock;
        std::map<std::pair<WindowKind, int>, std::weak_ptr<const Window>> made;
    };
    static Registry* const registry = new Registry;
    const std::lock_guard guard(registry->lock);
    std::weak_ptr<const Window>& made = registry->made[std::make_pair(kind, size)];
    if (std::shared_ptr<const Window> window = made.lock()) return window;
    auto window = std::make_shared<const Window>(MakeWindow(kind, size));
    made = window;
    return window;
}

bool IsFftSize(int size) {
    return size >= MinFftSize && size <= MaxFftSize && (size & (size - 1)) == 0;
}

FftPlan::FftPlan(int size, PlanRigour rigour) : size_(size) {
    RequireFftSize(size);
    const std::lock_guard guard(PlannerLock());
    // Wisdom FFTW refuses changes nothing: the planner then searches as before.
    static const bool wisdomOffered = fftw_import_wisdom_from_string(BuiltInFftWisdom) != 0;
    static_cast<void>(wisdomOffered);
    input_ = fftw_alloc_real(static_cast<std::size_t>(size));
    auto* output = fftw_alloc_complex(static_cast<std::size_t>(size / 2 + 1));
    const unsigned flags = rigour == PlanRigour::Measure ? FFTW_MEASURE : FFTW_ESTIMATE;
    fftw_plan plan = input_ && output ? fftw_plan_dft_r2c_1d(size, input_, output, flags) : nullptr;
    if (!plan) {
        fftw_free(output);
        fftw_free(input_);
        throw std::bad_alloc();
    }
    output_ = output;
    plan_ = plan;
}

FftPlan::~FftPlan() {
    const std::lock_guard guard(PlannerLock());
    fftw_destroy_plan(static_cast<fftw_plan>(plan_));
    fftw_free(output_);
    fftw_free(input_);
}

std::span<const std::complex<double>> FftPlan::Output() const {
    // fftw_complex is laid out as std::complex<double>, which FFTW documents.
    return {reinterpret_cast<const std::complex<double>*>(output_),
            static_cast<std::size_t>(size_ / 2 + 1)};
}

void FftPlan::Execute() {
    fftw_execute(static_cast<fftw_plan>(plan_));
}

FftPlan& FftPlanCache::Plan(int size) {
    RequireFftSize(size);
    auto& plan = plans_[size];
    if (!plan) {
        plan = std::make_unique<FftPlan>(size, rigour_);
    }
    return *plan;
}

const Window& FftPlanCache::WindowOf(WindowKind kind, int size) {
    const auto key = std::make_pair(kind, size);
    auto found = windows_.find(key);
    if (found == windows_.end()) {
        found = windows_.emplace(key, SharedWindowOf(kind, size)).first;
    }
    return *found->second;
}

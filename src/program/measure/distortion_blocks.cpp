#include "program/measure/distortion_blocks.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <memory>
#include <stdexcept>
#include <utility>

#include "analysis/fft_plan_cache.h"
#include "wav/mapped_sound.h"

namespace {

// Plans and windows for the blocks' spectra, each with room for a block's samples:
// a cache serves one block at a time, so blocks on different threads each borrow
// one of their own. FFTW makes a size's second plan from its first at little cost.
// One pool serves every file the process measures, so each cache and its room are
// made once, not once a file or a block.
class PlanPool {
  public:
    struct Tools {
        FftPlanCache Plans;
        std::vector<std::int16_t> Samples;
    };

    // Tools no one else holds; throws std::bad_alloc. While tools are being
    // prepared and none is free, waits for them rather than make new ones: a
    // block's own plan would wait for FFTW's planner all the same, and its window,
    // buffers and plan would be made twice. The pool keeps them: a borrower that
    // never gives them back loses nothing.
    Tools* Lend() {
        std::unique_lock lock(lock_);
        returned_.wait(lock, [this] { return !free_.empty() || preparing_ == 0; });
        return TakeLocked();
    }
    // Tools to prepare, lent at once: blocks that find none free wait for them.
    Tools* LendToPrepare() {
        const std::lock_guard lock(lock_);
        Tools* tools = TakeLocked();
        ++preparing_;
        return tools;
    }
    void Return(Tools* tools) {
        {
            const std::lock_guard lock(lock_);
            free_.push_back(tools);
        }
        returned_.notify_one();
    }
    // Gives back tools lent to prepare.
    void Prepared(Tools* tools) {
        {
            const std::lock_guard lock(lock_);
            free_.push_back(tools);
            --preparing_;
        }
        returned_.notify_all();
    }

  private:
    Tools* TakeLocked() {
        if (free_.empty()) {
            all_.push_back(std::make_unique<Tools>());
            return all_.back().get();
        }
        Tools* tools = free_.back();
        free_.pop_back();
        return tools;
    }

    std::mutex lock_;
    std::condition_variable returned_;
    std::vector<std::unique_ptr<Tools>> all_;
    std::vector<Tools*> free_;
    std::size_t preparing_ = 0;
};

// Made on first use and never destroyed: its plans would otherwise be destroyed
// after FFTW's planner lock at the process's exit.
PlanPool& Plans() {
    static PlanPool* const pool = new PlanPool;
    return *pool;
}

}  // namespace

int DistortionSizeFor(std::size_t count) {
    int size = DistortionSize;
    while (size >= SmallestDistortionSize && static_cast<std::size_t>(size) > count) size /= 2;
    return size >= SmallestDistortionSize ? size : 0;
}

std::vector<DistortionBlock> DistortionBlocksOf(std::size_t count, int size) {
    const auto length = static_cast<std::size_t>(size);
    const std::size_t blocks = std::min(DistortionBlocks, count / length);
    const std::size_t room = count - length;
    std::vector<DistortionBlock> all(blocks);
    for (std::size_t i = 0; i < blocks; ++i) {
        all[i].Start = blocks > 1 ? room * i / (blocks - 1) : room / 2;
        all[i].Length = length;
    }
    return all;
}

void PowerSum::Add(std::size_t block, Spectrum power) {
    const std::lock_guard lock(lock_);
    waiting_[block] = std::move(power);
    for (auto next = waiting_.find(added_); next != waiting_.end(); next = waiting_.find(added_)) {
        if (added_ == 0) {
            sum_ = std::move(next->second);
        } else {
            const std::vector<double>& adding = next->second.Amplitude;
            for (std::size_t bin = 0; bin < sum_.Amplitude.size(); ++bin) {
                sum_.Amplitude[bin] += adding[bin];
            }
        }
        waiting_.erase(next);
        ++added_;
    }
}

void PrepareBlockSpectra(int size) {
    PlanPool& pool = Plans();
    PlanPool::Tools* tools = nullptr;
    try {
        tools = pool.LendToPrepare();
    } catch (const std::exception&) {
        return;  // No tools to be had: the first block says so.
    }
    try {
        tools->Plans.Plan(size);
        tools->Plans.WindowOf(WindowKind::BlackmanHarris, size);
        tools->Samples.resize(static_cast<std::size_t>(size));
    } catch (const std::exception&) {
        // Not made here: the first block makes them, or says why it cannot.
    }
    pool.Prepared(tools);
}

void MeasureBlock(std::span<const std::int16_t> sound, bool letPagesGo, DistortionBlock& block,
                  std::size_t index, PowerSum& powers) {
    PlanPool& pool = Plans();
    PlanPool::Tools* tools = nullptr;
    std::shared_ptr<const Window> window;
    try {
        // The window first: while the tools are still being prepared (FFTW's first
        // plan takes a millisecond), this thread makes the window, not wait.
        window = SharedWindowOf(WindowKind::BlackmanHarris, static_cast<int>(block.Length));
        tools = pool.Lend();
        tools->Samples.resize(block.Length);
    } catch (const std::exception& error) {
        block.Failure = error.what();
        if (tools != nullptr) pool.Return(tools);
        return;
    }
    const auto samples = sound.subspan(block.Start, block.Length);
    std::copy(samples.begin(), samples.end(), tools->Samples.begin());
    if (letPagesGo) ReleaseMappedPages(std::as_bytes(samples));
    try {
        Spectrum power =
            ComputeSpectrum(tools->Plans, tools->Samples, 1.0, static_cast<int>(block.Length),
                            WindowKind::BlackmanHarris);
        pool.Return(tools);
        tools = nullptr;
        for (double& amplitude : power.Amplitude) amplitude *= amplitude;
        powers.Add(index, std::move(power));
    } catch (const std::exception& error) {
        block.Failure = error.what();
    }
    if (tools != nullptr) pool.Return(tools);
}

std::optional<SineDistortion> MeasureDistortion(const std::vector<DistortionBlock>& blocks,
                                                PowerSum& powers, double rate) {
    if (blocks.empty()) return std::nullopt;
    for (const DistortionBlock& block : blocks) {
        if (!block.Failure.empty()) throw std::runtime_error(block.Failure);
    }
    if (powers.Added() != blocks.size()) throw std::logic_error("a block was not measured");
    Spectrum& mean = powers.Sum();
    for (double& amplitude : mean.Amplitude) amplitude = std::sqrt(amplitude / blocks.size());
    mean.Rate = rate;
    return MeasureSineDistortion(mean);
}

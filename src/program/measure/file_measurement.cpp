#include "program/measure/file_measurement.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

#include "analysis/fft_plan_cache.h"
#include "analysis/spectrum.h"
#include "program/measure/page_fetcher.h"
#include "wav/mapped_sound.h"
#include "wav/wav_reader.h"

namespace {

// The reader says only that the file could not be opened; the system says why.
std::string OpenFailure(const std::filesystem::path& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file != nullptr) {
        std::fclose(file);
        return "cannot open";
    }
    return std::string("cannot open: ") + std::strerror(errno);
}

std::string Failure(const std::filesystem::path& path, const WavReadResult& read) {
    if (read.check == WavReadCheck::CannotOpen) return OpenFailure(path);
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) return "is a directory";
    return std::string(WavReadCheckText(read.check));
}

// The threads that measure the pieces: one a processor, up to four.
std::size_t WorkersFor() {
    return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4);
}

// The pieces a sound of `count` samples is measured in. Many more than there are
// threads, taken in the file's order: the threads then all work just behind the
// pages arriving from the disk, rather than one waiting for the middle of the
// file while another reads its start. A sound too short to be worth a thread is
// one piece.
std::size_t PiecesFor(std::size_t count) {
    constexpr std::size_t SmallestPiece = std::size_t{1} << 20;
    constexpr std::size_t MostPieces = 64;
    return std::clamp<std::size_t>(count / SmallestPiece, 1, MostPieces);
}

// A task to run once the first `after` + 1 of the others have been taken.
struct LaterTask {
    std::size_t After = 0;
    std::function<void()> Task;
};

// Runs the tasks, with `later` put among them, on WorkersFor() threads, each
// taking the next task in that order not yet taken, and `alongside` on threads of
// their own.
bool RunOnWorkers(std::span<const std::function<void()>> tasks, std::vector<LaterTask>& later,
                  std::vector<std::function<void()>>& alongside) {
    std::vector<std::function<void()>> ordered;
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        ordered.push_back(tasks[i]);
        for (const LaterTask& task : later) {
            if (std::min(task.After, tasks.size() - 1) == i) ordered.push_back(task.Task);
        }
    }
    later.clear();
    std::atomic<std::size_t> next{0};
    const std::span<const std::function<void()>> queue(ordered);
    const auto worker = [queue, &next] {
        for (std::size_t i = next.fetch_add(1); i < queue.size(); i = next.fetch_add(1)) {
            queue[i]();
        }
    };
    std::vector<std::function<void()>> all(std::min(WorkersFor(), queue.size()), worker);
    all.insert(all.end(), alongside.begin(), alongside.end());
    alongside.clear();
    return RunGuardedOnThreads(all);
}

// The piece of a sound of `count` samples cut into `pieces` that holds sample `index`.
std::size_t PieceHolding(std::size_t index, std::size_t count, std::size_t pieces) {
    std::size_t piece = 0;
    while (piece + 1 < pieces && PieceStart(count, pieces, piece + 1) <= index) ++piece;
    return piece;
}

// The FFT size of the distortion figures for a sound of `count` samples: the
// largest power of two up to DistortionSize that it holds, or 0 when it is
// shorter than SmallestDistortionSize.
int DistortionSizeFor(std::size_t count) {
    int size = DistortionSize;
    while (size >= SmallestDistortionSize && static_cast<std::size_t>(size) > count) size /= 2;
    return size >= SmallestDistortionSize ? size : 0;
}

// A block the distortion is measured over, one of those spread evenly from the
// start to the end of the sound, or why its spectrum could not be had.
struct DistortionBlock {
    std::size_t Start = 0;
    std::size_t Length = 0;
    std::string Failure;
};

// The sum of the blocks' power spectra (the square of each bin's amplitude), taken
// at a nominal rate: the file's is known only once the pass is over, and the powers
// do not depend on it. Blocks end in any order on any thread; each is added in the
// blocks' order, as soon as those before it are in, so the sum is the same at every
// run and a block's spectrum is let go (and its memory taken again) at once.
class PowerSum {
  public:
    void Add(std::size_t block, Spectrum power) {
        const std::lock_guard lock(lock_);
        waiting_[block] = std::move(power);
        for (auto next = waiting_.find(added_); next != waiting_.end();
             next = waiting_.find(added_)) {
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
    // The sum of the first Added() blocks' powers.
    Spectrum& Sum() { return sum_; }
    std::size_t Added() const { return added_; }

  private:
    std::mutex lock_;
    std::map<std::size_t, Spectrum> waiting_;
    std::size_t added_ = 0;
    Spectrum sum_;
};

// The blocks of a sound of `count` samples.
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

// Makes the plan, the window and the room for spectra of `size` points in tools of
// the pool, for the blocks to find ready: FFTW takes a millisecond to plan its
// first transform. Blocks that find no tools free wait for these.
void PrepareSpectra(PlanPool& pool, int size) {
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

// Copies the block out of the sound into borrowed room, then takes its power
// spectrum. While the copy reads the file's pages nothing that needs destroying is
// alive here: a read stopped by a cut file leaves the tools with the pool.
void MeasureBlock(PlanPool& pool, std::span<const std::int16_t> sound, bool letPagesGo,
                  DistortionBlock& block, std::size_t index, PowerSum& powers) {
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

// The figures of the mean power spectrum of the blocks, at the file's rate.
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

}  // namespace

FileMeasurementResult MeasureWavFile(const std::filesystem::path& path) {
    FileMeasurementResult result;
    // The pass runs over the file's own pages: it is read from the disk once.
    // Everything it keeps lives out here (the pass holds nothing to destroy).
    SoundMeasures measures;
    std::vector<DistortionBlock> distortion;
    PowerSum powers;
    PlanPool& plans = Plans();
    bool visited = false;
    bool cut = false;
    const WavReadResult read = ReadWavFileMapped(path, [&](std::span<const std::int16_t> sound) {
        visited = true;
        const std::size_t pieces = PiecesFor(sound.size());
        // Each distortion block is measured among the pieces, once the piece after
        // the one it ends in has been taken: its pages have come by then, and the
        // disk is not sent to fetch them out of turn. Silence drops them afterwards.
        std::vector<LaterTask> later;
        const bool letPagesGo = sound.size_bytes() > HeldBytes;
        const int size = DistortionSizeFor(sound.size());
        if (size > 0) distortion = DistortionBlocksOf(sound.size(), size);
        for (std::size_t i = 0; i < distortion.size(); ++i) {
            DistortionBlock& block = distortion[i];
            const std::size_t last = block.Start + block.Length - 1;
            later.push_back({PieceHolding(last, sound.size(), pieces) + 1,
                             [&plans, &block, i, &powers, sound, letPagesGo] {
                                 MeasureBlock(plans, sound, letPagesGo, block, i, powers);
                             }});
        }
        std::vector<std::function<void()>> alongside;
        // The first pass's pages are fetched ahead of it on a thread of their own.
        PageFetcher fetcher(sound, pieces);
        if (pieces > 1) alongside.emplace_back([&fetcher] { fetcher.Run(); });
        // Each pass over a piece of a large sound lets the piece's pages go when it
        // ends: the process holds the pages in hand, not the whole file.
        const TaskRunner run = [&later, &alongside, &fetcher, sound,
                                letPagesGo](std::span<const std::function<void()>> tasks) {
            std::vector<std::function<void()>> releasing;
            for (std::size_t i = 0; i < tasks.size(); ++i) {
                const std::size_t begin = PieceStart(sound.size(), tasks.size(), i);
                const std::size_t end = PieceStart(sound.size(), tasks.size(), i + 1);
                const auto piece = std::as_bytes(sound.subspan(begin, end - begin));
                releasing.emplace_back([task = tasks[i], piece, &fetcher, i, letPagesGo] {
                    fetcher.Taken(i);
                    task();
                    if (letPagesGo) ReleaseMappedPages(piece);
                });
            }
            return RunOnWorkers(releasing, later, alongside);
        };
        const std::optional<SoundMeasures> measured = MeasureSoundInPieces(sound, pieces, run);
        if (!measured) {
            cut = true;
            return;
        }
        measures = *measured;
    });
    if (cut || !read.Accepted()) {
        result.Failure = cut || (read.check == WavReadCheck::DataBeyondFile && visited)
                             ? "changed while it was measured"
                             : Failure(path, read);
        return result;
    }
    FileMeasurement measurement;
    measurement.Rate = read.header.nSamplesPerSec;
    measurement.Seconds = read.Seconds();
    measurement.Levels = measures.Levels;
    measurement.Hertz = measures.Hertz(measurement.Rate);
    const bool sound = measures.Levels && measures.Levels->PeakToPeak() >= SilentSwing;
    if (sound && measurement.Rate > 0) {
        try {
            measurement.Distortion = MeasureDistortion(distortion, powers, measurement.Rate);
        } catch (const std::exception& error) {
            // Memory for a block's spectrum could not be had: the figures would be
            // half made.
            result.Failure = error.what();
            return result;
        }
    }
    result.Measurement = measurement;
    return result;
}

void ReadAheadForMeasurement(const std::filesystem::path& path) {
    ReadAhead(path, HeldBytes);
}

PlacedThread PrepareSpectraFor(const std::filesystem::path& path) {
    std::error_code error;
    const std::uintmax_t bytes = std::filesystem::file_size(path, error);
    // A WAV file's samples are nearly all of its bytes.
    const int size = error ? 0 : DistortionSizeFor(bytes / sizeof(std::int16_t));
    if (size == 0) return {};
    try {
        return PlacedThread([size] { PrepareSpectra(Plans(), size); });
    } catch (const std::system_error&) {
        return {};
    }
}

#include "program/measure/file_measurement.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <span>
#include <system_error>
#include <thread>
#include <vector>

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

}  // namespace

FileMeasurementResult MeasureWavFile(const std::filesystem::path& path) {
    FileMeasurementResult result;
    // The pass runs over the file's own pages: it is read from the disk once.
    // Everything it keeps lives out here (the pass holds nothing to destroy).
    SoundMeasures measures;
    std::vector<DistortionBlock> distortion;
    PowerSum powers;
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
                             [&block, i, &powers, sound, letPagesGo] {
                                 MeasureBlock(sound, letPagesGo, block, i, powers);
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
        return PlacedThread([size] { PrepareBlockSpectra(size); });
    } catch (const std::system_error&) {
        return {};
    }
}

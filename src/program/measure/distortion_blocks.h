// The distortion and noise figures of a sound in a file: the mean power spectrum of
// at most DistortionBlocks blocks of DistortionSize samples (fewer points for a
// shorter sound), spread evenly over it, with the Blackman-Harris window. Blocks
// are measured on any thread in any order; the figures are the same at every run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "analysis/sine_distortion.h"
#include "analysis/spectrum.h"

inline constexpr int DistortionSize = 65536;
inline constexpr std::size_t DistortionBlocks = 8;
// The fewest samples the figures are measured over.
inline constexpr int SmallestDistortionSize = 1024;

// The FFT size of the distortion figures for a sound of `count` samples: the
// largest power of two up to DistortionSize that it holds, or 0 when it is
// shorter than SmallestDistortionSize.
int DistortionSizeFor(std::size_t count);

// A block the distortion is measured over, one of those spread evenly from the
// start to the end of the sound, or why its spectrum could not be had.
struct DistortionBlock {
    std::size_t Start = 0;
    std::size_t Length = 0;
    std::string Failure;
};

// The blocks of a sound of `count` samples, of `size` samples each.
std::vector<DistortionBlock> DistortionBlocksOf(std::size_t count, int size);

// The sum of the blocks' power spectra (the square of each bin's amplitude), taken
// at a nominal rate: the file's is known only once the pass is over, and the powers
// do not depend on it. Blocks end in any order on any thread; each is added in the
// blocks' order, as soon as those before it are in, so the sum is the same at every
// run and a block's spectrum is let go (and its memory taken again) at once.
class PowerSum {
  public:
    void Add(std::size_t block, Spectrum power);
    // The sum of the first Added() blocks' powers.
    Spectrum& Sum() { return sum_; }
    std::size_t Added() const { return added_; }

  private:
    std::mutex lock_;
    std::map<std::size_t, Spectrum> waiting_;
    std::size_t added_ = 0;
    Spectrum sum_;
};

// Makes the plan, the window and the room for spectra of `size` points, for the
// blocks to find ready: FFTW takes a millisecond to plan its first transform.
// Blocks that find none ready wait for those being made. What is made serves every
// sound the process measures.
void PrepareBlockSpectra(int size);

// Copies the block out of the sound, takes its power spectrum and adds it to
// `powers` as block `index`; a failure is kept in the block. With `letPagesGo`,
// the block's pages of a mapped file are let go once copied. While the copy reads
// the file's pages nothing that needs destroying is alive: a read stopped by a cut
// file loses nothing.
void MeasureBlock(std::span<const std::int16_t> sound, bool letPagesGo, DistortionBlock& block,
                  std::size_t index, PowerSum& powers);

// The figures of the mean power spectrum of the blocks, at the file's rate; none
// when there are no blocks. Throws std::runtime_error with a block's failure.
std::optional<SineDistortion> MeasureDistortion(const std::vector<DistortionBlock>& blocks,
                                                PowerSum& powers, double rate);

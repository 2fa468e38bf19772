// Blocks of memory queued for playback and read out in order, across block
// boundaries, by whoever hands the sound to the audio server.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <deque>
#include <utility>
#include <vector>

class BlockQueue {
  public:
    // Queues `bytes` bytes at `data`, which must stay valid until they are read or
    // the queue is cleared; with `owned` not empty its bytes are queued instead.
    void Append(const char* data, std::size_t bytes, std::vector<char> owned) {
        if (!owned.empty()) {
            data = owned.data();  // a moved vector keeps its storage
        }
        blocks_.push_back(Block{data, bytes, 0, std::move(owned)});
    }
    void Clear() { blocks_.clear(); }
    bool Empty() const { return blocks_.empty(); }
    std::size_t Available() const {
        std::size_t total = 0;
        for (const Block& block : blocks_) {
            total += block.size - block.offset;
        }
        return total;
    }
    // Copies up to `maximum` bytes into `out`; the count copied.
    std::size_t Read(char* out, std::size_t maximum) {
        std::size_t done = 0;
        while (!blocks_.empty()) {
            Block& block = blocks_.front();
            const std::size_t piece = std::min(maximum - done, block.size - block.offset);
            std::memcpy(out + done, block.data + block.offset, piece);
            block.offset += piece;
            done += piece;
            if (block.offset < block.size) {
                break;  // `out` is full
            }
            blocks_.pop_front();
        }
        return done;
    }

  private:
    struct Block {
        const char* data;
        std::size_t size;
        std::size_t offset;
        std::vector<char> owned;
    };
    std::deque<Block> blocks_;
};

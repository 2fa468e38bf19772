// Sounds the measuring tests share: a named sound for a table of cases, and a
// small seeded noise that is the same on every machine.
#pragma once

#include <cstdint>
#include <vector>

struct NamedSound {
    const char* name;
    std::vector<std::int16_t> sound;
};

// Whole numbers spread evenly over [-size, size], from a linear congruential
// generator, so a failing case comes back the same.
class TestNoise {
  public:
    explicit TestNoise(std::uint32_t seed) : state_(seed) {}
    int operator()(int size) {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<int>(state_ >> 16) % (2 * size + 1) - size;
    }

  private:
    std::uint32_t state_;
};

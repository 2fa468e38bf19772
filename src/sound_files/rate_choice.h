// The rate of the program's table that a file at another rate is brought to.
#pragma once

#include <cstdint>
#include <span>

// The entry of `rates` nearest to `rate` (the higher one of two equally near);
// 0 when `rates` holds no rate above 0.
std::int32_t NearestRate(std::int64_t rate, std::span<const std::int32_t> rates);

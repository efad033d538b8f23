// templateapply.h — comparing area records while some of their bytes do not count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// 1 at the first differing position outside the ascending skip list, else 0.
int DiffersIgnoring(std::span<const std::uint8_t> first, std::span<const std::uint8_t> second,
                    std::span<const int> skip);

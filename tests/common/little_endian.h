#pragma once
// Little-endian fields of the tests' own, written apart from the compositor's: the tests build and
// read headers with these, so a fault in the compositor's reading is not shared by its oracle.
#include <cstdint>

namespace tessaly::test {

inline std::uint16_t get16le(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }

inline std::uint32_t get32le(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

inline void put16le(std::uint8_t* p, std::uint16_t v) {
  p[0] = std::uint8_t(v);
  p[1] = std::uint8_t(v >> 8);
}

inline void put32le(std::uint8_t* p, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) p[k] = std::uint8_t(v >> (8 * k));
}

}  // namespace tessaly::test

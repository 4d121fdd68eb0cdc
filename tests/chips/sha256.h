// SHA-256 (FIPS 180-4) of a byte string, as lowercase hex: the die renders are recorded by their
// hashes, so that a render can be held to them where the renders themselves are not at hand.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace voxar::testing {

std::string sha256_hex(std::span<const uint8_t> data);

}  // namespace voxar::testing

// SPDX-License-Identifier: MIT
// The inverse of an odd number modulo 2^N for a word of N bits (32, 64 or
// 128): what tests divisibility without a division, and what Montgomery's
// reduction multiplies by.
#pragma once

#include <cstdint>
#include <type_traits>

#include "base/u128.hpp"

namespace lcm {

// Returns: the inverse of odd modulo 2^WORD_BITS<Word>, so that
// odd * inverse == 1 there.
// Preconditions: odd is odd.
template <typename Word = std::uint32_t>
constexpr Word word_inverse(std::type_identity_t<Word> odd) {
  // (3 odd) xor 2 is the inverse modulo 2^5. With error = 1 - odd * inverse,
  // inverse * (1 + error) is correct to twice as many bits, and its error is
  // error^2: each step waits on one squaring, not on two dependent products.
  Word inverse = static_cast<Word>(Word(3) * odd) ^ Word(2);
  Word error = static_cast<Word>(Word(1) - odd * inverse);
  for (int bits = 5; bits < WORD_BITS<Word>; bits *= 2) {
    inverse = static_cast<Word>(inverse * static_cast<Word>(Word(1) + error));
    error = static_cast<Word>(error * error);
  }
  return inverse;
}
static_assert(word_inverse(46337) * 46337U == 1U);
static_assert(word_inverse<std::uint64_t>(2147483647U) * 2147483647U == 1U);
static_assert(word_inverse<std::uint64_t>(18446744073709551557U) * 18446744073709551557U == 1U);
static_assert(word_inverse<U128>(U128(0x8000000000000000U, 1)) * U128(0x8000000000000000U, 1) ==
              U128(1));

}  // namespace lcm

// SPDX-License-Identifier: MIT
// The two forms of answer.
#pragma once

#include <cstdint>

#include "arith/arith.hpp"
#include "dialogue/streams.hpp"

namespace lcm {

// Writes "LCM(a,b)=n", a line end and a blank line.
// Preconditions: a, b and n are positive (nothing else is an answer).
void print_numeric_answer(Writer& out, std::int32_t a, std::int32_t b,
                          std::int64_t n);

// Writes the factorisation as prime powers joined by " x ", in list order,
// each exponent above 1 after a caret (2^4 x 3 x 5^5), then a line end and a
// blank line. An empty list writes "No number" and one line end.
// Preconditions: primes and exponents form a FactorList (ended by a 0) of
// positive values.
void print_factorization(Writer& out, ConstFactorArray primes,
                         ConstFactorArray exponents);

// The pieces of an answer line, each written without a line end.

// Writes "LCM(a,b)=". Preconditions: a and b are positive.
void print_pair(Writer& out, std::int32_t a, std::int32_t b);

// Writes the decimal form of n. Preconditions: n is positive.
void print_number(Writer& out, std::int64_t n);

// Writes the prime powers of a factorisation as print_factorization does,
// but "1" for the empty list (the empty product) and no line end.
// Preconditions: as for print_factorization.
void print_factors(Writer& out, ConstFactorArray primes, ConstFactorArray exponents);

}  // namespace lcm

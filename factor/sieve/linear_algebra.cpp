// SPDX-License-Identifier: MIT
// The linear algebra: Gaussian elimination over GF(2) on the usable
// relations (each full one, and each pair of partials sharing their large
// prime), every row carrying the history of which usable relations it
// sums; a row that becomes 0 in every column is a dependency, a set of
// relations whose values multiply to a square.
#include <cstddef>
#include <cstdint>
#include <utility>

#include "factor/sieve/stages.hpp"

namespace lcm::sieve {

void eliminate(const FactorBase& base, const Relations& relations, Matrix& matrix) {
  const std::size_t columns = base.primes.size();
  const std::size_t rows = relations.usable();
  matrix.rows = rows;
  matrix.column_words = (columns + 63) / 64;
  const std::size_t history_words = (rows + 63) / 64;
  const std::size_t width = matrix.column_words + history_words;
  matrix.width = width;
  matrix.bits.clear();
  matrix.bits.resize(rows * width, 0);
  const std::size_t full = relations.full.size();
  const auto relation_of = [&](std::size_t row, std::size_t part) -> std::size_t {
    if (row < full) return part == 0 ? relations.full[row] : SIZE_MAX;
    return relations.pairs[2 * (row - full) + part];
  };
  for (std::size_t row = 0; row < rows; ++row) {
    std::uint64_t* bits = matrix.bits.data() + row * width;
    for (std::size_t part = 0; part < 2; ++part) {
      const std::size_t r = relation_of(row, part);
      if (r == SIZE_MAX) continue;
      for (const std::uint16_t index : relations.factors_of(r)) {
        bits[index / 64] ^= std::uint64_t{1} << (index % 64);
      }
    }
    bits[matrix.column_words + row / 64] |= std::uint64_t{1} << (row % 64);
  }
  Buffer<std::uint64_t>& m = matrix.bits;
  // Invariant: rows above `pivot` each lead with a distinct column; the
  // rows from pivot on have no bit in the columns done.
  std::size_t pivot = 0;
  for (std::size_t column = 0; column < columns && pivot < rows; ++column) {
    const std::size_t word = column / 64;
    const std::uint64_t bit = std::uint64_t{1} << (column % 64);
    std::size_t found = pivot;
    while (found < rows && (m[found * width + word] & bit) == 0) ++found;
    if (found == rows) continue;
    if (found != pivot) {
      for (std::size_t w = 0; w < width; ++w) std::swap(m[found * width + w], m[pivot * width + w]);
    }
    // Only the rows below: a dependency needs no row above cleared. The
    // rows at and below pivot have no bit in the columns before this one,
    // so that the sums start at this column's word.
    for (std::size_t row = pivot + 1; row < rows; ++row) {
      if ((m[row * width + word] & bit) == 0) continue;
      for (std::size_t w = word; w < width; ++w) m[row * width + w] ^= m[pivot * width + w];
    }
    ++pivot;
  }
  // The rows from pivot on have no column bit left: each is a dependency.
  matrix.first_dependency = pivot;
}

}  // namespace lcm::sieve

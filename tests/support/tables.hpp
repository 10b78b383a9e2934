// SPDX-License-Identifier: MIT
// The factorisation tables, built once and shared by the tests, the fuzzers
// and the benchmarks: the program's own choice of way, or any runnable way.
#pragma once

#include <array>
#include <cstddef>
#include <memory>

#include "arith/arith.hpp"

namespace lcm::testing {

inline const FactorTables& tables() {
  static const FactorTables built = [] {
    FactorTables fresh;
    build_factor_tables(fresh);
    return fresh;
  }();
  return built;
}

// Returns: tables built with way, so that one process can run every way.
// Preconditions: way is among runnable_division_ways().
inline const FactorTables& tables_for(DivisionWay way) {
  static std::array<std::unique_ptr<FactorTables>, DIVISION_WAY_COUNT> built;
  auto& slot = built[static_cast<std::size_t>(way)];
  if (!slot) {
    slot = std::make_unique<FactorTables>();
    build_factor_tables(*slot, way);
  }
  return *slot;
}

}  // namespace lcm::testing

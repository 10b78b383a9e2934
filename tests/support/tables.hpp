// SPDX-License-Identifier: MIT
// The factorisation tables, built once and shared by the tests, the fuzzers
// and the benchmarks.
#pragma once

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

}  // namespace lcm::testing

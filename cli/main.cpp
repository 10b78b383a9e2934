// SPDX-License-Identifier: MIT
#include <cstddef>
#include <span>

#include "cli/program.hpp"

int main(int argc, char** argv) {
  // The arguments after the program's name; argc may be 0.
  const auto count = argc > 1 ? static_cast<std::size_t>(argc - 1) : 0;
  return lcm::run_program(std::span<const char* const>(argv + (count > 0 ? 1 : 0), count),
                          lcm::standard_streams());
}

// SPDX-License-Identifier: MIT
#include "base/check.hpp"

#include <cstdio>
#include <cstdlib>

namespace lcm {

void contract_broken(const char* what, const char* file, int line) {
  std::fprintf(stderr, "lcm: broken contract: %s (%s:%d)\n", what, file, line);
  // Skips destructors and atexit handlers, so no cleanup runs on state already known broken.
  std::abort();
}

}  // namespace lcm

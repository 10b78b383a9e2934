// SPDX-License-Identifier: MIT
#include "dialogue/dialogue.hpp"

int main() {
  return lcm::report_outcome(
      lcm::run_dialogue(lcm::standard_input(), lcm::standard_output()),
      lcm::standard_error());
}

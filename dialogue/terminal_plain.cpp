// SPDX-License-Identifier: MIT
// The terminal where the platform offers neither termios nor the Windows
// API: input read as it comes, no ticker (the progress line then changes
// only between numbers), nothing for an interrupt to take back.
#include <cstddef>

#include "dialogue/streams.hpp"
#include "dialogue/terminal.hpp"

namespace lcm {

ByteSource terminal_input(EditedInput&) { return standard_input(); }
bool start_ticker(void (*)(void*), void*, unsigned) { return false; }
void stop_ticker() {}
void lock_terminal() {}
void unlock_terminal() {}
void note_progress_line(std::size_t) {}
std::size_t error_columns() { return 80; }

}  // namespace lcm

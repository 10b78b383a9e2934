// SPDX-License-Identifier: MIT
// The terminal, where the dialogue's input is edited line by line and the
// command line's progress is drawn while it works. The modes, signals and
// threads these need are the platform's, in one file chosen by probe:
// terminal_posix.cpp (termios, signals, a POSIX thread), terminal_windows.cpp
// (whose console edits lines itself; a thread of the Windows API) or
// terminal_plain.cpp (neither). Every way out of the program, an interrupt
// or a stop included, leaves the terminal as it was found.
#pragma once

#include <array>
#include <cstddef>

#include "dialogue/line_editor.hpp"
#include "dialogue/streams.hpp"

namespace lcm {

// What edited input keeps from one read to the next: the editor and its
// history, the bytes that arrived after the line being edited (typed or
// pasted ahead of Enter), a finished line not yet handed out whole, and
// room for what the terminal is to show.
struct EditedInput {
  LineEditor editor;
  std::array<char, 1024> ahead{};
  std::size_t ahead_start = 0;
  std::size_t ahead_end = 0;
  std::array<char, EDIT_LINE_CAP + 1> finished{};
  std::size_t finished_start = 0;
  std::size_t finished_end = 0;
  bool ended = false;
  Screen screen;  // what a key made the terminal show, gathered before it is written
};

// Returns: standard input as lines edited at the terminal (each read hands
// out one finished line and its line end; Ctrl-D on an empty line is the
// end of input), where standard input and standard output are both
// terminals and this platform edits lines; otherwise standard_input().
// state must outlive the source.
ByteSource terminal_input(EditedInput& state);

// Starts a clock hand that calls tick(context) about every period_ms
// milliseconds, on a thread of its own and under the terminal's lock, until
// stop_ticker. At most one runs at a time.
// Returns: false, calling nothing, where the platform has no threads.
bool start_ticker(void (*tick)(void*), void* context, unsigned period_ms);
void stop_ticker();

// The terminal's lock, which keeps the ticker's drawing and the program's
// own writes apart.
void lock_terminal();
void unlock_terminal();

// Notes the columns of the progress line standard error shows (0: none),
// which an interrupt erases before the program ends.
void note_progress_line(std::size_t columns);

// Returns: the columns of the terminal standard error is, or 80 when it
// does not say.
std::size_t error_columns();

}  // namespace lcm

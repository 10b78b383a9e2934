// SPDX-License-Identifier: MIT
// Line editing for the dialogue at a terminal: the keys a shell user knows
// (arrows, Home, End, Backspace, Delete, Ctrl-A, Ctrl-E, Ctrl-K, Ctrl-U,
// Ctrl-W, Ctrl-D on an empty line for the end of input), and the lines
// typed in this run recalled by Up and Down. Pure logic over bytes: the
// terminal's modes and its input and output are the platform's
// (terminal_posix.cpp), so that every key is tested without one.
//
// What the reader gets is exactly the edited line: the bytes the user sees
// (a tab, shown as a blank, stays a tab).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace lcm {

// The longest line, as the terminal's own line discipline takes (MAX_CANON
// on Linux): further bytes are refused with the bell, as there.
inline constexpr std::size_t EDIT_LINE_CAP = 4095;
// Room for the lines typed in this run, the oldest dropped first.
inline constexpr std::size_t HISTORY_BYTES = 65536;

// Bytes for the terminal, collected while a key is handled: a redraw of the
// longest line and its cursor moves fits.
struct Screen {
  std::array<char, 2 * EDIT_LINE_CAP + 64> bytes;
  std::size_t length = 0;
  void put(std::string_view text);
  void put_number(std::size_t value);
};

// What a key did to the line.
enum class EditStep {
  editing,       // the line goes on
  line_done,     // Enter: line() holds the finished line
  end_of_input,  // Ctrl-D on an empty line
};

class LineEditor {
 public:
  // Starts a new, empty line shown from the cursor's column 0, columns
  // wide (at least 2).
  void start_line(std::size_t columns);

  // Handles one byte typed, writing to screen what the terminal must show.
  // Returns: what the byte did.
  EditStep feed(unsigned char byte, Screen& screen);

  // Draws the line anew, for a terminal whose width changed or that
  // comes back from a stop.
  void redraw(std::size_t columns, Screen& screen);

  // Returns: the line, without its line end.
  [[nodiscard]] std::span<const char> line() const { return {line_.data(), length_}; }

 private:
  void insert(unsigned char byte, Screen& screen);
  void erase(std::size_t from, std::size_t to, Screen& screen);
  void move_to(std::size_t position, Screen& screen);
  void show(std::size_t from, std::size_t length, Screen& screen);
  void finish_line(Screen& screen);
  void recall(int direction, Screen& screen);
  void remember();
  EditStep key(unsigned char byte, Screen& screen);
  EditStep escape_final(unsigned char final_byte, Screen& screen);
  std::size_t columns_between(std::size_t from, std::size_t to) const;
  std::size_t previous_character(std::size_t position) const;
  std::size_t next_character(std::size_t position) const;

  std::array<char, EDIT_LINE_CAP> line_{};
  std::size_t length_ = 0;
  std::size_t cursor_ = 0;  // a byte index at a character's start
  std::size_t first_shown_ = 0;  // the first byte in the window
  std::size_t columns_ = 80;
  // Escape sequences: ESC [ params final, ESC O final.
  enum class Escape : std::uint8_t { none, escape, csi, ss3 } escape_ = Escape::none;
  std::uint32_t csi_parameter_ = 0;
  bool csi_separated_ = false;  // past the first parameter

  // The lines typed, one after another, each ended by a NUL; recalled_ is
  // how many back from the newest is shown (0: the line being typed, kept
  // in draft_ while another is shown).
  std::array<char, HISTORY_BYTES> history_{};
  std::size_t history_length_ = 0;
  std::size_t recalled_ = 0;
  std::array<char, EDIT_LINE_CAP> draft_{};
  std::size_t draft_length_ = 0;
};

}  // namespace lcm

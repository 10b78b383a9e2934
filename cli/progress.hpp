// SPDX-License-Identifier: MIT
// Progress of a long list, shown where a person watches: once a list has
// taken a second, "lcm: line 7: number 12 of 40000" on a line of its own
// (the list named by its place: its line in --batch, "FILE:7" for a file,
// "list 2 of 5" among several arguments, nothing for the one list of the
// arguments), kept up to date while the work goes on, its first number
// too, and erased before anything else reaches either stream, so that
// answers and refusals land on a clean line, and before an interrupt ends
// the program.
//
// Where the platform has threads (ProgressSink::ticks), a clock hand
// (dialogue/terminal.hpp's ticker) draws the line on a thread of its own,
// so that it moves during a number of milliseconds or minutes alike; the
// program's thread only notes which number it is at. Elsewhere the
// program's thread draws it between numbers.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "dialogue/streams.hpp"

namespace lcm {

// Text gathered in a fixed array and cut where it ends: the progress line
// and the places it names.
class BoundedText {
 public:
  explicit BoundedText(std::span<char> room) : room_(room) {}
  void append(std::string_view text);
  void append_number(std::size_t value);
  // Keeps the first size bytes, where there are more.
  void cut_to(std::size_t size) { used_ = std::min(used_, size); }
  [[nodiscard]] std::size_t size() const { return used_; }
  [[nodiscard]] std::string_view view() const { return {room_.data(), used_}; }

 private:
  std::span<char> room_;
  std::size_t used_ = 0;
};

class Progress {
 public:
  // After this long a list shows its progress; the ticker looks this often.
  static constexpr std::uint64_t SHOW_AFTER_MS = 1000;
  static constexpr unsigned TICK_MS = 100;
  // Without a ticker, cheap numbers read the clock once in this many.
  static constexpr std::size_t CLOCK_EVERY = 64;
  // The longest place shown; a longer one (a file's long name) is cut.
  static constexpr std::size_t PLACE_ROOM = 48;

  // Shows on where.sink, or nothing where it has none.
  explicit Progress(ProgressSink where) : where_(where) {}
  // Guarded sinks and the ticker point here: a Progress stays where it was
  // made. Its ticker, if started, stops with it.
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;
  ~Progress();

  // Returns: sink, wrapped so that each write first erases what is shown;
  // sink itself where nothing is ever shown.
  // Preconditions: at most two sinks are guarded; this Progress outlives
  // every use of the sinks returned.
  ByteSink guard(ByteSink sink);

  // Before the first number of a list of count numbers, named by place
  // (empty: no name).
  void start(std::string_view place, std::size_t count);

  // Before number index (from 1) of the list. A costly number (above 64
  // bits: milliseconds each) may be drawn at once where there is no ticker.
  void at(std::size_t index, bool costly) {
    if (where_.sink.write == nullptr) return;
    index_.store(index, std::memory_order_relaxed);
    if (ticking_ || (!costly && index % CLOCK_EVERY != 0)) return;
    show();
  }

  // After the list: nothing more is drawn for it, and what is shown is
  // erased.
  void finish();

  // What the ticker does every TICK_MS: draws the line when the list has
  // taken SHOW_AFTER_MS and the number changed. Tests call it themselves.
  void tick();

 private:
  struct Guarded {
    Progress* progress = nullptr;
    ByteSink inner{nullptr, nullptr};
  };
  static int write_guarded(void* context, std::span<const char> bytes);
  static void tick_of(void* context);
  void show();
  void clear();
  void write(std::span<const char> bytes);

  ProgressSink where_;
  std::array<Guarded, 2> guarded_{};
  std::size_t guards_ = 0;
  bool ticking_ = false;  // the ticker runs
  bool active_ = false;   // a list is under way
  std::array<char, PLACE_ROOM> place_{};
  std::size_t place_length_ = 0;
  std::size_t count_ = 0;
  std::atomic<std::size_t> index_{0};
  std::size_t drawn_index_ = 0;  // the number the line on show names
  std::uint64_t started_ = 0;
  std::size_t shown_ = 0;  // columns of the line on show, 0 when none is
};

}  // namespace lcm

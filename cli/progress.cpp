// SPDX-License-Identifier: MIT
#include "cli/progress.hpp"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "base/check.hpp"
#include "dialogue/terminal.hpp"

namespace lcm {
namespace {

// The lock where a ticker may draw at the same time, else nothing.
struct Held {
  explicit Held(bool ticking) : ticking_(ticking) {
    if (ticking_) lock_terminal();
  }
  ~Held() {
    if (ticking_) unlock_terminal();
  }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  bool ticking_;
};

}  // namespace

void BoundedText::append(std::string_view text) {
  const std::size_t size = std::min(text.size(), room_.size() - used_);
  std::copy_n(text.begin(), size, room_.begin() + static_cast<std::ptrdiff_t>(used_));
  used_ += size;
}

void BoundedText::append_number(std::size_t value) {
  std::array<char, 20> digits{};  // 2^64 - 1 has 20
  const char* end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
  append(std::string_view(digits.data(), static_cast<std::size_t>(end - digits.data())));
}

Progress::~Progress() {
  if (ticking_) stop_ticker();
  // Nothing may stay on show once the program is done with the streams.
  Held held(false);
  clear();
}

ByteSink Progress::guard(ByteSink sink) {
  if (where_.sink.write == nullptr) return sink;
  if (guards_ == guarded_.size()) LCM_FAIL("at most two sinks are guarded");
  guarded_[guards_] = {this, sink};
  return {write_guarded, &guarded_[guards_++]};
}

int Progress::write_guarded(void* context, std::span<const char> bytes) {
  const Guarded& guarded = *static_cast<const Guarded*>(context);
  Held held(guarded.progress->ticking_);
  guarded.progress->clear();
  return guarded.inner.write(guarded.inner.context, bytes);
}

void Progress::tick_of(void* context) { static_cast<Progress*>(context)->tick(); }

void Progress::start(std::string_view place, std::size_t count) {
  if (where_.sink.write == nullptr) return;
  // The ticker from the first list on, where the platform has one.
  if (where_.ticks && !ticking_) ticking_ = start_ticker(tick_of, this, TICK_MS);
  Held held(ticking_);
  place_length_ = std::min(place.size(), place_.size());
  std::copy_n(place.begin(), place_length_, place_.begin());
  if (place.size() > place_.size()) std::fill_n(place_.end() - 3, 3, '.');
  count_ = count;
  index_.store(0, std::memory_order_relaxed);
  drawn_index_ = 0;
  started_ = where_.milliseconds();
  active_ = true;
}

void Progress::finish() {
  if (where_.sink.write == nullptr) return;
  Held held(ticking_);
  active_ = false;
  clear();
}

void Progress::tick() {
  if (!active_) return;
  show();
}

void Progress::show() {
  if (!active_) return;
  const std::size_t index = index_.load(std::memory_order_relaxed);
  if (index == 0 || (shown_ > 0 && index == drawn_index_)) return;
  if (where_.milliseconds() - started_ < SHOW_AFTER_MS) return;
  drawn_index_ = index;
  // "\rlcm: PLACE: number I of N", padded over a longer line shown before
  // and cut to the terminal's width, so that "\r" takes all of it back.
  std::array<char, 160> room{};
  BoundedText line(room);
  line.append("\rlcm: ");
  if (place_length_ > 0) {
    line.append(std::string_view(place_.data(), place_length_));
    line.append(": ");
  }
  line.append("number ");
  line.append_number(index);
  line.append(" of ");
  line.append_number(count_);
  const std::size_t width = where_.columns == 0 ? 80 : where_.columns;
  line.cut_to(width);  // the "\r" and width - 1 columns
  const std::size_t columns = line.size() - 1;
  for (std::size_t column = columns; column < shown_ && line.size() < room.size(); ++column) {
    line.append(" ");
  }
  shown_ = columns;
  if (where_.ticks) note_progress_line(shown_);
  write(std::span<const char>(room.data(), line.size()));
}

void Progress::clear() {
  if (shown_ == 0) return;
  // "\r", spaces over the line, "\r": the cursor back where the line began.
  std::array<char, 162> blank{};
  const std::size_t columns = std::min(shown_, blank.size() - 2);
  blank[0] = '\r';
  std::fill_n(blank.begin() + 1, columns, ' ');
  blank[columns + 1] = '\r';
  shown_ = 0;
  drawn_index_ = 0;
  if (where_.ticks) note_progress_line(0);
  write(std::span<const char>(blank.data(), columns + 2));
}

void Progress::write(std::span<const char> bytes) {
  // Progress is for the eye only: a failed write changes no answer.
  static_cast<void>(where_.sink.write(where_.sink.context, bytes));
}

}  // namespace lcm

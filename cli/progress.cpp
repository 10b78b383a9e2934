// SPDX-License-Identifier: MIT
#include "cli/progress.hpp"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "base/check.hpp"

namespace lcm {

ByteSink Progress::guard(ByteSink sink) {
  if (where_.sink.write == nullptr) return sink;
  if (guards_ == guarded_.size()) LCM_FAIL("at most two sinks are guarded");
  guarded_[guards_] = {this, sink};
  return {write_guarded, &guarded_[guards_++]};
}

int Progress::write_guarded(void* context, std::span<const char> bytes) {
  const Guarded& guarded = *static_cast<const Guarded*>(context);
  guarded.progress->clear();
  return guarded.inner.write(guarded.inner.context, bytes);
}

void Progress::start(std::size_t count) {
  count_ = count;
  if (where_.sink.write != nullptr) started_ = where_.milliseconds();
}

void Progress::show(std::size_t index) {
  const std::uint64_t now = where_.milliseconds();
  if (now - started_ < SHOW_AFTER_MS) return;
  if (shown_ > 0 && now - last_shown_ < REWRITE_EVERY_MS) return;
  last_shown_ = now;
  // "\rlcm: number I of N", padded over a longer line shown before: at most
  // 57 bytes with two numbers of 20 digits, which the line and clear's
  // blank hold.
  std::array<char, 80> line{};
  std::size_t used = 0;
  const auto append = [&line, &used](std::string_view text) {
    const std::size_t size = std::min(text.size(), line.size() - used);
    std::copy_n(text.begin(), size, line.begin() + static_cast<std::ptrdiff_t>(used));
    used += size;
  };
  const auto append_number = [&append](std::size_t value) {
    std::array<char, 20> digits{};
    const char* end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
    append(std::string_view(digits.data(), static_cast<std::size_t>(end - digits.data())));
  };
  append("\rlcm: number ");
  append_number(index);
  append(" of ");
  append_number(count_);
  const std::size_t columns = used - 1;
  for (std::size_t column = columns; column < shown_; ++column) append(" ");
  shown_ = used - 1;
  write(std::span<const char>(line.data(), used));
}

void Progress::clear() {
  if (shown_ == 0) return;
  // "\r", spaces over the line, "\r": the cursor back where the line began.
  std::array<char, 82> blank{};
  const std::size_t columns = shown_;
  blank[0] = '\r';
  std::fill_n(blank.begin() + 1, columns, ' ');
  blank[columns + 1] = '\r';
  shown_ = 0;
  write(std::span<const char>(blank.data(), columns + 2));
}

void Progress::write(std::span<const char> bytes) {
  // Progress is for the eye only: a failed write changes no answer.
  static_cast<void>(where_.sink.write(where_.sink.context, bytes));
}

}  // namespace lcm

// SPDX-License-Identifier: MIT
#include "dialogue/line_editor.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "base/check.hpp"

namespace lcm {
namespace {

constexpr unsigned char CTRL_A = 0x01, CTRL_B = 0x02, CTRL_D = 0x04, CTRL_E = 0x05,
                        CTRL_F = 0x06, CTRL_H = 0x08, TAB = 0x09, LINE_FEED = 0x0A,
                        CTRL_K = 0x0B, CTRL_L = 0x0C, RETURN = 0x0D, CTRL_N = 0x0E,
                        CTRL_P = 0x10, CTRL_U = 0x15, CTRL_W = 0x17, ESCAPE = 0x1B,
                        DELETE = 0x7F;

// A byte that continues a UTF-8 character: it takes no column of its own.
bool continues(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

}  // namespace

void Screen::put(std::string_view text) {
  LCM_EXPECT(text.size() <= bytes.size() - length, "a screen's bytes within its room");
  const std::size_t size = std::min(text.size(), bytes.size() - length);
  std::copy_n(text.begin(), size, bytes.begin() + static_cast<std::ptrdiff_t>(length));
  length += size;
}

void Screen::put_number(std::size_t value) {
  std::array<char, 20> digits{};
  const char* end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
  put(std::string_view(digits.data(), static_cast<std::size_t>(end - digits.data())));
}

void LineEditor::start_line(std::size_t columns) {
  length_ = 0;
  cursor_ = 0;
  first_shown_ = 0;
  columns_ = std::max<std::size_t>(columns, 2);
  escape_ = Escape::none;
  recalled_ = 0;
}

std::size_t LineEditor::columns_between(std::size_t from, std::size_t to) const {
  std::size_t columns = 0;
  for (std::size_t i = from; i < to; ++i) columns += continues(line_[i]) ? 0 : 1;
  return columns;
}

std::size_t LineEditor::previous_character(std::size_t position) const {
  // Ends: position falls to 0 at most.
  while (position > 0 && continues(line_[--position])) {
  }
  return position;
}

std::size_t LineEditor::next_character(std::size_t position) const {
  if (position < length_) ++position;
  while (position < length_ && continues(line_[position])) ++position;
  return position;
}

// Writes the bytes of the line from from on as the terminal shows them: a
// tab as a blank.
void LineEditor::show(std::size_t from, std::size_t length, Screen& screen) {
  for (std::size_t i = from; i < from + length; ++i) {
    const char byte = line_[i] == static_cast<char>(TAB) ? ' ' : line_[i];
    screen.put(std::string_view(&byte, 1));
  }
}

// Moves the cursor to position and draws the window anew: the part of the
// line that fits in one column less than the terminal's width, scrolled so
// that the cursor stays within it.
void LineEditor::move_to(std::size_t position, Screen& screen) {
  cursor_ = position;
  const std::size_t room = columns_ - 1;
  if (cursor_ < first_shown_) first_shown_ = cursor_;
  // Invariant: the cursor's column in the window is below room; each pass
  // moves the window one character on.
  while (columns_between(first_shown_, cursor_) >= room) first_shown_ = next_character(first_shown_);
  std::size_t shown_end = first_shown_;
  for (std::size_t used = 0; shown_end < length_;) {
    const std::size_t next = next_character(shown_end);
    if (used + 1 > room) break;
    ++used;
    shown_end = next;
  }
  screen.put("\r");
  show(first_shown_, shown_end - first_shown_, screen);
  screen.put("\x1b[K\r");
  if (const std::size_t column = columns_between(first_shown_, cursor_); column > 0) {
    screen.put("\x1b[");
    screen.put_number(column);
    screen.put("C");
  }
}

void LineEditor::redraw(std::size_t columns, Screen& screen) {
  columns_ = std::max<std::size_t>(columns, 2);
  move_to(cursor_, screen);
}

void LineEditor::insert(unsigned char byte, Screen& screen) {
  if (length_ == line_.size()) {
    screen.put("\a");  // full, as the terminal's own line is
    return;
  }
  std::memmove(line_.data() + cursor_ + 1, line_.data() + cursor_, length_ - cursor_);
  line_[cursor_] = static_cast<char>(byte);
  ++length_;
  const bool at_end = cursor_ + 1 == length_;
  ++cursor_;
  // Typing at the end of a line that fits: the byte alone, as the
  // terminal's own echo would show it.
  if (at_end && columns_between(first_shown_, cursor_) < columns_ - 1) {
    show(cursor_ - 1, 1, screen);
    return;
  }
  move_to(cursor_, screen);
}

void LineEditor::erase(std::size_t from, std::size_t to, Screen& screen) {
  std::memmove(line_.data() + from, line_.data() + to, length_ - to);
  length_ -= to - from;
  move_to(from, screen);
}

void LineEditor::finish_line(Screen& screen) {
  // A line end as the program's other output writes it: the terminal's
  // output processing makes it what the screen needs (CR LF, as a rule).
  screen.put("\n");
  remember();
}

// Keeps the finished line among the lines typed, unless it is empty or the
// newest already.
void LineEditor::remember() {
  if (length_ == 0) return;
  // The newest line, from after the NUL before the last one.
  std::size_t newest = history_length_ == 0 ? 0 : history_length_ - 1;
  while (newest > 0 && history_[newest - 1] != '\0') --newest;
  if (history_length_ > 0 && history_length_ - 1 - newest == length_ &&
      std::equal(line_.begin(), line_.begin() + static_cast<std::ptrdiff_t>(length_),
                 history_.begin() + static_cast<std::ptrdiff_t>(newest))) {
    return;
  }
  // The oldest lines make room; a line always fits, being shorter than the
  // room for all of them.
  static_assert(EDIT_LINE_CAP + 1 < HISTORY_BYTES);
  while (history_length_ + length_ + 1 > history_.size()) {
    const auto end = std::find(history_.begin(),
                               history_.begin() + static_cast<std::ptrdiff_t>(history_length_), '\0');
    const auto dropped = static_cast<std::size_t>(end - history_.begin()) + 1;
    std::memmove(history_.data(), history_.data() + dropped, history_length_ - dropped);
    history_length_ -= dropped;
  }
  std::copy_n(line_.begin(), length_, history_.begin() + static_cast<std::ptrdiff_t>(history_length_));
  history_length_ += length_;
  history_[history_length_++] = '\0';
}

// Shows the line typed direction steps older (1) or newer (-1) than the one
// shown, if there is one; the line being typed is kept aside meanwhile.
void LineEditor::recall(int direction, Screen& screen) {
  std::size_t lines = 0;
  for (std::size_t i = 0; i < history_length_; ++i) lines += history_[i] == '\0' ? 1 : 0;
  if (direction > 0 && recalled_ == lines) return;
  if (direction < 0 && recalled_ == 0) return;
  if (recalled_ == 0) {
    std::copy_n(line_.begin(), length_, draft_.begin());
    draft_length_ = length_;
  }
  recalled_ = direction > 0 ? recalled_ + 1 : recalled_ - 1;
  if (recalled_ == 0) {
    std::copy_n(draft_.begin(), draft_length_, line_.begin());
    length_ = draft_length_;
  } else {
    // The recalled_-th line from the newest: its end is the recalled_-th
    // NUL from the back.
    std::size_t end = history_length_ - 1;
    for (std::size_t k = 1; k < recalled_; ++k) {
      --end;
      while (history_[end] != '\0') --end;
    }
    std::size_t start = end;
    while (start > 0 && history_[start - 1] != '\0') --start;
    length_ = end - start;
    std::copy_n(history_.begin() + static_cast<std::ptrdiff_t>(start), length_, line_.begin());
  }
  first_shown_ = 0;
  move_to(length_, screen);
}

// Handles a byte outside an escape sequence.
EditStep LineEditor::key(unsigned char byte, Screen& screen) {
  switch (byte) {
    case RETURN:
    case LINE_FEED:
      finish_line(screen);
      return EditStep::line_done;
    case CTRL_D:
      if (length_ == 0) return EditStep::end_of_input;
      if (cursor_ < length_) erase(cursor_, next_character(cursor_), screen);
      return EditStep::editing;
    case DELETE:
    case CTRL_H:
      if (cursor_ > 0) erase(previous_character(cursor_), cursor_, screen);
      return EditStep::editing;
    case CTRL_A:
      move_to(0, screen);
      return EditStep::editing;
    case CTRL_E:
      move_to(length_, screen);
      return EditStep::editing;
    case CTRL_B:
      move_to(previous_character(cursor_), screen);
      return EditStep::editing;
    case CTRL_F:
      move_to(next_character(cursor_), screen);
      return EditStep::editing;
    case CTRL_K:
      erase(cursor_, length_, screen);
      return EditStep::editing;
    case CTRL_U:
      erase(0, cursor_, screen);
      return EditStep::editing;
    case CTRL_W: {
      // The word before the cursor, and the blanks after it.
      std::size_t start = cursor_;
      while (start > 0 && (line_[start - 1] == ' ' || line_[start - 1] == '\t')) --start;
      while (start > 0 && line_[start - 1] != ' ' && line_[start - 1] != '\t') --start;
      erase(start, cursor_, screen);
      return EditStep::editing;
    }
    case CTRL_L:
      move_to(cursor_, screen);
      return EditStep::editing;
    case CTRL_P:
      recall(1, screen);
      return EditStep::editing;
    case CTRL_N:
      recall(-1, screen);
      return EditStep::editing;
    case ESCAPE:
      escape_ = Escape::escape;
      return EditStep::editing;
    case TAB:
      insert(byte, screen);
      return EditStep::editing;
    default:
      // Other control bytes do nothing; the rest is text.
      if (byte >= 0x20) insert(byte, screen);
      return EditStep::editing;
  }
}

// The final byte of ESC [ ... or ESC O ...: the arrows, Home, End and
// Delete in the forms terminals send them.
EditStep LineEditor::escape_final(unsigned char final_byte, Screen& screen) {
  switch (final_byte) {
    case 'A':
      recall(1, screen);
      break;
    case 'B':
      recall(-1, screen);
      break;
    case 'C':
      move_to(next_character(cursor_), screen);
      break;
    case 'D':
      move_to(previous_character(cursor_), screen);
      break;
    case 'H':
      move_to(0, screen);
      break;
    case 'F':
      move_to(length_, screen);
      break;
    case '~':
      // ESC [ 1 ~ and 7 ~ Home, 4 ~ and 8 ~ End, 3 ~ Delete.
      if (csi_parameter_ == 1 || csi_parameter_ == 7) move_to(0, screen);
      if (csi_parameter_ == 4 || csi_parameter_ == 8) move_to(length_, screen);
      if (csi_parameter_ == 3 && cursor_ < length_) erase(cursor_, next_character(cursor_), screen);
      break;
    default:
      break;  // a key this editor does not take: nothing
  }
  return EditStep::editing;
}

EditStep LineEditor::feed(unsigned char byte, Screen& screen) {
  switch (escape_) {
    case Escape::none:
      return key(byte, screen);
    case Escape::escape:
      escape_ = byte == '[' ? Escape::csi : byte == 'O' ? Escape::ss3 : Escape::none;
      csi_parameter_ = 0;
      csi_separated_ = false;
      return EditStep::editing;
    case Escape::ss3:
      escape_ = Escape::none;
      return escape_final(byte, screen);
    case Escape::csi:
      // Parameters (digits, ';' between them; the first one counts) until
      // a final byte from 0x40 to 0x7E.
      if (byte >= '0' && byte <= '9') {
        if (!csi_separated_) {
          csi_parameter_ = std::min<std::uint32_t>(csi_parameter_ * 10 + (byte - '0'), 1000);
        }
        return EditStep::editing;
      }
      if (byte == ';') {
        csi_separated_ = true;
        return EditStep::editing;
      }
      if (byte >= 0x40 && byte <= 0x7E) {
        escape_ = Escape::none;
        return escape_final(byte, screen);
      }
      if (byte < 0x20 || byte > 0x7E) escape_ = Escape::none;  // not a sequence after all
      return EditStep::editing;
  }
  return EditStep::editing;
}

}  // namespace lcm

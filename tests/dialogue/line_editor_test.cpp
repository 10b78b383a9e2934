// SPDX-License-Identifier: MIT
// The line editor, key by key: what the reader gets (the edited line) and
// what a person sees, by a small model of a terminal line that follows the
// editor's bytes (carriage return, text, erase to the end, cursor forward).
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "dialogue/line_editor.hpp"

namespace lcm {
namespace {

// A terminal line of some width: the text on it and the cursor's column,
// after the bytes of the editor, which uses "\r", printable bytes, "\x1b[K"
// (erase to the end), "\x1b[nC" (n columns forward), "\n" and the bell.
struct TerminalLine {
  std::string text;
  std::size_t cursor = 0;
  std::vector<std::string> finished;  // the lines above, ended by "\n"

  void apply(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const char byte = bytes[i];
      if (byte == '\r') {
        cursor = 0;
      } else if (byte == '\n') {
        finished.push_back(text);
        text.clear();
        cursor = 0;
      } else if (byte == '\a') {
        // the bell: nothing to see
      } else if (byte == '\x1b') {
        ASSERT_LT(i + 1, bytes.size());
        ASSERT_EQ(bytes[i + 1], '[');
        std::size_t j = i + 2;
        std::size_t count = 0;
        bool digits = false;
        while (j < bytes.size() && bytes[j] >= '0' && bytes[j] <= '9') {
          count = count * 10 + static_cast<std::size_t>(bytes[j] - '0');
          digits = true;
          ++j;
        }
        ASSERT_LT(j, bytes.size());
        if (bytes[j] == 'K') {
          text.resize(std::min(text.size(), cursor));
        } else if (bytes[j] == 'C') {
          cursor += digits ? count : 1;
        } else {
          FAIL() << "a sequence the model does not know: " << bytes.substr(i, j - i + 1);
        }
        i = j;
      } else {
        if (cursor < text.size()) {
          text[cursor] = byte;
        } else {
          text.resize(cursor, ' ');
          text.push_back(byte);
        }
        ++cursor;
      }
    }
  }
};

// An editor with its terminal: types keys, keeps what the screen shows.
class Editing {
 public:
  explicit Editing(std::size_t columns = 80) : columns_(columns) { editor_.start_line(columns); }

  // Types keys; returns the step of the last.
  EditStep type(std::string_view keys) {
    EditStep step = EditStep::editing;
    for (const char key : keys) {
      Screen screen;
      step = editor_.feed(static_cast<unsigned char>(key), screen);
      terminal_.apply(std::string_view(screen.bytes.data(), screen.length));
      if (step != EditStep::editing) break;
    }
    return step;
  }

  // Types keys that end a line; returns the line the reader gets.
  std::string enter(std::string_view keys) {
    EXPECT_EQ(type(keys), EditStep::line_done);
    const std::span<const char> line = editor_.line();
    std::string text(line.begin(), line.end());
    editor_.start_line(columns_);
    return text;
  }

  const TerminalLine& terminal() const { return terminal_; }
  LineEditor& editor() { return editor_; }

 private:
  std::size_t columns_;
  LineEditor editor_;
  TerminalLine terminal_;
};

constexpr char LEFT[] = "\x1b[D";
constexpr char RIGHT[] = "\x1b[C";
constexpr char UP[] = "\x1b[A";
constexpr char DOWN[] = "\x1b[B";

std::string keys(std::initializer_list<std::string_view> parts) {
  std::string joined;
  for (const std::string_view part : parts) joined += part;
  return joined;
}

TEST(LineEditor, EachKeyEditsTheLineAsShown) {
  struct Case {
    const char* name;
    std::string keys;
    std::string line;
  };
  const Case cases[] = {
      {"typing", "12,18\r", "12,18"},
      {"the line feed ends it too", "12,18\n", "12,18"},
      {"left twice, then a digit", keys({"12,1", LEFT, LEFT, "3\r"}), "123,1"},
      {"right after left", keys({"12,18", LEFT, LEFT, RIGHT, "5\r"}), "12,158"},
      {"home and end, as CSI", keys({"2,3", "\x1b[H", "1", "\x1b[F", "4\r"}), "12,34"},
      {"home and end, as SS3", keys({"2,3", "\x1bOH", "1", "\x1bOF", "4\r"}), "12,34"},
      {"home and end, as ~", keys({"2,3", "\x1b[1~", "1", "\x1b[4~", "4\r"}), "12,34"},
      {"Ctrl-A and Ctrl-E", "2,3\x01" "1\x05" "4\r", "12,34"},
      {"backspace", "12,189\x7f\r", "12,18"},
      {"Ctrl-H", "12,189\x08\r", "12,18"},
      {"delete under the cursor", keys({"12,1x8", LEFT, LEFT, "\x1b[3~\r"}), "12,18"},
      {"Ctrl-D within a line deletes", keys({"12,1x8", LEFT, LEFT, "\x04\r"}), "12,18"},
      {"Ctrl-K kills to the end", keys({"12,18 junk", LEFT, LEFT, LEFT, LEFT, LEFT, "\x0b\r"}),
       "12,18"},
      {"Ctrl-U kills to the start", keys({"junk 12,18", "\x01", RIGHT, RIGHT, RIGHT, RIGHT, RIGHT,
                                          "\x15\r"}),
       "12,18"},
      {"Ctrl-W takes the word before", "12,18 junk\x17\x17" "12,18\r", "12,18"},
      {"backspace at the start does nothing", "\x7f" "5,6\r", "5,6"},
      {"left at the start, right at the end", keys({LEFT, "5,6", RIGHT, "\r"}), "5,6"},
      {"other control keys do nothing", "5\x07,\x13" "6\r", "5,6"},
      {"a sequence with parameters", keys({"5,6", "\x1b[1;5D", "7\r"}), "5,76"},
      {"a tab stays a tab", "5,\t6\r", "5,\t6"},
      {"a UTF-8 character moves as one", keys({"5\xc3\xa9", LEFT, "6\r"}), "56\xc3\xa9"},
  };
  for (const Case& c : cases) {
    Editing editing;
    EXPECT_EQ(editing.enter(c.keys), c.line) << c.name;
    // What the person saw is what the reader got (a tab shown as a blank).
    std::string seen = c.line;
    for (char& byte : seen) byte = byte == '\t' ? ' ' : byte;
    ASSERT_EQ(editing.terminal().finished.size(), 1U) << c.name;
    EXPECT_EQ(editing.terminal().finished[0], seen) << c.name;
  }
}

// Typing at the end of a line that fits shows each byte alone, as the
// terminal's own echo would.
TEST(LineEditor, TypingAtTheEndEchoesTheBytes) {
  LineEditor editor;
  editor.start_line(80);
  std::string shown;
  for (const char key : std::string_view("3,50000\r")) {
    Screen screen;
    editor.feed(static_cast<unsigned char>(key), screen);
    shown.append(screen.bytes.data(), screen.length);
  }
  EXPECT_EQ(shown, "3,50000\n");
}

TEST(LineEditor, CtrlDOnAnEmptyLineEndsTheInput) {
  Editing editing;
  EXPECT_EQ(editing.type("\x04"), EditStep::end_of_input);
  Editing after_edits;
  EXPECT_EQ(after_edits.type("5\x7f\x04"), EditStep::end_of_input);
}

TEST(LineEditor, UpAndDownRecallTheLinesTyped) {
  Editing editing;
  EXPECT_EQ(editing.enter("12,18\r"), "12,18");
  EXPECT_EQ(editing.enter("3,50000\r"), "3,50000");
  EXPECT_EQ(editing.enter("3,50000\r"), "3,50000");  // the same twice: kept once
  EXPECT_EQ(editing.enter(keys({UP, "\r"})), "3,50000");
  EXPECT_EQ(editing.enter(keys({UP, UP, "\r"})), "12,18");
  EXPECT_EQ(editing.enter(keys({UP, UP, UP, UP, "\r"})), "12,18");  // no older one
  // Down comes back to the line being typed, kept meanwhile.
  EXPECT_EQ(editing.enter(keys({"7,", UP, UP, DOWN, DOWN, "8\r"})), "7,8");
  // A recalled line edited before Enter; Ctrl-P and Ctrl-N as Up and Down.
  EXPECT_EQ(editing.enter(keys({UP, "\x7f" "9\r"})), "7,9");
  EXPECT_EQ(editing.enter("\x10\x10\x0e\r"), "7,9");
}

TEST(LineEditor, TheOldestLinesMakeRoom) {
  Editing editing;
  // More lines than the history holds: the newest are still there.
  const std::string line(1000, '7');
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(editing.enter(line + std::to_string(i) + "\r"), line + std::to_string(i));
  }
  EXPECT_EQ(editing.enter(keys({UP, "\r"})), line + "99");  // kept once
  EXPECT_EQ(editing.enter(keys({UP, UP, "\r"})), line + "98");
  // As far back as Up goes: not the first line any more.
  std::string ups;
  for (int i = 0; i < 100; ++i) ups += UP;
  const std::string oldest = editing.enter(ups + "\r");
  EXPECT_NE(oldest, line + "0");
  EXPECT_GT(oldest.size(), line.size());
}

TEST(LineEditor, ALineAsLongAsTheTerminalsScrolls) {
  Editing editing(20);
  const std::string digits = "1234567890123456789012345678901234567890";
  EXPECT_EQ(editing.type(digits), EditStep::editing);
  // The window ends at the cursor, one column short of the width.
  EXPECT_LT(editing.terminal().text.size(), 20U);
  EXPECT_EQ(editing.terminal().text, digits.substr(digits.size() - editing.terminal().text.size()));
  // Home shows the start again.
  editing.type("\x01");
  EXPECT_EQ(editing.terminal().text.substr(0, 5), "12345");
  EXPECT_EQ(editing.terminal().cursor, 0U);
  EXPECT_EQ(editing.enter("\r"), digits);
}

TEST(LineEditor, AFullLineRefusesMore) {
  Editing editing;
  const std::string full(EDIT_LINE_CAP, '1');
  editing.type(full);
  EXPECT_EQ(editing.enter("2\r"), full);
}

}  // namespace
}  // namespace lcm

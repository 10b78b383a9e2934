// SPDX-License-Identifier: MIT
// Buffered byte input and output for the dialogue, over sources and sinks that
// the caller injects: the program hands in its standard streams, tests and the
// fuzzer hand in memory.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "lcm_config.hpp"

namespace lcm {

// Where input bytes come from.
struct ByteSource {
  // Returns: the number of bytes stored at the start of into (> 0), 0 at the
  // end of input, or minus an errno value on failure. May block.
  std::ptrdiff_t (*read)(void* context, std::span<char> into);
  void* context;
  // Returns: true when a read would return at once (bytes, the end or a
  // failure); false when it might wait. None: it might always wait.
  bool (*ready)(void* context) = nullptr;
};

// Returns: whether a read of source would return without waiting.
inline bool ready(ByteSource source) {
  return source.ready != nullptr && source.ready(source.context);
}

// Where output bytes go.
struct ByteSink {
  // Returns: 0 once every byte is written, else an errno value.
  int (*write)(void* context, std::span<const char> bytes);
  void* context;
};

// The process's standard input, output and error streams, as raw bytes: no
// line-end translation on any platform. A stream that is non-blocking is
// waited on rather than failed; a write that takes nothing fails with EIO.
ByteSource standard_input();
ByteSink standard_output();
ByteSink standard_error();

// Where progress of long work may be shown: a sink that a person watches
// (standard error when it is a terminal), a clock in milliseconds from any
// fixed point, the sink's width in columns (0: unknown), and whether it is
// the terminal itself, where a ticker may draw (dialogue/terminal.hpp). No
// sink (write null) where nobody would see it.
struct ProgressSink {
  ByteSink sink{nullptr, nullptr};
  std::uint64_t (*milliseconds)() = nullptr;
  std::size_t columns = 0;
  bool ticks = false;
};

// Returns: standard error with a steady clock when it is a terminal, else
// no sink.
ProgressSink standard_progress();

// A file opened for reading, as a source: what --batch reads its FILE
// operands through. The platform's opens and closes real files; tests give
// their own.
struct FileOpener {
  // Returns: 0 with source set and handle holding what close needs, or an
  // errno value.
  int (*open)(void* context, const char* path, ByteSource& source, std::intptr_t& handle);
  void (*close)(void* context, std::intptr_t handle);
  void* context;
};

// Returns: the platform's files, read as raw bytes.
FileOpener standard_files();

// Returns: milliseconds of a steady clock, from any fixed point: the
// system's own (std::chrono's would tie the program to the C++ runtime
// library, which it otherwise does without).
std::uint64_t steady_milliseconds();

// Returns: nanoseconds of the same kind of clock, for timing work of
// microseconds.
std::uint64_t steady_nanoseconds();

// The echo of a pair, the contract between the pair reader and the printer:
// a number's decimal form as it stood in the input, which the printer copies
// in one move of ECHO_COPY bytes instead of forming the digits again, then
// keeps size of them. The reader gives a text only for a number written
// without sign or leading zero, and only where ECHO_COPY bytes from data lie
// within its block; data points into that block, so a text stays valid until
// the reader's next read. Empty (size 0) where the input did not hold the
// number in that form: the printer then forms the digits.
inline constexpr std::size_t ECHO_COPY = 16;
struct NumberText {
  const char* data = nullptr;
  std::size_t size = 0;
};

// The texts of a pair's two numbers.
struct PairText {
  NumberText first;
  NumberText second;
};

// Bytes read or written per call of a source or sink: 64 KB, or in fuzz
// builds 1 KB (LCM_STREAM_BLOCK), so that short inputs cross block edges
// often.
inline constexpr std::size_t STREAM_BLOCK = LCM_STREAM_BLOCK;
inline constexpr std::size_t OUTPUT_BLOCK = STREAM_BLOCK;
inline constexpr std::size_t INPUT_BLOCK = STREAM_BLOCK;

// Output collected in one block and handed to the sink when full or flushed.
// After the first failure of the sink, error holds its errno value and all
// later output is dropped.
struct Writer {
  // The block is left uninitialised: only bytes already written are read.
  explicit Writer(ByteSink to) : sink(to) {}
  ByteSink sink;
  int error = 0;
  std::size_t length = 0;
  std::array<char, OUTPUT_BLOCK> buffer;
};

// The rare path of put, out of line: flushing when the block is full.
void put_after_flush(Writer& out, std::string_view text);

// Appends text to out.
inline void put(Writer& out, std::string_view text) {
  if (text.size() <= out.buffer.size() - out.length) {
    std::copy(text.begin(), text.end(), out.buffer.begin() + out.length);
    out.length += text.size();
  } else {
    put_after_flush(out, text);
  }
}

// The rare path of reserve, out of line: flushing to make room.
char* reserve_after_flush(Writer& out);

// Returns: where to write up to size bytes at the end of out's block, which
// has that much room (it is flushed first when it has not). Bytes written
// there count once committed. After a failure of the sink they are dropped
// as all other output is.
// Preconditions: size <= OUTPUT_BLOCK.
inline char* reserve(Writer& out, std::size_t size) {
  if (out.buffer.size() - out.length >= size) {
    return out.buffer.data() + out.length;
  }
  return reserve_after_flush(out);
}

// Adds the bytes written from reserve's pointer up to end to the output.
// Preconditions: end lies within the room that the last reserve gave.
inline void commit(Writer& out, const char* end) {
  out.length = static_cast<std::size_t>(end - out.buffer.data());
}

// Hands everything collected so far to the sink.
// Returns: true when all output so far has reached the sink.
bool flush(Writer& out);

// Whether a Reader goes on reading, and if not, why.
enum class InputState {
  open,           // more input may come
  ended,          // the source reported the end of input
  read_failed,    // the source failed; Reader::error holds its errno value
  output_failed,  // pending output could not be written: nobody would see
                  // the answers to more input
};

// Input read in blocks. Before it asks its source for more, which may block,
// it flushes pending_output so that a person or a program waiting on the other
// side sees every prompt and answer written so far.
struct Reader {
  // The block is left uninitialised: only bytes already read are looked at.
  explicit Reader(ByteSource from, Writer* pending = nullptr)
      : source(from), pending_output(pending) {}
  ByteSource source;
  Writer* pending_output;
  InputState state = InputState::open;
  int error = 0;  // errno value of a failed read
  // The number of the line being read, counted from 1: one more than the
  // line ends consumed so far, which the pair reader counts as it consumes
  // them.
  std::size_t line = 1;
  std::size_t position = 0;
  std::size_t length = 0;
  std::array<char, INPUT_BLOCK> buffer;
};

// Returns: whether in stopped reading on a failure rather than at the end.
inline bool failed(const Reader& in) {
  return in.state == InputState::read_failed || in.state == InputState::output_failed;
}

// Returns: a source that hands out text and then reports the end of input,
// or the failure end_error (an errno value) where that is set. text must
// outlive the source; position is where the next read starts.
struct TextSource {
  std::string_view text;
  std::size_t position = 0;
  int end_error = 0;
};
ByteSource source_of_text(TextSource& source);

inline constexpr int END_OF_INPUT = -1;

// The rare path of peek, out of line: asking the source for more input.
int peek_after_refill(Reader& in);

// Returns: the next input byte (0 to 255) without consuming it, or
// END_OF_INPUT once in.state is no longer open: at the end of input, after a
// read error, or once pending output can no longer be written.
inline int peek(Reader& in) {
  if (in.position < in.length) {
    return static_cast<unsigned char>(in.buffer[in.position]);
  }
  return peek_after_refill(in);
}

// Consumes the byte that peek returned. Precondition: peek(in) != END_OF_INPUT.
inline void advance(Reader& in) { ++in.position; }

}  // namespace lcm

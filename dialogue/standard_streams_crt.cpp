// SPDX-License-Identifier: MIT
// The standard streams through the C runtime's descriptor I/O, where there are
// no POSIX descriptors (Windows).
#include <fcntl.h>
#include <io.h>
// The system's clock only: without min and max as macros, which would
// break std::min below.
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "dialogue/streams.hpp"
#include "dialogue/terminal.hpp"

namespace lcm {
namespace {

// The runtime reports some system errors as EINVAL; the system's own code
// (_doserrno, cleared before each call) names them better. Values from the
// Windows API's winerror.h.
int last_error() {
  switch (_doserrno) {
    case 109:  // ERROR_BROKEN_PIPE
    case 232:  // ERROR_NO_DATA: the reading end of the pipe is closed
    case 233:  // ERROR_PIPE_NOT_CONNECTED: the same, as wine reports it
      return EPIPE;
    case 39:   // ERROR_HANDLE_DISK_FULL
    case 112:  // ERROR_DISK_FULL
      return ENOSPC;
    case 6:  // ERROR_INVALID_HANDLE
      return EBADF;
    default:
      return errno;
  }
}

// Largest request the runtime takes in one call.
constexpr std::size_t LARGEST_REQUEST = INT_MAX;

template <int descriptor>
std::ptrdiff_t read_from(void*, std::span<char> into) {
  const auto size = static_cast<unsigned>(std::min(into.size(), LARGEST_REQUEST));
  for (;;) {
    _doserrno = 0;
    const int got = ::_read(descriptor, into.data(), size);
    if (got >= 0) return got;
    if (errno != EINTR) return -last_error();
  }
}

template <int descriptor>
int write_to(void*, std::span<const char> bytes) {
  bool asked_again = false;
  while (!bytes.empty()) {
    const auto size = static_cast<unsigned>(std::min(bytes.size(), LARGEST_REQUEST));
    _doserrno = 0;
    const int wrote = ::_write(descriptor, bytes.data(), size);
    if (wrote > 0) {
      bytes = bytes.subspan(static_cast<std::size_t>(wrote));
      continue;
    }
    // Nothing taken and no reason given: asking again would spin forever.
    if (wrote == 0) return EIO;
    if (errno == EINTR) continue;
    // A refusal with no system error behind it (wine gives one when the
    // reader of a pipe has just gone) is asked once more: the second answer
    // names the cause.
    if (_doserrno == 0 && !asked_again) {
      asked_again = true;
      continue;
    }
    return last_error();
  }
  return 0;
}

// Whether a read of descriptor would return at once: always for a file on
// disk, for a pipe when it holds bytes or has been closed, never for the
// console, where a person may not have typed yet.
bool descriptor_ready(int descriptor) {
  const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor));
  if (handle == INVALID_HANDLE_VALUE) return true;  // the read fails at once
  switch (::GetFileType(handle)) {
    case FILE_TYPE_DISK:
      return true;
    case FILE_TYPE_PIPE: {
      DWORD available = 0;
      if (::PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr) == 0) return true;
      return available > 0;
    }
    default:
      return false;
  }
}

bool file_ready(void* context) {
  return descriptor_ready(static_cast<int>(reinterpret_cast<std::intptr_t>(context)));
}

// A file's descriptor travels in the source's context.
std::ptrdiff_t read_file(void* context, std::span<char> into) {
  const int descriptor = static_cast<int>(reinterpret_cast<std::intptr_t>(context));
  const auto size = static_cast<unsigned>(std::min(into.size(), LARGEST_REQUEST));
  for (;;) {
    _doserrno = 0;
    const int got = ::_read(descriptor, into.data(), size);
    if (got >= 0) return got;
    if (errno != EINTR) return -last_error();
  }
}

int open_file(void*, const char* path, ByteSource& source, std::intptr_t& handle) {
  _doserrno = 0;
  const int descriptor = ::_open(path, _O_RDONLY | _O_BINARY);
  if (descriptor < 0) return last_error();
  handle = descriptor;
  source = {read_file, reinterpret_cast<void*>(handle), file_ready};
  return 0;
}

void close_file(void*, std::intptr_t handle) { ::_close(static_cast<int>(handle)); }

// Binary mode: no CR added before each line end, none taken from CR LF, and
// 0x1A is a byte like any other rather than the end of input.
template <int descriptor>
void binary_mode() {
  ::_setmode(descriptor, _O_BINARY);  // fails only for a closed stream, which I/O then reports
}

}  // namespace

ByteSource standard_input() {
  binary_mode<0>();
  return {read_from<0>, nullptr, [](void*) { return descriptor_ready(0); }};
}

ByteSink standard_output() {
  binary_mode<1>();
  return {write_to<1>, nullptr};
}

ByteSink standard_error() {
  binary_mode<2>();
  return {write_to<2>, nullptr};
}

std::uint64_t steady_milliseconds() { return ::GetTickCount64(); }

std::uint64_t steady_nanoseconds() {
  // The performance counter's ticks, split so that the product cannot
  // overflow: whole seconds, then the rest.
  LARGE_INTEGER ticks{};
  LARGE_INTEGER frequency{};
  if (::QueryPerformanceCounter(&ticks) == 0 || ::QueryPerformanceFrequency(&frequency) == 0 ||
      frequency.QuadPart <= 0) {
    return 0;
  }
  const auto count = static_cast<std::uint64_t>(ticks.QuadPart);
  const auto per_second = static_cast<std::uint64_t>(frequency.QuadPart);
  return count / per_second * 1000000000 + count % per_second * 1000000000 / per_second;
}

ProgressSink standard_progress() {
  if (::_isatty(2) == 0) return {};
  return {standard_error(), steady_milliseconds, error_columns(), true};
}

FileOpener standard_files() { return {open_file, close_file, nullptr}; }

}  // namespace lcm

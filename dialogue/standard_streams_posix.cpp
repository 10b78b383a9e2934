// SPDX-License-Identifier: MIT
// The standard streams where the system has POSIX descriptors and poll.
#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <span>

#include "dialogue/streams.hpp"
#include "dialogue/terminal.hpp"

namespace lcm {
namespace {

// A stream left non-blocking (by a parent process, or a terminal shared with
// one) answers EAGAIN instead of waiting; wait here until it is ready.
// Returns: 0, or the errno value of a failed wait.
int wait_until_ready(int descriptor, short events) {
  pollfd watch{descriptor, events, 0};
  for (;;) {
    // Readiness, a hang-up or an error all end the wait: the next read or
    // write tells which.
    if (::poll(&watch, 1, -1) >= 0) return 0;
    if (errno != EINTR) return errno;
  }
}

bool must_wait(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

std::ptrdiff_t read_descriptor(int descriptor, std::span<char> into) {
  for (;;) {
    const ssize_t got = ::read(descriptor, into.data(), into.size());
    if (got >= 0) return got;
    const int error = errno;
    if (error == EINTR) continue;
    if (!must_wait(error)) return -error;
    if (const int failed = wait_until_ready(descriptor, POLLIN)) return -failed;
  }
}

int write_descriptor(int descriptor, std::span<const char> bytes) {
  while (!bytes.empty()) {
    const ssize_t wrote = ::write(descriptor, bytes.data(), bytes.size());
    if (wrote > 0) {
      bytes = bytes.subspan(static_cast<std::size_t>(wrote));
      continue;
    }
    // Nothing taken and no reason given: asking again would spin forever.
    if (wrote == 0) return EIO;
    const int error = errno;
    if (error == EINTR) continue;
    if (!must_wait(error)) return error;
    if (const int failed = wait_until_ready(descriptor, POLLOUT)) return failed;
  }
  return 0;
}

// Whether a read of descriptor would return at once: poll says so for
// bytes waiting, the end, a hang-up or an error alike, and always for a
// regular file.
bool descriptor_ready(int descriptor) {
  pollfd watch{descriptor, POLLIN, 0};
  for (;;) {
    const int ready = ::poll(&watch, 1, 0);
    if (ready >= 0) return ready > 0;
    if (errno != EINTR) return true;  // the read will say what is wrong
  }
}

// Whether a file's next read would return at once; its descriptor is the
// source's context.
bool file_ready(void* context) {
  return descriptor_ready(static_cast<int>(reinterpret_cast<std::intptr_t>(context)));
}

template <int descriptor>
std::ptrdiff_t read_from(void*, std::span<char> into) {
  return read_descriptor(descriptor, into);
}

template <int descriptor>
int write_to(void*, std::span<const char> bytes) {
  return write_descriptor(descriptor, bytes);
}

// A file's descriptor travels in the source's context.
std::ptrdiff_t read_file(void* context, std::span<char> into) {
  return read_descriptor(static_cast<int>(reinterpret_cast<std::intptr_t>(context)), into);
}

int open_file(void*, const char* path, ByteSource& source, std::intptr_t& handle) {
  int descriptor = -1;
  do {
    descriptor = ::open(path, O_RDONLY);
  } while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0) return errno;
  handle = descriptor;
  source = {read_file, reinterpret_cast<void*>(handle), file_ready};
  return 0;
}

void close_file(void*, std::intptr_t handle) { ::close(static_cast<int>(handle)); }

}  // namespace

ByteSource standard_input() {
  return {read_from<STDIN_FILENO>, nullptr, [](void*) { return descriptor_ready(STDIN_FILENO); }};
}
ByteSink standard_output() { return {write_to<STDOUT_FILENO>, nullptr}; }
ByteSink standard_error() { return {write_to<STDERR_FILENO>, nullptr}; }

std::uint64_t steady_milliseconds() {
  timespec now{};
  if (::clock_gettime(CLOCK_MONOTONIC, &now) != 0) return 0;
  return static_cast<std::uint64_t>(now.tv_sec) * 1000 +
         static_cast<std::uint64_t>(now.tv_nsec) / 1000000;
}

std::uint64_t steady_nanoseconds() {
  timespec now{};
  if (::clock_gettime(CLOCK_MONOTONIC, &now) != 0) return 0;
  return static_cast<std::uint64_t>(now.tv_sec) * 1000000000 +
         static_cast<std::uint64_t>(now.tv_nsec);
}

ProgressSink standard_progress() {
  if (::isatty(STDERR_FILENO) != 1) return {};
  return {standard_error(), steady_milliseconds, error_columns(), true};
}

FileOpener standard_files() { return {open_file, close_file, nullptr}; }

}  // namespace lcm

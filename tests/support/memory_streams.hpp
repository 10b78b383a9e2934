// SPDX-License-Identifier: MIT
// In-memory sources and sinks for driving the dialogue in-process.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dialogue/streams.hpp"

namespace lcm::testing {

// Collects everything written; can be told to fail, from the start or once
// a write would take it past fail_after bytes.
struct MemorySink {
  std::string written{};
  int fail_with = 0;  // errno value returned by every write once set
  int writes = 0;
  std::size_t fail_after = static_cast<std::size_t>(-1);
  int fail_later_with = 0;  // what fail_with becomes past fail_after
};

inline ByteSink sink_of(MemorySink& sink) {
  return {[](void* context, std::span<const char> bytes) {
            auto& self = *static_cast<MemorySink*>(context);
            ++self.writes;
            if (self.fail_with == 0 && self.written.size() + bytes.size() > self.fail_after) {
              self.fail_with = self.fail_later_with;
            }
            if (self.fail_with != 0) return self.fail_with;
            self.written.append(bytes.data(), bytes.size());
            return 0;
          },
          &sink};
}

// Hands out data in pieces of at most chunk bytes, then reports the end of
// input, or fail_with (an errno value) when that is set. Records what the
// observed sink held at each read, to show what a waiting peer would see.
// Its reads might wait, as a pipe's, unless never_waits, as a file's.
struct MemorySource {
  std::string_view data{};
  std::size_t chunk = static_cast<std::size_t>(-1);
  int fail_with = 0;
  bool never_waits = false;
  const MemorySink* observed = nullptr;
  std::vector<std::string> seen_at_read{};
  std::size_t position = 0;
  int reads = 0;
};

inline ByteSource source_of(MemorySource& source) {
  return {[](void* context, std::span<char> into) -> std::ptrdiff_t {
            auto& self = *static_cast<MemorySource*>(context);
            ++self.reads;
            if (self.observed != nullptr) {
              self.seen_at_read.push_back(self.observed->written);
            }
            const std::size_t left = self.data.size() - self.position;
            if (left == 0) return self.fail_with != 0 ? -self.fail_with : 0;
            const std::size_t n = std::min({left, self.chunk, into.size()});
            std::copy_n(self.data.data() + self.position, n, into.data());
            self.position += n;
            return static_cast<std::ptrdiff_t>(n);
          },
          &source,
          [](void* context) { return static_cast<const MemorySource*>(context)->never_waits; }};
}

// Files for --batch: each name with its text, or with the errno value that
// opening it fails with, or that reading it fails with after its text.
struct MemoryFile {
  std::string text;
  int open_error = 0;
  int read_error = 0;
  std::size_t chunk = static_cast<std::size_t>(-1);
};
struct MemoryFiles {
  std::map<std::string, MemoryFile> files;
  std::vector<std::unique_ptr<MemorySource>> opened{};
  int closed = 0;
};

inline FileOpener opener_of(MemoryFiles& files) {
  return {[](void* context, const char* path, ByteSource& source, std::intptr_t& handle) {
            auto& self = *static_cast<MemoryFiles*>(context);
            const auto found = self.files.find(path);
            if (found == self.files.end()) return ENOENT;
            if (found->second.open_error != 0) return found->second.open_error;
            self.opened.push_back(std::make_unique<MemorySource>(
                MemorySource{.data = found->second.text,
                             .chunk = found->second.chunk,
                             .fail_with = found->second.read_error}));
            source = source_of(*self.opened.back());
            handle = static_cast<std::intptr_t>(self.opened.size());
            return 0;
          },
          [](void* context, std::intptr_t) { ++static_cast<MemoryFiles*>(context)->closed; },
          &files};
}

}  // namespace lcm::testing

// SPDX-License-Identifier: MIT
// A growable array on the C heap, for the code of lists, whose sizes only the
// input knows. Not std::vector: that would link the C++ runtime library, whose
// loading alone raised the program's resident memory on Linux from 1.1 MB to
// 2.7 MB for every run, pairs included; the C library is loaded anyway.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <type_traits>
#include <utility>

#include "base/check.hpp"

namespace lcm {

// Ends the process when memory runs out: lists are capped, so this takes a
// machine that cannot spare a few tens of megabytes.
[[noreturn]] inline void out_of_memory() {
  std::fputs("lcm: out of memory\n", stderr);
  std::_Exit(1);
}

template <typename T>
class Buffer {
  static_assert(std::is_trivially_copyable_v<T>, "elements are moved by memcpy");

 public:
  Buffer() = default;
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;
  Buffer(Buffer&& other) noexcept { swap(other); }
  Buffer& operator=(Buffer&& other) noexcept {
    swap(other);
    return *this;
  }
  ~Buffer() { std::free(items_); }

  void swap(Buffer& other) noexcept {
    std::swap(items_, other.items_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
  }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T* data() { return items_; }
  const T* data() const { return items_; }
  T* begin() { return items_; }
  T* end() { return items_ + size_; }
  const T* begin() const { return items_; }
  const T* end() const { return items_ + size_; }
  T& operator[](std::size_t i) {
    LCM_EXPECT(i < size_, "a buffer's index below its size");
    return items_[i];
  }
  const T& operator[](std::size_t i) const {
    LCM_EXPECT(i < size_, "a buffer's index below its size");
    return items_[i];
  }
  T& back() {
    LCM_EXPECT(size_ > 0, "the last element of a buffer that has one");
    return items_[size_ - 1];
  }
  const T& back() const {
    LCM_EXPECT(size_ > 0, "the last element of a buffer that has one");
    return items_[size_ - 1];
  }
  operator std::span<T>() { return {items_, size_}; }
  operator std::span<const T>() const { return {items_, size_}; }

  void clear() { size_ = 0; }
  void pop_back() {
    LCM_EXPECT(size_ > 0, "an element to take from the buffer");
    --size_;
  }

  void push_back(const T& item) {
    make_room(1);
    items_[size_++] = item;
  }

  // Sets the size to count; new elements are fill.
  void resize(std::size_t count, const T& fill = T{}) {
    reserve(count);
    for (std::size_t i = size_; i < count; ++i) items_[i] = fill;
    size_ = count;
  }

  // Sets the size to count, leaving new elements as the memory holds them,
  // for a caller that writes every one of them before reading it.
  void resize_for_overwrite(std::size_t count) {
    reserve(count);
    size_ = count;
  }

  void append(std::span<const T> items) {
    make_room(items.size());
    if (!items.empty()) std::memcpy(items_ + size_, items.data(), items.size() * sizeof(T));
    size_ += items.size();
  }

  void reserve(std::size_t count) {
    if (count <= capacity_) return;
    if (count > static_cast<std::size_t>(-1) / sizeof(T)) out_of_memory();
    void* grown = std::realloc(items_, count * sizeof(T));
    if (grown == nullptr) out_of_memory();
    items_ = static_cast<T*>(grown);
    capacity_ = count;
  }

 private:
  // Room for more elements after the size, growing the capacity at least
  // twofold, so that elements added one by one cost amortised constant time.
  void make_room(std::size_t more) {
    const std::size_t needed = size_ + more;
    if (needed <= capacity_) return;
    reserve(needed > 2 * capacity_ ? needed : (capacity_ < 4 ? 8 : 2 * capacity_));
  }

  T* items_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace lcm

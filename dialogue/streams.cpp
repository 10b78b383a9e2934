// SPDX-License-Identifier: MIT
#include "dialogue/streams.hpp"

#include <algorithm>

namespace lcm {

bool flush(Writer& out) {
  if (out.error == 0 && out.length > 0) {
    out.error = out.sink.write(out.sink.context,
                               std::span<const char>(out.buffer.data(), out.length));
  }
  out.length = 0;
  return out.error == 0;
}

void put_after_flush(Writer& out, std::string_view text) {
  flush(out);
  if (out.error != 0) {
    return;
  }
  if (text.size() > out.buffer.size()) {
    out.error = out.sink.write(out.sink.context, text);
    return;
  }
  std::copy(text.begin(), text.end(), out.buffer.begin() + static_cast<std::ptrdiff_t>(out.length));
  out.length += text.size();
}

char* reserve_after_flush(Writer& out) {
  flush(out);
  return out.buffer.data();
}

int peek_after_refill(Reader& in) {
  if (in.state != InputState::open) {
    return END_OF_INPUT;
  }
  if (in.pending_output != nullptr && !flush(*in.pending_output)) {
    in.state = InputState::output_failed;
    return END_OF_INPUT;
  }
  const std::ptrdiff_t got = in.source.read(in.source.context, in.buffer);
  in.position = 0;
  in.length = 0;
  if (got <= 0) {
    in.state = got < 0 ? InputState::read_failed : InputState::ended;
    in.error = got < 0 ? static_cast<int>(-got) : 0;
    return END_OF_INPUT;
  }
  in.length = static_cast<std::size_t>(got);
  return static_cast<unsigned char>(in.buffer[0]);
}

ByteSource source_of_text(TextSource& source) {
  return {[](void* context, std::span<char> into) -> std::ptrdiff_t {
            auto& self = *static_cast<TextSource*>(context);
            const std::size_t n = std::min(into.size(), self.text.size() - self.position);
            if (n == 0) return -self.end_error;
            std::copy_n(self.text.data() + self.position, n, into.data());
            self.position += n;
            return static_cast<std::ptrdiff_t>(n);
          },
          &source, [](void*) { return true; }};
}

}  // namespace lcm

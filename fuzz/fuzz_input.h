// Reading a fuzzer's bytes as the parameters and data of one run: bytes,
// integers in a range, reals and texts, each taken from the front; an
// exhausted input gives zeros and empty texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, size_t size) : p_(data), n_(size) {}

  size_t left() const { return n_; }
  const uint8_t* data() const { return p_; }

  uint8_t byte() {
    if (n_ == 0) return 0;
    --n_;
    return *p_++;
  }
  // An integer of lo..hi from one byte.
  int small(int lo, int hi) { return lo + byte() % (hi - lo + 1); }
  // Eight bytes as the real they encode (any bit pattern, NaN included).
  double real() {
    uint8_t b[8] = {};
    take(b, 8);
    double v;
    std::memcpy(&v, b, 8);
    return v;
  }
  // Copies up to n bytes; the rest of the destination is left as it was.
  size_t take(uint8_t* out, size_t n) {
    const size_t k = n < n_ ? n : n_;
    std::memcpy(out, p_, k);
    p_ += k;
    n_ -= k;
    return k;
  }
  // The rest of the input as a wide text, one character per byte (NULs
  // included up to the first, which ends the text).
  std::wstring rest_text(size_t limit = static_cast<size_t>(-1)) {
    std::wstring s;
    while (n_ > 0 && s.size() < limit) {
      const uint8_t b = byte();
      if (b == 0) break;
      s.push_back(static_cast<wchar_t>(b));
    }
    return s;
  }

 private:
  const uint8_t* p_;
  size_t n_;
};

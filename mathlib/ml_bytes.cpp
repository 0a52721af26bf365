// Little-endian byte codec for the stored record images.
#include <bit>
#include <cstring>

#include "mathlib/mathlib.h"

namespace {

constexpr bool kBigEndianHost = std::endian::native == std::endian::big;

// Turns each of n 8-byte images round in place.
void swap_f64_bytes(uint8_t* p, size_t n) {
  for (size_t i = 0; i < n; ++i, p += 8) {
    for (int k = 0; k < 4; ++k) {
      const uint8_t t = p[k];
      p[k] = p[7 - k];
      p[7 - k] = t;
    }
  }
}

}  // namespace

void ml_put_f64_block(uint8_t* p, const double* values, size_t n) {
  if (n == 0) return;
  std::memcpy(p, values, n * 8);
  if constexpr (kBigEndianHost) swap_f64_bytes(p, n);
}

void ml_get_f64_block(double* values, const uint8_t* p, size_t n) {
  if (n == 0) return;
  std::memcpy(values, p, n * 8);
  if constexpr (kBigEndianHost) swap_f64_bytes(reinterpret_cast<uint8_t*>(values), n);
}

void ml_f64_block_from_image(double* values, size_t n) {
  if constexpr (kBigEndianHost) swap_f64_bytes(reinterpret_cast<uint8_t*>(values), n);
  (void)values;
  (void)n;
}

void ml_put_text(uint8_t* p, const wchar_t* text, int units) {
  std::memset(p, 0, static_cast<size_t>(units) * 2);
  if (text == nullptr) return;
  int n = 0;
  for (const wchar_t* s = text; *s; ++s) {
    uint32_t c = static_cast<uint32_t>(*s);
    if (c > 0x10FFFF) c = 0xFFFD;
    const int need = c > 0xFFFF ? 2 : 1;
    if (n + need > units - 1) break;  // keep room for the terminator
    if (need == 2) {
      c -= 0x10000;
      ml_put_u16(p + 2 * n++, static_cast<uint16_t>(0xD800 | (c >> 10)));
      ml_put_u16(p + 2 * n++, static_cast<uint16_t>(0xDC00 | (c & 0x3FF)));
    } else {
      ml_put_u16(p + 2 * n++, static_cast<uint16_t>(c));
    }
  }
}

void ml_get_text(wchar_t* text, const uint8_t* p, int units) {
  int out = 0;
  for (int i = 0; i < units && out < units - 1; ++i) {
    uint32_t c = ml_get_u16(p + 2 * i);
    if (c == 0) break;
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units) {
      const uint32_t lo = ml_get_u16(p + 2 * (i + 1));
      if (lo >= 0xDC00 && lo <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
        ++i;
      } else {
        c = 0xFFFD;
      }
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    text[out++] = static_cast<wchar_t>(c);
  }
  text[out] = L'\0';
}

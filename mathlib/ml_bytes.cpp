// Little-endian byte codec for the stored record images.
#include <bit>
#include <cstring>
#include <vector>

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
    // A surrogate on its own stands for no character, and beside another it
    // would read back as one: both are written as the replacement character.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    const int need = c > 0xFFFF ? 2 : 1;
    if (n + need > units - 1) break;  // keep room for the terminator; never half a pair
    if (need == 2) {
      c -= 0x10000;
      ml_put_u16(p + 2 * n++, static_cast<uint16_t>(0xD800 | (c >> 10)));
      ml_put_u16(p + 2 * n++, static_cast<uint16_t>(0xDC00 | (c & 0x3FF)));
    } else {
      ml_put_u16(p + 2 * n++, static_cast<uint16_t>(c));
    }
  }
}

// Only whole characters that fit the field with their terminator are read,
// as the writer stores them: a text read is written back unchanged.
void ml_get_text(wchar_t* text, const uint8_t* p, int units) {
  int out = 0;
  int used = 0;  // units the text takes when written
  for (int i = 0; i < units; ++i) {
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
    const int need = c > 0xFFFF ? 2 : 1;
    if (used + need > units - 1) break;
    used += need;
    text[out++] = static_cast<wchar_t>(c);
  }
  text[out] = L'\0';
}

void ml_fit_text(wchar_t* text, int units) {
  if (text == nullptr || units < 1) return;
  std::vector<uint8_t> field(static_cast<size_t>(units) * 2);
  ml_put_text(field.data(), text, units);
  ml_get_text(text, field.data(), units);
}

// The decoder of text files: UTF-8 with the Latin-1 fallback, or UTF-16
// after its byte-order mark, split into lines at LF with CR LF read as LF.
#include <cstring>

#include "filelib/filelib.h"

namespace {

// Length of the UTF-8 sequence that starts with `lead`; 0 for a byte that
// cannot start one.
int utf8_sequence_length(uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// The check of a sequence's second byte, which also refuses overlong forms,
// encoded surrogates and code points above U+10FFFF.
bool utf8_second_ok(uint8_t lead, uint8_t b) {
  if ((b & 0xC0) != 0x80) return false;
  if (lead == 0xE0) return b >= 0xA0;
  if (lead == 0xED) return b <= 0x9F;
  if (lead == 0xF0) return b >= 0x90;
  if (lead == 0xF4) return b <= 0x8F;
  return true;
}

constexpr int32_t kEnd = -1;

}  // namespace

TextEncoding fl_text_encoding(const uint8_t* bytes, size_t size, size_t* mark_length) {
  TextEncoding encoding = TextEncoding::kUtf8;
  size_t mark = 0;
  if (bytes != nullptr) {
    if (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
      mark = 3;
    } else if (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
      encoding = TextEncoding::kUtf16Le;
      mark = 2;
    } else if (size >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
      encoding = TextEncoding::kUtf16Be;
      mark = 2;
    }
  }
  if (mark_length != nullptr) *mark_length = mark;
  return encoding;
}

TextLines::TextLines(const uint8_t* bytes, size_t size, TextEncoding encoding)
    : begin_(bytes), p_(bytes), end_(bytes == nullptr ? bytes : bytes + size), encoding_(encoding) {}

TextLines::TextLines(const uint8_t* bytes, size_t size) : TextLines(bytes, size, TextEncoding::kUtf8) {
  size_t mark = 0;
  encoding_ = fl_text_encoding(bytes, size, &mark);
  p_ += mark;
}

int TextLines::next(wchar_t* buffer, int capacity) {
  if (buffer == nullptr || capacity < 2) return 0;
  buffer[0] = L'\0';
  if (p_ == end_) return 0;
  const int limit = capacity - 1;
  int n = 0;
  for (;;) {
    int32_t c;
    if (encoding_ == TextEncoding::kUtf8 && p_ != end_ && *p_ < 0x80) {
      c = *p_++;
    } else {
      c = next_char();
    }
    if (c == kEnd || (c == L'\r' && next_is_lf()) || c == L'\n') {
      // The end of the text ends its last line as an LF would.
      buffer[n++] = L'\n';
      buffer[n] = L'\0';
      return n;
    }
    buffer[n++] = static_cast<wchar_t>(c);
    if (n == limit) {
      skip_line();
      buffer[0] = L'\0';
      return FL_LINE_TOO_LONG;
    }
  }
}

int32_t TextLines::next_char() {
  if (p_ == end_) return kEnd;
  if (encoding_ != TextEncoding::kUtf8) return next_utf16();
  if (*p_ < 0x80) return *p_++;
  return next_utf8_sequence();
}

int32_t TextLines::next_utf8_sequence() {
  const uint8_t lead = *p_;
  const int len = utf8_sequence_length(lead);
  // Not a whole valid sequence: the lead byte stands for itself and the
  // bytes after it are read again on their own.
  if (len == 0 || end_ - p_ < len || !utf8_second_ok(lead, p_[1])) {
    ++p_;
    return lead;
  }
  uint32_t code = lead & (len == 2 ? 0x1Fu : len == 3 ? 0x0Fu : 0x07u);
  for (int k = 1; k < len; ++k) {
    if ((p_[k] & 0xC0) != 0x80) {
      ++p_;
      return lead;
    }
    code = (code << 6) | (p_[k] & 0x3Fu);
  }
  p_ += len;
  return static_cast<int32_t>(code);
}

int32_t TextLines::next_utf16() {
  auto unit = [this]() -> int32_t {
    if (end_ - p_ == 1) return *p_++;  // a lone last byte
    const int32_t u = encoding_ == TextEncoding::kUtf16Le ? (p_[0] | (p_[1] << 8)) : ((p_[0] << 8) | p_[1]);
    p_ += 2;
    return u;
  };
  const int32_t u = unit();
  if (u >= 0xD800 && u <= 0xDBFF && end_ - p_ >= 2) {
    const uint8_t* keep = p_;
    const int32_t low = unit();
    if (low >= 0xDC00 && low <= 0xDFFF) return 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
    p_ = keep;  // a lone high surrogate stands for itself
  }
  return u;
}

bool TextLines::next_is_lf() {
  if (encoding_ == TextEncoding::kUtf8) {
    if (p_ != end_ && *p_ == '\n') {
      ++p_;
      return true;
    }
    return false;
  }
  if (end_ - p_ < 2) return false;
  const bool lf = encoding_ == TextEncoding::kUtf16Le ? (p_[0] == '\n' && p_[1] == 0) : (p_[0] == 0 && p_[1] == '\n');
  if (lf) p_ += 2;
  return lf;
}

void TextLines::skip_line() {
  if (encoding_ == TextEncoding::kUtf8) {
    // LF is never part of a longer sequence, so the bytes can be searched.
    const void* lf = std::memchr(p_, '\n', static_cast<size_t>(end_ - p_));
    p_ = lf == nullptr ? end_ : static_cast<const uint8_t*>(lf) + 1;
    return;
  }
  for (int32_t c = next_char(); c != kEnd && c != L'\n'; c = next_char()) {
  }
}

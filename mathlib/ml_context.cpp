// The shared context, its status protocol and the library-wide switches.
#include <cstdio>
#include <cwchar>
#include <string>

#include "mathlib/mathlib.h"

// Shared by every context: when it is 1, ml_fail appends the caller's tag to the message, and
// ml_init resets it to 0.
int32_t ml_trace = 0;

// Library-wide number formats of at most 15 characters plus the terminator; ml_init copies these
// same defaults back, which undoes any change made for every context.
wchar_t ml_fixed_format[16] = L"%.9f";
wchar_t ml_exp_format[16] = L"%.5e";

namespace {
MlPumpCallback g_pump = nullptr;
}

// A null context is ignored; otherwise every field is value-initialised before the defaults are
// set, so any field not named here starts at zero.
void ml_init(MathContext* ctx) {
  if (ctx == nullptr) return;
  *ctx = MathContext{};
  ctx->pump = 1;
  ctx->echo = 0;
  ctx->reserved[0] = 1;
  ctx->reserved[1] = 1;
  ctx->maxiter = 256;
  ctx->tol = 1e-9;
  ctx->reltol = 0.001;
  ctx->reserved_real[0] = 1.0;
  ctx->reserved_real[1] = 100.0;
  ml_trace = 0;
  ml_copy_text(ml_fixed_format, L"%.9f", 16);
  ml_copy_text(ml_exp_format, L"%.5e", 16);
}

void ml_set_pump_callback(MlPumpCallback callback) { g_pump = callback; }
MlPumpCallback ml_pump_callback() { return g_pump; }

void ml_pump_messages() {
  if (g_pump != nullptr) g_pump();
}

void ml_append_utf8(std::string& out, uint32_t c) {
  // Values beyond the Unicode range become U+FFFD; for example 0xE9 takes the two-byte branch and
  // gives 0xC3 0xA9.
  if (c > 0x10FFFF) c = 0xFFFD;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string ml_to_utf8(const wchar_t* text) {
  std::string out;
  if (text == nullptr) return out;
  // Each wchar_t is encoded as one code point on its own.
  for (const wchar_t* p = text; *p; ++p) ml_append_utf8(out, static_cast<uint32_t>(*p));
  return out;
}

void ml_print(const wchar_t* text) {
  if (text == nullptr) return;
  std::fputs(ml_to_utf8(text).c_str(), stdout);
  std::fflush(stdout);
}

// Status 0 means idle; a successful entry marks the context busy, and callers set it back to 0
// only on success, so after a failure later entries are refused until the status is cleared
// (ml_init does).
bool ml_enter(MathContext* ctx) {
  if (ctx == nullptr || ctx->status != 0) return false;
  ctx->status = 1;
  return true;
}

// Copies at most capacity - 1 characters and always terminates; a null source gives an empty
// string.
void ml_copy_text(wchar_t* dst, const wchar_t* src, size_t capacity) {
  if (dst == nullptr || capacity == 0) return;
  size_t i = 0;
  if (src != nullptr) {
    for (; i + 1 < capacity && src[i] != L'\0'; ++i) dst[i] = src[i];
  }
  dst[i] = L'\0';
}

void ml_message(MathContext* ctx, const wchar_t* text) {
  if (ctx == nullptr) return;
  ml_copy_text(ctx->message, text, 256);
}

void ml_fail(MathContext* ctx, const wchar_t* text, const wchar_t* tag, int32_t trace) {
  if (ctx == nullptr) return;
  ctx->status = 1;
  if (text != nullptr) ml_message(ctx, text);
  if (trace == 1 && tag != nullptr) {
    size_t n = std::wcslen(ctx->message);
    // The tag is cut at 255 characters so the 256-wide message keeps its terminator.
    for (const wchar_t* p = tag; *p && n < 255; ++p) ctx->message[n++] = *p;
    ctx->message[n] = L'\0';
  }
}

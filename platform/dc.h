// Qt-free drawing interface that the plot library draws through. The Qt
// implementation and the recording implementation for tests live in the
// platform layer; this header holds only what needs no window system.
#pragma once

#include <cstdint>
#include <cwchar>

// Description of a font as the drawing code asks for it: the face, the em
// height in pixels (positive) at the screen's resolution, the weight on the
// 0..1000 scale, italic, underline and the escapement in tenths of a degree
// (counter-clockwise; 900 reads upwards, 2700 downwards).
struct DcFontSpec {
  wchar_t face[32] = L"";
  int32_t pixel_height = 0;
  int32_t weight = 400;
  bool italic = false;
  bool underline = false;
  int32_t escapement = 0;
};

// A reference-counted font object. A copied handle takes a reference with
// add_ref(); release() drops one and destroys the font with the last one, so
// a borrowed or copied handle never dangles.
class DcFont {
 public:
  explicit DcFont(const DcFontSpec& spec) : spec_(spec) {}
  DcFont(const DcFont&) = delete;
  DcFont& operator=(const DcFont&) = delete;

  DcFont* add_ref() {
    ++refs_;
    return this;
  }
  void release() {
    if (--refs_ == 0) delete this;
  }
  int32_t refs() const { return refs_; }
  const DcFontSpec& spec() const { return spec_; }

 private:
  ~DcFont() = default;
  DcFontSpec spec_;
  int32_t refs_ = 1;
};

// The screen's vertical pixels per inch, which font sizes in points are
// converted with. The platform layer installs the real value at start-up;
// 96 stands until then (and in tests without a screen).
inline int32_t dc_screen_dpi_y_value = 96;
inline int32_t dc_screen_dpi_y() { return dc_screen_dpi_y_value; }

// Creates a font with one reference. Fonts can fail to be made (the caller
// then stops early); a factory installed for tests can make that happen.
using DcFontFactory = DcFont* (*)(const DcFontSpec&);
inline DcFontFactory dc_font_factory = nullptr;
inline DcFont* dc_create_font(const DcFontSpec& spec) {
  return dc_font_factory != nullptr ? dc_font_factory(spec) : new DcFont(spec);
}

// GDI's MulDiv: a * b / c in 64 bits, rounded half away from zero; -1 for c == 0.
inline int32_t dc_muldiv(int32_t a, int32_t b, int32_t c) {
  if (c == 0) return -1;
  const int64_t p = static_cast<int64_t>(a) * b;
  const int64_t q = c;
  const bool negative = (p < 0) != (q < 0);
  const int64_t ap = p < 0 ? -p : p;
  const int64_t aq = q < 0 ? -q : q;
  const int64_t r = (ap + aq / 2) / aq;
  return static_cast<int32_t>(negative ? -r : r);
}

// The device context (pens, brushes, lines, shapes, text, clipping) follows
// here; see the drawing code in the platform layer.

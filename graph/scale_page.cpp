// The Scale page's rules.
#include "graph/scale_page.h"

#include <cmath>
#include <cwchar>

#include "graph/line_page.h"

namespace velamor {

namespace {

// ChosenAxis walks one of these two orders, so with several radios set, loading and applying can
// pick different axes.
constexpr int kLeftFirst[4] = {PL_AXIS_LEFT, PL_AXIS_BOTTOM, PL_AXIS_TOP, PL_AXIS_RIGHT};
constexpr int kBottomFirst[4] = {PL_AXIS_BOTTOM, PL_AXIS_LEFT, PL_AXIS_TOP, PL_AXIS_RIGHT};
constexpr int kMaxDigits = 9;
constexpr int kPlainPrecision = 6;  // what "%f" and "%e" print after the point

// What an auto scale may change in a record.
struct AxisRanges {
  double minimum[4], maximum[4];
  uint8_t major[4], minor[4];
  // Used by OnAutoScale to tell whether pl_autoscale changed any range or division count on any of
  // the four axes.
  bool operator==(const AxisRanges& o) const {
    for (int i = 0; i < 4; ++i)
      if (minimum[i] != o.minimum[i] || maximum[i] != o.maximum[i] || major[i] != o.major[i] ||
          minor[i] != o.minor[i])
        return false;
    return true;
  }
};

AxisRanges RangesOf(const PlotRecord* p) {
  AxisRanges r{};
  for (int i = 0; i < 4; ++i) {
    r.minimum[i] = p->axis[i].minimum;
    r.maximum[i] = p->axis[i].maximum;
    r.major[i] = p->axis[i].major_divisions;
    r.minor[i] = p->axis[i].minor_divisions;
  }
  return r;
}

}  // namespace

// Any format other than kFormatScientific, -1 included, ends in 'f'. Since pre and suf are 0 to 9,
// each prints as one digit.
std::wstring MakeLabelFormat(int pre, int suf, int format) {
  wchar_t digits[16] = L"";
  if (pre != 0 && suf != 0)
    std::swprintf(digits, 16, L"%01d.%01d", pre, suf);
  else if (suf != 0)
    std::swprintf(digits, 16, L".%01d", suf);
  else if (pre != 0)
    std::swprintf(digits, 16, L"%01d.0", pre);
  else
    // Both 0: the six digits C's plain conversion prints, written out, so
    // that the format passes the format check.
    std::swprintf(digits, 16, L".%01d", kPlainPrecision);
  return std::wstring(L"%") + digits + (format == kFormatScientific ? L"e" : L"f");
}

int LabelFormatChoice(const wchar_t* format) {
  // The format check must pass before any letter is looked at.
  if (format == nullptr || ml_format_check(format, nullptr, nullptr) != 0) return -1;
  for (const wchar_t* c = format; *c != L'\0'; ++c) {
    if (*c == L'E' || *c == L'e') return kFormatScientific;
    if (*c == L'F' || *c == L'f') return kFormatDecimal;
  }
  return -1;
}

// The two failures have their own messages; on either one, *value is left untouched.
bool ReadDigitField(const std::wstring& text, int* value, std::wstring* message) {
  int v = 0;
  if (!ReadIntegerField(text, &v)) {
    *message = kEnterInteger;
    return false;
  }
  if (v < 0 || v > kMaxDigits) {
    *message = EnterIntegerBetween(0, kMaxDigits);
    return false;
  }
  *value = v;
  return true;
}

int ScalePage::ChosenAxis(bool apply_order) const {
  const int* order = apply_order ? kBottomFirst : kLeftFirst;
  for (int i = 0; i < 4; ++i)
    if (f.choice[order[i]] != 0) return order[i];
  return -1;
}

// loaded is set only at the end of LoadScalePage, so field changes made while loading do not call
// Changed.
void ScalePage::ChangeHandler() {
  if (loaded != 0) Changed();
}

void ScalePage::RangeEdited() {
  f.range_edited = true;
  ChangeHandler();
}

void ScalePage::OnPaint() {
  if (loaded == 0) LoadScalePage();
}

void ScalePage::LoadAxis(int axis) {
  const PlotAxis& a = Plot()->axis[axis];
  f.from = a.minimum;
  f.to = a.maximum;
  f.range_edited = false;
  int width = 0, precision = 0;
  // A label format is read only once it passes the format check.
  if (ml_format_check(a.format, &width, &precision) == 0) {
    f.pre = width;
    f.suf = precision;
  } else {
    f.pre = 0;
    f.suf = 0;
  }
  f.format = LabelFormatChoice(a.format);
  // This snapshot is what OnApply compares against to decide whether a new format must be written.
  f.loaded_pre = f.pre;
  f.loaded_suf = f.suf;
  f.loaded_format = f.format;
  // A log value other than 0 or 1 leaves both linear and log at 0.
  f.linear = a.log == 0 ? 1 : 0;
  f.log = a.log == 1 ? 1 : 0;
  f.absolute = a.absolute == 1 ? 1 : 0;
}

void ScalePage::LoadScalePage() {
  if (!Ready()) return;
  const PlotRecord* p = Plot();
  int axis = ChosenAxis();
  // With no radio set, the right axis is chosen when the current curve's low nibble of axes is 1,
  // else the left axis; the radio is then set so later ChosenAxis calls find it.
  if (axis < 0) {
    const int cur = p->current_curve;
    // cur is checked against curve_count and PL_MAX_CURVES before the curve array is indexed.
    const bool right = p->curve_count > 0 && cur >= 0 && cur < p->curve_count && cur < PL_MAX_CURVES &&
                       (p->curve[cur].axes & 0x0F) == 1;
    axis = right ? PL_AXIS_RIGHT : PL_AXIS_LEFT;
    f.choice[axis] = 1;
  }
  LoadAxis(axis);
  ShowRange();
  loaded = 1;
  modified = 0;
}

void ScalePage::ShowRange() {
  f.from_text = FullPrecisionText(f.from);
  f.to_text = FullPrecisionText(f.to);
  Show();
}

void ScalePage::ReadRange() {
  Store();
  f.from = LineNumberValue(f.from_text);
  f.to = LineNumberValue(f.to_text);
}

void ScalePage::OnSelectAxis(int axis) {
  // The typed text is parsed before the checks, so From and To reach the fields even when the axis
  // is refused.
  ReadRange();
  if (axis < 0 || axis > 3 || f.choice[axis] == 0 || Plot() == nullptr) return;
  LoadAxis(axis);
  ShowRange();
}

void ScalePage::OnAutoScale() {
  PlotRecord* p = Plot();
  if (p == nullptr) return;
  const AxisRanges before = RangesOf(p);
  p->busy = 0;
  pl_autoscale(p);
  // ReadRange stores the other edits; From and To are then replaced by the chosen axis's new
  // range. Clearing range_edited keeps OnApply from writing the old typed range over it.
  ReadRange();
  const int axis = ChosenAxis();
  if (axis >= 0) {
    f.from = p->axis[axis].minimum;
    f.to = p->axis[axis].maximum;
  }
  f.range_edited = false;
  ShowRange();
  Repaint();
  // The document is marked only when the auto scale changed something.
  if (!(RangesOf(p) == before)) MarkDocument();
}

bool ScalePage::OnApply() {
  // With modified at 0, nothing is written and true is returned; otherwise the first radio in
  // bottom-first order receives the changes.
  if (modified != 0) {
    ReadRange();
    PlotRecord* p = Plot();
    const int axis = ChosenAxis(true);
    if (p == nullptr || axis < 0) return false;
    PlotAxis& a = p->axis[axis];
    // A range is written only of two numbers read, finite, from below to.
    if (f.range_edited && std::isfinite(f.from) && std::isfinite(f.to) && f.from < f.to) {
      a.minimum = f.from;
      a.maximum = f.to;
      f.range_edited = false;
    }
    // This false return comes after the range may already have been written, and modified stays
    // set.
    if (f.pre < 0 || f.pre > kMaxDigits || f.suf < 0 || f.suf > kMaxDigits || f.format < 0) return false;
    // A stored format the fields cannot spell (flags, a capital letter, a
    // width alone) stays as it is unless its digits or choice were changed.
    if (f.pre != f.loaded_pre || f.suf != f.loaded_suf || f.format != f.loaded_format) {
      const std::wstring format = MakeLabelFormat(f.pre, f.suf, f.format);
      std::wmemcpy(a.format, format.c_str(), format.size() + 1);
      // The page shows the digits it wrote.
      ml_format_check(a.format, &f.pre, &f.suf);
      f.loaded_pre = f.pre;
      f.loaded_suf = f.suf;
      f.loaded_format = f.format;
    }
    a.log = f.log == 1 ? 1 : 0;
    // A logarithmic scale always gets 9 minor divisions.
    if (f.log == 1) a.minor_divisions = 9;
    a.absolute = f.absolute == 1 ? 1 : 0;
    MarkDocument();
    Repaint();
    Show();
  }
  modified = 0;
  return true;
}

void ScalePage::OnSetDefault() { SetDefault(); }

}  // namespace velamor

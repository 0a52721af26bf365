// The rules of the column properties dialog.
#include "datasheet/column_properties.h"

#include <cwchar>

#include "datasheet/field_numbers.h"

namespace velamor::datasheet {

// The first f/F or e/E from the left decides, so "%2.0e" is scientific; a null format or one with
// neither letter gives kNotationNone.
int NotationOfFormat(const wchar_t* format) {
  if (format == nullptr) return kNotationNone;
  for (const wchar_t* p = format; *p != L'\0'; ++p) {
    if (*p == L'f' || *p == L'F') return kNotationDecimal;
    if (*p == L'e' || *p == L'E') return kNotationScientific;
  }
  return kNotationNone;
}

std::wstring BuildColumnFormat(int before, int after, int notation) {
  std::wstring f = L"%";
  // Before 2 and after 3 give "%2.3f", after 3 alone gives "%.3f"; every notation except
  // scientific ends in "f".
  if (before != 0 && after != 0)
    f += std::to_wstring(before) + L"." + std::to_wstring(after);
  else if (before != 0)
    f += std::to_wstring(before) + L".0";
  else if (after != 0)
    f += L"." + std::to_wstring(after);
  else
    f += L".0";  // "%f" alone would not pass the document file's format check
  f += notation == kNotationScientific ? L"e" : L"f";
  return f;
}

ColumnProperties ReadColumnProperties(const DataColumn& column) {
  ColumnProperties p;
  p.label = column.label;
  p.notation = NotationOfFormat(column.format);
  int width = 0, precision = 0;
  // A format that ml_format_check refuses (nonzero) shows both counts as 0.
  if (ml_format_check(column.format, &width, &precision) == 0) {
    p.before = width;
    p.after = precision;
  } else {
    p.before = 0;
    p.after = 0;
  }
  // Only the high nibble holds the heading mode; any value other than the name or both code shows
  // as Label.
  switch (column.heading & 0xF0) {
    case ML_HEADING_NAME: p.heading = HeadingChoice::Name; break;
    case ML_HEADING_BOTH: p.heading = HeadingChoice::Both; break;
    default: p.heading = HeadingChoice::Label; break;
  }
  return p;
}

bool ParseDigitCount(const std::wstring& text, int* value, std::wstring* message) {
  long long v = 0;
  if (!ParseFieldInt(text, 0, kMaxDigits, &v, message)) return false;
  // ParseFieldInt already bounded v to 0 .. kMaxDigits, so the cast cannot overflow.
  if (value != nullptr) *value = static_cast<int>(v);
  return true;
}

namespace {

DataColumn* FitById(DataColumn* fit, int count, int id) {
  // Ids of zero or below never match.
  if (id <= 0) return nullptr;
  for (int i = 0; i < count; ++i)
    if (fit[i].id == id) return &fit[i];
  return nullptr;
}

void MirrorLabel(const DataColumn& column, DataColumn* fit, int fit_count) {
  if (fit == nullptr || fit_count < 1 || fit_count > 3 || column.pairid <= 0) return;
  DataColumn* target = nullptr;
  const uint8_t kind = column.kind & 0xF0;
  // A Y column's fit partner is the fit column whose id is pairid; an X column reaches its fit
  // partner through that fit column's xid.
  if (kind == ML_KIND_Y) {
    target = FitById(fit, fit_count, column.pairid);
  } else if (kind == ML_KIND_X) {
    DataColumn* paired = FitById(fit, fit_count, column.pairid);
    if (paired != nullptr) target = FitById(fit, fit_count, paired->xid);
  }
  if (target == nullptr) return;
  // Up to 25 characters plus " - Fit" stay within the 31-character label limit; longer labels give
  // the fit column its own name instead.
  if (std::wcslen(column.label) < 26) {
    const std::wstring label = std::wstring(column.label) + L" - Fit";
    ml_copy_text(target->label, label.c_str(), 32);
  } else {
    ml_copy_text(target->label, target->name, 32);
  }
}

}  // namespace

bool ApplyColumnProperties(const ColumnProperties& p, DataColumn* column, DataColumn* fit, int fit_count) {
  if (column == nullptr || p.notation == kNotationNone) return false;
  // Every check comes before the first write, so a false return leaves the column unchanged.
  if (p.before < 0 || p.before > kMaxDigits || p.after < 0 || p.after > kMaxDigits) return false;
  const std::wstring format = BuildColumnFormat(p.before, p.after, p.notation);
  ml_copy_text(column->format, format.c_str(), 16);
  const std::wstring label = p.label.substr(0, kColumnLabelChars);
  ml_copy_text(column->label, label.c_str(), 32);
  MirrorLabel(*column, fit, fit_count);
  const uint8_t high = p.heading == HeadingChoice::Name   ? ML_HEADING_NAME
                       : p.heading == HeadingChoice::Both ? ML_HEADING_BOTH
                                                          : ML_HEADING_LABEL;
  // The low nibble of heading is kept; only the mode bits change.
  column->heading = static_cast<uint8_t>((column->heading & 0x0F) | high);
  return true;
}

int StepColumnIndex(int current, int delta, int count) {
  // One step whatever the size of delta, then clamped: current 4 of count 5 stepping forward stays
  // 4, and current 0 stepping back stays 0.
  int next = delta <= 0 ? current - 1 : current + 1;
  if (next < 0) next = 0;
  if (next > count - 1) next = count - 1;
  return next;
}

}  // namespace velamor::datasheet

// Note window title and the note's stored and shown forms.
#include "shell/note.h"

#include <cstdint>

namespace velamor {

std::wstring NoteWindowTitle(const std::wstring& document_title) {
  size_t end = document_title.size();
  while (end > 0 && document_title[end - 1] == L'*') --end;
  return document_title.substr(0, end) + kNoteTitleSuffix;
}

std::wstring NoteDisplayText(const wchar_t* note) {
  std::wstring out;
  if (note == nullptr) return out;
  for (const wchar_t* s = note; *s; ++s) {
    if (*s == L'\r') {
      if (s[1] == L'\n') ++s;
      out += L'\n';
    } else {
      out += *s;
    }
  }
  return out;
}

namespace {

// The units a character takes in the stored note, as the document file keeps
// it (UTF-16): a line end is CR LF, a character outside the Basic
// Multilingual Plane a surrogate pair.
int StoredUnits(wchar_t c) { return c == L'\n' || static_cast<uint32_t>(c) > 0xFFFF ? 2 : 1; }

}  // namespace

size_t NoteStoredLength(const std::wstring& display) {
  size_t n = 0;
  for (wchar_t c : display) n += static_cast<size_t>(StoredUnits(c));
  return n;
}

std::wstring NoteFitting(const std::wstring& inserted, long room) {
  std::wstring out;
  long used = 0;
  for (wchar_t c : inserted) {
    const long need = StoredUnits(c);
    if (used + need > room) break;
    out += c;
    used += need;
  }
  return out;
}

void StoreNoteText(const std::wstring& display, wchar_t* note) {
  if (note == nullptr) return;
  int n = 0;       // characters written
  int units = 0;   // their stored units
  for (wchar_t c : display) {
    const int need = StoredUnits(c);
    if (units + need > kNoteMaxLength) break;
    units += need;
    if (c == L'\n') note[n++] = L'\r';
    note[n++] = c;
  }
  note[n] = L'\0';
}

}  // namespace velamor

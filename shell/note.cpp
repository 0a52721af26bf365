// Note window title and the note's stored and shown forms.
#include "shell/note.h"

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

size_t NoteStoredLength(const std::wstring& display) {
  size_t n = display.size();
  for (wchar_t c : display)
    if (c == L'\n') ++n;
  return n;
}

std::wstring NoteFitting(const std::wstring& inserted, long room) {
  std::wstring out;
  long used = 0;
  for (wchar_t c : inserted) {
    const long need = c == L'\n' ? 2 : 1;
    if (used + need > room) break;
    out += c;
    used += need;
  }
  return out;
}

void StoreNoteText(const std::wstring& display, wchar_t* note) {
  if (note == nullptr) return;
  int n = 0;
  for (wchar_t c : display) {
    if (c == L'\n') {
      if (n + 2 > kNoteMaxLength) break;
      note[n++] = L'\r';
      note[n++] = L'\n';
    } else {
      if (n + 1 > kNoteMaxLength) break;
      note[n++] = c;
    }
  }
  note[n] = L'\0';
}

}  // namespace velamor

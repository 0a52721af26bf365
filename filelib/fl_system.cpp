// Texts of the system (error reasons, paths) decoded from the locale's
// encoding, once, for every place that shows them; paths in messages and
// the lengths of path the system takes.
#include <cerrno>
#include <climits>
#include <cstring>
#include <cwchar>
#include <langinfo.h>
#include <string>
#include <vector>

#include "filelib/filelib.h"

namespace {

// The locale's multibyte encoding reads as UTF-8: a UTF-8 locale, or the C
// locale (ASCII messages; paths that the desktop names in UTF-8).
bool locale_reads_utf8() {
  const char* codeset = nl_langinfo(CODESET);
  if (codeset == nullptr || codeset[0] == '\0') return true;
  return std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "ANSI_X3.4-1968") == 0 ||
         std::strcmp(codeset, "ASCII") == 0;
}

// UTF-8 through the text-file decoder, which keeps the Latin-1 value of a
// stray byte. It reads lines: the LF it adds at the end is dropped.
std::wstring from_utf8(const char* bytes, size_t length) {
  const auto* data = reinterpret_cast<const uint8_t*>(bytes);
  TextLines lines(data, length, TextEncoding::kUtf8);
  std::vector<wchar_t> buffer(length + 2);
  std::wstring wide;
  for (int got; (got = lines.next(buffer.data(), static_cast<int>(buffer.size()))) > 0;)
    wide.append(buffer.data(), static_cast<size_t>(got));
  if ((length == 0 || data[length - 1] != '\n') && !wide.empty()) wide.pop_back();
  return wide;
}

// The locale's own multibyte encoding; a byte that starts no valid
// sequence keeps its Latin-1 value.
std::wstring from_locale(const char* bytes, size_t length) {
  std::wstring wide;
  std::mbstate_t state{};
  size_t i = 0;
  while (i < length) {
    wchar_t c = 0;
    const size_t n = std::mbrtowc(&c, bytes + i, length - i, &state);
    if (n == static_cast<size_t>(-1) || n == static_cast<size_t>(-2)) {
      wide += static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]));
      state = std::mbstate_t{};
      ++i;
    } else {
      wide += c;  // a NUL byte reads as one character too
      i += n == 0 ? 1 : n;
    }
  }
  return wide;
}

}  // namespace

std::wstring fl_system_text(const char* bytes, size_t length) {
  if (bytes == nullptr || length == 0) return std::wstring();
  return locale_reads_utf8() ? from_utf8(bytes, length) : from_locale(bytes, length);
}

std::wstring fl_system_text(const char* text) {
  return text == nullptr ? std::wstring() : fl_system_text(text, std::strlen(text));
}

std::wstring fl_system_reason(int error) { return fl_system_text(std::strerror(error)); }

std::wstring fl_path_in_text(const std::wstring& path, size_t room) {
  if (path.size() <= room) return path;
  if (room <= 3) return std::wstring(L"...").substr(0, room);
  return L"..." + path.substr(path.size() - (room - 3));
}

std::wstring fl_reason_and_path(int error, const std::wstring& path) {
  return fl_system_reason(error) + L": " + path;
}

int fl_path_length_error(const wchar_t* path) {
  if (path == nullptr) return 0;
  const std::string name = ml_to_utf8(path);
  if (name.size() >= PATH_MAX) return ENAMETOOLONG;
  size_t start = 0;
  while (start <= name.size()) {
    size_t slash = name.find('/', start);
    if (slash == std::string::npos) slash = name.size();
    if (slash - start > NAME_MAX) return ENAMETOOLONG;
    start = slash + 1;
  }
  return 0;
}

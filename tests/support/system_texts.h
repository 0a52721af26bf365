// What tests of the system's texts need: a stretch of a test with the
// system's messages in German (UTF-8), whatever pass runs, and a file that
// the system refuses to open with a reason that holds an umlaut (a socket:
// "No such device or address", in German "Kein passendes Gerät bzw. ...").
#pragma once

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

namespace velamor::testing {

// glibc's German text for ENXIO, which a socket gives when it is opened.
inline constexpr wchar_t kGermanNoDevice[] = L"Kein passendes Ger\u00e4t bzw. keine passende Adresse gefunden";

// Sets the character type and the messages to de_DE.UTF-8 and puts them back
// (with $LANGUAGE, which would choose the messages' language first).
class GermanMessages {
 public:
  GermanMessages() {
    ctype_ = std::setlocale(LC_CTYPE, nullptr);
    messages_ = std::setlocale(LC_MESSAGES, nullptr);
    if (const char* l = std::getenv("LANGUAGE")) {
      had_language_ = true;
      language_ = l;
      unsetenv("LANGUAGE");
    }
    ok_ = std::setlocale(LC_CTYPE, "de_DE.UTF-8") != nullptr && std::setlocale(LC_MESSAGES, "de_DE.UTF-8") != nullptr;
    EXPECT_TRUE(ok_) << "de_DE.UTF-8 is not installed (run scripts/setup-deps.sh)";
  }
  ~GermanMessages() {
    std::setlocale(LC_CTYPE, ctype_.c_str());
    std::setlocale(LC_MESSAGES, messages_.c_str());
    if (had_language_) setenv("LANGUAGE", language_.c_str(), 1);
  }
  GermanMessages(const GermanMessages&) = delete;
  GermanMessages& operator=(const GermanMessages&) = delete;
  bool ok() const { return ok_; }

 private:
  std::string ctype_, messages_, language_;
  bool had_language_ = false;
  bool ok_ = false;
};

// A socket bound at a path for the life of the object; opening the path
// fails with ENXIO.
class SocketFile {
 public:
  explicit SocketFile(const std::string& path) : path_(path) {
    ::unlink(path.c_str());
    fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    EXPECT_LT(path.size(), sizeof address.sun_path) << path;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << path;
  }
  ~SocketFile() {
    if (fd_ >= 0) ::close(fd_);
    ::unlink(path_.c_str());
  }
  SocketFile(const SocketFile&) = delete;
  SocketFile& operator=(const SocketFile&) = delete;
  const std::string& path() const { return path_; }
  std::wstring wpath() const { return std::wstring(path_.begin(), path_.end()); }

 private:
  std::string path_;
  int fd_ = -1;
};

}  // namespace velamor::testing

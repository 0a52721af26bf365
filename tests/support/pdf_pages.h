// Printed pages read back from a PDF file with the poppler tools: the words
// each page carries with their boxes (pdftotext -bbox), and the pages as
// PNG pictures in the test-output folder (pdftoppm), to be looked at.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QString>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/widget_test_qt.h"

extern char** environ;

namespace velamor::testing {

// A word on a page, in points from the page's top-left corner.
struct PdfWord {
  double left = 0, top = 0, right = 0, bottom = 0;
  QString text;
};

struct PdfPage {
  double width = 0, height = 0;  // points
  std::vector<PdfWord> words;
  // The words whose box lies in the band [top, bottom] of the page, in
  // reading order (as pdftotext gives them).
  std::vector<PdfWord> WordsBetween(double band_top, double band_bottom) const {
    std::vector<PdfWord> out;
    for (const PdfWord& w : words)
      if (w.top >= band_top && w.bottom <= band_bottom) out.push_back(w);
    return out;
  }
};

// The words of a page's first line (the header) and of its last line (the
// footer): those whose top lies within 3 points of the topmost word's top,
// or of the lowest word's top.
inline std::vector<PdfWord> FirstLine(const PdfPage& page) {
  std::vector<PdfWord> line;
  double top = 1e9;
  for (const PdfWord& w : page.words) top = std::min(top, w.top);
  for (const PdfWord& w : page.words)
    if (w.top < top + 3) line.push_back(w);
  return line;
}
inline std::vector<PdfWord> LastLine(const PdfPage& page) {
  std::vector<PdfWord> line;
  double top = -1e9;
  for (const PdfWord& w : page.words) top = std::max(top, w.top);
  for (const PdfWord& w : page.words)
    if (w.top > top - 3) line.push_back(w);
  return line;
}
// The words joined by blanks.
inline QString Joined(const std::vector<PdfWord>& words, size_t from = 0, size_t to = size_t(-1)) {
  QStringList parts;
  for (size_t i = from; i < words.size() && i < to; ++i) parts << words[i].text;
  return parts.join(' ');
}
// True when `shown` is `text`, or a beginning of it followed by "...".
inline bool WholeOrShortened(const QString& shown, const QString& text) {
  if (shown == text) return true;
  if (!shown.endsWith("...")) return false;
  const QString head = shown.chopped(3);
  return !head.isEmpty() && text.startsWith(head.trimmed());
}

// Runs a tool without a shell; its standard output, or "" (and false) when
// it cannot run or fails.
inline bool RunTool(std::vector<std::string> args, std::string* out) {
  int pipe_fd[2];
  if (pipe(pipe_fd) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fd[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_fd[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_fd[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(pipe_fd[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
  close(pipe_fd[0]);
  int status = 0;
  if (spawned != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return false;
  if (out != nullptr) *out = text;
  return true;
}

inline QString Unescaped(QString s) {
  s.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&#39;", "'").replace("&amp;", "&");
  return s;
}

// Every page of the file with its words; empty when pdftotext cannot read it.
inline std::vector<PdfPage> PdfPageWords(const QString& pdf) {
  std::vector<PdfPage> pages;
  std::string html;
  if (!RunTool({"pdftotext", "-bbox", "-enc", "UTF-8", pdf.toStdString(), "-"}, &html)) return pages;
  const QString text = QString::fromUtf8(html.data(), static_cast<qsizetype>(html.size()));
  static const QRegularExpression page_re(R"re(<page width="([0-9.,]+)" height="([0-9.,]+)">)re");
  static const QRegularExpression word_re(
      R"re(<word xMin="([0-9.,]+)" yMin="([0-9.,]+)" xMax="([0-9.,]+)" yMax="([0-9.,]+)">([^<]*)</word>)re");
  // pdftotext writes its numbers in the user's locale (a decimal comma
  // under de_DE).
  auto number = [](const QString& text) { return QString(text).replace(',', '.').toDouble(); };
  qsizetype at = 0;
  for (;;) {
    const QRegularExpressionMatch page = page_re.match(text, at);
    if (!page.hasMatch()) break;
    const qsizetype end = text.indexOf("</page>", page.capturedEnd());
    PdfPage p;
    p.width = number(page.captured(1));
    p.height = number(page.captured(2));
    const QString body = text.mid(page.capturedEnd(), end < 0 ? -1 : end - page.capturedEnd());
    for (auto it = word_re.globalMatch(body); it.hasNext();) {
      const QRegularExpressionMatch w = it.next();
      p.words.push_back(PdfWord{number(w.captured(1)), number(w.captured(2)), number(w.captured(3)),
                                number(w.captured(4)), Unescaped(w.captured(5))});
    }
    pages.push_back(p);
    if (end < 0) break;
    at = end;
  }
  return pages;
}

// The pages drawn at `dpi`, in order; empty when pdftoppm cannot run.
inline std::vector<QImage> PdfPagePictures(const QString& pdf, int dpi = 60) {
  std::vector<QImage> pictures;
  QTemporaryDir dir;
  if (!dir.isValid() ||
      !RunTool({"pdftoppm", "-png", "-r", std::to_string(dpi), pdf.toStdString(), (dir.path() + "/p").toStdString()},
               nullptr))
    return pictures;
  QStringList files = QDir(dir.path()).entryList({"p-*.png"}, QDir::Files, QDir::Name);
  for (const QString& f : files) pictures.push_back(QImage(dir.path() + "/" + f));
  return pictures;
}

// What the decimal-comma pass adds to the name of a file it writes to the
// test-output folder ("_decimal_comma"), so that the two passes, which may
// run at once, never write the same file.
inline QString LocaleSuffix() {
  const char* locale = std::getenv("VELAMOR_TEST_LOCALE");
  return locale != nullptr && *locale != '\0' ? "_decimal_comma" : "";
}

// A file of the test-output folder: <name> with the pass's suffix, then <ext>.
inline QString OutputFile(const QString& name, const QString& ext) {
  const QString dir = TestOutputFolder();
  QDir().mkpath(dir);
  return dir + "/" + name + LocaleSuffix() + ext;
}

// The pages as <name>-<n>.png in the test-output folder (the decimal-comma
// pass adds "_decimal_comma" to the name); false when pdftoppm cannot run.
inline bool KeepPdfPictures(const QString& pdf, const QString& name, int dpi = 60) {
  return RunTool({"pdftoppm", "-png", "-r", std::to_string(dpi), pdf.toStdString(), OutputFile(name, "").toStdString()},
                 nullptr);
}

// The papers every print test goes through.
struct Paper {
  const char* name;
  QPageSize::PageSizeId size;
  QPageLayout::Orientation orientation;
};
inline const Paper kPapers[] = {{"A4_portrait", QPageSize::A4, QPageLayout::Portrait},
                                {"A4_landscape", QPageSize::A4, QPageLayout::Landscape},
                                {"A6_portrait", QPageSize::A6, QPageLayout::Portrait},
                                {"A6_landscape", QPageSize::A6, QPageLayout::Landscape}};

// The printer prints to the PDF file `pdf` on the paper, at 300 dots an inch.
inline void UsePaper(QPrinter* printer, const Paper& paper, const QString& pdf) {
  printer->setOutputFormat(QPrinter::PdfFormat);
  printer->setResolution(300);
  printer->setPageSize(QPageSize(paper.size));
  printer->setPageOrientation(paper.orientation);
  printer->setOutputFileName(pdf);
}

}  // namespace velamor::testing

// The help files that Help > Contents and the console's help open: built
// beside the program, PDF files, with the chapters of the manual on their
// pages. The renderer writes each PDF's chapter list (title and first page)
// beside its build folder; the PDF's own page tree gives the page count.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "shell/app_rules.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

struct ChapterList {
  std::vector<std::pair<std::string, int>> chapters;  // title, first page
  std::vector<std::pair<std::string, int>> sections;
  int pages = 0;
};

ChapterList ReadChapters(const std::string& path) {
  ChapterList list;
  std::istringstream in(ReadFile(path));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string kind, page, title;
    std::getline(fields, kind, '\t');
    std::getline(fields, page, '\t');
    std::getline(fields, title);
    if (kind == "chapter") list.chapters.emplace_back(title, std::stoi(page));
    if (kind == "section") list.sections.emplace_back(title, std::stoi(page));
    if (kind == "pages") list.pages = std::stoi(page);
  }
  return list;
}

// The page count of the PDF's page tree: the largest /Count of a /Pages
// object (the root holds them all).
int PdfPageCount(const std::string& pdf) {
  int pages = 0;
  for (size_t at = pdf.find("/Type /Pages"); at != std::string::npos; at = pdf.find("/Type /Pages", at + 1)) {
    const size_t end = pdf.find(">>", at);
    const size_t count = pdf.find("/Count", at);
    if (count == std::string::npos || count > end) continue;
    pages = std::max(pages, std::atoi(pdf.c_str() + count + 6));
  }
  return pages;
}

struct HelpFile {
  const char* name;
  std::vector<std::string> chapters;  // in this order, each on its own pages
  int min_pages;
};

const HelpFile kHelpFiles[] = {
    {"Admittance_Contents",
     {"Getting started", "From a measurement to a saved fit", "The fitting session", "The console",
      "Datasheets and column tools", "Graphs", "ASCII files", "Document files and settings"},
     20},
    {"ZeltaConsole", {"The console"}, 4},
};

TEST(HelpFiles, ArePdfFilesBesideTheProgramWithTheManualsChapters) {
  for (const HelpFile& h : kHelpFiles) {
    SCOPED_TRACE(h.name);
    const std::string pdf = ReadFile(std::string(VELAMOR_HELP_DIR) + "/" + h.name + ".pdf");
    ASSERT_GT(pdf.size(), 1000u) << "missing: " << VELAMOR_HELP_DIR << "/" << h.name << ".pdf";
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
    EXPECT_NE(pdf.find("%%EOF", pdf.size() - 64), std::string::npos) << "the PDF is not whole";

    const ChapterList list = ReadChapters(std::string(VELAMOR_MANUAL_BUILD_DIR) + "/" + h.name + ".chapters.txt");
    EXPECT_EQ(list.pages, PdfPageCount(pdf));
    EXPECT_GE(list.pages, h.min_pages);
    ASSERT_EQ(list.chapters.size(), h.chapters.size());
    int last_page = 2;  // the title page and the contents come first
    for (size_t i = 0; i < h.chapters.size(); ++i) {
      EXPECT_EQ(list.chapters[i].first, h.chapters[i]);
      EXPECT_GT(list.chapters[i].second, last_page) << h.chapters[i];
      last_page = list.chapters[i].second;
    }
    EXPECT_LE(last_page, list.pages);
    for (const auto& [title, page] : list.sections) {
      EXPECT_GE(page, list.chapters.front().second) << title;
      EXPECT_LE(page, list.pages) << title;
    }
  }
}

// The text of a PDF as pdftotext reads it in the order it was drawn, page
// by page; empty when pdftotext cannot run (the setup script installs it).
std::vector<std::vector<std::string>> PdfPageLines(const std::string& pdf) {
  std::vector<std::vector<std::string>> pages;
  // Run without a shell: the path is an argument of its own.
  int out[2];
  if (pipe(out) != 0) return pages;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::string path = pdf;
  char* argv[] = {const_cast<char*>("pdftotext"), const_cast<char*>("-raw"), const_cast<char*>("-enc"),
                  const_cast<char*>("UTF-8"), path.data(), const_cast<char*>("-"), nullptr};
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, "pdftotext", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
  close(out[0]);
  int status = 0;
  if (spawned != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return pages;
  pages.emplace_back();
  std::string line;
  for (char c : text) {
    if (c == '\f') {
      if (!line.empty()) pages.back().push_back(line);
      line.clear();
      pages.emplace_back();
    } else if (c == '\n') {
      if (line.find_first_not_of(' ') != std::string::npos) pages.back().push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) pages.back().push_back(line);
  while (!pages.empty() && pages.back().empty()) pages.pop_back();
  return pages;
}

// The lines of a page without its running head (the chapter and "Velamor")
// and its page number.
std::vector<std::string> BodyLines(const std::vector<std::string>& page) {
  std::vector<std::string> body;
  for (const std::string& line : page) {
    if (line.find_first_not_of("0123456789 ") == std::string::npos) continue;
    if (line.size() >= 7 && line.compare(line.size() - 7, 7, "Velamor") == 0) continue;
    body.push_back(line);
  }
  return body;
}

// Every line of the manual is drawn on its own page only: the text of the
// PDF holds no line at the end of a page a second time at the start of the
// next one (where a viewer's search or copy would find it twice, hidden
// under the running head), nor the other way round.
TEST(HelpFiles, NoLineIsDrawnTwiceAtAPageBreak) {
  constexpr size_t kNear = 3;  // lines either side of a break
  for (const HelpFile& h : kHelpFiles) {
    SCOPED_TRACE(h.name);
    const auto pages = PdfPageLines(std::string(VELAMOR_HELP_DIR) + "/" + h.name + ".pdf");
    ASSERT_GE(pages.size(), size_t(h.min_pages)) << "pdftotext (poppler-utils) reads the PDF";
    for (size_t p = 0; p + 1 < pages.size(); ++p) {
      const std::vector<std::string> before = BodyLines(pages[p]);
      const std::vector<std::string> after = BodyLines(pages[p + 1]);
      const std::set<std::string> end(before.end() - std::min(kNear, before.size()), before.end());
      for (size_t i = 0; i < std::min(kNear, after.size()); ++i)
        EXPECT_EQ(end.count(after[i]), 0u) << "pages " << p + 1 << " and " << p + 2 << ": " << after[i];
    }
  }
}

// The program's own rule for its help paths, applied to the built program,
// names the files the build made.
TEST(HelpFiles, AreWhereTheProgramLooksForThem) {
  std::wstring contents, console;
  const std::string program = VELAMOR_PROGRAM;
  velamor::HelpPaths(std::wstring(program.begin(), program.end()), &contents, &console);
  const std::string dir = VELAMOR_HELP_DIR;
  EXPECT_EQ(contents, std::wstring(dir.begin(), dir.end()) + L"/Admittance_Contents.pdf");
  EXPECT_EQ(console, std::wstring(dir.begin(), dir.end()) + L"/ZeltaConsole.pdf");
  for (const std::wstring& path : {contents, console})
    EXPECT_GT(ReadFile(std::string(path.begin(), path.end())).size(), 1000u);
}

// The sections a user looks for in the manual.
TEST(HelpFiles, TheManualHasTheSectionsOfTheMainTasks) {
  const ChapterList list = ReadChapters(std::string(VELAMOR_MANUAL_BUILD_DIR) + "/Admittance_Contents.chapters.txt");
  std::map<std::string, int> sections(list.sections.begin(), list.sections.end());
  for (const char* title : {"Import the measurement", "Fit the model", "Save the document", "Fitting Parameters",
                            "Mask and Smooth", "Fitting Options", "Expressions", "Equations: solving for x",
                            "Set Column Values", "Graph Options", "The format the import reads", "The document file",
                            "The settings folder"})
    EXPECT_EQ(sections.count(title), 1u) << title;
}

}  // namespace

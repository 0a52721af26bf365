// The help files that Help > Contents and the console's help open: built
// beside the program, PDF files, with the chapters of the manual on their
// pages. The renderer writes each PDF's chapter list (title and first page)
// beside its build folder; the PDF's own page tree gives the page count.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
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

// Files on long paths in the running application, offscreen: Save As and
// Save, the command line and a drop onto the main window each read or write
// the file that the whole path names. Every path here is longer than 300
// characters, and beside it a different file is named by its first 249 and
// its first 255 characters, so a path cut there reads or writes that file
// and the test sees it.
#include <gtest/gtest.h>

#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "resources/command_ids.h"
#include "support/running_app_qt.h"
#include "support/scratch_dir.h"

namespace velamor {
namespace {

const std::string kSpectrum = "F\tCP\tG\n100\t1e-9\t1e-6\n200\t1e-9\t1e-6\n300\t1e-9\t1e-6\n400\t1e-9\t1e-6\n"
                              "500\t1e-9\t1e-6\n";
const std::string kTrap = "F\tCP\tG\n7\t1e-9\t1e-6\n8\t1e-9\t1e-6\n9\t1e-9\t1e-6\n";

std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class LongPathsAppTest : public testing::RunningAppTest {
 protected:
  LongPathsAppTest() { start_in_set_up = false; }
  void TearDown() override {
    RunningAppTest::TearDown();
    QDir::setCurrent(was_);
  }
  std::vector<CZeltaDoc*> Docs() {
    std::vector<CZeltaDoc*> out;
    for (Document* d : app->GetDocManager().AllDocuments()) out.push_back(static_cast<CZeltaDoc*>(d));
    return out;
  }
  // The cut files still hold the trap.
  void ExpectTrapsKept(const std::wstring& path) {
    for (size_t cut : {249u, 255u}) EXPECT_EQ(Bytes(Narrow(path.substr(0, cut))), kTrap) << cut;
  }
  // No message box was asked for.
  void ExpectNoBox() {
    for (const auto& m : prompter.messages) ADD_FAILURE() << QString::fromStdWString(m.text).toStdString();
  }

  testing::ScratchDir dir{"velamor-long"};
  const QString was_ = QDir::currentPath();
};

// Save As writes the whole path's file, Save writes it again, and the
// command line opens it by a relative name whose absolute path passes 248
// characters; a spectrum is imported by such a name in the same way.
TEST_F(LongPathsAppTest, SaveAsSaveAndTheCommandLineUseTheWholePath) {
  const std::wstring document = dir.write_long(".vlm", "", kTrap, {249, 255});
  std::filesystem::remove(Narrow(document));
  ASSERT_TRUE(Start());
  Execute(ID_FILE_NEW);
  CZeltaDoc* doc = Active();
  ASSERT_NE(doc, nullptr);
  doc->SetValue(DOC_SET_DATA, 1, 4, 2.5e-10);
  prompter.ChooseFile(document);
  Execute(ID_FILE_SAVE_AS);
  EXPECT_EQ(doc->OwnPath(), document);
  ASSERT_TRUE(std::filesystem::exists(Narrow(document)));
  ExpectTrapsKept(document);
  doc->SetValue(DOC_SET_DATA, 1, 5, 3.5e-10);
  doc->SetModifiedFlag(true);
  Execute(ID_FILE_SAVE);
  EXPECT_FALSE(doc->IsModified());
  ExpectTrapsKept(document);
  ExpectNoBox();
  Stop();

  const std::wstring spectrum = dir.write_long(".csv", kSpectrum, kTrap, {249, 255});
  const std::wstring folder = document.substr(0, document.rfind(L'/'));
  ASSERT_GT(folder.size(), 200u);
  ASSERT_EQ(spectrum.substr(0, folder.size()), folder);
  struct Case {
    const char* what;
    std::wstring path;
  } cases[] = {{"a document", document}, {"a spectrum", spectrum}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::wstring relative = c.path.substr(folder.size() + 1);
    ASSERT_LE(relative.size(), 248u);
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdWString(folder)));
    ASSERT_TRUE(Start({L"velamor", relative}));
    ASSERT_EQ(Docs().size(), 1u);
    CZeltaDoc* opened = Docs()[0];
    if (c.path == document) {
      EXPECT_EQ(opened->OwnPath(), document);
      EXPECT_EQ(opened->GetValue(DOC_SET_DATA, 1, 4), 2.5e-10);
      EXPECT_EQ(opened->GetValue(DOC_SET_DATA, 1, 5), 3.5e-10);
    } else {
      EXPECT_EQ(opened->GetRowCount(DOC_SET_DATA, 0), 5);
      EXPECT_EQ(opened->GetValue(DOC_SET_DATA, 0, 0), 100.0);
    }
    EXPECT_EQ(opened->GetTitle().substr(0, 4), L"sxxx");
    ExpectNoBox();
    Stop();
  }
}

// A file dropped onto the main window becomes a document of that file.
TEST_F(LongPathsAppTest, ADropOntoTheMainWindowImportsTheWholePathsFile) {
  const std::wstring spectrum = dir.write_long(".txt", kSpectrum, kTrap, {249, 255});
  ASSERT_TRUE(Start());
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdWString(spectrum))});
  const QPoint centre = Main()->rect().center();
  QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(Main(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(Main(), &drop);
  Settle();
  ASSERT_EQ(Docs().size(), 1u);
  EXPECT_EQ(Docs()[0]->GetRowCount(DOC_SET_DATA, 0), 5);
  EXPECT_EQ(Docs()[0]->GetValue(DOC_SET_DATA, 0, 0), 100.0);
  EXPECT_EQ(Docs()[0]->GetTitle().substr(0, 4), L"sxxx");
  ExpectNoBox();
}

}  // namespace
}  // namespace velamor

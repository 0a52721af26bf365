// The document class and the application commands, driven as the menus do,
// with the prompt service answering every question.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "doc_host_fixture.h"
#include "doc_grow.h"
#include "resources/command_ids.h"
#include "shell/document_file.h"

using doc_test::FakeHost;
using doc_test::Scratch;
using velamor::CmdPhase;
using velamor::CmdUi;
using velamor::CZeltaDoc;
using velamor::PromptAnswer;

namespace {

// Sends a command as a menu does, in the Execute phase with no UI object. The result says whether
// a handler took it; the tests mostly ignore it and check effects instead.
bool Exec(velamor::CommandTarget* target, int id) { return target->OnCmdMsg(id, CmdPhase::Execute, nullptr); }

// Runs the Update phase with a CmdUi for the id, the way a menu asks whether to grey an item, and
// reports what the handler set.
bool Enabled(velamor::CommandTarget* target, int id) {
  CmdUi ui(id);
  target->OnCmdMsg(id, CmdPhase::Update, &ui);
  return ui.IsEnabled();
}

// Builds a header F, CP, G followed by n tab-separated rows. Each row has frequency 100 times the
// row number, CP 1e-9 and G 1e-6. So admittance_rows(3) has frequencies 100, 200 and 300, and the
// last of 30 rows has 3000.
std::string admittance_rows(int n) {
  std::string s = "F\tCP\tG\n";
  for (int i = 0; i < n; ++i) s += std::to_string(100 * (i + 1)) + "\t1e-9\t1e-6\n";
  return s;
}

// A new document through New, its frame shown.
CZeltaDoc* NewDocument(FakeHost& host, velamor::AppCommands& commands) {
  // The newest document is the one New made, or nullptr when New was refused and made none.
  Exec(&commands, velamor::ID_FILE_NEW);
  return host.Docs().empty() ? nullptr : host.Docs().back();
}

}  // namespace

// The star in the title marks a modified document. The host's number counter moves from 1 to 2,
// the frame is shown, and its view gets exactly one initial update. The second New takes number 2
// for both title and data.
TEST(FileNew, TitledNumberedModifiedAndCounted) {
  FakeHost host;
  velamor::AppCommands commands(&host);
  CZeltaDoc* first = NewDocument(host, commands);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetTitle(), L"Admittance 1*");
  EXPECT_TRUE(first->IsModified());
  EXPECT_EQ(host.open_documents, 1);
  EXPECT_EQ(host.next_number, 2);
  EXPECT_TRUE(host.frames.back()->visible);
  EXPECT_EQ(host.frames.back()->view->initial_updates, 1);
  Exec(&commands, velamor::ID_FILE_NEW);
  EXPECT_EQ(host.Docs().back()->GetTitle(), L"Admittance 2*");
  EXPECT_EQ(host.Docs().back()->Data()->number, 2);
  EXPECT_EQ(host.open_documents, 2);
  // A successful New writes nothing to the log.
  EXPECT_TRUE(host.log.entries.empty());
}

// Sixteen documents fill the host. Each further New, Open or Duplicate adds exactly one log entry,
// with box and stamp both 1 and its own message; only Duplicate's message leaves out the version.
TEST(FileNew, SixteenDocumentsAtMost) {
  FakeHost host;
  velamor::AppCommands commands(&host);
  for (int i = 0; i < 16; ++i) Exec(&commands, velamor::ID_FILE_NEW);
  ASSERT_EQ(host.Docs().size(), 16u);
  const struct {
    int id;
    const wchar_t* message;
  } cases[] = {
      {velamor::ID_FILE_NEW,
       L"Cannot create a new document.\r\nMaximum number of documents in this Velamor version reached.\r\n"},
      {velamor::ID_FILE_OPEN, L"Cannot open document.\r\nMaximum number of documents in this Velamor version reached.\r\n"},
      {velamor::ID_WINDOW_DUPLICATE, L"Cannot duplicate document.\r\nMaximum number of documents reached.\r\n"},
  };
  for (const auto& c : cases) {
    host.log.entries.clear();
    Exec(&commands, c.id);
    ASSERT_EQ(host.log.entries.size(), 1u);
    EXPECT_EQ(host.log.entries[0].text, c.message);
    EXPECT_EQ(host.log.entries[0].box, 1);
    EXPECT_EQ(host.log.entries[0].stamp, 1);
  }
  // A recent-file entry also yields one entry and no document, and the count of open documents
  // stays at 16.
  host.recent.Add(L"/tmp/none.vlm");
  host.log.entries.clear();
  Exec(&commands, velamor::ID_FILE_MRU_FIRST);
  ASSERT_EQ(host.log.entries.size(), 1u);
  EXPECT_EQ(host.Docs().size(), 16u);
  EXPECT_EQ(host.open_documents, 16);
}

TEST(FileNew, RefusalsLeaveNothingBehind) {
  FakeHost host;
  velamor::AppCommands commands(&host);
  // With no frame to be had, New reports Invalid frame and makes nothing. The handed-over count
  // still returns to 0.
  host.frames_possible = false;
  host.HandOver(L"/tmp/some.csv");
  Exec(&commands, velamor::ID_FILE_NEW);
  ASSERT_EQ(host.log.entries.size(), 1u);
  EXPECT_EQ(host.log.entries[0].text, L"Cannot create a new document.\r\nInvalid frame.\r\n");
  EXPECT_TRUE(host.Docs().empty());
  EXPECT_EQ(host.handed_over, 0);
  EXPECT_EQ(host.open_documents, 0);
}

TEST(FileNew, HandedOverAsciiFileIsImportedTitledByItsName) {
  FakeHost host;
  velamor::AppCommands commands(&host);
  // With import_ask at 0, the handed-over file is imported without the dialog. The title is the
  // file name up to its first dot, so probe.2.csv gives probe. The document starts unmodified,
  // import_rows records its 20 rows, and the hand-over and import_on_new are cleared.
  host.options.import_ask = 0;
  Scratch dir;
  host.HandOver(dir.write("probe.2.csv", admittance_rows(20)));
  Exec(&commands, velamor::ID_FILE_NEW);
  ASSERT_EQ(host.Docs().size(), 1u);
  CZeltaDoc* doc = host.Docs()[0];
  EXPECT_EQ(doc->GetTitle(), L"probe");
  EXPECT_FALSE(doc->IsModified());
  EXPECT_EQ(doc->Data()->data[0].length, 20);
  EXPECT_EQ(host.options.import_rows, 20);
  EXPECT_TRUE(doc->OwnPath().empty());  // Save asks for a name
  EXPECT_EQ(host.handed_over, 0);
  EXPECT_TRUE(host.handed_over_file.empty());
  EXPECT_EQ(doc->import_on_new, 0);
  EXPECT_EQ(host.open_documents, 1);
}

TEST(FileNew, FailedImportMakesNoDocumentAndCountsNothing) {
  FakeHost host;
  velamor::AppCommands commands(&host);
  host.options.import_ask = 0;
  Scratch dir;
  host.HandOver(dir.write("bad.txt", "F\tCP\tG\n100\t1e-9\t0\n200\t1e-9\t0\n300\t1e-9\t0\n"));
  Exec(&commands, velamor::ID_FILE_NEW);
  EXPECT_TRUE(host.Docs().empty());
  EXPECT_EQ(host.open_documents, 0);
  EXPECT_EQ(host.next_number, 1);
  EXPECT_TRUE(host.frames.back()->destroyed);
  EXPECT_EQ(host.log.entries[0].text,
            L"Admittance data not valid (Please verify the ASCII file content).\r\nLine 2: G = 0 is below 1e-12.");
}

TEST(FileNew, DropDialogCancelledMakesNothing) {
  FakeHost host;
  velamor::AppCommands commands(&host);
  // Cancelling the import dialog shown for the dropped file makes nothing, and the ask setting
  // keeps its value of 1.
  host.drop_dialog = velamor::ImportDialogOutcome::Cancelled;
  Scratch dir;
  host.HandOver(dir.write("a.txt", admittance_rows(5)));
  Exec(&commands, velamor::ID_FILE_NEW);
  EXPECT_EQ(host.dialogs, 1);
  EXPECT_TRUE(host.Docs().empty());
  EXPECT_EQ(host.open_documents, 0);
  EXPECT_EQ(host.options.import_ask, 1);
}

namespace {

// A saved document file of n rows.
std::wstring SavedDocument(FakeHost& host, const Scratch& dir, const std::string& name, int rows) {
  // Builds a document without a frame in this order: data record, then the two plots from the
  // host's default graph, then a new document, then rows grown to the count asked.
  // SaveDocumentFile answers 1 when it wrote the file.
  CZeltaDoc doc(&host);
  EXPECT_TRUE(doc.InitDocumentData());
  EXPECT_TRUE(doc.CreatePlots(host.default_graph.get()));
  EXPECT_TRUE(doc.MakeNewDocument(5, FitDefaults{}));
  EXPECT_TRUE(doc_test::grow_document(doc.Data(), rows, &host.ctx));
  const std::wstring path = dir.wpath(name);
  EXPECT_EQ(SaveDocumentFile(path.c_str(), doc.Data(), doc.CapacitancePlot(), doc.ConductancePlot(), &host.ctx,
                             &host.log),
            1);
  return path;
}

}  // namespace

TEST(FileOpen, ByExtension) {
  FakeHost host;
  velamor::AppCommands commands(&host);
  Scratch dir;
  // The extension matches whatever its case. RUN.VLM opens as a document titled RUN, with its own
  // path set and not modified. Its 12 grown rows are in data[1], and the capacitance plot holds 2
  // curves. The open form uses kOpenFilter and demands an existing file.
  const std::wstring upper = SavedDocument(host, dir, "RUN.VLM", 12);
  host.prompter.ChooseFile(upper);
  Exec(&commands, velamor::ID_FILE_OPEN);
  ASSERT_EQ(host.Docs().size(), 1u);
  CZeltaDoc* doc = host.Docs()[0];
  EXPECT_EQ(doc->GetTitle(), L"RUN");
  EXPECT_EQ(doc->OwnPath(), upper);
  EXPECT_FALSE(doc->IsModified());
  EXPECT_EQ(doc->Data()->data[1].length, 12);
  EXPECT_EQ(doc->CapacitancePlot()->curve_count, 2);
  EXPECT_EQ(host.open_documents, 1);
  EXPECT_EQ(host.next_number, 2);
  ASSERT_EQ(host.prompter.files.size(), 1u);
  EXPECT_EQ(host.prompter.files[0].filter, velamor::kOpenFilter);
  EXPECT_TRUE(host.prompter.files[0].must_exist);

  // A .dat file is not a document, so it is imported as ASCII data, giving a second document of 7
  // rows.
  host.options.import_ask = 0;
  host.prompter.ChooseFile(dir.write("m.dat", admittance_rows(7)));
  Exec(&commands, velamor::ID_FILE_OPEN);
  ASSERT_EQ(host.Docs().size(), 2u);
  EXPECT_EQ(host.Docs()[1]->Data()->data[0].length, 7);

  // A file of another kind is refused with a box that says why.
  host.log.entries.clear();
  // The refusal box carries icon 2 and ends in the full path.
  host.prompter.ChooseFile(dir.write("m.xyz", "x"));
  Exec(&commands, velamor::ID_FILE_OPEN);
  ASSERT_EQ(host.log.entries.size(), 1u);
  EXPECT_EQ(host.log.entries[0].text, L"Cannot open document.\r\nOnly Velamor documents (.vlm) and ASCII data files "
                                      L"(.txt, .dat, .csv) open: " + dir.wpath("m.xyz") + L"\r\n");
  EXPECT_EQ(host.log.entries[0].box, 1);
  EXPECT_EQ(host.log.entries[0].icon, 2);
  // A long name is named whole too.
  host.log.entries.clear();
  // A name of more than 300 characters is not shortened in the message either. The file does not
  // exist, yet the extension alone is enough for the refusal.
  const std::string long_name = std::string(300, 'n') + ".xyz";
  host.prompter.ChooseFile(dir.wpath(long_name));
  Exec(&commands, velamor::ID_FILE_OPEN);
  ASSERT_EQ(host.log.entries.size(), 1u);
  EXPECT_EQ(host.log.entries[0].text, L"Cannot open document.\r\nOnly Velamor documents (.vlm) and ASCII data files "
                                      L"(.txt, .dat, .csv) open: " + dir.wpath(long_name) + L"\r\n");
  // Cancelling the open form makes nothing and changes no count.
  host.prompter.CancelFile();
  Exec(&commands, velamor::ID_FILE_OPEN);
  EXPECT_EQ(host.Docs().size(), 2u);
  EXPECT_EQ(host.open_documents, 2);
}

// A document opened from a file, or saved under a name, is titled with the
// file's name up to its first dot, however long the path: here folders
// make it 300 characters and more, and a short relative name has fewer
// than 6.
TEST(FileOpen, TheTitleIsTheFilesNameWhateverThePathsLength) {
  FakeHost host;
  velamor::AppCommands commands(&host);
  Scratch dir;
  // Two folder names of 120 characters push the opened path past 255 characters. The title is
  // still deep, cut at the first dot of deep.run.vlm.
  const std::string deep = std::string(120, 'a') + "/" + std::string(120, 'b');
  ASSERT_TRUE(std::filesystem::create_directories(dir.path(deep)));
  const std::wstring opened = SavedDocument(host, dir, deep + "/deep.run.vlm", 9);
  ASSERT_GT(opened.size(), 255u);
  host.prompter.ChooseFile(opened);
  Exec(&commands, velamor::ID_FILE_OPEN);
  ASSERT_EQ(host.Docs().size(), 1u);
  CZeltaDoc* doc = host.Docs()[0];
  EXPECT_EQ(doc->GetTitle(), L"deep");
  EXPECT_EQ(doc->OwnPath(), opened);
  EXPECT_EQ(doc->Data()->data[0].length, 9);

  // Save As to a path in the same deep folder changes both the own path and the title.
  const std::wstring saved_as = dir.wpath(deep + "/" + std::string(40, 'c') + ".vlm");
  host.prompter.ChooseFile(saved_as);
  Exec(doc, velamor::ID_FILE_SAVE_AS);
  EXPECT_EQ(doc->OwnPath(), saved_as);
  EXPECT_EQ(doc->GetTitle(), std::wstring(40, L'c'));

  // A name of fewer than 6 characters, relative to the working folder.
  const std::filesystem::path was = std::filesystem::current_path();
  // The working folder changes so that q.vlm is a relative name. The file is saved, closed and
  // opened again by that name.
  std::filesystem::current_path(dir.dir());
  host.prompter.ChooseFile(L"q.vlm");
  Exec(doc, velamor::ID_FILE_SAVE_AS);
  EXPECT_EQ(doc->GetTitle(), L"q");
  Exec(doc, velamor::ID_FILE_CLOSE);
  host.prompter.ChooseFile(L"q.vlm");
  Exec(&commands, velamor::ID_FILE_OPEN);
  // The working folder is restored before the ASSERT below, so a failure cannot leave later tests
  // running in the scratch folder.
  std::filesystem::current_path(was);
  ASSERT_FALSE(host.Docs().empty());
  EXPECT_EQ(host.Docs().back()->GetTitle(), L"q");
}

TEST(FileOpen, AFileAlreadyOpenBringsItsDatasheetToTheFront) {
  FakeHost host;
  velamor::AppCommands commands(&host);
  Scratch dir;
  const std::wstring path = SavedDocument(host, dir, "once.vlm", 3);
  host.prompter.ChooseFile(path);
  Exec(&commands, velamor::ID_FILE_OPEN);
  doc_test::FakeFrame* datasheet = host.frames.back().get();
  // Opening a path that an open document already has makes no second document and no message.
  // Instead the first document's datasheet frame is activated once, and a recent-file entry for
  // the same path activates it again.
  host.prompter.ChooseFile(path);
  host.log.entries.clear();
  Exec(&commands, velamor::ID_FILE_OPEN);
  EXPECT_EQ(host.Docs().size(), 1u);
  EXPECT_EQ(datasheet->activations, 1);
  EXPECT_TRUE(host.log.entries.empty());
  EXPECT_EQ(host.open_documents, 1);
  // A recent-file entry of it does the same.
  host.recent.Add(path);
  Exec(&commands, velamor::ID_FILE_MRU_FIRST);
  EXPECT_EQ(host.Docs().size(), 1u);
  EXPECT_EQ(datasheet->activations, 2);
}

TEST(RecentFiles, OpenedByTheirExtensionInLowerCase) {
  FakeHost host;
  velamor::AppCommands commands(&host);
  Scratch dir;
  host.recent.Add(SavedDocument(host, dir, "A.VLM", 4));
  host.recent.Add(dir.wpath("notes.doc"));
  // Newest first: 0 is notes.doc, 1 is A.VLM.
  Exec(&commands, velamor::ID_FILE_MRU_FIRST);
  // An entry whose extension is neither a document's nor an ASCII file's is refused with a box and
  // removed from the list.
  EXPECT_TRUE(host.Docs().empty());
  ASSERT_EQ(host.recent.Count(), 1);  // the entry of another kind is removed
  ASSERT_EQ(host.log.entries.size(), 1u);  // and the box says why
  EXPECT_EQ(host.log.entries[0].text.substr(0, 21), L"Cannot open document.");
  // With notes.doc removed, A.VLM is now entry 0 and opens with its upper-case extension, titled
  // A.
  Exec(&commands, velamor::ID_FILE_MRU_FIRST);
  ASSERT_EQ(host.Docs().size(), 1u);
  EXPECT_EQ(host.Docs()[0]->GetTitle(), L"A");
  Exec(&commands, velamor::ID_FILE_MRU_FIRST + 3);  // no such entry
  EXPECT_EQ(host.Docs().size(), 1u);
}

TEST(WindowDuplicate, CopiesTheMeasuredRowsWithTheNextNumber) {
  FakeHost host;
  velamor::AppCommands commands(&host);
  // The copy gets the host's next number and its own row storage. The value planted at row 150
  // arrives, but the values pointer differs from the source's. The copy's capacitance curve points
  // at the copy's own data[1].
  CZeltaDoc* source = NewDocument(host, commands);
  ASSERT_TRUE(doc_test::grow_document(source->Data(), 200, &host.ctx));
  source->Data()->data[1].values[150] = 4.5e-10;
  Exec(&commands, velamor::ID_WINDOW_DUPLICATE);
  ASSERT_EQ(host.Docs().size(), 2u);
  CZeltaDoc* copy = host.Docs()[1];
  EXPECT_EQ(copy->GetTitle(), L"Admittance 2*");
  EXPECT_EQ(copy->Data()->number, 2);
  EXPECT_EQ(copy->Data()->data[1].length, 200);
  EXPECT_EQ(copy->Data()->data[1].values[150], 4.5e-10);
  EXPECT_NE(copy->Data()->data[1].values, source->Data()->data[1].values);
  EXPECT_EQ(copy->CapacitancePlot()->curve[0].y, &copy->Data()->data[1]);
  EXPECT_TRUE(copy->IsModified());
  EXPECT_EQ(host.open_documents, 2);
}

TEST(PlotFormat, PasteOnlyAfterCopy) {
  FakeHost host;
  velamor::AppCommands commands(&host);
  CZeltaDoc* a = NewDocument(host, commands);
  // Paste Format is disabled until Copy Format has stored a format. Pasting then sets the
  // background of b's capacitance plot, marks b modified and gives it an undo step, all without a
  // message.
  EXPECT_TRUE(Enabled(&commands, velamor::ID_COPY_FORMAT));
  EXPECT_FALSE(Enabled(&commands, velamor::ID_PASTE_FORMAT));
  a->CapacitancePlot()->background = pl_rgb(7, 8, 9);
  Exec(&commands, velamor::ID_COPY_FORMAT);
  EXPECT_TRUE(Enabled(&commands, velamor::ID_PASTE_FORMAT));
  CZeltaDoc* b = NewDocument(host, commands);
  // b starts unmodified, so the paste alone can be seen to set the flag.
  b->SetModifiedFlag(false);
  Exec(&commands, velamor::ID_PASTE_FORMAT);
  EXPECT_EQ(b->CapacitancePlot()->background, pl_rgb(7, 8, 9));
  EXPECT_TRUE(b->IsModified());
  EXPECT_TRUE(b->CanUndo());
  EXPECT_TRUE(host.log.entries.empty());
  // The plot library's refusal is the answer 0.
  EXPECT_EQ(velamor::PastePlotFormat(b->CapacitancePlot(), nullptr), 0);
}

// ---- Save and Save As -------------------------------------------------------------------

TEST(FileSave, AsksForANameAndWrites) {
  FakeHost host;
  velamor::AppCommands commands(&host);
  CZeltaDoc* doc = NewDocument(host, commands);
  Scratch dir;
  EXPECT_TRUE(Enabled(doc, velamor::ID_FILE_SAVE));
  // Save on an unnamed document runs the Save As form, opened with open false, no overwrite
  // confirmation, the title Save As and vlm as default extension.
  host.prompter.ChooseFile(dir.wpath("first.vlm"));
  Exec(doc, velamor::ID_FILE_SAVE);
  // The name comes from the save form; the overwrite question is the
  // program's own, so the dialog asks none.
  ASSERT_EQ(host.prompter.files.size(), 1u);
  EXPECT_FALSE(host.prompter.files[0].open);
  EXPECT_FALSE(host.prompter.files[0].confirm_overwrite);
  EXPECT_EQ(host.prompter.files[0].title, L"Save As");
  EXPECT_EQ(host.prompter.files[0].default_ext, L"vlm");
  // After the save, the path is the chosen one, the star leaves the title and the status pane
  // reports the save. Save stays disabled until the next change.
  EXPECT_EQ(doc->OwnPath(), dir.wpath("first.vlm"));
  EXPECT_FALSE(doc->IsModified());
  EXPECT_EQ(doc->GetTitle(), L"Admittance 1");
  ASSERT_GE(host.log.panes.size(), 1u);
  EXPECT_EQ(host.log.panes[0], L"Velamor document saved.");
  EXPECT_TRUE(std::filesystem::exists(dir.path("first.vlm")));
  EXPECT_FALSE(Enabled(doc, velamor::ID_FILE_SAVE));
  // The next Save writes to the own path without a question.
  doc->SetModifiedFlag(true);
  Exec(doc, velamor::ID_FILE_SAVE);
  EXPECT_FALSE(doc->IsModified());
  EXPECT_TRUE(host.prompter.Done());
}

// Measurements whose values leave an axis no range of their own: a
// frequency repeated within the rounding, and G/w below the logarithmic
// floor (with CP all equal). Opened, both graphs auto-scaled as their views
// do, every axis has a range with the points inside it, and the document is
// saved without a word; opened again, it shows the same ranges.
TEST(FileSave, AMeasurementThatAutoScaleSpansIsSaved) {
  // Each case names one graph and axis whose values alone give no range. These are frequencies
  // from 1000 to 1000.0006, or G/w from 1.5e-20 to 8e-20 with every CP at 1e-12. The autoscaled
  // axis must lie strictly around them.
  const struct {
    const char* file;
    int graph, axis;  // the axis that had no range
    double lowest, highest;  // of its values
  } cases[] = {
      {"frequencies-within-rounding.txt", DOC_GRAPH_CAPACITANCE, PL_AXIS_BOTTOM, 1000, 1000.0006},
      {"frequencies-within-rounding.txt", DOC_GRAPH_CONDUCTANCE, PL_AXIS_BOTTOM, 1000, 1000.0006},
      {"conductance-below-the-log-floor.txt", DOC_GRAPH_CAPACITANCE, PL_AXIS_LEFT, 1e-12, 1e-12},
      {"conductance-below-the-log-floor.txt", DOC_GRAPH_CONDUCTANCE, PL_AXIS_LEFT, 1.5e-20, 8e-20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.graph == DOC_GRAPH_CAPACITANCE ? " capacitance" : " conductance"));
    FakeHost host;
    velamor::AppCommands commands(&host);
    host.options.import_ask = 0;
    Scratch dir;
    // The measurement comes from the test data folder and is opened as ASCII without the import
    // dialog.
    host.prompter.ChooseFile(doc_test::widen(std::string(VELAMOR_TEST_DATA "/") + c.file));
    Exec(&commands, velamor::ID_FILE_OPEN);
    ASSERT_EQ(host.Docs().size(), 1u) << host.log.All();
    CZeltaDoc* doc = host.Docs()[0];
    for (PlotRecord* p : {doc->CapacitancePlot(), doc->ConductancePlot()}) {
      // busy is cleared before pl_autoscale is called directly on each plot. Then every axis of
      // both plots must be finite, with minimum below maximum.
      p->busy = 0;
      pl_autoscale(p);
      for (const PlotAxis& a : p->axis) {
        EXPECT_TRUE(std::isfinite(a.minimum) && std::isfinite(a.maximum) && a.minimum < a.maximum)
            << a.minimum << " .. " << a.maximum;
      }
    }
    const PlotAxis& a = doc->Plot(c.graph)->axis[c.axis];
    EXPECT_LT(a.minimum, c.lowest);
    EXPECT_GT(a.maximum, c.highest);

    // The ranges are compared exactly after Save As, Close and Open, so the document file must
    // bring each double back unchanged. The save itself must write no log entry.
    const double mn = a.minimum, mx = a.maximum;
    host.log.entries.clear();
    host.prompter.ChooseFile(dir.wpath("first.vlm"));
    Exec(doc, velamor::ID_FILE_SAVE_AS);
    EXPECT_TRUE(host.log.entries.empty()) << host.log.All();
    ASSERT_EQ(doc->OwnPath(), dir.wpath("first.vlm"));
    EXPECT_FALSE(doc->IsModified());
    Exec(doc, velamor::ID_FILE_CLOSE);
    host.prompter.ChooseFile(dir.wpath("first.vlm"));
    Exec(&commands, velamor::ID_FILE_OPEN);
    ASSERT_EQ(host.Docs().size(), 1u) << host.log.All();
    const PlotAxis& back = host.Docs()[0]->Plot(c.graph)->axis[c.axis];
    EXPECT_EQ(back.minimum, mn);
    EXPECT_EQ(back.maximum, mx);
    EXPECT_TRUE(host.prompter.Done());
  }
}

TEST(FileSave, NamesThatWriteNothingKeepTheOwnPath) {
  FakeHost host;
  velamor::AppCommands commands(&host);
  CZeltaDoc* doc = NewDocument(host, commands);
  Scratch dir;
  dir.write("exists.vlm", "x");
  struct Case {
    const char* what;
    std::function<void()> script;
  } cases[] = {
      {"cancelled", [&] { host.prompter.CancelFile(); }},
      {"another extension", [&] { host.prompter.ChooseFile(dir.wpath("data.txt")); }},
      {"overwrite declined", [&] { host.prompter.ChooseFile(dir.wpath("exists.vlm")).Answer(PromptAnswer::No); }},
      {"overwrite cancelled", [&] { host.prompter.ChooseFile(dir.wpath("exists.vlm")).Answer(PromptAnswer::Cancel); }},
      {"folder missing", [&] { host.prompter.ChooseFile(dir.wpath("no/such.vlm")); }},
  };
  // Every case runs for both Save and Save As on the same unnamed document. None may write, give
  // the document a path, clear the modified flag or change its title. A .txt name, a declined or
  // cancelled overwrite and a missing folder all end like a cancelled form.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int id : {velamor::ID_FILE_SAVE, velamor::ID_FILE_SAVE_AS}) {
      c.script();
      Exec(doc, id);
      EXPECT_TRUE(doc->IsModified());
      EXPECT_TRUE(doc->OwnPath().empty());
      EXPECT_EQ(doc->GetTitle(), L"Admittance 1*");
      EXPECT_TRUE(host.prompter.Done());
    }
  }
  // The existing one-byte file is left as it was by the declined and cancelled overwrites.
  EXPECT_EQ(doc_test::read_bytes(dir.path("exists.vlm")).size(), 1u);
  // The overwrite question: Yes, No and Cancel with the second button first.
  ASSERT_FALSE(host.prompter.messages.empty());
  EXPECT_EQ(host.prompter.messages[0].text, L"File already exists. Overwrite it ?");
  EXPECT_EQ(host.prompter.messages[0].buttons, velamor::PromptButtons::YesNoCancel);
  EXPECT_EQ(host.prompter.messages[0].default_button, 1);
}

TEST(FileSaveAs, RetitlesByTheFileName) {
  FakeHost host;
  velamor::AppCommands commands(&host);
  CZeltaDoc* doc = NewDocument(host, commands);
  Scratch dir;
  // Save As titles the document by the name up to the first dot, sample, and puts the path first
  // in the recent list. It retitles the main window once, and the written file is then found
  // read-only by IsFileReadOnly.
  host.prompter.ChooseFile(dir.wpath("sample.run.vlm"));
  Exec(doc, velamor::ID_FILE_SAVE_AS);
  ASSERT_EQ(host.prompter.files.size(), 1u);
  EXPECT_FALSE(host.prompter.files[0].open);
  EXPECT_FALSE(host.prompter.files[0].confirm_overwrite);
  EXPECT_EQ(host.prompter.files[0].title, L"Save As");
  EXPECT_EQ(doc->GetTitle(), L"sample");
  EXPECT_EQ(doc->OwnPath(), dir.wpath("sample.run.vlm"));
  EXPECT_EQ(host.recent.At(0), dir.wpath("sample.run.vlm"));
  EXPECT_TRUE(IsFileReadOnly(dir.wpath("sample.run.vlm").c_str()));
  EXPECT_EQ(host.main_retitles, 1);
  // Frames are titled by the document title and the view: the datasheet as sample : Datasheet, and
  // the G/w view just opened as sample : G/w.
  Exec(doc, velamor::ID_VIEW_GRAPH_CONDUCTANCE);
  host.active = host.frames[0].get();
  EXPECT_EQ(host.frames[0]->title, L"sample : Datasheet");
  // Over an existing file only after Yes.
  doc->SetModifiedFlag(true);
  host.prompter.ChooseFile(dir.wpath("sample.run.vlm")).Answer(PromptAnswer::Yes);
  Exec(doc, velamor::ID_FILE_SAVE_AS);
  EXPECT_FALSE(doc->IsModified());
  EXPECT_EQ(host.frames.back()->title, L"sample : G/w");
}

// ---- Closing ----------------------------------------------------------------------------------

TEST(CloseDocument, QuestionTable) {
  Scratch dir;
  struct Case {
    const char* what;
    bool main_visible;
    std::function<void(FakeHost&)> script;
    bool closed;
  } cases[] = {
      {"Yes saves", true,
       [&](FakeHost& h) { h.prompter.Answer(PromptAnswer::Yes).ChooseFile(dir.wpath("yes.vlm")); }, true},
      {"No discards", true, [](FakeHost& h) { h.prompter.Answer(PromptAnswer::No); }, true},
      {"Cancel keeps it", true, [](FakeHost& h) { h.prompter.Answer(PromptAnswer::Cancel); }, false},
      {"Yes, name cancelled", true, [](FakeHost& h) { h.prompter.Answer(PromptAnswer::Yes).CancelFile(); }, false},
      {"Yes, overwrite declined", true,
       [&](FakeHost& h) {
         dir.write("taken.vlm", "x");
         h.prompter.Answer(PromptAnswer::Yes).ChooseFile(dir.wpath("taken.vlm")).Answer(PromptAnswer::No);
       },
       false},
      {"Yes, failed write", true,
       [&](FakeHost& h) { h.prompter.Answer(PromptAnswer::Yes).ChooseFile(dir.wpath("none/x.vlm")); }, false},
      {"hidden main window", false, [](FakeHost&) {}, true},
  };
  // Each case gets a fresh host with a modified new document and scripts the answers to the close
  // question and what follows. Only Yes with a named and written file, and No, close it. Cancel, a
  // cancelled name, a declined overwrite and a write into a missing folder all keep the document
  // modified, titled with a star, with its frame alive.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeHost host;
    velamor::AppCommands commands(&host);
    CZeltaDoc* doc = NewDocument(host, commands);
    ASSERT_TRUE(doc->IsModified());
    host.main_visible = c.main_visible;
    c.script(host);
    Exec(doc, velamor::ID_FILE_CLOSE);
    EXPECT_TRUE(host.prompter.Done());
    if (c.closed) {
      EXPECT_TRUE(host.Docs().empty());
      EXPECT_EQ(host.open_documents, 0);
      EXPECT_TRUE(host.frames.back()->destroyed);
    } else {
      ASSERT_EQ(host.Docs().size(), 1u);
      EXPECT_TRUE(doc->IsModified());
      EXPECT_EQ(doc->GetTitle(), L"Admittance 1*");
      EXPECT_EQ(host.open_documents, 1);
      EXPECT_FALSE(host.frames.back()->destroyed);
    }
    if (c.main_visible) {
      ASSERT_FALSE(host.prompter.messages.empty());
      EXPECT_EQ(host.prompter.messages[0].text, L"Save document before closing ?");
      EXPECT_EQ(host.prompter.messages[0].buttons, velamor::PromptButtons::YesNoCancel);
    } else {
      EXPECT_TRUE(host.prompter.messages.empty());
    }
  }
  // Only the Yes case writes a file, and it outlives the loop because dir does.
  EXPECT_TRUE(std::filesystem::exists(dir.path("yes.vlm")));
}

TEST(CloseDocument, NoteWindowGoesAndUnmodifiedClosesWithoutAQuestion) {
  FakeHost host;
  velamor::AppCommands commands(&host);
  CZeltaDoc* doc = NewDocument(host, commands);
  // An unmodified document closes without a question, and its open note window goes with it.
  doc->SetModifiedFlag(false);
  Exec(doc, velamor::ID_VIEW_NOTE);
  EXPECT_TRUE(host.note_open);
  Exec(doc, velamor::ID_FILE_CLOSE);
  EXPECT_FALSE(host.note_open);
  EXPECT_TRUE(host.Docs().empty());
}

// ---- Document commands --------------------------------------------------------------------------

TEST(DocumentCommands, UndoAndRedoFollowTheirFlags) {
  FakeHost host;
  velamor::AppCommands commands(&host);
  CZeltaDoc* doc = NewDocument(host, commands);
  // Undo and Redo start disabled. SaveUndoState comes before the change, so Undo brings back the 0
  // that stood before SetValue. The view is updated, and Redo restores 1e-9.
  EXPECT_FALSE(Enabled(doc, velamor::ID_EDIT_UNDO));
  EXPECT_FALSE(Enabled(doc, velamor::ID_EDIT_REDO));
  doc->SaveUndoState();
  doc->SetValue(DOC_SET_DATA, 1, 0, 1e-9);
  EXPECT_TRUE(Enabled(doc, velamor::ID_EDIT_UNDO));
  const int updates = host.frames.back()->view->updates;
  Exec(doc, velamor::ID_EDIT_UNDO);
  EXPECT_EQ(doc->GetValue(DOC_SET_DATA, 1, 0), 0.0);
  EXPECT_GT(host.frames.back()->view->updates, updates);
  EXPECT_TRUE(Enabled(doc, velamor::ID_EDIT_REDO));
  Exec(doc, velamor::ID_EDIT_REDO);
  EXPECT_EQ(doc->GetValue(DOC_SET_DATA, 1, 0), 1e-9);
}

TEST(DocumentCommands, ImportReplacesTheCurvesAndExportWrites) {
  FakeHost host;
  velamor::AppCommands commands(&host);
  CZeltaDoc* doc = NewDocument(host, commands);
  Scratch dir;
  // A fitted document: both graphs hold their fit curves.
  pl_curve_add(doc->CapacitancePlot(), &doc->Data()->fit[0], &doc->Data()->fit[1]);
  pl_curve_add(doc->ConductancePlot(), &doc->Data()->fit[0], &doc->Data()->fit[2]);
  ASSERT_EQ(doc->CapacitancePlot()->curve_count, 2);
  host.prompter.ChooseFile(dir.write("in.txt", admittance_rows(30)));
  Exec(doc, velamor::ID_DATASHEET_IMPORT_ASCII);
  EXPECT_EQ(doc->Data()->data[0].length, 30);
  for (PlotRecord* p : {doc->CapacitancePlot(), doc->ConductancePlot()}) {
    ASSERT_EQ(p->curve_count, 1);
    EXPECT_EQ(p->curve[0].x, &doc->Data()->data[0]);
  }
  EXPECT_EQ(doc->RescaleFlag(0), 1);
  EXPECT_EQ(doc->RescaleFlag(1), 1);
  EXPECT_TRUE(doc->CanUndo());

  // A refused file leaves the record as it was.
  host.prompter.ChooseFile(dir.write("bad.txt", "F\tCP\tG\n100\t1\t1\n200\t1\t1\n300\t1\t1\n"));
  Exec(doc, velamor::ID_DATASHEET_IMPORT_ASCII);
  EXPECT_EQ(doc->Data()->data[0].length, 30);
  EXPECT_EQ(doc->Data()->data[0].values[29], 3000.0);

  // Export Data asks for a name with a save form, writes the file and reports to the status pane.
  // The import-dialog command is disabled for this document.
  host.prompter.ChooseFile(dir.wpath("out.txt"));
  Exec(doc, velamor::ID_EXPORT_DATA);
  EXPECT_TRUE(std::filesystem::exists(dir.path("out.txt")));
  EXPECT_EQ(host.log.panes[0], L"Data exported.");
  EXPECT_FALSE(host.prompter.files.back().open);
  EXPECT_FALSE(Enabled(doc, velamor::ID_DATASHEET_IMPORT_ASCII_DIALOG));
}

// Import ASCII of a file of a thousand rows with one value that is no
// finite number: the refusal names the file's line and the field, the
// document keeps its rows.
TEST(DocumentCommands, ImportOfAFieldThatIsNoNumberNamesItsLineAndField) {
  struct Case {
    const char* what;
    int skip;
    int bad_row;  // data row, from 0
    int column;   // from 0
    const char* field;
    const wchar_t* why;
  } cases[] = {
      {"nan on line 3", 0, 1, 1, "nan", L"Line 3, field 2: \"nan\" cannot be read as a finite number."},
      {"inf on line 600", 0, 598, 2, "inf", L"Line 600, field 3: \"inf\" cannot be read as a finite number."},
      {"-inf after two skipped lines", 2, 40, 0, "-inf",
       L"Line 44, field 1: \"-inf\" cannot be read as a finite number."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeHost host;
    host.options.import_skip = c.skip;
    velamor::AppCommands commands(&host);
    CZeltaDoc* doc = NewDocument(host, commands);
    ASSERT_NE(doc, nullptr);
    Scratch dir;
    std::string text;
    for (int i = 0; i < c.skip; ++i) text += "a line skipped\n";
    text += "F\tCP\tG\n";
    for (int r = 0; r < 1000; ++r) {
      std::string fields[3] = {std::to_string(100 * (r + 1)), "1e-9", "1e-6"};
      if (r == c.bad_row) fields[c.column] = c.field;
      text += fields[0] + "\t" + fields[1] + "\t" + fields[2] + "\n";
    }
    const int rows_before = doc->Data()->data[0].length;
    host.log.entries.clear();
    host.prompter.ChooseFile(dir.write("many.txt", text));
    Exec(doc, velamor::ID_DATASHEET_IMPORT_ASCII);
    ASSERT_FALSE(host.log.entries.empty());
    EXPECT_EQ(host.log.entries[0].text, std::wstring(L"Data format not valid.\r\n") + c.why);
    EXPECT_EQ(host.log.entries[0].box, 1);
    // A refused import leaves the row count as it was.
    EXPECT_EQ(doc->Data()->data[0].length, rows_before);
  }
}

// The ASCII chapter's example of the refusal: "nan" as the second field of
// line 3.
TEST(DocumentCommands, TheManualShowsTheImportRefusalAsTheProgramWritesIt) {
  // The manual's path is found relative to the test data folder. Each line equal to Data format
  // not valid. is taken with the line after it and joined by CR LF, so the last such pair in the
  // chapter is the one compared. The widening copies byte by byte, so it matches only ASCII text.
  std::ifstream in(std::string(VELAMOR_TEST_DATA) + "/../../manual/07-ascii-files.md");
  ASSERT_TRUE(in.good());
  std::wstring example;
  for (std::string line; std::getline(in, line);) {
    if (line != "Data format not valid.") continue;
    std::string next;
    std::getline(in, next);
    example = std::wstring(line.begin(), line.end()) + L"\r\n" + std::wstring(next.begin(), next.end());
  }
  ASSERT_FALSE(example.empty());
  FakeHost host;
  velamor::AppCommands commands(&host);
  CZeltaDoc* doc = NewDocument(host, commands);
  ASSERT_NE(doc, nullptr);
  Scratch dir;
  host.log.entries.clear();
  host.prompter.ChooseFile(dir.write("nan.txt", "F\tCP\tG\n100\t1e-9\t1e-6\n200\tnan\t1e-6\n300\t1e-9\t1e-6\n"));
  Exec(doc, velamor::ID_DATASHEET_IMPORT_ASCII);
  ASSERT_FALSE(host.log.entries.empty());
  EXPECT_EQ(host.log.entries[0].text, example);
}

TEST(DocumentCommands, ViewsAndGraphViews) {
  FakeHost host;
  velamor::AppCommands commands(&host);
  CZeltaDoc* doc = NewDocument(host, commands);
  // Opening the capacitance graph makes a plot A view, which becomes the active graph view for
  // index 0; indices 1 and 2 have none.
  Exec(doc, velamor::ID_VIEW_GRAPH_CAPACITANCE);
  ASSERT_NE(doc->FindView(velamor::kViewPlotA), nullptr);
  EXPECT_EQ(doc->GetActiveGraphView(0), doc->FindView(velamor::kViewPlotA));
  EXPECT_EQ(doc->GetActiveGraphView(1), nullptr);
  EXPECT_EQ(doc->GetActiveGraphView(2), nullptr);
}

TEST(HelpCommands, ContentsOpensTheHelpFileOrNamesTheMissingOneAndAboutShowsTheProgram) {
  struct Opener : velamor::DesktopOpener {
    // Records each path handed to the desktop and answers as told, so a case can have the desktop
    // refuse.
    bool Open(const std::wstring& path) override {
      opened.push_back(path);
      return answer;
    }
    std::vector<std::wstring> opened;
    bool answer = true;
  } opener;
  FakeHost host;
  host.services.opener = &opener;
  velamor::AppCommands commands(&host);
  // The process id in the folder name keeps concurrent test runs apart.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("velamor_help_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder / "Help");
  const std::wstring present = (folder / "Help" / "Admittance_Contents.pdf").wstring();
  std::FILE* f = std::fopen((folder / "Help" / "Admittance_Contents.pdf").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("%PDF-1.4\n", f);
  std::fclose(f);

  // A file that is there goes to the desktop and asks nothing; one that is
  // missing, has no known place or that no program opens gets a warning
  // that names it.
  struct Case {
    std::wstring path;
    bool opener_answers;
    size_t opened;
    std::wstring warning;
  } cases[] = {
      {present, true, 1, L""},
      {L"/opt/velamor/Help/Admittance_Contents.pdf", true, 0,
       L"The help file cannot be found:\r\n/opt/velamor/Help/Admittance_Contents.pdf"},
      {L"", true, 0, L"The help file cannot be found: the folder of the program is not known."},
      {folder.wstring(), true, 0, L"The help file cannot be found:\r\n" + folder.wstring()},
      {present, false, 1, L"The help file cannot be opened: no program for PDF files answered.\r\n" + present},
  };
  // A present file goes to the desktop once with no message. A missing path, an empty path and a
  // folder in place of a file each give a not-found warning. A desktop that refuses is still tried
  // once, then a cannot-be-opened warning follows. An Ok answer is scripted only for the cases
  // that expect a warning.
  for (const Case& c : cases) {
    opener.opened.clear();
    opener.answer = c.opener_answers;
    host.prompter.messages.clear();
    host.contents_help_file = c.path;
    if (!c.warning.empty()) host.prompter.Answer(PromptAnswer::Ok);
    Exec(&commands, velamor::ID_HELP_CONTENTS);
    EXPECT_EQ(opener.opened.size(), c.opened);
    if (c.warning.empty()) {
      EXPECT_TRUE(host.prompter.messages.empty());
    } else {
      ASSERT_EQ(host.prompter.messages.size(), 1u);
      EXPECT_EQ(host.prompter.messages[0].text, c.warning);
      EXPECT_EQ(host.prompter.messages[0].icon, velamor::PromptIcon::Warning);
    }
    EXPECT_TRUE(host.prompter.Done());
  }
  std::filesystem::remove_all(folder);

  host.prompter.messages.clear();
  host.prompter.Answer(PromptAnswer::Ok);
  Exec(&commands, velamor::ID_APP_ABOUT);
  ASSERT_EQ(host.prompter.messages.size(), 1u);
  // rfind from position 0 returning 0 checks that the About text begins with the program's name
  // and description.
  EXPECT_EQ(host.prompter.messages[0].text.rfind(L"Velamor\r\nAdmittance Spectroscopy Analysis software.", 0), 0u);
}

// Every route by which a path reaches a document reads or writes the file
// that the whole path names. Each path is longer than 300 characters, and
// beside it a different file of three rows is named by its first 249 and
// by its first 255 characters: a route that cuts the path reads or writes
// that file instead.
TEST(LongPaths, EveryRouteReadsAndWritesTheFileOfTheWholePath) {
  FakeHost host;
  velamor::AppCommands commands(&host);
  host.options.import_ask = 0;
  Scratch dir;
  const std::string trap = "F\tCP\tG\n7\t1e-9\t1e-6\n8\t1e-9\t1e-6\n9\t1e-9\t1e-6\n";
  // write_long writes the good file at a path over 300 characters, and the three-row trap at its
  // 249- and 255-character prefixes. The trap's first frequency is 7, so a first value of 100,
  // which comes from admittance_rows, shows that the whole path was read.
  const std::wstring ascii = dir.write_long(".txt", admittance_rows(5), trap, {249, 255});
  const std::wstring dat = dir.write_long(".dat", admittance_rows(6), trap, {249, 255}, 330);
  const std::wstring document = dir.write_long(".vlm", "", trap, {249, 255}, 340);
  // SavedDocument writes the document file through a name relative to the scratch folder, so the
  // folder and the slash after it are cut off the front.
  SavedDocument(host, dir, std::string(document.begin() + long(dir.dir().size()) + 1, document.end()), 9);
  ASSERT_GT(ascii.size(), 300u);

  struct Route {
    const char* what;
    std::function<CZeltaDoc*()> run;
    int rows;
    std::wstring own_path;
    bool titled_by_the_file = true;
  } routes[] = {
      {"File > Open of an ASCII file",
       [&] {
         host.prompter.ChooseFile(ascii);
         Exec(&commands, velamor::ID_FILE_OPEN);
         return host.Docs().empty() ? nullptr : host.Docs().back();
       },
       5, L""},
      {"File > Open of a document",
       [&] {
         host.prompter.ChooseFile(document);
         Exec(&commands, velamor::ID_FILE_OPEN);
         return host.Docs().empty() ? nullptr : host.Docs().back();
       },
       9, document},
      {"Import ASCII",
       [&] {
         // Import ASCII into a New document keeps its Admittance title, so this route skips the
         // title check.
         CZeltaDoc* doc = NewDocument(host, commands);
         host.prompter.ChooseFile(dat);
         Exec(doc, velamor::ID_DATASHEET_IMPORT_ASCII);
         return doc;
       },
       6, L"", false},
      {"an ASCII file handed over",
       [&] {
         host.HandOver(dat);
         Exec(&commands, velamor::ID_FILE_NEW);
         return host.Docs().empty() ? nullptr : host.Docs().back();
       },
       6, L""},
      {"a document handed over",
       [&] {
         host.HandOver(document);
         Exec(&commands, velamor::ID_FILE_NEW);
         return host.Docs().empty() ? nullptr : host.Docs().back();
       },
       9, document},
  };
  for (const Route& r : routes) {
    SCOPED_TRACE(r.what);
    // Every open document is closed before each route, marked unmodified first so that no close
    // question waits for an answer.
    for (CZeltaDoc* d : host.Docs()) {
      d->SetModifiedFlag(false);
      Exec(d, velamor::ID_FILE_CLOSE);
    }
    host.log.entries.clear();
    CZeltaDoc* doc = r.run();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->Data()->data[0].length, r.rows);
    EXPECT_EQ(doc->Data()->data[0].values[0], 100.0);
    EXPECT_EQ(doc->OwnPath(), r.own_path);
    if (r.titled_by_the_file) {
      EXPECT_EQ(doc->GetTitle().substr(0, 4), L"sxxx");
    }
    // Log entries may appear, but none as a box.
    for (const auto& e : host.log.entries) EXPECT_EQ(e.box, 0) << e.text;
  }

  // Export Data writes the whole path's file and leaves the cut ones alone.
  CZeltaDoc* doc = host.Docs().back();
  const std::wstring out = dir.write_long(".csv", "", trap, {249, 255}, 350);
  const std::string narrow(out.begin(), out.end());
  // The long .csv is removed so that only the export can bring it back; its trap files stay.
  std::filesystem::remove(narrow);
  host.prompter.ChooseFile(out);
  Exec(doc, velamor::ID_EXPORT_DATA);
  EXPECT_EQ(host.log.panes[0], L"Data exported.");
  // The same bytes as an export to a short path.
  host.prompter.ChooseFile(dir.wpath("short.csv"));
  Exec(doc, velamor::ID_EXPORT_DATA);
  const std::vector<uint8_t> written = doc_test::read_bytes(narrow);
  EXPECT_FALSE(written.empty());
  EXPECT_EQ(written, doc_test::read_bytes(dir.path("short.csv")));
  for (size_t cut : {249u, 255u}) {
    const std::vector<uint8_t> kept = doc_test::read_bytes(narrow.substr(0, cut));
    EXPECT_EQ(std::string(kept.begin(), kept.end()), trap) << cut;
  }
}

// A path that the system cannot take as a name (here a file name of 300
// characters) is refused by every route with a box that names it whole.
// Nothing is written under another name.
TEST(LongPaths, APathTheSystemCannotTakeIsRefusedWithItsName) {
  FakeHost host;
  velamor::AppCommands commands(&host);
  host.options.import_ask = 0;
  Scratch dir;
  // The folder path is two 120-character names, then a file name of 300 characters. The file name
  // alone is longer than the system takes, so every route fails with ENAMETOOLONG.
  const std::string folder = std::string(120, 'f') + "/" + std::string(120, 'g');
  ASSERT_TRUE(std::filesystem::create_directories(dir.path(folder)));
  CZeltaDoc* doc = NewDocument(host, commands);
  ASSERT_NE(doc, nullptr);
  // The expected message is the head, then strerror's text for ENAMETOOLONG and a colon, then the
  // whole path. The per-byte widening holds only for ASCII text.
  const char* const reason = std::strerror(ENAMETOOLONG);
  const std::wstring too_long = std::wstring(reason, reason + std::strlen(reason)) + L": ";
  struct Route {
    const char* what;
    std::string ext;
    std::function<void(const std::wstring&)> run;
    std::wstring head;
  } routes[] = {
      {"File > Open of a document", ".vlm",
       [&](const std::wstring& path) {
         host.prompter.ChooseFile(path);
         Exec(&commands, velamor::ID_FILE_OPEN);
       },
       L"Cannot open document.\r\n"},
      {"File > Open of an ASCII file", ".txt",
       [&](const std::wstring& path) {
         host.prompter.ChooseFile(path);
         Exec(&commands, velamor::ID_FILE_OPEN);
       },
       L"Cannot open file.\r\n"},
      {"Import ASCII", ".csv",
       [&](const std::wstring& path) {
         host.prompter.ChooseFile(path);
         Exec(doc, velamor::ID_DATASHEET_IMPORT_ASCII);
       },
       L"Cannot open file.\r\n"},
      {"Export Data", ".dat",
       [&](const std::wstring& path) {
         host.prompter.ChooseFile(path);
         Exec(doc, velamor::ID_EXPORT_DATA);
       },
       L"Cannot open file.\r\n"},
      {"Save As", ".vlm",
       [&](const std::wstring& path) {
         host.prompter.ChooseFile(path);
         Exec(doc, velamor::ID_FILE_SAVE_AS);
       },
       L"Cannot save document.\r\n"},
  };
  for (const Route& r : routes) {
    SCOPED_TRACE(r.what);
    const std::wstring path = dir.wpath(folder + "/" + std::string(300, 'n') + r.ext);
    host.log.entries.clear();
    r.run(path);
    ASSERT_FALSE(host.log.entries.empty());
    const auto& box = host.log.entries[0];
    EXPECT_EQ(box.box, 1);
    std::wstring named = box.text;
    // A trailing CR LF is dropped first, so the comparison holds whether or not the message ends
    // with one.
    if (named.size() >= 2 && named.substr(named.size() - 2) == L"\r\n") named.resize(named.size() - 2);
    EXPECT_EQ(named, r.head + too_long + path) << "the box names the whole path";
    EXPECT_EQ(host.Docs().size(), 1u);
    // The folder must stay empty, since no route may write a file under a shorter or other name;
    // the one document also keeps no path.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path(folder)));
  }
  EXPECT_TRUE(doc->OwnPath().empty());
}

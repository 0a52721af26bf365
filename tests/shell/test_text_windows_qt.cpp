// The number and result fields, the output window and the note window, as
// a user drives them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QMainWindow>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "shell/edit_real_qt.h"
#include "shell/note.h"
#include "shell/note_window.h"
#include "shell/output_window.h"
#include "shell/placement_qt.h"
#include "resources/toolbar_icons.h"
#include "support/fake_services.h"

namespace velamor {
namespace {

// Saves a grab of the widget as a PNG named after name. The folder is the one VELAMOR_TEST_OUTPUT
// gives, or ../test-output below the working folder when that variable is unset or empty. A
// non-empty VELAMOR_TEST_LOCALE adds "_decimal_comma" to the file name, so a run under that locale
// writes beside the other run's picture, not over it. A failed save fails the test only softly.
void KeepPicture(QWidget* w, const char* name) {
  const char* env = std::getenv("VELAMOR_TEST_OUTPUT");
  const QString dir = env != nullptr && *env != '\0' ? QString::fromLocal8Bit(env) : QDir::current().absoluteFilePath("../test-output");
  // QImage::save does not make folders, so the path and its parents are created first.
  QDir().mkpath(dir);
  const char* locale = std::getenv("VELAMOR_TEST_LOCALE");
  const QString file = QString("%1/%2%3.png").arg(dir, QString(name), locale != nullptr && *locale != '\0' ? "_decimal_comma" : "");
  EXPECT_TRUE(w->grab().toImage().save(file, "PNG"));
}

// The paste goes through the system clipboard and a Ctrl+V key press, so the widget's own paste
// handling and its filtering run, which setText would skip. The clipboard's earlier content is
// replaced.
void Paste(QWidget* edit, const QString& text) {
  QApplication::clipboard()->setText(text);
  QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
}

// ---- Number fields -------------------------------------------------------------

TEST(EditRealWidget, TypedNumberIsAcceptedCharacterByCharacter) {
  // Characters that cannot belong to a number are dropped as typed. After "1.5e-3" the x, / and *
  // leave the text unchanged, while a comma is kept until Backspace removes it. Only then is the
  // value read, and it is 1.5e-3 exactly.
  CEditReal edit;
  edit.show();
  QTest::keyClicks(&edit, "1.5e-3");
  EXPECT_EQ(edit.text(), "1.5e-3");
  QTest::keyClicks(&edit, "x/*");
  EXPECT_EQ(edit.text(), "1.5e-3");
  QTest::keyClicks(&edit, ",");
  EXPECT_EQ(edit.text(), "1.5e-3,");
  QTest::keyClick(&edit, Qt::Key_Backspace);
  EXPECT_EQ(edit.text(), "1.5e-3");
  EXPECT_EQ(GetEditRealValue(&edit), 1.5e-3);
}

TEST(EditRealWidget, PastedTextLosesWhatTypingWouldSwallow) {
  CEditReal edit;
  edit.show();
  edit.setFocus();
  // From "x=2.5*a" only "=2.5" survives, so the equals sign passes the filter and x, * and a do
  // not. The cursor stands after the 4 inserted characters.
  Paste(&edit, "x=2.5*a");
  EXPECT_EQ(edit.text(), "=2.5");
  EXPECT_EQ(edit.cursorPosition(), 4);
}

TEST(EditRealWidget, ValuesInAndOut) {
  MathContext ctx;
  // The context is initialised before SetEditRealValue receives it.
  ml_init(&ctx);
  CEditReal edit;
  // With no format given, 0.5 shows as "0.5" but 12345 shows in exponent form, and reading that
  // text back still gives 12345 exactly. The "%.3f" format on 2.0 gives "2", so trailing zeros
  // after the point are not kept.
  SetEditRealValue(&edit, 0.5, nullptr, &ctx);
  EXPECT_EQ(edit.text(), "0.5");
  SetEditRealValue(&edit, 12345.0, nullptr, &ctx);
  EXPECT_TRUE(edit.text().contains('e')) << edit.text().toStdString();
  EXPECT_EQ(GetEditRealValue(&edit), 12345.0);
  SetEditRealValue(&edit, 2.0, L"%.3f", &ctx);
  EXPECT_EQ(edit.text(), "2");
  // An empty field reads as 0, and a lone minus sign reads as NaN.
  edit.setText("");
  EXPECT_EQ(GetEditRealValue(&edit), 0.0);
  edit.setText("-");
  EXPECT_TRUE(std::isnan(GetEditRealValue(&edit)));
  // The text is "0.", then 30 zeros, then "125". A reader that stopped at 32 characters would see
  // only zeros and return 0 instead of 1.25e-31.
  edit.setText("0.000000000000000000000000000000125");  // 35 characters, read whole
  EXPECT_EQ(GetEditRealValue(&edit), 1.25e-31);
}

TEST(ReadonlyEditWidget, ColoursAndTheEndOfAMultiLineText) {
  // A default CReadonlyEdit is single-line, read-only and black on white. Colours go in as
  // 0x00BBGGRR: 0x0000FF sets red to 255, and 0x00FFFF sets red and green, giving yellow.
  // RefFromColor and ColorFromRef convert back and forth without loss.
  CReadonlyEdit single;
  EXPECT_TRUE(single.isReadOnly());
  EXPECT_EQ(single.palette().color(QPalette::Base), QColor(255, 255, 255));
  EXPECT_EQ(single.palette().color(QPalette::Text), QColor(0, 0, 0));
  single.SetTextColor(0x0000FF);  // red in the low byte
  single.SetBackgroundColor(0x00FFFF);
  EXPECT_EQ(single.palette().color(QPalette::Text), QColor(255, 0, 0));
  EXPECT_EQ(single.palette().color(QPalette::Base), QColor(255, 255, 0));
  EXPECT_EQ(RefFromColor(ColorFromRef(0x123456)), 0x123456u);

  // The true argument makes a multi-line edit. Shown with 50 lines in a 200 by 60 box, it scrolls
  // once to the end. The cursor then sits at characterCount() - 1, because the document counts one
  // closing paragraph separator. The scroll bar has moved off 0, and the cursor's rectangle lies
  // inside the viewport.
  CReadonlyEdit multi(true);
  multi.resize(200, 60);
  QString lines;
  for (int i = 0; i < 50; ++i) lines += QString("line %1\n").arg(i);
  multi.setText(lines);
  multi.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&multi));
  EXPECT_TRUE(multi.ScrolledOnce());
  EXPECT_EQ(multi.textCursor().position(), multi.document()->characterCount() - 1);
  EXPECT_GT(multi.verticalScrollBar()->value(), 0);
  EXPECT_TRUE(multi.viewport()->rect().contains(multi.cursorRect()));
  // Typed keys leave the read-only text as it was.
  QTest::keyClicks(&multi, "abc");
  EXPECT_EQ(multi.text(), lines);
}

// ---- Output window ---------------------------------------------------------------

class OutputWindowTest : public ::testing::Test {
 protected:
  // The main window gets a fixed geometry of 800 by 600 at (50, 40), so the placement sums in the
  // tests work on known numbers.
  void SetUp() override {
    main.setGeometry(50, 40, 800, 600);
    main.show();
  }
  QMainWindow main;
  // A QPointer turns null when the window it watches is deleted. The tests use this to see that a
  // window is gone and that EnsureOutputWindow must make a new one.
  QPointer<CZeltaOutput> window;
};

TEST_F(OutputWindowTest, CreatedHiddenAtTheDefaultPlaceAndShowsTheLogsEnd) {
  // A placement of all zeros asks for the default place, and the window is made hidden.
  ASSERT_TRUE(EnsureOutputWindow(&window, &main, Placement{0, 0, 0, 0}));
  ASSERT_FALSE(window.isNull());
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(EnsureOutputWindow(&window, &main, Placement{0, 0, 0, 0}));  // the same one
  const QRect m = main.frameGeometry();
  const QRect w = window->frameGeometry();
  // The default place is checked only where the window system lets programs place windows. The
  // right edge sits 16 pixels inside the main window's right edge, and the top sits 32 pixels
  // above its middle: for a frame 600 high at y 40 that is 40 + 300 - 32 = 308.
  if (WindowSystemAllowsPlacement()) {
    EXPECT_EQ(w.x() + w.width(), m.x() + m.width() - 16);
    EXPECT_EQ(w.y(), m.y() + m.height() / 2 - 32);
  }
  std::wstring log;
  // Each log line ends in CR LF. The edit shows line feeds only and is scrolled to its last line
  // once shown.
  for (int i = 0; i < 40; ++i) log += L"[09:05:07] Line " + std::to_wstring(i) + L"\r\n";
  window->SetLogText(log);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  EXPECT_FALSE(window->Edit()->toPlainText().contains('\r'));
  EXPECT_TRUE(window->Edit()->toPlainText().endsWith("Line 39\n"));
  EXPECT_EQ(window->Edit()->verticalScrollBar()->value(), window->Edit()->verticalScrollBar()->maximum());
  // The edit fills the window except for a 1-pixel margin on every side.
  EXPECT_EQ(window->Edit()->geometry(), window->rect().adjusted(1, 1, -1, -1));
  KeepPicture(window, "output_window");
  delete window;
  EXPECT_TRUE(window.isNull());
  // A window that is gone is made again.
  EXPECT_TRUE(EnsureOutputWindow(&window, &main, Placement{0, 0, 0, 0}));
  delete window;
}

// Fractions of the main window's frame give the top-left corner. For a frame 800 wide and 600
// high, 0.25 and 0.5 put it 200 pixels right of the frame's left edge and 300 below its top.
// StoreWindowPlacement computes the same fractions back from the window's place.
TEST_F(OutputWindowTest, PlacedByValidFractions) {
  if (!WindowSystemAllowsPlacement()) GTEST_SKIP() << "the window system places windows itself";
  ASSERT_TRUE(EnsureOutputWindow(&window, &main, Placement{0.25, 0.5, 0.75, 0.9}));
  const QRect m = main.frameGeometry();
  EXPECT_EQ(window->frameGeometry().topLeft(), QPoint(m.x() + m.width() / 4, m.y() + m.height() / 2));
  Placement stored{};
  ASSERT_TRUE(StoreWindowPlacement(window, &main, &stored));
  EXPECT_DOUBLE_EQ(stored.left, 0.25);
  EXPECT_DOUBLE_EQ(stored.top, 0.5);
  delete window;
}

// Return leaves the window up. Escape hides it and runs the SetOnHidden callback once. close()
// also only hides, so the object and the QPointer survive and the count reaches 2.
TEST_F(OutputWindowTest, EscapeAndTheCloseBoxHideEnterDoesNothing) {
  ASSERT_TRUE(EnsureOutputWindow(&window, &main, Placement{0, 0, 0, 0}));
  int hidden = 0;
  window->SetOnHidden([&] { ++hidden; });
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  QTest::keyClick(window, Qt::Key_Return);
  EXPECT_TRUE(window->isVisible());
  QTest::keyClick(window, Qt::Key_Escape);
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(hidden, 1);
  window->show();
  window->close();
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(window.isNull());  // hidden, not destroyed
  EXPECT_EQ(hidden, 2);
  // A resize below the minimum is held at 160 by 120.
  window->resize(50, 50);
  EXPECT_GE(window->width(), 160);
  EXPECT_GE(window->height(), 120);
  delete window;
}

// ---- Note window -------------------------------------------------------------------

class FakeNoteDocument : public NoteHost {
 public:
  // Plays the note's host. Its title ends in two stars to show that NoteWindowTitle strips them,
  // its buffer holds a CR LF line end as the document stores it, and modified counts NoteModified
  // calls.
  std::wstring NoteDocumentTitle() const override { return title; }
  wchar_t* NoteText() override { return note; }
  void NoteModified() override { ++modified; }
  std::wstring title = L"Admittance 1**";
  wchar_t note[kNoteCapacity] = L"Sample A\r\nCooled to 77 K";
  int modified = 0;
};

TEST(NoteRules, TitleAndStoredForm) {
  // NoteWindowTitle strips trailing stars only, so the star inside "a*b**" stays, and an empty
  // title still gets " : Note". NoteDisplayText turns CR LF, a lone CR and a lone LF each into one
  // LF.
  EXPECT_EQ(NoteWindowTitle(L"Admittance 1*"), L"Admittance 1 : Note");
  EXPECT_EQ(NoteWindowTitle(L"a*b**"), L"a*b : Note");
  EXPECT_EQ(NoteWindowTitle(L""), L" : Note");
  EXPECT_EQ(NoteDisplayText(L"a\r\nb\rc\nd"), L"a\nb\nc\nd");
  // Stored units count a line end as 2, so a, line end, b is 1 + 2 + 1 = 4. NoteFitting stops
  // before the first character that would exceed the room. With 3 units, "ab" uses 2 and the line
  // end would make 4; with 4 units it fits.
  EXPECT_EQ(NoteStoredLength(L"a\nb"), 4u);
  EXPECT_EQ(NoteFitting(L"ab\ncd", 3), L"ab");
  EXPECT_EQ(NoteFitting(L"ab\ncd", 4), L"ab\n");
  wchar_t note[kNoteCapacity];
  // 1022 characters plus a line end would need 1024 units, one more than the 1023 that fit, so the
  // line end and the z after it are both dropped. 2000 plain characters are cut to 1023.
  StoreNoteText(std::wstring(1022, L'n') + L"\nz", note);
  EXPECT_EQ(std::wcslen(note), 1022u);  // a line end that does not fit goes whole
  StoreNoteText(std::wstring(2000, L'n'), note);
  EXPECT_EQ(std::wcslen(note), 1023u);
}

// The note's room is counted in the units the document file stores it in
// (UTF-16): a character outside the Basic Multilingual Plane takes two, a
// line end two (CR LF), any other character one.
TEST(NoteRules, RoomIsCountedInStoredUnits) {
  // One wchar_t holds the whole character U+1F600 here. So std::wstring lengths and wcslen count
  // characters, while NoteStoredLength counts UTF-16 units.
  const std::wstring emoji(1, wchar_t(0x1F600));
  struct Case {
    const char* what;
    std::wstring text;
    size_t units;
  } cases[] = {
      {"plain", L"abc", 3},
      {"line end", L"a\nb", 4},
      {"emoji", emoji, 2},
      {"emoji and text", L"x" + emoji + L"y", 4},
      {"top of the plane", std::wstring(1, wchar_t(0xFFFF)), 1},
      {"600 emoji", std::wstring(600, wchar_t(0x1F600)), 1200},
  };
  // 0xFFFF is the last code point of the Basic Multilingual Plane, so it still takes one unit; 600
  // emoji take 1200.
  for (const Case& c : cases) EXPECT_EQ(NoteStoredLength(c.text), c.units) << c.what;
  // What fits: an emoji never half.
  EXPECT_EQ(NoteFitting(L"a" + emoji + L"b", 2), L"a");
  EXPECT_EQ(NoteFitting(L"a" + emoji + L"b", 3), L"a" + emoji);
  // 600 emoji are stored as 511 of them (1022 units); 1023 units do not
  // hold a 512th.
  wchar_t note[kNoteCapacity];
  StoreNoteText(std::wstring(600, wchar_t(0x1F600)), note);
  EXPECT_EQ(std::wcslen(note), 511u);
  StoreNoteText(L"a" + std::wstring(600, wchar_t(0x1F600)), note);
  EXPECT_EQ(std::wcslen(note), 512u);  // 1 + 511 x 2 = 1023 units
}

TEST(NoteWindow, LoadsTheNoteTypingMarksModifiedEscapeKeepsTheText) {
  FakeNoteDocument doc;
  QMainWindow main;
  main.show();
  CZeltaNote note(&doc, &main);
  // Initialize titles the window from the host's title and loads the note in display form, with CR
  // LF shown as LF. Loading does not count as a modification.
  ASSERT_TRUE(note.Initialize());
  EXPECT_EQ(note.windowTitle(), "Admittance 1 : Note");
  EXPECT_EQ(note.Edit()->toPlainText(), "Sample A\nCooled to 77 K");
  EXPECT_EQ(doc.modified, 0);
  note.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&note));
  note.Edit()->setFocus();
  note.Edit()->moveCursor(QTextCursor::End);
  // Return in the note adds a line instead of closing the window, and each edit reports
  // NoteModified to the host.
  QTest::keyClick(note.Edit(), Qt::Key_Return);
  QTest::keyClicks(note.Edit(), "dried");
  EXPECT_GT(doc.modified, 0);
  EXPECT_TRUE(note.isVisible());  // Enter made a new line, the window stays
  KeepPicture(&note, "note_window");
  // Escape hides the window, and the text goes back into the host's buffer with its line ends
  // stored as CR LF.
  QTest::keyClick(note.Edit(), Qt::Key_Escape);
  EXPECT_FALSE(note.isVisible());
  EXPECT_STREQ(doc.note, L"Sample A\r\nCooled to 77 K\r\ndried");
  doc.title = L"Renamed*";
  // Retitle reads the host's title again and strips its star.
  note.Retitle();
  EXPECT_EQ(note.windowTitle(), "Renamed : Note");

  // Without a host, Initialize returns false.
  CZeltaNote orphan(nullptr, &main);
  EXPECT_FALSE(orphan.Initialize());
}

// The output and note windows carry the program's icons of those windows:
// the output window the one of its toolbar button, the note its own.
TEST(TextWindowIcons, OutputAndNoteWindowsHaveTheirIcons) {
  FakeNoteDocument doc;
  QMainWindow main;
  // The windows are only constructed, not initialised or shown, so the icons come from the
  // constructors.
  CZeltaOutput output(&main);
  CZeltaNote note(&doc, &main);
  struct Case {
    const char* what;
    QWidget* window;
    const char* const* xpm;
  } cases[] = {
      {"output", &output, icon_output_xpm},
      {"note", &note, icon_note_xpm},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(c.window->windowIcon().isNull());
    // Both images are converted to ARGB32 before comparing, so only the pixels must match, not the
    // pixel formats.
    EXPECT_EQ(c.window->windowIcon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32),
              QPixmap(c.xpm).toImage().convertToFormat(QImage::Format_ARGB32));
  }
}

TEST(NoteWindow, HoldsAtMost1023CharactersTypedOrPasted) {
  FakeNoteDocument doc;
  StoreNoteText(std::wstring(1020, L'a'), doc.note);
  CZeltaNote note(&doc, nullptr);
  ASSERT_TRUE(note.Initialize());
  note.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&note));
  note.Edit()->setFocus();
  note.Edit()->moveCursor(QTextCursor::End);
  // Starting from 1020 units, typing bcde leaves room for b, c and d only, so the text ends in
  // abcd. A line end needs 2 units with none left, so Return adds nothing.
  QTest::keyClicks(note.Edit(), "bcde");
  EXPECT_EQ(note.Edit()->toPlainText().size(), 1023);
  EXPECT_TRUE(note.Edit()->toPlainText().endsWith("abcd"));
  QTest::keyClick(note.Edit(), Qt::Key_Return);  // a line end takes two
  EXPECT_EQ(note.Edit()->toPlainText().size(), 1023);
  // Replacing a selection makes room; a paste takes only what fits.
  note.Edit()->moveCursor(QTextCursor::End);
  // Selecting the last 5 characters frees 5 units for the paste, so of 0123456789 only 01234
  // replaces them. Closing stores all 1023 characters.
  for (int i = 0; i < 5; ++i) note.Edit()->moveCursor(QTextCursor::Left, QTextCursor::KeepAnchor);
  Paste(note.Edit(), "0123456789");
  EXPECT_EQ(note.Edit()->toPlainText().size(), 1023);
  EXPECT_TRUE(note.Edit()->toPlainText().endsWith("01234"));
  note.close();
  EXPECT_EQ(std::wcslen(doc.note), 1023u);
}

// Characters outside the Basic Multilingual Plane take two of the 1023
// units, typed or pasted, so the note holds what its file keeps.
TEST(NoteWindow, RoomOfCharactersOutsideTheBasicPlane) {
  FakeNoteDocument doc;
  StoreNoteText(std::wstring(1019, L'a'), doc.note);
  CZeltaNote note(&doc, nullptr);
  ASSERT_TRUE(note.Initialize());
  note.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&note));
  note.Edit()->setFocus();
  note.Edit()->moveCursor(QTextCursor::End);
  // QString counts UTF-16 units, so size() here is the stored length. With 1019 units taken, 4
  // remain. Two emoji of 2 units each fit, the third is dropped, and b finds no room. The host's
  // buffer then holds 1021 characters.
  const QString emoji = QString::fromUcs4(U"\U0001F600");
  Paste(note.Edit(), emoji + emoji + emoji);  // room for two
  EXPECT_EQ(note.Edit()->toPlainText(), QString(1019, QLatin1Char('a')) + emoji + emoji);
  QTest::keyClicks(note.Edit(), "b");  // the room is used up
  EXPECT_EQ(note.Edit()->toPlainText().size(), 1023);
  note.close();
  EXPECT_EQ(std::wcslen(doc.note), 1021u);  // 1019 + 2 characters, 1023 units
}

TEST(NoteWindow, OpenedPlacedAndClosedWithItsDocument) {
  FakeNoteDocument doc;
  QMainWindow main;
  main.setGeometry(50, 40, 800, 600);
  main.show();
  velamor::testing::ScriptedPrompter prompter;
  QPointer<CZeltaNote> window;
  const Placement fractions{0.25, 0.5, 0.75, 0.9};
  // ShowNoteWindow makes, places and shows the window. Only the left and top fractions set its
  // place; the width stays kNoteWindowWidth whatever 0.75 and 0.9 would give.
  ASSERT_TRUE(ShowNoteWindow(&window, &doc, &main, fractions, &prompter));
  ASSERT_FALSE(window.isNull());
  EXPECT_TRUE(window->isVisible());
  const QRect m = main.frameGeometry();
  if (WindowSystemAllowsPlacement()) {
    EXPECT_EQ(window->frameGeometry().topLeft(), QPoint(m.x() + m.width() / 4, m.y() + m.height() / 2));
  }
  EXPECT_EQ(window->width(), kNoteWindowWidth);  // its own size
  window->hide();
  CZeltaNote* same = window;
  // Showing again after hide reuses the same window object.
  ASSERT_TRUE(ShowNoteWindow(&window, &doc, &main, fractions, &prompter));
  EXPECT_EQ(window.data(), same);

  window->Edit()->setPlainText("Kept");
  Placement stored{0, 0, 0, 0};
  // CloseNoteWindow writes the edit's text into the host's note, stores the left and top fractions
  // and deletes the window, so the QPointer turns null.
  CloseNoteWindow(&window, &main, &stored);
  EXPECT_TRUE(window.isNull());
  EXPECT_STREQ(doc.note, L"Kept");
  if (WindowSystemAllowsPlacement()) {
    EXPECT_DOUBLE_EQ(stored.left, 0.25);
    EXPECT_DOUBLE_EQ(stored.top, 0.5);
  }

  // Without a document the window cannot be made: the error box.
  prompter.Answer(PromptAnswer::Ok);
  EXPECT_FALSE(ShowNoteWindow(&window, nullptr, &main, fractions, &prompter));
  ASSERT_EQ(prompter.messages.size(), 1u);
  EXPECT_EQ(prompter.messages[0].text, L"Cannot show note window: internal error.");
  EXPECT_EQ(prompter.messages[0].icon, PromptIcon::Error);
  EXPECT_TRUE(window.isNull());
}

}  // namespace
}  // namespace velamor

// The Qt side of the framework: actions over the router, child frames and
// their close, the prompt service's conversions, the recent-file store, the
// run of an application, the wait cursor.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <cwchar>

#include "platform/child_frame_qt.h"
#include "platform/command_actions_qt.h"
#include "platform/prompter_qt.h"
#include "platform/services_qt.h"
#include "platform/wait_cursor_qt.h"
#include "support/widget_test_qt.h"

namespace velamor {
namespace {

using testing::WidgetTest;

// Command ids; the target's table handles kToggle and kRun, and nothing handles kOff.
constexpr int kToggle = 500, kRun = 501, kOff = 502;

class Target : public CommandTarget {
 public:
  bool enabled = true;
  bool checked = false;
  int runs = 0;
  // The static table is built once and shared by every Target; DispatchCommand picks the entry
  // matching the id and phase, and its result tells the router whether the command was handled.
  bool OnCmdMsg(int id, CmdPhase phase, CmdUi* ui) override {
    static const CommandEntry<Target> table[] = {
        OnCommand(kToggle, &Target::OnToggle), OnUpdate(kToggle, &Target::OnUpdateToggle),
        OnCommand(kRun, &Target::OnRun),       OnUpdate(kRun, &Target::OnUpdateRun),
    };
    return DispatchCommand(this, table, id, phase, ui);
  }
  void OnToggle() { checked = !checked; }
  void OnUpdateToggle(CmdUi* ui) { ui->SetCheck(checked ? 1 : 0); }
  void OnRun() { ++runs; }
  void OnUpdateRun(CmdUi* ui) {
    ui->Enable(enabled);
    // The text changes with the state, so a test can see that the update handler ran.
    ui->SetText(enabled ? L"&Run" : L"&Run (off)");
  }
};

class FrameworkQt : public WidgetTest {};

TEST_F(FrameworkQt, ActionsFollowUpdateHandlersAndDropDisabledCommands) {
  Target target;
  CommandRouter router([&] { return std::vector<CommandTarget*>{&target}; });
  CommandActions actions(&router);
  QMenu menu;
  menu.addAction(actions.Action(kToggle));
  menu.addAction(actions.Action(kRun));
  menu.addAction(actions.Action(kOff));
  // Watching the menu makes its aboutToShow run the update handlers of its actions.
  actions.WatchMenu(&menu);
  EXPECT_EQ(actions.Action(kRun), actions.Action(kRun));  // one action per id
  EXPECT_EQ(CommandActions::IdOf(actions.Action(kOff)), kOff);

  emit menu.aboutToShow();
  EXPECT_TRUE(actions.Find(kRun)->isEnabled());
  EXPECT_EQ(actions.Find(kRun)->text(), "&Run");
  EXPECT_FALSE(actions.Find(kOff)->isEnabled());  // nobody handles it
  EXPECT_FALSE(actions.Find(kToggle)->isChecked());

  actions.Find(kToggle)->trigger();
  EXPECT_TRUE(target.checked);
  EXPECT_TRUE(actions.Find(kToggle)->isChecked());  // updated after the command

  actions.Find(kRun)->trigger();
  EXPECT_EQ(target.runs, 1);
  // Disabled since the last update, but the action still looks enabled: the
  // router asks again and drops it.
  target.enabled = false;
  ASSERT_TRUE(actions.Find(kRun)->isEnabled());
  actions.Find(kRun)->trigger();
  EXPECT_EQ(target.runs, 1);
  EXPECT_FALSE(actions.Find(kRun)->isEnabled());
  EXPECT_EQ(actions.Find(kRun)->text(), "&Run (off)");
}

// The widget is both the frame's content and the document's view.
class LabelView : public QLabel, public View {
 public:
  explicit LabelView(int* updates) : updates_(updates) {}
  void OnInitialUpdate() override { ++*updates_; }

 private:
  int* updates_;
};

// The close box only asks OnCloseFrame; the frame forwards to the base class, which closes the
// document and all its frames, only when close_document is set.
class RuleFrame : public ChildFrame {
 public:
  int asked = 0;
  bool close_document = false;
  void OnCloseFrame() override {
    ++asked;
    if (close_document) ChildFrame::OnCloseFrame();
  }
};

TEST_F(FrameworkQt, ChildFramesCloseOnlyThroughTheirRuleAndGoWithTheDocument) {
  QMainWindow main;
  auto* area = new QMdiArea;
  main.setCentralWidget(area);
  main.resize(640, 480);
  main.show();
  Application app;
  int updates = 0;
  std::vector<QPointer<RuleFrame>> frames;
  DocTemplate* t = app.GetDocManager().AddDocTemplate(std::make_unique<DocTemplate>(
      111, 1, [] { return std::make_unique<Document>(); },
      [&](DocTemplate*, Document* doc) -> ViewFrame* {
        auto* f = new RuleFrame;
        f->SetView(new LabelView(&updates), nullptr, nullptr);
        // widget() returns a QWidget*, and the cast back to LabelView is needed because the QLabel
        // and View bases sit at different addresses; only then does the conversion to View* point
        // at the right base.
        f->AttachView(static_cast<LabelView*>(f->widget()), doc);
        area->addSubWindow(f);
        frames.push_back(f);
        return f;
      }));
  Document* doc = t->CreateNewDocument();
  ViewFrame* a = t->CreateNewFrame(doc);
  ViewFrame* b = t->CreateNewFrame(doc);
  t->InitialUpdateFrame(a, doc);
  t->InitialUpdateFrame(b, doc);
  EXPECT_EQ(updates, 2);
  a->SetFrameTitle(L"Admittance 1 : Datasheet");
  EXPECT_EQ(frames[0]->windowTitle(), "Admittance 1 : Datasheet");
  EXPECT_TRUE(a->IsFrameVisible());

  frames[0]->close();  // the close box: the rule decides, the frame stays
  Settle();
  EXPECT_EQ(frames[0]->asked, 1);
  ASSERT_FALSE(frames[0].isNull());
  EXPECT_EQ(doc->GetViews().size(), 2u);

  frames[1]->close_document = true;
  // The base close takes the whole document with it: both frames are deleted, so their QPointers
  // turn null, and the manager holds no document.
  frames[1]->close();
  Settle();
  EXPECT_TRUE(frames[0].isNull());
  EXPECT_TRUE(frames[1].isNull());
  EXPECT_TRUE(app.GetDocManager().AllDocuments().empty());
}

TEST_F(FrameworkQt, FileFiltersBecomeQtNameFilters) {
  // Pairs of description and patterns separated by "|" and ended by "||" become one name filter
  // each, with ";" between patterns turned into spaces. A description with no pattern part is kept
  // as it is, one without parentheses gets its patterns appended, and an empty string gives no
  // filters.
  EXPECT_EQ(QtNameFilters(L"Velamor Document (*.vlm)|*.vlm|ASCII Files (*.txt;*.dat;*.csv)|*.txt;*.dat;*.csv|"
                          L"All files (*.*)|*.*||"),
            (QStringList{"Velamor Document (*.vlm)", "ASCII Files (*.txt *.dat *.csv)", "All files (*.*)"}));
  EXPECT_EQ(QtNameFilters(L"Velamor Document (*.vlm)||"), QStringList{"Velamor Document (*.vlm)"});
  EXPECT_EQ(QtNameFilters(L"Pictures|*.bmp||"), QStringList{"Pictures (*.bmp)"});
  EXPECT_TRUE(QtNameFilters(L"").isEmpty());
}

TEST_F(FrameworkQt, FontRecordsAndQtFontsConvertAtTheScreenResolution) {
  LogFont lf;
  lf.height = -13;
  lf.weight = 700;
  lf.italic = 1;
  lf.underline = 1;
  wcscpy(lf.face, L"DejaVu Sans");
  const QFont f = QFontFromLogFont(lf, 96);
  // A negative record height of -13 at 96 dpi is a 13-pixel font, and weight 700 maps to bold and
  // back.
  EXPECT_EQ(f.pixelSize(), 13);
  EXPECT_EQ(f.weight(), QFont::Bold);
  EXPECT_TRUE(f.italic());
  EXPECT_TRUE(f.underline());
  EXPECT_FALSE(f.strikeOut());
  EXPECT_EQ(f.family(), "DejaVu Sans");
  const LogFont back = LogFontFromQFont(f, 96);
  EXPECT_EQ(back.height, -13);
  EXPECT_EQ(back.weight, 700);
  EXPECT_EQ(std::wstring(back.face), L"DejaVu Sans");
  QFont points("DejaVu Sans");
  points.setPointSizeF(12);  // a font dialog's answer: points, no pixels
  // 12 points at 96 dpi is 12 * 96 / 72 = 16 pixels, recorded as height -16.
  EXPECT_EQ(LogFontFromQFont(points, 96).height, -16);
}

TEST_F(FrameworkQt, RecentFilesAreKeptUnderTheCompanyKey) {
  SettingsRecentStore store;
  RecentFileList list(4, &store);
  list.Add(L"/tmp/a.vlm");
  list.Add(L"/tmp/b.vlm");
  list.Save();
  QSettings s("Quarntel", "Velamor");
  // The list is stored newest first under "RecentFiles", in the settings that the organization and
  // application names above open.
  EXPECT_EQ(s.value("RecentFiles").toStringList(), (QStringList{"/tmp/b.vlm", "/tmp/a.vlm"}));
  RecentFileList again(4, &store);
  again.Load();
  EXPECT_EQ(again.List(), list.List());
  // Emptying the stored list keeps later runs from starting with these entries.
  store.Save({});
}

class StartApp : public Application {
 public:
  bool ok = false;
  int exits = 0;
  bool InitInstance() override {
    // When startup succeeds, a zero timer ends the event loop with 0 as soon as it runs.
    if (ok) QTimer::singleShot(0, [] { QApplication::exit(0); });
    return ok;
  }
  int ExitInstance() override {
    ++exits;
    return Application::ExitInstance();
  }
};

TEST_F(FrameworkQt, ExitInstanceRunsAlsoAfterAFailedStart) {
  StartApp failed;
  // A failed InitInstance gives an exit code of 1 and still calls ExitInstance exactly once.
  EXPECT_EQ(RunApplication(failed), 1);
  EXPECT_EQ(failed.exits, 1);
  StartApp ran;
  ran.ok = true;
  EXPECT_EQ(RunApplication(ran), 0);
  EXPECT_EQ(ran.exits, 1);
}

TEST_F(FrameworkQt, QuestionsTakeTheWaitCursorAway) {
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  {
    WaitCursor outer;
    WaitCursor inner;
    // Wait cursors nest; Depth counts the live ones.
    EXPECT_EQ(WaitCursor::Depth(), 2);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    {
      // While a Suspend is alive, no override cursor is set; when it ends, the wait cursor comes
      // back.
      WaitCursor::Suspend asking;
      EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  }
  // Only when the outermost wait cursor ends is the override cursor gone.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(FrameworkQt, TheDesktopHookOpensNothing) {
  QtDesktopOpener opener_qt;
  // The test expects Open to report success and to leave only the path in desktop_opened.
  EXPECT_TRUE(opener_qt.Open(L"/nowhere/Help/Admittance_Contents.pdf"));
  EXPECT_EQ(desktop_opened, QStringList{"/nowhere/Help/Admittance_Contents.pdf"});
}

// The real prompt service answers a box; the watchdog is what would catch a
// test that forgot to: here the test closes the box itself from a timer.
TEST_F(FrameworkQt, TheMessageBoxOfThePromptServiceGivesTheButton) {
  QtPrompter real;
  // A zero timer fires once the box's own event loop runs; the box shows the text with "\r\n"
  // turned into "\n", and clicking No makes Message return No.
  QTimer::singleShot(0, [] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      EXPECT_EQ(box->text(), "Save document before closing ?\n");
      box->button(QMessageBox::No)->click();
    }
  });
  MessageQuestion q;
  q.text = L"Save document before closing ?\r\n";
  q.buttons = PromptButtons::YesNoCancel;
  q.icon = PromptIcon::Question;
  EXPECT_EQ(real.Message(q), PromptAnswer::No);
}

// A box that names a long path shows all of it inside the box: the text,
// its line breaks aside, is the whole message, and every line of it fits
// the label, which lies within the box. A path with a part of 300
// characters breaks within that part; the others break after a "/".
TEST_F(FrameworkQt, TheMessageBoxShowsALongPathWholeAndWrapped) {
  // Two 60-character folder names and a 300-character file name: the short parts may break after a
  // "/", the long one only within itself.
  const std::wstring path = L"/tmp/" + std::wstring(60, L'a') + L"/" + std::wstring(60, L'b') + L"/" +
                            std::wstring(300, L'n') + L".txt";
  const std::wstring text = L"Cannot open file.\r\nFile name too long: " + path;
  QtPrompter real;
  bool seen = false;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    seen = true;
    // The box's text label is found by the object name it carries.
    auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    ASSERT_NE(label, nullptr);
    QString shown = label->text();
    // Removing line breaks from both sides compares the text regardless of where the label wrapped
    // it.
    EXPECT_EQ(shown.remove(QLatin1Char('\n')),
              QString::fromStdWString(text).remove(QLatin1Char('\r')).remove(QLatin1Char('\n')));
    const QRect room = label->contentsRect();
    // The word-wrapped bounding rectangle in the label's contents rectangle measures how wide the
    // drawn lines really are.
    const QRect drawn = label->fontMetrics().boundingRect(room, Qt::TextWordWrap, label->text());
    EXPECT_LE(drawn.width(), room.width()) << "a line runs past the label";
    EXPECT_LE(label->geometry().right(), box->rect().right());
    EXPECT_LE(label->geometry().bottom(), box->rect().bottom());
    testing::SavePicture(box, "message_box_long_path");
    box->button(QMessageBox::Ok)->click();
  });
  MessageQuestion q;
  q.text = text;
  q.icon = PromptIcon::Error;
  EXPECT_EQ(real.Message(q), PromptAnswer::Ok);
  EXPECT_TRUE(seen);
}

}  // namespace
}  // namespace velamor

namespace velamor {
namespace {

// What the real prompt service's file dialog shows for each form: the open
// form picks existing files, the save form takes new names, titled as asked,
// with the program's own overwrite question in place of the dialog's.
TEST_F(FrameworkQt, TheFileDialogOfThePromptServiceTakesTheFormAsked) {
  // asks_overwrite sets confirm_overwrite: when it is false the program asks the overwrite
  // question itself, so the dialog must carry DontConfirmOverwrite.
  struct Case {
    const char* what;
    bool open;
    bool must_exist;
    const wchar_t* title;
    QFileDialog::AcceptMode mode;
    QFileDialog::FileMode file_mode;
    const char* accept_text;
    bool asks_overwrite;
  } cases[] = {
      {"save form, the program asks", false, false, L"Save As", QFileDialog::AcceptSave, QFileDialog::AnyFile, "Save",
       false},
      {"save form, the dialog asks", false, false, L"Export", QFileDialog::AcceptSave, QFileDialog::AnyFile, "Save",
       true},
      {"open form", true, true, L"Open", QFileDialog::AcceptOpen, QFileDialog::ExistingFile, "Open", false},
  };
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QtPrompter real;
    bool seen = false;
    QTimer::singleShot(0, [&] {
      auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dlg, nullptr);
      seen = true;
      EXPECT_EQ(dlg->acceptMode(), c.mode);
      EXPECT_EQ(dlg->fileMode(), c.file_mode);
      EXPECT_EQ(dlg->windowTitle(), QString::fromWCharArray(c.title));
      if (!c.open) {
        EXPECT_EQ(dlg->testOption(QFileDialog::DontConfirmOverwrite), !c.asks_overwrite);
      }
      QString accept = dlg->labelText(QFileDialog::Accept);
      // The accept label may carry a "&" mnemonic, which is removed before comparing.
      accept.remove(QLatin1Char('&'));
      EXPECT_EQ(accept, QString::fromLatin1(c.accept_text));
      // The suffix is the default extension as given, without a dot.
      EXPECT_EQ(dlg->defaultSuffix(), "vlm");
      // It starts in the folder asked, the save form with the name proposed.
      EXPECT_EQ(QDir(dlg->directory()).canonicalPath(), QDir(folder.path()).canonicalPath());
      if (!c.open) {
        EXPECT_EQ(QFileInfo(dlg->selectedFiles().value(0)).fileName(), "Admittance 1.vlm");
      }
      if (std::wcscmp(c.title, L"Save As") == 0) {
        dlg->resize(640, 420);
        testing::SavePicture(dlg, "file_dialog_save_as");
      }
      // Rejecting makes File return false.
      dlg->reject();
    });
    FileQuestion q;
    q.open = c.open;
    q.must_exist = c.must_exist;
    q.confirm_overwrite = c.asks_overwrite;
    q.title = c.title;
    q.filter = L"Velamor Document (*.vlm)||";
    q.default_ext = L"vlm";
    q.initial_folder = folder.path().toStdWString();
    if (!c.open) q.initial_name = L"Admittance 1.vlm";
    std::wstring path;
    EXPECT_FALSE(real.File(q, &path));
    EXPECT_TRUE(seen);
  }
}


// The real print dialog proposes the file asked for a print to a file, also
// where the printer still holds the file of an earlier job, and its "..."
// button opens the folder of that file; the file chosen comes back.
TEST_F(FrameworkQt, ThePrintDialogOfThePromptServiceProposesTheFileAsked) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  ASSERT_TRUE(QDir(folder.path()).mkpath("Messungen"));
  const QString proposed = folder.path() + "/Messungen/Admittance 1.pdf";
  const QString chosen = folder.path() + "/Admittance 1 page.pdf";
  struct Case {
    const char* what;
    QString earlier_job;
    bool accept;
  } cases[] = {
      {"a first print", QString(), false},
      {"after a print to another file", folder.path() + "/ice.pdf", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new printer for each case; in the second case it already holds the file of an earlier job,
    // and the dialog must still propose the file asked for.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    if (!c.earlier_job.isEmpty()) printer.setOutputFileName(c.earlier_job);
    QtPrompter real;
    real.SetPrinter(&printer);
    bool seen = false;
    bool browsed = false;
    // The handler receives the next modal widget, which must be the print dialog.
    OnNextModal([&](QWidget* modal) {
      auto* dlg = qobject_cast<QPrintDialog*>(modal);
      ASSERT_NE(dlg, nullptr);
      seen = true;
      // The file name field and the "..." button are found by their object names.
      auto* field = dlg->findChild<QLineEdit*>(QStringLiteral("filename"));
      ASSERT_NE(field, nullptr);
      EXPECT_EQ(field->text().toStdString(), proposed.toStdString());
      if (c.accept) {
        dlg->resize(560, 480);
        testing::SavePicture(dlg, "print_dialog_proposes_the_title");
      }
      // "..." opens a file dialog in the proposed file's folder (the
      // watchdog's timer waits while this handler runs, so a timer of the
      // test's own answers it).
      QTimer::singleShot(0, [&] {
        QWidget* browser = QApplication::activeModalWidget();
        auto* files = qobject_cast<QFileDialog*>(browser);
        if (files == nullptr) {
          ADD_FAILURE() << "no file dialog after \"...\"";
          // Any other dialog that opened is closed so the print dialog's loop can go on.
          if (browser != dlg && browser != nullptr) browser->close();
          return;
        }
        browsed = true;
        EXPECT_EQ(QDir(files->directory()).canonicalPath().toStdString(),
                  QDir(folder.path() + "/Messungen").canonicalPath().toStdString());
        EXPECT_EQ(QFileInfo(files->selectedFiles().value(0)).fileName().toStdString(), "Admittance 1.pdf");
        files->reject();
      });
      auto* browse = dlg->findChild<QToolButton*>(QStringLiteral("fileBrowser"));
      ASSERT_NE(browse, nullptr);
      browse->click();
      // Rejecting makes Print return false; otherwise the field gets the chosen file and accepting
      // returns true.
      if (!c.accept) {
        dlg->reject();
        return;
      }
      field->setText(chosen);
      dlg->accept();
    });
    PrintQuestion q;
    q.output_file = proposed.toStdWString();
    EXPECT_EQ(real.Print(&q), c.accept);
    EXPECT_TRUE(seen);
    EXPECT_TRUE(browsed);
    if (c.accept) {
      // The chosen file comes back both in the question and in the printer's output file.
      EXPECT_EQ(q.output_file, chosen.toStdWString());
      EXPECT_EQ(printer.outputFileName().toStdString(), chosen.toStdString());
    }
  }
}

}  // namespace
}  // namespace velamor

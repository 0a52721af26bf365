// The Create Series and Input dialogs offscreen: fields typed with QTest,
// OK clicked, every message answered through the prompt service.
#include <gtest/gtest.h>

#include <QDir>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <cstdlib>

#include "datasheet/field_numbers.h"
#include "datasheet/series_dlg.h"
#include "support/widget_test_qt.h"

using namespace velamor;
using namespace velamor::datasheet;

namespace {

// Saves a PNG grab of the widget into the directory named by VELAMOR_TEST_OUTPUT, or test-output
// under the current directory when that is unset or empty, creating it first. A non-empty
// VELAMOR_TEST_LOCALE adds "_decimal_comma" to the name, so the pictures of the two locales stay
// apart. A failed save fails the test without stopping it.
void KeepPicture(QWidget* w, const char* name) {
  const char* env = std::getenv("VELAMOR_TEST_OUTPUT");
  const QString dir = env != nullptr && *env != '\0' ? QString::fromLocal8Bit(env) : QDir::current().absoluteFilePath("test-output");
  QDir().mkpath(dir);
  const char* locale = std::getenv("VELAMOR_TEST_LOCALE");
  const QString file = QString("%1/%2%3.png").arg(dir, QString(name), locale != nullptr && *locale != '\0' ? "_decimal_comma" : "");
  EXPECT_TRUE(w->grab().toImage().save(file, "PNG"));
}

// Types key by key, so the field's length limit cuts the text as it would a user's: with a limit
// of 3, "1234" is read as 123 below.
void Type(QLineEdit* edit, const QString& text) {
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
}

void ClickOk(QDialog* dlg) { QTest::mouseClick(dlg->findChild<QPushButton*>("ok"), Qt::LeftButton); }

// A column of n points whose values are all -1 and whose statuses and empty flag are 0xFF, so a
// point the dialog writes can be told from an untouched one. The vector is made and freed with the
// same context.
struct Column {
  explicit Column(int n) {
    ml_init(&ctx);
    EXPECT_EQ(ml_vector_create(&col, n, 1, L"A", &ctx), 0);
    for (int i = 0; i < n; ++i) {
      col.values[i] = -1;
      col.status[i] = 0xFF;
    }
    col.empty = 0xFF;
  }
  ~Column() { ml_vector_delete(&col, &ctx); }
  MathContext ctx{};
  DataColumn col{};
};

class SeriesDlgTest : public velamor::testing::WidgetTest {};

}  // namespace

// Each case fills the four fields and sets whether To is used, then expects either an error
// message or a filled column. In the first case, eleven points from 0 by 0.1 end at
// 0.9999999999999999, the value that ten additions of 0.1 give. Without To, all 100 points are
// filled, so 0 by 0.5 ends at 99 * 0.5 = 49.5.
TEST_F(SeriesDlgTest, FieldsChecksAndMessages) {
  struct Case {
    const char* from;
    const char* to;
    bool to_used;
    const char* inc;
    const char* mult;
    const wchar_t* message;  // nullptr: closes with OK
    int filled;
    double last;
  } cases[] = {
      {"0", "1", true, "0.1", "1", nullptr, 11, 0.9999999999999999},
      {"0", "1", false, "0.5", "1", nullptr, 100, 49.5},
      {"1", "1", false, "0", "10", nullptr, 3, 100},
      {"0", "1", true, "0", "1", kSeriesBadIncrement, 0, 0},
      {"1", "1", true, "0.1", "1", kSeriesBadFromTo, 0, 0},
      {"0", "1000", true, "1", "1", kSeriesBadCount, 0, 0},
      {"0", "9e9", true, "1e-300", "1", kSeriesBadCount, 0, 0},
      {"-", "1", false, "1", "1", kEnterNumberMessage, 0, 0},
      {"1", "1", false, "0", "1e10", kSeriesOverflow, 0, 0},  // 1e990 at point 99
      {"1e308", "1", false, "1e308", "1", kSeriesOverflow, 0, 0},
      {"1", "1", false, "0", "2", nullptr, 100, std::ldexp(1.0, 99)},
  };
  // Each case gets a fresh column and dialog. OnInitDialog is called directly, so the dialog is
  // filled without being run modally.
  for (const Case& c : cases) {
    Column col(100);
    CSeriesDlg dlg(&col.col, services);
    ASSERT_TRUE(dlg.OnInitDialog());
    EXPECT_EQ(dlg.increment_edit->text(), "0.1");
    Type(dlg.from_edit, c.from);
    Type(dlg.to_edit, c.to);
    dlg.to_check->setChecked(c.to_used);
    Type(dlg.increment_edit, c.inc);
    Type(dlg.multiplier_edit, c.mult);
    // The OK answer is queued before the click, so the error box the click raises is answered.
    if (c.message != nullptr) prompter.Answer(PromptAnswer::Ok);
    ClickOk(&dlg);
    if (c.message != nullptr) {
      ASSERT_FALSE(prompter.messages.empty());
      EXPECT_EQ(prompter.messages.back().text, c.message);
      EXPECT_EQ(prompter.messages.back().icon, PromptIcon::Error);
      EXPECT_EQ(dlg.result(), 0) << "the dialog stays open";
      EXPECT_EQ(col.col.status[0], 0xFF) << "nothing filled";
    } else {
      EXPECT_EQ(dlg.result(), QDialog::Accepted);
      EXPECT_EQ(col.col.values[c.filled - 1], c.last);
      // When To ends the series early, the point after the last filled one keeps its untouched
      // status.
      if (c.to_used && c.filled < 100) {
        EXPECT_EQ(col.col.status[c.filled], 0xFF);
      }
      EXPECT_EQ(col.col.empty, 0);
    }
  }
  Column shown(5);
  CSeriesDlg pic(&shown.col, services);
  ASSERT_TRUE(pic.OnInitDialog());
  pic.show();
  KeepPicture(&pic, "create_series_dialog");
}

// With no column, exec returns -1 without showing the dialog and logs a single entry.
TEST_F(SeriesDlgTest, WithoutAColumnTheDialogIsNotShown) {
  CSeriesDlg dlg(nullptr, services);
  EXPECT_EQ(dlg.exec(), -1);
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_EQ(log.entries[0].text, L"Cannot show the 'Create series' dialog: invalid column.\r\n");
  EXPECT_EQ(log.entries[0].box, 1);
}

// Empty text closes with OK but leaves accepted at 0 and rows at 1. The values 9e9 and 0 fall
// outside 1 to 512.
TEST_F(SeriesDlgTest, AppendRowsInput) {
  struct Case {
    const char* typed;
    int accepted;
    double value;
    const wchar_t* message;
  } cases[] = {{"3", 1, 3, nullptr},     {"", 0, 1, nullptr},   {"1234", 1, 123, nullptr},
               {"9e9", 0, 1, L"Please enter a number between 1 and 512."},
               {"0", 0, 1, L"Please enter a number between 1 and 512."}, {"-", 0, 1, kEnterNumberMessage}};
  for (const Case& c : cases) {
    double rows = 1.0;
    CInputRealDlg dlg(services);
    dlg.first_prompt = L"Number of rows:";
    dlg.first_target = &rows;
    dlg.text_limit = 3;
    dlg.range_checked = true;
    dlg.min_value = 1;
    dlg.max_value = 512;
    ASSERT_TRUE(dlg.OnInitDialog());
    // Only the first prompt and target are set, so the second field is expected hidden.
    EXPECT_TRUE(dlg.second_edit->isHidden());
    Type(dlg.first_edit, c.typed);
    if (c.message != nullptr) prompter.Answer(PromptAnswer::Ok);
    ClickOk(&dlg);
    EXPECT_EQ(dlg.accepted, c.accepted) << c.typed;
    EXPECT_EQ(rows, c.value) << c.typed;
    if (c.message != nullptr) {
      EXPECT_EQ(prompter.messages.back().text, c.message);
      EXPECT_EQ(dlg.result(), 0);
    } else {
      EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
    if (std::string(c.typed) == "3") {
      dlg.show();
      KeepPicture(&dlg, "input_dialog");
    }
  }
  // A dialog given no target is refused the same way.
  CInputRealDlg none(services);
  EXPECT_EQ(none.exec(), -1);
}

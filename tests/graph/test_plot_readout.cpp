// The read-out texts and the axis links through a calculator that runs
// expressions only and keeps the caller's variables.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "graph/plot_readout.h"

namespace velamor {
namespace {

// A small calculator: "2*x", "y+1" and anything else rejected; records runs.
class FakeCalc : public ReadoutCalculator {
 public:
  // Each text is pushed onto runs before it is judged, so runs shows exactly which links reached
  // the calculator. Only the exact texts "2*x" and "y+1" succeed, and only while their variable is
  // bound. They write the result with %g and return 1; anything else writes an error text and
  // returns 0.
  int EvaluateExpression(const wchar_t* text, wchar_t* result, double*, const wchar_t*) override {
    runs.push_back(text);
    const std::wstring t = text;
    double v;
    // The comma discards swprintf's count and returns 1. With x bound to 3, result becomes "6".
    if (t == L"2*x" && Variable(L'x', &v)) return std::swprintf(result, 256, L"%g", 2 * v), 1;
    if (t == L"y+1" && Variable(L'y', &v)) return std::swprintf(result, 256, L"%g", v + 1), 1;
    std::wcscpy(result, L"! Invalid expression.");
    return 0;
  }
  // An unbound letter gives false and leaves *value untouched, which is how the readout can tell a
  // set variable from an unset one.
  bool Variable(wchar_t letter, double* value) const override {
    auto it = vars.find(letter);
    if (it == vars.end()) return false;
    *value = it->second;
    return true;
  }
  void BindVariable(wchar_t letter, double value) override { vars[letter] = value; }
  // With set false the letter is erased rather than given a value, so a variable that was unbound
  // before a readout is unbound again after it.
  void RestoreVariable(wchar_t letter, double value, bool set) override {
    if (set)
      vars[letter] = value;
    else
      vars.erase(letter);
  }
  // The calculator's variables: tests seed them directly and inspect them afterwards.
  std::map<wchar_t, double> vars;
  std::vector<std::wstring> runs;
};

// Zeroing the PlotRecord before pl_init means any field the init leaves alone starts at zero. busy
// is the counter GetLinkReadout checks and must leave at 0.
struct ReadoutFixture {
  ReadoutFixture() {
    std::memset(static_cast<void*>(plot.get()), 0, sizeof(PlotRecord));
    pl_init(plot.get());
    ml_init(&ctx);
  }
  std::unique_ptr<PlotRecord> plot = std::make_unique<PlotRecord>();
  MathContext ctx{};
  FakeCalc calc;
  int32_t busy = 0;
};

// Letters match in either case ("X+1" uses x) but only as a whole name, so the x inside "exp" and
// the name "x2" do not count.
TEST(LinkUsesVariable, WholeNamesOnly) {
  struct Case { const wchar_t* link; wchar_t letter; bool uses; };
  const Case cases[] = {{L"2*x", L'x', true}, {L"exp(x)", L'x', true}, {L"exp(2)", L'x', false},
                        {L"X+1", L'x', true}, {L"x2+1", L'x', false},  {L"y+1", L'x', false},
                        {L"y+1", L'y', true}, {L"", L'x', false}};
  for (const Case& c : cases) EXPECT_EQ(LinkUsesVariable(c.link, c.letter), c.uses) << c.link;
}

// The two numbers passed are the x and y of the readout: x = 3 gives bracket "6", and the empty
// second link gives "". The exact comparison after the call fails if x is put back through any
// shortened text.
TEST(LinkReadout, DoublesXAndKeepsTheCallersValueAtFullPrecision) {
  ReadoutFixture f;
  std::wcscpy(f.plot->link[0], L"2*x");
  const double before = 0.1 + 0.2;  // not representable in any short text
  f.calc.vars[L'x'] = before;
  std::wstring b, l;
  ASSERT_TRUE(GetLinkReadout(&f.calc, &f.busy, false, f.plot.get(), 3.0, 7.0, &b, &l));
  EXPECT_EQ(b, L"6");
  EXPECT_EQ(l, L"");
  EXPECT_EQ(f.calc.vars[L'x'], before);
  EXPECT_EQ(f.busy, 0);
}

// y is bound to 7 only for the run, giving "8", and is gone again afterwards.
TEST(LinkReadout, UnsetVariableStaysUnset) {
  ReadoutFixture f;
  std::wcscpy(f.plot->link[1], L"y+1");
  std::wstring b, l;
  ASSERT_TRUE(GetLinkReadout(&f.calc, &f.busy, false, f.plot.get(), 3.0, 7.0, &b, &l));
  EXPECT_EQ(l, L"8");
  EXPECT_EQ(f.calc.vars.count(L'y'), 0u);
}

// "reset", "a=5" and "1+2" do not use x as a whole name, and "x" is too short, so none reaches the
// calculator. "x+sqrt(-1)" does run but is rejected.
TEST(LinkReadout, LinksThatAreNoExpressionInTheirVariableNeverRun) {
  ReadoutFixture f;
  const wchar_t* links[] = {L"reset", L"a=5", L"1+2", L"x"};  // "x" is under 3 characters
  for (const wchar_t* link : links) {
    std::wcscpy(f.plot->link[0], link);
    std::wstring b, l;
    ASSERT_TRUE(GetLinkReadout(&f.calc, &f.busy, false, f.plot.get(), 3.0, 7.0, &b, &l));
    EXPECT_EQ(b, L"") << link;
  }
  EXPECT_TRUE(f.calc.runs.empty());
  std::wcscpy(f.plot->link[0], L"x+sqrt(-1)");
  std::wstring b, l;
  GetLinkReadout(&f.calc, &f.busy, false, f.plot.get(), 3.0, 7.0, &b, &l);
  EXPECT_EQ(b, L"") << "a rejected expression gives no bracket";
}

// A nonzero busy, a true flag and a null calculator each return false before anything runs.
TEST(LinkReadout, RefusedWhileBusy) {
  ReadoutFixture f;
  std::wcscpy(f.plot->link[0], L"2*x");
  std::wstring b, l;
  f.busy = 1;
  EXPECT_FALSE(GetLinkReadout(&f.calc, &f.busy, false, f.plot.get(), 3, 7, &b, &l));
  f.busy = 0;
  EXPECT_FALSE(GetLinkReadout(&f.calc, &f.busy, true, f.plot.get(), 3, 7, &b, &l));
  EXPECT_FALSE(GetLinkReadout(nullptr, &f.busy, false, f.plot.get(), 3, 7, &b, &l));
  EXPECT_TRUE(f.calc.runs.empty());
}

// The bracket "   [ text ]" appears only when the flag is true and the text is non-empty. Each
// pane ends in five spaces.
TEST(ReadoutTexts, NumbersAndBrackets) {
  ReadoutFixture f;
  EXPECT_EQ(ReadoutPaneText(L"x = ", 3.0, true, L"6", &f.ctx), L"x = 3   [ 6 ]     ");
  EXPECT_EQ(ReadoutPaneText(L"y = ", 0.0, true, L"", &f.ctx), L"y = 0     ");
  EXPECT_EQ(ReadoutPaneText(L"x = ", 2.5, false, L"6", &f.ctx), L"x = 2.5     ");
  const std::wstring big = ReadoutNumber(123456.0, &f.ctx);
  EXPECT_NE(big.find(L'e'), std::wstring::npos) << "exponent format at 1e4 and beyond";
  const std::wstring small = ReadoutNumber(1e-5, &f.ctx);
  EXPECT_NE(small.find(L'e'), std::wstring::npos);
  EXPECT_EQ(ReadoutNumber(9999.5, &f.ctx).find(L'e'), std::wstring::npos);
}

}  // namespace
}  // namespace velamor

// The command language as scripts of lines and answers, each run on a fresh
// calculator, and the rules around them: long names and the drop at 26, the
// root finder's limits, equations, caller formats, the expression-only mode
// and caller bindings.
#include <cmath>
#include <string>
#include <vector>

#include "tests/console/calculator_fixture.h"

namespace velamor::testing {
namespace {

// The calculator's refusal texts, compared whole. Each begins with "! ", the mark HostCommands and
// RangeTextsSayWhichBoundsAreTaken look for.
constexpr const wchar_t* kInvalid = L"! Invalid expression.";
constexpr const wchar_t* kNotSet = L"! Variable not set.";
constexpr const wchar_t* kReserved = L"! Name reserved.";
constexpr const wchar_t* kBadName = L"! Variable name not valid. Choose another variable name.";
// Answers a one-letter assignment whose letter's slot holds a long name: after alpha=3, a=5 gets
// this text, and after unset alpha, a= gives kNotSet instead.
constexpr const wchar_t* kTaken = L"! Variable not set. Choose another variable name.";
constexpr const wchar_t* kCannotSolve = L"! Cannot solve equation. Try to change the initial guess (a and b).";

// One script runs its steps in order on one calculator, so later steps see the variables, formats
// and limits set by earlier ones. The name goes into the failure trace.
struct Script {
  const char* name;
  std::vector<Step> steps;
};

// Built once, on the first call, as a function-local static. In each Step, handled is 1 where the
// calculator answers and 0 where it refuses.
const std::vector<Script>& Scripts() {
  static const std::vector<Script> scripts = {
      {"assignment, use and query",
       {{L"a=2", L"2", 1}, {L"a*3", L"6", 1}, {L"a=", L"2", 1}, {L"b=", kNotSet, 0}, {L"a = 2.5", L"2.5", 1}}},
      {"upper case is read after the lone-letter check", {{L"A+1", L"1", 1}}},
      {"lone letters must be set",
       {{L"x+1", kNotSet, 0}, {L"1+x", kNotSet, 0}, {L"2*b", kNotSet, 0}, {L"b+2", kNotSet, 0}, {L"c=d", kNotSet, 0}}},
      {"lengths",
       {{L"7", kInvalid, 0}, {L"", kInvalid, 0}, {L"12", L"12", 1}, {L"=5", kInvalid, 0}, {L"1 ", kInvalid, 0}}},
      {"long names",
       {{L"alpha=3", L"3", 1},
        {L"alpha*2", L"6", 1},
        {L"a=5", kTaken, 0},
        {L"set ?", L"alpha", 1},
        {L"alpha=", L"3", 1},
        {L"unset alpha", L"done.", 1},
        {L"set ?", L"variable not set.", 1},
        {L"a=", kNotSet, 0},
        {L"beta2=4", L"4", 1},
        {L"set ?", L"beta2", 1}}},
      {"a failed assignment keeps the new long name, unset",
       {{L"gamma=1/", kInvalid, 0}, {L"gamma=", kNotSet, 0}, {L"set ?", L"variable not set.", 1}}},
      {"long names stand only as whole names",
       {{L"an=2", L"2", 1},
        {L"tan(0)", L"0", 1},
        {L"an*an", L"4", 1},
        {L"e5=3", L"3", 1},
        {L"1e5", L"1e+5", 1},
        {L"e5*2", L"6", 1},
        {L"2*(an)", L"4", 1}}},
      {"names",
       {{L"pi=3", kReserved, 0},
        {L"_q=1", kReserved, 0},
        {L"2a=1", kBadName, 0},
        {L"ab_=1", kBadName, 0},
        {L"a_b=1", kNotSet, 0},  // the lone a is checked first
        {L"ab.c=1", kBadName, 0},
        {L"sin=1", kReserved, 0},
        {L"beta=2", kReserved, 0},
        {L"kB=2", kReserved, 0},
        {L"abcdefghijklmnop=1", kBadName, 0},
        {L"abcdefghijklmno=1", L"1", 1},
        {L"abcdefghijklmno+1", L"2", 1},
        {L"set ?", L"abcdefghijklmno", 1}}},
      {"rewrites of exponents and constants",
       {{L"2*pi", L"6.283185307", 1},
        {L"1e-3*2", L"0.002", 1},
        {L"2.5e+1", L"25", 1},
        {L"1E3", L"1000", 1},
        {L"_q*1e19", L"1.602176", 1},
        {L"_c", L"2.99792e+8", 1},
        {L"pi()", L"3.141592654", 1},
        {L"e=1", L"1", 1},
        {L"e+1", L"2", 1},
        {L"e-1", L"0", 1},
        {L"2*e-1", L"1", 1}}},
      {"infinity and not a number",
       {{L"1/0", L"\u221E", 1}, {L"-1/0", L"-\u221E", 1}, {L"-(1/0)*2", L"-\u221E", 1}, {L"0/0", L"?", 1},
        {L"sqrt(-1)", L"?", 1}}},
      {"formats short and long",
       {{L"1/3", L"0.333333333", 1},
        {L"format long", L"done.", 1},
        {L"1/3", L"0.333333333333333", 1},
        {L"1/3e6", L"3.333333333e-7", 1},
        {L"FORMAT SHORT", L"done.", 1},
        {L"1/3", L"0.333333333", 1},
        {L"1/3e6", L"3.33333e-7", 1},
        {L"format auto", L"done.", 1}}},
      {"angle units",
       {{L"unit ?", L"angle unit: radian.", 1},
        {L"unit deg", L"done.", 1},
        {L"sin(90)", L"1", 1},
        {L"unit ?", L"angle unit: degree.", 1},
        {L"unit grad", L"done.", 1},
        {L"asin(1)", L"100", 1},
        {L"unit ?", L"angle unit: grad.", 1},
        {L"Unit Degree", L"done.", 1},
        {L"cos(90)", L"0", 1},
        {L"unit radian", L"done.", 1},
        {L"unit rad", L"done.", 1},
        {L"sin(pi)", L"0", 1}}},
      {"information commands",
       {{L"author", L"Velamor was written by the Morvangel developers.", 1},
        {L"help", L"For help, please click on the Help menu.", 1},
        {L"name", L"Velamor", 1},
        {L"version", L"2.0.4", 1},
        {L"release", L"Dec 15 2026 07:30:00", 1},
        {L"copyright", L"Morvangel", 1},
        {L"description", L"Admittance Spectroscopy Analysis software.", 1},
        {L"libmath version", L"2.4.8", 1},
        {L"libplot version", L"2.4.8", 1},
        {L"LIBFILE VERSION", L"2.4.8", 1},
        {L"tol ?", L"1e-9", 1},
        {L"iter ?", L"256", 1}}},
      {"set and unset",
       {{L"set ?", L"variable not set.", 1},
        {L"unset q", L"done.", 1},
        {L"unset nothing", kInvalid, 0},
        {L"a=1", L"1", 1},
        {L"c=2", L"2", 1},
        {L"set ?", L"a,c", 1},
        {L"UNSET A", L"done.", 1},
        {L"set ?", L"c", 1},
        {L"c=", L"2", 1}}},
      {"limits of the root finder take no slot",
       {{L"tol=1e-12", L"1e-12", 1},
        {L"tol ?", L"1e-12", 1},
        {L"set ?", L"variable not set.", 1},
        {L"tol=2000", L"! Value outside its range: tol must lie above 1e-15 and below 1000.", 0},
        {L"tol=1e-15", L"! Value outside its range: tol must lie above 1e-15 and below 1000.", 0},
        {L"tol ?", L"1e-12", 1},
        {L"reltol=0.5", L"0.5", 1},
        {L"reltol=0", L"! Value outside its range: reltol must lie above 1e-15 and below 1000.", 0},
        {L"maxiter=100.7", L"100.7", 1},
        {L"iter ?", L"100", 1},
        {L"maxiter=600", L"! Value outside its range: maxiter must lie above 1 and below 512.", 0},
        {L"maxiter=1", L"! Value outside its range: maxiter must lie above 1 and below 512.", 0},
        {L"maxiter=0/0", L"! Value outside its range: maxiter must lie above 1 and below 512.", 0},
        {L"iter ?", L"100", 1},
        {L"set ?", L"variable not set.", 1},
        {L"a=", kNotSet, 0},
        {L"TOL=1e-6", L"1e-6", 1},
        {L"tol ?", L"1e-6", 1}}},
      {"equations",
       {{L"a=1", L"1", 1},
        {L"b=3", L"3", 1},
        {L"x^2-4->0", L"x = 2   y = ", 1, true},
        {L"x=", L"2", 1},
        {L"y=", L"", 1, true},
        {L"x^2+1->0", kCannotSolve, 0},
        {L"2->0", kInvalid, 0},
        {L"x^2-y->0", kInvalid, 0},
        {L"->0", kInvalid, 0}}},
      {"an equation widens its bracket", {{L"b=1", L"1", 1}, {L"x-100->0", L"x = 100   y = 0", 1}}},
      // The widening from 3 and 5 reaches ln of a negative number.
      {"a value that is not a number while bracketing ends the solve",
       {{L"a=3", L"3", 1}, {L"b=5", L"5", 1}, {L"ln(x)->0", kCannotSolve, 0}, {L"x=", kNotSet, 0}}},
      {"a value that is not a number inside the bracket ends the solve",
       {{L"a=-2", L"-2", 1}, {L"b=2", L"2", 1}, {L"x*sqrt(x^2-1)->0", kCannotSolve, 0}}},
      {"a sign change without a root is no root",
       {{L"a=-1", L"-1", 1},
        {L"b=2", L"2", 1},
        {L"1/(x-0.3)->0", kCannotSolve, 0},  // a pole
        {L"int(x)-0.5->0", kCannotSolve, 0},  // a jump
        {L"x=", kNotSet, 0}}},
      {"steep and flat roots are still roots",
       {{L"a=0", L"0", 1},
        {L"b=20", L"20", 1},
        {L"exp(x)-1e6->0", L"x = 13.8155105", 1, true},
        {L"b=3", L"3", 1},
        {L"atan(1000*(x-1))->0", L"x = 1   y = ", 1, true},
        {L"(x-1)^3->0", L"x = 1", 1, true}}},
      {"without a bracket from a = b the equation cannot be solved", {{L"x-3->0", kCannotSolve, 0}}},
      {"an unset x is allowed only in an equation",
       {{L"x*2-1->0", kCannotSolve, 0}, {L"x*2", kNotSet, 0}, {L"2*x", kNotSet, 0}}},
      {"the equation marker counts only at the end",
       {{L"a=-1", L"-1", 1}, {L"b=1", L"1", 1}, {L"x->01", kNotSet, 0}, {L"x->0", L"x = 0   y = 0", 1},
        {L"x->01", kInvalid, 0}}},
  };
  return scripts;
}

// Each script starts from scratch, so one script's names, limits and angle unit never reach the
// next.
TEST_F(CalculatorTest, ScriptsOfLinesAndAnswers) {
  for (const Script& script : Scripts()) {
    SCOPED_TRACE(script.name);
    // A new calculator on the fixture's context has no variables. ml_init puts the context back to
    // its limits, so tol=1e-6 from the root-finder script cannot change a later script's answers.
    Calculator fresh(&ctx_, &host_, TestProgramInfo());
    ml_init(&ctx_);
    // The angle unit is program-wide, outside both calculator and context, so it is set back here
    // as well. The fixture's destructor restores the unit it saved once the whole test ends.
    ml_angle_unit = ML_RADIAN;
    for (const Step& step : script.steps) {
      SCOPED_TRACE(Narrow(step.line));
      wchar_t result[kCalcResultCapacity];
      const int handled = fresh.Evaluate(step.line, result, nullptr, nullptr);
      const std::wstring answer = result;
      // Prefix steps compare only the start of the answer. This is for equation answers whose y
      // value hangs on rounding, as in "x = 2   y = ".
      if (step.prefix)
        EXPECT_EQ(answer.substr(0, std::wcslen(step.answer)), step.answer) << Narrow(answer);
      else
        EXPECT_EQ(answer, step.answer) << Narrow(answer);
      EXPECT_EQ(handled, step.handled);
      // Every line, refused or answered, must leave the status at 0 and the equation slot empty,
      // so a failed solve cannot leak into the next line.
      EXPECT_EQ(ctx_.status, 0);
      EXPECT_EQ(ml_equation_code, nullptr);
    }
  }
}

TEST_F(CalculatorTest, TextsOutsideTheLengthLimitsAreRefused) {
  const std::wstring longest = L"1" + std::wstring(124, L' ') + L"+" + std::wstring(124, L' ');
  ASSERT_EQ(longest.size(), 250u);
  int handled = 0;
  // Blanks count toward the limit of 250 characters: 1, +, 247 blanks and 1 make 250 and give 2,
  // while one more blank is refused.
  EXPECT_EQ(Run(std::wstring(L"1+") + std::wstring(247, L' ') + L"1", &handled), L"2");  // 250
  EXPECT_EQ(handled, 1);
  EXPECT_EQ(Run(std::wstring(L"1+") + std::wstring(248, L' ') + L"1", &handled), kInvalid);  // 251
  EXPECT_EQ(handled, 0);
  // 250 characters without blanks is one too many for the working copy.
  std::wstring many = L"11";
  // 11 followed by 124 pairs of +1 makes 2 + 248 = 250 characters, none of them blanks.
  for (int i = 0; i < 124; ++i) many += L"+1";
  ASSERT_EQ(many.size(), 250u);
  EXPECT_EQ(Run(many, &handled), kInvalid);
  // Dropping the first character leaves 249: a 1 and 124 more ones, which sum to 125.
  EXPECT_EQ(Run(many.substr(1), &handled), L"125");
  // The buffer is filled beforehand, so the check below proves that a null line writes the refusal
  // text into it.
  wchar_t result[kCalcResultCapacity] = L"untouched";
  EXPECT_EQ(calc_.Evaluate(nullptr, result, nullptr, nullptr), 0);
  EXPECT_STREQ(result, kInvalid);
  // Without a result buffer even a valid line reports 0.
  EXPECT_EQ(calc_.Evaluate(L"1+1", nullptr, nullptr, nullptr), 0);
}

TEST_F(CalculatorTest, ConstantsThatGrowTheTextPastItsBufferAreRefused) {
  // 83 constants of two characters each grow by two: 249 + 166 characters.
  std::wstring text = L"_q";
  while (text.size() + 3 <= 249) text += L"+_q";
  // handled starts at 1, so the check below proves that the refusal writes 0.
  int handled = 1;
  EXPECT_EQ(Run(text, &handled), kInvalid);
  EXPECT_EQ(handled, 0);
  // Three constants fit, so _q itself is accepted and only the growth past the buffer is refused:
  // 3 × 1.602177e-19 shows as 4.80653e-19.
  EXPECT_EQ(Run(L"_q+_q+_q", &handled), L"4.80653e-19");
}

TEST_F(CalculatorTest, ValueOfEachKindOfLine) {
  double v = -1;
  // The value comes back as the full double, 0.1 + 0.2 exactly, not the rounded text of the
  // answer.
  Run(L"a=0.1+0.2", nullptr, &v);
  EXPECT_EQ(v, 0.1 + 0.2);
  v = -1;
  Run(L"a=", nullptr, &v);
  EXPECT_EQ(v, 0.1 + 0.2);
  v = -1;
  Run(L"a*2", nullptr, &v);
  EXPECT_EQ(v, (0.1 + 0.2) * 2);
  v = -1;
  // v starts at -1, so these checks prove that an unset query writes 0, and that help does too.
  Run(L"b=", nullptr, &v);
  EXPECT_EQ(v, 0.0);
  v = -1;
  Run(L"help", nullptr, &v);
  EXPECT_EQ(v, 0.0);
  Run(L"a=1");
  Run(L"b=3");
  // With a=1 and b=3 as start values, the solve stores the root in v and also in the variable x,
  // and stores the equation's value there in y.
  Run(L"x^2-2->0", nullptr, &v);
  EXPECT_NEAR(v, std::sqrt(2.0), 1e-9);
  double x = 0, y = 0;
  EXPECT_TRUE(calc_.Variable(L'x', &x));
  EXPECT_TRUE(calc_.Variable(L'y', &y));
  EXPECT_EQ(x, v);
  EXPECT_NEAR(y, 0.0, 1e-8);
}

// Roots the solver must find, each from the start values a and b, and a
// sign change that is not one. A false root shows as an answer whose value
// is far from zero on the equation's own scale, though small against its
// larger end value.
TEST_F(CalculatorTest, EquationsAnswerOnlyAtARoot) {
  struct Case {
    const wchar_t* a;
    const wchar_t* b;
    const wchar_t* equation;
    double root;  // NAN: cannot be solved
  };
  const Case cases[] = {
      {L"a=-12", L"b=1", L"exp(6*(x+5))-1->0", -5},  // e^36 at b
      {L"a=-11", L"b=4", L"exp(6*(x+3))-1->0", -3},
      {L"a=-1", L"b=12", L"1-exp(-4*(x-2))->0", 2},  // e^12 at a
      {L"a=1.41421356", L"b=2", L"x^2-2->0", std::sqrt(2.0)},  // a beside the root
      {L"a=1.414213562373", L"b=2", L"x^2-2->0", std::sqrt(2.0)},  // -3e-13 at a, 4e-16 at the root
      {L"a=-1", L"b=10", L"(x-0.1)*exp(-x^2)->0", 0.1},  // 3e-43 at b
      {L"a=0", L"b=3", L"x^3-3*x^2+3*x-1->0", 1},    // rounding noise beside the root
      {L"a=-1", L"b=2", L"int(x)-0.5->0", NAN},      // a jump
      {L"a=-1", L"b=2", L"exp(30*x)/(x-0.3)->0", NAN},  // a pole, e^60 at b
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.equation));
    // a and b stay set on the fixture's calculator from one case to the next, so each case sets
    // both before its equation.
    Run(c.a);
    Run(c.b);
    int handled = -1;
    double v = 0;
    const std::wstring answer = Run(c.equation, &handled, &v);
    // A root of NAN marks a case that must be refused. It is tested with isnan, because NAN never
    // compares equal.
    if (std::isnan(c.root)) {
      EXPECT_EQ(answer, kCannotSolve);
      EXPECT_EQ(handled, 0);
      continue;
    }
    EXPECT_EQ(handled, 1) << Narrow(answer);
    EXPECT_NEAR(v, c.root, 1e-5) << Narrow(answer);
    double y = 1;
    EXPECT_TRUE(calc_.Variable(L'y', &y));
    // y holds the equation's value at the answer. An answer taken at a pole or a jump would leave
    // it far above 1e-8.
    EXPECT_LT(std::fabs(y), 1e-8) << Narrow(answer);
  }
}

// The answer follows the user's tolerance: an answer the root finder gives
// within tol (or within reltol of the equation's values at its ends) is
// shown, however coarse the tolerance, and equations of tiny values are
// solved as any others; poles and jumps stay refused.
TEST_F(CalculatorTest, EquationsAreAnsweredWithinTheUsersTolerance) {
  struct Case {
    const char* name;
    std::vector<const wchar_t*> setup;
    const wchar_t* equation;
    double root;   // NAN: cannot be solved
    double reach;  // how far the answer may lie from the root
  };
  const Case cases[] = {
      {"tiny values", {L"a=4", L"b=6"}, L"1E-200*(x-5)->0", 5, 2e-9},
      {"tiny values, bounds the other way", {L"a=6", L"b=4"}, L"1e-200*(x-5)->0", 5, 2e-9},
      {"tiny values after widening", {L"a=0", L"b=1"}, L"1E-250*(x-5)->0", 5, 2e-9},
      {"tiny values without a root", {L"a=-1", L"b=1"}, L"1E-200*(x^2+1)->0", NAN, 0},
      {"tol 0.5", {L"tol=0.5", L"a=0", L"b=3"}, L"x^2-2->0", std::sqrt(2.0), 0.5},
      {"tol 100", {L"tol=100", L"a=0", L"b=3"}, L"x^2-2->0", std::sqrt(2.0), 100},
      {"tol 0.01, a steep root", {L"tol=0.01", L"a=0", L"b=20"}, L"exp(x)-1E6->0", std::log(1e6), 0.01},
      {"tol 0.5, a pole", {L"tol=0.5", L"a=-1", L"b=2"}, L"1/(x-0.3)->0", NAN, 0},
      {"tol 0.5, a jump", {L"tol=0.5", L"a=-1", L"b=2"}, L"int(x)-0.5->0", NAN, 0},
      {"tol 1e-3, a pole", {L"tol=1E-3", L"a=-1", L"b=2"}, L"1/(x-0.3)->0", NAN, 0},
      // The user's reltol is the share of the smaller end value that counts
      // as zero: at 10 even the jump's value of 0.5 does.
      {"reltol 10, a jump", {L"reltol=10", L"a=-1", L"b=2"}, L"int(x)-0.5->0", 1, 2e-9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh calculator and a reinitialised context for each case, so a tol or reltol from one
    // case's setup does not reach the next.
    Calculator fresh(&ctx_, &host_, TestProgramInfo());
    ml_init(&ctx_);
    wchar_t result[kCalcResultCapacity];
    // A refused setup line ends the whole test, not only this case, because ASSERT returns from
    // the test body.
    for (const wchar_t* line : c.setup) ASSERT_EQ(fresh.Evaluate(line, result, nullptr, nullptr), 1) << Narrow(line);
    double v = 0;
    const int handled = fresh.Evaluate(c.equation, result, &v, nullptr);
    const std::wstring answer = result;
    if (std::isnan(c.root)) {
      EXPECT_EQ(answer, kCannotSolve);
      EXPECT_EQ(handled, 0);
      continue;
    }
    EXPECT_EQ(handled, 1) << Narrow(answer);
    // When the solve is refused, v and y carry no answer, so the rest of the checks are skipped.
    if (handled != 1) continue;
    EXPECT_NEAR(v, c.root, c.reach) << Narrow(answer);
    double y = 0;
    EXPECT_TRUE(fresh.Variable(L'y', &y));
    // However coarse the tolerance, the answer keeps the form "x = …   y = …".
    EXPECT_EQ(answer.substr(0, 4), L"x = ") << Narrow(answer);
    EXPECT_NE(answer.find(L"   y = "), std::wstring::npos) << Narrow(answer);
  }
  // Back on the fixture's calculator at the default limits, the tiny-values equation gives the
  // whole answer text, with y shown as 0.
  ml_init(&ctx_);
  EXPECT_EQ(Run(L"a=4"), L"4");
  EXPECT_EQ(Run(L"b=6"), L"6");
  EXPECT_EQ(Run(L"1E-200*(x-5)->0"), L"x = 5   y = 0");
}

// A range the console names takes its bounds, or names them as above and
// below: every value the text allows is taken, every other one refused.
TEST_F(CalculatorTest, RangeTextsSayWhichBoundsAreTaken) {
  struct Case {
    const wchar_t* line;
    const wchar_t* answer;  // nullptr: taken
  };
  const wchar_t* tol_text = L"! Value outside its range: tol must lie above 1e-15 and below 1000.";
  const wchar_t* reltol_text = L"! Value outside its range: reltol must lie above 1e-15 and below 1000.";
  const wchar_t* maxiter_text = L"! Value outside its range: maxiter must lie above 1 and below 512.";
  // Each bound comes with a value just inside it: 1e-15 is refused and 1.01e-15 taken, 1000 is
  // refused and 999.9 taken. For maxiter, 1 and 512 are refused and 2 and 511 taken, and 0/0 is
  // refused because it is no number at all.
  const Case cases[] = {
      {L"tol=1e-15", tol_text},        {L"tol=1.01e-15", nullptr},   {L"tol=1000", tol_text},
      {L"tol=999.9", nullptr},         {L"tol=-1", tol_text},        {L"reltol=1e-15", reltol_text},
      {L"reltol=1.01e-15", nullptr},   {L"reltol=1000", reltol_text}, {L"reltol=999.9", nullptr},
      {L"maxiter=1", maxiter_text},    {L"maxiter=2", nullptr},      {L"maxiter=512", maxiter_text},
      {L"maxiter=511", nullptr},       {L"maxiter=0/0", maxiter_text},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.line));
    int handled = -1;
    const std::wstring answer = Run(c.line, &handled);
    if (c.answer == nullptr) {
      EXPECT_EQ(handled, 1) << Narrow(answer);
      // An accepted value gives a plain answer, never a "!" text.
      EXPECT_NE(answer.substr(0, 1), L"!") << Narrow(answer);
    } else {
      EXPECT_EQ(handled, 0);
      EXPECT_EQ(answer, c.answer);
      // The text's words hold: "above" and "below" exclude the bound.
      EXPECT_EQ(answer.find(L"between"), std::wstring::npos);
    }
  }
}

TEST_F(CalculatorTest, CallerFormats) {
  int handled = 0;
  // The caller's format rounds 1/3 to 0.333. For 22 the trailing zeros are dropped, so 22.000
  // shows as 22.
  EXPECT_EQ(Run(L"1/3", &handled, nullptr, L"%.3f"), L"0.333");
  EXPECT_EQ(Run(L"22", &handled, nullptr, L"%.3f"), L"22");
  // In the exponent form the exponent carries no leading zeros: 1.23e+04 shows as 1.23e+4. The
  // query below uses the caller's format as well, and 12345.678 shows as 12345.7.
  EXPECT_EQ(Run(L"a=12345.678", &handled, nullptr, L"%.2e"), L"1.23e+4");
  EXPECT_EQ(Run(L"a=", &handled, nullptr, L"%.1f"), L"12345.7");
  // A format that fails the check never reaches the formatter.
  EXPECT_EQ(Run(L"1/3", &handled, nullptr, L"%s"), L"0.333333333");
  EXPECT_EQ(Run(L"1/3", &handled, nullptr, L"%n%f"), L"0.333333333");
  EXPECT_EQ(Run(L"1/3", &handled, nullptr, L"%.3d"), L"0.333333333");
  // One that does not fit gives the program's formats.
  EXPECT_EQ(Run(L"1/3", &handled, nullptr, L"%300.3f"), L"0.333333333");
  Run(L"a=1");
  Run(L"b=3");
  EXPECT_EQ(Run(L"x-2->0", &handled, nullptr, L"%.2f"), L"x = 2   y = 0");
}

TEST_F(CalculatorTest, TheLongNameCountDropsTheOldestOnlyForANewName) {
  // v1 to v26 fill all 26 slots with long names, taking the letter slots from a onward.
  for (int i = 1; i <= 26; ++i) {
    const std::wstring line = L"v" + std::to_wstring(i) + L"=" + std::to_wstring(i);
    EXPECT_EQ(Run(line), std::to_wstring(i));
  }
  EXPECT_EQ(calc_.State().long_names, 26);
  // An existing long name and a one-letter name take no new slot.
  EXPECT_EQ(Run(L"v3=33"), L"33");
  EXPECT_EQ(Run(L"v1="), L"1");
  // Slot a holds v1, so a one-letter assignment to a is refused.
  EXPECT_EQ(Run(L"a=5"), kTaken);
  EXPECT_EQ(Run(L"v1="), L"1");
  // A line that refers to the oldest name while the new one drops it.
  EXPECT_EQ(Run(L"w1=v1+99"), kInvalid);
  // v1 was the oldest and has been dropped, so querying it now is refused. w1 keeps the freed slot
  // even though its assignment failed.
  EXPECT_EQ(Run(L"v1="), kInvalid);
  EXPECT_EQ(Run(L"v2="), L"2");
  EXPECT_EQ(Run(L"v3="), L"33");
  EXPECT_EQ(Run(L"v26="), L"26");
  // After the drop the names move down one slot: v2 is now at 0, v26 at 24, and the new w1 takes
  // slot 25.
  EXPECT_STREQ(calc_.State().variables[0].name, L"v2");
  EXPECT_STREQ(calc_.State().variables[24].name, L"v26");
  EXPECT_STREQ(calc_.State().variables[25].name, L"w1");
  EXPECT_EQ(calc_.State().long_names, 26);
  EXPECT_EQ(Run(L"w1=99"), L"99");
  // w1 is 99 and v2 is 2, so the sum is 101.
  EXPECT_EQ(Run(L"w1+v2"), L"101");
}

TEST_F(CalculatorTest, OneLetterNamesKeepTheirPlacesThroughADrop) {
  for (int i = 1; i <= 26; ++i) Run(L"v" + std::to_wstring(i) + L"=" + std::to_wstring(i));
  // Unsetting v5 frees slot 4, the letter e, and e=42 then takes that slot as a one-letter name.
  EXPECT_EQ(Run(L"unset v5"), L"done.");
  EXPECT_EQ(Run(L"e=42"), L"42");
  // w1 is a new long name while 26 are counted, so the oldest, v1, is dropped, and e stays at slot
  // 4.
  EXPECT_EQ(Run(L"w1=7"), L"7");
  EXPECT_EQ(Run(L"e="), L"42");
  EXPECT_STREQ(calc_.State().variables[4].name, L"e");
  EXPECT_EQ(Run(L"v1="), kInvalid);
  EXPECT_EQ(Run(L"v4="), L"4");
  EXPECT_EQ(Run(L"v6="), L"6");
  // Each long-named slot takes the next long name, passing over e.
  EXPECT_STREQ(calc_.State().variables[2].name, L"v4");
  EXPECT_STREQ(calc_.State().variables[3].name, L"v6");
  EXPECT_STREQ(calc_.State().variables[5].name, L"v7");
  EXPECT_STREQ(calc_.State().variables[25].name, L"w1");
}

TEST_F(CalculatorTest, DropOldestConsoleVariableActsOnlyAtTwentySixNames) {
  Run(L"alpha=1");
  // With a single long name there is no drop: alpha stays in slot 0.
  calc_.DropOldestConsoleVariable();
  EXPECT_EQ(calc_.State().long_names, 1);
  EXPECT_STREQ(calc_.State().variables[0].name, L"alpha");
  // alpha and v2 to v26 make 26 long names, so this call drops alpha.
  for (int i = 2; i <= 26; ++i) Run(L"v" + std::to_wstring(i) + L"=" + std::to_wstring(i));
  calc_.DropOldestConsoleVariable();
  EXPECT_EQ(calc_.State().long_names, 25);
  EXPECT_STREQ(calc_.State().variables[0].name, L"v2");
  // The last slot goes back to its letter, z, unset and with a value of 0.
  EXPECT_STREQ(calc_.State().variables[25].name, L"z");
  EXPECT_EQ(calc_.State().variables[25].set, 0);
  EXPECT_EQ(calc_.State().variables[25].value, 0.0);
}

TEST_F(CalculatorTest, ResetClearsEverySlot) {
  Run(L"alpha=1");
  Run(L"b=2");
  calc_.Reset();
  EXPECT_EQ(Run(L"set ?"), L"variable not set.");
  EXPECT_EQ(calc_.State().long_names, 0);
  // Slot 0 is named a again, and the long name alpha is now unknown, so querying it is refused as
  // invalid, not as unset.
  EXPECT_STREQ(calc_.State().variables[0].name, L"a");
  EXPECT_EQ(Run(L"alpha="), kInvalid);
}

TEST_F(CalculatorTest, HostCommands) {
  // stop clears the host's busy state. exit, Quit and new are queued in order, and Quit in any
  // case is queued as Exit.
  EXPECT_EQ(Run(L"stop"), L"done.");
  EXPECT_EQ(host_.busy_cleared, 1);
  EXPECT_EQ(Run(L"exit"), L"done.");
  EXPECT_EQ(Run(L"Quit"), L"done.");
  EXPECT_EQ(Run(L"new"), L"done.");
  ASSERT_EQ(host_.queued.size(), 3u);
  EXPECT_EQ(host_.queued[0], QueuedCommand::Exit);
  EXPECT_EQ(host_.queued[1], QueuedCommand::Exit);
  EXPECT_EQ(host_.queued[2], QueuedCommand::New);
  EXPECT_EQ(Run(L"save"), L"done.");
  host_.save_outcome = SaveOutcome::NoDocument;
  int handled = 0;
  EXPECT_EQ(Run(L"save", &handled), L"! No document to save.");
  EXPECT_EQ(handled, 0);
  host_.save_outcome = SaveOutcome::NotSaved;
  EXPECT_EQ(Run(L"save", &handled), L"! Document not saved.");
  EXPECT_EQ(handled, 0);
  // Each of the three saves reaches the host. Only the outcome the host reports decides between
  // done. and a refusal.
  EXPECT_EQ(host_.saves, 3);

  // Without a host, every host command is refused with a "! " text and a return of 0.
  Calculator alone(&ctx_, nullptr, TestProgramInfo());
  wchar_t result[kCalcResultCapacity];
  for (const wchar_t* line : {L"stop", L"exit", L"new", L"save"}) {
    EXPECT_EQ(alone.Evaluate(line, result, nullptr, nullptr), 0);
    EXPECT_EQ(std::wstring(result).substr(0, 2), L"! ") << Narrow(line);
  }
}

TEST_F(CalculatorTest, ExpressionOnlyModeRefusesEveryCommandWordAndAssignment) {
  const wchar_t* commands[] = {L"author",       L"stop",          L"help",        L"exit",
                               L"quit",         L"save",          L"new",         L"format long",
                               L"format short", L"format auto",   L"tol ?",       L"iter ?",
                               L"unit radian",  L"unit rad",      L"unit degree", L"unit deg",
                               L"unit grad",    L"unit ?",        L"unset a",     L"set ?",
                               L"name",         L"version",       L"release",     L"copyright",
                               L"description",  L"libmath version", L"libplot version", L"libfile version"};
  for (const wchar_t* line : commands) {
    int handled = 1;
    EXPECT_EQ(Run(line, &handled, nullptr, nullptr, CalcMode::ExpressionOnly), kInvalid) << Narrow(line);
    EXPECT_EQ(handled, 0);
  }
  // No refused word reached the host or changed the program-wide angle unit or fixed format.
  EXPECT_TRUE(host_.queued.empty());
  EXPECT_EQ(host_.busy_cleared + host_.saves, 0);
  EXPECT_EQ(ml_angle_unit, ML_RADIAN);
  EXPECT_STREQ(ml_fixed_format, L"%.9f");

  int handled = 1;
  // Assignments, root-finder limits and equations are refused in this mode too.
  for (const wchar_t* line : {L"a=1", L"alpha=2", L"tol=1e-3", L"maxiter=10", L"x-1->0"}) {
    EXPECT_EQ(Run(line, &handled, nullptr, nullptr, CalcMode::ExpressionOnly), kInvalid) << Narrow(line);
    EXPECT_EQ(handled, 0);
  }
  // Nothing was assigned, and tol and maxiter keep the values ml_init gave them.
  EXPECT_EQ(Run(L"set ?"), L"variable not set.");
  EXPECT_EQ(ctx_.tol, 1e-9);
  EXPECT_EQ(ctx_.maxiter, 256);

  double v = 0;
  EXPECT_EQ(Run(L"2*3", &handled, &v, nullptr, CalcMode::ExpressionOnly), L"6");
  EXPECT_EQ(v, 6.0);
  Run(L"a=4");
  // A query of a set variable is allowed in this mode, and %.1f of 4 shows as 4.
  EXPECT_EQ(Run(L"a=", &handled, &v, L"%.1f", CalcMode::ExpressionOnly), L"4");
  // An unset variable still gives kNotSet, not kInvalid.
  EXPECT_EQ(Run(L"b+1", &handled, &v, nullptr, CalcMode::ExpressionOnly), kNotSet);
}

TEST_F(CalculatorTest, BindingsHoldFullPrecisionAndAreUndone) {
  Run(L"y=5");
  double v = 0;
  {
    // While the binding lives, x and y hold full-precision values. When it goes, x is unset again
    // and y returns to the 5 it had before.
    CalculatorBinding bind(calc_);
    bind.Bind(L'x', 0.1 + 0.2);
    bind.Bind(L'y', 1.0 / 3.0);
    int handled = 0;
    Run(L"(x)", &handled, &v, nullptr, CalcMode::ExpressionOnly);
    EXPECT_EQ(handled, 1);
    // The bound value comes back exactly, not rounded through text.
    EXPECT_EQ(v, 0.1 + 0.2);
    Run(L"y*3-1", &handled, &v, nullptr, CalcMode::ExpressionOnly);
    EXPECT_EQ(v, (1.0 / 3.0) * 3 - 1);
    bind.Bind(L'x', 1e-300);
    // 1e-300 times 1e300 gives 1, which a value held at the shown digits could not give.
    Run(L"x*1e300", &handled, &v, nullptr, CalcMode::ExpressionOnly);
    EXPECT_DOUBLE_EQ(v, 1.0);
  }
  double x = -1;
  // An unset letter makes Variable return false and write 0.
  EXPECT_FALSE(calc_.Variable(L'x', &x));
  EXPECT_EQ(x, 0.0);
  double y = 0;
  EXPECT_TRUE(calc_.Variable(L'y', &y));
  EXPECT_EQ(y, 5.0);
  EXPECT_EQ(Run(L"x+1"), kNotSet);
  // A slot under a long name binds by its letter all the same.
  for (int i = 1; i <= 24; ++i) Run(L"v" + std::to_wstring(i) + L"=" + std::to_wstring(i));
  {
    CalculatorBinding bind(calc_);
    bind.Bind(L'x', 2.5);
    // v1 to v24 fill slots a to x, so the slot of x holds v24. Binding x still works, and v24 is
    // 24 again afterwards.
    Run(L"x*2", nullptr, &v, nullptr, CalcMode::ExpressionOnly);
    EXPECT_EQ(v, 5.0);
  }
  EXPECT_EQ(Run(L"v24="), L"24");
}

TEST_F(CalculatorTest, FormatNumberUsesTheProgramFormats) {
  wchar_t text[64];
  calc_.FormatNumber(text, 255, 0.5);
  EXPECT_STREQ(text, L"0.5");
  calc_.FormatNumber(text, 255, 1e-5);
  EXPECT_STREQ(text, L"1e-5");
  calc_.FormatNumber(text, 255, 0.0);
  EXPECT_STREQ(text, L"0");
  // With room for four characters, 1234.5 is cut to its first three, 123, plus the terminator.
  calc_.FormatNumber(text, 4, 1234.5);
  EXPECT_STREQ(text, L"123");
  // Formatting clears a status that was left set.
  ctx_.status = 1;
  calc_.FormatNumber(text, 64, 2.0);
  EXPECT_EQ(ctx_.status, 0);
  EXPECT_STREQ(calc_.Formats().fixed, L"%.9f");
  // format long sets the calculator's fixed and exponent formats and also copies the exponent
  // format into the library's ml_exp_format.
  Run(L"format long");
  EXPECT_STREQ(calc_.Formats().fixed, L"%.15f");
  EXPECT_STREQ(calc_.Formats().exponent, L"%.9e");
  EXPECT_STREQ(ml_exp_format, L"%.9e");
  Run(L"format auto");
  EXPECT_EQ(calc_.Formats().automatic, 1);
  // format short turns automatic off and puts the library's fixed format back to %.9f.
  Run(L"format short");
  EXPECT_EQ(calc_.Formats().automatic, 0);
  EXPECT_STREQ(ml_fixed_format, L"%.9f");
}

TEST_F(CalculatorTest, SetListStopsPastItsLimit) {
  std::wstring expected;
  // Fifteen names of 15 characters each. The list shows the first fourteen, each followed by a
  // comma, and ends with "..." in place of the fifteenth.
  for (int i = 0; i < 15; ++i) {
    std::wstring name = L"name";
    name += static_cast<wchar_t>(L'a' + i);
    name += L"xxxxxxxxxx";  // 15 characters
    ASSERT_EQ(Run(name + L"=1"), L"1");
    if (i < 14) expected += name + L",";
  }
  expected += L"...";
  EXPECT_EQ(Run(L"set ?"), expected);
}

TEST_F(CalculatorTest, EvaluateUserFunctionAtRunsTheEquationSlot) {
  // With the equation slot empty, the function returns 0.
  EXPECT_EQ(Calculator::EvaluateUserFunctionAt(3.0), 0.0);
  int count = 0;
  ExprCode* code = ml_compile(L"x*x-1", L"x", &count, &ctx_);
  ASSERT_NE(code, nullptr);
  ml_equation_code = code;
  // With x*x-1 compiled into the slot, the value at 3 is 9 - 1 = 8.
  EXPECT_EQ(Calculator::EvaluateUserFunctionAt(3.0), 8.0);
  // The slot is emptied before the code is freed, so the program-wide slot never points at freed
  // code.
  ml_equation_code = nullptr;
  ml_code_free(code);
}

}  // namespace
}  // namespace velamor::testing

// Expression compiler and evaluator: precedence and grouping, signs, numbers,
// calls, variables, every failure, the code layout, and hostile input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "mathlib/mathlib.h"

namespace {

// All 26 lowercase letters, so any single-letter variable may appear.
const wchar_t* const kAll = L"abcdefghijklmnopqrstuvwxyz";

class Expr : public ::testing::Test {
 protected:
  void SetUp() override {
    ml_init(&ctx_);
    // The angle unit is global; it is set to radians so that sin(pi()/2) gives 1, and restored in
    // TearDown.
    saved_unit_ = ml_angle_unit;
    ml_angle_unit = ML_RADIAN;
  }
  void TearDown() override { ml_angle_unit = saved_unit_; }

  // Compiles and runs; nullopt-like failure reported through ok.
  double value(const std::wstring& text, bool* ok, const wchar_t* letters = kAll) {
    ctx_.status = 0;
    // Starting at -1 lets the test check that a failed compile writes 0 to the count.
    int count = -1;
    ExprCode* code = ml_compile(text.c_str(), letters, &count, &ctx_);
    if (code == nullptr) {
      *ok = false;
      EXPECT_EQ(ctx_.status, 1);
      EXPECT_EQ(count, 0);
      return 0;
    }
    EXPECT_EQ(ctx_.status, 0);
    // count excludes the end marker, which must sit right after the code.
    EXPECT_EQ(code[count], ML_CODE_END);
    const double v = ml_run(code, &ctx_);
    *ok = ctx_.status == 0;
    ml_code_free(code);
    return v;
  }

  bool compiles(const std::wstring& text, const wchar_t* letters = kAll) {
    ctx_.status = 0;
    int count = 0;
    ExprCode* code = ml_compile(text.c_str(), letters, &count, &ctx_);
    ml_code_free(code);
    return code != nullptr;
  }

  MathContext ctx_{};

 private:
  AngleUnit saved_unit_ = ML_RADIAN;
};

TEST_F(Expr, PrecedenceGroupingAndSigns) {
  struct Case {
    const wchar_t* text;
    double expected;
  };
  // The rows show the rules the compiler keeps: 2^3^2 is (2^3)^2 = 64, so ^ groups to the left; in
  // -2^2 the sign binds tighter than ^, giving 4; % truncates both sides, so 7.9%3.9 is 7%3 = 1
  // and -7%3 is -1; a lone symbol stands for its code minus '0', so A is 65 - 48 = 17, E is 21 and
  // . is -2.
  const Case cases[] = {
      {L"8-3-2", 3},          {L"2^3^2", 64},         {L"-2^2", 4},          {L"-(2^2)", -4},
      {L"2*(3+4)", 14},       {L"2+3*4", 14},         {L"2*3+4", 10},        {L"12/3/2", 2},
      {L"2*3^2", 18},         {L"-3-2", -5},          {L"-3+2", -1},         {L"2*(-3)", -6},
      {L"-2*3", -6},          {L"((((5))))", 5},      {L"7%3", 1},           {L"-7%3", -1},
      {L"7.9%3.9", 1},        {L"(0-7)%3", -1},       {L"10-2*3^2/6", 7},    {L"1/4", 0.25},
      {L"1E-5", 1e-5},        {L"2.5E+3", 2500},      {L"1E5-1", 99999},     {L".5", 0.5},
      {L"5.", 5},             {L"7", 7},              {L"A", 17},            {L"E", 21},
      {L".", -2},             {L" 1 + 2 ", 3},        {L"max(1, -2)", 1},    {L"( 4 )", 4},
  };
  for (const Case& c : cases) {
    bool ok = false;
    const double v = value(c.text, &ok);
    EXPECT_TRUE(ok) << std::string(c.text, c.text + std::wcslen(c.text));
    EXPECT_DOUBLE_EQ(v, c.expected) << std::string(c.text, c.text + std::wcslen(c.text));
  }
}

TEST_F(Expr, FunctionCallsAndConstants) {
  struct Case {
    const wchar_t* text;
    double expected;
  };
  // Constants are calls with empty parentheses, such as pi() and _c(); a space between the
  // parentheses is allowed.
  const Case cases[] = {
      {L"pi()", 3.141592653589793},
      {L"2*sin(pi()/2)+pi()", 2 + 3.141592653589793},
      {L"max(1,2)", 2},
      {L"min(max(1,2),max(3,4))", 2},
      {L"max(1,(2))", 2},
      {L"pow(2,max(3,min(5,4)))", 16},
      {L"gauss(1,1,2)", 1},
      {L"hypot(3,4)*_c()", 5 * 299792458.0},
      {L"log2(8)", 3},
      {L"sqrt(abs(-16))", 4},
      {L"fmod(7,4)^2", 9},
      {L"e0()", 8.854187e-12},
      {L"pi( )", 3.141592653589793},
      {L"sin(pi())", 0},
  };
  for (const Case& c : cases) {
    bool ok = false;
    const double v = value(c.text, &ok);
    EXPECT_TRUE(ok) << std::string(c.text, c.text + std::wcslen(c.text));
    EXPECT_DOUBLE_EQ(v, c.expected) << std::string(c.text, c.text + std::wcslen(c.text));
  }
}

TEST_F(Expr, EveryFailure) {
  const wchar_t* const texts[] = {
      L"",        L"1e-5",      L"2*-3",    L"2--3",       L"+5",     L"5+",       L"(1))",
      L")(",      L"(1",        L"()",      L"pi",         L"pi(1)",  L"max(1,2,3)", L"max(1)",
      L"max(1,(2,3))", L"max(1,)", L"max(,1)", L"sin()", L"sin(1,2)", L"foo(1)",  L"Sin(1)",
      L"sin(1)(2)", L"sin 1",   L"2x",      L"xy",         L"1E",     L"1..2",     L"*3",
      L"3*",      L"3^",        L"^3",      L"-",          L"--1",    L"1,2",      L" ",
      L"sin(1",   L"sin1)",     L"7%-3",     L"(1)(2)",  L"12abc",      L"0x10",   L"inf",      L"nan",
  };
  for (const wchar_t* t : texts) {
    ctx_.status = 0;
    std::wcscpy(ctx_.message, L"kept");
    int count = 99;
    ExprCode* code = ml_compile(t, kAll, &count, &ctx_);
    EXPECT_EQ(code, nullptr) << std::string(t, t + std::wcslen(t));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(ctx_.status, 1);
    // A failed compile sets the status and count but leaves the earlier message as it was.
    EXPECT_STREQ(ctx_.message, L"kept");
    ml_code_free(code);
  }
  // A refused call compiles nothing.
  ctx_.status = 1;
  int count = 0;
  EXPECT_EQ(ml_compile(L"1+1", kAll, &count, &ctx_), nullptr);
  ctx_.status = 0;
  EXPECT_EQ(ml_compile(nullptr, kAll, &count, &ctx_), nullptr);
  EXPECT_EQ(ctx_.status, 1);
}

TEST_F(Expr, VariablesMustBeAmongTheGivenLetters) {
  EXPECT_TRUE(compiles(L"x+y", L"xy"));
  EXPECT_FALSE(compiles(L"x+z", L"xy"));
  EXPECT_FALSE(compiles(L"x", L""));
  // With null letters, no variable is accepted.
  EXPECT_FALSE(compiles(L"x", nullptr));
  EXPECT_TRUE(compiles(L"1+2", L""));
  // Letters inside names are not variables.
  EXPECT_TRUE(compiles(L"sin(x)+exp(x)", L"x"));
  EXPECT_TRUE(compiles(L"_k()*x+e0()+j0(x)+log2(x)", L"x"));
  EXPECT_FALSE(compiles(L"sin(a)", L"x"));
  EXPECT_FALSE(compiles(L"max(x,(b))", L"x"));
}

TEST_F(Expr, EvalAssignsTheLettersInOrder) {
  ctx_.status = 0;
  int count = 0;
  ExprCode* code = ml_compile(L"a*b", L"ab", &count, &ctx_);
  ASSERT_NE(code, nullptr);
  ctx_.status = 0;
  // ml_eval gives the listed letters the values that follow, in order, and then runs the code.
  EXPECT_EQ(ml_eval(&ctx_, code, L"ab", 2.0, 3.0), 6.0);
  EXPECT_EQ(ctx_.status, 0);
  EXPECT_EQ(ml_variable(L'a'), 2.0);
  EXPECT_EQ(ml_variable(L'b'), 3.0);
  // Values persist between evaluations.
  ctx_.status = 0;
  // The values are kept in a shared table, so a later run uses the last ones set: with b changed
  // to -1, a*b gives -2.
  EXPECT_EQ(ml_run(code, &ctx_), 6.0);
  ctx_.status = 0;
  EXPECT_EQ(ml_eval(&ctx_, code, L"b", -1.0), -2.0);
  ml_code_free(code);

  ml_set_variable(L'x', 4);
  bool ok = false;
  // x = 4: -x^2 is (-4)^2 = 16, since the sign binds tighter than ^, and 16 + sqrt(4) = 18.
  EXPECT_EQ(value(L"-x^2+sqrt(x)", &ok), 18.0);
  EXPECT_TRUE(ok);
  ml_set_variable(L'\u00e9', 5);  // outside the table: ignored
  EXPECT_EQ(ml_variable(L'\u00e9'), 0.0);
}

TEST_F(Expr, CodeLayoutIsPostfixWithLittleEndianNumbers) {
  ctx_.status = 0;
  int count = 0;
  ExprCode* code = ml_compile(L"-x+1.5*pi()", L"x", &count, &ctx_);
  ASSERT_NE(code, nullptr);
  uint64_t bits = 0;
  const double v = 1.5;
  std::memcpy(&bits, &v, sizeof bits);
  // Postfix order: 'V' x, then 'M' negates it; 'D' is followed by the four 16-bit words of 1.5,
  // lowest first; 'F' 27 calls pi(); then '*' and '+', and 0 ends the code.
  const std::vector<ExprCode> expected = {
      'V', 'x', 'M', 'D', ExprCode(bits), ExprCode(bits >> 16), ExprCode(bits >> 32), ExprCode(bits >> 48),
      'F', 27,  '*', '+', 0};
  // The count leaves out the end marker, so it is one less than the vector's length.
  ASSERT_EQ(count, static_cast<int>(expected.size()) - 1);
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(code[i], expected[i]) << i;
  ml_code_free(code);
}

TEST_F(Expr, SizeEstimateCountsEveryOperand) {
  EXPECT_EQ(ml_code_size(L"x"), 4);                     // v = 1
  EXPECT_EQ(ml_code_size(L"1E-5"), 12);                 // one literal
  EXPECT_EQ(ml_code_size(L"2*sin(x)+pi()"), 38);        // d 1, v 1, f 2, o 2
  EXPECT_EQ(ml_code_size(L"-3"), 14);                   // leading operator counts
  // Operands that compile to numbers are counted as numbers.
  EXPECT_EQ(ml_code_size(L"A"), 12);
  EXPECT_EQ(ml_code_size(L"#"), 12);
  for (const wchar_t* t : {L"A", L"#", L"A+B*C", L"#+#+#", L"_", L",", L"$^$", L"(Q)-(Z)%W"}) {
    EXPECT_TRUE(compiles(t)) << std::string(t, t + std::wcslen(t));
  }
  bool ok = false;
  EXPECT_EQ(value(L"A+B*C", &ok), 17 + 18 * 19);
  EXPECT_EQ(value(L"#", &ok), '#' - '0');
}

TEST_F(Expr, BoundedNodeCompilationFailsWhenTheOutputIsFull) {
  const std::wstring text = L"1+2*x";
  ExprCode out[16];
  // 1+2*x needs exactly 14 words: two literals of 5 words each, 'V' x, '*' and '+', with no end
  // marker.
  for (int room = 0; room <= 14; ++room) {
    for (ExprCode& w : out) w = 0xBEEF;
    ExprCode* end = ml_compile_node(out, text.data(), text.data() + text.size(), out + room);
    if (room < 14) {
      EXPECT_EQ(end, nullptr) << room;
    } else {
      EXPECT_EQ(end, out + 14);
    }
    // With too little room the call returns null, and no word at or past the limit is written; the
    // 0xBEEF fill must survive there.
    for (int i = room; i < 16; ++i) EXPECT_EQ(out[i], 0xBEEF) << room << " " << i;
  }
}

TEST_F(Expr, NextArgSplitsAtTopLevelCommas) {
  wchar_t text[] = L"1,max(2,3),(4,5),";
  std::vector<std::wstring> args;
  // Later calls pass nullptr to go on from where the last call stopped; the text must be a
  // writable array.
  for (wchar_t* a = ml_next_arg(text); a != nullptr; a = ml_next_arg(nullptr)) args.emplace_back(a);
  // Commas inside parentheses do not split, and the trailing comma adds no empty argument.
  EXPECT_EQ(args, (std::vector<std::wstring>{L"1", L"max(2,3)", L"(4,5)"}));
  wchar_t empty[] = L"";
  EXPECT_EQ(ml_next_arg(empty), nullptr);
  EXPECT_EQ(ml_next_arg(nullptr), nullptr);
}

TEST_F(Expr, RunFailsCleanlyOnBadCode) {
  // Each code starts with the literal 1.0, whose top 16 bits are 0x3FF0, where it needs one; 'Q'
  // and 200 are operators the runner does not know.
  const ExprCode unknown[] = {'D', 0, 0, 0, 0x3FF0, 'Q', 0};
  const ExprCode above[] = {'D', 0, 0, 0, 0x3FF0, 200, 0};
  const ExprCode bad_index[] = {'F', 52, 0};
  const ExprCode underflow[] = {'D', 0, 0, 0, 0x3FF0, '+', 0};
  const ExprCode no_args[] = {'F', 4, 0};  // pow without its operands
  const ExprCode negate_empty[] = {'M', 0};
  const ExprCode empty[] = {0};
  for (const ExprCode* code : {unknown, above, bad_index, underflow, no_args, negate_empty, empty}) {
    ctx_.status = 0;
    EXPECT_EQ(ml_run(code, &ctx_), 0.0);
    // Every bad code gives 0 and sets the status to 1.
    EXPECT_EQ(ctx_.status, 1);
  }
  ctx_.status = 0;
  EXPECT_EQ(ml_run(nullptr, &ctx_), 0.0);
  EXPECT_EQ(ctx_.status, 1);
  // A set status refuses.
  const ExprCode one[] = {'D', 0, 0, 0, 0x3FF0, 0};
  ctx_.status = 1;
  EXPECT_EQ(ml_run(one, &ctx_), 0.0);
  ctx_.status = 0;
  EXPECT_EQ(ml_run(one, &ctx_), 1.0);
  EXPECT_EQ(ctx_.status, 0);
}

TEST_F(Expr, ArithmeticIsNotTrapped) {
  bool ok = false;
  // Division by zero gives infinity and the status stays 0.
  EXPECT_TRUE(std::isinf(value(L"1/0", &ok)));
  EXPECT_TRUE(ok);
  // "%" by a right operand that truncates to 0 gives NaN.
  EXPECT_TRUE(std::isnan(value(L"7%0.5", &ok)));
  EXPECT_TRUE(ok);
  EXPECT_TRUE(std::isnan(value(L"7%0", &ok)));
  EXPECT_TRUE(ok);
  // 1E19 is beyond the int64 range, yet % still gives the same result as fmod.
  EXPECT_EQ(value(L"1E19%7", &ok), std::fmod(1e19, 7.0));
  // -2^63 % -1 would overflow a 64-bit integer division; the result is 0.
  EXPECT_EQ(value(L"(0-9223372036854775808)%(0-1)", &ok), 0.0);
  EXPECT_TRUE(std::isnan(value(L"(1/0)%3", &ok)));
  EXPECT_TRUE(std::isnan(value(L"sqrt(0-1)", &ok)));
  EXPECT_TRUE(ok);
}

TEST_F(Expr, EvaluationDeeperThanTheStackFails) {
  // Each level keeps two values waiting while the inner one is computed,
  // so 600 levels need about 1200 stack values.
  std::wstring text = L"1";
  for (int i = 0; i < 600; ++i) text = L"1+1*(" + text + L")";
  ctx_.status = 0;
  int count = 0;
  ExprCode* code = ml_compile(text.c_str(), kAll, &count, &ctx_);
  ASSERT_NE(code, nullptr);
  ctx_.status = 0;
  EXPECT_EQ(ml_run(code, &ctx_), 0.0);
  EXPECT_EQ(ctx_.status, 1);
  ml_code_free(code);

  // Within the stack the same shape evaluates.
  text = L"1";
  // Each of the 400 levels adds 1 to the 1 inside it, so the value is 401.
  for (int i = 0; i < 400; ++i) text = L"1+1*(" + text + L")";
  bool ok = false;
  EXPECT_EQ(value(text, &ok), 401.0);
  EXPECT_TRUE(ok);
}

TEST_F(Expr, HostileTextsCompileOrFailWithoutHarm) {
  std::vector<std::wstring> texts;
  texts.push_back(std::wstring(ML_EXPR_MAX_TEXT / 2 - 1, L'(') + L"1" + std::wstring(ML_EXPR_MAX_TEXT / 2 - 1, L')'));
  texts.push_back(std::wstring(3000, L'('));
  texts.push_back(std::wstring(3000, L')'));
  texts.push_back(std::wstring(ML_EXPR_MAX_TEXT, L'#'));
  // One character over ML_EXPR_MAX_TEXT; this text must not compile (checked at the end).
  texts.push_back(std::wstring(ML_EXPR_MAX_TEXT + 1, L'1'));
  texts.push_back(std::wstring(4000, L'-') + L"1");
  std::wstring chain = L"1";
  while (chain.size() + 2 <= ML_EXPR_MAX_TEXT) chain += L"+1";
  texts.push_back(chain);
  std::wstring symbols;
  for (int i = 0; symbols.size() + 3 <= ML_EXPR_MAX_TEXT; ++i) symbols += (i % 2 ? L"#^" : L"Q%");
  symbols += L"Z";
  texts.push_back(symbols);
  std::wstring calls;
  for (int i = 0; i < 600; ++i) calls += L"sin(";
  calls += L"x";
  calls += std::wstring(600, L')');
  texts.push_back(calls);
  std::wstring commas = L"max(";
  for (int i = 0; i < 1000; ++i) commas += L"1,";
  commas += L"1)";
  texts.push_back(commas);
  std::wstring mixed;
  const wchar_t pieces[] = L"+-*/%^()E.,_#Aax0123456789 \t";
  unsigned seed = 7;
  for (int n = 0; n < 200; ++n) {
    mixed.clear();
    for (int i = 0; i < 60; ++i) {
      seed = seed * 1103515245u + 12345u;
      // The - 1 drops the terminator, so only the 28 listed characters are picked.
      mixed += pieces[(seed >> 16) % (sizeof pieces / sizeof pieces[0] - 1)];
    }
    texts.push_back(mixed);
  }

  int compiled = 0;
  for (const std::wstring& t : texts) {
    ctx_.status = 0;
    int count = 0;
    ExprCode* code = ml_compile(t.c_str(), kAll, &count, &ctx_);
    if (code != nullptr) {
      ++compiled;
      EXPECT_EQ(code[count], ML_CODE_END);
      // ml_code_size is an upper bound, so the compiled code stays below it.
      EXPECT_LT(count, ml_code_size(t.c_str()));
      ctx_.status = 0;
      (void)ml_run(code, &ctx_);
    } else {
      EXPECT_EQ(ctx_.status, 1);
    }
    ml_code_free(code);
  }
  // More than three of these texts must compile, so the run step is exercised too and not only
  // refusals.
  EXPECT_GT(compiled, 3);

  bool ok = false;
  EXPECT_EQ(value(chain, &ok), static_cast<double>((chain.size() + 1) / 2));
  EXPECT_TRUE(ok);
  EXPECT_EQ(value(texts[0], &ok), 1.0);
  EXPECT_FALSE(compiles(texts[4]));  // longer than the limit
}

}  // namespace

// Tests of the formula evaluator: values against an independent computation,
// the grammar's precedence rules, failures with their positions, bindings,
// and formulas nested too deeply to compile.
#include "solution/formula.h"

#include <QtTest>

#include <clocale>
#include <cstdlib>
#include <cmath>
#include <limits>

namespace {

// NaN compares unequal even to itself, so a row that expects it can only be judged through
// SameValue, not with ==.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

// Same value, NaN equal to NaN, zeros told apart by sign, finite values
// within a few units in the last place.
bool SameValue(double dActual, double dExpected)
{
  // This test has to come first: every comparison with NaN is false, so the tests below would
  // reject a NaN result that is expected.
  if (std::isnan(dExpected))
    return std::isnan(dActual);
  // The tolerance below is relative and breaks down here: infinity minus infinity is NaN, and an
  // expected 0 leaves no tolerance at all. Because -0.0 == 0.0 holds, the sign bit is compared as
  // well; ceil(-0.5) giving +0.0 would fail against -0.0.
  if (std::isinf(dExpected) || dExpected == 0)
    return dActual == dExpected && std::signbit(dActual) == std::signbit(dExpected);
  // For an expected 64 the allowance is 4 * 2.2e-16 * 64, about 5.7e-14. A NaN or infinite result
  // fails against a finite expectation, since the comparison is then false.
  return std::fabs(dActual - dExpected) <= 4 * std::numeric_limits<double>::epsilon() * std::fabs(dExpected);
}

// Compiles, evaluates and frees; fails the test when the text does not compile.
double Value(const QByteArray& qText, const SFormulaBinding* pBindings = nullptr, int nCount = 0)
{
  int nErrorPos = -1;
  // The tree belongs to the caller. It reads bound doubles at evaluation, so whatever pBindings
  // points at must stay alive until EvaluateFormula has returned.
  SFormulaNode* pRoot = CompileFormula(qText.constData(), pBindings, nCount, &nErrorPos);
  if (!pRoot)
  {
    qWarning("\"%s\" failed at %d", qText.constData(), nErrorPos);
    return std::numeric_limits<double>::signaling_NaN();
  }
  // The value is taken out before the tree is freed; nothing may look at pRoot afterwards.
  const double dValue = EvaluateFormula(pRoot);
  FreeFormula(pRoot);
  return dValue;
}

} // namespace

// Qt Test runs each private slot as a test; a slot named with _data fills the table first, and its
// partner then runs once per row. The class has no members, so no slot depends on what another
// left behind.
class TestFormula : public QObject
{
  Q_OBJECT

private slots:
  void values_data();
  void values();
  void domainAndOverflow_data();
  void domainAndOverflow();
  void failures_data();
  void failures();
  void everyBuiltinResolves();
  void bindings();
  void nestingIsBounded_data();
  void nestingIsBounded();
  void numbersIgnoreTheLocale();
};

void TestFormula::values_data()
{
  // The column names and types must match the QFETCH lines in values(). That is why whole results
  // are written 7.0 and not 7: an int would not fit a double column.
  QTest::addColumn<QByteArray>("qText");
  QTest::addColumn<double>("dExpected");
  // Expected values computed with Python's math module (fmod for %, log10
  // for log, comb/perm for ncr/npr, half-away-from-zero rounding), following
  // the evaluator's grammar for grouping.
  QTest::newRow("precedence") << QByteArray("1+2*3") << 7.0;
  // Grouped from the left this is (2^3)^2 = 64; from the right it would be 2^9 = 512.
  QTest::newRow("caret left-assoc") << QByteArray("2^3^2") << 64.0;
  // The sign belongs to the operand, so this is (-2)^2 = 4 and not -(2^2) = -4.
  QTest::newRow("sign binds tighter than caret") << QByteArray("-2^2") << 4.0;
  QTest::newRow("negative exponent") << QByteArray("2^-1") << 0.5;
  // 4 ^ 2 = 16 goes first, then 3 * 16 = 48, then 2 + 48 = 50.
  QTest::newRow("mixed levels") << QByteArray("2 + 3 * 4 ^ 2") << 50.0;
  // Grouping from the right would give 10 - (4 - 3) = 9.
  QTest::newRow("subtraction left-assoc") << QByteArray("10 - 4 - 3") << 3.0;
  QTest::newRow("division left-assoc") << QByteArray("100 / 10 / 5") << 2.0;
  QTest::newRow("parentheses") << QByteArray("2*(3+4)") << 14.0;
  // Two minus signs cancel and the plus changes nothing; the next row has three minus signs, so
  // one remains.
  QTest::newRow("repeated signs") << QByteArray("-+-3") << 3.0;
  QTest::newRow("odd signs") << QByteArray("---3") << -3.0;
  // Without parentheses the function takes only the operand next to it: sqrt 16 = 4, plus 1.
  // Taking in the sum would give the root of 17.
  QTest::newRow("unary function without parentheses") << QByteArray("sqrt 16 + 1") << 5.0;
  // The same rule against the caret: (sin 2)^2 is about 0.827, whereas sin(2^2) would be about
  // -0.757.
  QTest::newRow("unary function then caret") << QByteArray("sin 2^2") << 0.826821810431806;
  QTest::newRow("negated function") << QByteArray("-sin 2") << -0.9092974268256817;
  QTest::newRow("pi") << QByteArray("pi") << 3.141592653589793;
  QTest::newRow("pi with parentheses") << QByteArray("pi()") << 3.141592653589793;
  QTest::newRow("two pi") << QByteArray("2*pi") << 6.283185307179586;
  QTest::newRow("e") << QByteArray("e") << 2.718281828459045;
  // A comma inside plain parentheses makes a list, whose value is its last element.
  QTest::newRow("list") << QByteArray("(1, 2)") << 2.0;
  // The inner parentheses keep their comma from separating arguments, so max still gets two:
  // max(2, 3).
  QTest::newRow("list inside argument") << QByteArray("max((1, 2), 3)") << 3.0;
  QTest::newRow("top-level list") << QByteArray("1, 2, 3") << 3.0;
  QTest::newRow("log is base ten") << QByteArray("log(100)") << 2.0;
  QTest::newRow("log10") << QByteArray("log10(100)") << 2.0;
  QTest::newRow("ln") << QByteArray("ln(10)") << 2.302585092994046;
  // The result takes the sign of the dividend, as fmod does; a floored remainder would be -2 here
  // and 2 in the next row.
  QTest::newRow("remainder sign of dividend") << QByteArray("7 % -3") << 1.0;
  QTest::newRow("negative dividend") << QByteArray("-7 % 3") << -1.0;
  // The signs of both arguments count: the result is three quarters of pi, while atan(1 / -1)
  // would give minus a quarter.
  QTest::newRow("atan2 quadrant") << QByteArray("atan2(1, -1)") << 2.356194490192345;
  QTest::newRow("pow") << QByteArray("pow(2, 10)") << 1024.0;
  QTest::newRow("max") << QByteArray("max(3, 1)") << 3.0;
  QTest::newRow("min") << QByteArray("min(3, 1)") << 1.0;
  QTest::newRow("abs") << QByteArray("abs(-3.5)") << 3.5;
  QTest::newRow("acos") << QByteArray("acos 0.5") << 1.0471975511965979;
  QTest::newRow("asin") << QByteArray("asin 0.5") << 0.5235987755982989;
  QTest::newRow("atan") << QByteArray("atan 1") << 0.7853981633974483;
  QTest::newRow("cos") << QByteArray("cos 1") << 0.5403023058681398;
  QTest::newRow("tan") << QByteArray("tan 1") << 1.5574077246549023;
  QTest::newRow("cosh") << QByteArray("cosh 1") << 1.5430806348152437;
  QTest::newRow("sinh") << QByteArray("sinh 1") << 1.1752011936438014;
  QTest::newRow("tanh") << QByteArray("tanh 0.5") << 0.46211715726000974;
  QTest::newRow("exp") << QByteArray("exp 1") << 2.718281828459045;
  QTest::newRow("floor") << QByteArray("floor(-1.5)") << -2.0;
  QTest::newRow("ceil") << QByteArray("ceil(-1.5)") << -1.0;
  // Rounding halves to the nearest even number would give 2 here and -2 in the next row.
  QTest::newRow("round half away from zero") << QByteArray("round(2.5)") << 3.0;
  QTest::newRow("round negative half") << QByteArray("round(-2.5)") << -3.0;
  QTest::newRow("fac 0") << QByteArray("fac 0") << 1.0;
  // 3.9 is cut to 3 and 3! = 6; rounding it would give 4! = 24.
  QTest::newRow("fac truncates") << QByteArray("fac(3.9)") << 6.0;
  QTest::newRow("fac 20 exact") << QByteArray("fac(20)") << 2.43290200817664e+18;
  QTest::newRow("ncr") << QByteArray("ncr(52, 5)") << 2598960.0;
  QTest::newRow("ncr r = 0") << QByteArray("ncr(7, 0)") << 1.0;
  QTest::newRow("ncr r = n") << QByteArray("ncr(7, 7)") << 1.0;
  QTest::newRow("npr") << QByteArray("npr(5, 2)") << 20.0;
  // 1500 + 0.5 + 2: digits may be absent on either side of the full stop, though not on both, as
  // the "lone full stop" failure shows.
  QTest::newRow("number forms") << QByteArray("1.5e3 + .5 + 2.") << 1502.5;
  QTest::newRow("blanks") << QByteArray(" 1\t+\n2\r") << 3.0;
  // Depends on the bindings in values(): with x = 3 and y_1 = 0.25 this is 9 + 0.25. Change the
  // two together.
  QTest::newRow("bound inputs") << QByteArray("x^2 + y_1") << 9.25;
}

void TestFormula::values()
{
  QFETCH(QByteArray, qText);
  QFETCH(double, dExpected);
  // Every row is compiled with both bindings. Names match whole, so x does not disturb max or exp.
  double dX = 3.0;
  double dY = 0.25;
  const SFormulaBinding qBindings[] = {{"x", &dX}, {"y_1", &dY}};
  const double dActual = Value(qText, qBindings, 2);
  // Seventeen significant digits tell any two doubles apart, so the message shows even a
  // difference in the last place.
  QVERIFY2(SameValue(dActual, dExpected), qPrintable(QString::number(dActual, 'g', 17)));
}

void TestFormula::domainAndOverflow_data()
{
  QTest::addColumn<QByteArray>("qText");
  QTest::addColumn<double>("dExpected");
  // 21! is about 5.1e19 and 2^64 about 1.8e19. A double could hold the magnitude, but the result
  // is still infinity; 20! in values_data is the last that fits.
  QTest::newRow("fac 21 does not fit 64 bits") << QByteArray("fac(21)") << Inf;
  QTest::newRow("fac of a negative") << QByteArray("fac(-1)") << NaN;
  QTest::newRow("fac above 2^32 - 1") << QByteArray("fac(4294967296)") << Inf;
  QTest::newRow("fac of NaN") << QByteArray("fac(sqrt(-1))") << NaN;
  QTest::newRow("ncr n < r") << QByteArray("ncr(2, 3)") << NaN;
  QTest::newRow("ncr negative") << QByteArray("ncr(-1, 0)") << NaN;
  QTest::newRow("ncr of NaN") << QByteArray("ncr(sqrt(-1), 1)") << NaN;
  // The true answer is 5000000000, yet an operand above 4294967295 gives infinity, as it does for
  // fac.
  QTest::newRow("ncr above 2^32 - 1") << QByteArray("ncr(5000000000, 1)") << Inf;
  // The true value is about 1.0e29, far more than 64 bits hold.
  QTest::newRow("ncr product overflows") << QByteArray("ncr(100, 50)") << Inf;
  // Choosing 998 of 1000 equals choosing 2: 1000 * 999 / 2 = 499500. A product over 998 factors
  // would overflow on the way.
  QTest::newRow("ncr uses the smaller half") << QByteArray("ncr(1000, 998)") << 499500.0;
  QTest::newRow("npr of invalid ncr") << QByteArray("npr(2, 3)") << NaN;
  QTest::newRow("division by zero") << QByteArray("1/0") << Inf;
  QTest::newRow("root of a negative") << QByteArray("sqrt(-1)") << NaN;
  // sinh and cosh of 1000 both overflow, so their quotient would be NaN; the function has to reach
  // its limit 1 another way.
  QTest::newRow("tanh of a large argument") << QByteArray("tanh 1000") << 1.0;
  QTest::newRow("ceil keeps negative zero") << QByteArray("ceil(-0.5)") << -0.0;
  // The order of the arguments matters with NaN. The three rows fit a comparison that picks the
  // first argument only when it holds: with NaN on either side it is false, and the second
  // argument is returned.
  QTest::newRow("max with NaN first gives second") << QByteArray("max(sqrt(-1), 2)") << 2.0;
  QTest::newRow("max with NaN second gives NaN") << QByteArray("max(2, sqrt(-1))") << NaN;
  QTest::newRow("min with NaN first gives second") << QByteArray("min(sqrt(-1), 2)") << 2.0;
}

void TestFormula::domainAndOverflow()
{
  QFETCH(QByteArray, qText);
  QFETCH(double, dExpected);
  const double dActual = Value(qText);
  QVERIFY2(SameValue(dActual, dExpected), qPrintable(QString::number(dActual, 'g', 17)));
}

void TestFormula::failures_data()
{
  QTest::addColumn<QByteArray>("qText");
  QTest::addColumn<int>("nErrorPos");
  // Positions count from 1. A formula that ends too early is reported at its last character, so "1
  // +" gives 3, and the empty text gives 1 although it has no characters.
  QTest::newRow("empty") << QByteArray("") << 1;
  QTest::newRow("blanks only") << QByteArray("   ") << 3;
  QTest::newRow("second number") << QByteArray("1 2") << 3;
  // An unexpected or unknown name is reported at its last letter: in "2pi" the i is character 3,
  // and "foo + 1" gives 3 too.
  QTest::newRow("no implied multiplication") << QByteArray("2pi") << 3;
  QTest::newRow("sin2 is one unknown name") << QByteArray("sin2") << 4;
  QTest::newRow("unknown name") << QByteArray("foo + 1") << 3;
  QTest::newRow("uppercase") << QByteArray("X") << 1;
  QTest::newRow("less-than sign") << QByteArray("1 < 2") << 3;
  QTest::newRow("lone full stop") << QByteArray(".") << 1;
  // Character 9 is the second comma, where a third argument would begin.
  QTest::newRow("too many arguments") << QByteArray("max(1, 2, 3)") << 9;
  // Character 6 is the closing parenthesis, met where a comma had to follow.
  QTest::newRow("too few arguments") << QByteArray("max(1)") << 6;
  QTest::newRow("argument to a constant") << QByteArray("pi(1)") << 4;
  QTest::newRow("binary function without parentheses") << QByteArray("max 1, 2") << 5;
  QTest::newRow("unclosed parenthesis") << QByteArray("(1") << 2;
  QTest::newRow("stray closing parenthesis") << QByteArray("1)") << 2;
  QTest::newRow("missing operand") << QByteArray("1 +") << 3;
  QTest::newRow("two operators") << QByteArray("2 * * 3") << 5;
  QTest::newRow("unary function without argument") << QByteArray("sin") << 3;
  QTest::newRow("empty parentheses") << QByteArray("()") << 2;
}

void TestFormula::failures()
{
  QFETCH(QByteArray, qText);
  QFETCH(int, nErrorPos);
  // The position and the reason start at values no row expects, so a compile that failed without
  // setting them is noticed.
  int nActualPos = -1;
  FormulaError_e eError = FormulaErrorNone;
  QVERIFY(!CompileFormula(qText.constData(), nullptr, 0, &nActualPos, &eError));
  QCOMPARE(nActualPos, nErrorPos);
  QCOMPARE(eError, FormulaErrorSyntax);
  // The position and the reason are optional.
  QVERIFY(!CompileFormula(qText.constData(), nullptr, 0, nullptr));
}

void TestFormula::everyBuiltinResolves()
{
  // Also shows that the table is sorted: the lookup is a bisection.
  QCOMPARE(FormulaBuiltinCount, 27);
  // The count checked above is deliberate: adding a built-in means raising it here too.
  for (int i = 0; i < FormulaBuiltinCount; ++i)
  {
    const SFormulaBuiltin& qBuiltin = FormulaBuiltins[i];
    // The text is built from the arity: "pi", "sin(0.5)" or "max(0.5, 0.5)". It is only compiled,
    // so 0.5 need not lie in the function's domain.
    QByteArray qText(qBuiltin.m_pName);
    if (qBuiltin.m_nArity == 1)
      qText += "(0.5)";
    else if (qBuiltin.m_nArity == 2)
      qText += "(0.5, 0.5)";
    int nErrorPos = -1;
    SFormulaNode* pRoot = CompileFormula(qText.constData(), nullptr, 0, &nErrorPos);
    QVERIFY2(pRoot, qText.constData());
    // Success is reported as position 0, which no failure uses.
    QCOMPARE(nErrorPos, 0);
    // The node kinds for zero, one and two arguments must stay consecutive from FormulaFunction,
    // because the arity is added to it.
    QCOMPARE(pRoot->m_eKind, FormulaFunction + qBuiltin.m_nArity);
    // Compiling alone would not show that the search found this entry and not another; the
    // function pointer does.
    QVERIFY(pRoot->m_pFunction == qBuiltin.m_pFunction);
    FreeFormula(pRoot);
  }
}

void TestFormula::bindings()
{
  double dSin = 5.0;
  double dFirst = 1.0;
  double dSecond = 2.0;
  double dLong = 7.0;
  double dUpper = 9.0;
  // The array mixes in a built-in's name, a duplicate, a name that begins with another, an
  // uppercase name and a null name. The count of 6 used below covers them all, so every lookup has
  // to cope with the null one.
  const SFormulaBinding qBindings[] = {
    {"sin", &dSin}, {"a", &dFirst}, {"a", &dSecond}, {"ab", &dLong}, {"X", &dUpper}, {nullptr, &dUpper}};

  // A binding hides the built-in of the same name; the first of two equal names wins.
  QCOMPARE(Value("sin*2", qBindings, 6), 10.0);
  QCOMPARE(Value("a", qBindings, 6), 1.0);
  // Names match whole: "ab" is its own binding, "abc" none.
  QCOMPARE(Value("ab + a", qBindings, 6), 8.0);
  int nErrorPos = -1;
  // The lookup may not settle for the prefix "ab"; the whole name is refused, at its last letter.
  QVERIFY(!CompileFormula("abc", qBindings, 6, &nErrorPos));
  QCOMPARE(nErrorPos, 3);
  // An uppercase name can never match.
  QVERIFY(!CompileFormula("X", qBindings, 6, &nErrorPos));

  // The same tree follows the bound double without recompiling.
  SFormulaNode* pRoot = CompileFormula("a * 10 + ab", qBindings, 6, &nErrorPos);
  QVERIFY(pRoot);
  // 1 * 10 + 7 = 17. After the two assignments below the same tree gives -2.5 * 10 + 0.5 = -24.5.
  QCOMPARE(EvaluateFormula(pRoot), 17.0);
  dFirst = -2.5;
  dLong = 0.5;
  QCOMPARE(EvaluateFormula(pRoot), -24.5);
  FreeFormula(pRoot);

  // Null trees evaluate to NaN and free as nothing.
  QVERIFY(std::isnan(EvaluateFormula(nullptr)));
  FreeFormula(nullptr);
}

void TestFormula::nestingIsBounded_data()
{
  QTest::addColumn<QByteArray>("qText");
  QTest::addColumn<bool>("bCompiles");
  QTest::addColumn<double>("dExpected");
  const int n = FormulaMaxDepth;
  // n - 1 pairs around a number must compile and n + 1 pairs must not; exactly n pairs are left
  // untested.
  QTest::newRow("parentheses at the limit") << QByteArray(n - 1, '(') + "1" + QByteArray(n - 1, ')') << true << 1.0;
  QTest::newRow("parentheses beyond the limit") << QByteArray(n + 1, '(') + "1" + QByteArray(n + 1, ')') << false << 0.0;
  // The parentheses are never closed, yet the failure has to be TooDeep and not Syntax, so the
  // limit must act before the end of the text is reached.
  QTest::newRow("megabyte of parentheses") << QByteArray(1 << 20, '(') << false << 0.0;
  QTest::newRow("unary functions beyond the limit") << QByteArray("abs ").repeated(n + 1) + "1" << false << 0.0;
  // n - 2 additions join n - 1 ones, hence the expected value n - 1.
  QTest::newRow("short chain") << "1" + QByteArray("+1").repeated(n - 2) << true << double(n - 1);
  // Nothing is nested in the text, but grouping from the left makes the tree one level deeper per
  // operator, so the limit has to cover long chains too. The caret and the list below are the same
  // case.
  QTest::newRow("long chain") << "1" + QByteArray("+1").repeated(1 << 20) << false << 0.0;
  QTest::newRow("long caret chain") << "1" + QByteArray("^1").repeated(1 << 20) << false << 0.0;
  QTest::newRow("long list") << "1" + QByteArray(",1").repeated(1 << 20) << false << 0.0;
  // Signs are counted, not nested.
  QTest::newRow("megabyte of signs") << QByteArray(1 << 20, '-') + "2" << true << 2.0;
}

void TestFormula::nestingIsBounded()
{
  QFETCH(QByteArray, qText);
  QFETCH(bool, bCompiles);
  QFETCH(double, dExpected);
  int nErrorPos = -1;
  // Starts at a reason neither branch expects, so both success and TooDeep must be written by the
  // compiler.
  FormulaError_e eError = FormulaErrorSyntax;
  SFormulaNode* pRoot = CompileFormula(qText.constData(), nullptr, 0, &nErrorPos, &eError);
  if (bCompiles)
  {
    QVERIFY(pRoot);
    QCOMPARE(eError, FormulaErrorNone);
    QCOMPARE(EvaluateFormula(pRoot), dExpected);
    FreeFormula(pRoot);
    return;
  }
  QVERIFY(!pRoot);
  QCOMPARE(eError, FormulaErrorTooDeep);
  // Only the range is checked, since where the limit strikes depends on the kind of nesting.
  QVERIFY(nErrorPos >= 1 && nErrorPos <= qText.size());
}

void TestFormula::numbersIgnoreTheLocale()
{
  // A locale whose decimal separator is a comma: an installed one, or one
  // built into a temporary folder.
  const QByteArray qOld = setlocale(LC_NUMERIC, nullptr);
  // The folder is removed when the function returns, so it outlives every use of LOCPATH below.
  QTemporaryDir qDir;
  bool bSet = setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  if (!bSet && qDir.isValid())
  {
    const QString sCommand = QString("localedef -i de_DE -f UTF-8 '%1/de_DE.UTF-8' >/dev/null 2>&1").arg(qDir.path());
    if (std::system(sCommand.toLocal8Bit().constData()) == 0)
    {
      // The C library looks for locales in LOCPATH, so the second setlocale finds the one just
      // built.
      qputenv("LOCPATH", QFile::encodeName(qDir.path()));
      bSet = setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    }
  }
  if (!bSet)
    QSKIP("No locale with a decimal comma is available");
  QCOMPARE(strtod("1.5", nullptr), 1.0);  // the locale is in force
  // Evaluated while the comma is in force but compared only after the old locale is back, so that
  // a mismatch cannot leave the comma to later code.
  const double dValue = Value("1.5 + 2");
  // qOld is a copy, which it has to be: later setlocale calls may overwrite the string an earlier
  // one returned.
  setlocale(LC_NUMERIC, qOld.constData());
  qunsetenv("LOCPATH");
  QCOMPARE(dValue, 3.5);
}

// No application object is created, as nothing here needs an event loop.
QTEST_APPLESS_MAIN(TestFormula)
#include "tst_formula.moc"

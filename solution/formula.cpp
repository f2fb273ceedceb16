/*
 * Compiles a formula text into a tree of nodes and evaluates that tree as often as wanted.
 * CompileFormula fills a scanner on its stack, reads one token ahead with Scan and descends
 * through ParseList, ParseExpression, ParseTerm, ParseFactor, ParsePower and ParsePrimary, which
 * build the nodes. An error is kept in the scanner as its current token, which matches no rule, so
 * the parsers unwind without error codes and CompileFormula frees what was built. Variable nodes
 * hold the address of a bound value, so the caller writes the inputs first and then calls
 * EvaluateFormula; those addresses must outlive the tree. FreeFormula releases a tree from its
 * root.
 */
#include "solution/formula.h"

#include <climits>
#include <cstddef>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Infinity = std::numeric_limits<double>::infinity();
// Largest argument of fac, ncr and npr that is computed; beyond it the
// answer is infinity.
constexpr double LargestCount = 4294967295.0;

typedef double (*Function0_t)();
typedef double (*Function1_t)(double);
typedef double (*Function2_t)(double, double);
typedef double (*Function3_t)(double, double, double);
typedef double (*Function4_t)(double, double, double, double);
typedef double (*Function5_t)(double, double, double, double, double);
typedef double (*Function6_t)(double, double, double, double, double, double);
typedef double (*Function7_t)(double, double, double, double, double, double, double);

// Gives functions of different arity one pointer type to store in tokens, nodes and the table. A
// pointer must be cast back to its own type before it is called, so the arity kept beside it has
// to match the function's signature.
template <typename T>
FormulaFunction_t Erase(T pFunction)
{
  return reinterpret_cast<FormulaFunction_t>(pFunction);
}

// Operators.
double Add(double a, double b) { return a + b; }
double Subtract(double a, double b) { return a - b; }
double Multiply(double a, double b) { return a * b; }
// A zero divisor is not treated specially: under IEEE arithmetic 1/0 is infinity and 0/0 is
// not-a-number. ShownValue in CExpressionVariable later turns the infinity into not-a-number.
double Divide(double a, double b) { return a / b; }
double Power(double a, double b) { return std::pow(a, b); }
// fmod keeps the sign of the dividend, so -7 % 3 is -1, not 2.
double Remainder(double a, double b) { return std::fmod(a, b); }
double Negate(double a) { return -a; }
// Stands behind the comma: both sides are evaluated and the right one is the result, so "1,2"
// gives 2.
double Second(double, double b) { return b; }

// Built-ins.
double Abs(double a) { return std::fabs(a); }
double Acos(double a) { return std::acos(a); }
double Asin(double a) { return std::asin(a); }
double Atan(double a) { return std::atan(a); }
double Atan2(double a, double b) { return std::atan2(a, b); }
double Ceil(double a) { return std::ceil(a); }
double Cos(double a) { return std::cos(a); }
double Cosh(double a) { return std::cosh(a); }
double E() { return 2.718281828459045; }
double Exp(double a) { return std::exp(a); }
double Floor(double a) { return std::floor(a); }
double Ln(double a) { return std::log(a); }
double Log10(double a) { return std::log10(a); }
// A comparison with NaN is false, so the second argument is returned then: max(NaN, 1) is 1, while
// max(1, NaN) is NaN. Min behaves the same way.
double Max(double a, double b) { return a > b ? a : b; }
double Min(double a, double b) { return a < b ? a : b; }
double Pi() { return 3.141592653589793; }
// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
double Round(double a) { return std::round(a); }
double Sin(double a) { return std::sin(a); }
double Sinh(double a) { return std::sinh(a); }
double Sqrt(double a) { return std::sqrt(a); }
double Tan(double a) { return std::tan(a); }
// std::tanh rather than sinh/cosh: the quotient is inf/inf = NaN beyond |x| ~ 710.
double Tanh(double a) { return std::tanh(a); }

// The fraction is dropped, so fac(3.7) is 6. NaN, negative and very large arguments must be sorted
// out before the cast, because converting a value outside the range of uint64_t is undefined.
double Factorial(double a)
{
  if (std::isnan(a) || a < 0)
    return NaN;
  if (a > LargestCount)
    return Infinity;
  const uint64_t n = static_cast<uint64_t>(a);
  uint64_t nResult = 1;
  for (uint64_t i = 2; i <= n; ++i)
  {
    // This also bounds the loop: 20! still fits in 64 bits and 21! does not, so even the largest
    // accepted argument stops at i = 21.
    if (__builtin_mul_overflow(nResult, i, &nResult))
      return Infinity;
  }
  return static_cast<double>(nResult);
}

double Combinations(double n, double r)
{
  if (std::isnan(n) || std::isnan(r) || n < 0 || r < 0 || n < r)
    return NaN;
  if (n > LargestCount || r > LargestCount)
    return Infinity;
  const uint64_t nN = static_cast<uint64_t>(n);
  uint64_t nR = static_cast<uint64_t>(r);
  // Choosing r or n - r gives the same count, so the smaller one is used to keep the loop short:
  // ncr(50, 48) takes two steps.
  if (nR > nN / 2)
    nR = nN - nR;
  uint64_t nResult = 1;
  for (uint64_t i = 1; i <= nR; ++i)
  {
    if (__builtin_mul_overflow(nResult, nN - nR + i, &nResult))
      return Infinity;
    // The division leaves no remainder, because after step i nResult is the number of ways to
    // choose i out of nN - nR + i. For ncr(5, 2) the steps are 1*4/1 = 4 and 4*5/2 = 10.
    // Multiplying has to come first; dividing earlier would lose fractions.
    nResult /= i;
  }
  return static_cast<double>(nResult);
}

double Permutations(double n, double r)
{
  // Orders each choice of r in r! ways: npr(5, 2) is 10 * 2 = 20. Arguments that Combinations
  // rejects give NaN, which the product keeps.
  return Combinations(n, r) * Factorial(r);
}

// Numbers are read with the C conventions whatever the process locale says
// (Qt applications adopt the user's locale, whose decimal separator may be
// a comma).
double ReadNumber(const char* pText, char** pEnd)
{
  // Created once, at the first number read. If it cannot be created, strtod with the process
  // locale is used.
  static const locale_t qCLocale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
  if (qCLocale)
    return strtod_l(pText, pEnd, qCLocale);
  return strtod(pText, pEnd);
}

void Fail(SFormulaScanner& s, FormulaError_e eError)
{
  // The first error wins: later failures are consequences of it and must not replace its code.
  if (s.m_eToken == FormulaTokenError)
    return;
  s.m_eToken = FormulaTokenError;
  s.m_eError = eError;
}

bool IsIdentifierChar(char c)
{
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Compares an identifier of nLength bytes with a NUL-terminated name.
int CompareName(const char* pIdentifier, size_t nLength, const char* pName)
{
  const int nResult = strncmp(pIdentifier, pName, nLength);
  if (nResult != 0)
    return nResult;
  // The identifier may be only the start of the name: "cos" against "cosh" matches for three
  // bytes, then finds 'h' and returns -1. The shorter text thus sorts first, which is the order
  // the binary search in ScanIdentifier expects.
  return pName[nLength] == '\0' ? 0 : -1;
}

void ScanIdentifier(SFormulaScanner& s)
{
  const char* pBegin = s.m_pNext;
  while (IsIdentifierChar(*s.m_pNext))
    ++s.m_pNext;
  const size_t nLength = static_cast<size_t>(s.m_pNext - pBegin);

  // Bindings are tried before the built-ins, so a bound name hides a built-in of the same name,
  // and the first of two equal bindings is taken. Entries without a name or a value address are
  // skipped.
  for (int i = 0; i < s.m_nBindingCount; ++i)
  {
    const SFormulaBinding& qBinding = s.m_pBindings[i];
    if (qBinding.m_pName && qBinding.m_pValue && CompareName(pBegin, nLength, qBinding.m_pName) == 0)
    {
      s.m_eToken = FormulaTokenVariable;
      s.m_pValue = qBinding.m_pValue;
      return;
    }
  }

  int nLow = 0;
  int nHigh = FormulaBuiltinCount - 1;
  while (nLow <= nHigh)
  {
    const int nMiddle = (nLow + nHigh) / 2;
    const int nOrder = CompareName(pBegin, nLength, FormulaBuiltins[nMiddle].m_pName);
    if (nOrder == 0)
    {
      // The arity travels inside the token value; ParsePrimaryBody subtracts FormulaTokenFunction
      // to get it back.
      s.m_eToken = FormulaTokenFunction + FormulaBuiltins[nMiddle].m_nArity;
      s.m_pFunction = FormulaBuiltins[nMiddle].m_pFunction;
      return;
    }
    if (nOrder < 0)
      nHigh = nMiddle - 1;
    else
      nLow = nMiddle + 1;
  }
  Fail(s, FormulaErrorSyntax);
}

// Reads the next token. Once an error is found the scanner stays where it
// stopped.
void Scan(SFormulaScanner& s)
{
  if (s.m_eToken == FormulaTokenError)
    return;
  for (;;)
  {
    const char c = *s.m_pNext;
    if (c == '\0')
    {
      s.m_eToken = FormulaTokenEnd;
      return;
    }
    if ((c >= '0' && c <= '9') || c == '.')
    {
      char* pEnd = nullptr;
      // Exponents belong to the number, so "1e3" is 1000 and never meets the built-in e. For a
      // lone "." nothing is converted and pEnd stays put; the next scan then yields a second
      // number, which the parser rejects as a syntax error.
      s.m_dValue = ReadNumber(s.m_pNext, &pEnd);
      s.m_pNext = pEnd;
      s.m_eToken = FormulaTokenNumber;
      return;
    }
    if (c >= 'a' && c <= 'z')
    {
      ScanIdentifier(s);
      return;
    }
    // The character is consumed before it is judged, so after a bad one m_pNext stands just behind
    // it; CompileFormula derives the error position from that.
    ++s.m_pNext;
    FormulaFunction_t pOperator = nullptr;
    switch (c)
    {
    case '+': pOperator = Erase(&Add); break;
    case '-': pOperator = Erase(&Subtract); break;
    case '*': pOperator = Erase(&Multiply); break;
    case '/': pOperator = Erase(&Divide); break;
    case '^': pOperator = Erase(&Power); break;
    case '%': pOperator = Erase(&Remainder); break;
    case '(': s.m_eToken = FormulaTokenOpen; return;
    case ')': s.m_eToken = FormulaTokenClose; return;
    case ',': s.m_eToken = FormulaTokenSeparator; return;
    case ' ':
    case '\t':
    case '\n':
    case '\r':
      continue;
    default:
      Fail(s, FormulaErrorSyntax);
      return;
    }
    s.m_eToken = FormulaTokenInfix;
    s.m_pFunction = pOperator;
    return;
  }
}

// Infix tokens share one kind and are told apart by the address of their function.
bool IsInfix(const SFormulaScanner& s, double (*pOperator)(double, double))
{
  return s.m_eToken == FormulaTokenInfix && s.m_pFunction == Erase(pOperator);
}

SFormulaNode* NewNode(SFormulaScanner& s, int eKind, int nArity)
{
  // Node and argument pointers share one block, the pointers directly behind the node, so a single
  // free releases both. calloc leaves the arguments null, which FreeFormula accepts in a partly
  // filled node.
  const size_t nBytes = sizeof(SFormulaNode) + static_cast<size_t>(nArity) * sizeof(SFormulaNode*);
  SFormulaNode* pNode = static_cast<SFormulaNode*>(calloc(1, nBytes));
  if (!pNode)
  {
    Fail(s, FormulaErrorOutOfMemory);
    return nullptr;
  }
  pNode->m_eKind = eKind;
  pNode->m_nHeight = 1;
  if (nArity > 0)
    pNode->m_pArguments = reinterpret_cast<SFormulaNode**>(pNode + 1);
  return pNode;
}

// A function node over the given arguments, which it takes over (and frees
// when the node cannot be allocated).
SFormulaNode* NewCall(SFormulaScanner& s, FormulaFunction_t pFunction, int nArity, SFormulaNode** pArguments)
{
  SFormulaNode* pNode = NewNode(s, FormulaFunction + nArity, nArity);
  if (!pNode)
  {
    for (int i = 0; i < nArity; ++i)
      FreeFormula(pArguments[i]);
    return nullptr;
  }
  pNode->m_pFunction = pFunction;
  int nHeight = 0;
  for (int i = 0; i < nArity; ++i)
  {
    pNode->m_pArguments[i] = pArguments[i];
    // An argument is null when its parse failed; the error is already recorded and the tree will
    // be discarded.
    if (pArguments[i] && pArguments[i]->m_nHeight > nHeight)
      nHeight = pArguments[i]->m_nHeight;
  }
  pNode->m_nHeight = nHeight + 1;
  // ParsePrimary limits nesting only, but a flat chain such as 1+1+1+... grows one level per
  // operator. Evaluating and freeing recurse over the tree, so its height needs a limit too. The
  // node is still returned, so that its owner can free it.
  if (pNode->m_nHeight > FormulaMaxDepth)
    Fail(s, FormulaErrorTooDeep);
  return pNode;
}

SFormulaNode* NewCall2(SFormulaScanner& s, double (*pFunction)(double, double), SFormulaNode* pLeft, SFormulaNode* pRight)
{
  SFormulaNode* pArguments[2] = {pLeft, pRight};
  return NewCall(s, Erase(pFunction), 2, pArguments);
}

SFormulaNode* ParseList(SFormulaScanner& s);
SFormulaNode* ParseExpression(SFormulaScanner& s);
SFormulaNode* ParsePower(SFormulaScanner& s);

SFormulaNode* ParsePrimaryBody(SFormulaScanner& s)
{
  if (s.m_eToken == FormulaTokenNumber || s.m_eToken == FormulaTokenVariable)
  {
    const bool bNumber = s.m_eToken == FormulaTokenNumber;
    SFormulaNode* pNode = NewNode(s, bNumber ? FormulaConstant : FormulaVariable, 0);
    if (!pNode)
      return nullptr;
    if (bNumber)
      pNode->m_dValue = s.m_dValue;
    else
      pNode->m_pValue = s.m_pValue;
    // Scan overwrites the token's value fields, so they must be copied into the node first.
    Scan(s);
    return pNode;
  }

  if (s.m_eToken == FormulaTokenOpen)
  {
    Scan(s);
    SFormulaNode* pNode = ParseList(s);
    if (s.m_eToken != FormulaTokenClose)
      Fail(s, FormulaErrorSyntax);
    // After a failure this scan does nothing. The node is returned even then, because dropping it
    // here would leak it.
    Scan(s);
    return pNode;
  }

  if (s.m_eToken >= FormulaTokenFunction && s.m_eToken <= FormulaTokenFunction + FormulaMaxArity)
  {
    const int nArity = s.m_eToken - FormulaTokenFunction;
    const FormulaFunction_t pFunction = s.m_pFunction;
    Scan(s);
    if (nArity == 0)
    {
      SFormulaNode* pNode = NewCall(s, pFunction, 0, nullptr);
      // Empty parentheses are optional for a function without arguments: "pi" and "pi()" are the
      // same.
      if (s.m_eToken == FormulaTokenOpen)
      {
        Scan(s);
        if (s.m_eToken != FormulaTokenClose)
          Fail(s, FormulaErrorSyntax);
        Scan(s);
      }
      return pNode;
    }
    if (nArity == 1)
    {
      // The argument is a signed primary, not a whole power, so "sqrt 4^2" is (sqrt 4)^2 = 4.
      // Parentheses are not required, and inside them a comma list yields its last value.
      SFormulaNode* pArgument = ParsePower(s);
      return NewCall(s, pFunction, 1, &pArgument);
    }
    // Starts as nulls so that a parse broken off midway can still hand the array to NewCall, which
    // gives the finished arguments an owner.
    SFormulaNode* pArguments[FormulaMaxArity] = {};
    if (s.m_eToken != FormulaTokenOpen)
    {
      Fail(s, FormulaErrorSyntax);
      return nullptr;
    }
    Scan(s);
    for (int i = 0; i < nArity && s.m_eToken != FormulaTokenError; ++i)
    {
      if (i > 0)
      {
        if (s.m_eToken != FormulaTokenSeparator)
        {
          Fail(s, FormulaErrorSyntax);
          break;
        }
        Scan(s);
      }
      // ParseExpression stops at a comma, which separates arguments here; ParseList would swallow
      // it as an operator.
      pArguments[i] = ParseExpression(s);
    }
    if (s.m_eToken != FormulaTokenClose)
      Fail(s, FormulaErrorSyntax);
    Scan(s);
    return NewCall(s, pFunction, nArity, pArguments);
  }

  Fail(s, FormulaErrorSyntax);
  return nullptr;
}

// Every recursion of the parser passes through here, so this is where the
// nesting is bounded.
SFormulaNode* ParsePrimary(SFormulaScanner& s)
{
  if (s.m_nDepth >= FormulaMaxDepth)
  {
    Fail(s, FormulaErrorTooDeep);
    return nullptr;
  }
  ++s.m_nDepth;
  SFormulaNode* pNode = ParsePrimaryBody(s);
  --s.m_nDepth;
  return pNode;
}

SFormulaNode* ParsePower(SFormulaScanner& s)
{
  // Signs are folded in a loop, so a long run of them costs no recursion and at most one Negate
  // node: "--3" is just 3. They bind tighter than '^', so -2^2 is (-2)^2 = 4.
  bool bNegate = false;
  while (IsInfix(s, &Add) || IsInfix(s, &Subtract))
  {
    if (IsInfix(s, &Subtract))
      bNegate = !bNegate;
    Scan(s);
  }
  SFormulaNode* pNode = ParsePrimary(s);
  if (bNegate)
    pNode = NewCall(s, Erase(&Negate), 1, &pNode);
  return pNode;
}

SFormulaNode* ParseFactor(SFormulaScanner& s)
{
  SFormulaNode* pNode = ParsePower(s);
  // Powers group from the left: 2^3^2 is (2^3)^2 = 64.
  while (IsInfix(s, &Power))
  {
    Scan(s);
    SFormulaNode* pRight = ParsePower(s);
    pNode = NewCall2(s, &Power, pNode, pRight);
  }
  return pNode;
}

SFormulaNode* ParseTerm(SFormulaScanner& s)
{
  SFormulaNode* pNode = ParseFactor(s);
  // The three operators have equal rank and group from the left, so 8/4*2 is 4. An error token
  // matches none of them and ends the loop.
  for (;;)
  {
    double (*pOperator)(double, double) = nullptr;
    if (IsInfix(s, &Multiply))
      pOperator = &Multiply;
    else if (IsInfix(s, &Divide))
      pOperator = &Divide;
    else if (IsInfix(s, &Remainder))
      pOperator = &Remainder;
    else
      return pNode;
    Scan(s);
    SFormulaNode* pRight = ParseFactor(s);
    pNode = NewCall2(s, pOperator, pNode, pRight);
  }
}

SFormulaNode* ParseExpression(SFormulaScanner& s)
{
  SFormulaNode* pNode = ParseTerm(s);
  for (;;)
  {
    double (*pOperator)(double, double) = nullptr;
    if (IsInfix(s, &Add))
      pOperator = &Add;
    else if (IsInfix(s, &Subtract))
      pOperator = &Subtract;
    else
      return pNode;
    Scan(s);
    SFormulaNode* pRight = ParseTerm(s);
    pNode = NewCall2(s, pOperator, pNode, pRight);
  }
}

SFormulaNode* ParseList(SFormulaScanner& s)
{
  SFormulaNode* pNode = ParseExpression(s);
  while (s.m_eToken == FormulaTokenSeparator)
  {
    Scan(s);
    SFormulaNode* pRight = ParseExpression(s);
    pNode = NewCall2(s, &Second, pNode, pRight);
  }
  return pNode;
}

} // namespace

// Must stay sorted by byte order, since ScanIdentifier searches it by halving; an entry out of
// place may not be found. Each arity must equal the parameter count of its function, because it
// decides the type through which EvaluateFormula calls it.
const SFormulaBuiltin FormulaBuiltins[] = {
  {"abs", 1, Erase(&Abs)},
  {"acos", 1, Erase(&Acos)},
  {"asin", 1, Erase(&Asin)},
  {"atan", 1, Erase(&Atan)},
  {"atan2", 2, Erase(&Atan2)},
  {"ceil", 1, Erase(&Ceil)},
  {"cos", 1, Erase(&Cos)},
  {"cosh", 1, Erase(&Cosh)},
  {"e", 0, Erase(&E)},
  {"exp", 1, Erase(&Exp)},
  {"fac", 1, Erase(&Factorial)},
  {"floor", 1, Erase(&Floor)},
  {"ln", 1, Erase(&Ln)},
  {"log", 1, Erase(&Log10)},
  {"log10", 1, Erase(&Log10)},
  {"max", 2, Erase(&Max)},
  {"min", 2, Erase(&Min)},
  {"ncr", 2, Erase(&Combinations)},
  {"npr", 2, Erase(&Permutations)},
  {"pi", 0, Erase(&Pi)},
  {"pow", 2, Erase(&Power)},
  {"round", 1, Erase(&Round)},
  {"sin", 1, Erase(&Sin)},
  {"sinh", 1, Erase(&Sinh)},
  {"sqrt", 1, Erase(&Sqrt)},
  {"tan", 1, Erase(&Tan)},
  {"tanh", 1, Erase(&Tanh)},
};
const int FormulaBuiltinCount = static_cast<int>(sizeof(FormulaBuiltins) / sizeof(FormulaBuiltins[0]));

SFormulaNode* CompileFormula(const char* pText, const SFormulaBinding* pBindings, int nBindingCount,
                             int* pErrorPos, FormulaError_e* pError)
{
  SFormulaScanner s;
  memset(&s, 0, sizeof(s));
  s.m_pStart = pText ? pText : "";
  s.m_pNext = s.m_pStart;
  s.m_eToken = FormulaTokenEnd;
  s.m_pBindings = pBindings;
  s.m_nBindingCount = pBindings ? nBindingCount : 0;
  s.m_eError = FormulaErrorNone;

  Scan(s);
  SFormulaNode* pRoot = ParseList(s);
  // Text left over after a complete formula, as in "1 2", is an error too. If an error was already
  // recorded, Fail keeps it.
  if (s.m_eToken != FormulaTokenEnd)
  {
    Fail(s, FormulaErrorSyntax);
    FreeFormula(pRoot);
    pRoot = nullptr;
  }

  if (pErrorPos)
  {
    if (pRoot)
      *pErrorPos = 0;
    else
    {
      // Zero is reserved for success, so an error is reported at 1 or later, even for empty text.
      // For "2+$" the scanner stops behind the '$' and the position is 3, counted from one.
      const ptrdiff_t nOffset = s.m_pNext - s.m_pStart;
      *pErrorPos = nOffset < 1 ? 1 : (nOffset > INT_MAX ? INT_MAX : static_cast<int>(nOffset));
    }
  }
  if (pError)
    *pError = pRoot ? FormulaErrorNone : s.m_eError;
  return pRoot;
}

// Takes no lock and reads the bound values as it meets them, so they must not change during the
// call. A missing node, value address or function gives NaN.
double EvaluateFormula(const SFormulaNode* pNode)
{
  if (!pNode)
    return NaN;
  if (pNode->m_eKind == FormulaConstant)
    return pNode->m_dValue;
  if (pNode->m_eKind == FormulaVariable)
    return pNode->m_pValue ? *pNode->m_pValue : NaN;

  const int nArity = pNode->m_eKind - FormulaFunction;
  if (nArity < 0 || nArity > FormulaMaxArity || !pNode->m_pFunction)
    return NaN;
  double a[FormulaMaxArity];
  // All arguments are computed before the call, with no short cut for values that are not needed.
  for (int i = 0; i < nArity; ++i)
    a[i] = EvaluateFormula(pNode->m_pArguments[i]);
  const FormulaFunction_t f = pNode->m_pFunction;
  switch (nArity)
  {
  case 0: return reinterpret_cast<Function0_t>(f)();
  case 1: return reinterpret_cast<Function1_t>(f)(a[0]);
  case 2: return reinterpret_cast<Function2_t>(f)(a[0], a[1]);
  case 3: return reinterpret_cast<Function3_t>(f)(a[0], a[1], a[2]);
  case 4: return reinterpret_cast<Function4_t>(f)(a[0], a[1], a[2], a[3]);
  case 5: return reinterpret_cast<Function5_t>(f)(a[0], a[1], a[2], a[3], a[4]);
  case 6: return reinterpret_cast<Function6_t>(f)(a[0], a[1], a[2], a[3], a[4], a[5]);
  default: return reinterpret_cast<Function7_t>(f)(a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
  }
}

// Lets a caller recognise a quotient in a tree by comparing a node's m_pFunction with this
// pointer.
FormulaFunction_t FormulaDivision()
{
  return Erase(&Divide);
}

void FreeFormula(SFormulaNode* pNode)
{
  if (!pNode)
    return;
  // Leaf kinds must not be greater than FormulaFunction: the loop then does not run for them, and
  // their null m_pArguments is never read.
  const int nArity = pNode->m_eKind - FormulaFunction;
  for (int i = 0; i < nArity && i <= FormulaMaxArity; ++i)
    FreeFormula(pNode->m_pArguments[i]);
  free(pNode);
}

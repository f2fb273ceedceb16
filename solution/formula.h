#pragma once
// The formula evaluator: compiles a formula text over named inputs into a
// tree once, evaluates the tree as often as needed, and frees it.
//
// The caller binds every input name to the address of one double and writes
// the input values there before each evaluation. Plain functions and plain
// records only: nothing is thrown, nothing is printed, no global state
// changes. A compiled tree is only read while it is evaluated.
#include <cstdint>

// Node kinds. A function node carries its arity in its kind:
// FormulaFunction + arity, arity 0 to FormulaMaxArity.
enum
{
  FormulaVariable = 0,
  FormulaConstant = 1,
  FormulaFunction = 2
};
constexpr int FormulaMaxArity = 7;

// Deepest nesting that a formula may have: parentheses and function
// arguments inside each other, and the height of the compiled tree (a chain
// of n operators is n levels high). Deeper formulas fail to compile with
// FormulaErrorTooDeep, which keeps compiling, evaluating and freeing well
// inside the stack of any thread.
constexpr int FormulaMaxDepth = 1000;

typedef void (*FormulaFunction_t)();

// One node of a compiled tree, allocated zero-initialised as one block with
// its argument array behind it. A node owns its arguments.
struct SFormulaNode
{
  int32_t m_eKind;                // FormulaVariable, FormulaConstant or FormulaFunction + arity
  int32_t m_nHeight;              // levels of the subtree below and including this node
  union
  {
    double m_dValue;              // FormulaConstant
    const double* m_pValue;       // FormulaVariable: the bound input
    FormulaFunction_t m_pFunction;// FormulaFunction: double (*)(double, ...) of the arity
  };
  SFormulaNode** m_pArguments;    // arity entries, in source order; null for arity 0
};

// One input name supplied by the caller. The array of bindings and the
// doubles they point to must outlive every tree compiled against them. Only
// names of a lowercase letter followed by lowercase letters, digits and
// underscores can match. A binding hides a built-in of the same name.
struct SFormulaBinding
{
  const char* m_pName;
  double* m_pValue;
};

enum FormulaToken_e
{
  FormulaTokenEnd = 0,
  FormulaTokenError,
  FormulaTokenSeparator,
  FormulaTokenOpen,
  FormulaTokenClose,
  FormulaTokenNumber,
  FormulaTokenVariable,
  FormulaTokenInfix,
  FormulaTokenFunction  // FormulaTokenFunction + arity
};

// Why a compilation failed.
enum FormulaError_e
{
  FormulaErrorNone = 0,
  FormulaErrorSyntax,      // unexpected character, unknown name, wrong argument count, missing parenthesis, ...
  FormulaErrorTooDeep,     // nested deeper than FormulaMaxDepth
  FormulaErrorOutOfMemory  // a node could not be allocated
};

// Compile-time state of one compilation.
struct SFormulaScanner
{
  const char* m_pStart;            // start of the text
  const char* m_pNext;             // current scan position
  int m_eToken;                    // FormulaToken_e, FormulaTokenFunction + arity for functions
  union
  {
    double m_dValue;               // FormulaTokenNumber
    const double* m_pValue;        // FormulaTokenVariable
    FormulaFunction_t m_pFunction; // FormulaTokenInfix and FormulaTokenFunction
  };
  const SFormulaBinding* m_pBindings;
  int m_nBindingCount;
  int m_nDepth;                    // current nesting of the parser
  FormulaError_e m_eError;
};

// One entry of the built-in table.
struct SFormulaBuiltin
{
  const char* m_pName;
  int m_nArity;
  FormulaFunction_t m_pFunction;
};
// The built-in names, sorted by name in byte order.
extern const SFormulaBuiltin FormulaBuiltins[];
extern const int FormulaBuiltinCount;

// Compiles a NUL-terminated 8-bit text. Returns the root of the tree, or null
// when the text is not a formula. pErrorPos (may be null) receives 0 on
// success, else the byte offset of the scan position where parsing stopped,
// at least 1. pError (may be null) receives why it failed.
SFormulaNode* CompileFormula(const char* pText, const SFormulaBinding* pBindings, int nBindingCount,
                             int* pErrorPos, FormulaError_e* pError = nullptr);

// The value of a tree with the bound inputs as they are now; NaN for null.
double EvaluateFormula(const SFormulaNode* pNode);

// Frees a tree; null is accepted.
void FreeFormula(SFormulaNode* pNode);

// The function a node of the infix "/" carries, for callers that apply a
// quotient of their own inputs without evaluating the tree.
FormulaFunction_t FormulaDivision();

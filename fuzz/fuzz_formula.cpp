// Feeds arbitrary text to the formula compiler and evaluates what compiles.
#include "solution/formula.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
  // The copy adds the terminating NUL that c_str() promises and the raw input lacks.
  const std::string sText(reinterpret_cast<const char*>(pData), nSize);
  double dX = 1.5;
  double dY = -2.0;
  double dSin = 0.25;
  const SFormulaBinding qBindings[] = {{"x", &dX}, {"y_2", &dY}, {"sin", &dSin}};

  int nErrorPos = -1;
  FormulaError_e eError = FormulaErrorNone;
  SFormulaNode* pRoot = CompileFormula(sText.c_str(), qBindings, 3, &nErrorPos, &eError);
  // The text ends at its first NUL byte.
  const size_t nLength = std::char_traits<char>::length(sText.c_str());
  if (pRoot)
  {
    // Success must replace the initial -1 with 0.
    if (nErrorPos != 0 || eError != FormulaErrorNone)
      __builtin_trap();
    EvaluateFormula(pRoot);
    // The bindings hold addresses, so the compiled tree can meet the new x without recompiling;
    // ten times x now overflows to infinity.
    dX = 1e308;
    EvaluateFormula(pRoot);
    FreeFormula(pRoot);
  }
  else
  {
    // Error positions count from 1; empty text raises the bound from 0 to 1, so only 1 passes.
    if (nErrorPos < 1 || static_cast<size_t>(nErrorPos) > (nLength > 0 ? nLength : 1) || eError == FormulaErrorNone)
      __builtin_trap();
  }
  return 0;
}

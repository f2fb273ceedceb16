/*
 * Serves the values of a variable through views that mostly hold no values themselves: a mask
 * before storage made on demand, the points of a grid, a blend of two solutions, a pack of blocks,
 * and a variable evaluated from its sources. Structured views answer through the ViewScalar and
 * ViewVector hooks and their index forms, which hand the address on until a storage or grid is
 * reached. CreateSolution has to come before reads, since a mask without storage gives only
 * stand-by answers. Combining views take over their sources and dispose of them on destruction.
 */
#include "solution/solutionviews.h"

#include "grid/memorymanager.h"

#include "grid/grid.h"
#include "solution/solutionio.h"
#include "solution/solutionprecision.h"
#include "solution/variable.h"
#include "solution/variablemanager.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cfloat>
#include <vector>

namespace {

// Compares pointers, so a storage reached through several sources is listed once, in the order
// first met.
void AppendOnce(QVector<ISolution*>& qList, const QVector<ISolution*>& qMore)
{
    for (ISolution* p : qMore)
        if (!qList.contains(p))
            qList.append(p);
}

} // namespace

// ------------------------------------------------------------ CSolutionView

DVector3D CSolutionView::GetVectorValueAtIndex(const qint64& nIndex)
{
    DVector3D d;
    // The result of the hook is dropped: if it returns false without writing, the caller gets a
    // default-constructed vector.
    ViewVectorIndex(nIndex, d);
    return d;
}

DVector3D CSolutionView::GetVectorValueAt(const qint64& i, const qint64& j, const qint64& k)
{
    DVector3D d;
    ViewVector(i, j, k, d);
    return d;
}

// Looks for a storage whose array can be read directly, which spares a virtual call per point.
// Blends, packs and evaluated variables match neither cast and give an unset result. The pointer
// is valid only until the values are unloaded, so it should be fetched anew for each stretch of
// work, as ScalarsAlong does.
SPlainValues PlainValuesOf(CSolution* pSolution)
{
    SPlainValues s;
    if (!pSolution)
        return s;
    // Only a mask is unwrapped. One without storage returns itself, fails both casts and leaves
    // the result unset.
    ISolution* pStorage = dynamic_cast<CSolutionMask*>(pSolution) ? pSolution->GetStorageSolution() : pSolution;
    if (auto* p = dynamic_cast<CSolutionStorage<float>*>(pStorage)) {
        // The value is discarded; the read makes the storage load its block, because
        // GetPlainValues gives null while nothing is resident. It stays null for integer words.
        p->GetScalarAtIndex(0);
        s.m_pFloat = p->GetPlainValues();
        s.m_nDimensions = p->GetDimensions();
    } else if (auto* p = dynamic_cast<CSolutionStorage<double>*>(pStorage)) {
        p->GetScalarAtIndex(0);
        s.m_pDouble = p->GetPlainValues();
        s.m_nDimensions = p->GetDimensions();
    }
    return s;
}

// ------------------------------------------------------------ CSolutionMask

CSolutionMask::~CSolutionMask()
{
    // The mask owns its storage outright, so pointers handed out by GetStorageSolution and
    // GetStorageSolutions must not outlive it.
    delete m_pStorageSolution;
}

// Returns true when no storage is left afterwards, including when there was none. While the memory
// manager counts a user the storage stays and the answer is false. After a drop, CreateSolution
// detects the file type afresh.
bool CSolutionMask::DropStorage()
{
    if (!m_pStorageSolution)
        return true;
    if (CMemoryManager::Instance()->GetItemUseCount(m_pStorageSolution->GetMemoryId()) > 0)
        return false;
    delete m_pStorageSolution;
    m_pStorageSolution = nullptr;
    return true;
}

// Does its work once; later calls return at once until DropStorage has cleared the pointer. The
// precision found in the file selects double or float cells, and the integer flag selects the
// class that decodes them as unsigned words.
void CSolutionMask::CreateSolution()
{
    if (m_pStorageSolution)
        return;
    const int nCode = DetectSolutionFileType(m_sFileName);
    m_nDoublePrecision = IsDoublePrecisionSolutionType(nCode) ? 1 : 0;
    if (m_nDoublePrecision == 1)
        m_pStorageSolution = m_bIntegerCoded ? static_cast<CSolution*>(new CSolutionByteDoublePrecision)
                                             : new CSolutionDoublePrecision;
    else
        m_pStorageSolution = m_bIntegerCoded ? static_cast<CSolution*>(new CSolutionByteSinglePrecision)
                                             : new CSolutionSinglePrecision;
    m_pStorageSolution->SetSource(m_sFileName, m_nFileIndex, m_nVariableIndex, m_nDimensions, m_nOrigin);
    // The storage carries the id of its mask, so both are known under the same one.
    m_pStorageSolution->SetId(m_nSolutionId);
}

// Falls back to the mask itself, so the result is never null; callers find out by a cast whether
// real storage is behind it.
ISolution* CSolutionMask::GetStorageSolution()
{
    return m_pStorageSolution ? static_cast<ISolution*>(m_pStorageSolution) : this;
}

// Before storage exists the range is a fixed 0 to 1, not one taken from the data.
SValueRange CSolutionMask::GetValueRange(int nComponent, bool bCompute)
{
    return m_pStorageSolution ? m_pStorageSolution->GetValueRange(nComponent, bCompute) : SValueRange(0.0, 1.0);
}

void CSolutionMask::SetValueRange(int nComponent, double dMin, double dMax)
{
    if (m_pStorageSolution)
        m_pStorageSolution->SetValueRange(nComponent, dMin, dMax);
}

// Blends, packs and evaluated variables read the box in their constructors, so the storage must
// exist by then for the real dimensions to be seen instead of zeros.
IVector3D CSolutionMask::GetDimensions() const
{
    return m_pStorageSolution ? m_pStorageSolution->GetDimensions() : IVector3D(0, 0, 0);
}

// Passed on but not remembered: without storage the call has no effect.
void CSolutionMask::SetDimensions(const IVector3D& nDimensions)
{
    if (m_pStorageSolution)
        m_pStorageSolution->SetDimensions(nDimensions);
}

IVector3D CSolutionMask::GetOrigin() const
{
    return m_pStorageSolution ? m_pStorageSolution->GetOrigin() : IVector3D(0, 0, 0);
}

IVector3D CSolutionMask::GetMinIJK() const
{
    return m_pStorageSolution ? m_pStorageSolution->GetMinIJK() : IVector3D(1, 1, 1);
}

IVector3D CSolutionMask::GetMaxIJK() const
{
    return m_pStorageSolution ? m_pStorageSolution->GetMaxIJK() : IVector3D(1, 1, 1);
}

bool CSolutionMask::ContainsIJK(qint64 i, qint64 j, qint64 k) const
{
    return m_pStorageSolution && m_pStorageSolution->ContainsIJK(i, j, k);
}

bool CSolutionMask::HasValueAt(qint64 i, qint64 j, qint64 k) const
{
    return m_pStorageSolution && m_pStorageSolution->HasValueAt(i, j, k);
}

IVector3D CSolutionMask::GetMinValueIJK(int nComponent)
{
    return m_pStorageSolution ? m_pStorageSolution->GetMinValueIJK(nComponent) : IVector3D(1, 1, 1);
}

IVector3D CSolutionMask::GetMaxValueIJK(int nComponent)
{
    return m_pStorageSolution ? m_pStorageSolution->GetMaxValueIJK(nComponent) : IVector3D(1, 1, 1);
}

void CSolutionMask::ComputeValueRange()
{
    if (m_pStorageSolution)
        m_pStorageSolution->ComputeValueRange();
}

// Unlike GetStorageSolution, this gives an empty list when there is no storage, so the mask never
// appears among the storages.
QVector<ISolution*> CSolutionMask::GetStorageSolutions()
{
    return m_pStorageSolution ? QVector<ISolution*>{m_pStorageSolution} : QVector<ISolution*>();
}

qint64 CSolutionMask::GetMemoryId() const
{
    return m_pStorageSolution ? m_pStorageSolution->GetMemoryId() : -1;
}

double CSolutionMask::ViewScalar(qint64 i, qint64 j, qint64 k)
{
    return m_pStorageSolution ? m_pStorageSolution->GetScalarAt(i, j, k) : 0.0;
}

// Returns false and leaves dValue untouched when there is no storage.
bool CSolutionMask::ViewVector(qint64 i, qint64 j, qint64 k, DVector3D& dValue)
{
    if (!m_pStorageSolution)
        return false;
    m_pStorageSolution->GetVectorAt(i, j, k, dValue);
    return true;
}

double CSolutionMask::ViewScalarIndex(qint64 n)
{
    return m_pStorageSolution ? m_pStorageSolution->GetScalarAtIndex(n) : 0.0;
}

bool CSolutionMask::ViewVectorIndex(qint64 n, DVector3D& dValue)
{
    if (!m_pStorageSolution)
        return false;
    m_pStorageSolution->GetVectorAtIndex(n, dValue);
    return true;
}

// ------------------------------------------------------------ CSolutionGrid

CSolutionGrid::CSolutionGrid(IGrid* pGrid) : m_pGrid(pGrid)
{
    if (!m_pGrid)
        return;
    m_nDimensions = m_pGrid->GetDimensions();
    m_nOrigin = m_pGrid->GetOrigin();
    m_nMinIJK = m_nOrigin;
    // The upper corner is inclusive: origin i = 4 with 10 points ends at i = 13.
    m_nMaxIJK = m_nOrigin + m_nDimensions - IVector3D(1, 1, 1);
}

// The grid was taken over at construction, so this is where it is released.
CSolutionGrid::~CSolutionGrid()
{
    if (m_pGrid)
        m_pGrid->Dispose();
}

void CSolutionGrid::CreateSolution()
{
    if (m_pGrid)
        m_pGrid->CreateGrid();
}

bool CSolutionGrid::IsSolutionCreated() const
{
    return m_pGrid && m_pGrid->IsGridCreated();
}

qint32 CSolutionGrid::GetPrecisionCode() const
{
    return m_pGrid ? m_pGrid->IsDoublePrecision() : m_nDoublePrecision;
}

SValueRange CSolutionGrid::GetValueRange(int nComponent, bool bCompute)
{
    return m_pGrid ? m_pGrid->GetValueRange(nComponent, bCompute) : EmptyRange();
}

void CSolutionGrid::SetValueRange(int nComponent, double dMin, double dMax)
{
    if (m_pGrid)
        m_pGrid->SetValueRange(nComponent, dMin, dMax);
}

bool CSolutionGrid::ContainsIJK(qint64 i, qint64 j, qint64 k) const
{
    return m_pGrid && m_pGrid->ContainsIJK(i, j, k);
}

bool CSolutionGrid::HasValueAt(qint64 i, qint64 j, qint64 k) const
{
    return m_pGrid && m_pGrid->IsValidIJK(i, j, k);
}

IVector3D CSolutionGrid::GetMinValueIJK(int nComponent)
{
    return m_pGrid ? m_pGrid->GetMinLocation(nComponent) : IVector3D(1, 1, 1);
}

IVector3D CSolutionGrid::GetMaxValueIJK(int nComponent)
{
    return m_pGrid ? m_pGrid->GetMaxLocation(nComponent) : IVector3D(1, 1, 1);
}

void CSolutionGrid::ComputeValueRange()
{
    if (m_pGrid)
        m_pGrid->ComputeValueRanges();
}

qint64 CSolutionGrid::GetMemoryId() const
{
    return m_pGrid ? m_pGrid->GetMemoryId() : -1;
}

// Read as a scalar, a grid gives the x coordinate alone; y and z are reached only through the
// vector form.
double CSolutionGrid::ViewScalar(qint64 i, qint64 j, qint64 k)
{
    return m_pGrid ? m_pGrid->Point(i, j, k).x : 0.0;
}

bool CSolutionGrid::ViewVector(qint64 i, qint64 j, qint64 k, DVector3D& dValue)
{
    if (!m_pGrid)
        return false;
    m_pGrid->GetPoint(i, j, k, dValue);
    return true;
}

double CSolutionGrid::ViewScalarIndex(qint64 n)
{
    return m_pGrid ? m_pGrid->PointByIndex(n).x : 0.0;
}

bool CSolutionGrid::ViewVectorIndex(qint64 n, DVector3D& dValue)
{
    if (!m_pGrid)
        return false;
    m_pGrid->GetPointByIndex(n, dValue);
    return true;
}

// ---------------------------------------------------------- CInterpSolution

CInterpSolution::CInterpSolution(CSolution* pFirst, CSolution* pSecond, double dFirstWeight)
    : m_pFirstSolution(pFirst), m_pSecondSolution(pSecond), m_dFirstWeight(dFirstWeight),
      m_dSecondWeight(1.0 - dFirstWeight)
{
    // The box is that of the first solution. The second is read at the same addresses, so the two
    // should describe the same block at different times.
    m_nDimensions = pFirst->GetDimensions();
    m_nOrigin = pFirst->GetOrigin();
    m_nMinIJK = pFirst->GetMinIJK();
    m_nMaxIJK = pFirst->GetMaxIJK();
    // The blend is computed in double whatever the sources hold, so the view reports double
    // precision.
    m_nDoublePrecision = 1;
}

CInterpSolution::~CInterpSolution()
{
    m_pFirstSolution->Dispose();
    m_pSecondSolution->Dispose();
}

void CInterpSolution::CreateSolution()
{
    m_pFirstSolution->CreateSolution();
    m_pSecondSolution->CreateSolution();
}

bool CInterpSolution::IsSolutionCreated() const
{
    return m_pFirstSolution->IsSolutionCreated() && m_pSecondSolution->IsSolutionCreated();
}

// Asks the first solution again rather than returning the copy made at construction, so a change
// through SetDimensions shows at once.
IVector3D CInterpSolution::GetDimensions() const
{
    return m_pFirstSolution->GetDimensions();
}

void CInterpSolution::SetDimensions(const IVector3D& nDimensions)
{
    m_pFirstSolution->SetDimensions(nDimensions);
    m_pSecondSolution->SetDimensions(nDimensions);
}

IVector3D CInterpSolution::GetOrigin() const
{
    return m_pFirstSolution->GetOrigin();
}

IVector3D CInterpSolution::GetMinIJK() const
{
    return m_pFirstSolution->GetMinIJK();
}

IVector3D CInterpSolution::GetMaxIJK() const
{
    return m_pFirstSolution->GetMaxIJK();
}

// A blend needs both ends, so a point that only one solution holds counts as absent.
bool CInterpSolution::HasValueAt(qint64 i, qint64 j, qint64 k) const
{
    return m_pFirstSolution->HasValueAt(i, j, k) && m_pSecondSolution->HasValueAt(i, j, k);
}

QVector<ISolution*> CInterpSolution::GetStorageSolutions()
{
    QVector<ISolution*> qList;
    AppendOnce(qList, m_pFirstSolution->GetStorageSolutions());
    AppendOnce(qList, m_pSecondSolution->GetStorageSolutions());
    return qList;
}

double CInterpSolution::ViewScalar(qint64 i, qint64 j, qint64 k)
{
    // The weights add up to 1. With a first weight of 0.25 and values 10 and 20 the result is 10 *
    // 0.25 + 20 * 0.75 = 17.5.
    return m_pFirstSolution->GetScalarAt(i, j, k) * m_dFirstWeight +
           m_pSecondSolution->GetScalarAt(i, j, k) * m_dSecondWeight;
}

bool CInterpSolution::ViewVector(qint64 i, qint64 j, qint64 k, DVector3D& dValue)
{
    dValue = m_pFirstSolution->GetVectorValueAt(i, j, k) * m_dFirstWeight +
             m_pSecondSolution->GetVectorValueAt(i, j, k) * m_dSecondWeight;
    return true;
}

// The same linear index goes to both sources, so it names one point only if their dimensions
// agree.
double CInterpSolution::ViewScalarIndex(qint64 n)
{
    return m_pFirstSolution->GetScalarAtIndex(n) * m_dFirstWeight +
           m_pSecondSolution->GetScalarAtIndex(n) * m_dSecondWeight;
}

bool CInterpSolution::ViewVectorIndex(qint64 n, DVector3D& dValue)
{
    dValue = m_pFirstSolution->GetVectorValueAtIndex(n) * m_dFirstWeight +
             m_pSecondSolution->GetVectorValueAtIndex(n) * m_dSecondWeight;
    return true;
}

// ----------------------------------------------- CInterpUnstructredSolution

CInterpUnstructredSolution::CInterpUnstructredSolution(CUnstructredSolution* pFirst, CUnstructredSolution* pSecond,
                                                       double dFirstWeight)
    : m_pFirstSolution(pFirst), m_pSecondSolution(pSecond), m_dFirstWeight(dFirstWeight),
      m_dSecondWeight(1.0 - dFirstWeight)
{
}

// Both sources were taken over, so each is released once here.
CInterpUnstructredSolution::~CInterpUnstructredSolution()
{
    m_pFirstSolution->Dispose();
    m_pSecondSolution->Dispose();
}

void CInterpUnstructredSolution::CreateSolution()
{
    m_pFirstSolution->CreateSolution();
    m_pSecondSolution->CreateSolution();
}

bool CInterpUnstructredSolution::IsSolutionCreated() const
{
    return m_pFirstSolution->IsSolutionCreated() && m_pSecondSolution->IsSolutionCreated();
}

// Shares the blend of the value-returning form, so the two cannot drift apart.
void CInterpUnstructredSolution::GetVectorAtIndex(const qint64& nIndex, DVector3D& dValue)
{
    dValue = GetVectorValueAtIndex(nIndex);
}

DVector3D CInterpUnstructredSolution::GetVectorValueAtIndex(const qint64& nIndex)
{
    return m_pFirstSolution->GetVectorValueAtIndex(nIndex) * m_dFirstWeight +
           m_pSecondSolution->GetVectorValueAtIndex(nIndex) * m_dSecondWeight;
}

double CInterpUnstructredSolution::GetScalarAtIndex(const qint64& nIndex)
{
    return m_pFirstSolution->GetScalarAtIndex(nIndex) * m_dFirstWeight +
           m_pSecondSolution->GetScalarAtIndex(nIndex) * m_dSecondWeight;
}

// Hands the grid to both sources and blends what they return, so a source that needs the grid for
// its values gets it. Going through GetScalarAtIndex would lose the grid.
double CInterpUnstructredSolution::GetScalarWithGrid(const qint64& nIndex, IGrid* pGrid)
{
    return m_pFirstSolution->GetScalarWithGrid(nIndex, pGrid) * m_dFirstWeight +
           m_pSecondSolution->GetScalarWithGrid(nIndex, pGrid) * m_dSecondWeight;
}

// ------------------------------------------------------------ CSolutionPack

CSolutionPack::CSolutionPack(const QVector<CSolution*>& qSolutions)
    : m_nSolutionCount(qSolutions.size()), m_qSolutions(qSolutions)
{
    // Builds the smallest box around all parts. The extreme starting values give way to the first
    // part. Parts covering i = 1 to 10 and i = 11 to 20 give origin 1 and 20 points. Gaps between
    // parts lie inside this box although no part holds them.
    IVector3D nOrigin(2147483647, 2147483647, 2147483647);
    IVector3D nEnd(0, 0, 0);
    m_nDoublePrecision = 0;
    for (CSolution* p : m_qSolutions) {
        const IVector3D o = p->GetOrigin();
        const IVector3D e = o + p->GetDimensions() - IVector3D(1, 1, 1);
        nOrigin = IVector3D(qMin(nOrigin.i, o.i), qMin(nOrigin.j, o.j), qMin(nOrigin.k, o.k));
        nEnd = IVector3D(qMax(nEnd.i, e.i), qMax(nEnd.j, e.j), qMax(nEnd.k, e.k));
        // One double part is enough to make the whole pack report double.
        if (p->GetPrecisionCode() == 1)
            m_nDoublePrecision = 1;
    }
    m_nOrigin = nOrigin;
    m_nDimensions = nEnd - nOrigin + IVector3D(1, 1, 1);
    m_nMinIJK = m_nOrigin;
    m_nMaxIJK = m_nOrigin + m_nDimensions - IVector3D(1, 1, 1);
}

CSolutionPack::~CSolutionPack()
{
    for (CSolution* p : m_qSolutions)
        p->Dispose();
}

void CSolutionPack::CreateSolution()
{
    for (CSolution* p : m_qSolutions)
        p->CreateSolution();
}

bool CSolutionPack::IsSolutionCreated() const
{
    for (CSolution* p : m_qSolutions)
        if (!p->IsSolutionCreated())
            return false;
    return true;
}

// Where parts overlap, the first in list order supplies the value, which keeps repeated reads
// consistent. Null means a gap, and the callers choose what to give for it.
CSolution* CSolutionPack::PartAt(qint64 i, qint64 j, qint64 k) const
{
    for (CSolution* p : m_qSolutions)
        if (p->HasValueAt(i, j, k))
            return p;
    return nullptr;
}

bool CSolutionPack::HasValueAt(qint64 i, qint64 j, qint64 k) const
{
    return PartAt(i, j, k) != nullptr;
}

double CSolutionPack::ViewScalar(qint64 i, qint64 j, qint64 k)
{
    CSolution* p = PartAt(i, j, k);
    return p ? p->GetScalarAt(i, j, k) : 0.0;
}

// In a gap this returns false and leaves dValue alone, while the scalar form gives 0.
bool CSolutionPack::ViewVector(qint64 i, qint64 j, qint64 k, DVector3D& dValue)
{
    CSolution* p = PartAt(i, j, k);
    if (!p)
        return false;
    p->GetVectorAt(i, j, k, dValue);
    return true;
}

// A linear index counts through the box around all parts, not through a single one, so it is
// turned into an IJK before the part is sought.
double CSolutionPack::ViewScalarIndex(qint64 n)
{
    const IVector3D ijk = IJKOfIndex(n);
    return ViewScalar(ijk.i, ijk.j, ijk.k);
}

bool CSolutionPack::ViewVectorIndex(qint64 n, DVector3D& dValue)
{
    const IVector3D ijk = IJKOfIndex(n);
    CSolution* p = PartAt(ijk.i, ijk.j, ijk.k);
    // Here a gap writes a default vector and still reports success, unlike ViewVector.
    dValue = p ? p->GetVectorValueAt(ijk.i, ijk.j, ijk.k) : DVector3D();
    return true;
}

// Merges the ranges of the parts for each component and takes each location from the part that
// supplied the extreme. Ranges (2, 5) and (1, 4) give (1, 5), with the minimum located in the
// second part and the maximum in the first. The strict comparisons keep the earlier part on a tie.
void CSolutionPack::ComputeValueRange()
{
    for (int c = 0; c < 3; ++c) {
        SValueRange dRange = EmptyRange();
        // The origin stands as the location if no part improves on the empty range.
        m_nMinLocation[c] = m_nOrigin;
        m_nMaxLocation[c] = m_nOrigin;
        for (CSolution* p : m_qSolutions) {
            const SValueRange d = p->GetValueRange(c, true);
            if (d.first < dRange.first) {
                dRange.first = d.first;
                m_nMinLocation[c] = p->GetMinValueIJK(c);
            }
            if (d.second > dRange.second) {
                dRange.second = d.second;
                m_nMaxLocation[c] = p->GetMaxValueIJK(c);
            }
        }
        m_dRange[c] = dRange;
    }
}

QVector<ISolution*> CSolutionPack::GetStorageSolutions()
{
    QVector<ISolution*> qList;
    for (CSolution* p : m_qSolutions)
        AppendOnce(qList, p->GetStorageSolutions());
    return qList;
}

// -------------------------------------------------------- CSolutionVariable

CSolutionVariable::CSolutionVariable(const QVector<CSolution*>& qSolutions, qint64 nVariableId)
    : m_nSolutionCount(qSolutions.size()), m_qSolutions(qSolutions)
{
    m_pVariable = CVariableManager::Instance()->GetVariable(nVariableId);
    m_nInputMode = m_pVariable ? m_pVariable->GetInputMode() : 0;
    const qint64 nHuge = 2147483647;
    // The box is the overlap of all sources, since the variable needs every input at a point.
    // Sources covering i = 1 to 10 and i = 4 to 20 give origin 4, end 10 and 7 points.
    IVector3D nOrigin(1, 1, 1);
    IVector3D nEnd(nHuge, nHuge, nHuge);
    m_nDoublePrecision = 0;
    for (CSolution* p : m_qSolutions) {
        const IVector3D o = p->GetOrigin();
        const IVector3D e = o + p->GetDimensions() - IVector3D(1, 1, 1);
        nOrigin = IVector3D(qMax(nOrigin.i, o.i), qMax(nOrigin.j, o.j), qMax(nOrigin.k, o.k));
        nEnd = IVector3D(qMin(nEnd.i, e.i), qMin(nEnd.j, e.j), qMin(nEnd.k, e.k));
        if (p->GetPrecisionCode() == 1)
            m_nDoublePrecision = 1;
    }
    m_nOrigin = nOrigin;
    m_nDimensions = nEnd - nOrigin + IVector3D(1, 1, 1);
    // Without sources nothing narrows the starting box and its size stays at the huge value, so a
    // small box of 2 points each way replaces it.
    if (m_nDimensions == IVector3D(nHuge, nHuge, nHuge))
        m_nDimensions = IVector3D(2, 2, 2);
    m_nMinIJK = m_nOrigin;
    m_nMaxIJK = m_nOrigin + m_nDimensions - IVector3D(1, 1, 1);
}

CSolutionVariable::~CSolutionVariable()
{
    for (CSolution* p : m_qSolutions)
        p->Dispose();
}

void CSolutionVariable::CreateSolution()
{
    for (CSolution* p : m_qSolutions)
        p->CreateSolution();
}

bool CSolutionVariable::IsSolutionCreated() const
{
    for (CSolution* p : m_qSolutions)
        if (!p->IsSolutionCreated())
            return false;
    return true;
}

// One missing input is enough to make the point absent; with no sources at all the answer is true.
bool CSolutionVariable::HasValueAt(qint64 i, qint64 j, qint64 k) const
{
    for (CSolution* p : m_qSolutions)
        if (!p->HasValueAt(i, j, k))
            return false;
    return true;
}

QVector<ISolution*> CSolutionVariable::GetStorageSolutions()
{
    QVector<ISolution*> qList;
    for (CSolution* p : m_qSolutions)
        AppendOnce(qList, p->GetStorageSolutions());
    return qList;
}

namespace {

// The variable evaluated on the sources' values at one address; pRead(n,
// bVectorInput, pOut) writes source n's value (three numbers for vector
// input).
template <typename Read>
double EvaluateVariableOn(IVariable* pVariable, qint32 nInputMode, int nSources, Read pRead, bool bVector,
                          DVector3D* pVector)
{
    // Without a variable the result is 0, and a vector the caller passed is reset instead of
    // keeping old contents.
    if (!pVariable) {
        if (pVector)
            *pVector = DVector3D();
        return 0.0;
    }
    const bool bVectorInput = nInputMode == 1;
    // Inputs lie one source after another. With vector input, source 1 fills places 3 to 5; with
    // scalar input it fills place 1.
    const int nStride = bVectorInput ? 3 : 1;
    // Up to 48 numbers, which is 16 vector sources or 48 scalar ones, fit without a heap
    // allocation in this per-point path.
    QVarLengthArray<double, 48> qInputs(nSources * nStride);
    for (int n = 0; n < nSources; ++n)
        pRead(n, bVectorInput, qInputs.data() + n * nStride);
    // A vector request requires pVector to be set; the returned x component is merely a
    // by-product.
    if (bVector) {
        *pVector = pVariable->GetVectorValueAt(qInputs.constData(), nSources, bVectorInput);
        return pVector->x;
    }
    return pVariable->EvaluateScalarAt(qInputs.constData(), nSources, bVectorInput);
}

} // namespace

// The sources are read by pIJK when it is given and by nIndex otherwise, so callers pass 0 or null
// for the one they do not use.
double CSolutionVariable::Evaluate(const qint64* pIJK, qint64 nIndex, bool bVector, DVector3D* pVector)
{
    auto pRead = [&](int n, bool bVectorInput, double* pOut) {
        CSolution* p = m_qSolutions[n];
        if (bVectorInput) {
            const DVector3D d = pIJK ? p->GetVectorValue(pIJK) : p->GetVectorValueAtIndex(nIndex);
            pOut[0] = d.x;
            pOut[1] = d.y;
            pOut[2] = d.z;
        } else {
            pOut[0] = pIJK ? p->getScalar(pIJK) : p->GetScalarAtIndex(nIndex);
        }
    };
    return EvaluateVariableOn(m_pVariable, m_nInputMode, m_qSolutions.size(), pRead, bVector, pVector);
}

// Evaluates the scalar at the points s + m * d for m from 0 to nCount - 1 into pOut, which needs
// room for nCount values. It returns false before writing anything when there is no variable, no
// source or no point, or when the variable takes vector input.
bool CSolutionVariable::ScalarsAlong(const IVector3D& s, const IVector3D& d, qint64 nCount, double* pOut)
{
    if (!m_pVariable || m_nInputMode == 1 || nCount <= 0 || m_qSolutions.isEmpty())
        return false;
    const int nSources = m_qSolutions.size();
    // Working in pieces bounds the input buffer: three sources need 768 doubles, however long the
    // run. A run of 600 points is done as 256, 256 and 88.
    constexpr qint64 nChunk = 256;
    std::vector<double> qInputs(size_t(nSources) * size_t(nChunk));
    for (qint64 m0 = 0; m0 < nCount; m0 += nChunk) {
        const qint64 nc = std::min(nChunk, nCount - m0);
        const IVector3D a(s.i + m0 * d.i, s.j + m0 * d.j, s.k + m0 * d.k);
        // The last point of this piece, inclusive; together with a it bounds every point between
        // them.
        const IVector3D e(a.i + (nc - 1) * d.i, a.j + (nc - 1) * d.j, a.k + (nc - 1) * d.k);
        // Each source along the run before the next is read: one that is
        // not resident is loaded once for the run, not once per point.
        for (int n = 0; n < nSources; ++n) {
            // The row of a source starts at a multiple of nChunk even in a short last piece, which
            // is why the stride and the count go to EvaluateScalarsAt separately.
            double* pIn = qInputs.data() + size_t(n) * size_t(nChunk);
            CSolution* p = m_qSolutions[n];
            const SPlainValues v = PlainValuesOf(p);
            const IVector3D& w = v.m_nDimensions;
            // The run is straight, so testing its two ends covers all points between. Minimum and
            // maximum are needed because a step may be negative. A run that leaves the block takes
            // the slower path below, where the source handles outside addresses.
            if (v.IsSet() && std::min(a.i, e.i) >= 1 && std::max(a.i, e.i) <= w.i && std::min(a.j, e.j) >= 1 &&
                std::max(a.j, e.j) <= w.j && std::min(a.k, e.k) >= 1 && std::max(a.k, e.k) <= w.k) {
                // For a block of 10 x 5 x 3, the point (2, 3, 1) has index (0 * 5 + 2) * 10 + 1 =
                // 21. A step of (0, 1, 0) adds 10, which gives 31 for (2, 4, 1).
                qint64 x = ((a.k - 1) * w.j + (a.j - 1)) * w.i + (a.i - 1);
                const qint64 dx = (d.k * w.j + d.j) * w.i + d.i;
                if (v.m_pFloat)
                    for (qint64 m = 0; m < nc; ++m, x += dx)
                        pIn[m] = double(v.m_pFloat[x]);
                else
                    for (qint64 m = 0; m < nc; ++m, x += dx)
                        pIn[m] = v.m_pDouble[x];
                continue;
            }
            // Serves sources without a plain array, such as blends, packs, integer words and
            // nested variables, one point at a time.
            for (qint64 m = 0; m < nc; ++m) {
                const qint64 ijk[3] = {a.i + m * d.i, a.j + m * d.j, a.k + m * d.k};
                pIn[m] = p->getScalar(ijk);
            }
        }
        m_pVariable->EvaluateScalarsAt(qInputs.data(), nSources, nChunk, nc, pOut + m0);
    }
    return true;
}

double CSolutionVariable::ViewScalar(qint64 i, qint64 j, qint64 k)
{
    const qint64 ijk[3] = {i, j, k};
    return Evaluate(ijk, 0, false, nullptr);
}

bool CSolutionVariable::ViewVector(qint64 i, qint64 j, qint64 k, DVector3D& dValue)
{
    const qint64 ijk[3] = {i, j, k};
    // Evaluate writes dValue in every case, even without a variable, so the hook can report
    // success.
    Evaluate(ijk, 0, true, &dValue);
    return true;
}

double CSolutionVariable::ViewScalarIndex(qint64 n)
{
    return Evaluate(nullptr, n, false, nullptr);
}

bool CSolutionVariable::ViewVectorIndex(qint64 n, DVector3D& dValue)
{
    Evaluate(nullptr, n, true, &dValue);
    return true;
}

// Avoids evaluating every point where the variable allows it: a single value, or components that
// map straight to sources. Other cases go to the base class.
void CSolutionVariable::ComputeValueRange()
{
    if (!m_pVariable) {
        CSolution::ComputeValueRange();
        return;
    }
    // For location 0 the value at index 0 stands for the whole solution, so all three components
    // get it as both minimum and maximum.
    if (m_pVariable->GetLocation() == 0) {
        const double v = ViewScalarIndex(0);
        for (int c = 0; c < 3; ++c) {
            m_dRange[c] = SValueRange(v, v);
            m_nMinLocation[c] = IVector3D(1, 1, 1);
            m_nMaxLocation[c] = IVector3D(1, 1, 1);
        }
        return;
    }
    if (m_pVariable->GetValueType() == 1) {
        // Components without a source keep the empty range.
        for (int c = 0; c < 3; ++c) {
            if (c >= m_qSolutions.size()) {
                m_dRange[c] = EmptyRange();
                m_nMinLocation[c] = m_nOrigin;
                m_nMaxLocation[c] = m_nOrigin;
                continue;
            }
            // Source c supplies component c, so its own component 0 already has the range and the
            // locations wanted.
            m_dRange[c] = m_qSolutions[c]->GetValueRange(0, true);
            m_nMinLocation[c] = m_qSolutions[c]->GetMinValueIJK(0);
            m_nMaxLocation[c] = m_qSolutions[c]->GetMaxValueIJK(0);
        }
        return;
    }
    CSolution::ComputeValueRange();
}

// ------------------------------------------------------ CUnsSolutionVariable

CUnsSolutionVariable::CUnsSolutionVariable(const QVector<ISolution*>& qSolutions, qint64 nVariableId)
    : m_qSolutions(qSolutions)
{
    m_pVariable = CVariableManager::Instance()->GetVariable(nVariableId);
    m_nInputMode = m_pVariable ? m_pVariable->GetInputMode() : 0;
}

CUnsSolutionVariable::~CUnsSolutionVariable()
{
    for (ISolution* p : m_qSolutions)
        p->Dispose();
}

void CUnsSolutionVariable::CreateSolution()
{
    for (ISolution* p : m_qSolutions)
        p->CreateSolution();
}

bool CUnsSolutionVariable::IsSolutionCreated() const
{
    for (ISolution* p : m_qSolutions)
        if (!p->IsSolutionCreated())
            return false;
    return true;
}

// Takes the largest count among the vertex sources, so counts of 100 and 120 give 120. Structured
// sources are passed over, and without a vertex source the result is 0.
qint64 CUnsSolutionVariable::GetValueCount() const
{
    qint64 nCount = 0;
    for (ISolution* p : m_qSolutions)
        if (auto* pVertices = dynamic_cast<CUnstructredSolution*>(p))
            nCount = qMax(nCount, pVertices->GetValueCount());
    return nCount;
}

// Every source, structured ones included, is read at the same index, which is how the two kinds
// can be mixed in one variable.
double CUnsSolutionVariable::Evaluate(qint64 nIndex, bool bVector, DVector3D* pVector)
{
    auto pRead = [&](int n, bool bVectorInput, double* pOut) {
        ISolution* p = m_qSolutions[n];
        if (bVectorInput) {
            const DVector3D d = p->GetVectorValueAtIndex(nIndex);
            pOut[0] = d.x;
            pOut[1] = d.y;
            pOut[2] = d.z;
        } else {
            pOut[0] = p->GetScalarAtIndex(nIndex);
        }
    };
    return EvaluateVariableOn(m_pVariable, m_nInputMode, m_qSolutions.size(), pRead, bVector, pVector);
}

void CUnsSolutionVariable::GetVectorAtIndex(const qint64& nIndex, DVector3D& dValue)
{
    Evaluate(nIndex, true, &dValue);
}

DVector3D CUnsSolutionVariable::GetVectorValueAtIndex(const qint64& nIndex)
{
    DVector3D d;
    Evaluate(nIndex, true, &d);
    return d;
}

double CUnsSolutionVariable::GetScalarAtIndex(const qint64& nIndex)
{
    return Evaluate(nIndex, false, nullptr);
}

double CUnsSolutionVariable::GetScalarWithGrid(const qint64& nIndex, IGrid* pGrid)
{
    // The sources that read their grid with their values do so first.
    for (ISolution* p : m_qSolutions)
        if (auto* pVertices = dynamic_cast<CUnstructredSolution*>(p))
            pVertices->GetScalarWithGrid(nIndex, pGrid);
    return GetScalarAtIndex(nIndex);
}


#include "render/selectable/streamlinetracer.h"

#include "core/item.h"
#include "grid/grid.h"
#include "grid/gridprecision.h"
#include "grid/unstructuredgrid.h"
#include "render/selectable/celllocator.h"
#include "render/selectable/selectableservices.h"
#include "simulation/simulation.h"
#include "simulation/zonesearch.h"
#include "solution/expressionvariable.h"
#include "solution/formula.h"
#include "solution/solution.h"
#include "solution/solutionviews.h"
#include "solution/solutionprecision.h"
#include "solution/variablemanager.h"

#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// Serialises the zone searches of the structured tracing jobs.
QMutex& ZoneSearchMutex()
{
    static QMutex s_qMutex;
    return s_qMutex;
}

// The whole index box of a zone.
const IVector3D TraceBoxLow(1, 1, 1);

constexpr double CornerSign[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                     {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};

// Corner m of the collapsed hexahedron takes node CollapsedCorners[kind - 4][m].
constexpr int CollapsedCorners[4][8] = {
    {0, 1, 2, 2, 3, 3, 3, 3}, // tetrahedron
    {0, 1, 2, 3, 4, 4, 4, 4}, // pyramid
    {0, 1, 2, 2, 3, 4, 5, 5}, // prism
    {0, 1, 2, 3, 4, 5, 6, 7}, // hexahedron
};
constexpr int CollapsedNodeCount[4] = {4, 5, 6, 8};

// Squared update length below which Newton has converged (5 * 2^-45).
constexpr double NewtonConverged = 1.4210854715202004e-13;

bool IsFinite(const DVector3D& d)
{
    return std::isfinite(d.x) && std::isfinite(d.y) && std::isfinite(d.z);
}

double Det3(const double a[3][3])
{
    return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0])
         + a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
}

// Solves a x = b by Cramer's rule with a precomputed determinant.
void SolveCramer(const double a[3][3], const double b[3], double dDet, double x[3])
{
    for (int c = 0; c < 3; ++c) {
        double m[3][3];
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k)
                m[r][k] = k == c ? b[r] : a[r][k];
        x[c] = Det3(m) / dDet;
    }
}

double Coordinate(const DVector3D& d, int c)
{
    return c == 0 ? d.x : (c == 1 ? d.y : d.z);
}

double Length(const DVector3D& d)
{
    return std::sqrt(d.Dot(d));
}

} // namespace

// ---------------------------------------------------------------- settings

STraceSettings TraceSettings(qint64 nStepsPerCell, qint64 nMaxSteps)
{
    STraceSettings s;
    s.m_nStepsPerCell = std::max<qint64>(nStepsPerCell, 1);
    s.m_nMaxSteps = std::min<qint64>(std::max<qint64>(nMaxSteps, 1), MaxTraceSteps);
    return s;
}

// ---------------------------------------------------------------- trilinear cells

void FillTrilinearCoefficients(SHexCell& s)
{
    s.m_dSize2 = 0.0;
    for (int c = 0; c < 3; ++c) {
        double dLow = Coordinate(s.m_dCorners[0], c), dHigh = dLow;
        for (int m = 1; m < 8; ++m) {
            dLow = std::min(dLow, Coordinate(s.m_dCorners[m], c));
            dHigh = std::max(dHigh, Coordinate(s.m_dCorners[m], c));
        }
        s.m_dSize2 += (dHigh - dLow) * (dHigh - dLow);
    }
    for (int c = 0; c < 3; ++c) {
        double* a = s.m_dCoefficients[c];
        std::fill(a, a + 8, 0.0);
        for (int m = 0; m < 8; ++m) {
            const double v = Coordinate(s.m_dCorners[m], c) / 8.0;
            const double xi = CornerSign[m][0], eta = CornerSign[m][1], zeta = CornerSign[m][2];
            a[0] += v;
            a[1] += xi * v;
            a[2] += eta * v;
            a[3] += zeta * v;
            a[4] += xi * eta * v;
            a[5] += xi * zeta * v;
            a[6] += eta * zeta * v;
            a[7] += xi * eta * zeta * v;
        }
    }
}

void EvaluateTrilinear(const SHexCell& s, const double L[3], DVector3D& dPosition, double w[8])
{
    const double xi = L[0], eta = L[1], zeta = L[2];
    double x[3];
    for (int c = 0; c < 3; ++c) {
        const double* a = s.m_dCoefficients[c];
        x[c] = a[0] + a[1] * xi + a[2] * eta + a[3] * zeta + a[4] * xi * eta + a[5] * xi * zeta + a[6] * eta * zeta
             + a[7] * xi * eta * zeta;
    }
    dPosition = DVector3D(x[0], x[1], x[2]);
    for (int m = 0; m < 8; ++m)
        w[m] = (1.0 + CornerSign[m][0] * xi) * (1.0 + CornerSign[m][1] * eta) * (1.0 + CornerSign[m][2] * zeta) / 8.0;
}

namespace {

double SquaredDistance(const DVector3D& a, const DVector3D& b)
{
    const DVector3D d = a - b;
    return d.Dot(d);
}

} // namespace

namespace {

// Newton's iteration for the local coordinates of p from those in L (at most
// 16 steps). True when it converged, or stopped on a singular Jacobian
// (bSingular); L then holds the coordinates reached.
bool SolveTrilinear(const SHexCell& s, const DVector3D& p, double L[3], bool& bSingular)
{
    double xi = L[0], eta = L[1], zeta = L[2];
    bool bConverged = false;
    bSingular = false;
    for (int nStep = 0; nStep < 16; ++nStep) {
        double r[3];
        double J[3][3];
        for (int c = 0; c < 3; ++c) {
            const double* a = s.m_dCoefficients[c];
            r[c] = a[0] + a[1] * xi + a[2] * eta + a[3] * zeta + a[4] * xi * eta + a[5] * xi * zeta
                 + a[6] * eta * zeta + a[7] * xi * eta * zeta - Coordinate(p, c);
            J[c][0] = a[1] + a[4] * eta + a[5] * zeta + a[7] * eta * zeta;
            J[c][1] = a[2] + a[4] * xi + a[6] * zeta + a[7] * xi * zeta;
            J[c][2] = a[3] + a[5] * xi + a[6] * eta + a[7] * xi * eta;
        }
        const double dDet = Det3(J);
        if (!std::isfinite(dDet))
            break;
        if (std::fabs(dDet) < 1e-30) {
            bConverged = true;
            bSingular = true;
            break;
        }
        const double b[3] = {-r[0], -r[1], -r[2]};
        double d[3];
        SolveCramer(J, b, dDet, d);
        xi += d[0];
        eta += d[1];
        zeta += d[2];
        if (!std::isfinite(xi) || !std::isfinite(eta) || !std::isfinite(zeta))
            break;
        if (d[0] * d[0] + d[1] * d[1] + d[2] * d[2] < NewtonConverged) {
            bConverged = true;
            break;
        }
    }
    if (!bConverged)
        return false;
    L[0] = xi;
    L[1] = eta;
    L[2] = zeta;
    return true;
}

} // namespace

bool InvertTrilinear(const SHexCell& s, const DVector3D& p, double L[3], double w[8], double dRelative)
{
    // The tolerance in the cell's own size: the same cells in another unit
    // of length accept the same points.
    const double dTolerance = dRelative * s.m_dSize2;
    bool bSingular = false;
    if (!SolveTrilinear(s, p, L, bSingular))
        return false;
    const double xi = L[0], eta = L[1], zeta = L[2];
    DVector3D dAt;
    EvaluateTrilinear(s, L, dAt, w);
    // A singular Jacobian stops Newton where it stands; that is an answer
    // only when the position there is the point (a collapsed cell would
    // otherwise claim every point of space).
    if (bSingular && !(SquaredDistance(dAt, p) <= dTolerance))
        return false;
    if (xi >= -1.0 && xi <= 1.0 && eta >= -1.0 && eta <= 1.0 && zeta >= -1.0 && zeta <= 1.0)
        return true;
    const double C[3] = {qBound(-1.0, xi, 1.0), qBound(-1.0, eta, 1.0), qBound(-1.0, zeta, 1.0)};
    DVector3D dClamped;
    EvaluateTrilinear(s, C, dClamped, w);
    if (SquaredDistance(dClamped, p) > dTolerance)
        return false;
    return SquaredDistance(dAt, dClamped) <= dTolerance;
}

// ---------------------------------------------------------------- contexts

SZoneRecord::~SZoneRecord()
{
    for (ISolution* p : m_pSolutions)
        if (p)
            p->Dispose();
    if (m_pGrid)
        m_pGrid->Dispose();
}

SStructuredIntegrationContext::~SStructuredIntegrationContext()
{
    for (const QPair<CItem*, SZoneRecord*>& q : qAsConst(m_qRequested))
        delete q.second;
    qDeleteAll(m_qZones);
    m_qZones.clear();
}

SUnstructuredIntegrationContext::~SUnstructuredIntegrationContext()
{
    for (ISolution* p : {m_pU, m_pV, m_pW})
        if (p)
            p->Dispose();
}

bool FindVelocityVariables(qint64 nSimulationId, IVector4D& nIds)
{
    const CVariableManager* pManager = CVariableManager::Instance();
    static const char* const s_szNames[3] = {"U", "V", "W"};
    static const char* const s_szMeanFlow[3] = {"u@meanflow; velocity", "v@meanflow", "w@meanflow"};
    bool bAll = true;
    for (int c = 0; c < 3; ++c) {
        qint64 n = pManager->FindVariableId(nSimulationId, QString::fromLatin1(s_szNames[c]), 1);
        if (n == -1)
            n = pManager->FindVariableId(nSimulationId, QString::fromLatin1(s_szMeanFlow[c]), 1);
        nIds.v[c] = n;
        bAll = bAll && n != -1;
    }
    nIds.v[3] = pManager->FindVariableId(nSimulationId, QStringLiteral("Hole"), 1);
    return bAll;
}

bool HasUnstructuredGrid(ISimulation* pSimulation)
{
    if (!pSimulation)
        return false;
    const SSelectableServices& s = SelectableServices();
    for (CItem* pItem : pSimulation->GetItems(-1)) {
        IGrid* pGrid = s.GetGrid(pSimulation->GetId(), pItem->GetId(), -1, -1.0);
        if (!pGrid)
            continue;
        const bool bUnstructured = pGrid->GetGridType() == 2;
        pGrid->Dispose();
        if (bUnstructured)
            return true;
    }
    return false;
}

namespace {

// Inputs of a formula a job evaluates for itself, at most.
constexpr int MaxFormulaInputs = 16;

// The formula of a view component whose inputs are all stored arrays of the
// view's own node box (U = RU / R of a Q file), scalar in and out; empty
// where the view is anything else, which is then read through the solution.
SComponentFormula FormulaOfArrays(CSolution* pView)
{
    SComponentFormula f;
    auto* pVariableView = dynamic_cast<CSolutionVariable*>(pView);
    auto* pExpression = pVariableView ? dynamic_cast<CExpressionVariable*>(pVariableView->GetVariable()) : nullptr;
    if (!pExpression || pExpression->GetInputMode() != 0)
        return f;
    const QList<SVariableDependency> qDependencies = pExpression->GetDependencies();
    const QVector<ISolution*> qSources = pView->GetStorageSolutions();
    if (qDependencies.isEmpty() || qDependencies.size() > MaxFormulaInputs || qSources.size() != qDependencies.size())
        return f;
    SComponentFormula g;
    g.m_nDimensions = pView->GetDimensions();
    for (int n = 0; n < qSources.size(); ++n) {
        auto* pSource = dynamic_cast<CSolution*>(qSources[n]);
        if (!pSource || pSource->GetDimensions() != g.m_nDimensions || pSource->GetOrigin() != pView->GetOrigin())
            return f;
        pSource->GetScalarAtIJK(IVector3D(1, 1, 1)); // loads the values here
        const double* pd = nullptr;
        const float* pf = nullptr;
        if (auto* pDouble = dynamic_cast<CSolutionStorage<double>*>(pSource))
            pd = pDouble->GetPlainValues();
        else if (auto* pFloat = dynamic_cast<CSolutionStorage<float>*>(pSource))
            pf = pFloat->GetPlainValues();
        if (!pd && !pf)
            return f;
        g.m_qDoubles.push_back(pd);
        g.m_qFloats.push_back(pf);
        g.m_qNames << CExpressionVariable::Identifier(qint64(qDependencies[n].first), qDependencies[n].second).toLatin1();
    }
    g.m_qText = pExpression->GetStoredFormula().toLatin1();
    // The text must compile as the variable's own tree does.
    double dValues[MaxFormulaInputs] = {};
    SFormulaNode* pTree = CExpressionVariable::CompileBound(g.m_qText, g.m_qNames, dValues);
    if (!pTree)
        return f;
    FreeFormula(pTree);
    return g;
}

} // namespace

namespace {

// The zone's grid and solutions as the managers hand them out (held, no
// values read); null when the zone has no grid.
SZoneRecord* RequestZoneRecord(const SStructuredIntegrationContext& s, CItem* pZone)
{
    const SSelectableServices& l = SelectableServices();
    IGrid* pGrid = l.GetGrid(s.m_nSimulationId, pZone->GetId(), -1, s.m_dTime);
    if (!pGrid)
        return nullptr;
    auto* pRecord = new SZoneRecord;
    pRecord->m_pGrid = pGrid;
    const IVector3D n = pZone->GetDimensions();
    pRecord->m_nI = n.i;
    pRecord->m_nJ = n.j;
    pRecord->m_nK = n.k;
    pRecord->m_nZoneId = pZone->GetId();
    pRecord->m_pZone = pZone;
    CSolution** pTargets[4] = {&pRecord->m_pU, &pRecord->m_pV, &pRecord->m_pW, &pRecord->m_pHole};
    for (int c = 0; c < 4; ++c) {
        ISolution* p = l.GetSolution(s.m_nVariableIds.v[c], s.m_nSimulationId, pZone->GetId(), s.m_dTime);
        pRecord->m_pSolutions[c] = p;
        *pTargets[c] = dynamic_cast<CSolution*>(p);
    }
    return pRecord;
}

// Reads the record's grid and values in and fills what the jobs read;
// false when the zone cannot be traced. Touches the record alone (and the
// memory manager, which may be called from any thread).
bool LoadZoneRecord(SZoneRecord& r)
{
    IGrid* pGrid = r.m_pGrid;
    DVector3D dFirst;
    pGrid->GetPointByIndex(0, dFirst); // loads the grid here, on this thread
    if (auto* pSingle = dynamic_cast<CStructuredGridStorage<float>*>(pGrid)) {
        r.m_pfX = pSingle->GetFloatCoordinateArray(0);
        r.m_pfY = pSingle->GetFloatCoordinateArray(1);
        r.m_pfZ = pSingle->GetFloatCoordinateArray(2);
    } else {
        r.m_pX = pGrid->GetCoordinateArray(0);
        r.m_pY = pGrid->GetCoordinateArray(1);
        r.m_pZ = pGrid->GetCoordinateArray(2);
    }
    // The zone's counts must fit the grid it really has: no index below may
    // run past the coordinate arrays.
    const qint64 nPoints = pGrid->GetPointCount();
    const bool bFits = r.m_nI >= 1 && r.m_nJ >= 1 && r.m_nK >= 1 && r.m_nI <= nPoints && r.m_nJ <= nPoints / r.m_nI
                    && r.m_nK <= nPoints / (r.m_nI * r.m_nJ) && r.m_nI * r.m_nJ * r.m_nK <= nPoints;
    const bool bDoubles = r.m_pX && r.m_pY && r.m_pZ;
    const bool bFloats = r.m_pfX && r.m_pfY && r.m_pfZ;
    if (!(bDoubles || bFloats) || !bFits)
        return false;
    // The zone searches take a point up to a millionth of a cell outside it
    // as inside; the margin covers that for any cell of the zone.
    // The grid keeps its coordinate ranges once found: a second trace of the
    // same grid scans nothing.
    double dLow[3], dHigh[3];
    for (int c = 0; c < 3; ++c) {
        const SValueRange v = pGrid->GetValueRange(c, true);
        dLow[c] = v.first;
        dHigh[c] = v.second;
    }
    const double dMargin = 1e-5 * (std::sqrt((dHigh[0] - dLow[0]) * (dHigh[0] - dLow[0])
                                             + (dHigh[1] - dLow[1]) * (dHigh[1] - dLow[1])
                                             + (dHigh[2] - dLow[2]) * (dHigh[2] - dLow[2]))
                                   + 1e-300);
    r.m_dBoxLow = DVector3D(dLow[0] - dMargin, dLow[1] - dMargin, dLow[2] - dMargin);
    r.m_dBoxHigh = DVector3D(dHigh[0] + dMargin, dHigh[1] + dMargin, dHigh[2] + dMargin);
    CSolution* pTargets[4] = {r.m_pU, r.m_pV, r.m_pW, r.m_pHole};
    for (CSolution* p : pTargets)
        if (p)
            p->GetScalarAtIJK(TraceBoxLow); // loads the values here
    for (int c = 0; c < 3; ++c) {
        CSolution* p = pTargets[c];
        if (auto* pDouble = dynamic_cast<CSolutionStorage<double>*>(p))
            r.m_pdComponents[c] = pDouble->GetPlainValues();
        else if (auto* pFloat = dynamic_cast<CSolutionStorage<float>*>(p))
            r.m_pfComponents[c] = pFloat->GetPlainValues();
        if (p)
            r.m_nComponentDimensions[c] = p->GetDimensions();
        r.m_bViewComponents = r.m_bViewComponents || (p && !r.m_pdComponents[c] && !r.m_pfComponents[c]);
        if (p && !r.m_pdComponents[c] && !r.m_pfComponents[c])
            r.m_formulas[c] = FormulaOfArrays(p);
    }
    return true;
}

} // namespace

SZoneRecord* GetZoneRecord(SStructuredIntegrationContext& s, CItem* pZone)
{
    if (!pZone)
        return nullptr;
    const auto it = s.m_qZones.constFind(pZone->GetId());
    if (it != s.m_qZones.constEnd())
        return it.value();
    if (s.m_bComplete)
        return nullptr;
    SZoneRecord* pRecord = RequestZoneRecord(s, pZone);
    if (!pRecord)
        return nullptr;
    pRecord->m_bLoaded = LoadZoneRecord(*pRecord);
    if (!pRecord->m_bLoaded) {
        delete pRecord;
        return nullptr;
    }
    s.m_qZones.insert(pZone->GetId(), pRecord);
    return pRecord;
}

void RequestStructuredContext(SStructuredIntegrationContext& s, ISimulation* pSimulation, const IVector4D& nIds,
                              double dTime)
{
    s.m_pSimulation = pSimulation;
    s.m_pZoneSearch = dynamic_cast<IZoneSearch*>(pSimulation);
    s.m_nSimulationId = pSimulation ? pSimulation->GetId() : -1;
    s.m_dTime = dTime;
    s.m_nVariableIds = nIds;
    if (pSimulation)
        for (CItem* pItem : pSimulation->GetItems(-1))
            if (pItem->GetType() == 0)
                s.m_qRequested.append(qMakePair(pItem, RequestZoneRecord(s, pItem)));
}

void LoadStructuredContext(SStructuredIntegrationContext& s)
{
    for (const QPair<CItem*, SZoneRecord*>& q : qAsConst(s.m_qRequested))
        if (q.second)
            q.second->m_bLoaded = LoadZoneRecord(*q.second);
}

void FinishStructuredContext(SStructuredIntegrationContext& s)
{
    s.m_bEveryZoneRecorded = s.m_pZoneSearch != nullptr;
    for (const QPair<CItem*, SZoneRecord*>& q : qAsConst(s.m_qRequested)) {
        SZoneRecord* pRecord = q.second;
        if (!pRecord || !pRecord->m_bLoaded || s.m_qZones.contains(q.first->GetId())) {
            // No grid, no tracing, or an item listed twice.
            delete pRecord;
            s.m_bEveryZoneRecorded = false;
            continue;
        }
        s.m_qZones.insert(q.first->GetId(), pRecord);
        s.m_qZoneOrder.append(pRecord);
    }
    s.m_qRequested.clear();
    s.m_bComplete = true;
}

void PrepareStructuredContext(SStructuredIntegrationContext& s, ISimulation* pSimulation, const IVector4D& nIds,
                              double dTime)
{
    RequestStructuredContext(s, pSimulation, nIds, dTime);
    LoadStructuredContext(s);
    FinishStructuredContext(s);
}

void RequestUnstructuredContext(SUnstructuredIntegrationContext& s, ISimulation* pSimulation, const IVector4D& nIds,
                                double dTime, SCellLocator* pLocator)
{
    s.m_pSimulation = pSimulation;
    s.m_nVariableIds = nIds;
    s.m_dTime = dTime;
    s.m_pLocator = pLocator;
    s.m_bLocatorSettled = true;
    if (!pLocator || pLocator->m_nItemId == -1 || !pSimulation)
        return;
    const SSelectableServices& l = SelectableServices();
    ISolution** pTargets[3] = {&s.m_pU, &s.m_pV, &s.m_pW};
    for (int c = 0; c < 3; ++c)
        *pTargets[c] = l.GetSolution(nIds.v[c], pSimulation->GetId(), pLocator->m_nItemId, dTime);
}

void LoadUnstructuredContext(SUnstructuredIntegrationContext& s)
{
    if (!s.m_pLocator || s.m_pLocator->m_nItemId == -1 || !s.m_pSimulation)
        return;
    s.m_nodes.Attach(dynamic_cast<CUnstructuredGrid*>(s.m_pLocator->m_pGrid), s.m_pLocator->m_qPositions);
    for (ISolution* p : {s.m_pU, s.m_pV, s.m_pW})
        if (p)
            p->GetScalarAtIndex(0); // loads the values here
}

void PrepareUnstructuredContext(SUnstructuredIntegrationContext& s, ISimulation* pSimulation, const IVector4D& nIds,
                                double dTime, SCellLocator* pLocator)
{
    RequestUnstructuredContext(s, pSimulation, nIds, dTime, pLocator);
    LoadUnstructuredContext(s);
}

// ---------------------------------------------------------------- structured

namespace {

// One job's own copies of the zones' component formulas.
struct SJobFormula
{
    const SZoneRecord* m_pRecord = nullptr;
    SFormulaNode* m_pTree = nullptr;
    double m_dValues[MaxFormulaInputs] = {};
    // A tree that is one operator of two inputs (U = RU / R): the operator
    // and the inputs' arrays, applied straight to the arrays' values; a
    // quotient is taken here.
    double (*m_pBinary)(double, double) = nullptr;
    bool m_bQuotient = false;
    const double* m_pdLeft = nullptr;
    const float* m_pfLeft = nullptr;
    const double* m_pdRight = nullptr;
    const float* m_pfRight = nullptr;
};

// The input place of a variable node bound to one of the values; -1 for
// any other node.
int BoundInput(const SFormulaNode* p, const double* pValues, int nCount)
{
    if (!p || p->m_eKind != FormulaVariable)
        return -1;
    for (int k = 0; k < nCount; ++k)
        if (p->m_pValue == &pValues[k])
            return k;
    return -1;
}

struct SJobFormulas
{
    SJobFormula m_components[3];
    SJobFormulas() = default;
    SJobFormulas(const SJobFormulas&) = delete;
    SJobFormulas& operator=(const SJobFormulas&) = delete;
    ~SJobFormulas()
    {
        for (SJobFormula& f : m_components)
            FreeFormula(f.m_pTree);
    }
    // Component a of the record at node index n; false when the record's
    // component is no formula of arrays.
    bool Value(const SZoneRecord& r, int a, qint64 n, double& v)
    {
        const SComponentFormula& c = r.m_formulas[a];
        if (!c.IsUsable())
            return false;
        SJobFormula& f = m_components[a];
        if (f.m_pRecord != &r) {
            FreeFormula(f.m_pTree);
            f.m_pTree = CExpressionVariable::CompileBound(c.m_qText, c.m_qNames, f.m_dValues);
            f.m_pRecord = &r;
            f.m_pBinary = nullptr;
            if (f.m_pTree && f.m_pTree->m_eKind == FormulaFunction + 2) {
                const int nLeft = BoundInput(f.m_pTree->m_pArguments[0], f.m_dValues, c.m_qNames.size());
                const int nRight = BoundInput(f.m_pTree->m_pArguments[1], f.m_dValues, c.m_qNames.size());
                if (nLeft >= 0 && nRight >= 0) {
                    f.m_pBinary = reinterpret_cast<double (*)(double, double)>(f.m_pTree->m_pFunction);
                    f.m_bQuotient = f.m_pTree->m_pFunction == FormulaDivision();
                    f.m_pdLeft = c.m_qDoubles[size_t(nLeft)];
                    f.m_pfLeft = c.m_qFloats[size_t(nLeft)];
                    f.m_pdRight = c.m_qDoubles[size_t(nRight)];
                    f.m_pfRight = c.m_qFloats[size_t(nRight)];
                }
            }
        }
        if (!f.m_pTree)
            return false;
        if (f.m_pBinary) {
            const double a = f.m_pdLeft ? f.m_pdLeft[n] : double(f.m_pfLeft[n]);
            const double b = f.m_pdRight ? f.m_pdRight[n] : double(f.m_pfRight[n]);
            v = CExpressionVariable::ShownValue(f.m_bQuotient ? a / b : f.m_pBinary(a, b));
        } else {
            for (size_t k = 0; k < c.m_qDoubles.size(); ++k)
                f.m_dValues[k] = c.m_qDoubles[k] ? c.m_qDoubles[k][n] : double(c.m_qFloats[k][n]);
            v = CExpressionVariable::ShownValue(EvaluateFormula(f.m_pTree));
        }
        return true;
    }
};

struct SStructuredCursor
{
    CItem* m_pZone = nullptr;
    SZoneRecord* m_pRecord = nullptr;
    qint64 m_nCell = -1;
    qint64 m_nCachedCell = -1;
    SHexCell m_cell;
    double m_dLocal[3] = {0, 0, 0};
    // The point whose local coordinates in the cached cell m_dLocal holds
    // (the last one the cell test found inside it).
    DVector3D m_dLocalPoint;
    bool m_bLocalValid = false;
    // The velocities at the corners of one cell (u, v, w at each corner),
    // read once while a line stays in it.
    qint64 m_nVelocityCell = -1;
    const SZoneRecord* m_pVelocityRecord = nullptr;
    double m_dCornerVelocity[8][3] = {};

    // The job's formula copies (not owned: the job's).
    SJobFormulas* m_pFormulas = nullptr;

    bool IsValid() const { return m_pZone && m_nCell >= 0 && m_pRecord; }
};

DVector3D Node(const SZoneRecord& r, qint64 n)
{
    if (r.m_pX)
        return DVector3D(r.m_pX[n], r.m_pY[n], r.m_pZ[n]);
    return DVector3D(double(r.m_pfX[n]), double(r.m_pfY[n]), double(r.m_pfZ[n]));
}

// Zero-based (i, j, k) of a cell index, false when it is no cell of the zone.
bool CellIJK(const SZoneRecord& r, qint64 c, qint64& i, qint64& j, qint64& k)
{
    if (c < 0 || c >= r.m_nI * r.m_nJ * r.m_nK)
        return false;
    i = c % r.m_nI;
    j = (c / r.m_nI) % r.m_nJ;
    k = c / (r.m_nI * r.m_nJ);
    return true;
}

// Whether every one of the cell's own eight corners has the hole value 1.
bool IsCellOutsideHoles(qint64 c, const SZoneRecord& r)
{
    if (!r.m_pHole)
        return true;
    qint64 i = 0, j = 0, k = 0;
    if (!CellIJK(r, c, i, j, k))
        return false;
    for (int dk = 0; dk < 2; ++dk)
        for (int dj = 0; dj < 2; ++dj)
            for (int di = 0; di < 2; ++di) {
                const qint64 a = std::min(i + 1 + di, r.m_nI);
                const qint64 b = std::min(j + 1 + dj, r.m_nJ);
                const qint64 e = std::min(k + 1 + dk, r.m_nK);
                if (!(r.m_pHole->GetScalarAt(a, b, e) == 1.0))
                    return false;
            }
    return true;
}

bool LoadHexCell(const SZoneRecord& r, qint64 c, SHexCell& s)
{
    qint64 i = 0, j = 0, k = 0;
    if (!CellIJK(r, c, i, j, k) || i + 1 >= r.m_nI || j + 1 >= r.m_nJ || k + 1 >= r.m_nK)
        return false;
    const qint64 I = r.m_nI, IJ = r.m_nI * r.m_nJ;
    const qint64 n[8] = {c, c + 1, c + 1 + I, c + I, c + IJ, c + 1 + IJ, c + 1 + I + IJ, c + I + IJ};
    for (int m = 0; m < 8; ++m) {
        s.m_nNodes[m] = n[m];
        s.m_dCorners[m] = Node(r, n[m]);
    }
    FillTrilinearCoefficients(s);
    return true;
}

// The value of velocity component a at the zero-based node (i, j, k):
// straight from the component's own array where that is what
// GetScalarAtIJK gives, else through the solution.
double ComponentAt(const SZoneRecord& r, int a, qint64 i, qint64 j, qint64 k, SJobFormulas* pFormulas)
{
    CSolution* pComponents[3] = {r.m_pU, r.m_pV, r.m_pW};
    if (!pComponents[a])
        return 0.0;
    const IVector3D& d = r.m_nComponentDimensions[a];
    if (i < d.i && j < d.j && k < d.k) {
        const qint64 n = (k * d.j + j) * d.i + i;
        if (r.m_pdComponents[a])
            return r.m_pdComponents[a][n];
        if (r.m_pfComponents[a])
            return double(r.m_pfComponents[a][n]);
        double v = 0.0;
        if (pFormulas && pFormulas->Value(r, a, n, v))
            return v;
    }
    return pComponents[a]->GetScalarAtIJK(IVector3D(i + 1, j + 1, k + 1));
}

// The velocity at p in the cursor's cell: the trilinear interpolation of
// the eight corners' velocities at the local coordinates of p, those the
// cell test found where it tested p, else found here. A point the cell
// holds only within the test's tolerance takes the coordinates clamped to
// the cell. A flat zone has no hexahedra: there each component averages the
// nodes around the cell's corner as the solution's point interpolation does.
DVector3D InterpolateZoneVelocity(SStructuredCursor& u, const DVector3D& p)
{
    const SZoneRecord& r = *u.m_pRecord;
    CSolution* pComponents[3] = {r.m_pU, r.m_pV, r.m_pW};
    qint64 i = 0, j = 0, k = 0;
    const bool bCell = CellIJK(r, u.m_nCell, i, j, k);
    if (!bCell || r.m_nI < 2 || r.m_nJ < 2 || r.m_nK < 2) {
        double d[3] = {0, 0, 0};
        const qint64 IJ = r.m_nI * r.m_nJ;
        const IVector3D nIJK((u.m_nCell % IJ) % r.m_nI + 1, (u.m_nCell % IJ) / r.m_nI + 1, u.m_nCell / IJ + 1);
        for (int a = 0; a < 3; ++a)
            if (pComponents[a])
                d[a] = pComponents[a]->InterpolateAtPosition(p, nIJK, r.m_pGrid);
        return DVector3D(d[0], d[1], d[2]);
    }
    double w[8];
    if (u.m_nCachedCell != u.m_nCell || !u.m_bLocalValid || !(u.m_dLocalPoint == p)) {
        if (u.m_nCachedCell != u.m_nCell) {
            if (!LoadHexCell(r, u.m_nCell, u.m_cell))
                return DVector3D(0, 0, 0);
            u.m_nCachedCell = u.m_nCell;
            std::fill(u.m_dLocal, u.m_dLocal + 3, 0.0);
        }
        u.m_bLocalValid = InvertTrilinear(u.m_cell, p, u.m_dLocal, w);
        u.m_dLocalPoint = p;
    }
    // A point the cell test took as inside keeps its own coordinates, even a
    // hair outside [-1, 1]: the trilinear form then stays exact on a linear
    // field. Other points take the nearest point of the cell.
    double L[3];
    for (int a = 0; a < 3; ++a)
        L[a] = u.m_bLocalValid ? u.m_dLocal[a] : qBound(-1.0, u.m_dLocal[a], 1.0);
    for (int m = 0; m < 8; ++m)
        w[m] = (1.0 + CornerSign[m][0] * L[0]) * (1.0 + CornerSign[m][1] * L[1]) * (1.0 + CornerSign[m][2] * L[2])
             * 0.125;
    if (u.m_nVelocityCell != u.m_nCell || u.m_pVelocityRecord != &r) {
        for (int m = 0; m < 8; ++m) {
            const qint64 a = i + (CornerSign[m][0] > 0 ? 1 : 0);
            const qint64 b = j + (CornerSign[m][1] > 0 ? 1 : 0);
            const qint64 c = k + (CornerSign[m][2] > 0 ? 1 : 0);
            for (int n = 0; n < 3; ++n)
                u.m_dCornerVelocity[m][n] = pComponents[n] ? ComponentAt(r, n, a, b, c, u.m_pFormulas) : 0.0;
        }
        u.m_nVelocityCell = u.m_nCell;
        u.m_pVelocityRecord = &r;
    }
    double v[3] = {0, 0, 0};
    for (int m = 0; m < 8; ++m)
        for (int n = 0; n < 3; ++n)
            v[n] += w[m] * u.m_dCornerVelocity[m][n];
    return DVector3D(v[0], v[1], v[2]);
}

// The largest index-space speed component at a cell; false when the cell is
// degenerate in three dimensions (the point is dropped).
bool ContravariantSpeed(const SZoneRecord& r, qint64 c, const DVector3D& v, double& s, bool& bEnd)
{
    s = 0.0;
    bEnd = false;
    const qint64 I = r.m_nI, J = r.m_nJ, K = r.m_nK;
    const DVector3D X = Node(r, c);
    const DVector3D ei = I >= 2 ? Node(r, c + 1) - X : DVector3D();
    const DVector3D ej = J >= 2 ? Node(r, c + I) - X : DVector3D();
    const DVector3D ek = K >= 2 ? Node(r, c + I * J) - X : DVector3D();
    if (I >= 2 && J >= 2 && K >= 2) {
        const double a[3][3] = {{ei.x, ej.x, ek.x}, {ei.y, ej.y, ek.y}, {ei.z, ej.z, ek.z}};
        const double dDet = Det3(a);
        // Degenerate relative to the cell's own size, so that the test does
        // not depend on the unit of length.
        if (!(std::fabs(dDet) >= 1e-12 * Length(ei) * Length(ej) * Length(ek)) || dDet == 0.0)
            return false;
        const double b[3] = {v.x, v.y, v.z};
        double x[3];
        SolveCramer(a, b, dDet, x);
        s = std::max({std::fabs(x[0]), std::fabs(x[1]), std::fabs(x[2])});
        return true;
    }
    DVector3D e1, e2;
    double b1 = 0, b2 = 0;
    int nA = 0, nB = 1;
    if (K == 1 && I >= 2 && J >= 2) {
        e1 = ei, e2 = ej, nA = 0, nB = 1, b1 = v.x, b2 = v.y;
    } else if (J == 1 && I >= 2 && K >= 2) {
        e1 = ei, e2 = ek, nA = 0, nB = 2, b1 = v.x, b2 = v.z;
    } else if (I == 1 && J >= 2 && K >= 2) {
        e1 = ej, e2 = ek, nA = 1, nB = 2, b1 = v.y, b2 = v.z;
    } else {
        return true;
    }
    const double a11 = Coordinate(e1, nA), a12 = Coordinate(e2, nA);
    const double a21 = Coordinate(e1, nB), a22 = Coordinate(e2, nB);
    const double dDet = a11 * a22 - a12 * a21;
    if (!(std::fabs(dDet) >= 1e-12 * Length(e1) * Length(e2)) || dDet == 0.0) {
        bEnd = true;
        return true;
    }
    const double x1 = (b1 * a22 - a12 * b2) / dDet;
    const double x2 = (a11 * b2 - b1 * a21) / dDet;
    s = std::max(std::fabs(x1), std::fabs(x2));
    return true;
}

void GlobalZoneSearch(const DVector3D& p, SStructuredCursor& u, SStructuredIntegrationContext& s)
{
    CItem* pZone = nullptr;
    qint64 nCell = u.m_nCell;
    if (s.m_pZoneSearch) {
        QMutexLocker qLock(&ZoneSearchMutex());
        pZone = s.m_pZoneSearch->FindZoneAtPoint(5, u.m_pZone, nCell, p, s.m_dTime);
    }
    u.m_nCell = pZone ? nCell : -1;
    if (pZone != u.m_pZone || !u.m_pRecord) {
        u.m_pRecord = GetZoneRecord(s, pZone);
        u.m_pZone = pZone;
        u.m_nCachedCell = -1; // the cached cell belonged to the other zone
    }
}

// Inside as the zone searches decide it: a point on a face may belong to
// either cell.
constexpr double WalkInside = 1.0 + 1000.0 * DBL_EPSILON;
constexpr int MaxWalkSteps = 64;

// Whole cells to go along one index direction for a local coordinate
// outside [-1, 1] (a cell is two units wide).
qint64 WalkJump(double dLocal)
{
    if (dLocal > WalkInside)
        return qint64(std::min(std::ceil((dLocal - 1.0) / 2.0), 1e9));
    if (dLocal < -WalkInside)
        return -qint64(std::min(std::ceil((-dLocal - 1.0) / 2.0), 1e9));
    return 0;
}

// Walks from the cell c of a zone towards p, jumping along the index
// directions by what the local coordinates of p say; the cell that holds
// p, or -1 when the walk reaches the zone's side or gets nowhere.
qint64 WalkToPoint(const SZoneRecord& r, qint64 c, const DVector3D& p)
{
    const qint64 nCells[3] = {r.m_nI - 1, r.m_nJ - 1, r.m_nK - 1};
    qint64 ijk[3] = {0, 0, 0};
    if (!CellIJK(r, c, ijk[0], ijk[1], ijk[2]))
        return -1;
    for (int a = 0; a < 3; ++a)
        ijk[a] = std::min(ijk[a], nCells[a] - 1);
    SHexCell h;
    for (int nStep = 0; nStep < MaxWalkSteps; ++nStep) {
        const qint64 nCell = ijk[0] + r.m_nI * (ijk[1] + r.m_nJ * ijk[2]);
        if (!LoadHexCell(r, nCell, h))
            return -1;
        double L[3] = {0, 0, 0};
        bool bSingular = false;
        if (!SolveTrilinear(h, p, L, bSingular) || bSingular)
            return -1;
        bool bMoved = false;
        bool bInside = true;
        for (int a = 0; a < 3; ++a) {
            const qint64 nJump = WalkJump(L[a]);
            bInside = bInside && nJump == 0;
            const qint64 n = qBound<qint64>(0, ijk[a] + nJump, nCells[a] - 1);
            bMoved = bMoved || n != ijk[a];
            ijk[a] = n;
        }
        if (bInside)
            return nCell;
        if (!bMoved)
            return -1;
    }
    return -1;
}

bool IsInsideBox(const SZoneRecord& r, const DVector3D& p)
{
    return p.x >= r.m_dBoxLow.x && p.x <= r.m_dBoxHigh.x && p.y >= r.m_dBoxLow.y && p.y <= r.m_dBoxHigh.y
        && p.z >= r.m_dBoxLow.z && p.z <= r.m_dBoxHigh.z;
}

// The zone and cell that hold p, found by walking through the prepared
// zones in the zone search's order: the current zone from the current cell,
// then the other zones from their middle cells; a zone whose box misses the
// point is passed over. False when only the zone search can tell (a flat
// zone, a walk that got nowhere, a cell in a hole); the cursor is then as
// it was.
bool WalkZones(const DVector3D& p, SStructuredCursor& u, const SStructuredIntegrationContext& s)
{
    if (!s.m_bEveryZoneRecorded)
        return false;
    SZoneRecord* pHint = u.m_pZone ? u.m_pRecord : nullptr;
    if (u.m_pZone && !pHint)
        return false;
    // 1: found, 0: not in this zone, -1: cannot tell.
    const auto fnTry = [&](SZoneRecord* r, qint64 nFrom) {
        if (!IsInsideBox(*r, p))
            return 0;
        if (r->m_nI < 2 || r->m_nJ < 2 || r->m_nK < 2)
            return -1;
        const qint64 nCell = WalkToPoint(*r, nFrom, p);
        if (nCell < 0 || !IsCellOutsideHoles(nCell, *r))
            return -1;
        u.m_pZone = r->m_pZone;
        u.m_pRecord = r;
        u.m_nCell = nCell;
        u.m_nCachedCell = -1;
        return 1;
    };
    const auto fnMiddle = [](const SZoneRecord& r) {
        return (r.m_nI - 1) / 2 + r.m_nI * ((r.m_nJ - 1) / 2 + r.m_nJ * ((r.m_nK - 1) / 2));
    };
    if (pHint) {
        const int n = fnTry(pHint, u.m_nCell >= 0 ? u.m_nCell : fnMiddle(*pHint));
        if (n != 0)
            return n > 0;
    }
    for (SZoneRecord* r : s.m_qZoneOrder) {
        if (r == pHint)
            continue;
        const int n = fnTry(r, fnMiddle(*r));
        if (n != 0)
            return n > 0;
    }
    u.m_pZone = nullptr;
    u.m_pRecord = nullptr;
    u.m_nCell = -1;
    return true;
}

bool TestCurrentCell(const DVector3D& p, SStructuredCursor& u)
{
    double w[8];
    if (u.m_nCell != u.m_nCachedCell) {
        if (!IsCellOutsideHoles(u.m_nCell, *u.m_pRecord) || !LoadHexCell(*u.m_pRecord, u.m_nCell, u.m_cell))
            return false;
        u.m_nCachedCell = u.m_nCell;
        std::fill(u.m_dLocal, u.m_dLocal + 3, 0.0);
    }
    u.m_bLocalValid = InvertTrilinear(u.m_cell, p, u.m_dLocal, w);
    u.m_dLocalPoint = p;
    return u.m_bLocalValid;
}

// bSearch false: what the walk through the zones cannot settle counts as
// outside (no zone search).
void RelocateStructured(const DVector3D& p, SStructuredCursor& u, SStructuredIntegrationContext& s,
                        bool bSearch = true)
{
    const SZoneRecord* r = u.m_pRecord;
    if (r && r->m_nI > 1 && r->m_nJ > 1 && r->m_nK > 1 && u.m_nCell >= 0 && IsFinite(p)) {
        if (TestCurrentCell(p, u))
            return;
        const int di = u.m_dLocal[0] > 1.0 ? 1 : (u.m_dLocal[0] < -1.0 ? -1 : 0);
        const int dj = u.m_dLocal[1] > 1.0 ? 1 : (u.m_dLocal[1] < -1.0 ? -1 : 0);
        const int dk = u.m_dLocal[2] > 1.0 ? 1 : (u.m_dLocal[2] < -1.0 ? -1 : 0);
        qint64 i = 0, j = 0, k = 0;
        if ((di || dj || dk) && CellIJK(*r, u.m_nCell, i, j, k)) {
            i += di, j += dj, k += dk;
            if (i >= 0 && i < r->m_nI - 1 && j >= 0 && j < r->m_nJ - 1 && k >= 0 && k < r->m_nK - 1) {
                u.m_nCell = i + r->m_nI * (j + r->m_nJ * k);
                u.m_nCachedCell = -1;
                if (TestCurrentCell(p, u))
                    return;
            }
        }
    }
    if (!IsFinite(p)) {
        u.m_pZone = nullptr;
        u.m_nCell = -1;
        return;
    }
    if (WalkZones(p, u, s))
        return;
    if (bSearch) {
        GlobalZoneSearch(p, u, s);
    } else {
        u.m_pZone = nullptr;
        u.m_nCell = -1;
    }
}

} // namespace

namespace {

// Halvings of the last step's first stage that place a line's end on the
// boundary it leaves through: 2^-48 of the stage, far below a cell.
constexpr int BoundaryHalvings = 48;

// Where a line whose next step h from p leaves every zone ends: the end of
// the longest shorter step of the same scheme that stays inside, found by
// halving (fnStep(cursor, k1, h, q) takes the step from the cursor's cell);
// false when no such step stays inside.
template <typename TCursor, typename TStep>
bool LastStepInside(const TCursor& uAtP, const DVector3D& p, const DVector3D& k1, double h, const TStep& fnStep,
                    TCursor& uInside, DVector3D& qInside)
{
    double dInside = 0.0, dOutside = 1.0;
    uInside = uAtP;
    qInside = p;
    for (int m = 0; m < BoundaryHalvings; ++m) {
        const double t = 0.5 * (dInside + dOutside);
        TCursor v = uAtP;
        DVector3D q;
        if (fnStep(v, k1, h * t, q)) {
            dInside = t;
            uInside = v;
            qInside = q;
        } else {
            dOutside = t;
        }
    }
    return dInside > 0.0;
}

} // namespace

SLine IntegrateStructured(const DVector3D& dSeed, bool bForward, const STraceSettings& sSettings,
                          SStructuredIntegrationContext& s, const std::atomic<bool>* pCancel)
{
    SLine qLine;
    if (!IsFinite(dSeed) || !s.m_pZoneSearch)
        return qLine;
    SJobFormulas sFormulas;
    SStructuredCursor u;
    u.m_pFormulas = &sFormulas;
    if (!WalkZones(dSeed, u, s)) {
        QMutexLocker qLock(&ZoneSearchMutex());
        u.m_pZone = s.m_pZoneSearch->FindZoneAtPoint(5, nullptr, u.m_nCell, dSeed, s.m_dTime);
    }
    if (!u.m_pZone)
        u.m_nCell = -1;
    u.m_pRecord = GetZoneRecord(s, u.m_pZone);
    if (!u.IsValid() || u.m_nCell >= u.m_pRecord->m_nI * u.m_pRecord->m_nJ * u.m_pRecord->m_nK)
        return qLine;

    DVector3D p = dSeed;
    qint64 n = 0;
    auto Velocity = [&](const DVector3D& q) { return InterpolateZoneVelocity(u, q); };
    // A step of h from p that leaves every zone: the line's last point is
    // where the longest shorter step that stays inside ends (found by
    // halving the step), so that it lies on the boundary and on the line the
    // scheme traces. The zone search already found no zone for the step; a
    // point the walk through the zones cannot place counts as outside.
    const auto fnStep = [&](SStructuredCursor& v, const DVector3D& k1, double hh, DVector3D& q) {
        const DVector3D p2 = p + k1 * (hh / 2.0);
        RelocateStructured(p2, v, s, false);
        if (!v.IsValid())
            return false;
        const DVector3D k2 = InterpolateZoneVelocity(v, p2);
        const DVector3D p3 = p + k2 * (hh / 2.0);
        RelocateStructured(p3, v, s, false);
        if (!v.IsValid())
            return false;
        const DVector3D k3 = InterpolateZoneVelocity(v, p3);
        const DVector3D p4 = p + k3 * hh;
        RelocateStructured(p4, v, s, false);
        if (!v.IsValid())
            return false;
        const DVector3D k4 = InterpolateZoneVelocity(v, p4);
        q = p + (k1 + k2 * 2.0 + k3 * 2.0 + k4) * (hh / 6.0);
        RelocateStructured(q, v, s, false);
        return v.IsValid() && IsFinite(q);
    };
    const auto fnEndAtBoundary = [&](const SStructuredCursor& uAtP, const DVector3D& k1, double h) {
        SStructuredCursor uInside = uAtP;
        DVector3D qInside;
        if (LastStepInside(uAtP, p, k1, h, fnStep, uInside, qInside))
            qLine.append(qMakePair(qInside, qMakePair(uInside.m_pRecord->m_nZoneId, uInside.m_nCell)));
    };
    do {
        if (pCancel && pCancel->load(std::memory_order_relaxed))
            break;
        qLine.append(qMakePair(p, qMakePair(u.m_pRecord->m_nZoneId, u.m_nCell)));
        // The last point a line may have: no step beyond it.
        if (n + 1 >= sSettings.m_nMaxSteps)
            break;
        const DVector3D k1 = Velocity(p);
        if (!IsFinite(k1))
            break;
        double dSpeed = 0.0;
        bool bEnd = false;
        if (!ContravariantSpeed(*u.m_pRecord, u.m_nCell, k1, dSpeed, bEnd)) {
            qLine.removeLast();
            break;
        }
        if (bEnd || !(dSpeed > 0.0) || !std::isfinite(dSpeed))
            break;
        // A fifth (by default) of a cell along the fastest index direction.
        double h = 1.0 / dSpeed / double(sSettings.m_nStepsPerCell);
        if (!std::isfinite(h))
            break;
        if (!bForward)
            h = -h;
        const SStructuredCursor uAtP = u;
        const DVector3D p2 = p + k1 * (h / 2.0);
        RelocateStructured(p2, u, s);
        if (!u.IsValid()) {
            fnEndAtBoundary(uAtP, k1, h);
            break;
        }
        const DVector3D k2 = Velocity(p2);
        const DVector3D p3 = p + k2 * (h / 2.0);
        RelocateStructured(p3, u, s);
        if (!u.IsValid()) {
            fnEndAtBoundary(uAtP, k1, h);
            break;
        }
        const DVector3D k3 = Velocity(p3);
        const DVector3D p4 = p + k3 * h;
        RelocateStructured(p4, u, s);
        if (!u.IsValid()) {
            fnEndAtBoundary(uAtP, k1, h);
            break;
        }
        const DVector3D k4 = Velocity(p4);
        const DVector3D pNext = p + (k1 + k2 * 2.0 + k3 * 2.0 + k4) * (h / 6.0);
        RelocateStructured(pNext, u, s);
        if (!u.IsValid()) {
            fnEndAtBoundary(uAtP, k1, h);
            break;
        }
        p = pNext;
        ++n;
    } while (u.IsValid() && n < sSettings.m_nMaxSteps);
    return qLine;
}

// ---------------------------------------------------------------- unstructured

namespace {

struct SUnstructuredCursor
{
    qint64 m_nCell = -1;
    SHexCell m_cell;
    double m_dLocal[3] = {0, 0, 0};
    double m_dWeights[8] = {};
};

bool LoadUnstructuredCell(const CUnstructuredNodes& g, qint64 nCell, SHexCell& s)
{
    const qint64 nKind = g.CellKind(nCell);
    if (nKind < 4 || nKind > 7)
        return false;
    qint64 nNodes[8];
    const int nCount = g.CellNodeIds(nCell, nNodes, 8);
    const int t = int(nKind - 4);
    if (nCount < CollapsedNodeCount[t])
        return false;
    for (int m = 0; m < 8; ++m) {
        const qint64 nNode = nNodes[CollapsedCorners[t][m]];
        if (!g.Node(nNode, s.m_dCorners[m]))
            return false;
        s.m_nNodes[m] = nNode;
    }
    FillTrilinearCoefficients(s);
    return true;
}

// Loads a cell and tests the point from the cell's centre.
bool TryCell(const CUnstructuredNodes& g, qint64 nCell, const DVector3D& p, SUnstructuredCursor& u)
{
    SHexCell c;
    if (!LoadUnstructuredCell(g, nCell, c))
        return false;
    double L[3] = {0, 0, 0};
    double w[8];
    if (!InvertTrilinear(c, p, L, w))
        return false;
    u.m_nCell = nCell;
    u.m_cell = c;
    std::copy(L, L + 3, u.m_dLocal);
    std::copy(w, w + 8, u.m_dWeights);
    return true;
}

bool LocateUnstructured(const DVector3D& p, SUnstructuredCursor& u, const SUnstructuredIntegrationContext& s,
                        std::vector<qint64>& qCandidates, DVector3D& dVelocity)
{
    if (!IsFinite(p))
        return false;
    const CUnstructuredNodes& g = s.m_nodes;
    bool bFound = u.m_nCell >= 0 && InvertTrilinear(u.m_cell, p, u.m_dLocal, u.m_dWeights);
    if (!bFound && u.m_nCell >= 0) {
        qint64* pNeighbours = nullptr;
        qint64 nCapacity = 0;
        const qint64 n = g.GetGrid()->GetCellNeighbours(u.m_nCell, pNeighbours, nCapacity);
        for (qint64 f = 0; f < n && !bFound; ++f)
            if (pNeighbours[f] >= 0)
                bFound = TryCell(g, pNeighbours[f], p, u);
        delete[] pNeighbours;
    }
    if (!bFound) {
        QueryCellTree(s.m_pLocator->m_cellTree, p, qCandidates);
        for (qint64 c : qCandidates)
            if ((bFound = TryCell(g, c, p, u)))
                break;
    }
    if (!bFound)
        return false;
    ISolution* pComponents[3] = {s.m_pU, s.m_pV, s.m_pW};
    double v[3] = {0, 0, 0};
    for (int a = 0; a < 3; ++a)
        for (int m = 0; m < 8; ++m)
            v[a] += u.m_dWeights[m] * pComponents[a]->GetScalarAtIndex(u.m_cell.m_nNodes[m]);
    dVelocity = DVector3D(v[0], v[1], v[2]);
    return true;
}

} // namespace

SLine IntegrateUnstructured(const DVector3D& dSeed, bool bForward, const STraceSettings& sSettings,
                            const SUnstructuredIntegrationContext& s, const std::atomic<bool>* pCancel)
{
    SLine qLine;
    if (!s.m_bLocatorSettled || !s.m_pLocator || !s.m_nodes.GetGrid() || !s.m_pU || !s.m_pV || !s.m_pW
        || !IsFinite(dSeed))
        return qLine;
    std::vector<qint64> qCandidates;
    SUnstructuredCursor u;
    QueryCellTree(s.m_pLocator->m_cellTree, dSeed, qCandidates);
    for (qint64 c : qCandidates)
        if (TryCell(s.m_nodes, c, dSeed, u))
            break;
    if (u.m_nCell < 0)
        return qLine;

    const std::vector<SCellBox>& qBoxes = s.m_pLocator->m_qCellBoxes;
    const qint64 nItemId = s.m_pLocator->m_nItemId;
    DVector3D p = dSeed;
    // As the structured line: the last point is where the segment from p to
    // the stage point that left the grid crosses its boundary.
    const auto fnStep = [&](SUnstructuredCursor& v, const DVector3D& k1, double hh, DVector3D& q) {
        DVector3D k2, k3, k4, dUnused;
        if (!LocateUnstructured(p + k1 * (hh / 2.0), v, s, qCandidates, k2)
            || !LocateUnstructured(p + k2 * (hh / 2.0), v, s, qCandidates, k3)
            || !LocateUnstructured(p + k3 * hh, v, s, qCandidates, k4))
            return false;
        q = p + (k1 + k2 * 2.0 + k3 * 2.0 + k4) * (hh / 6.0);
        return LocateUnstructured(q, v, s, qCandidates, dUnused);
    };
    const auto fnEndAtBoundary = [&](const SUnstructuredCursor& uAtP, const DVector3D& k1, double h) {
        SUnstructuredCursor uInside = uAtP;
        DVector3D qInside;
        if (LastStepInside(uAtP, p, k1, h, fnStep, uInside, qInside))
            qLine.append(qMakePair(qInside, qMakePair(nItemId, uInside.m_nCell)));
    };
    for (qint64 n = 0; n < sSettings.m_nMaxSteps; ++n) {
        if (pCancel && pCancel->load(std::memory_order_relaxed))
            break;
        qLine.append(qMakePair(p, qMakePair(nItemId, u.m_nCell)));
        if (n + 1 >= sSettings.m_nMaxSteps)
            break;
        DVector3D k1, k2, k3, k4;
        if (!LocateUnstructured(p, u, s, qCandidates, k1) || !IsFinite(k1))
            break;
        const double dSpeed = Length(k1);
        if (!(dSpeed >= 1e-30))
            break;
        // A fifth (by default) of the cell's box diagonal.
        const double dSize = u.m_nCell < qint64(qBoxes.size()) ? qBoxes[size_t(u.m_nCell)].Diagonal() : 0.0;
        double h = dSize / dSpeed / double(sSettings.m_nStepsPerCell);
        if (!(h > 0.0) || !std::isfinite(h))
            break;
        if (!bForward)
            h = -h;
        const SUnstructuredCursor uAtP = u;
        const DVector3D p2 = p + k1 * (h / 2.0);
        if (!LocateUnstructured(p2, u, s, qCandidates, k2)) {
            fnEndAtBoundary(uAtP, k1, h);
            break;
        }
        const DVector3D p3 = p + k2 * (h / 2.0);
        if (!LocateUnstructured(p3, u, s, qCandidates, k3)) {
            fnEndAtBoundary(uAtP, k1, h);
            break;
        }
        const DVector3D p4 = p + k3 * h;
        if (!LocateUnstructured(p4, u, s, qCandidates, k4)) {
            fnEndAtBoundary(uAtP, k1, h);
            break;
        }
        const DVector3D pNext = p + (k1 + k2 * 2.0 + k3 * 2.0 + k4) * (h / 6.0);
        DVector3D dUnused;
        if (!LocateUnstructured(pNext, u, s, qCandidates, dUnused)) {
            fnEndAtBoundary(uAtP, k1, h);
            break;
        }
        p = pNext;
    }
    return qLine;
}

// ---------------------------------------------------------------- one seed

SLine TraceSeed(const DVector3D& dSeed, const STraceJob& sJob)
{
    // A job that starts after a cancel neither searches for its seed's cell
    // nor traces.
    if (sJob.IsCancelled())
        return SLine();
    auto Trace = [&](bool bForward) {
        if (sJob.m_bUnstructured)
            return sJob.m_pUnstructured
                     ? IntegrateUnstructured(dSeed, bForward, sJob.m_settings, *sJob.m_pUnstructured, sJob.m_pCancel)
                     : SLine();
        return sJob.m_pStructured
                 ? IntegrateStructured(dSeed, bForward, sJob.m_settings, *sJob.m_pStructured, sJob.m_pCancel)
                 : SLine();
    };
    if (sJob.m_nDirection != IntdirBoth)
        return Trace(sJob.m_nDirection == IntdirForward);
    const SLine qForward = Trace(true);
    const SLine qBackward = Trace(false);
    if (qBackward.isEmpty())
        return qForward;
    SLine qLine;
    qLine.reserve(qBackward.size() + std::max(qForward.size() - 1, 0));
    for (int i = qBackward.size() - 1; i >= 0; --i)
        qLine.append(qBackward[i]);
    for (int i = 1; i < qForward.size(); ++i)
        qLine.append(qForward[i]);
    return qLine;
}

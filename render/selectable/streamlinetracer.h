#pragma once
// Streamline tracing: from a seed point, follow the velocity of the
// solution at one time, forward or backward, with the classic fourth-order
// Runge-Kutta scheme, and return the polyline of the points reached.
//
// Structured zones and unstructured cells have their own integrators; both
// share the step rule and the scheme. Everything the tracing jobs share (the
// zone records with their grids and solutions, the cell locator, the
// settings) is prepared on the GUI thread before the jobs start; the jobs
// only read it. Each job keeps its own current cell with its local
// coordinates; the velocity is interpolated trilinearly inside that cell. A structured job that leaves its cell walks from cell to
// cell through the prepared zones; only what the walk cannot settle goes to
// the simulation's zone search, which goes through the grid and solution
// managers, so those calls are serialised by one process-wide mutex.

#include "core/geometry.h"
#include "render/drawable/multiline.h"
#include "render/selectable/unstructurednodes.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QVector>

#include <atomic>
#include <vector>

class CItem;
class CSolution;
class IGrid;
class ISimulation;
class ISolution;
class IZoneSearch;
struct SCellLocator;

// Tracing direction ("IntegratorDirection"): both ways from the seed,
// forward only, or (any other value) backward only.
enum Intdir_e { IntdirBoth = 0, IntdirForward = 1, IntdirBackward = 2 };

// The steps of one trace: at most nMaxSteps points per direction, about
// nStepsPerCell steps per cell. The step follows the cell alone (a fraction
// of its edge in index space, or of its box's diagonal), so that the same
// flow through the same cells takes the same steps in any unit of length.
struct STraceSettings
{
    qint64 m_nStepsPerCell = 5;
    qint64 m_nMaxSteps = 20000;
};
// Largest number of steps per direction: larger settings are cut to it, so
// that a closed orbit cannot fill the memory.
constexpr qint64 MaxTraceSteps = 1000000;
// The settings as the pack gives them ("StepsPerCell", "MaxSteps"), each
// at least 1 and the step count at most MaxTraceSteps.
STraceSettings TraceSettings(qint64 nStepsPerCell, qint64 nMaxSteps);

// A cell as a trilinear hexahedron: eight corners in the order (-1, -1, -1),
// (+1, -1, -1), (+1, +1, -1), (-1, +1, -1), (-1, -1, +1), (+1, -1, +1),
// (+1, +1, +1), (-1, +1, +1), and per coordinate the coefficients of
// x = a0 + a1 xi + a2 eta + a3 zeta + a4 xi eta + a5 xi zeta + a6 eta zeta
// + a7 xi eta zeta.
struct SHexCell
{
    DVector3D m_dCorners[8];
    double m_dCoefficients[3][8] = {};
    // Node ids of the corners (unstructured cells), or linear node indices.
    qint64 m_nNodes[8] = {};
    // The squared diagonal of the corners' box: the cell tests' tolerances
    // are relative to it.
    double m_dSize2 = 0.0;
};

void FillTrilinearCoefficients(SHexCell& s);
// The position at local coordinates and the eight shape weights there.
void EvaluateTrilinear(const SHexCell& s, const double dLocal[3], DVector3D& dPosition, double dWeights[8]);
// Newton inversion from the given local coordinates (at most 16 steps);
// true when the point lies in the cell, within a squared distance of
// dTolerance times the cell's squared diagonal (a millionth of the cell by
// default, in any unit). The local coordinates and weights are left behind.
constexpr double CellTolerance = 1e-12;
bool InvertTrilinear(const SHexCell& s, const DVector3D& p, double dLocal[3], double dWeights[8],
                     double dTolerance = CellTolerance);

// A velocity component that is a formula of stored arrays (U = RU / R):
// the formula's text and input names, and each input's own array, so that
// every tracing job evaluates its own copy of the formula straight from the
// arrays, with no lock. Empty text: not such a component. The arrays stay
// resident while the record holds the component's view: the view holds
// each input in use, and the memory manager unloads nothing in use.
struct SComponentFormula
{
    QByteArray m_qText;
    QList<QByteArray> m_qNames;
    std::vector<const double*> m_qDoubles;
    std::vector<const float*> m_qFloats;
    IVector3D m_nDimensions;
    bool IsUsable() const { return !m_qText.isEmpty(); }
};

// One structured zone at the tracing time.
struct SZoneRecord
{
    IGrid* m_pGrid = nullptr;
    const double* m_pX = nullptr;
    const double* m_pY = nullptr;
    const double* m_pZ = nullptr;
    // A single-precision storage grid's own coordinates (the three above are
    // then null): read as they are stored, with no double copy of the grid.
    const float* m_pfX = nullptr;
    const float* m_pfY = nullptr;
    const float* m_pfZ = nullptr;
    qint64 m_nI = 0;
    qint64 m_nJ = 0;
    qint64 m_nK = 0;
    qint64 m_nZoneId = -1;
    CItem* m_pZone = nullptr;
    CSolution* m_pU = nullptr;
    CSolution* m_pV = nullptr;
    CSolution* m_pW = nullptr;
    CSolution* m_pHole = nullptr;
    ISolution* m_pSolutions[4] = {nullptr, nullptr, nullptr, nullptr};
    // The velocity components' own arrays, where reading them directly
    // gives what GetScalarAtIJK gives (one of the two, or neither), and
    // their dimensions.
    const double* m_pdComponents[3] = {nullptr, nullptr, nullptr};
    const float* m_pfComponents[3] = {nullptr, nullptr, nullptr};
    IVector3D m_nComponentDimensions[3];
    // Whether a component's values are read through the solution (a
    // formula view): such a component's corner values are taken once per
    // cell a line passes, under one lock of the formulas (CornerValues).
    bool m_bViewComponents = false;
    SComponentFormula m_formulas[3];
    // The box of the zone's nodes, widened a little: no cell of the zone
    // holds a point outside it.
    DVector3D m_dBoxLow;
    DVector3D m_dBoxHigh;
    // Whether the grid and values were read in and fit the zone's counts.
    bool m_bLoaded = false;

    ~SZoneRecord();
};

struct SStructuredIntegrationContext
{
    ISimulation* m_pSimulation = nullptr;
    IZoneSearch* m_pZoneSearch = nullptr;
    qint64 m_nSimulationId = -1;
    double m_dTime = -1.0;
    IVector4D m_nVariableIds;
    QHash<qint64, SZoneRecord*> m_qZones;
    // The records of the zone items in item order (the zone search's order),
    // and whether every zone item has one: only then may a walk through the
    // records answer for the zone search.
    QVector<SZoneRecord*> m_qZoneOrder;
    bool m_bEveryZoneRecorded = false;
    bool m_bComplete = false;
    // The zone items' records asked for by RequestStructuredContext (null
    // where the item has no grid), in item order, until
    // FinishStructuredContext files them.
    QVector<QPair<CItem*, SZoneRecord*>> m_qRequested;

    SStructuredIntegrationContext() = default;
    SStructuredIntegrationContext(const SStructuredIntegrationContext&) = delete;
    SStructuredIntegrationContext& operator=(const SStructuredIntegrationContext&) = delete;
    ~SStructuredIntegrationContext();
};

struct SUnstructuredIntegrationContext
{
    ISimulation* m_pSimulation = nullptr;
    IVector4D m_nVariableIds;
    bool m_bLocatorSettled = false;
    // Borrowed from the selectable for the tracing.
    SCellLocator* m_pLocator = nullptr;
    CUnstructuredNodes m_nodes;
    double m_dTime = -1.0;
    ISolution* m_pU = nullptr;
    ISolution* m_pV = nullptr;
    ISolution* m_pW = nullptr;

    SUnstructuredIntegrationContext() = default;
    SUnstructuredIntegrationContext(const SUnstructuredIntegrationContext&) = delete;
    SUnstructuredIntegrationContext& operator=(const SUnstructuredIntegrationContext&) = delete;
    ~SUnstructuredIntegrationContext();
};

// What every tracing job of one call shares. A job stops, keeping the
// points it has, once the cancel flag is set.
struct STraceJob
{
    bool m_bUnstructured = false;
    int m_nDirection = IntdirBoth;
    STraceSettings m_settings;
    SUnstructuredIntegrationContext* m_pUnstructured = nullptr;
    SStructuredIntegrationContext* m_pStructured = nullptr;
    const std::atomic<bool>* m_pCancel = nullptr;
    bool IsCancelled() const { return m_pCancel && m_pCancel->load(std::memory_order_relaxed); }
};

// The velocity variables of a simulation: "U", "V", "W", each else its
// "@meanflow" name, and "Hole" (-1 when absent). False when a velocity
// component is missing.
bool FindVelocityVariables(qint64 nSimulationId, IVector4D& nIds);
// Whether any item of the simulation has an unstructured grid.
bool HasUnstructuredGrid(ISimulation* pSimulation);

// Fills the structured context: every zone item's record, then complete.
// The three steps it takes, for a caller whose GUI thread may not wait for
// the reads: RequestStructuredContext asks the managers for every zone
// item's grid and solutions (held, no values read) on the GUI thread;
// LoadStructuredContext reads them in through the memory manager (the
// grids, the velocity and hole values, the inputs of a formula component,
// the zones' boxes) on any one thread; FinishStructuredContext files the
// records on the GUI thread and lets go of those that cannot be traced.
void PrepareStructuredContext(SStructuredIntegrationContext& s, ISimulation* pSimulation, const IVector4D& nIds,
                              double dTime);
void RequestStructuredContext(SStructuredIntegrationContext& s, ISimulation* pSimulation, const IVector4D& nIds,
                              double dTime);
void LoadStructuredContext(SStructuredIntegrationContext& s);
void FinishStructuredContext(SStructuredIntegrationContext& s);
// Fills the unstructured context around a built locator (or none); in two
// steps as above: the solutions asked for on the GUI thread, then read in
// (with the locator's nodes attached) on any one thread.
void PrepareUnstructuredContext(SUnstructuredIntegrationContext& s, ISimulation* pSimulation, const IVector4D& nIds,
                                double dTime, SCellLocator* pLocator);
void RequestUnstructuredContext(SUnstructuredIntegrationContext& s, ISimulation* pSimulation, const IVector4D& nIds,
                                double dTime, SCellLocator* pLocator);
void LoadUnstructuredContext(SUnstructuredIntegrationContext& s);
// The zone's record from the cache, or built now unless the context is complete.
SZoneRecord* GetZoneRecord(SStructuredIntegrationContext& s, CItem* pZone);

// One line for one seed: the job body.
SLine TraceSeed(const DVector3D& dSeed, const STraceJob& sJob);
// A line that leaves the last zone (cell) it can enter ends with a point on
// the boundary, where the last step's first stage crosses it.
SLine IntegrateStructured(const DVector3D& dSeed, bool bForward, const STraceSettings& sSettings,
                          SStructuredIntegrationContext& s, const std::atomic<bool>* pCancel = nullptr);
SLine IntegrateUnstructured(const DVector3D& dSeed, bool bForward, const STraceSettings& sSettings,
                            const SUnstructuredIntegrationContext& s, const std::atomic<bool>* pCancel = nullptr);

#pragma once
// The dependency rules of the solver-settings dock's numerical and
// turbulence choices: which widgets (by object name, on any page) a choice
// enables or shows. Every rule is a pure function of the stored settings;
// the dock reads them afresh (ReadSolverSchemeValues) and applies the rows
// of the handler that ran. A widget may be set by several handlers with
// different conditions: whichever handler ran last decides its state.
//
// The deepest multigrid level that a set of zones allows is here too, as a
// function of the zones' point dimensions.

#include "core/geometry.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class CSolver;

// The stored settings that the rules test.
struct SSolverSchemeValues
{
    // Numerical scheme.
    qint64 nPhysicalModel = 0;
    qint64 nEquationSet = 0;
    qint64 nTimeMarching = 0;
    qint64 nMethod = 0;
    qint64 nImplicitScheme = 0;
    qint64 nSpatialOrder = 0;
    qint64 nConvectionFlux = 0;
    qint64 nConvectionJacobian = 0;
    qint64 nBlendFunction = 0;
    bool bAxisymmetric = false;
    // Chemistry and phases, for the physical model's rows.
    qint64 nMassDiffusion = 0;
    qint64 nChemicalKinetics = 0;
    qint64 nThermalRelaxation = 0;
    qint64 nMCGPreset = 0;
    qint64 nTransportModel = 0;
    bool bCreateFastEQ = false;
    bool bSolveGas = false;
    bool bSolveVapor = false;
    // Turbulence.
    qint64 nTurbModel = 0;
    qint64 nHybridModel = 0;
    qint64 nFkMethod = 0;
    qint64 nGISShield = 0;
    bool bGISWallDistance = false;
    qint64 nTurbOrder = 0;
    qint64 nTurbScheme = 0;
};

// Option combos list a value table in table order. The value at a combo
// index, the table's first value for an index outside it (-1 of an emptied
// combo); the position of a stored value, -1 when the table lacks it.
qint64 SolverOptionValue(const QVector<int>& qValues, int nIndex);
int SolverOptionIndex(const QVector<int>& qValues, qint64 nValue);
// The same with a fallback of the caller's (the zone dock's boxes).
qint64 SolverOptionValue(const QVector<int>& qValues, int nIndex, qint64 nFallback);
// A table without its last value, "Default", which only zones choose.
QVector<int> SolverOptionsWithoutDefault(const QVector<int>& qValues);

// Every value with the default its setter passes.
SSolverSchemeValues ReadSolverSchemeValues(const CSolver& qSolver);

// The handlers whose rows a rule belongs to (bits; a rule may belong to
// several).
enum SolverSchemeRule_e {
    PhysicalModelRule = 1 << 0,
    EquationSetRule = 1 << 1,
    TimeMarchingRule = 1 << 2,
    MethodRule = 1 << 3,
    NumericalSchemeRule = 1 << 4,
    SpatialOrderRule = 1 << 5,
    ConvectionFluxRule = 1 << 6,
    ConvectionJacobianRule = 1 << 7,
    BlendFunctionRule = 1 << 8,
    AxisymmetricRule = 1 << 9,
    TurbModelRule = 1 << 10,
    HybridModelRule = 1 << 11,
    FkMethodRule = 1 << 12,
    GISShieldRule = 1 << 13,
    GISWallDistanceRule = 1 << 14,
    TurbOrderRule = 1 << 15,
    TurbSchemeRule = 1 << 16
};

// What a rule sets: the enabled state or the visibility.
enum SolverSchemeEffect_e { EnableEffect, ShowEffect };

// Calls fnApply once per widget of every rule that belongs to one of the
// handlers of nHandlers, in table order, with whether its condition holds.
// No widget has two rules of one effect for one handler, so the order
// matters only between handlers.
void VisitSolverSchemeRules(int nHandlers, const SSolverSchemeValues& sValues,
                            const std::function<void(const QString&, SolverSchemeEffect_e, bool)>& fnApply);

// The labels that follow the time marching: steps for a time-accurate run,
// iterations for a steady one.
QString SolverSaveEveryText(qint64 nTimeMarching);
QString SolverWriteEveryAmountText(qint64 nTimeMarching);

// The rows that the advanced-options toggles of the two pages show.
QStringList SolverNumericalAdvancedWidgets();
QStringList SolverTurbulenceAdvancedWidgets();

// The deepest multigrid level the zones allow, at most nMaximum: a zone
// allows 1 + k where 2^k divides n - 1 for each of its dimensions n above 2;
// dimensions of 2 or less (and of 0 or below) do not limit it. 1 when no
// zone limits the level, also for no zones.
int DeepestMultigridLevel(const QVector<IVector3D>& qDimensions, int nMaximum);

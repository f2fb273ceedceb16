#pragma once
// Tirsa docks under test: small keyword lists per scope category in place of
// the solver's help text, Tirsa simulations registered in one view and
// blocks with boundary conditions, removed again by Clear().
#include "modules/tirsa/tirsakeywords.h"
#include "modules/tirsa/tirsasimulation.h"
#include "support/unsdockworld.h"

// Category 0 blocks, 1 BCs, 2 solve, 3 mean flow, 4 turbulence; each
// keyword's description is "<keyword> text".
inline void SetTirsaTestKeywords()
{
    const QVector<QStringList> qPlot{{"p", "t"}, {"cf", "yplus"}, {"iter"}, {"velocity", "p", "mach"}, {"mt"}};
    const QVector<QStringList> qLog{
        {"mass"}, {"force"}, {"iter", "exec.time"}, {"cfl", "residual"}, {"cfl", "residual", "max(mt)"}};
    SetUnsTestKeywords(&GetTirsaPlotParameterKeywords, &GetTirsaPlotParameterTexts, &GetTirsaLogParameterKeywords,
                       &GetTirsaLogParameterTexts, qPlot, qLog);
}

template<typename T = QWidget>
T* TirsaDockChild(const QObject* pDock, const QString& sName)
{
    return UnsDockChild<T>(pDock, sName);
}

inline bool TirsaPackHasKey(const CDataPack& qPack, const QString& sKey) { return PackHasKey(qPack, sKey); }

using CTirsaDockWorld = CUnsDockWorld<CTirsaSimulation>;

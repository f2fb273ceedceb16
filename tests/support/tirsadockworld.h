#pragma once
// Tirsa docks under test: small keyword lists per scope category in place of
// the solver's help text, Tirsa simulations registered in one view and
// blocks with boundary conditions, removed again by Clear().
#include "core/datapack.h"
#include "modules/tirsa/tirsakeywords.h"
#include "modules/tirsa/tirsasimulation.h"
#include "simulation/simulationmanager.h"
#include "simulation/unsblock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QStringList>
#include <QWidget>
#include <QVector>

// Category 0 blocks, 1 BCs, 2 solve, 3 mean flow, 4 turbulence; each
// keyword's description is "<keyword> text".
inline void SetTirsaTestKeywords()
{
    const QVector<QStringList> qPlot{{"p", "t"}, {"cf", "yplus"}, {"iter"}, {"velocity", "p", "mach"}, {"mt"}};
    const QVector<QStringList> qLog{
        {"mass"}, {"force"}, {"iter", "exec.time"}, {"cfl", "residual"}, {"cfl", "residual", "max(mt)"}};
    const auto Texts = [](const QStringList& qKeywords) {
        QStringList q;
        for (const QString& s : qKeywords)
            q << s + " text";
        return q;
    };
    for (int n = 0; n < TirsaParameterCategoryCount; ++n) {
        GetTirsaPlotParameterKeywords(n) = qPlot[n];
        GetTirsaPlotParameterTexts(n) = Texts(qPlot[n]);
        GetTirsaLogParameterKeywords(n) = qLog[n];
        GetTirsaLogParameterTexts(n) = Texts(qLog[n]);
    }
}

// The dock's child widget of that name; a missing one ends the run, since
// a renamed widget would otherwise turn a test into a crash.
template<typename T = QWidget>
T* TirsaDockChild(const QObject* pDock, const QString& sName)
{
    T* p = pDock->findChild<T*>(sName);
    if (!p)
        qFatal("no widget %s", qPrintable(sName));
    return p;
}

// Whether the pack holds the key, whatever its type.
inline bool TirsaPackHasKey(const CDataPack& qPack, const QString& sKey)
{
    return qPack.GetString(sKey, "#a") == qPack.GetString(sKey, "#b") ||
           qPack.GetDouble(sKey, -1.5) == qPack.GetDouble(sKey, 2.5) || qPack.GetInt(sKey, -7) == qPack.GetInt(sKey, 9) ||
           qPack.GetBool(sKey, true) == qPack.GetBool(sKey, false) ||
           !qPack.GetStringList(sKey, {"#a"}).contains("#a");
}

class CTirsaDockWorld
{
public:
    static constexpr qint64 ViewId = 37;

    ~CTirsaDockWorld() { Clear(); }

    CTirsaSimulation* AddSimulation()
    {
        auto* pSimulation = new CTirsaSimulation;
        m_qSimulationIds << CSimulationManager::Instance()->AddSimulation(pSimulation, ViewId);
        return pSimulation;
    }

    // A block named sName with one BC per name, its selectables made in the
    // view.
    static CUnsBlock* AddBlock(CTirsaSimulation& qSimulation, const QString& sName, const QStringList& qBCs = {})
    {
        const qint64 nId = qSimulation.CreateItem(0, -1, true, -1, -1, 0);
        auto* pBlock = dynamic_cast<CUnsBlock*>(qSimulation.FindItem(nId, -1));
        pBlock->SetText(0, sName);
        for (const QString& sBC : qBCs)
            pBlock->AddBC(sBC, 0, false);
        return pBlock;
    }

    void Clear()
    {
        for (qint64 nId : m_qSimulationIds)
            if (CSimulationManager::Instance()->GetSimulation(nId))
                CSimulationManager::Instance()->DiscardSimulation(nId);
        m_qSimulationIds.clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private:
    QVector<qint64> m_qSimulationIds;
};

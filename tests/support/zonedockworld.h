#pragma once
// The zone dock over a real Kovra simulation with zones (with their
// selectables in every view) and bodies, for the dock's tests: choosing
// zones as a double-click does, finding form widgets, reading zone keys.
#include "modules/kovra/zones/body.h"
#include "modules/kovra/zones/zonedatadock.h"
#include "support/kovrazoneworld.h"
#include "support/scriptedprompt.h"
#include "support/solverdocktesting.h"

#include <QPointer>
#include <QtTest>

#include <memory>

class CZoneDockWorld
{
public:
    explicit CZoneDockWorld(bool bTwoViews = true)
        : m_qWorld(bTwoViews)
        , m_pDock(new CZoneDataDock)
    {
    }
    ~CZoneDockWorld() { delete m_pDock; }
    CZoneDockWorld(const CZoneDockWorld&) = delete;
    CZoneDockWorld& operator=(const CZoneDockWorld&) = delete;

    CKovraTestSimulation* Simulation() const { return m_qWorld.m_pSimulation; }
    qint64 SimulationId() const { return m_qWorld.m_nSimulation; }

    CZone* AddZone(const QString& sName, const IVector3D& nDimensions = IVector3D(5, 4, 3))
    {
        CZone* pZone = m_qWorld.AddZone(nDimensions);
        pZone->SetText(0, sName);
        return pZone;
    }
    // A body with its selectable in every view, or in none.
    CKovraItem* AddBody(const QString& sName, bool bSelectables = true)
    {
        CKovraItem* pBody = m_qWorld.AddItem(1);
        pBody->SetText(0, sName);
        if (bSelectables)
            pBody->CreateMainSelectable(-1);
        return pBody;
    }

    // Double-clicks the zones' selectables in the first view.
    void Choose(const QVector<CItem*>& qItems)
    {
        QVector<ISelectable*> qSelectables;
        for (CItem* pItem : qItems)
            qSelectables << pItem->GetMainSelectable(CKovraZoneWorld::FirstView);
        m_pDock->SlotSelectableDoubleClicked(qSelectables);
    }

    template <class T> T* Widget(const char* szName) const
    {
        T* p = m_pDock->findChild<T*>(QString::fromLatin1(szName));
        if (!p)
            qWarning("no widget %s", szName);
        return p;
    }

    int UndoCount() const { return Simulation()->GetUndoCount(); }

    CScriptedPrompt m_qPrompt;
    CKovraZoneWorld m_qWorld;
    CZoneDataDock* m_pDock;
};

// The integer under a key, or "absent".
inline QString ZoneIntText(const CItem* pItem, const QString& sKey)
{
    const qint64 n = pItem->GetInt(sKey, -123);
    return n == -123 && pItem->GetInt(sKey, -321) == -321 ? QString("absent") : QString::number(n);
}

inline QString ZoneDoubleText(const CItem* pItem, const QString& sKey)
{
    const double d = pItem->GetDouble(sKey, -1.25);
    return d == -1.25 && pItem->GetDouble(sKey, -2.5) == -2.5 ? QString("absent") : QString::number(d, 'g', 12);
}

inline QString ZoneBoolText(const CItem* pItem, const QString& sKey)
{
    const bool b = pItem->GetBool(sKey, false);
    return !b && pItem->GetBool(sKey, true) ? QString("absent") : QString(b ? "true" : "false");
}

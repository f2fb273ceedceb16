#pragma once
// A simulation for tests of the simulation framework: its items keep a small
// form of their own (pack, then name), it shows plain bytes per view, and it
// can be told to refuse restoring a view.
#include "core/item.h"
#include "simulation/simulation.h"

#include <QDataStream>
#include <QMap>

class CPlainItem : public CItem
{
public:
    QByteArray Serialize() const override
    {
        QByteArray qData;
        QDataStream s(&qData, QIODevice::WriteOnly);
        s << CDataPack::Serialize() << GetText(0);
        return qData;
    }
    bool Deserialize(QByteArray& qData, double dVersion) override
    {
        QDataStream s(qData);
        QByteArray qPack;
        QString sName;
        s >> qPack >> sName;
        if (s.status() != QDataStream::Ok || !CDataPack::Deserialize(qPack, dVersion))
            return false;
        SetText(0, sName);
        return true;
    }
};

class CViewSimulation : public ISimulation
{
public:
    CViewSimulation() : ISimulation(2) {}
    ~CViewSimulation() override
    {
        qDeleteAll(m_vItems);
        m_vItems.clear();
    }

    qint64 CreateItem(qint64 nType, qint64 nSubType, bool bCreateSelectables, qint64 nPosition, qint64 nItemId,
                      qint64 nInnerId) override
    {
        if (nType < 0)
            return -1;
        auto* pItem = new CPlainItem;
        pItem->SetType(nType);
        pItem->SetSubType(nSubType);
        InsertItem(pItem, nPosition, nItemId, nInnerId);
        if (bCreateSelectables)
            pItem->CreateMainSelectable(-1);
        return pItem->GetId();
    }

    QByteArray SaveViewState(qint64 nViewId) override
    {
        ++m_nViewSaves;
        return m_qViews.value(nViewId);
    }
    bool RestoreViewState(const QByteArray& qState, qint64 nViewId, double) override
    {
        if (m_bRefuseViews)
            return false;
        m_qViews[nViewId] = qState;
        return true;
    }
    bool IsUndoEnabled() const override { return m_bUndoData; }

    QMap<qint64, QByteArray> m_qViews;
    bool m_bRefuseViews = false;
    bool m_bUndoData = true;
    // How many views' states were written.
    int m_nViewSaves = 0;
};

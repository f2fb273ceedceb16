#pragma once
// The base of every simulation: a property pack with the simulation's own
// settings and an ordered list of items (ascending item id). The simulation
// manager gives it its id; the module's simulation type creates its items.

#include "core/datapack.h"

#include <QVector>

class CItem;

class ISimulation : public CDataPack
{
public:
    explicit ISimulation(qint64 nModuleId);
    ~ISimulation() override;

    // Stores the id and gives it to every item.
    virtual void SetId(qint64 nId);
    virtual qint64 GetId() const { return m_nId; }
    virtual void SetModuleId(qint64 nId) { m_nModuleId = nId; }
    virtual qint64 GetModuleId() const { return m_nModuleId; }

    // 1 for an empty list, else the id of the last item plus 1.
    virtual qint64 NewItemId() const;
    virtual int GetItemCount() const { return m_vItems.size(); }
    // Inner id -1 matches any inner id. -1 when absent.
    virtual int FindItemIndex(qint64 nId, qint64 nInnerId) const;
    virtual CItem* FindItem(qint64 nId, qint64 nInnerId) const;
    // Type -1: every item.
    virtual QVector<CItem*> GetItems(qint64 nType) const;
    virtual QVector<qint64> GetItemIds(qint64 nType) const;
    // Creates one item of the type and inserts it at nPosition (-1 appends);
    // nItemId -1 takes NewItemId(). Returns the item id, -1 for an unknown type.
    virtual qint64 CreateItem(qint64 nType, qint64 nSubType, bool bCreateSelectables, qint64 nPosition,
                              qint64 nItemId, qint64 nInnerId) = 0;
    // Remove and delete items; the remaining items drop their references.
    virtual void RemoveItems(qint64 nType);
    virtual void RemoveItem(qint64 nId, qint64 nInnerId);
    // Builds the items' main selectables in a view (-1: every view showing
    // the simulation).
    virtual void UpdateViewItems(qint64 nViewId, qint64 nSourceViewId);

protected:
    // Inserts a created item (position -1 appends) and gives it its ids.
    void InsertItem(CItem* pItem, qint64 nPosition, qint64 nItemId, qint64 nInnerId);

    qint64 m_nId = -1;
    qint64 m_nModuleId;
    QVector<CItem*> m_vItems; // owned
};

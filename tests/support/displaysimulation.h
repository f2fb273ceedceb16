#pragma once
// A simulation for tests of the commands on a selection: its view state is
// the display state of its selectables in that view, so that a display
// change is an undo step as in the module simulations; its items keep the
// transform they are given, and it deletes the top-level items of a view's
// selection.
#include "core/item.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "support/testsimulation.h"

#include <QDataStream>

class CTransformItem : public CItem
{
public:
    // With the flag the transform applies after the current one, as the
    // blocks and zones do; without it, it replaces the current one.
    void SetTransform(const STransform& sTransform, bool bFlag) override
    {
        const DMatrix4x4 dMatrix =
            bFlag ? sTransform.m_dMatrix * GetMatrix("Grid.Transform", DMatrix4x4()) : sTransform.m_dMatrix;
        SetMatrix("Grid.Transform", dMatrix, DMatrix4x4());
        CItem::SetTransform(sTransform, bFlag);
    }
};

class CDisplaySimulation : public CTestSimulation
{
public:
    CItem* NewItem() const override { return new CTransformItem; }

    QByteArray SaveViewState(qint64 nViewId) override
    {
        QByteArray qData;
        QDataStream s(&qData, QIODevice::WriteOnly);
        for (ISelectable* p : CSelectableManager::Instance()->GetSelectables(nViewId, GetId()))
            s << p->GetId() << p->SaveDrawableStates();
        return qData;
    }
    bool RestoreViewState(const QByteArray& qState, qint64 nViewId, double dVersion) override
    {
        QDataStream s(qState);
        while (!s.atEnd()) {
            qint64 nId = -1;
            QByteArray qStates;
            s >> nId >> qStates;
            if (s.status() != QDataStream::Ok)
                return false;
            if (ISelectable* p = CSelectableManager::Instance()->GetSelectable(nViewId, GetId(), nId))
                p->LoadDrawableStates(qStates, dVersion);
        }
        return true;
    }

    void DeleteSelectedItems(qint64 nViewId) override
    {
        const QList<ISelectable*> qSelection =
            CSelectableManager::Instance()->GetSelectedSelectables(nViewId, GetId(), -1);
        for (qint64 nId : GetSelectedTopLevelItemIds(qSelection))
            RemoveItem(nId, -1);
    }
};

#pragma once
// A world for the docks of derived selectables (surfaces, coordinate
// surfaces, iso-surfaces, extreme points): the selectable world with a
// simulation whose undo state holds what those docks edit structurally
// (surface placement, cut items, iso subjects, extreme subjects) and each
// selectable's display state, so that undo counts tell which edits were
// bracketed; docks wired to the selectable manager as the main window wires
// them; item-panel drag payloads; and variables with a fixed value range.
#include "analysis/planeintersector.h"
#include "mainwindow/dockwidget.h"
#include "mainwindow/itempaneldrag.h"
#include "render/selectable/coordinatesurfaceselectable.h"
#include "render/selectable/extremepointselectable.h"
#include "render/selectable/isosurfaceselectable.h"
#include "render/selectable/surfaceselectable.h"
#include "solution/variable.h"
#include "solution/variablemanager.h"
#include "support/selectableworld.h"
#include "support/testselectable.h"

#include <QDataStream>
#include <QMimeData>

#include <memory>

class CDerivedStateSimulation : public CTestSimulation
{
public:
    explicit CDerivedStateSimulation(int nModuleId = 0) : CTestSimulation(nModuleId) {}
    QByteArray SaveViewState(qint64 nViewId) override
    {
        QByteArray qData;
        QDataStream s(&qData, QIODevice::WriteOnly);
        for (ISelectable* p : CSelectableManager::Instance()->GetSelectables(nViewId, GetId())) {
            s << p->GetId() << p->SaveDrawableStates();
            if (auto* q = dynamic_cast<CSurfaceSelectable*>(p))
                s << qint32(q->GetDirection()) << q->GetPositionIJK().i << q->GetPositionIJK().j
                  << q->GetPositionIJK().k << q->GetRangeMinIJK().i << q->GetRangeMinIJK().j << q->GetRangeMinIJK().k
                  << q->GetRangeMaxIJK().i << q->GetRangeMaxIJK().j << q->GetRangeMaxIJK().k
                  << q->IsDisplayOnNodes();
            if (auto* q = dynamic_cast<CCoordinateSurfaceSelectable*>(p))
                s << q->GetPlaneIntersector()->GetItems();
            if (auto* q = dynamic_cast<CISOSurfaceSelectable*>(p))
                s << q->GetSubjectItemIds();
            if (auto* q = dynamic_cast<CExtremePointSelectable*>(p))
                s << q->GetSubjects();
        }
        return qData;
    }
};

// A variable whose values over the simulation span a fixed range.
class CRangeVariable : public IVariable
{
public:
    CRangeVariable(qint64 nOwner, const QString& sName, double dMin, double dMax)
        : IVariable(nOwner, true), m_dMin(dMin), m_dMax(dMax)
    {
        SetName(sName);
    }
    SValueRange GetValueRange(qint64, qint64, qint64) override { return SValueRange(m_dMin, m_dMax); }
    double m_dMin;
    double m_dMax;
};

// A subject of extreme points with a fixed result.
class CExtremeSubject : public CTestSelectable
{
public:
    CExtremeSubject(qint64 nSimulationId, qint64 nViewId, double dMin, double dMax)
        : CTestSelectable(128, nSimulationId, nViewId), m_dMin(dMin), m_dMax(dMax)
    {
        SetCanCalculateScalarExtreme(true);
        AddTestDrawable();
    }
    SScalarExtreme CalculateScalarExtreme(qint64) override
    {
        ++m_nComputed;
        SScalarExtreme r(GetId());
        r.minValue = m_dMin;
        r.maxValue = m_dMax;
        r.minPoint = DVector3D(m_dMin, 0, 0);
        r.maxPoint = DVector3D(m_dMax, 0, 0);
        r.minIJK = IVector3D(1, 2, 3);
        r.maxIJK = IVector3D(4, 5, 6);
        return r;
    }
    double m_dMin;
    double m_dMax;
    int m_nComputed = 0;
};

namespace DerivedDocks {

// The selectable manager's signals to the dock, by name, as the main window connects them.
inline void Wire(CDockWidget* pDock)
{
    CSelectableManager* pManager = CSelectableManager::Instance();
    QObject::connect(pManager, SIGNAL(SignalSelectableDeleted(ISelectable*)), pDock,
                     SLOT(SlotSelectableDeleted(ISelectable*)));
    QObject::connect(pManager, SIGNAL(SignalUpdateSelectable(ISelectable*)), pDock,
                     SLOT(SlotSelectableChanged(ISelectable*)));
    QObject::connect(pManager, SIGNAL(SignalSelectableDoubleClicked(ISelectable*)), pDock,
                     SLOT(SlotSelectableDoubleClicked(ISelectable*)));
}

// The item panel's drag bytes; bCut leaves the last list short.
inline QMimeData* Payload(qint64 nTag, qint64 nViewId, qint64 nSimulationId, const QVector<qint64>& qItems,
                          const QVector<qint64>& qMasks, const QVector<qint64>& qSelectables, bool bCut = false)
{
    QByteArray qData;
    {
        QDataStream s(&qData, QIODevice::WriteOnly);
        s << nTag << nViewId << nSimulationId << qItems << qMasks << qSelectables;
    }
    if (bCut)
        qData.chop(4);
    auto* pMime = new QMimeData;
    pMime->setData(ItemPanelDragFormat(), qData);
    return pMime;
}

// The panel's payload of the given selectables of one view and simulation.
inline QMimeData* PanelPayload(qint64 nViewId, qint64 nSimulationId, const QList<ISelectable*>& qSelectables)
{
    QVector<qint64> qItems, qMasks, qIds;
    for (ISelectable* p : qSelectables) {
        qItems << p->GetItemId();
        qMasks << p->GetMask();
        qIds << p->GetId();
    }
    return Payload(-1, nViewId, nSimulationId, qItems, qMasks, qIds);
}

} // namespace DerivedDocks

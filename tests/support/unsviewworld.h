#pragma once
// A small scene of an unstructured simulation (Tirsa or Grusk) in a view for
// the tests of its selection operations and display state: two blocks
// ("wing" and "tail") with a wall BC (1) and a farfield BC (2) each, the
// selectables they make, and helpers to make and find derived selectables.
// The views are stand-ins: display files see views 1 and 2, whose camera is
// a fixed object.
#include "analysis/planeintersector.h"
#include "core/item.h"
#include "render/drawable/drawable.h"
#include "render/selectable/coordinatesurfaceselectable.h"
#include "render/selectable/extremepointselectable.h"
#include "render/selectable/isosurfaceselectable.h"
#include "render/selectable/selectablemanager.h"
#include "render/selectable/streamlineselectable.h"
#include "simulation/displaystatefile.h"
#include "simulation/simulationmanager.h"
#include "simulation/unstructured/unsblock.h"
#include "simulation/unstructured/unssimulation.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

namespace UnsViewWorld {

constexpr qint64 ViewA = 1;
constexpr qint64 ViewB = 2;

inline CSelectableManager* Selectables()
{
    return CSelectableManager::Instance();
}

inline void FlushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Display files reach views A and B through these stand-ins; the camera read
// last is kept in *pCameraRead.
inline void InstallViews(QJsonObject* pCameraRead)
{
    SDisplayViewHooks sViews;
    sViews.fnHasView = [](qint64 nView) { return nView == ViewA || nView == ViewB; };
    sViews.fnWriteViewState = [](qint64) { return QJsonObject{{"rotationPoint", QJsonArray{1, 2, 3}}}; };
    sViews.fnReadViewState = [pCameraRead](qint64, const QJsonObject& q) { *pCameraRead = q; };
    sViews.fnRestoreLegacyViewState = [](qint64, const QByteArray&) {};
    CDisplayStateFile::SetViewHooks(sViews);
}

// A simulation of the class in view A with the two blocks.
template <class TSimulation>
TSimulation* NewScene(qint64 nView = ViewA)
{
    auto* p = new TSimulation;
    CSimulationManager::Instance()->AddSimulation(p, nView);
    for (const char* szName : {"wing", "tail"}) {
        const qint64 nId = p->CreateItem(0, 0, true, -1, -1, 0);
        auto* pBlock = dynamic_cast<CUnsBlock*>(p->FindItem(nId, -1));
        pBlock->SetText(0, szName);
        pBlock->AddBC("wall", 0, true);
        pBlock->AddBC("far", 1, true);
    }
    return p;
}

inline CUnsBlock* Block(const ISimulation* p, int n)
{
    return dynamic_cast<CUnsBlock*>(p->GetItems(0).value(n));
}

inline ISelectable* BlockSelectable(const ISimulation* p, int n, qint64 nView = ViewA)
{
    return Block(p, n)->GetMainSelectable(nView);
}

inline ISelectable* BCSelectable(const ISimulation* p, int n, qint64 nIndex, qint64 nView = ViewA)
{
    return Block(p, n)->GetBCSelectables(nView, nIndex).value(0);
}

inline QList<ISelectable*> OfMask(const ISimulation* p, qint64 nMask, qint64 nView = ViewA)
{
    return Selectables()->GetSelectablesByMask(nView, p->GetId(), nMask, false);
}

template <class T>
T* Find(const ISimulation* p, qint64 nId, qint64 nView = ViewA)
{
    return dynamic_cast<T*>(Selectables()->GetSelectable(nView, p->GetId(), nId));
}

// A coordinate surface of the view with its plane and range.
inline CCoordinateSurfaceSelectable* Cut(CUnsSimulation* p, qint64 nView, const DVector3D& dNormal, double dValue,
                                         const QPointF& qRange)
{
    auto* pSurface = Find<CCoordinateSurfaceSelectable>(p, p->CreateCoordinateSurface(nView, false), nView);
    pSurface->GetPlaneIntersector()->SetPlane(dNormal, dValue);
    pSurface->GetPlaneIntersector()->SetStoredRange(qRange);
    return pSurface;
}

// The planes of the view's coordinate surfaces: normal x, y, z, value,
// range minimum, maximum.
inline QVector<QVector<double>> Planes(const ISimulation* p, qint64 nView = ViewA)
{
    QVector<QVector<double>> q;
    for (ISelectable* s : OfMask(p, 4, nView)) {
        const CPlaneIntersector* i = dynamic_cast<CCoordinateSurfaceSelectable*>(s)->GetPlaneIntersector();
        q.append({i->GetNormal().x, i->GetNormal().y, i->GetNormal().z, i->GetValue(), i->GetStoredRange().x(),
                  i->GetStoredRange().y()});
    }
    return q;
}

// The subject item names of the view's ISO surfaces.
inline QVector<QStringList> IsoSubjects(const ISimulation* p, qint64 nView = ViewA)
{
    QVector<QStringList> q;
    for (ISelectable* s : OfMask(p, 8, nView)) {
        QStringList qNames;
        for (qint64 nId : dynamic_cast<CISOSurfaceSelectable*>(s)->GetSubjectItemIds())
            if (const CItem* pItem = p->FindItem(nId, -1))
                qNames << pItem->GetText(0);
        q.append(qNames);
    }
    return q;
}

// What a selectable's drawables show: visibility, display type, the drawing
// flags, colour and line width. (Their saved bytes also hold the legend's
// own drawable id, which differs between any two drawables.)
inline QStringList DrawableLooks(const ISelectable* s)
{
    QStringList q;
    for (const IDrawable* d : s->GetDrawables(false))
        q << QString("%1 %2 %3%4%5%6%7%8 %9 %10")
                 .arg(d->IsVisible())
                 .arg(d->GetDisplayType())
                 .arg(d->IsDrawWireframe())
                 .arg(d->IsDrawShaded())
                 .arg(d->IsDrawNodes())
                 .arg(d->IsDrawOutlines())
                 .arg(d->IsDrawContours())
                 .arg(d->IsDrawVectors())
                 .arg(d->GetShadeColor().name(QColor::HexArgb))
                 .arg(d->GetLineThickness());
    return q;
}

// The drawable looks of the view's selectables of a mask, in order.
inline QVector<QStringList> DrawableStates(const ISimulation* p, qint64 nMask, qint64 nView = ViewA)
{
    QVector<QStringList> q;
    for (ISelectable* s : OfMask(p, nMask, nView))
        q.append(DrawableLooks(s));
    return q;
}

inline QByteArray ReadAll(const QString& sPath)
{
    QFile q(sPath);
    return q.open(QIODevice::ReadOnly) ? q.readAll() : QByteArray();
}

inline bool WriteAll(const QString& sPath, const QByteArray& qBytes)
{
    QFile q(sPath);
    return q.open(QIODevice::WriteOnly | QIODevice::Truncate) && q.write(qBytes) == qBytes.size();
}

} // namespace UnsViewWorld

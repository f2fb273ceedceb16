/*
 * Shows ready-made sets of cells or polygons as one selectable each, with texts that name the
 * owner item, the number of parts and an optional detail. The lists are handed to a drawable in
 * the constructor and are read back from it for counts and clones. Registration comes last in both
 * constructors, so a clone is already known to the manager when FinishPackClone gives it the
 * detail and the drawable states.
 */
#include "render/selectable/packselectable.h"

#include "core/item.h"
#include "core/preferences.h"
#include "render/drawable/cellpackdrawable.h"
#include "render/drawable/polygonpackdrawable.h"
#include "render/selectable/itemselectable.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/moduleinterface.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"

namespace {

// The owner item and the module of its simulation; false when any of the
// simulation, the item or the module is missing.
bool FindPackOwner(qint64 nSimulationId, qint64 nItemId, const CItem*& pItem, const IModuleInterface*& pModule)
{
    // Both outputs count only when the answer is true: on false one of them may be set and the
    // other null, or neither touched.
    const ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(nSimulationId);
    if (!pSimulation)
        return false;
    pItem = pSimulation->FindItem(nItemId, -1);
    pModule = CModuleInterface::FindModuleById(CModuleInterface::GetModuleList(), pSimulation->GetModuleId());
    return pItem && pModule;
}

double PackLineThickness()
{
    // The trip through float leaves a thickness that float can hold, such as 2.0, as it is, and
    // rounds others: 0.1 comes back as about 0.1000000015.
    return double(float(CPreferences::Instance().GetDouble("Display.LineThickness", 2.0)));
}

QString PackDetail(const ISelectable& qPack)
{
    return qPack.GetString("StatusbarDetail", QString());
}

// Column 0 names the owner item, column 1 is the count text, a blank and
// the detail; any other column is a blank.
QString PackColumnText(const ISelectable& qPack, int nColumn, const QString& sCount)
{
    if (nColumn == 0)
        return FormatItemDescription(qPack.GetSimulationId(), qPack.GetItemId(), 0, qPack.GetColumnCount());
    // Without a detail the blank stays at the end: a count of 12 gives "12 ".
    if (nColumn == 1)
        return QString("%1 %2").arg(sCount, PackDetail(qPack));
    return QString(" ");
}

// A copy made by the constructor (and so already announced) takes the
// detail and the drawable states of its original.
void FinishPackClone(const ISelectable& qOriginal, ISelectable* pClone)
{
    pClone->SetString("StatusbarDetail", PackDetail(qOriginal), QString());
    // The states are matched to drawables by position, so the clone's constructor has to have made
    // its drawable already; they are refused if the numbers of drawables differ.
    pClone->LoadDrawableStates(qOriginal.SaveDrawableStates(), 1.7);
}

} // namespace

// ------------------------------------------------------------------ cell pack

CCellPackSelectable::CCellPackSelectable(qint64 nMask, qint64 nSimulationId, qint64 nViewId, qint64 nItemId,
                                         const QVector<IVector3D>& qCells, qint64 nCount, const QString& sDetail)
    : CSelectable(nMask, nSimulationId, nViewId, nItemId, false)
{
    SetColumnCount(2);
    // With five cells, a count of 3 keeps the first three, 0 keeps none, and -1, 5 or 9 takes the
    // whole list. Below the list's size the count also fits the int that mid takes.
    const bool bAll = nCount < 0 || nCount >= qCells.size();
    m_pDrawable = new CCellPackDrawable(bAll ? qCells : qCells.mid(0, int(nCount)), nSimulationId, nViewId, nItemId);
    AddDrawable(m_pDrawable);
    SetString("StatusbarDetail", sDetail, QString());
    // Last, so that the manager gets the selectable with its drawable, columns and detail in
    // place.
    CSelectableManager::Instance()->RegisterSelectable(this);
}

CCellPackSelectable::~CCellPackSelectable()
{
    // The drawable list owns the drawable.
    m_pDrawable = nullptr;
}

qint64 CCellPackSelectable::GetCellCount() const
{
    return m_pDrawable ? m_pDrawable->GetCellCount() : 0;
}

QString CCellPackSelectable::GetStatusbarString() const
{
    const CItem* pItem = nullptr;
    const IModuleInterface* pModule = nullptr;
    if (!FindPackOwner(OwnSimulationId(), OwnItemId(), pItem, pModule))
        return QString();
    // A mask text "Cells", type "Zone", item "Blk-1", detail "bad" and 12 cells give "Cells: Zone
    // Blk-1 bad[12]".
    return QString("%1: %2 %3 %4[%5]")
        .arg(pModule->GetItemTypeText(GetMask()), pModule->GetItemTypeName(pItem->GetType()),
             pItem->GetDisplayText(), PackDetail(*this), QString::number(GetCellCount()));
}

QString CCellPackSelectable::GetColumnText(int nColumn) const
{
    return PackColumnText(*this, nColumn, QString::number(GetCellCount()));
}

ISelectable* CCellPackSelectable::Clone(qint64 nViewId, qint64 nItemId) const
{
    // The drawable's list is already cut to the count, so -1 takes all of it; the empty detail is
    // filled in by FinishPackClone.
    auto* pClone = new CCellPackSelectable(GetMask(), OwnSimulationId(), nViewId, nItemId, m_pDrawable->GetCells(), -1,
                                           QString());
    FinishPackClone(*this, pClone);
    return pClone;
}

// ------------------------------------------------------------------ polygon pack

CPolygonPackSelectable::CPolygonPackSelectable(qint64 nMask, qint64 nSimulationId, qint64 nViewId, qint64 nItemId,
                                               const QVector<QVector<DVector3D>>& qPolygons,
                                               const QVector<QVector<qint64>>& qPieces, const QStringList& qTexts)
    : CSelectable(nMask, nSimulationId, nViewId, nItemId, false)
{
    SetColumnCount(2);
    m_pDrawable = new CPolygonPackDrawable(qPolygons, qPieces, qTexts, nSimulationId, nViewId, nItemId);
    AddDrawable(m_pDrawable);
    m_pDrawable->SetWireframeColor(QColor(Qt::gray));
    m_pDrawable->SetShadeColor(QColor(Qt::gray));
    m_pDrawable->SetLineThickness(PackLineThickness());
    CSelectableManager::Instance()->RegisterSelectable(this);
}

CPolygonPackSelectable::~CPolygonPackSelectable()
{
    m_pDrawable = nullptr;
}

qint64 CPolygonPackSelectable::GetPolygonCount() const
{
    return m_pDrawable ? m_pDrawable->GetPolygonCount() : 0;
}

QString CPolygonPackSelectable::GetStatusbarString() const
{
    const CItem* pItem = nullptr;
    const IModuleInterface* pModule = nullptr;
    if (!FindPackOwner(OwnSimulationId(), OwnItemId(), pItem, pModule))
        return QString();
    return QString("Polygons: %1 %2 %3[%4]")
        .arg(pModule->GetItemTypeName(pItem->GetType()), pItem->GetDisplayText(), PackDetail(*this),
             QString::number(GetPolygonCount()));
}

QString CPolygonPackSelectable::GetColumnText(int nColumn) const
{
    // With 12 polygons and the detail "wall", column 1 reads "12 Polygons wall".
    return PackColumnText(*this, nColumn, QString("%1 Polygons").arg(GetPolygonCount()));
}

ISelectable* CPolygonPackSelectable::Clone(qint64 nViewId, qint64 nItemId) const
{
    // The lists are read back from the drawable, the only place this class keeps them.
    auto* pClone = new CPolygonPackSelectable(GetMask(), OwnSimulationId(), nViewId, nItemId, m_pDrawable->GetPolygons(),
                                              m_pDrawable->GetTriangulations(), m_pDrawable->GetLabels());
    FinishPackClone(*this, pClone);
    return pClone;
}

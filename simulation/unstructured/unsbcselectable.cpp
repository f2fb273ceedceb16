/*
 * Represents one boundary condition of an item as a selectable object with a status text, two
 * columns, a plane cut and data for finding it again. It keeps only the BC index and looks up name
 * and type in the item on each request, so edits show without an update here. The index counts
 * from 1, while the grid's face sets count from 0. EncodeItemData and MatchesItemData form a pair
 * and must agree on the order and types of the streamed fields.
 */
#include "simulation/unstructured/unsbcselectable.h"

#include "core/item.h"
#include "grid/grid.h"
#include "grid/planecut.h"
#include "grid/unstructuredgrid.h"
#include "render/drawable/unsbcdrawable.h"
#include "render/selectable/dataref.h"
#include "render/selectable/selectableservices.h"
#include "simulation/simulationmanager.h"

#include <QDataStream>

CUnsBCSelectable::CUnsBCSelectable(qint64 nMask, qint64 nSimulationId, qint64 nViewId, qint64 nItemId,
                                   qint64 nBCIndex)
    : CSelectable(nMask, nSimulationId, nViewId, nItemId, false)
    , m_nBCIndex(nBCIndex)
{
    // Column 0 is the name and column 1 the type; GetColumnText checks its argument against this
    // count.
    SetColumnCount(2);
}

CUnsBCSelectable::~CUnsBCSelectable() = default;

void CUnsBCSelectable::AddBCDrawable(qint64 nMask)
{
    const CItem* pItem = CSimulationManager::Instance()->FindItem(OwnSimulationId(), OwnItemId());
    // The drawable receives the name as it is at this moment, an empty one when the item is not
    // found. LookUp, in contrast, reads it anew each time.
    const QString sName = pItem ? pItem->GetString(QString("BC.%1.Name").arg(m_nBCIndex), QString()) : QString();
    auto* pDrawable = new CUnsBCDrawable(OwnSimulationId(), OwnViewId(), OwnItemId(), sName);
    pDrawable->SetSelectable(this);
    pDrawable->SetDisplayType(1);
    AddDrawable(pDrawable);
    SetMask(nMask);
    SetCanCalculatePlaneIntersection(true);
    SetMainSelectable(true);
}

bool CUnsBCSelectable::LookUp(QString& sName, QString& sType) const
{
    const CItem* pItem = CSimulationManager::Instance()->FindItem(OwnSimulationId(), OwnItemId());
    if (!pItem)
        return false;
    // For index 3 the keys are "BC.3.Name" and "BC.3.BCType". When the item is gone, false is
    // returned and neither output is touched.
    const QString sKey = QString("BC.%1.").arg(m_nBCIndex);
    sName = pItem->GetString(sKey + "Name", QString());
    sType = GetBCTypeText(pItem->GetInt(sKey + "BCType", 0));
    return true;
}

QString CUnsBCSelectable::GetStatusbarString() const
{
    QString sName, sType;
    if (!LookUp(sName, sType))
        return QString();
    // Both texts are put in by one arg call, so a name that contains "%2" is not expanded again.
    return QString("Face %1 [%2]").arg(sName, sType);
}

QString CUnsBCSelectable::GetColumnText(int nColumn) const
{
    QString sName, sType;
    // The column is tested first, so a bad one costs no item lookup.
    if (nColumn < 0 || nColumn >= GetColumnCount() || !LookUp(sName, sType))
        return QString();
    return nColumn == 0 ? sName : sType;
}

void CUnsBCSelectable::CalculatePlaneIntersection(const double dPlane[4], QVector<DVector3D>& qPoints,
                                                  QVector<IVector3D>& qNodesA, QVector<IVector3D>& qNodesB,
                                                  QVector<double>& qWeights, double dTime,
                                                  QVector<IVector3D>& qTriangles, QVector<QVector<qint64>>& qChains,
                                                  QVector<qint64>& qLineIndices)
{
    CGridRef qGrid(SelectableServices().GetGridPack(OwnSimulationId(), OwnItemId(), dTime));
    if (!qGrid)
        return;
    // Only an unstructured grid has the patch faces used below. For any other grid, as for a
    // missing one, the output lists stay as the caller passed them.
    auto* pGrid = dynamic_cast<CUnstructuredGrid*>(qGrid->GetStorageGrid());
    if (!pGrid)
        return;
    const QVector<QVector<QVector<qint64>>>& qFaceSets = pGrid->GetPatchFaces(true);
    // A BC beyond the grid's face sets (a grid that changed) has no faces.
    if (m_nBCIndex < 1 || m_nBCIndex > qFaceSets.size())
        return;
    SPlaneCutResult sCut;
    // BC 1 uses face set 0, which is why the check above rejects an index below 1.
    const qint64 nCut = pGrid->IntersectFacesWithPlane(dPlane, qFaceSets[int(m_nBCIndex - 1)], sCut, qGrid.Get());
    // The returned count is limited to the range from 0 to the number of points present: -1 gives
    // 0, and 12 with 10 points gives 10. The four point lists are then cut to this one length so
    // that they stay parallel.
    const int nPoints = int(qMax<qint64>(0, qMin<qint64>(nCut, sCut.m_qPoints.size())));
    qPoints = sCut.m_qPoints.mid(0, nPoints);
    qNodesA = sCut.m_qFirstNodes.mid(0, nPoints);
    qNodesB = sCut.m_qSecondNodes.mid(0, nPoints);
    qWeights = sCut.m_qWeights.mid(0, nPoints);
    qTriangles += sCut.m_qTriangles;
    qChains += sCut.m_qPolygons;
    if (nPoints == 0)
        qLineIndices.clear();
}

QByteArray CUnsBCSelectable::EncodeItemData() const
{
    QByteArray qData;
    QDataStream s(&qData, QIODevice::WriteOnly);
    // The tag comes first so that the reader can tell this layout from the base class's own data.
    // The name is stored beside the index because the index alone can change its meaning when BCs
    // are renumbered.
    s << QByteArrayLiteral("UnsBC") << CSelectable::EncodeItemData() << m_nBCIndex << GetColumnText(0);
    return qData;
}

bool CUnsBCSelectable::MatchesItemData(const QByteArray& qData) const
{
    QDataStream s(qData);
    QByteArray qTag, qBase;
    qint64 nIndex = -1;
    QString sName;
    s >> qTag >> qBase >> nIndex >> sName;
    // Data that ends early or has another tag is not in this layout, so the base class judges the
    // original bytes.
    if (s.status() != QDataStream::Ok || qTag != "UnsBC")
        return CSelectable::MatchesItemData(qData);
    if (!CSelectable::MatchesItemData(qBase))
        return false;
    const QString sOwn = GetColumnText(0);
    // When both names are known they decide alone: data for "inlet" at index 2 matches a BC
    // "inlet" at index 3, but not a BC "outlet" at index 2. The index counts only when one of the
    // names is empty.
    return !sName.isEmpty() && !sOwn.isEmpty() ? sName == sOwn : nIndex == m_nBCIndex;
}

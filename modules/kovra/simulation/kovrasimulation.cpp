/*
 * Keeps one solver case consistent while it is stored, restored, recognised and edited. Its data
 * block has two parts, the base block with the items and the solver settings; both are decoded
 * before the case changes, and the index ranges are then clamped to the grids. The solver settings
 * name items by id, so the removal functions also drop the references to items that go. Identity
 * records are written and read in one fixed field order. The small functions at the end hold the
 * counters, the written-item list and the first fault that an input export shares with its item
 * writers.
 */
#include "modules/kovra/simulation/kovrasimulation.h"

#include "simulation/datafileplace.h"

#include "core/packrelease.h"
#include "core/preferences.h"
#include "core/userprompt.h"
#include "modules/kovra/zones/body.h"
#include "modules/kovra/phantoms/forcing.h"
#include "modules/kovra/phantoms/formation.h"
#include "modules/kovra/phantoms/integrator.h"
#include "modules/kovra/simulation/kovradatablock.h"
#include "modules/kovra/results/logitem.h"
#include "modules/kovra/phantoms/phantom.h"
#include "modules/kovra/zones/vertex.h"
#include "modules/kovra/zones/zone.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/gridissues.h"
#include "simulation/loadprogress.h"

#include <QCoreApplication>
#include <QDataStream>

namespace {

// Lets code outside the class use its translation context; a text without a translation comes back
// unchanged.
QString TrKovraSimulation(const char* szText)
{
    return QCoreApplication::translate("CKovraSimulation", szText);
}

} // namespace

CKovraSimulation::CKovraSimulation()
    : ISimulation(ModuleId)
{
    m_qSolver.SetDefaults();
    // One counter per item kind, indexed by the kind itself; GetItemNumber and SetItemNumber check
    // kinds against this size.
    m_qItemNumbers = QVector<qint64>(ItemKindCount, 0);
    SetName(QStringLiteral("KOVRA"));
    m_nBatch = 0;
    SetForceDirections(DVector3D(1, 0, 0), DVector3D(0, 1, 0), DVector3D(0, 0, 1));
    // The preference is read at construction and kept as a setting of the case itself.
    SetString("Run.SolverPath", CPreferences::Instance().GetString("Kovra.DefaultKovraExec", QString()), QString());
}

CKovraSimulation::~CKovraSimulation()
{
    // Deletions left to the event loop (see DefersItemDeletion) are finished while the members of
    // the simulation still exist.
    FinishItemDeletions();
    const QVector<CItem*> qItems = m_vItems;
    // The list is emptied before the deletes, so an item's destructor that looks through it meets
    // no half-deleted neighbours.
    m_vItems.clear();
    // Last first, as their grid records and selectables stand at the ends
    // of the managers' lists; their values are freed by a worker.
    const CPackRelease qRelease;
    CPackRelease::Reserve(size_t(qItems.size()));
    for (int i = qItems.size() - 1; i >= 0; --i)
        delete qItems[i];
    // The suggestions are owned apart from the item list, so the loop above does not reach them.
    qDeleteAll(m_vForceOverlapSuggestions);
    m_vForceOverlapSuggestions.clear();
}

// ---------------------------------------------------------------------------
// The data block

QByteArray CKovraSimulation::Serialize() const
{
    if (m_nMode != 0)
        return QByteArray();
    SKovraDataBlock sBlock;
    sBlock.qBase = ISimulation::Serialize();
    sBlock.qSolver = m_qSolver.Serialize();
    return WriteKovraDataBlock(sBlock, m_nId);
}

// Answers whether Serialize would give these bytes now, without putting the whole block together.
// In analysis mode only empty bytes match, as Serialize gives none there.
bool CKovraSimulation::SerializesAs(const QByteArray& qBytes) const
{
    if (m_nMode != 0)
        return qBytes.isEmpty();
    // The data block's two parts, the solver's settings (small) compared
    // first.
    QByteArray qBase;
    QByteArray qSolver;
    if (!SplitSettingsDataBlock(qBytes, qBase, qSolver) || qBase.isNull())
        return false;
    const QByteArray qMadeSolver = m_qSolver.Serialize();
    // QByteArray treats a null and an empty array as equal, so the null state is compared on its
    // own: a block without a solver part differs from one whose part is empty.
    return qSolver.isNull() == qMadeSolver.isNull() && qSolver == qMadeSolver && BaseBlockSerializesAs(qBase);
}

bool CKovraSimulation::Deserialize(QByteArray& qData, double dVersion)
{
    m_sLastError.clear();
    // Both parts must read before anything is replaced.
    SKovraDataBlock sBlock;
    if (!ReadKovraDataBlock(qData, sBlock, m_sLastError))
        return false;
    // Decoded into a local object, so damaged settings are refused while the open case is still
    // untouched.
    CSolver qSolver;
    if (!qSolver.Deserialize(sBlock.qSolver, dVersion)) {
        m_sLastError = TrKovraSimulation("The solver settings are damaged.");
        return false;
    }
    // The first step that changes the case. The solver settings are taken only after it succeeds,
    // so a failed base read leaves the old ones in place.
    if (!ISimulation::Deserialize(sBlock.qBase, dVersion))
        return false;
    // A merged file brings its items only; the open settings stay.
    if (!IsMergeOnLoad())
        TakeSolver(qSolver);

    // Grid issues are settled before the clamping, which measures the ranges against those grids.
    SettleGridIssues(m_nId, false);

    ClampToGrids();
    UpdateViewItems(-1, -1);
    return true;
}

void CKovraSimulation::TakeSolver(const CSolver& qSolver)
{
    m_qSolver = qSolver;
    // Set after the assignment, since settings decoded into a local object were never told which
    // simulation owns them.
    m_qSolver.SetSimulationId(m_nId);
}

void CKovraSimulation::ClampToGrids()
{
    // Window events may run inside the loop; the copy keeps its length and positions fixed
    // meanwhile.
    const QVector<CItem*> qItems = m_vItems;
    for (int n = 0; n < qItems.size(); ++n) {
        // Every zone of a large case is looked at: the window takes its
        // events meanwhile where an open or a restore shows its progress.
        CLoadProgress::Step(m_nId, 0.5, 0.5, n, qItems.size());
        qItems[n]->ClampRangesToGrid();
    }
    m_qSolver.ClampOutputRangesToZone(-1);
}

bool CKovraSimulation::SplitStoredData(const QByteArray& qData, QByteArray& qBase, QByteArray& qOwn) const
{
    return m_nMode == 0 && SplitSettingsDataBlock(qData, qBase, qOwn);
}

QByteArray CKovraSimulation::OwnStoredData() const
{
    return m_qSolver.Serialize();
}

void CKovraSimulation::FinishTakingOut(const QByteArray& qOwn)
{
    // Settings are decoded again only when their bytes differ from the snapshot. If the snapshot
    // cannot be decoded, the present settings stay; the ranges are clamped in either case.
    if (m_qSolver.Serialize() != qOwn) {
        CSolver qSolver;
        QByteArray qBytes = qOwn;
        if (qSolver.Deserialize(qBytes, -1.0))
            TakeSolver(qSolver);
    }
    ClampToGrids();
}

void CKovraSimulation::SetId(qint64 nId)
{
    ISimulation::SetId(nId);
    m_qSolver.SetSimulationId(nId);
}

// ReadKovraIdentity reads these fields back, so order, types and byte order must stay the same in
// both. The module id stands first so that a foreign record is recognised before the rest is read.
QByteArray CKovraSimulation::GetIdentity() const
{
    QByteArray qBytes;
    QDataStream qStream(&qBytes, QIODevice::WriteOnly);
    qStream.setByteOrder(QDataStream::BigEndian);
    qStream << qint64(ModuleId) << GetFileName() << GetString("Directory", QString()) << m_nMode;
    return qBytes;
}

namespace {

// The fields of a Kovra identity record; false for a record of another
// module. What lies past the end of the bytes reads as 0 and as empty texts.
bool ReadKovraIdentity(const QByteArray& qIdentity, qint64 nModuleId, QString& sFile, QString& sDirectory,
                       qint64& nMode)
{
    QDataStream qStream(qIdentity);
    qStream.setByteOrder(QDataStream::BigEndian);
    qint64 nModule = 0;
    nMode = 0;
    qStream >> nModule;
    // The rest of another module's record may have a different layout, so nothing more is read
    // from it; the two texts then keep what the caller had in them.
    if (nModule != nModuleId)
        return false;
    qStream >> sFile >> sDirectory >> nMode;
    return true;
}

} // namespace

bool CKovraSimulation::MatchesIdentity(const QByteArray& qIdentity) const
{
    QString sFile;
    QString sDirectory;
    qint64 nMode = 0;
    if (!ReadKovraIdentity(qIdentity, GetModuleId(), sFile, sDirectory, nMode) || !IsOwnIdentityFileName(sFile))
        return false;
    return nMode == m_nMode &&
           DataFilePlace::SameStoredFile(this, sDirectory, GetString("Directory", QString()),
                                         DataFilePlace::RecordFolders(this, sFile, sDirectory));
}

// Unlike MatchesIdentity, this does not require the record's file name to be that of this
// simulation. The name only helps to locate the folders in which the two directories are compared.
bool CKovraSimulation::MatchesRecordData(const QByteArray& qIdentity) const
{
    // The record's data is its "Directory" (the results folder of an
    // analysis case): two cases that name none are not the same case.
    QString sFile;
    QString sDirectory;
    qint64 nMode = 0;
    return ReadKovraIdentity(qIdentity, GetModuleId(), sFile, sDirectory, nMode) && !sDirectory.isEmpty() &&
           nMode == m_nMode &&
           DataFilePlace::SameStoredFile(this, sDirectory, GetString("Directory", QString()),
                                         DataFilePlace::RecordFolders(this, sFile, sDirectory));
}

bool CKovraSimulation::IsSelectionCompatible(qint64 nViewId) const
{
    CSelectableManager* pManager = CSelectableManager::Instance();
    const QList<ISelectable*> qSelected = pManager->GetSelectedSelectables(nViewId, m_nId, -1);
    if (qSelected.isEmpty())
        return false;
    const QVector<qint64> qMasks = pManager->GetMaskList(qSelected);
    // Faces, solver warning cells, interpolation error cells, used
    // interpolation cells and polygon overlaps are never edited.
    for (qint64 nMask : qMasks)
        if (nMask == 64 || nMask == 16384 || nMask == 32768 || nMask == 65536 || nMask == 131072)
            return false;
    // A single selectable of a kind not refused above can be edited, whatever its mask.
    if (qSelected.size() == 1)
        return true;
    // Several selectables need one common mask out of these three. Two selectables of mask 128
    // pass; one of 128 with one of 256 gives two masks and fails.
    return qMasks.size() == 1 && (qMasks.first() == 128 || qMasks.first() == 256 || qMasks.first() == 512);
}

// ---------------------------------------------------------------------------
// Items

qint64 CKovraSimulation::CreateItem(qint64 nKind, qint64 nShape, bool bCreateSelectables, qint64 nPosition,
                                    qint64 nItemId, qint64 nInnerId)
{
    // Stays null for a kind or phantom shape without a class here, which is refused before the
    // item list is touched.
    CKovraItem* pItem = nullptr;
    switch (nKind) {
    case 0:
        pItem = new CZone;
        break;
    case 1:
        pItem = new CBody;
        break;
    case 8:
        pItem = new CVertex;
        break;
    case CForcing::ItemKind:
        pItem = new CForcing;
        break;
    case CLogItem::ItemKind:
        pItem = new CLogItem;
        break;
    case CFormation::ItemKind:
        pItem = new CFormation;
        break;
    case CIntegrator::ItemKind:
        pItem = new CIntegrator;
        break;
    // Only phantoms use nShape; for the other kinds it is ignored.
    case 3:
        switch (nShape) {
        case CPhantom::Region:
            pItem = new CRegionPhantom;
            break;
        case CPhantom::Ellipse:
            pItem = new CEllipsePhantom;
            break;
        case CPhantom::Ellipsoid:
            pItem = new CEllipsoidPhantom;
            break;
        case CPhantom::Cylinder:
            pItem = new CCylinderPhantom;
            break;
        case CPhantom::Fan:
            pItem = new CFanPhantom;
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
    if (!pItem)
        return -1;
    // The item joins the simulation before its selectable is made, and belongs to the item list
    // from here on.
    InsertItem(pItem, nPosition, nItemId, nInnerId);
    if (bCreateSelectables)
        pItem->CreateMainSelectable(-1);
    return pItem->GetId();
}

void CKovraSimulation::ClearItems()
{
    const QVector<CItem*> qItems = m_vItems;
    m_vItems.clear();
    for (CItem* pItem : qItems) {
        // The id must be read before the item is deleted.
        m_qSolver.RemoveScopeReferences(pItem->GetId());
        delete pItem;
    }
}

void CKovraSimulation::RemoveItems(qint64 nKind)
{
    // The ids are gathered before the base call, because afterwards the items can no longer be
    // asked. Kind -1 takes every item.
    QSet<qint64> qIds;
    for (const CItem* pItem : m_vItems)
        if (nKind == -1 || pItem->GetType() == nKind)
            qIds.insert(pItem->GetId());
    m_qSolver.RemoveScopeReferences(qIds);
    ISimulation::RemoveItems(nKind);
}

QSet<qint64> CKovraSimulation::RemoveItemKeys(const QVector<QPair<qint64, qint64>>& qKeys)
{
    // Here the base call comes first, since its result tells which ids the references must be
    // dropped for.
    const QSet<qint64> qIds = ISimulation::RemoveItemKeys(qKeys);
    m_qSolver.RemoveScopeReferences(qIds);
    return qIds;
}

void CKovraSimulation::RemoveItem(qint64 nId, qint64 nInnerId)
{
    ISimulation::RemoveItem(nId, nInnerId);
    // Items may share an id and differ in the inner id. With (7, 0) and (7, 1) present, removing
    // (7, 0) keeps the solver's references to 7; they go with the last item of that id.
    if (FindItemIndex(nId, -1) == -1)
        m_qSolver.RemoveScopeReferences(nId);
}

// ---------------------------------------------------------------------------
// Fields

qint64 CKovraSimulation::GetItemNumber(int nKind) const
{
    return nKind >= 0 && nKind < m_qItemNumbers.size() ? m_qItemNumbers.at(nKind) : 0;
}

void CKovraSimulation::SetItemNumber(int nKind, qint64 nNumber)
{
    if (nKind >= 0 && nKind < m_qItemNumbers.size())
        m_qItemNumbers[nKind] = nNumber;
}

// With the counter at 3 it returns 3 and leaves 4. A kind outside the table, such as 9, gives 0 on
// each call and stores nothing.
qint64 CKovraSimulation::TakeItemNumber(int nKind)
{
    const qint64 nNumber = GetItemNumber(nKind);
    SetItemNumber(nKind, nNumber + 1);
    return nNumber;
}

bool CKovraSimulation::NoteInputWritten(qint64 nId)
{
    if (!m_bWritingInput)
        return true;
    if (m_qInputWritten.contains(nId))
        return false;
    m_qInputWritten.append(nId);
    return true;
}

void CKovraSimulation::ReportInputFault(const QString& sFault)
{
    // The first fault is kept; later ones are dropped until ClearInputFault is called.
    if (m_sInputFault.isEmpty())
        m_sInputFault = sFault;
}

// The vectors are stored as given, without being normalised or checked for right angles.
void CKovraSimulation::SetForceDirections(const DVector3D& dDrag, const DVector3D& dSide, const DVector3D& dLift)
{
    m_dDragDirection = dDrag;
    m_dSideDirection = dSide;
    m_dLiftDirection = dLift;
}

bool IsAdvanceButtonOn(const CDataPack& qPack, int nIndex)
{
    return qPack.GetBool(QString("AdvanceButton.%1").arg(nIndex), false);
}

void SetAdvanceButtonOn(CDataPack& qPack, int nIndex, bool bOn)
{
    // The default passed here must agree with the one in IsAdvanceButtonOn, as an absent key has
    // to mean off in both. Index 1 uses the key "AdvanceButton.1".
    qPack.SetBool(QString("AdvanceButton.%1").arg(nIndex), bOn, false);
}

/*
 * Keeps an unstructured block's settings as keyed values and ties them to its grid, its BC faces
 * in the views and its part of the solver input file. The grid lives in the grid manager and the
 * faces in the selectable manager, both found by the block's ids, so the keyed values are the
 * source from which either can be set up again. LoadGrid finds the grid file and applies the
 * stored transform. CreateMainSelectable brings the faces of a view in line with the stored BCs,
 * and the state readers then restore the display of faces that exist. WriteUnsSection checks all
 * texts first and then writes head, scale and BC sections in that order.
 */
#include "simulation/unstructured/unsblock.h"

#include "core/inputtext.h"
#include "grid/grid.h"
#include "grid/gridfiletype.h"
#include "grid/gridmanager.h"
#include "modules/tirsa/tirsabcselectable.h"
#include "modules/tirsa/tirsakeywords.h"
#include "modules/tirsa/tirsasimulation.h"
#include "modules/tirsa/tirsasolver.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/blockstore.h"
#include "simulation/datafileplace.h"
#include "simulation/unstructured/unssimulation.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"
#include "simulation/unstructured/unsbcselectable.h"
#include "simulation/unstructured/unsviewstate.h"
#include "solution/solutionmanager.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QTextStream>

#include <cmath>

namespace {

QString UnsBCKey(qint64 nIndex, const char* szName)
{
    return QString("BC.%1.%2").arg(nIndex).arg(QLatin1String(szName));
}

// The folder relative paths are resolved against: the simulation file's
// folder, or the process's current folder while the simulation has no file.
QString UnsSimulationDirectory(const QString& sSimulationFile)
{
    // For "/cases/a/run.sim" this is "/cases/a".
    return sSimulationFile.isEmpty() ? QDir::currentPath() : QFileInfo(sSimulationFile).absolutePath();
}

STransform UnsTransformOf(const DMatrix4x4& dMatrix)
{
    STransform sTransform;
    sTransform.m_dMatrix = dMatrix;
    sTransform.Refresh();
    return sTransform;
}

// The flow-condition parameter set chosen by "FlowConditionEntry": the BC
// parameters read and the keywords written for them.
struct SUnsFlowParameterSet
{
    // The arrays are paired by position: the value of szParameters[n] is written after
    // szKeywords[n], so "Velocity" goes out as "velocity.magnitude". Reordering one array means
    // reordering the other.
    const char* szParameters[3];
    const char* szKeywords[3];
};

const SUnsFlowParameterSet s_sUnsMachSet{{"Mach", "Alpha", "Beta"}, {"mach", "alpha", "beta"}};
const SUnsFlowParameterSet s_sUnsVelocitySet{{"Velocity", "Alpha", "Beta"}, {"velocity.magnitude", "alpha", "beta"}};
const SUnsFlowParameterSet s_sUnsComponentSet{{"Vx", "Vy", "Vz"}, {"u", "v", "w"}};

// Not set counts as 0; otherwise the value truncated toward zero picks 0 the
// Mach set, 1 and 2 the velocity set, 3 the components; nothing else.
const SUnsFlowParameterSet* UnsFlowParameterSet(double dEntry)
{
    // NotSet is tested before truncation, so the marker itself is never read as an entry number.
    if (dEntry == CUnsBlock::NotSet)
        return &s_sUnsMachSet;
    // An entry of 2.9 becomes 2 and picks the velocity set; -0.5 becomes 0 and picks the Mach set;
    // 4 or -1 finds no set, and WriteBCSection then writes no flow condition.
    const double d = std::trunc(dEntry);
    if (d == 0.0)
        return &s_sUnsMachSet;
    if (d == 1.0 || d == 2.0)
        return &s_sUnsVelocitySet;
    if (d == 3.0)
        return &s_sUnsComponentSet;
    return nullptr;
}

} // namespace

CUnsBlock::CUnsBlock()
{
    SetType(0);
    SetSelectableMask(BlockMask);
    SetGridType(2);
    SetText(0, "NONAME");
}

CUnsBlock::~CUnsBlock()
{
    // Grids and solutions are held by the managers under this block's ids, so they have to be
    // dropped here or they would outlive the block.
    CGridManager::Instance()->removeItemGrids(GetSimulationId(), GetId(), GetInnerId());
    CSolutionManager::Instance()->RemoveItemSolutions(GetSimulationId(), GetId(), -1);
}

// ---------------------------------------------------------------------------
// Stored form

QByteArray CUnsBlock::Serialize() const
{
    return BlockStore::Serialize(*this);
}

bool CUnsBlock::Deserialize(QByteArray& qData, double dVersion)
{
    return BlockStore::Deserialize(*this, qData, dVersion);
}

bool CUnsBlock::CopyLinkedDataFrom(const CItem* pOther)
{
    return BlockStore::CopyLinkedData(*this, pOther);
}

QByteArray CUnsBlock::GetLinkKey() const
{
    return BlockStore::GetLinkKey(*this);
}

// ---------------------------------------------------------------------------
// Grid

bool CUnsBlock::HasGrid() const
{
    // A grid that getGrid hands out must be given back with Dispose, even when only its existence
    // was asked for.
    IGrid* pGrid = CGridManager::Instance()->getGrid(GetSimulationId(), GetId(), -1, -1.0);
    if (!pGrid)
        return false;
    pGrid->Dispose();
    return true;
}

bool CUnsBlock::GetGridCounts(qint64& nPoints, qint64& nCells) const
{
    // Without a grid both outputs stay untouched; the two count getters therefore start from 0 and
    // report 0 for a block without one.
    IGrid* pGrid = CGridManager::Instance()->getGrid(GetSimulationId(), GetId(), -1, -1.0);
    if (!pGrid)
        return false;
    nPoints = pGrid->GetPointCount();
    nCells = pGrid->GetCellCount();
    pGrid->Dispose();
    return true;
}

qint64 CUnsBlock::GetPointCount() const
{
    qint64 nPoints = 0, nCells = 0;
    GetGridCounts(nPoints, nCells);
    return nPoints;
}

qint64 CUnsBlock::GetCellCount() const
{
    qint64 nPoints = 0, nCells = 0;
    GetGridCounts(nPoints, nCells);
    return nCells;
}

QByteArray CUnsBlock::GetLinkSignature() const
{
    // An unstructured block describes itself by nothing: its signature stays
    // empty, so all blocks with a grid share one link group.
    return QByteArray();
}

QByteArray CUnsBlock::GetLinkGroup() const
{
    // An empty cache means "not worked out yet". A block without a grid returns the empty value
    // without filling it, so the group is worked out on a later call once a grid is there. A
    // filled cache is returned as it stands.
    if (!m_qLinkGroupCache.isEmpty())
        return m_qLinkGroupCache;
    if (!HasGrid())
        return m_qLinkGroupCache;
    // The stream writes a length before the bytes, so even an empty signature leaves a non-empty
    // cache. That separates a block with a grid from one without.
    QDataStream s(&m_qLinkGroupCache, QIODevice::WriteOnly);
    s << GetLinkSignature();
    return m_qLinkGroupCache;
}

// Tries the stored absolute path, then the relative one, then a search by the stored name. Changed
// paths are only noted in the two flags and stored once a usable file is found, so a failed load
// leaves the stored paths as they were.
void CUnsBlock::LoadGrid()
{
    CGridManager* pGrids = CGridManager::Instance();
    // With the grid already present no file is looked for; only the stored transform is applied
    // again.
    if (IGrid* pGrid = pGrids->getGrid(GetSimulationId(), GetId(), GetInnerId(), -1.0)) {
        pGrid->Dispose();
        pGrids->setItemTransform(GetSimulationId(), GetId(), UnsTransformOf(GetGridTransform()));
        return;
    }
    const ISimulation* pSimulation = GetSimulation();
    const QString sSimulationFile = pSimulation ? pSimulation->GetFileName() : QString();
    const QDir qSimulationDir(UnsSimulationDirectory(sSimulationFile));
    QString sAbsolute = GetString("Grid.AbsoluteFileName", QString());
    QString sRelative = GetString("Grid.RelativeFileName", QString());
    bool bAbsoluteChanged = false;
    bool bRelativeChanged = false;
    // Opened from its file in another folder than the one it was saved in,
    // the case reads the grid that came with it to that folder, even while
    // the one it was copied from is still there.
    // The rule of the case's "Directory": only a grid that lay in the folder
    // the file was saved in follows it, to the same place in the file's
    // folder now; a same-named file elsewhere is not taken.
    if (pSimulation && pSimulation->IsReadingOwnFile() && !sSimulationFile.isEmpty() && !sAbsolute.isEmpty()) {
        const QString sSaved = pSimulation->GetString(CUnsSimulation::SavedFolderKey(), QString());
        const QString sBeside = DataFilePlace::LocateBesideOwnFile(
            sAbsolute, sSaved, qSimulationDir.absolutePath(), QStringList(),
            [](const QString& sPlace) { return QFileInfo(sPlace).isFile(); });
        // Both paths are cleaned before comparing, so "/a/./g" and "/a/g" do not count as a move.
        // The file must also exist, else the stored path stays in use.
        if (QDir::cleanPath(sBeside) != QDir::cleanPath(sAbsolute) && QFileInfo(sBeside).isFile()) {
            // The move is noted before sAbsolute is overwritten, because it needs the old place as
            // well as the new one.
            DataFilePlace::NoteMove(sAbsolute, sBeside, pSimulation);
            sAbsolute = sBeside;
            bAbsoluteChanged = true;
        }
    }
    if (!sAbsolute.isEmpty() && QFileInfo(sAbsolute).isFile()) {
        // The absolute path wins and the relative one follows it: a simulation in "/case" with the
        // grid "/case/grid/a.g" gets "grid/a.g". Without a simulation file there is no folder to
        // relate to, so the stored relative path stays.
        const QString sNew = sSimulationFile.isEmpty() ? sRelative : qSimulationDir.relativeFilePath(sAbsolute);
        bRelativeChanged = sNew != sRelative;
        sRelative = sNew;
    } else {
        // An empty relative path names no file (not the simulation folder).
        const QString sStored = sAbsolute;
        // sStored keeps the old absolute path, which the search below still needs after sAbsolute
        // is replaced.
        sAbsolute = sRelative.isEmpty() ? QString() : qSimulationDir.absoluteFilePath(sRelative);
        bAbsoluteChanged = true;
        // Neither: the file of its name where the case moved to.
        if (!QFileInfo(sAbsolute).isFile() && !(sAbsolute.isEmpty() && sStored.isEmpty())) {
            // The stored absolute path is the preferred start of the search; the path built from
            // the relative name serves only when none was stored.
            const QString sFound = DataFilePlace::LocateFor(pSimulation, sStored.isEmpty() ? sAbsolute : sStored);
            if (QFileInfo(sFound).isFile()) {
                sAbsolute = sFound;
                if (!sSimulationFile.isEmpty()) {
                    sRelative = qSimulationDir.relativeFilePath(sAbsolute);
                    bRelativeChanged = true;
                }
            }
        }
    }
    // A file that exists but whose type comes back as 0 is turned down like a missing one.
    if (sAbsolute.isEmpty() || !QFileInfo(sAbsolute).isFile() || GetGridFileType(sAbsolute, false, true) == 0) {
        SetGridIssue(0);
        return;
    }
    if (bAbsoluteChanged)
        SetString("Grid.AbsoluteFileName", sAbsolute, QString());
    if (bRelativeChanged)
        SetString("Grid.RelativeFileName", sRelative, QString());
    // The transform follows the adding, so the new grid gets the block's stored placement and not
    // just its file coordinates.
    pGrids->addUnstructuredGrid(GetSimulationId(), GetId(), GetInnerId(), sAbsolute, IVector3D(1, 1, 1),
                                IVector3D(1, 1, 1), -1.0);
    pGrids->setItemTransform(GetSimulationId(), GetId(), UnsTransformOf(GetGridTransform()));
}

void CUnsBlock::SetTransform(const STransform& sTransform, bool bCompose)
{
    // When composing, the new matrix stands left of the stored one; swapping the factors would
    // give another placement, since matrix products do not commute.
    const DMatrix4x4 dMatrix = bCompose ? sTransform.m_dMatrix * GetGridTransform() : sTransform.m_dMatrix;
    // The grid manager and the stored value must get the same matrix, because LoadGrid later takes
    // the stored one to place the grid.
    CGridManager::Instance()->setItemTransform(GetSimulationId(), GetId(), UnsTransformOf(dMatrix));
    SetGridTransform(dMatrix);
    // The base class gets the caller's transform and flag, not dMatrix, which already contains the
    // earlier transform when composing.
    CItem::SetTransform(sTransform, bCompose);
}

void CUnsBlock::SetScale(double dScale)
{
    // NotSet is given as the default, so a block without a scale reads back NotSet and
    // WriteScaleLine leaves the line out.
    SetDouble("Grid.Scale", dScale, NotSet);
}

double CUnsBlock::GetScale() const
{
    return GetDouble("Grid.Scale", NotSet);
}

// ---------------------------------------------------------------------------
// Boundary conditions and selectables

QVector<qint64> CUnsBlock::GetBCIndexes() const
{
    return GetPackKeyIds("BC");
}

qint64 CUnsBlock::AddBC(const QString& sName, int nType, bool bCreateSelectables)
{
    const QVector<qint64> qIndexes = GetBCIndexes();
    // Indexes 1, 2, 5 give 6: gaps are not filled. This needs GetBCIndexes in ascending order,
    // since only its last element is looked at.
    const qint64 nIndex = qIndexes.isEmpty() ? 1 : qIndexes.last() + 1;
    SetString(UnsBCKey(nIndex, "Name"), sName, QString());
    SetBCType(nIndex, nType);
    SetInt(UnsBCKey(nIndex, "BCSubType"), 1, 1);
    // A BC with an empty name and only default values would leave no entry
    // behind: its name is then stored explicitly, so the BC exists.
    if (!GetBCIndexes().contains(nIndex))
        SetString(UnsBCKey(nIndex, "Name"), sName, QStringLiteral("\n"));
    // The faces come last because they read name and type from the block; -1 creates one in each
    // view of the simulation.
    if (bCreateSelectables)
        CreateBCSelectable(-1, nIndex);
    return nIndex;
}

void CUnsBlock::SetBCType(qint64 nIndex, int nType)
{
    // The type is stored before the faces are updated, since they read their type text from the
    // block.
    SetInt(UnsBCKey(nIndex, "BCType"), nType, 0);
    CSelectableManager* pManager = CSelectableManager::Instance();
    for (ISelectable* p : GetBCSelectables(-1, nIndex))
        pManager->UpdateSelectable(p);
}

double CUnsBlock::GetBCParameter(qint64 nIndex, const QString& sName) const
{
    return GetDouble(QString("BC.%1.Parameter.%2").arg(nIndex).arg(sName), NotSet);
}

ISelectable* CUnsBlock::NewBCSelectable(qint64 nViewId, qint64 nIndex) const
{
    return new CTirsaBCSelectable(BCMask, GetSimulationId(), nViewId, GetId(), nIndex, true);
}

qint64 CUnsBlock::GetBCIndexOf(const ISelectable* pSelectable) const
{
    // Casting to the shared base class, not the one NewBCSelectable creates, lets any BC
    // selectable of the unstructured solvers give its index.
    const auto* p = dynamic_cast<const CUnsBCSelectable*>(pSelectable);
    return p ? p->GetBCIndex() : -1;
}

QList<ISelectable*> CUnsBlock::GetAllBCSelectables(qint64 nViewId) const
{
    return CSelectableManager::Instance()->GetSelectablesOfItem(nViewId, GetSimulationId(), GetId(), BCMask);
}

QList<ISelectable*> CUnsBlock::GetBCSelectables(qint64 nViewId, qint64 nIndex) const
{
    QList<ISelectable*> qFound;
    for (ISelectable* p : GetAllBCSelectables(nViewId))
        if (GetBCIndexOf(p) == nIndex)
            qFound.append(p);
    return qFound;
}

void CUnsBlock::CreateBCSelectable(qint64 nViewId, qint64 nIndex)
{
    // -1 fans out to the simulation's views. Leaving out -1 inside the loop keeps the call from
    // recursing without end.
    if (nViewId == -1) {
        for (qint64 nView : CSimulationManager::Instance()->GetViewerIdsOfSimulation(GetSimulationId()))
            if (nView != -1)
                CreateBCSelectable(nView, nIndex);
        return;
    }
    // An existing face is reused, so repeated calls do not add a second one for the same BC and
    // view. The parent is set in both cases, which ties older faces to a main selectable created
    // after them.
    const QList<ISelectable*> qExisting = GetBCSelectables(nViewId, nIndex);
    ISelectable* pSelectable = qExisting.isEmpty() ? NewBCSelectable(nViewId, nIndex) : qExisting.first();
    if (ISelectable* pMain = GetMainSelectable(nViewId))
        pSelectable->SetParent(pMain, false);
}

ISelectable* CUnsBlock::GetMainSelectable(qint64 nViewId) const
{
    for (ISelectable* p :
         CSelectableManager::Instance()->GetSelectablesOfItem(nViewId, GetSimulationId(), GetId(), GetSelectableMask()))
        if (p->IsMainSelectable())
            return p;
    return nullptr;
}

void CUnsBlock::CreateMainSelectable(qint64 nViewId)
{
    if (nViewId == -1) {
        for (qint64 nView : CSimulationManager::Instance()->GetViewerIdsOfSimulation(GetSimulationId()))
            if (nView != -1)
                CreateMainSelectable(nView);
        return;
    }
    // The main selectable has to exist before the BC faces are made, because CreateBCSelectable
    // looks it up as their parent.
    CItem::CreateMainSelectable(nViewId);
    if (ISelectable* pMain = GetMainSelectable(nViewId)) {
        pMain->SetCanCalculatePlaneIntersection(true);
        pMain->SetCanCalculateScalarExtreme(true);
        pMain->SetCanCalculateISOSurface(true);
    }
    // The list is taken before faces are added, so the clean-up below looks only at older ones.
    // With faces 1, 2, 3 and stored BCs 1 and 3, faces 1 and 3 are kept and face 2 is
    // unregistered.
    const QList<ISelectable*> qBefore = GetAllBCSelectables(nViewId);
    const QVector<qint64> qIndexes = GetBCIndexes();
    for (qint64 nIndex : qIndexes)
        CreateBCSelectable(nViewId, nIndex);
    CSelectableManager* pManager = CSelectableManager::Instance();
    for (ISelectable* p : qBefore)
        if (!qIndexes.contains(GetBCIndexOf(p)))
            pManager->UnregisterSelectable(p, true);
}

// ---------------------------------------------------------------------------
// Per-view state

QByteArray CUnsBlock::GetViewState(qint64 nViewId) const
{
    if (nViewId == -1)
        return QByteArray();
    QVector<SUnsBCState> qEntries;
    for (const ISelectable* p : GetAllBCSelectables(nViewId))
        qEntries.append({GetBCIndexOf(p), p->SaveDrawableStates()});
    return WriteUnsViewState(qEntries);
}

bool CUnsBlock::SetViewState(qint64 nViewId, const QByteArray& qState)
{
    return SetViewState(qState, nViewId, 1.0);
}

bool CUnsBlock::SetViewState(const QByteArray& qState, qint64 nViewId, double dVersion)
{
    if (nViewId == -1)
        return false;
    // The whole state is read before anything changes.
    QVector<SUnsBCState> qEntries;
    if (!ReadUnsViewState(qState, qEntries))
        return false;

    // qIndexes keeps the order of qEntries, so the position n handed to the loader picks the
    // drawables of the same BC.
    QVector<qint64> qIndexes;
    for (const SUnsBCState& e : qEntries)
        qIndexes << e.nIndex;
    return ApplyBCStates(nViewId, qIndexes, [&](int n, ISelectable* p) {
        return p->LoadDrawableStates(qEntries[n].qDrawables, dVersion);
    });
}

QJsonObject CUnsBlock::WriteDisplayState(qint64 nViewId) const
{
    if (nViewId == -1)
        return QJsonObject();
    QJsonArray qBCs;
    for (const ISelectable* p : GetAllBCSelectables(nViewId)) {
        QJsonObject qBC;
        qBC["bcIndex"] = GetBCIndexOf(p);
        qBC["drawables"] = CSelectable::WriteDrawableStates(p);
        qBCs.append(qBC);
    }
    QJsonObject qState;
    qState["bcs"] = qBCs;
    return qState;
}

bool CUnsBlock::ReadDisplayState(const QJsonObject& qState, qint64 nViewId)
{
    return ReadDisplayState(qState, nViewId, 1.0);
}

bool CUnsBlock::ReadDisplayState(const QJsonObject& qState, qint64 nViewId, double dVersion)
{
    if (nViewId == -1)
        return false;
    // Without a "bcs" array the state says nothing about the BCs.
    if (!qState.value("bcs").isArray())
        return true;
    // Entries without a usable index are left out.
    QVector<qint64> qIndexes;
    // Both vectors grow together, so a skipped entry leaves no gap and n addresses the same BC in
    // each.
    QVector<QJsonArray> qDrawables;
    for (const QJsonValue& qValue : qState.value("bcs").toArray()) {
        const QJsonObject qBC = qValue.toObject();
        // A missing or non-numeric index becomes -1 and is skipped; 2.7 becomes 2. The upper bound
        // lies below the largest qint64, about 9.22e18, so the conversion cannot overflow.
        const double dIndex = std::trunc(qBC.value("bcIndex").toDouble(-1.0));
        if (!(dIndex >= 0.0 && dIndex < 9.0e18))
            continue;
        qIndexes << qint64(dIndex);
        qDrawables << qBC.value("drawables").toArray();
    }
    // An empty "bcs" array differs from a missing one: with no entries to restore, all BC faces of
    // the view are unregistered.
    return ApplyBCStates(nViewId, qIndexes, [&](int n, ISelectable* p) {
        return CSelectable::ReadDrawableStates(p, qDrawables[n], dVersion);
    });
}

// Loads each entry into the first face with its index, then removes the faces no entry named.
// Entries without a face are ignored, and of two entries with the same index the later is loaded
// over the earlier. If a load fails, faces already loaded keep their new state and none is
// removed.
bool CUnsBlock::ApplyBCStates(qint64 nViewId, const QVector<qint64>& qIndexes,
                              const std::function<bool(int, ISelectable*)>& fLoad)
{
    const QList<ISelectable*> qCurrent = GetAllBCSelectables(nViewId);
    QSet<ISelectable*> qRestored;
    for (int n = 0; n < qIndexes.size(); ++n) {
        for (ISelectable* p : qCurrent) {
            if (GetBCIndexOf(p) != qIndexes[n])
                continue;
            if (!fLoad(n, p))
                return false;
            qRestored.insert(p);
            break;
        }
    }
    CSelectableManager* pManager = CSelectableManager::Instance();
    // For faces 1, 2, 3 and entries 1 and 3, face 2 goes. This runs only after every load
    // succeeded, so a bad state does not cost the view its faces.
    for (ISelectable* p : qCurrent)
        if (!qRestored.contains(p))
            pManager->UnregisterSelectable(p, true);
    return true;
}

// ---------------------------------------------------------------------------
// Input-file sections

QString CUnsBlock::GetSectionGridPath() const
{
    const ISimulation* pSimulation = GetSimulation();
    const bool bRemote = pSimulation && pSimulation->GetBool("Run.IsRemoteServer", false);
    // Only the folder of the grid file is used: "/g/wing.grd" gives "/g". A remote run takes the
    // separate remote name, since the input file is then read on another machine.
    const QString sGrid = GetString(bRemote ? "Grid.RemoteFileName" : "Grid.AbsoluteFileName", QString());
    return sGrid.isEmpty() ? QDir::currentPath() : QFileInfo(sGrid).absolutePath();
}

QString CUnsBlock::GetBCKeyword(qint64 nIndex, qint64* pEffectiveSubType) const
{
    const auto* pTirsa = dynamic_cast<const CTirsaSimulation*>(GetSimulation());
    // The fallbacks for another kind of simulation equal the solver's own defaults, 2 and 0, so
    // both cases yield the same keyword when nothing is set.
    const qint64 nRegime = pTirsa ? pTirsa->GetSolver().GetInt("Physical.FlowRegime", 2) : 2;
    const qint64 nWallFunction = pTirsa ? pTirsa->GetSolver().GetInt("Turb.WallFunction", 0) : 0;
    const qint64 nType = GetInt(UnsBCKey(nIndex, "BCType"), 0);
    const qint64 nSubType = GetInt(UnsBCKey(nIndex, "BCSubType"), 1);
    // The effective subtype goes only to callers that ask for it; the keyword lookup below gets
    // the stored subtype together with the regime.
    if (pEffectiveSubType)
        *pEffectiveSubType = GetTirsaEffectiveBCSubType(nType, nSubType, nRegime);
    return GetTirsaBCKeyword(nType, nSubType, nRegime, nWallFunction);
}

QString CUnsBlock::GetBCTypeKeyword(qint64 nIndex) const
{
    return GetBCKeyword(nIndex, nullptr);
}

bool CUnsBlock::FindUnsafeInputText(QString& sWhere) const
{
    sWhere.clear();
    if (!GetSimulation())
        return false;
    const QString sName = GetText(0);
    // The input file is read line by line, so a line break in a name would turn its rest into a
    // line of its own.
    if (HasLineBreak(sName)) {
        sWhere = QString("the name of block %1").arg(GetId());
        return true;
    }
    if (HasLineBreak(GetSectionGridPath())) {
        sWhere = QString("the grid path of block \"%1\"").arg(sName);
        return true;
    }
    for (qint64 nIndex : GetBCIndexes()) {
        // A BC without a keyword is not written by WriteBCSection, so its name cannot spoil the
        // file and is not checked.
        if (!GetBCTypeKeyword(nIndex).isEmpty() && HasLineBreak(GetString(UnsBCKey(nIndex, "Name"), QString()))) {
            sWhere = QString("the name of boundary condition %1 of block \"%2\"").arg(nIndex).arg(sName);
            return true;
        }
    }
    return false;
}

void CUnsBlock::WriteUnsSection(QTextStream& qStream) const
{
    const ISimulation* pSimulation = GetSimulation();
    if (!pSimulation)
        return;
    QString sWhere;
    // The check runs before the first output, so a bad name leaves no half-written section. The
    // failure shows only in the stream's status, which the caller has to test.
    if (FindUnsafeInputText(sWhere)) {
        qStream.setStatus(QTextStream::WriteFailed);
        return;
    }
    WriteUnsSectionHead(qStream);
    if (const auto* pTirsa = dynamic_cast<const CTirsaSimulation*>(pSimulation))
        pTirsa->GetSolver().WriteScopedOutputLines(IVector3D(0, GetId(), 999999), qStream);
    WriteScaleLine(qStream);
    for (qint64 nIndex : GetBCIndexes())
        WriteBCSection(nIndex, qStream);
}

// Block "wing" with its grid in "/my grids" gives "-prefix.starcd /my?grids/wing". Only the folder
// has its spaces replaced; the name is written as it is.
void CUnsBlock::WriteUnsSectionHead(QTextStream& qStream) const
{
    const QString sName = GetText(0);
    qStream << "\n\n"
            << "!%%%%%!\n"
            << "! UNS !\n"
            << "!%%%%%!\n"
            << "--uns\n"
            << "\t-name " << sName << "\n"
            << "\t-prefix.starcd " << QString(GetSectionGridPath()).replace(' ', '?') << '/' << sName << "\n";
}

void CUnsBlock::WriteScaleLine(QTextStream& qStream) const
{
    const double dScale = GetScale();
    if (dScale != NotSet) {
        // One stored factor serves all three axes, so the same number is written three times.
        const QString sScale = FormatInputNumber(dScale);
        qStream << "\t-scale " << sScale << ' ' << sScale << ' ' << sScale << "\n";
    }
}

void CUnsBlock::WriteBCSection(qint64 nIndex, QTextStream& qStream) const
{
    const ISimulation* pSimulation = GetSimulation();
    if (!pSimulation)
        return;
    qint64 nEffective = 0;
    // An empty keyword means the solver has no section for this BC, and nothing at all is written
    // for it.
    const QString sKeyword = GetBCKeyword(nIndex, &nEffective);
    if (sKeyword.isEmpty())
        return;
    const QString sName = GetString(UnsBCKey(nIndex, "Name"), QString());
    // WriteUnsSection has checked this already; the test here covers a call for a single BC and
    // comes before its first output.
    if (HasLineBreak(sName)) {
        qStream.setStatus(QTextStream::WriteFailed);
        return;
    }
    qStream << "--bc\n"
            << "\t-name " << sName << "\n"
            << "\t-type " << sKeyword << "\n";
    if (GetInt(UnsBCKey(nIndex, "BCType"), 0) == 0) {
        // 0 writes "-no.wall.distance", 1 writes "-wall.distance", and 2, also the value when
        // unset, writes no line and leaves the choice to the solver.
        const qint64 nDistance = GetInt(UnsBCKey(nIndex, "IsDistance"), 2);
        if (nDistance != 2)
            qStream << "\t-" << (nDistance == 0 ? "no." : "") << "wall.distance\n";
    }
    if (const SUnsFlowParameterSet* pSet = UnsFlowParameterSet(GetBCParameter(nIndex, "FlowConditionEntry"))) {
        for (int n = 0; n < 3; ++n) {
            // Parameters are left out one by one: entry 3 with Vx 10, Vy unset and Vz 0 writes a
            // "-u" and a "-w" line but no "-v". A 0 is a value, not a missing one.
            const double dValue = GetBCParameter(nIndex, pSet->szParameters[n]);
            if (dValue != NotSet)
                qStream << "\t-" << pSet->szKeywords[n] << ' ' << FormatInputNumber(dValue) << "\n";
        }
    }
    // The effective subtype decides, not the stored one, because the flow regime can change which
    // subtype applies.
    if (nEffective == 12) {
        const double dFlow = GetBCParameter(nIndex, "MassFlowRate");
        if (dFlow != NotSet)
            qStream << "\t-mass.flow " << FormatInputNumber(dFlow) << " \n";
    }
    // These lines come last, so they fall under this BC's "--bc" heading; the next BC starts a new
    // one.
    if (const auto* pTirsa = dynamic_cast<const CTirsaSimulation*>(pSimulation))
        pTirsa->GetSolver().WriteScopedOutputLines(IVector3D(1, GetId(), nIndex), qStream);
}

// How a PLOT3D simulation keeps what each view shows: the view-state record
// of the simulation file, the groups of a display file, the automatic
// display file beside the data and the data files a display file brings.
#include "modules/plot3d/plot3dsimulation.h"

#include "analysis/planeintersector.h"
#include "core/checkeddecode.h"
#include "core/item.h"
#include "core/userprompt.h"
#include "grid/plot3dfileset.h"
#include "modules/plot3d/plot3ddialog.h"
#include "render/selectable/coordinatesurfaceselectable.h"
#include "render/selectable/extremepointselectable.h"
#include "render/selectable/isosurfaceselectable.h"
#include "render/selectable/selectablemanager.h"
#include "render/selectable/streamlineselectable.h"
#include "simulation/block.h"
#include "simulation/blockview.h"
#include "simulation/derivedselectablestate.h"
#include "simulation/datafileplace.h"
#include "simulation/displaystatefile.h"
#include "simulation/simulationmanager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

namespace {

// A value that is missing or not an array gives an empty list, since toArray() then returns an
// empty array. Entries that are not strings are dropped, so ["a.x", 5, "b.x"] gives two names.
QStringList Plot3DStrings(const QJsonValue& qValue)
{
    QStringList q;
    for (const QJsonValue& v : qValue.toArray())
        if (v.isString())
            q << v.toString();
    return q;
}

} // namespace

// Builds the one description that saving, comparing, restoring and both display JSON methods hand
// to CBlockView, so they agree on what a view state holds. The callbacks capture this, so the
// result must not outlive the simulation.
SBlockViewKinds CPlot3DSimulation::GetBlockViewKinds()
{
    SBlockViewKinds s;
    s.nBlockMask = 16;
    // Blocks, surfaces and coordinate surfaces.
    s.nExtremeSubjectMask = 16 | 1 | 2;
    s.sDerived = SDerivedSelectableMasks::ForModule(ModuleId);
    s.sDerived.fnCreate = [this](DerivedSelectableKind_e eKind, qint64 nViewId) -> qint64 {
        switch (eKind) {
        case DerivedCoordinateSurface:
            return CreateCoordinateSurface(nViewId, false);
        case DerivedStreamline:
            return CreateStreamline(nViewId, false);
        case DerivedIsoSurface:
            return CreateIsoSurface(nViewId, false);
        case DerivedExtremePoint:
            return CreateExtremePoint(nViewId, false);
        }
        // Reached only for a kind outside the four cases above; -1 stands for no created item.
        return -1;
    };
    s.fnBlocks = [this]() { return GetBlockItems(); };
    CBlockView::SetBlockHooks<CBlock>(s);
    // The record keeps the streamlines; a range that is empty or reversed
    // (never set) clamps nothing.
    s.bStreamlinesInRecord = true;
    return s;
}

// ---------------------------------------------------------------- record and display object

QByteArray CPlot3DSimulation::SaveViewState(qint64 nViewId)
{
    // The id -1 means no single view: the display state of the simulation itself is returned.
    // IsViewStateEqual makes the same switch, so bytes saved for -1 are compared with their own
    // kind.
    if (nViewId == -1)
        return GetDisplayState();
    return CBlockView::SaveViewState(this, nViewId, GetBlockViewKinds());
}

bool CPlot3DSimulation::IsViewStateEqual(qint64 nViewId, const QByteArray& qState)
{
    if (nViewId == -1)
        return GetDisplayState() == qState;
    return CBlockView::IsViewStateEqual(this, qState, nViewId, GetBlockViewKinds());
}

bool CPlot3DSimulation::RestoreViewState(const QByteArray& qState, qint64 nViewId, double dVersion)
{
    return CBlockView::RestoreViewState(this, qState, nViewId, dVersion, GetBlockViewKinds());
}

QJsonObject CPlot3DSimulation::BuildDisplayJson(qint64 nViewId)
{
    return CBlockView::BuildDisplayJson(this, nViewId, GetBlockViewKinds());
}

bool CPlot3DSimulation::ApplyDisplayJson(const QJsonObject& qDisplay, qint64 nViewId, double dVersion)
{
    return CBlockView::ApplyDisplayJson(this, qDisplay, nViewId, dVersion, GetBlockViewKinds());
}

// ---------------------------------------------------------------- files

QJsonObject CPlot3DSimulation::DataFileOverrides(bool bAlwaysFunctionFiles) const
{
    // The keys are flat names that contain a dot, not nested objects, and ReadDataFromDisplayFile
    // looks them up by the same spelling. Change them in both places.
    QJsonObject o;
    o.insert(QLatin1String("dataFiles.gridFile"), GetGridFile());
    o.insert(QLatin1String("dataFiles.qFile"), GetQFile());
    const QStringList qGrids = GetGridFileList();
    // The list is written only when the single entry cannot hold everything. One grid file gives
    // just gridFile; two give gridFile and gridFiles, and the reader then prefers the list.
    if (qGrids.size() > 1)
        o.insert(QLatin1String("dataFiles.gridFiles"), QJsonArray::fromStringList(qGrids));
    const QStringList qQs = GetQFileList();
    if (qQs.size() > 1)
        o.insert(QLatin1String("dataFiles.qFiles"), QJsonArray::fromStringList(qQs));
    const QStringList qFunctions = GetFunctionFileList();
    // With bAlwaysFunctionFiles an empty array is written too. ApplyRestartDocument needs that
    // after a read, because inserting the empty array replaces function files named by the
    // imported document, while a missing key would leave them.
    if (bAlwaysFunctionFiles || !qFunctions.isEmpty())
        o.insert(QLatin1String("dataFiles.functionFiles"), QJsonArray::fromStringList(qFunctions));
    const QVector<qint64> qIndexes = GetGridFileIndexList();
    if (!qIndexes.isEmpty()) {
        QJsonArray a;
        // JSON numbers are doubles, which hold integers exactly up to 2^53, far beyond a block
        // index.
        for (qint64 n : qIndexes)
            a.append(double(n));
        o.insert(QLatin1String("dataFiles.gridFileIndexList"), a);
    }
    return o;
}

QJsonObject CPlot3DSimulation::GetDisplayFileOverrides() const
{
    return DataFileOverrides(false);
}

bool CPlot3DSimulation::SaveDisplayFile(qint64 nViewId)
{
    return !CDisplayStateFile::WriteAutomaticFile(this, nViewId).isEmpty();
}

bool CPlot3DSimulation::LoadDisplayFile(const QString& sFileName, qint64 nViewId)
{
    return CDisplayStateFile::LoadFile(this, sFileName, nViewId, [this, nViewId](const SDisplayDocument& s) {
        // The data come first because the display is applied to the blocks they create. Only the
        // result of ApplyDisplayJson is returned; the read reports none.
        ReadDataFromDisplayFile(s.qOverrides, s.sPath);
        return ApplyDisplayJson(s.qDisplay, nViewId, s.dVersion);
    });
}

bool CPlot3DSimulation::LoadDisplayFileDialog(qint64 nViewId)
{
    // A one-shot flag, set by ApplyDisplayFileToViews and ApplyRestartDocument. The first call
    // after either of them uses it up and returns false without asking for a file; the next call
    // opens the dialog as usual.
    if (m_bDisplayApplied) {
        m_bDisplayApplied = false;
        return false;
    }
    return CDisplayStateFile::LoadFileDialog(this, nViewId, [this, nViewId](const SDisplayDocument& s) {
        ReadDataFromDisplayFile(s.qOverrides, s.sPath);
        return ApplyDisplayJson(s.qDisplay, nViewId, s.dVersion);
    });
}

void CPlot3DSimulation::ReadDataFromDisplayFile(const QJsonObject& qOverrides, const QString& sDisplayPath)
{
    // Data already in memory are kept, so a display file loaded into a simulation that has its
    // data changes only the display.
    if (m_bDataRead)
        return;
    // A reopened simulation names its files but has read none of them yet:
    // it reads its own files (its function files too, which the display
    // may show) before the display is applied.
    if (!GetGridFile().isEmpty()) {
        // The file names in the overrides are not used on this path, only those the simulation
        // already holds.
        if (!ReloadData())
            UserPrompt()->Critical(CPlot3DSimulation::Tr("Read Data"), m_sReadError);
        return;
    }
    if (!GetGridFileList().isEmpty())
        return;
    // Returns the names under the list key, or the single name when that list is empty, which
    // mirrors how DataFileOverrides writes them. Function files have no single key, hence the null
    // szSingle.
    const auto fnFiles = [&](const char* szList, const char* szSingle) {
        QStringList q = Plot3DStrings(qOverrides.value(QLatin1String(szList)));
        const QString sSingle = szSingle ? qOverrides.value(QLatin1String(szSingle)).toString() : QString();
        if (q.isEmpty() && !sSingle.isEmpty())
            q << sSingle;
        // Beside the display file first: the case may have moved with it.
        const QStringList qFolders = QStringList{QFileInfo(sDisplayPath).absolutePath()} +
                                     DataFilePlace::SearchFolders(this);
        for (QString& s : q) {
            // The stored name is kept before s is overwritten, because NoteFoundDataFile takes
            // both the old name and the located one.
            const QString sStored = s;
            s = DataFilePlace::Locate(s, qFolders);
            NoteFoundDataFile(sStored, s);
        }
        return q;
    };
    const QStringList qGrids = fnFiles("dataFiles.gridFiles", "dataFiles.gridFile");
    const QStringList qQs = fnFiles("dataFiles.qFiles", "dataFiles.qFile");
    const QStringList qFunctions = fnFiles("dataFiles.functionFiles", nullptr);
    // value(0) gives an empty string for an empty list, so a document without grid files and one
    // whose first grid file is gone both stop here, before any dialog is built.
    const QString sGrid = qGrids.value(0);
    if (sGrid.isEmpty() || !QFileInfo(sGrid).isFile())
        return;
    QVector<qint64> qBlocks;
    for (const QJsonValue& v : qOverrides.value(QLatin1String("dataFiles.gridFileIndexList")).toArray())
        qBlocks << ReadJsonIndex(v);
    // No stored indexes means every block: a grid file with 3 blocks gives 0, 1, 2.
    if (qBlocks.isEmpty()) {
        const qint64 nBlocks = ReadPlot3DFileSetInfo(sGrid).GetIVector3DList("GridDimList", {}).size();
        for (qint64 b = 0; b < nBlocks; ++b)
            qBlocks << b;
    }
    // The dialog is never shown. It only turns the file names and blocks into the packs that
    // ReadFileSets takes, as it would for a user's choice.
    CPlot3DDialog qDialog;
    qDialog.SetFiles(qGrids, qBlocks, qQs, qFunctions, {}, false);
    ReadFileSets(qDialog.m_qGridFilePacks, qDialog.m_qQFilePacks, qDialog.m_qFunctionFilePacks, false);
}

// ---------------------------------------------------------------- dialog branches

bool CPlot3DSimulation::ApplyDisplayFileToViews(const QString& sPath)
{
    // The views are loaded between one startAction and endAction pair. A failing view therefore
    // leaves the loop with break and not with return, which would skip endAction.
    startAction();
    for (qint64 nView : CSimulationManager::Instance()->GetViewerIdsOfSimulation(m_nId))
        if (!LoadDisplayFile(sPath, nView))
            break;
    endAction(false);
    m_bDisplayApplied = true;
    return true;
}

bool CPlot3DSimulation::ApplyRestartDocument(const CFieldViewRestartImporter& qRestart, bool bAfterRead)
{
    // The importer passed in is const, and the next two calls change it, so they work on a copy.
    // The grid file is set before the seeds are resolved.
    CFieldViewRestartImporter qCopy = qRestart;
    qCopy.SetGridFile(GetGridFile());
    qCopy.ResolveSeedCoordinates();
    QStringList qNames;
    for (const CItem* pItem : GetBlockItems())
        qNames << pItem->GetText(0);
    QJsonObject qDocument = qCopy.BuildDisplayJson(qNames, 1.0);
    QJsonObject qOverrides = qDocument.value(QLatin1String("userCustomSettings")).toObject();
    // Inserting an existing key replaces its value, so the files of this simulation win over those
    // in the imported settings, while imported keys that DataFileOverrides does not write stay as
    // they are.
    const QJsonObject qFiles = DataFileOverrides(bAfterRead);
    for (auto it = qFiles.constBegin(); it != qFiles.constEnd(); ++it)
        qOverrides.insert(it.key(), it.value());
    qDocument.insert(QLatin1String("userCustomSettings"), qOverrides);

    QString sFolder = GetString("Directory", QString());
    // Before the read the simulation may have no folder yet, so the folder of the restart's first
    // grid file serves. After the read there is no such fallback, and an empty folder ends in the
    // false return below.
    if (sFolder.isEmpty() && !bAfterRead && !qRestart.m_qGridFiles.isEmpty())
        sFolder = QFileInfo(qRestart.m_qGridFiles.first()).absolutePath();
    // The name is fixed, so a second import into the same folder writes to the same path. With the
    // folder /data/case it is /data/case/fieldview-import~analyze.disp.
    const QString sPath =
        sFolder.isEmpty() ? QString() : QString("%1%2fieldview-import~analyze.disp").arg(sFolder, QString(QDir::separator()));
    // An empty path is tested first and never reaches the writer. The user is warned only before
    // the read; afterwards the caller just gets false. Either way no action has been started and
    // m_bDisplayApplied is untouched.
    if (sPath.isEmpty() || !CDisplayStateFile::WriteJsonFile(sPath, qDocument)) {
        if (!bAfterRead)
            UserPrompt()->Warning(CPlot3DSimulation::Tr("FieldView Restart"),
                                  CPlot3DSimulation::Tr("Failed to save display file:\n%1").arg(sPath));
        return false;
    }
    startAction();
    CSelectableManager* pManager = CSelectableManager::Instance();
    for (qint64 nView : CSimulationManager::Instance()->GetViewerIdsOfSimulation(m_nId)) {
        // The import takes the same route as any display file, so if the data are not read yet,
        // this call reads them from the overrides merged above.
        if (!LoadDisplayFile(sPath, nView))
            break;
        // Hiding has to follow LoadDisplayFile, since applying the display may set visibility
        // itself. The mask 16 is the block mask of GetBlockViewKinds.
        if (bAfterRead)
            for (ISelectable* p : pManager->GetSelectablesByMask(nView, m_nId, 16, false))
                p->SetVisible(false, false);
    }
    endAction(false);
    m_bDisplayApplied = true;
    return true;
}

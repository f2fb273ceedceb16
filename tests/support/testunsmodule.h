/*
 * Gives tests a module and a simulation whose overridden hooks mostly append a line of text to a
 * call list, so a test can compare what was called and in which order. The simulation and the
 * module each keep their own list. Public fields, set by the test beforehand, decide what the
 * hooks answer. The module reaches its simulation through a checked cast, so a simulation of
 * another class gets no mode and no time levels. A started run goes through the process object
 * that the simulation supplies.
 */
#pragma once
// An unstructured module for tests (id 4, "UnsTest") and its simulation. The
// hooks record their calls; the simulation keeps unstructured blocks (kind
// 0) and plain items (other kinds), a mode, and answers selection and
// display-file questions as the test sets them. Its start hook runs the
// stand-in solver of tests/solvers through the simulation's process.
#include "core/item.h"
#include "support/testenv.h"
#include "remote/process.h"
#include "simulation/simulation.h"
#include "simulation/unstructured/unsblock.h"
#include "simulation/unstructured/unstructuredmodule.h"

#include <QDockWidget>
#include <QPointer>
#include <QStringList>

class CUnsTestSimulation : public ISimulation
{
public:
    static constexpr qint64 ModuleId = 4;

    CUnsTestSimulation() : ISimulation(ModuleId) {}

    qint64 CreateItem(qint64 nType, qint64 nSubType, bool bCreateSelectables, qint64 nPosition, qint64 nItemId,
                      qint64 nInnerId) override
    {
        // A negative type is refused before anything is allocated, so -1 means that no item was
        // made.
        if (nType < 0)
            return -1;
        // Type 0 must stay in step with GetBlockItemType, which returns the same 0; any other
        // type, such as the log type 1, becomes a plain CItem.
        CItem* pItem = nType == 0 ? new CUnsBlock : new CItem;
        pItem->SetType(nType);
        pItem->SetSubType(nSubType);
        InsertItem(pItem, nPosition, nItemId, nInnerId);
        if (bCreateSelectables)
            pItem->CreateMainSelectable(-1);
        return pItem->GetId();
    }
    bool IsSelectionCompatible(qint64) const override { return m_bCompatible; }
    void UpdateSelection(qint64 nViewId) override { m_qCalls << QString("selection %1").arg(nViewId); }
    bool LoadDisplayFile(const QString& sFileName, qint64 nViewId) override
    {
        // The file is never opened: any name is recorded, kept as the display file name and
        // reported as loaded.
        m_qCalls << QString("display %1 %2").arg(sFileName).arg(nViewId);
        SetDisplayFileName(sFileName);
        return true;
    }
    // Adds n time levels (steps 1, 2, ...).
    void AddTimes(int n)
    {
        // The count is read anew on each pass, so new levels continue after those present: with 2
        // levels and n = 3 the steps are 3, 4 and 5, at times 3.0, 4.0 and 5.0. Zero adds nothing.
        for (int k = 0; k < n; ++k)
            AddTime(GetTimeCount() + 1.0, GetTimeCount() + 1);
    }

    // Starts at -1, which is also what the module's GetSimulationMode returns for a foreign
    // simulation.
    qint64 m_nMode = -1;
    bool m_bCompatible = false;
    QStringList m_qCalls;
};

class CUnsTestModule : public CUnstructuredModule
{
public:
    CUnsTestModule() : CUnstructuredModule(int(CUnsTestSimulation::ModuleId), "UnsTest") {}
    // The window takes only its own dock class; the stand-in dock goes with
    // the module (which a test deletes while the application stands).
    ~CUnsTestModule() override
    {
        // A QPointer turns null when its dock has been destroyed elsewhere, and deleting null does
        // nothing, so no dock is deleted twice.
        for (const QPointer<QDockWidget>& p : m_qOwnDocks)
            delete p.data();
    }

    // Null for a null pointer or a simulation of another class; callers test the result before
    // use.
    static CUnsTestSimulation* Of(ISimulation* p) { return dynamic_cast<CUnsTestSimulation*>(p); }

    QAction* Action(const QString& sText) const
    {
        // The match is exact, including case and any mnemonic ampersand; the first action with the
        // text wins, and null entries are skipped.
        for (QAction* p : m_qActions)
            if (p && p->text() == sText)
                return p;
        return nullptr;
    }
    QAction* StartAction() const { return m_pStartRunAction; }
    QAction* StopAction() const { return m_pStopRunAction; }
    QAction* ModifyAction() const { return m_pModifyAction; }

    // What the stand-in solver run looks like: its folder (empty: none) and
    // the remote computer (-1: this machine).
    QString m_sRunDirectory;
    qint64 m_nServerId = -1;
    bool m_bAcceptRunDialog = true;
    bool m_bChooseFolder = true;
    bool m_bLoadResults = true;
    // Time levels the reload hooks add.
    int m_nReloadTimes = 0;
    QStringList m_qCalls;
    QVector<QPointer<QDockWidget>> m_qOwnDocks;

protected:
    ISimulation* NewSimulation() override { return new CUnsTestSimulation; }
    void SetSimulationMode(ISimulation* p, qint64 nMode) override
    {
        if (CUnsTestSimulation* s = Of(p))
            s->m_nMode = nMode;
    }
    qint64 GetSimulationMode(const ISimulation* p) const override
    {
        // The cast is repeated here because Of takes a non-const pointer.
        const auto* s = dynamic_cast<const CUnsTestSimulation*>(p);
        return s ? s->m_nMode : -1;
    }
    qint64 GetEditModeValue() const override { return 0; }
    qint64 GetAnalysisModeValue() const override { return 2; }
    double GetFileDataVersion() const override { return 1.0; }
    double GetFileDisplayVersion() const override { return 1.0; }
    QString GetInstructionFileName() const override { return "standin.ins"; }
    void PrepareSolverTables() override { m_qCalls << "tables"; }
    void CreateDocks() override
    {
        m_qCalls << "docks";
        // The dock goes into m_qDocks first, since the next line takes it from the end of that
        // list to track it for the destructor.
        m_qDocks << new QDockWidget("UnsTest Dock");
        m_qOwnDocks << m_qDocks.last();
    }
    bool ShowRunDialog(qint64 nSimulationId) override
    {
        m_qCalls << QString("run dialog %1").arg(nSimulationId);
        return m_bAcceptRunDialog;
    }
    void ShowSolverDock(qint64 nSimulationId) override { m_qCalls << QString("solver %1").arg(nSimulationId); }
    void CreateCoordinateSurfaceItem(ISimulation* p, qint64 nViewId, bool bSelect) override
    {
        Record("coordinate surface", p, nViewId, bSelect);
    }
    void CreateIsoSurfaceItem(ISimulation* p, qint64 nViewId, bool bSelect) override
    {
        Record("iso surface", p, nViewId, bSelect);
    }
    void CreateExtremePointItem(ISimulation* p, qint64 nViewId, bool bSelect) override
    {
        Record("extreme point", p, nViewId, bSelect);
    }
    void CreateStreamlineItem(ISimulation* p, qint64 nViewId, bool bSelect) override
    {
        Record("streamline", p, nViewId, bSelect);
    }
    // An import has no view or selection, so -1 and false fill those places in the recorded line.
    // Going through Record, it adds an item as the create hooks do.
    void ImportStarCD(ISimulation* p) override { Record("star-cd", p, -1, false); }
    void ImportCgns(ISimulation* p) override { Record("cgns", p, -1, false); }
    void ExportInputFile(ISimulation* p, const QString& sPath) override
    {
        m_qCalls << QString("export %1 %2").arg(p->GetId()).arg(sPath);
    }
    bool StartRun(ISimulation* p) override
    {
        // Recorded before the process is checked, so a start that returns false still shows in the
        // list.
        m_qCalls << QString("start %1").arg(p->GetId());
        CProcess* pProcess = p->GetProcess();
        if (!pProcess)
            return false;
        // Computer and folder are set before StartProgram so that they are in place when the
        // script starts.
        pProcess->SetServerId(m_nServerId);
        pProcess->SetWorkingDirectory(m_sRunDirectory);
        pProcess->StartProgram("sh", {TestEnv::SourcePath("tests/solvers/standin-unstructured.sh"), "standin"});
        // True means that the start was requested; the outcome of StartProgram is not looked at
        // here.
        return true;
    }
    bool LoadResults(ISimulation* p) override
    {
        m_qCalls << QString("load %1").arg(p->GetId());
        return m_bLoadResults;
    }
    void ReloadAllData(ISimulation* p) override
    {
        m_qCalls << QString("reload all %1").arg(p->GetId());
        // m_nReloadTimes is 0 by default, so a reload is only recorded unless the test asks for
        // new levels.
        if (CUnsTestSimulation* s = Of(p))
            s->AddTimes(m_nReloadTimes);
    }
    void LoadAdditionalTransientData(ISimulation* p) override
    {
        m_qCalls << QString("reload additional %1").arg(p->GetId());
        if (CUnsTestSimulation* s = Of(p))
            s->AddTimes(m_nReloadTimes);
    }
    bool ChooseResultsFolder(ISimulation* p) override
    {
        m_qCalls << QString("folder %1").arg(p->GetId());
        return m_bChooseFolder;
    }
    // The type bits are distinct powers of two, so they combine into one mask: blocks and boundary
    // conditions together give 3. The item types further down are plain numbers, not bits.
    qint64 GetBlocksTypeBit() const override { return 1; }
    qint64 GetBoundaryConditionsTypeBit() const override { return 2; }
    qint64 GetCoordinateSurfacesTypeBit() const override { return 4; }
    qint64 GetIsoSurfacesTypeBit() const override { return 8; }
    qint64 GetExtremePointsTypeBit() const override { return 16; }
    qint64 GetLogFilesTypeBit() const override { return 32; }
    qint64 GetStreamlinesTypeBit() const override { return 64; }
    qint64 GetBlockItemType() const override { return 0; }
    qint64 GetLogItemType() const override { return 1; }

private:
    // Records the call; a create hook also adds an item, so its undo step
    // has something to undo.
    void Record(const char* szWhat, ISimulation* p, qint64 nViewId, bool bSelect)
    {
        // The line is built before the item is added, so it tells whether an action was open when
        // the hook was entered. An example is "iso surface 3 1 true in action" for simulation 3
        // and view 1.
        m_qCalls << QString("%1 %2 %3 %4 %5")
                        .arg(szWhat)
                        .arg(p->GetId())
                        .arg(nViewId)
                        .arg(bSelect ? "true" : "false")
                        .arg(p->IsActionOpen() ? "in action" : "outside");
        // Type 5 is not 0, so this makes a plain item rather than a block, and without a main
        // selectable.
        p->CreateItem(5, 0, false, -1, -1, 0);
    }
};

#pragma once
// The process-wide owner of the open simulations: gives each its id, keeps
// its solver process and, per view, the simulations shown there with their
// item panels and the view's active simulation. A simulation is deleted when
// it leaves its last view. All lists are parallel: the position of an id is
// the position of everything that belongs to it.

#include "core/geometry.h"

#include <QHash>
#include <QMap>
#include <QMatrix4x4>
#include <QMutex>
#include <QPair>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QVector>

#include <functional>

class CItemPanel;
class CProcess;
class ISelectable;
class CItem;
class ISimulation;

// How the manager makes and drives the solver process of a simulation. By
// default a CProcess of the remote layer; tests install stand-ins. Hooks
// without fCreate restore the default.
struct SProcessHooks
{
    // A new process for the simulation, its signals connected to the
    // manager's process slots.
    std::function<CProcess*(qint64 nSimulationId)> fCreate;
    std::function<bool(const CProcess* pProcess)> fIsRunning;
    std::function<void(CProcess* pProcess)> fKill;
    // Disconnects the process from the manager and hands it to deferred
    // deletion.
    std::function<void(CProcess* pProcess)> fRelease;
};

// Mirroring of a simulation in a view about axis-aligned planes.
struct SMirrorState
{
    bool mirrorX = false;
    bool mirrorY = false;
    bool mirrorZ = false;
    double offsetX = 0.0;
    double offsetY = 0.0;
    double offsetZ = 0.0;
};

class CSimulationManager : public QObject
{
    Q_OBJECT
public:
    static constexpr int MaxRotationCount = 3600;

    static CSimulationManager* Instance();
    ~CSimulationManager() override;

    static void SetProcessHooks(const SProcessHooks& sHooks);

    // Takes ownership, gives the simulation the next id (1 for the first,
    // else the last registered id plus 1) and shows it in the view; -1 (no
    // view, as in batch mode) shows it nowhere.
    qint64 AddSimulation(ISimulation* pSimulation, qint64 nViewId);
    ISimulation* GetSimulation(qint64 nSimulationId) const;
    // The item of an open simulation, or null when either is gone.
    CItem* FindItem(qint64 nSimulationId, qint64 nItemId) const;
    QVector<qint64> GetSimulationIds() const { return m_qSimulationIds; }

    void AddSimulationToViewer(qint64 nSimulationId, qint64 nViewId, qint64 nSourceViewId);
    void CopySimulationToViewer(qint64 nSimulationId, qint64 nSourceViewId, qint64 nTargetViewId);
    // Deletes the simulation, with its process, after its last view.
    void RemoveSimulationFromViewer(qint64 nSimulationId, qint64 nViewId);
    // Takes a simulation that failed to open out of every view and deletes
    // it, without saving it or writing its display file.
    void DiscardSimulation(qint64 nSimulationId);
    void RemoveViewer(qint64 nViewId);
    bool IsSimulationInViewer(qint64 nViewId, qint64 nSimulationId) const;
    const QVector<qint64>& GetSimulationIdsInViewer(qint64 nViewId) const;
    // Ascending view ids.
    QVector<qint64> GetViewerIdsOfSimulation(qint64 nSimulationId) const;
    // Every view the manager knows, ascending.
    QVector<qint64> GetViewerIds() const;
    qint64 GetViewCount(qint64 nSimulationId) const;
    qint64 GetActiveSimulationId(qint64 nViewId) const;
    void SetActiveSimulationId(qint64 nViewId, qint64 nSimulationId);
    // Null when the view does not show the simulation or the panel was
    // deleted by its owner.
    CItemPanel* GetItemPanel(qint64 nViewId, qint64 nSimulationId) const;

    // How a view shows a simulation. A pair (view, simulation) that does not
    // exist reads the neutral value and ignores changes.
    double GetTime(qint64 nViewId, qint64 nSimulationId, bool bIgnoreTransient) const;
    void SetTime(qint64 nViewId, qint64 nSimulationId, double dTime);
    bool IsTransient(qint64 nViewId, qint64 nSimulationId) const;
    void SetTransient(qint64 nViewId, qint64 nSimulationId, bool bTransient);
    SMirrorState GetMirror(qint64 nViewId, qint64 nSimulationId) const;
    // Resets the display extension; the instance transforms become the 2^k
    // reflections of the k mirrored axes, identity first.
    void SetMirror(qint64 nViewId, qint64 nSimulationId, const SMirrorState& sMirror);
    // x kind (0 none, 1 mirror, 2 rotate), y axis index, z plane offset or
    // rotation count (at most MaxRotationCount copies).
    DVector3D GetDisplayExtension(qint64 nViewId, qint64 nSimulationId) const;
    void SetDisplayExtension(qint64 nViewId, qint64 nSimulationId, const DVector3D& dExtension);
    QVector<QMatrix4x4> GetInstanceTransforms(qint64 nViewId, qint64 nSimulationId) const;
    void SetInstanceTransforms(qint64 nViewId, qint64 nSimulationId, const QVector<QMatrix4x4>& qTransforms);

    // The simulation's own question before it is discarded (unsaved data, a
    // running solver); true when it has none or the user goes on.
    bool ConfirmClose(qint64 nSimulationId);
    // Writes each simulation kept with its file (save on close) to that file
    // before it is closed; false at the first write that fails (the module
    // has said why), and the close should stop. When all succeed their
    // closing removal writes them no second time.
    bool SaveBeforeClose(const QVector<qint64>& qSimulationIds);

    // Every line the simulation's solver wrote, in arrival order.
    QStringList GetProcessOutput(qint64 nSimulationId) const;
    // Appends a line of the program's own (a 3-D view's measurement) to the
    // simulation's output and emits SignalSimulationProcessDataChanged;
    // false when no open simulation has the id.
    bool AppendOutputLine(qint64 nSimulationId, const QString& sLine);
    // Forgets the simulation's output lines and the unread output of its
    // process (a fresh run starts with an empty terminal), then emits
    // SignalSimulationProcessDataChanged; false when no open simulation has
    // the id.
    bool ClearProcessOutput(qint64 nSimulationId);
    // The first simulation, in registration order, that accepts the record.
    qint64 FindSimulationByIdentity(const QByteArray& qIdentity) const;
    // The open simulations a restart's records stand for, one id (or -1) per
    // record: a record names an open simulation of its module that has the
    // simulation file it names; a record left then names one whose data it
    // names (ISimulation::MatchesRecordData: a copy, a moved case, a case
    // never saved). Each record binds to at most one simulation and each
    // simulation to at most one record, in record order.
    QVector<qint64> MatchRecords(const QVector<QByteArray>& qRecords) const;
    // For its lifetime, the records of a restart being imported name the
    // simulations they are bound to and no other: FindSimulationByIdentity
    // and ISimulation::AcceptsStoredIdentity follow the binding, for the
    // simulations, display states, data filters and analysis items alike.
    // Records of equal bytes are told apart by their order.
    class CRecordBinding
    {
    public:
        CRecordBinding(const QVector<QByteArray>& qRecords, const QVector<qint64>& qSimulationIds);
        ~CRecordBinding();
        CRecordBinding(const CRecordBinding&) = delete;
        CRecordBinding& operator=(const CRecordBinding&) = delete;
    };
    // The simulation bound to the n-th record of these bytes; -1 when it is
    // bound to none or there is no such record.
    qint64 BoundSimulation(const QByteArray& qIdentity, int n = 0) const;
    // Binds the n-th record of these bytes (a simulation its module reopened
    // for it); nothing without such a record.
    void BindRecord(const QByteArray& qIdentity, int n, qint64 nSimulationId);
    // True, with the simulation bound (-1 for none), when the bytes are a
    // record of the restart being imported.
    bool FindRecordBinding(const QByteArray& qIdentity, qint64& nSimulationId) const;
    // While held, a simulation that leaves its last view stays open, shown
    // nowhere, with nothing saved or written, until a view shows it again.
    // ReleaseHeldSimulations ends the hold and discards those no view shows.
    void HoldSimulations(const QVector<qint64>& qSimulationIds);
    void ReleaseHeldSimulations();
    // Asks per simulation (-1 all) whether to keep its display file under
    // another name too; false when the user cancels.
    bool PromptSaveDisplayFiles(qint64 nSimulationId);
    // The same for the listed simulations, in their order; the choices of
    // all of them are kept for CopyPendingDisplayFiles.
    bool PromptSaveDisplayFiles(const QVector<qint64>& qSimulationIds);
    // Every open simulation writes its display file once, for the first
    // view that shows it (SaveDisplayFiles of them all).
    bool SaveAllDisplayFiles();
    // The listed simulations write their display files before they close,
    // each for the first view that shows it. A write that fails is reported
    // once, naming the file and the reason, with the choice of another place
    // ("Save As...") or of closing without it ("Close"); false when the user
    // cancels there, and the close should stop.
    bool SaveDisplayFiles(const QVector<qint64>& qSimulationIds);
    // The open simulation one of whose own files (ISimulation::GetOwnFiles)
    // is the path, links followed; null for none.
    ISimulation* FindOwnerOfFile(const QString& sPath) const;
    // Copies the display file that each simulation chosen in the last prompt
    // wrote while closing to the chosen name (replacing a file there, which
    // the save dialog confirmed). A simulation that wrote none and a failed
    // copy are reported.
    void CopyPendingDisplayFiles();

    // The simulation's solver process; null when none.
    CProcess* GetProcess(qint64 nSimulationId) const;
    bool IsProcessRunning(qint64 nSimulationId) const;
    void KillProcess(qint64 nSimulationId);

signals:
    void SignalSimulationTimeChanged(qint64 nViewId, qint64 nSimulationId);
    void SignalSimulationNameChanged(qint64 nSimulationId);
    void SignalSimulationTransientChanged(qint64 nSimulationId);
    void SignalSimulationProcessStateChanged(qint64 nSimulationId, QProcess::ProcessState eState);
    void SignalSimulationProcessDataChanged(qint64 nSimulationId);
    void SignalSimulationProcessReadyReadStandardError(qint64 nSimulationId);
    void SignalSimulationProcessReadyReadStandardOutput(qint64 nSimulationId);

public slots:
    void SlotItemPanelDeleted(qint64 nViewId, qint64 nSimulationId);
    void SlotSimulationNameChanged(qint64 nSimulationId);
    void SlotSimulationTransientChanged(qint64 nSimulationId);
    void SlotProcessStateChanged(qint64 nSimulationId, QProcess::ProcessState eState);
    void SlotProcessReadyReadStandardError(qint64 nSimulationId);
    void SlotProcessReadyReadStandardOutput(qint64 nSimulationId);

private:
    struct SViewState
    {
        double dTime = -1.0;
        bool bTransient = true;
        SMirrorState sMirror;
        DVector3D dExtension;
        QVector<QMatrix4x4> qTransforms{QMatrix4x4()};
    };

    // Answers the items' and variables' look-ups of simulations, items and
    // views (core/itemservices.h) while the manager lives.
    CSimulationManager();
    SViewState* FindViewState(qint64 nViewId, qint64 nSimulationId);
    const SViewState* FindViewState(qint64 nViewId, qint64 nSimulationId) const;
    int SenderProcessIndex() const;
    void TakeOutput(int nIndex, const QByteArray& qBytes);
    // The module writes a simulation kept with its file to that file.
    bool SaveToOwnFile(qint64 nSimulationId);
    void ConnectPanel(CItemPanel* pPanel);
    void DisconnectPanel(CItemPanel* pPanel);

    // Per simulation, parallel lists.
    QVector<qint64> m_qSimulationIds;
    QVector<ISimulation*> m_qSimulations; // owned
    mutable QVector<CProcess*> m_qProcesses; // made when first asked for, released through the process hooks
    QVector<QStringList> m_qOutputLines;
    QVector<qint64> m_qViewCounts;
    // Per view, parallel lists.
    QVector<qint64> m_qViewIds;
    QVector<qint64> m_qActiveSimulationIds;
    QVector<QVector<qint64>> m_qViewSimulationIds;
    QVector<QVector<CItemPanel*>> m_qItemPanels; // owned unless deleted by their owner
    QVector<QVector<bool>> m_qItemPanelDeleted;
    QVector<QVector<SViewState>> m_qViewStates;
    struct SPendingDisplayCopy
    {
        QString sDirectory;
        QString sTarget;
        QString sName; // the simulation's prompt name: it may be gone when copied
    };
    // The variables of a simulation that is deleted leave with it.
    void RemoveVariablesOf(qint64 nSimulationId);
    // Asks a simulation for its automatic display file and notes the file it
    // wrote, for the copies on close; false when the write failed (the
    // simulation keeps the file and the reason).
    bool WriteDisplayFile(ISimulation* pSimulation, qint64 nViewId);
    // The failed write of the simulation's display file told to the user,
    // who may save the document elsewhere; false for Cancel.
    bool ReportDisplayFileFailure(ISimulation* pSimulation, qint64 nViewId);
    // The name a display file of the simulation is saved under, asked in a
    // save dialog: ".disp" is added to a name without a suffix, and a name
    // that is a file of an open simulation is refused, naming it, and asked
    // again. Empty when the user cancels.
    QString AskDisplayFileName(const ISimulation* pSimulation) const;
    // The first view, in the view list's order, that shows the simulation;
    // -1 for none.
    qint64 FirstViewOf(qint64 nSimulationId) const;
    // Deletes a simulation let go of, through the event loop's slices
    // where it has many items.
    void DeleteClosed(ISimulation* pSimulation);

    // Whether SaveToOwnFile would write the simulation to its file.
    static bool WillSaveToOwnFile(const ISimulation* pSimulation);
    // The display file SaveDisplayFiles wrote for the simulation and view,
    // kept for the closing removal until the event loop next runs.
    void NoteDisplayFileWritten(ISimulation* pSimulation, qint64 nViewId);
    // Whether the closing removal of the simulation from the view may take
    // the file SaveDisplayFiles wrote for it as its own write; the note is
    // used up either way.
    bool TakeDisplayFileWritten(ISimulation* pSimulation, qint64 nViewId);

    QMap<qint64, SPendingDisplayCopy> m_qPendingDisplayCopies;
    // The display file each simulation wrote since the last prompt.
    QMap<qint64, QString> m_qWrittenDisplayFiles;
    // A close writes each display file while the user can still keep the
    // simulation open, then removes it from its last view, which writes the
    // file again: for a case of many blocks that second write rebuilt a
    // document of hundreds of megabytes only to find it written. Nothing of
    // the case can change between the two while the event loop does not
    // run, so the first write is noted, and the note dropped at the loop's
    // next turn or by a save on close.
    struct SWrittenDisplayFile
    {
        qint64 nViewId = -1;
        QString sDirectory;
        QString sPath;
    };
    QHash<qint64, SWrittenDisplayFile> m_qJustWrittenDisplayFiles;
    mutable QMutex m_qOutputMutex;
    bool m_bDiscarding = false;
    bool m_bShuttingDown = false;
    QVector<qint64> m_qHeldSimulationIds;
    // Closed simulations deleted once the event loop deleted their items.
    QVector<ISimulation*> m_qClosed;
    // CRecordBinding: the records and the simulations bound to them.
    bool m_bBindingRecords = false;
    QVector<QByteArray> m_qBoundRecords;
    QVector<qint64> m_qBoundSimulationIds;
    const QVector<qint64> m_qEmpty;
};

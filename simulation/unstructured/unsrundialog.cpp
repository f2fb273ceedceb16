#include "simulation/unstructured/unsrundialog.h"

#include "core/item.h"
#include "core/userprompt.h"
#include "docks/customdatawidget.h"
#include "remote/botanconnection.h"
#include "remote/remotebrowser.h"
#include "remote/remotewait.h"
#include "remote/serverprocessdialog.h"
#include "simulation/simulationmanager.h"
#include "simulation/unstructured/unssimulation.h"
#include "ui_unsrundialog.h"

#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>

namespace {

const int s_nUnsLocalGridColumn = 0;
const int s_nUnsRemoteGridColumn = 1;

QString UnsRunDirectoryWithSlash(const QString& sPath)
{
    return sPath.endsWith('/') ? sPath : sPath + '/';
}

} // namespace

CUnsRunDialog::CUnsRunDialog(const QString& sObjectName, const SRules& sRules, QWidget* pParent)
    : QDialog(pParent)
    , m_pUi(new Ui::CUnsRunDialog)
    , m_sRules(sRules)
{
    // The form keeps a name given before it is set up.
    setObjectName(sObjectName);
    m_pUi->setupUi(this);
}

CUnsRunDialog::~CUnsRunDialog()
{
    delete m_pUi;
}

CUnsSimulation* CUnsRunDialog::FindSimulation() const
{
    return AsOwnSimulation(CSimulationManager::Instance()->GetSimulation(m_nSimulationId));
}

void CUnsRunDialog::BindSimulation(qint64 nSimulationId)
{
    CUnsSimulation* pSimulation = AsOwnSimulation(CSimulationManager::Instance()->GetSimulation(nSimulationId));
    if (!pSimulation) {
        reject();
        return;
    }
    m_nSimulationId = nSimulationId;
    // The widgets take the stored values; a value a widget cannot show (a
    // count out of its range) stays stored as it is, unless the solver
    // stores the counts as shown (below).
    m_bLoading = true;
    const qint64 nMethod = pSimulation->GetInt("Run.ParallelMethod", 0);
    m_pUi->m_pParallelMethodCB->setCurrentIndex(int(nMethod));
    on_m_pParallelMethodCB_currentIndexChanged(int(nMethod));
    m_pUi->m_pProcessCountE->setValue(int(qBound<qint64>(0, pSimulation->GetInt("Run.ProcessCount", 1), 1 << 30)));
    m_pUi->m_pThreadE->setValue(int(qBound<qint64>(0, pSimulation->GetInt("Run.ThreadPerRank", 1), 1 << 30)));
    m_pUi->m_pPerformanceBalanceCB->setCurrentIndex(int(pSimulation->GetInt("Run.PerformanceBalance", 1)));
    const int nServer = pSimulation->GetBool("Run.IsRemoteServer", false) ? 1 : 0;
    m_pUi->m_pServerCB->setCurrentIndex(nServer);
    on_m_pServerCB_currentIndexChanged(nServer);
    // Computers removed from the preferences since count for nothing.
    SetRemoteTotal(pSimulation->GetRemoteProcessCount());
    m_pUi->m_pWorkingDirectoryE->setText(pSimulation->GetString("Run.WorkingDirectory", QString()));
    m_pUi->m_pSolverPathE->setText(pSimulation->GetString("Run.SolverPath", QString()));
    FillGridTable();
    m_bLoading = false;
    if (m_sRules.bStoreLoadedCounts) {
        on_m_pProcessCountE_valueChanged(m_pUi->m_pProcessCountE->value());
        on_m_pThreadE_valueChanged(m_pUi->m_pThreadE->value());
    }
}

void CUnsRunDialog::SetRemoteTotal(qint64 nTotal)
{
    m_pUi->m_pServerCB->setItemText(1, tr("Remote (%1 processes)").arg(nTotal));
}

void CUnsRunDialog::ApplyServerVisibility()
{
    const bool bRemote = m_pUi->m_pServerCB->currentIndex() == 1;
    const bool bProcessRow = !bRemote && m_pUi->m_pParallelMethodCB->currentIndex() != 1;
    m_pUi->m_pServerB->setEnabled(bRemote);
    m_pUi->m_pLocalRemoteGridTable->setVisible(bRemote);
    m_pUi->m_pProcessCountT->setVisible(bProcessRow);
    m_pUi->m_pProcessCountE->setVisible(bProcessRow);
}

void CUnsRunDialog::ApplyMethodVisibility()
{
    const bool bThreads = m_pUi->m_pParallelMethodCB->currentIndex() != 0;
    m_pUi->m_pThreadT->setVisible(bThreads);
    m_pUi->m_pThreadE->setVisible(bThreads);
}

// ---------------------------------------------------------------------------
// Plain settings: each change is stored at once, outside the undo history.

void CUnsRunDialog::on_m_pParallelMethodCB_currentIndexChanged(int nIndex)
{
    ApplyMethodVisibility();
    ApplyServerVisibility();
    if (CUnsSimulation* pSimulation = FindSimulation(); pSimulation && !m_bLoading)
        pSimulation->SetInt("Run.ParallelMethod", nIndex, 0);
}

void CUnsRunDialog::on_m_pProcessCountE_valueChanged(int nValue)
{
    if (CUnsSimulation* pSimulation = FindSimulation(); pSimulation && !m_bLoading)
        pSimulation->SetInt("Run.ProcessCount", nValue, 1);
}

void CUnsRunDialog::on_m_pThreadE_valueChanged(int nValue)
{
    if (CUnsSimulation* pSimulation = FindSimulation(); pSimulation && !m_bLoading)
        pSimulation->SetInt("Run.ThreadPerRank", nValue, 1);
}

void CUnsRunDialog::on_m_pPerformanceBalanceCB_currentIndexChanged(int nIndex)
{
    if (CUnsSimulation* pSimulation = FindSimulation(); pSimulation && !m_bLoading)
        pSimulation->SetInt("Run.PerformanceBalance", nIndex, 1);
}

void CUnsRunDialog::on_m_pServerCB_currentIndexChanged(int nIndex)
{
    ApplyServerVisibility();
    if (CUnsSimulation* pSimulation = FindSimulation(); pSimulation && !m_bLoading)
        pSimulation->SetBool("Run.IsRemoteServer", nIndex == 1, false);
}

void CUnsRunDialog::on_m_pWorkingDirectoryE_editingFinished()
{
    if (CUnsSimulation* pSimulation = FindSimulation(); pSimulation && !m_bLoading)
        pSimulation->SetString("Run.WorkingDirectory", m_pUi->m_pWorkingDirectoryE->text(), QString());
}

void CUnsRunDialog::on_m_pSolverPathE_editingFinished()
{
    if (CUnsSimulation* pSimulation = FindSimulation(); pSimulation && !m_bLoading)
        pSimulation->SetString("Run.SolverPath", m_pUi->m_pSolverPathE->text(), QString());
}

void CUnsRunDialog::on_m_pCancelB_clicked()
{
    // Cancel stops a running upload too; the dialog closes once it has
    // stopped and said what it left.
    m_bUploadCancelled = true;
    for (CBotanConnection* pConnection : QVector<CBotanConnection*>(m_qUploadConnections))
        pConnection->cancelJob();
    reject();
}

// ---------------------------------------------------------------------------
// Remote computers and choosers

void CUnsRunDialog::on_m_pServerB_clicked()
{
    CUnsSimulation* pSimulation = FindSimulation();
    if (!pSimulation)
        return;
    CServerProcessDialog qDialog;
    qDialog.setWindowIcon(QIcon(":/Icons/computer.png"));
    qDialog.setWindowTitle(tr("Remote Servers"));
    qDialog.SetProcessCounts(pSimulation->GetIntVector("Run.RemoteServerIdList", {}),
                             pSimulation->GetIntVector("Run.RemoteServerProcessCountList", {}));
    if (UserPrompt()->RunDialog(qDialog) != QDialog::Accepted)
        return;
    // The simulation may have gone while the dialog ran.
    pSimulation = FindSimulation();
    if (!pSimulation)
        return;
    pSimulation->SetIntVector("Run.RemoteServerIdList", qDialog.m_qServerIdList, {});
    pSimulation->SetIntVector("Run.RemoteServerProcessCountList", qDialog.m_qProcessCountList, {});
    qint64 nTotal = 0;
    for (qint64 nCount : qDialog.m_qProcessCountList)
        nTotal += nCount;
    SetRemoteTotal(nTotal);
}

bool CUnsRunDialog::FindRemoteServer(qint64& nServerId, bool bOnlyWhenRemote)
{
    const CUnsSimulation* pSimulation = FindSimulation();
    nServerId = pSimulation ? pSimulation->GetRemoteServerId() : -1;
    if (nServerId != -1 || (bOnlyWhenRemote && m_pUi->m_pServerCB->currentIndex() != 1))
        return true;
    UserPrompt()->Critical(tr("Remote Server"), tr("Please first select the remote server(s)"));
    return false;
}

QString CUnsRunDialog::ChoosePath(bool bDirectory, const QString& sCaption, const QString& sStart)
{
    qint64 nServerId = -1;
    if (!FindSimulation() || !FindRemoteServer(nServerId, true))
        return QString();
    if (m_pUi->m_pServerCB->currentIndex() == 1)
        return bDirectory ? CRemoteBrowser::GetExistingDirectory(nServerId, this, sCaption, sStart)
                          : CRemoteBrowser::GetOpenFileName(nServerId, this, sCaption, sStart, QString());
    return bDirectory ? UserPrompt()->GetExistingDirectory(sCaption, FirstDialogDirectory(sStart))
                      : UserPrompt()->GetOpenFileName(sCaption, FirstDialogDirectory(sStart), QString());
}

void CUnsRunDialog::on_m_pWorkingDirectoryB_clicked()
{
    const QString sChosen = ChoosePath(true, tr("Select Working Directory"), m_pUi->m_pWorkingDirectoryE->text());
    if (sChosen.isEmpty())
        return;
    m_pUi->m_pWorkingDirectoryE->setText(sChosen);
    on_m_pWorkingDirectoryE_editingFinished();
}

void CUnsRunDialog::on_m_pSolverPathB_clicked()
{
    const QString sChosen = ChoosePath(false, SolverPathCaption(), m_pUi->m_pSolverPathE->text());
    if (sChosen.isEmpty())
        return;
    m_pUi->m_pSolverPathE->setText(sChosen);
    on_m_pSolverPathE_editingFinished();
}

// ---------------------------------------------------------------------------
// Grid table

void CUnsRunDialog::FillGridTable()
{
    const CUnsSimulation* pSimulation = FindSimulation();
    const QVector<CItem*> qBlocks = pSimulation ? pSimulation->GetItems(0) : QVector<CItem*>();
    QTableWidget* pTable = m_pUi->m_pLocalRemoteGridTable;
    pTable->setRowCount(qBlocks.size());
    for (int nRow = 0; nRow < qBlocks.size(); ++nRow) {
        const QString sLocal = qBlocks[nRow]->GetString("Grid.AbsoluteFileName", QString());
        auto* pLocal = new CCustomDataWidget;
        pLocal->AddLineEditWithButton(sLocal, QString(), true, QIcon(":/Icons/upload.png"),
                                      tr("Upload to working directory"));
        pLocal->m_qPosition = QPoint(nRow, s_nUnsLocalGridColumn);
        auto* pRemote = new CCustomDataWidget;
        pRemote->AddLineEditWithButton(qBlocks[nRow]->GetString("Grid.RemoteFileName", QString()), sLocal, false,
                                       QIcon(":/Icons/Browse.png"), tr("Browse grid file"));
        pRemote->m_qPosition = QPoint(nRow, s_nUnsRemoteGridColumn);
        for (CCustomDataWidget* pWidget : {pLocal, pRemote})
            connect(pWidget, &CCustomDataWidget::SignalPushButton_clicked, this,
                    &CUnsRunDialog::SlotCustomPushButtonClicked);
        if (m_sRules.bStoreTypedRemoteGrid) {
            const qint64 nBlockId = qBlocks[nRow]->GetId();
            connect(pRemote, &CCustomDataWidget::SignalLineEdit_editingFinished, this,
                    [this, nBlockId, nRow] { StoreTypedRemoteGrid(nBlockId, nRow); });
        }
        pTable->setCellWidget(nRow, s_nUnsLocalGridColumn, pLocal);
        pTable->setCellWidget(nRow, s_nUnsRemoteGridColumn, pRemote);
    }
    if (m_sRules.bFitGridColumns)
        pTable->resizeColumnsToContents();
    else
        pTable->resizeRowsToContents();
}

void CUnsRunDialog::StoreTypedRemoteGrid(qint64 nBlockId, int nRow)
{
    CUnsSimulation* pSimulation = FindSimulation();
    CItem* pBlock = pSimulation ? pSimulation->FindItem(nBlockId, -1) : nullptr;
    if (QLineEdit* pEdit = GridEdit(nRow, s_nUnsRemoteGridColumn); pBlock && pEdit)
        pBlock->SetString("Grid.RemoteFileName", pEdit->text(), QString());
}

QLineEdit* CUnsRunDialog::GridEdit(int nRow, int nColumn) const
{
    QWidget* pCell = m_pUi->m_pLocalRemoteGridTable->cellWidget(nRow, nColumn);
    return pCell ? pCell->findChild<QLineEdit*>() : nullptr;
}

void CUnsRunDialog::SlotCustomPushButtonClicked(QPoint qPosition, qlonglong)
{
    CUnsSimulation* pSimulation = FindSimulation();
    qint64 nServerId = -1;
    if (!pSimulation || !FindRemoteServer(nServerId, false))
        return;
    if (!pSimulation->GetItems(0).value(qPosition.x()))
        return;
    if (qPosition.y() == s_nUnsRemoteGridColumn)
        BrowseRemoteGrid(pSimulation, qPosition.x(), nServerId);
    else if (qPosition.y() == s_nUnsLocalGridColumn)
        UploadGrid(pSimulation, qPosition.x(), nServerId);
}

void CUnsRunDialog::BrowseRemoteGrid(CUnsSimulation* pSimulation, int nRow, qint64 nServerId)
{
    QLineEdit* pEdit = GridEdit(nRow, s_nUnsRemoteGridColumn);
    const QString sChosen = CRemoteBrowser::GetOpenFileName(nServerId, this, tr("Select remote file location"),
                                                            pEdit ? pEdit->text() : QString(), QString());
    if (sChosen.isEmpty())
        return;
    // The browser ran its own event loop: the block may have gone.
    CItem* pBlock = FindSimulation() == pSimulation ? pSimulation->GetItems(0).value(nRow) : nullptr;
    if (!pBlock)
        return;
    pBlock->SetString("Grid.RemoteFileName", sChosen, QString());
    if (pEdit)
        pEdit->setText(sChosen);
}

QPushButton* CUnsRunDialog::GridButton(int nRow, int nColumn) const
{
    QWidget* pCell = m_pUi->m_pLocalRemoteGridTable->cellWidget(nRow, nColumn);
    return pCell ? pCell->findChild<QPushButton*>() : nullptr;
}

// The remote targets of the uploads this process is running, from any run
// dialog: a target is written by one upload at a time.
QSet<QString>& CUnsRunDialog::RunningUploads()
{
    static QSet<QString> s_qTargets;
    return s_qTargets;
}

void CUnsRunDialog::UploadGrid(CUnsSimulation* pSimulation, int nRow, qint64 nServerId)
{
    const QString sText = m_pUi->m_pWorkingDirectoryE->text().trimmed();
    if (sText.isEmpty()) {
        UserPrompt()->Critical(tr("Working Directory"), tr("Please set the simulation working directory"));
        return;
    }
    const CItem* pFirst = pSimulation->GetItems(0).value(nRow);
    if (!pFirst)
        return;
    const QFileInfo qLocal(pFirst->GetString("Grid.AbsoluteFileName", QString()));
    const QString sDirectory = UnsRunDirectoryWithSlash(sText);
    const QString sGrids = QString("%1grids").arg(sDirectory);
    const QString sRemote = QString("%1/%2").arg(sGrids, qLocal.fileName());
    // One upload per target. The row's button stays disabled while its
    // upload runs (the connection's waits let clicks through).
    const QString sTargetKey = QString("%1|%2").arg(nServerId).arg(sRemote);
    if (RunningUploads().contains(sTargetKey)) {
        UserPrompt()->Warning(tr("Upload Running"), tr("The grid file %1 is being uploaded already").arg(sRemote));
        return;
    }
    RunningUploads().insert(sTargetKey);
    QPointer<QPushButton> pButton = GridButton(nRow, s_nUnsLocalGridColumn);
    const QString sToolTip = pButton ? pButton->toolTip() : QString();
    if (pButton)
        pButton->setEnabled(false);
    QPointer<CUnsRunDialog> pSelf(this);
    // A Cancel pressed for uploads still running stays in force for them.
    if (m_qUploadConnections.isEmpty())
        m_bUploadCancelled = false;
    const auto fnRelease = qScopeGuard([&] {
        RunningUploads().remove(sTargetKey);
        if (pButton) {
            pButton->setEnabled(true);
            pButton->setToolTip(sToolTip);
        }
    });

    // One progress box, modal from the first moment, for the connection and
    // every step of the upload; its Cancel (like the dialog's) stops it.
    const QString sTitle = tr("Upload Grid");
    CRemoteWait qWait(sTitle, tr("Uploading %1 to %2: connecting ...").arg(qLocal.filePath(), sRemote));
    // One connection for the upload, closed when the slot ends. A failed
    // connection has reported itself; a cancelled one says nothing more.
    CBotanConnection qConnection;
    if (!qConnection.connectToServer(nServerId) || !pSelf)
        return;
    // A step that failed because the connection went has nothing to add to
    // what the connection reported.
    const auto Fail = [&qConnection](const QString& sTitle, const QString& sText) {
        if (qConnection.isConnected())
            UserPrompt()->Critical(sTitle, sText);
    };
    if (!qConnection.isDirectory(sDirectory)) {
        Fail(tr("Working Directory"), tr("Failed to locate working directory %1").arg(sDirectory));
        return;
    }
    if (!qConnection.createDirectory(sGrids, false)) {
        Fail(tr("Grids Directory"), tr("Failed to grids directory in %1").arg(sDirectory));
        return;
    }
    // The dialog may have been cancelled, or the block gone, meanwhile.
    if (!pSelf || m_bUploadCancelled || FindSimulation() != pSimulation || !pSimulation->GetItems(0).value(nRow))
        return;
    // A grid file that cannot be read is not sent at all.
    if (!qLocal.isFile() || !qLocal.isReadable()) {
        UserPrompt()->Critical(tr("Upload Failed"),
                               tr("Failed to upload grid file\n%1: the file cannot be read").arg(qLocal.filePath()));
        return;
    }

    // Progress: bytes on the button's tool tip and in the progress box,
    // which the connection asks while no bytes move too, so that a stalled
    // link can be cancelled.
    const qint64 nTotal = qMax<qint64>(qLocal.size(), 1);
    qint64 nDone = 0;
    const auto fnLabel = [&] {
        return tr("Uploading %1 to %2: %3 of %4 bytes").arg(qLocal.filePath(), sRemote).arg(nDone).arg(qLocal.size());
    };
    const auto fnReport = [&] {
        if (pButton)
            pButton->setToolTip(fnLabel());
        qWait.Report(fnLabel(), nDone, nTotal);
    };
    m_qUploadConnections << &qConnection;
    connect(&qConnection, &IRemoteConnection::SignalJobTransferProgress, this, [&](qint64, qint64 nBytes, qint64) {
        nDone = nBytes;
        fnReport();
    });
    fnReport();
    const bool bUploaded = qConnection.uploadFile(qLocal.filePath(), sRemote, true) == 1;
    if (!pSelf)
        return;
    m_qUploadConnections.removeAll(&qConnection);
    if (!bUploaded) {
        // Cancelled or stalled, the upload is told here with what it left
        // (the connection shows nothing for either); a lost connection has
        // told it already.
        const QString sError = qConnection.GetJobResult().GetString("Error", QString());
        if (qConnection.IsCancelling() || qConnection.WasCancelled())
            UserPrompt()->Warning(tr("Upload Cancelled"),
                                  tr("The upload of grid file %1 was cancelled.\n%2").arg(qLocal.filePath(), sError));
        else if (qConnection.isConnected() || qConnection.WasTimedOut())
            UserPrompt()->Critical(tr("Upload Failed"),
                                   tr("Failed to upload grid file\n%1 to %2\n%3").arg(qLocal.filePath(), sRemote, sError));
        return;
    }
    // The block may have gone while the upload waited.
    CItem* pBlock = FindSimulation() == pSimulation ? pSimulation->GetItems(0).value(nRow) : nullptr;
    if (!pBlock)
        return;
    pBlock->SetString("Grid.RemoteFileName", sRemote, QString());
    if (QLineEdit* pEdit = GridEdit(nRow, s_nUnsRemoteGridColumn))
        pEdit->setText(sRemote);
}

// ---------------------------------------------------------------------------
// Start

bool CUnsRunDialog::CheckRemoteRun(CUnsSimulation* pSimulation, QStringList& qSaveEntries)
{
    const QVector<qint64> qIds = pSimulation->GetIntVector("Run.RemoteServerIdList", {});
    if (qIds.isEmpty()) {
        UserPrompt()->Critical(tr("Invalid Servers"), tr("Please set the remote server(s)"));
        return false;
    }
    // A count list shorter than the id list counts 0 for the missing ones.
    const QVector<qint64> qCounts = pSimulation->GetIntVector("Run.RemoteServerProcessCountList", {});
    qint64 nTotal = 0;
    for (int n = 0; n < qIds.size() && n < qCounts.size(); ++n)
        nTotal += qCounts[n];
    if (nTotal == 0) {
        UserPrompt()->Critical(tr("Invalid Process"), tr("Please set a valid process count"));
        return false;
    }
    // One progress box, modal from the first moment, and one connection for
    // every remote check, closed when Start ends. After a Cancel, or a
    // connection that went (it has said why), the checks stop silently.
    CRemoteWait qWait(tr("Start Run"), tr("Checking the run settings on the remote computer ..."));
    CBotanConnection qConnection;
    const auto Refuse = [&](const QString& sTitle, const QString& sText) {
        if (!qWait.IsCancelled() && !qConnection.WasCancelled() && qConnection.isConnected())
            UserPrompt()->Critical(sTitle, sText);
        return false;
    };
    if (!qConnection.connectToServer(pSimulation->GetRemoteServerId())) {
        if (!qWait.IsCancelled() && !qConnection.WasCancelled())
            UserPrompt()->Critical(tr("Connection"), tr("Failed to connect to remote server"));
        return false;
    }
    // The simulation may have gone while the connection was made.
    if (FindSimulation() != pSimulation)
        return false;
    const QString sText = m_pUi->m_pWorkingDirectoryE->text();
    const QString sDirectory = UnsRunDirectoryWithSlash(sText);
    if (sText.isEmpty() || !qConnection.isDirectory(sDirectory))
        return Refuse(tr("Working Directory"), tr("Please set a valid working directory"));
    const QString sSolver = m_pUi->m_pSolverPathE->text();
    if (sSolver.isEmpty() || !qConnection.isFile(sSolver))
        return Refuse(tr("Solver Path"), tr("Please set a valid solver path"));
    for (const CItem* pBlock : pSimulation->GetItems(0)) {
        const QString sGrid = pBlock->GetString("Grid.RemoteFileName", QString());
        if (!qConnection.isFile(sGrid))
            return Refuse(tr("Invalid Grid"), tr("Failed to locate remote grid file '%1'").arg(sGrid));
    }
    // The directory ends in a slash here, so the path has two before "save".
    const QString sSave = QString("%1/save").arg(sDirectory);
    if (qConnection.isDirectory(sSave))
        qSaveEntries = qConnection.listDirectory(sSave).GetStringList("FileList", {});
    // A cancel in the last steps leaves the dialog open.
    return !qWait.IsCancelled() && !qConnection.WasCancelled() && FindSimulation() == pSimulation;
}

bool CUnsRunDialog::CheckLocalRun(QStringList& qSaveEntries)
{
    // A stored count the spin box cannot show (from an old or edited file).
    const CUnsSimulation* pSimulation = FindSimulation();
    if (pSimulation && pSimulation->GetInt("Run.ProcessCount", 1) < 1) {
        UserPrompt()->Critical(tr("Invalid Process"), tr("Please set a valid process count"));
        return false;
    }
    // Where a file passes, laying out the run then fails on its "save"
    // folder.
    const QString sDirectory = m_pUi->m_pWorkingDirectoryE->text();
    const QFileInfo qDirectory(sDirectory);
    const bool bFound = m_sRules.bLocalWorkingDirectoryMayBeFile ? qDirectory.exists() : qDirectory.isDir();
    if (sDirectory.isEmpty() || !bFound) {
        UserPrompt()->Critical(tr("Working Directory"), tr("Please set a valid working directory"));
        return false;
    }
    const QString sSolver = m_pUi->m_pSolverPathE->text();
    if (sSolver.isEmpty() || !QFileInfo::exists(sSolver)) {
        UserPrompt()->Critical(tr("Solver Path"), tr("Please set a valid solver path"));
        return false;
    }
    const QString sSave = QString("%1/save").arg(sDirectory);
    if (QFileInfo(sSave).isDir())
        qSaveEntries = QDir(sSave).entryList(QDir::AllEntries | QDir::Hidden | QDir::System,
                                             QDir::Name | QDir::IgnoreCase);
    return true;
}

int CUnsRunDialog::AskContinue(const CUnsSimulation* pSimulation, const QStringList& qSaveEntries)
{
    const QVector<CItem*> qBlocks = pSimulation->GetItems(0);
    if (qBlocks.isEmpty())
        return 0;
    const QString sPrefix = qBlocks.first()->GetText(0);
    for (const QString& sEntry : qSaveEntries) {
        if (!sEntry.startsWith(sPrefix))
            continue;
        // Only the first matching entry asks.
        const int nChoice =
            UserPrompt()->ChooseFromMenu({tr("Continue Simulation"), tr("Restart Simulation")}, QCursor::pos());
        return nChoice < 0 ? -1 : (nChoice == 0 ? 1 : 0);
    }
    return 0;
}

void CUnsRunDialog::on_m_pStartB_clicked()
{
    // Start is disabled while its checks wait for a remote computer; a
    // click that comes all the same (or a wait elsewhere) is refused.
    if (m_bStarting || CRemoteWait::IsRunning()) {
        UserPrompt()->Warning(tr("Start Run"), tr("A remote computer is still being waited for: please wait for it "
                                                  "or cancel its progress box first"));
        return;
    }
    CUnsSimulation* pSimulation = FindSimulation();
    if (!pSimulation)
        return;
    QPointer<CUnsRunDialog> pSelf(this);
    m_bStarting = true;
    m_pUi->m_pStartB->setEnabled(false);
    const auto fnEnable = qScopeGuard([&] {
        if (!pSelf)
            return;
        m_bStarting = false;
        m_pUi->m_pStartB->setEnabled(true);
    });
    QStringList qSaveEntries;
    const bool bChecked = pSimulation->GetBool("Run.IsRemoteServer", false) ? CheckRemoteRun(pSimulation, qSaveEntries)
                                                                             : CheckLocalRun(qSaveEntries);
    if (!bChecked || !pSelf || FindSimulation() != pSimulation)
        return;
    const int nContinue = AskContinue(pSimulation, qSaveEntries);
    // A menu closed without a choice leaves the dialog open and the flag
    // as it was.
    if (nContinue < 0 || FindSimulation() != pSimulation)
        return;
    pSimulation->SetContinueRun(nContinue == 1);
    accept();
}

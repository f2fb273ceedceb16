#include "modules/grusk/gruskrundialog.h"

#include "core/userprompt.h"
#include "docks/customdatawidget.h"
#include "modules/grusk/grusksimulation.h"
#include "modules/grusk/gruskunsblock.h"
#include "remote/botanconnection.h"
#include "remote/remotebrowser.h"
#include "remote/serverprocessdialog.h"
#include "simulation/simulationmanager.h"
#include "ui_gruskrundialog.h"

#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

namespace {

const int s_nGruskLocalGridColumn = 0;
const int s_nGruskRemoteGridColumn = 1;

QString WithTrailingSlash(const QString& sPath)
{
    return sPath.endsWith('/') ? sPath : sPath + '/';
}

} // namespace

CGruskRunDialog::CGruskRunDialog(QWidget* pParent)
    : QDialog(pParent)
    , m_pUi(new Ui::CGruskRunDialog)
{
    m_pUi->setupUi(this);
}

CGruskRunDialog::~CGruskRunDialog()
{
    delete m_pUi;
}

CGruskSimulation* CGruskRunDialog::FindSimulation() const
{
    return dynamic_cast<CGruskSimulation*>(CSimulationManager::Instance()->GetSimulation(m_nSimulationId));
}

void CGruskRunDialog::Critical(const QString& sTitle, const QString& sText)
{
    UserPrompt()->Critical(sTitle, sText);
}

void CGruskRunDialog::SetSimulationId(qint64 nSimulationId)
{
    auto* pSimulation = dynamic_cast<CGruskSimulation*>(CSimulationManager::Instance()->GetSimulation(nSimulationId));
    if (!pSimulation) {
        reject();
        return;
    }
    m_nSimulationId = nSimulationId;
    const int nMethod = int(pSimulation->GetInt("Run.ParallelMethod", 0));
    m_pUi->m_pParallelMethodCB->setCurrentIndex(nMethod);
    on_m_pParallelMethodCB_currentIndexChanged(nMethod);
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
    ApplyVisibilityRules();
}

void CGruskRunDialog::SetRemoteTotal(qint64 nTotal)
{
    m_pUi->m_pServerCB->setItemText(1, tr("Remote (%1 processes)").arg(nTotal));
}

void CGruskRunDialog::ApplyVisibilityRules()
{
    const CGruskSimulation* pSimulation = FindSimulation();
    const qint64 nMethod =
        pSimulation ? pSimulation->GetInt("Run.ParallelMethod", 0) : m_pUi->m_pParallelMethodCB->currentIndex();
    const bool bRemote = m_pUi->m_pServerCB->currentIndex() == 1;
    const bool bProcessRow = !bRemote && nMethod != 1;
    m_pUi->m_pProcessCountT->setVisible(bProcessRow);
    m_pUi->m_pProcessCountE->setVisible(bProcessRow);
    m_pUi->m_pThreadT->setVisible(nMethod != 0);
    m_pUi->m_pThreadE->setVisible(nMethod != 0);
    m_pUi->m_pServerB->setEnabled(bRemote);
    m_pUi->m_pLocalRemoteGridTable->setVisible(bRemote);
}

// ---------------------------------------------------------------------------
// Plain settings

void CGruskRunDialog::on_m_pParallelMethodCB_currentIndexChanged(int nIndex)
{
    if (CGruskSimulation* pSimulation = FindSimulation())
        pSimulation->SetInt("Run.ParallelMethod", nIndex, 0);
    ApplyVisibilityRules();
}

void CGruskRunDialog::on_m_pProcessCountE_valueChanged(int nValue)
{
    if (CGruskSimulation* pSimulation = FindSimulation())
        pSimulation->SetInt("Run.ProcessCount", nValue, 1);
}

void CGruskRunDialog::on_m_pThreadE_valueChanged(int nValue)
{
    if (CGruskSimulation* pSimulation = FindSimulation())
        pSimulation->SetInt("Run.ThreadPerRank", nValue, 1);
}

void CGruskRunDialog::on_m_pPerformanceBalanceCB_currentIndexChanged(int nIndex)
{
    if (CGruskSimulation* pSimulation = FindSimulation())
        pSimulation->SetInt("Run.PerformanceBalance", nIndex, 1);
}

void CGruskRunDialog::on_m_pServerCB_currentIndexChanged(int nIndex)
{
    if (CGruskSimulation* pSimulation = FindSimulation())
        pSimulation->SetBool("Run.IsRemoteServer", nIndex == 1, false);
    ApplyVisibilityRules();
}

void CGruskRunDialog::on_m_pWorkingDirectoryE_editingFinished()
{
    if (CGruskSimulation* pSimulation = FindSimulation())
        pSimulation->SetString("Run.WorkingDirectory", m_pUi->m_pWorkingDirectoryE->text(), QString());
}

void CGruskRunDialog::on_m_pSolverPathE_editingFinished()
{
    if (CGruskSimulation* pSimulation = FindSimulation())
        pSimulation->SetString("Run.SolverPath", m_pUi->m_pSolverPathE->text(), QString());
}

void CGruskRunDialog::on_m_pCancelB_clicked()
{
    reject();
}

// ---------------------------------------------------------------------------
// Servers and choosers

void CGruskRunDialog::on_m_pServerB_clicked()
{
    CGruskSimulation* pSimulation = FindSimulation();
    if (!pSimulation)
        return;
    CServerProcessDialog qDialog(this);
    qDialog.setWindowIcon(QIcon(":/Icons/computer.png"));
    qDialog.setWindowTitle(tr("Remote Servers"));
    qDialog.SetProcessCounts(pSimulation->GetIntVector("Run.RemoteServerIdList", {}),
                             pSimulation->GetIntVector("Run.RemoteServerProcessCountList", {}));
    if (UserPrompt()->RunDialog(qDialog) != QDialog::Accepted)
        return;
    pSimulation->SetIntVector("Run.RemoteServerIdList", qDialog.m_qServerIdList, {});
    pSimulation->SetIntVector("Run.RemoteServerProcessCountList", qDialog.m_qProcessCountList, {});
    qint64 nTotal = 0;
    for (qint64 nCount : qDialog.m_qProcessCountList)
        nTotal += nCount;
    SetRemoteTotal(nTotal);
}

bool CGruskRunDialog::CheckRemoteServer(qint64& nServerId, bool bOnlyWhenRemote)
{
    const CGruskSimulation* pSimulation = FindSimulation();
    nServerId = pSimulation ? pSimulation->GetRemoteServerId() : -1;
    if (nServerId != -1 || (bOnlyWhenRemote && m_pUi->m_pServerCB->currentIndex() != 1))
        return true;
    Critical(tr("Remote Server"), tr("Please first select the remote server(s)"));
    return false;
}

void CGruskRunDialog::on_m_pWorkingDirectoryB_clicked()
{
    qint64 nServerId = -1;
    if (!FindSimulation() || !CheckRemoteServer(nServerId, true))
        return;
    const QString sStart = m_pUi->m_pWorkingDirectoryE->text();
    const QString sCaption = tr("Select Working Directory");
    const QString sChosen =
        m_pUi->m_pServerCB->currentIndex() == 1
            ? CRemoteBrowser::GetExistingDirectory(nServerId, this, sCaption, sStart)
            : UserPrompt()->GetExistingDirectory(sCaption, FirstDialogDirectory(sStart));
    if (sChosen.isEmpty())
        return;
    m_pUi->m_pWorkingDirectoryE->setText(sChosen);
    on_m_pWorkingDirectoryE_editingFinished();
}

void CGruskRunDialog::on_m_pSolverPathB_clicked()
{
    qint64 nServerId = -1;
    if (!FindSimulation() || !CheckRemoteServer(nServerId, true))
        return;
    const QString sStart = m_pUi->m_pSolverPathE->text();
    const QString sCaption = tr("Select Grusk Solver Path");
    const QString sChosen = m_pUi->m_pServerCB->currentIndex() == 1
                                ? CRemoteBrowser::GetOpenFileName(nServerId, this, sCaption, sStart, QString())
                                : UserPrompt()->GetOpenFileName(sCaption, FirstDialogDirectory(sStart), QString());
    if (sChosen.isEmpty())
        return;
    m_pUi->m_pSolverPathE->setText(sChosen);
    on_m_pSolverPathE_editingFinished();
}

// ---------------------------------------------------------------------------
// Grid table

void CGruskRunDialog::FillGridTable()
{
    const CGruskSimulation* pSimulation = FindSimulation();
    if (!pSimulation)
        return;
    const QVector<CItem*> qBlocks = pSimulation->GetItems(0);
    QTableWidget* pTable = m_pUi->m_pLocalRemoteGridTable;
    pTable->setRowCount(qBlocks.size());
    for (int nRow = 0; nRow < qBlocks.size(); ++nRow) {
        const QString sLocal = qBlocks[nRow]->GetString("Grid.AbsoluteFileName", QString());
        auto* pLocal = new CCustomDataWidget;
        pLocal->AddLineEditWithButton(sLocal, QString(), true, QIcon(":/Icons/upload.png"),
                                      tr("Upload to working directory"));
        pLocal->m_qPosition = QPoint(nRow, s_nGruskLocalGridColumn);
        auto* pRemote = new CCustomDataWidget;
        pRemote->AddLineEditWithButton(qBlocks[nRow]->GetString("Grid.RemoteFileName", QString()), sLocal, false,
                                       QIcon(":/Icons/Browse.png"), tr("Browse grid file"));
        pRemote->m_qPosition = QPoint(nRow, s_nGruskRemoteGridColumn);
        for (CCustomDataWidget* pWidget : {pLocal, pRemote})
            connect(pWidget, &CCustomDataWidget::SignalPushButton_clicked, this,
                    &CGruskRunDialog::SlotCustomPushButtonClicked);
        // A remote path typed into the table is kept as well.
        const qint64 nItemId = qBlocks[nRow]->GetId();
        connect(pRemote, &CCustomDataWidget::SignalLineEdit_editingFinished, this, [this, nItemId, nRow] {
            CGruskSimulation* pSim = FindSimulation();
            CItem* pBlock = pSim ? pSim->FindItem(nItemId, -1) : nullptr;
            if (QLineEdit* pEdit = GridEdit(nRow, s_nGruskRemoteGridColumn); pBlock && pEdit)
                pBlock->SetString("Grid.RemoteFileName", pEdit->text(), QString());
        });
        pTable->setCellWidget(nRow, s_nGruskLocalGridColumn, pLocal);
        pTable->setCellWidget(nRow, s_nGruskRemoteGridColumn, pRemote);
    }
    pTable->resizeRowsToContents();
}

QLineEdit* CGruskRunDialog::GridEdit(int nRow, int nColumn) const
{
    QWidget* pCell = m_pUi->m_pLocalRemoteGridTable->cellWidget(nRow, nColumn);
    return pCell ? pCell->findChild<QLineEdit*>() : nullptr;
}

void CGruskRunDialog::SlotCustomPushButtonClicked(QPoint qPosition, qlonglong)
{
    CGruskSimulation* pSimulation = FindSimulation();
    qint64 nServerId = -1;
    if (!pSimulation || !CheckRemoteServer(nServerId, false))
        return;
    CItem* pBlock = pSimulation->GetItems(0).value(qPosition.x());
    if (!pBlock)
        return;
    if (qPosition.y() == s_nGruskRemoteGridColumn) {
        QLineEdit* pEdit = GridEdit(qPosition.x(), s_nGruskRemoteGridColumn);
        const QString sChosen = CRemoteBrowser::GetOpenFileName(
            nServerId, this, tr("Select remote file location"), pEdit ? pEdit->text() : QString(), QString());
        if (sChosen.isEmpty())
            return;
        pBlock->SetString("Grid.RemoteFileName", sChosen, QString());
        if (pEdit)
            pEdit->setText(sChosen);
    } else if (qPosition.y() == s_nGruskLocalGridColumn) {
        UploadGrid(pSimulation, qPosition.x(), nServerId);
    }
}

void CGruskRunDialog::UploadGrid(CGruskSimulation* pSimulation, int nRow, qint64 nServerId)
{
    const QString sText = m_pUi->m_pWorkingDirectoryE->text().trimmed();
    if (sText.isEmpty()) {
        Critical(tr("Working Directory"), tr("Please set the simulation working directory"));
        return;
    }
    const QString sDirectory = WithTrailingSlash(sText);
    CBotanConnection qConnection;
    if (!qConnection.connectToServer(nServerId))
        return;
    if (!qConnection.pathInfo(sDirectory).GetBool("IsDirectory", false)) {
        Critical(tr("Working Directory"), tr("Failed to locate working directory %1").arg(sDirectory));
        return;
    }
    const QString sGrids = QString("%1grids").arg(sDirectory);
    if (!qConnection.createDirectory(sGrids, false)) {
        Critical(tr("Grids Directory"), tr("Failed to grids directory in %1").arg(sDirectory));
        return;
    }
    CItem* pBlock = pSimulation->GetItems(0).value(nRow);
    if (!pBlock)
        return;
    // A grid file that cannot be read is not sent at all.
    const QFileInfo qLocal(pBlock->GetString("Grid.AbsoluteFileName", QString()));
    if (!qLocal.isFile() || !qLocal.isReadable()) {
        Critical(tr("Upload Failed"), tr("Failed to upload grid file"));
        return;
    }
    const QString sRemote = QString("%1/%2").arg(sGrids, qLocal.fileName());
    if (qConnection.uploadFile(qLocal.filePath(), sRemote, true) != 1) {
        // A connection lost on the way ends as a failed connection does:
        // without a message.
        if (qConnection.isConnected())
            Critical(tr("Upload Failed"), tr("Failed to upload grid file"));
        return;
    }
    // The block may have gone while the upload waited.
    pBlock = pSimulation->GetItems(0).value(nRow);
    if (!pBlock || !FindSimulation())
        return;
    pBlock->SetString("Grid.RemoteFileName", sRemote, QString());
    if (QLineEdit* pEdit = GridEdit(nRow, s_nGruskRemoteGridColumn))
        pEdit->setText(sRemote);
}

// ---------------------------------------------------------------------------
// Start

bool CGruskRunDialog::CheckRemoteRun(CGruskSimulation* pSimulation, QStringList& qSaveEntries)
{
    const QVector<qint64> qIds = pSimulation->GetIntVector("Run.RemoteServerIdList", {});
    if (qIds.isEmpty()) {
        Critical(tr("Invalid Servers"), tr("Please set the remote server(s)"));
        return false;
    }
    const QVector<qint64> qCounts = pSimulation->GetIntVector("Run.RemoteServerProcessCountList", {});
    qint64 nTotal = 0;
    for (int n = 0; n < qIds.size() && n < qCounts.size(); ++n)
        nTotal += qCounts[n];
    if (nTotal == 0) {
        Critical(tr("Invalid Process"), tr("Please set a valid process count"));
        return false;
    }
    CBotanConnection qConnection;
    if (!qConnection.connectToServer(pSimulation->GetRemoteServerId())) {
        Critical(tr("Connection"), tr("Failed to connect to remote server"));
        return false;
    }
    const QString sText = m_pUi->m_pWorkingDirectoryE->text();
    const QString sDirectory = WithTrailingSlash(sText);
    if (sText.isEmpty() || !qConnection.pathInfo(sDirectory).GetBool("IsDirectory", false)) {
        Critical(tr("Working Directory"), tr("Please set a valid working directory"));
        return false;
    }
    const QString sSolver = m_pUi->m_pSolverPathE->text();
    if (sSolver.isEmpty() || !qConnection.isFile(sSolver)) {
        Critical(tr("Solver Path"), tr("Please set a valid solver path"));
        return false;
    }
    for (const CItem* pBlock : pSimulation->GetItems(0)) {
        const QString sGrid = pBlock->GetString("Grid.RemoteFileName", QString());
        if (sGrid.isEmpty() || !qConnection.isFile(sGrid)) {
            Critical(tr("Invalid Grid"), tr("Failed to locate remote grid file '%1'").arg(sGrid));
            return false;
        }
    }
    const QString sSave = QString("%1/save").arg(sDirectory);
    if (qConnection.pathInfo(sSave).GetBool("IsDirectory", false))
        qSaveEntries = qConnection.listDirectory(sSave).GetStringList("FileList", {});
    return true;
}

bool CGruskRunDialog::CheckLocalRun(QStringList& qSaveEntries)
{
    if (m_pUi->m_pProcessCountE->value() == 0) {
        Critical(tr("Invalid Process"), tr("Please set a valid process count"));
        return false;
    }
    const QString sDirectory = m_pUi->m_pWorkingDirectoryE->text();
    if (sDirectory.isEmpty() || !QFileInfo(sDirectory).isDir()) {
        Critical(tr("Working Directory"), tr("Please set a valid working directory"));
        return false;
    }
    const QString sSolver = m_pUi->m_pSolverPathE->text();
    if (sSolver.isEmpty() || !QFileInfo::exists(sSolver)) {
        Critical(tr("Solver Path"), tr("Please set a valid solver path"));
        return false;
    }
    const QDir qSave(QString("%1/save").arg(sDirectory));
    if (qSave.exists())
        qSaveEntries = qSave.entryList(QDir::AllEntries, QDir::Name | QDir::IgnoreCase);
    return true;
}

int CGruskRunDialog::AskContinue(const CGruskSimulation* pSimulation, const QStringList& qSaveEntries)
{
    const QVector<CItem*> qBlocks = pSimulation->GetItems(0);
    if (qBlocks.isEmpty())
        return 0;
    const QString sPrefix = qBlocks.first()->GetText(0);
    for (const QString& sEntry : qSaveEntries) {
        if (!sEntry.startsWith(sPrefix))
            continue;
        const int nChoice = UserPrompt()->ChooseFromMenu({tr("Continue Simulation"), tr("Restart Simulation")},
                                                         QCursor::pos());
        return nChoice < 0 ? -1 : (nChoice == 0 ? 1 : 0);
    }
    return 0;
}

void CGruskRunDialog::on_m_pStartB_clicked()
{
    CGruskSimulation* pSimulation = FindSimulation();
    if (!pSimulation)
        return;
    QStringList qSaveEntries;
    const bool bChecked = pSimulation->GetBool("Run.IsRemoteServer", false) ? CheckRemoteRun(pSimulation, qSaveEntries)
                                                                             : CheckLocalRun(qSaveEntries);
    if (!bChecked)
        return;
    const int nContinue = AskContinue(pSimulation, qSaveEntries);
    if (nContinue < 0)
        return;
    pSimulation->SetContinueRun(nContinue == 1);
    accept();
}

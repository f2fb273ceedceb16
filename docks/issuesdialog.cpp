#include "docks/issuesdialog.h"

#include "core/item.h"
#include "core/userprompt.h"
#include "docks/listdialog.h"
#include "grid/gridfiletype.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"
#include "ui_issuesdialog.h"

#include <QApplication>

#include <algorithm>
#include <QGridLayout>
#include <QLabel>

namespace {
const char* const s_szIssueFileKey = "Grid.AbsoluteFileName";
const char* const s_szIssueIndexKey = "Grid.FileIndex";
const int s_nMissingItemsNamed = 20; // the missing grids' line names so many items a file
const int s_nMissingFilesNamed = 10; // and so many files

QString IssueBlockText(const IVector3D& n)
{
    return QString("(%1 x %2 x %3)").arg(n.i).arg(n.j).arg(n.k);
}

// The item takes the block's dimensions and loads its grid again.
void IssueTakeBlock(CItem* pItem, const IVector3D& nBlock)
{
    pItem->SetGridDimensions(nBlock);
    pItem->SetGridIssue(-1);
    pItem->ReloadGrid();
}

IVector3D IssueBlock(const QVector<IVector3D>& qBlocks, qint64 nIndex)
{
    return nIndex >= 0 && nIndex < qBlocks.size() ? qBlocks.at(int(nIndex)) : IVector3D(0, 0, 0);
}
} // namespace

CIssuesDialog::CIssuesDialog(QWidget* pParent) : QDialog(pParent), m_pUi(new Ui::CIssuesDialog)
{
    m_pUi->setupUi(this);
    m_pUi->m_pDetailsCB->setChecked(false);
    m_pUi->m_pDetailsStackWidget->hide();
    m_pUi->m_pDiscardDisplayB->hide();
    // Every grid that was not found, with its file: the headline names the
    // one being resolved, this line all of them.
    m_pMissingT = new QLabel(this);
    m_pMissingT->setObjectName("m_pMissingGridsT");
    m_pMissingT->setWordWrap(true);
    m_pMissingT->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (auto* pGrid = qobject_cast<QGridLayout*>(m_pUi->m_pHeadlineT->parentWidget()->layout()))
        pGrid->addWidget(m_pMissingT, pGrid->rowCount(), 0, 1, qMax(1, pGrid->columnCount()));
}

CIssuesDialog::~CIssuesDialog()
{
    delete m_pUi;
}

void CIssuesDialog::SetSimulation(qint64 nSimulationId)
{
    m_nSimulationId = nSimulationId;
    Refresh();
}

void CIssuesDialog::ShowDiscardDisplayButton()
{
    m_pUi->m_pDiscardDisplayB->show();
}

CItem* CIssuesDialog::FindItem(qint64 nId) const
{
    ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(m_nSimulationId);
    return pSimulation ? pSimulation->FindItem(nId, -1) : nullptr;
}

QString CIssuesDialog::DimensionText(const CItem* pItem, const IVector3D& nDimensions) const
{
    if (pItem->GetGridType() == 1)
        return IssueBlockText(nDimensions);
    return QString("(%1 Points)").arg(nDimensions.i);
}

QStringList CIssuesDialog::CollectIssues(int nIssue) const
{
    QStringList qFiles;
    CollectIssueItemsByFile(nIssue, qFiles);
    return qFiles;
}

QHash<QString, QVector<qint64>> CIssuesDialog::CollectIssueItemsByFile(int nIssue, QStringList& qFiles) const
{
    // The items in their order, each read once, and the files seen looked
    // up by name: an import of a hundred thousand zones asks this several
    // times, and the zones of a case moved from its grids name a file each.
    QHash<QString, QVector<qint64>> qItems;
    qFiles.clear();
    ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(m_nSimulationId);
    if (!pSimulation)
        return qItems;
    for (const CItem* pItem : pSimulation->GetItems(-1)) {
        if (!pItem || pItem->GetGridIssue() == -1 || (nIssue != -1 && pItem->GetGridIssue() != nIssue))
            continue;
        const QString sFile = pItem->GetString(s_szIssueFileKey, QString());
        auto it = qItems.find(sFile);
        if (it == qItems.end()) {
            it = qItems.insert(sFile, QVector<qint64>());
            qFiles.append(sFile);
        }
        it->append(pItem->GetId());
    }
    return qItems;
}

QVector<qint64> CIssuesDialog::CollectIssueItems(const QString& sFile, int nIssue) const
{
    QVector<qint64> qIds;
    ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(m_nSimulationId);
    if (!pSimulation)
        return qIds;
    for (const CItem* pItem : pSimulation->GetItems(-1))
        if (pItem && pItem->GetGridIssue() == nIssue && pItem->GetString(s_szIssueFileKey, QString()) == sFile)
            qIds.append(pItem->GetId());
    return qIds;
}

void CIssuesDialog::Refresh()
{
    // Each kind's files and items in one walk of the items: a file by file
    // look-up walked them all for each file.
    QStringList qNotFoundFiles;
    const QHash<QString, QVector<qint64>> qNotFound = CollectIssueItemsByFile(0, qNotFoundFiles);
    const bool bNotFound = !qNotFoundFiles.isEmpty();
    QStringList qMismatchFiles;
    QHash<QString, QVector<qint64>> qMismatch;
    if (!bNotFound)
        qMismatch = CollectIssueItemsByFile(1, qMismatchFiles);
    if (!bNotFound && qMismatchFiles.isEmpty()) {
        accept();
        return;
    }
    const int nKind = bNotFound ? 0 : 1;
    m_sFileName = (bNotFound ? qNotFoundFiles : qMismatchFiles).value(0);
    m_qItemIdList = (bNotFound ? qNotFound : qMismatch).value(m_sFileName);
    if (m_bDecideEach && m_qItemIdList.size() > 1)
        m_qItemIdList.resize(1);
    const bool bSingle = m_qItemIdList.size() == 1;
    const CItem* pShown = bSingle ? FindItem(m_qItemIdList.first()) : nullptr;
    if (bSingle && !pShown) {
        reject();
        return;
    }

    // A file that is there but that no grid probe takes is named with why
    // it cannot be read (cut short, a block past what a grid file holds).
    QHash<QString, QString> qUnreadable;
    if (nKind == 0)
        for (const QString& sFile : qAsConst(qNotFoundFiles)) {
            const QString sReason = UnreadableGridFileReason(sFile);
            if (!sReason.isEmpty())
                qUnreadable.insert(sFile, sReason);
        }
    const bool bUnreadable = qUnreadable.contains(m_sFileName);
    setWindowTitle(nKind == 1 ? "Dimension Mismatch" : bUnreadable ? "Grid Cannot Be Read" : "Grid Not Found");
    setWindowIcon(QIcon(nKind == 0 ? ":/Icons/cancel.png" : ":/Icons/warning.png"));
    const QString sCount = QString::number(m_qItemIdList.size());
    if (nKind == 0 && bUnreadable)
        m_pUi->m_pHeadlineT->setText(
            bSingle ? QString("%1 grid cannot be read: %2").arg(pShown->GetDisplayText(), qUnreadable.value(m_sFileName))
                    : QString("%1 cannot be read: %2. %3 items effected.")
                          .arg(m_sFileName, qUnreadable.value(m_sFileName), sCount));
    else if (nKind == 0)
        m_pUi->m_pHeadlineT->setText(bSingle ? QString("%1 grid was not found").arg(pShown->GetDisplayText())
                                             : QString("%1 was not found. %2 items effected.").arg(m_sFileName, sCount));
    else
        m_pUi->m_pHeadlineT->setText(bSingle ? QString("%1 dimensions mismatch").arg(pShown->GetDisplayText())
                                             : QString("%1 has different dimensions for %2 items.").arg(m_sFileName, sCount));
    // The line names the first items of the first files and counts the
    // rest: a case moved from its grids may miss tens of thousands, which
    // the details table lists, and a label naming them all is taller than
    // the screen and takes seconds to lay out.
    // The files not found first, then those that cannot be read, each with
    // why.
    QStringList qLines;
    if (nKind == 0)
        for (const bool bRead : {false, true}) {
            QStringList qFiles;
            for (const QString& sFile : qAsConst(qNotFoundFiles))
                if (qUnreadable.contains(sFile) == bRead)
                    qFiles << sFile;
            QStringList qMissing;
            int nFiles = 0;
            for (const QString& sFile : qAsConst(qFiles)) {
                if (nFiles++ == s_nMissingFilesNamed) {
                    qMissing << QString("and %1 more files").arg(qFiles.size() - s_nMissingFilesNamed);
                    break;
                }
                QStringList qNames;
                const QVector<qint64>& qIds = qNotFound.value(sFile);
                for (int n = 0; n < qIds.size() && qNames.size() < s_nMissingItemsNamed; ++n)
                    if (const CItem* pItem = FindItem(qIds.at(n)))
                        qNames << pItem->GetDisplayText();
                const int nMore = qIds.size() - qNames.size();
                if (nMore > 0 && !qNames.isEmpty())
                    qNames.last() += QString(" and %1 more").arg(nMore);
                qMissing << (bRead ? QString("%1 (%2: %3)").arg(qNames.join(", "), sFile, qUnreadable.value(sFile))
                                   : QString("%1 (%2)").arg(qNames.join(", "), sFile));
            }
            if (!qMissing.isEmpty())
                qLines << QString(bRead ? "Grids that cannot be read: %1" : "Grids not found: %1").arg(qMissing.join("; "));
        }
    m_pMissingT->setText(qLines.join("\n"));
    m_pMissingT->setVisible(!qLines.isEmpty());
    m_pUi->m_pUpdateDimensionsB->setVisible(nKind == 1);
    m_pUi->m_pUpdateDimensionsB->setText(bSingle ? "Update dimensions" : "Update all dimensions");
    m_pUi->m_pDiscardB->setText(bSingle ? "Discard item" : "Discard all items");
    m_pUi->m_pDecideB->setText(bSingle ? "Let me decide for each file..." : "Let me decide for each item...");

    m_pUi->m_pDetailsStackWidget->setCurrentIndex(bSingle ? 1 : 0);
    m_pUi->m_pDetailsTable->setColumnHidden(3, nKind == 0);
    m_pUi->m_pDetailFileDimensionT->setVisible(nKind == 1);
    m_pUi->m_pDetailFileDimensionE->setVisible(nKind == 1);
    if (bSingle) {
        ShowItemDetails();
    } else if (m_pUi->m_pDetailsCB->isChecked()) {
        ShowItemTable();
    } else {
        m_pUi->m_pDetailsTable->setRowCount(0);
        m_bTableLeft = true;
    }
    adjustSize();
}

void CIssuesDialog::ShowItemDetails()
{
    const CItem* pItem = m_qItemIdList.isEmpty() ? nullptr : FindItem(m_qItemIdList.first());
    if (!pItem)
        return;
    const qint64 nIndex = pItem->GetInt(s_szIssueIndexKey, -1);
    m_pUi->m_pDetailFilePathE->setText(QString("%1 : %2").arg(m_sFileName).arg(nIndex + 1));
    m_pUi->m_pDetailDimensionE->setText(DimensionText(pItem, pItem->GetDimensions()));
    m_pUi->m_pDetailFileDimensionE->setText(
        DimensionText(pItem, IssueBlock(ReadGridDimensions(m_sFileName), nIndex)));
}

void CIssuesDialog::ShowItemTable()
{
    m_bTableLeft = false;
    const QVector<IVector3D> qBlocks = ReadGridDimensions(m_sFileName);
    QTableWidget* pTable = m_pUi->m_pDetailsTable;
    // The rows made at once (a row inserted at a time is a change of the
    // model each).
    QVector<const CItem*> qItems;
    qItems.reserve(m_qItemIdList.size());
    for (qint64 nId : qAsConst(m_qItemIdList))
        if (const CItem* pItem = FindItem(nId))
            qItems.append(pItem);
    pTable->setRowCount(0);
    pTable->setRowCount(qItems.size());
    for (int nRow = 0; nRow < qItems.size(); ++nRow) {
        const CItem* pItem = qItems[nRow];
        const qint64 nIndex = pItem->GetInt(s_szIssueIndexKey, -1);
        pTable->setItem(nRow, 0, new QTableWidgetItem(pItem->GetDisplayText()));
        pTable->setItem(nRow, 1, new QTableWidgetItem(QString::number(nIndex + 1)));
        pTable->setItem(nRow, 2, new QTableWidgetItem(DimensionText(pItem, pItem->GetDimensions())));
        pTable->setItem(nRow, 3, new QTableWidgetItem(DimensionText(pItem, IssueBlock(qBlocks, nIndex))));
    }
}

void CIssuesDialog::on_m_pDetailsCB_clicked(bool bChecked)
{
    if (bChecked && m_bTableLeft)
        ShowItemTable();
    m_pUi->m_pDetailsStackWidget->setVisible(bChecked);
    adjustSize();
}

void CIssuesDialog::on_m_pUpdateDimensionsB_clicked()
{
    const QVector<IVector3D> qBlocks = ReadGridDimensions(m_sFileName);
    for (qint64 nId : qAsConst(m_qItemIdList)) {
        CItem* pItem = FindItem(nId);
        if (!pItem)
            continue;
        const qint64 nIndex = pItem->GetInt(s_szIssueIndexKey, -1);
        if (nIndex < 0 || nIndex >= qBlocks.size()) {
            // A block the file does not have: its grid cannot be found.
            pItem->SetGridIssue(0);
            continue;
        }
        IssueTakeBlock(pItem, qBlocks.at(int(nIndex)));
    }
    Refresh();
}

void CIssuesDialog::on_m_pBrowseB_clicked()
{
    const QString sFile = UserPrompt()->GetOpenFileName("Select grid file", FirstDialogDirectory(QString()),
                                                        "Grid Files (*.xyz *.x *.vrt);; All Files (*)");
    if (sFile.isEmpty())
        return;
    const QVector<IVector3D> qBlocks = ReadGridDimensions(sFile);
    if (qBlocks.isEmpty()) {
        UserPrompt()->Critical("Invalid Grid File", "The selected file is not a valid grid file");
        return;
    }
    qint64 nChosen = -1;
    if (m_bDecideEach) {
        nChosen = SelectZoneGrid(sFile, IVector3D(0, 0, 0));
        if (nChosen == -1)
            return;
    }
    for (qint64 nId : qAsConst(m_qItemIdList)) {
        CItem* pItem = FindItem(nId);
        if (!pItem)
            continue;
        const qint64 nBlock = pItem->GetGridType() == 2 ? 0
                              : m_bDecideEach           ? nChosen
                                                        : pItem->GetInt(s_szIssueIndexKey, -1);
        if (nBlock < 0 || nBlock >= qBlocks.size()) {
            pItem->SetGridIssue(0);
            continue;
        }
        pItem->SetString(s_szIssueFileKey, sFile, QString());
        pItem->SetInt(s_szIssueIndexKey, nBlock, -1);
        IssueTakeBlock(pItem, qBlocks.at(int(nBlock)));
    }
    Refresh();
}

void CIssuesDialog::on_m_pDiscardB_clicked()
{
    // Together: one by one, each walked all the items left, and a discard
    // of many zones whose grids are gone took minutes.
    if (ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(m_nSimulationId))
        pSimulation->RemoveItemKeys(pSimulation->ItemKeysOfIds(m_qItemIdList));
    Refresh();
}

void CIssuesDialog::on_m_pDiscardDisplayB_clicked()
{
    for (qint64 nId : qAsConst(m_qItemIdList))
        if (CItem* pItem = FindItem(nId))
            pItem->SetGridIssue(-1);
    Refresh();
}

void CIssuesDialog::on_m_pDecideB_clicked()
{
    m_bDecideEach = !m_bDecideEach;
    Refresh();
}

bool CIssuesDialog::ResolveIssues(qint64 nSimulationId, bool bOfferDiscardDisplay)
{
    // Only the codes the dialog can resolve (0 and 1) keep it open; with none,
    // no dialog is made to find that out (a restore or an import asks each
    // time).
    const auto HasIssues = [nSimulationId] {
        const ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(nSimulationId);
        const QVector<CItem*> qItems = pSimulation ? pSimulation->GetItems(-1) : QVector<CItem*>();
        return std::any_of(qItems.cbegin(), qItems.cend(), [](const CItem* pItem) {
            return pItem && (pItem->GetGridIssue() == 0 || pItem->GetGridIssue() == 1);
        });
    };
    if (!HasIssues())
        return true;
    const bool bWaiting = QApplication::overrideCursor() != nullptr;
    if (bWaiting)
        QApplication::restoreOverrideCursor();
    // Above a box already open (the progress of the work that asks).
    CIssuesDialog qDialog(QApplication::activeModalWidget());
    qDialog.SetSimulation(nSimulationId);
    if (bOfferDiscardDisplay)
        qDialog.ShowDiscardDisplayButton();
    bool bShown = true;
    while (HasIssues()) {
        const int nResult = UserPrompt()->RunDialog(qDialog);
        if (nResult == QDialog::Accepted)
            break;
        if (nResult != QDialog::Rejected) {
            bShown = false;
            break;
        }
        // Closed by the user while issues remain: it opens again, showing
        // what is left.
        qDialog.Refresh();
    }
    if (bWaiting)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    return bShown && !HasIssues();
}

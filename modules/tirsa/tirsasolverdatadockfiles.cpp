// The "Output", "Table" and "Log" pages of the Tirsa solver dock: the files
// the solver writes, the settings of the file in the current row, and the
// parameters each file receives per scope.

#include "modules/tirsa/tirsasolverdatadock.h"

#include "core/numbertext.h"
#include "core/preferences.h"
#include "core/userprompt.h"
#include "core/item.h"
#include "modules/tirsa/tirsakeywords.h"
#include "modules/tirsa/tirsascopedialog.h"
#include "modules/tirsa/tirsasimulation.h"
#include "render/selectable/selectable.h"
#include "simulation/outputscopes.h"
#include "ui_tirsasolverdatadock.h"

#include <QTableWidgetItem>

#include <algorithm>

namespace {

// The result is the first part of the settings keys built in TirsaFileKey and of the pack name
// that SlotDeleteItem removes, so changing one of these words would detach the dock from entries
// already stored under it. As in the other switches on the group here, the default branch stands
// for LogGroup.
QString TirsaFileGroupName(CTirsaSolverDataDock::FileGroup_e eGroup)
{
    switch (eGroup) {
    case CTirsaSolverDataDock::OutputGroup:
        return QStringLiteral("Output");
    case CTirsaSolverDataDock::TableGroup:
        return QStringLiteral("Table");
    default:
        return QStringLiteral("Log");
    }
}

// RefreshFilesTable makes one row per counted entry, in index order, so this count is also the
// upper bound for a row number used as an index. CurrentEntry, RenameFile and SlotDeleteItem check
// a row against it before they look anything up.
int TirsaFileCount(const CTirsaSolver& qSolver, CTirsaSolverDataDock::FileGroup_e eGroup)
{
    switch (eGroup) {
    case CTirsaSolverDataDock::OutputGroup:
        return qSolver.GetOutputCount();
    case CTirsaSolverDataDock::TableGroup:
        return qSolver.GetTableCount();
    default:
        return qSolver.GetLogCount();
    }
}

// The index is the entry's place in the group's list and equals its row in the files table. The id
// is what the settings keys carry, and the two need not be equal.
qint64 TirsaFileId(const CTirsaSolver& qSolver, CTirsaSolverDataDock::FileGroup_e eGroup, int nIndex)
{
    switch (eGroup) {
    case CTirsaSolverDataDock::OutputGroup:
        return qSolver.GetOutputId(nIndex);
    case CTirsaSolverDataDock::TableGroup:
        return qSolver.GetTableId(nIndex);
    default:
        return qSolver.GetLogId(nIndex);
    }
}

// "<group>.<id>.<name>" of the entry at the index.
QString TirsaFileKey(const CTirsaSolver& qSolver, CTirsaSolverDataDock::FileGroup_e eGroup, int nIndex,
                     const QString& sName)
{
    // The key is built from the id, not from the row. An entry at row 0 of the table group whose
    // id is 4 has its shape under "Table.4.Shape".
    return QString("%1.%2.%3").arg(TirsaFileGroupName(eGroup)).arg(TirsaFileId(qSolver, eGroup, nIndex)).arg(sName);
}

// The keywords run parallel to TirsaFileScopeList: the keyword at position i is written for the
// scope at position i. Code that edits one list has to edit the other at the same position.
QStringList TirsaFileParameterList(const CTirsaSolver& qSolver, CTirsaSolverDataDock::FileGroup_e eGroup, int nIndex)
{
    switch (eGroup) {
    case CTirsaSolverDataDock::OutputGroup:
        return qSolver.GetOutputParameterList(nIndex);
    case CTirsaSolverDataDock::TableGroup:
        return qSolver.GetTableParameterList(nIndex);
    default:
        return qSolver.GetLogParameterList(nIndex);
    }
}

// In each scope, i is the category, from 0 to 4 as TirsaScopeText reads it. For categories 0 and
// 1, j is the id of an item in the simulation, and for category 1, k is the number of the boundary
// condition on that item.
QVector<IVector3D> TirsaFileScopeList(const CTirsaSolver& qSolver, CTirsaSolverDataDock::FileGroup_e eGroup,
                                      int nIndex)
{
    switch (eGroup) {
    case CTirsaSolverDataDock::OutputGroup:
        return qSolver.GetOutputScopeInfoList(nIndex);
    case CTirsaSolverDataDock::TableGroup:
        return qSolver.GetTableScopeInfoList(nIndex);
    default:
        return qSolver.GetLogScopeInfoList(nIndex);
    }
}

// Both lists are written in one call because they are matched by position. Storing one without the
// other would pair keywords with the wrong scopes. The caller opens the action around this call,
// as it does not start one itself.
void SetTirsaFileParameters(CTirsaSolver& qSolver, CTirsaSolverDataDock::FileGroup_e eGroup, int nIndex,
                            const QStringList& qParameters, const QVector<IVector3D>& qScopes)
{
    switch (eGroup) {
    case CTirsaSolverDataDock::OutputGroup:
        qSolver.SetOutputParameterList(nIndex, qParameters);
        qSolver.SetOutputScopeInfoList(nIndex, qScopes);
        break;
    case CTirsaSolverDataDock::TableGroup:
        qSolver.SetTableParameterList(nIndex, qParameters);
        qSolver.SetTableScopeInfoList(nIndex, qScopes);
        break;
    default:
        qSolver.SetLogParameterList(nIndex, qParameters);
        qSolver.SetLogScopeInfoList(nIndex, qScopes);
        break;
    }
}

// The "Scope" column's text; empty for a block or BC that no longer exists.
QString TirsaScopeText(const ISimulation& qSimulation, const IVector3D& nScope)
{
    // Category 0 gives the item's display text. Category 1 gives the name of one of its boundary
    // conditions: the scope (1, 12, 3) reads "BC.3.Name" from item 12. The categories 2 to 4 need
    // no item, so their texts do not depend on the simulation. An empty result makes
    // RefreshFileParameters leave the entry out of the table.
    switch (nScope.i) {
    case 0:
    case 1: {
        const CItem* pItem = qSimulation.FindItem(nScope.j, -1);
        if (!pItem)
            return QString();
        return nScope.i == 0 ? pItem->GetDisplayText()
                             : pItem->GetString(QString("BC.%1.Name").arg(nScope.k), QString());
    }
    case 2:
        return QStringLiteral("Solver");
    case 3:
        return QStringLiteral("Mean-Flow");
    case 4:
        return QStringLiteral("Turbulence");
    default:
        return QString();
    }
}

// A table item can hold only a QVariant, so the scope is packed as a list of three numbers in the
// order i, j, k. RemoveParameters unpacks it in that order and rejects a list of another length.
QVariant TirsaScopeData(const IVector3D& nScope) { return QVariantList{nScope.i, nScope.j, nScope.k}; }

// The item comes back without an owner, and the table that it is put into with setItem takes it
// over. The font step is applied here so that the cells of the files and parameters tables get the
// same size.
QTableWidgetItem* NewTirsaFileItem(const QString& sText)
{
    auto* pItem = new QTableWidgetItem(sText);
    CPreferences::Instance().ApplyFontIncToTableItem(pItem, false);
    return pItem;
}

} // namespace

CTableWidget* CTirsaSolverDataDock::FilesTable(FileGroup_e eGroup) const
{
    switch (eGroup) {
    case OutputGroup:
        return m_pUi->m_pOutputFilesTable;
    case TableGroup:
        return m_pUi->m_pTableFilesTable;
    default:
        return m_pUi->m_pLogFilesTable;
    }
}

CTableWidget* CTirsaSolverDataDock::ParametersTable(FileGroup_e eGroup) const
{
    switch (eGroup) {
    case OutputGroup:
        return m_pUi->m_pOutputParametersTable;
    case TableGroup:
        return m_pUi->m_pTableParametersTable;
    default:
        return m_pUi->m_pLogParametersTable;
    }
}

QTabWidget* CTirsaSolverDataDock::FileTabWidget(FileGroup_e eGroup) const
{
    switch (eGroup) {
    case OutputGroup:
        return m_pUi->m_pOutputTabWidget;
    case TableGroup:
        return m_pUi->m_pTableTabWidget;
    default:
        return m_pUi->m_pLogTabWidget;
    }
}

// The current row doubles as the index into the settings. The table may lag behind the settings,
// for example after entries were removed, so a row past the last entry counts as no entry. With
// two entries, row 1 gives 1, while row 2 or a missing current row gives -1.
int CTirsaSolverDataDock::CurrentEntry(FileGroup_e eGroup, const CTirsaSolver& qSolver) const
{
    const int nRow = FilesTable(eGroup)->currentRow();
    return nRow >= 0 && nRow < TirsaFileCount(qSolver, eGroup) ? nRow : -1;
}

// ---------------------------------------------------------------------------
// Files tables and the entry shown.

void CTirsaSolverDataDock::RefreshFilesTable(FileGroup_e eGroup)
{
    // The caller may itself be in the middle of a refresh, so its flag is put back at the end
    // instead of being cleared.
    const bool bKept = m_bRefreshing;
    CTirsaSimulation* pSimulation = FindSimulation();
    if (!pSimulation)
        return;
    const CTirsaSolver& qSolver = pSimulation->GetSolver();
    // Setting items and the current cell emits the table's change signals. With the flag up,
    // RenameFile does not take the filled names for edits, and the selection slot does not load an
    // entry while the table is half filled.
    m_bRefreshing = true;
    CTableWidget* pTable = FilesTable(eGroup);
    const int nCount = TirsaFileCount(qSolver, eGroup);
    pTable->setRowCount(nCount);
    for (int i = 0; i < nCount; ++i)
        pTable->setItem(i, 0, NewTirsaFileItem(qSolver.GetString(TirsaFileKey(qSolver, eGroup, i, "Name"), "NONAME")));
    if (nCount > 0)
        pTable->setCurrentCell(0, 0);
    // FileSelectionChanged does nothing while the flag is up, so it is lowered for this one call,
    // even inside a larger refresh. The explicit call is needed because the signal was held back
    // above, and because an empty table must still disable the pages. RefreshFileData raises the
    // flag again for its own widgets.
    m_bRefreshing = false;
    FileSelectionChanged(eGroup);
    m_bRefreshing = bKept;
}

// Loads the settings and the parameters of the entry in the current row. It is reached from the
// selection signals of the three files tables and directly from RefreshFilesTable.
void CTirsaSolverDataDock::FileSelectionChanged(FileGroup_e eGroup)
{
    if (m_bRefreshing)
        return;
    RefreshFileData(eGroup);
    RefreshFileParameters(eGroup);
    ParametersTable(eGroup)->clearSelection();
}

void CTirsaSolverDataDock::RefreshFileData(FileGroup_e eGroup)
{
    CTirsaSimulation* pSimulation = FindSimulation();
    if (!pSimulation)
        return;
    const CTirsaSolver& qSolver = pSimulation->GetSolver();
    const int nEntry = CurrentEntry(eGroup, qSolver);
    // Without an entry the pages are disabled and the widgets keep their former values. The store
    // methods ask CurrentEntry themselves, so those leftovers cannot reach the settings.
    FileTabWidget(eGroup)->setEnabled(nEntry >= 0);
    if (nEntry < 0)
        return;
    // The widgets show what is stored; their slots must not write it back
    // (a stored value outside a spin box's range would be clamped).
    const bool bKept = m_bRefreshing;
    m_bRefreshing = true;
    Ui_CTirsaSolverDataDock& qUi = *m_pUi;
    // Reads one number of the current entry. The defaults passed below are the same as those in
    // the slots that store the values, for example 200 for the write interval, so an entry without
    // a stored value shows what the solver settings assume. Change both places together.
    const auto Int = [&](const char* szName, qint64 nDefault) {
        return int(qSolver.GetInt(TirsaFileKey(qSolver, eGroup, nEntry, szName), nDefault));
    };
    switch (eGroup) {
    case OutputGroup:
        qUi.m_pOutputWriteIntervalE->setValue(Int("WriteInterval", 200));
        qUi.m_pOutputPositionStampCB->setCurrentIndex(Int("PositionStamp", 1));
        qUi.m_pOutputFileFormatCB->setCurrentIndex(Int("Type", 0));
        break;
    case TableGroup: {
        qUi.m_pTableWriteIntervalE->setValue(Int("WriteInterval", 200));
        qUi.m_pTablePositionStampCB->setCurrentIndex(Int("PositionStamp", 1));
        qUi.m_pTableShapeCB->setCurrentIndex(Int("Shape", 0));
        // The combo holds positions in the list of type values, while the settings hold the value
        // itself. A stored value that the list lacks gives -1, which leaves the combo without a
        // selection.
        const int nType = GetTirsaTableTypeValues().indexOf(Int("Type", 0));
        qUi.m_pTableTypeCB->setCurrentIndex(nType);
        // Called directly because the combo's slot skips it while the flag is up, and because no
        // signal comes when the position stays the same.
        ShowTableType(nType);
        const QList<QPair<QLineEdit*, const char*>> qPoints{
            {qUi.m_pStartingPointXE, "StartingPointX"}, {qUi.m_pStartingPointYE, "StartingPointY"},
            {qUi.m_pStartingPointZE, "StartingPointZ"}, {qUi.m_pEndPointXE, "EndPointX"},
            {qUi.m_pEndPointYE, "EndPointY"},           {qUi.m_pEndPointZE, "EndPointZ"}};
        // Six significant digits are for display: a stored 0.123456789 shows as 0.123457. The full
        // value stays in the settings, since setText does not emit textEdited and the store slots
        // hang on that signal.
        for (const auto& qPoint : qPoints)
            qPoint.first->setText(QString::number(
                qSolver.GetDouble(TirsaFileKey(qSolver, eGroup, nEntry, qPoint.second), 0), 'g', 6));
        qUi.m_pBCNameE->setText(qSolver.GetString(TirsaFileKey(qSolver, eGroup, nEntry, "BCName"), QString()));
        break;
    }
    case LogGroup:
        qUi.m_pLogWriteIntervalCB->setCurrentIndex(Int("WriteInterval", 0));
        qUi.m_pLogWriteToTerminalCB->setCurrentIndex(
            qSolver.GetBool(TirsaFileKey(qSolver, eGroup, nEntry, "WriteToScreen"), false) ? 1 : 0);
        break;
    }
    m_bRefreshing = bKept;
}

void CTirsaSolverDataDock::on_m_pOutputFilesTable_itemSelectionChanged() { FileSelectionChanged(OutputGroup); }
void CTirsaSolverDataDock::on_m_pTableFilesTable_itemSelectionChanged() { FileSelectionChanged(TableGroup); }
void CTirsaSolverDataDock::on_m_pLogFilesTable_itemSelectionChanged() { FileSelectionChanged(LogGroup); }
void CTirsaSolverDataDock::refreshTableFileData() { RefreshFileData(TableGroup); }

// Adds an entry to the group and makes it the current one. The action is closed before the tables
// are refilled, so the refresh works on the finished list.
void CTirsaSolverDataDock::AddFile(FileGroup_e eGroup)
{
    CTirsaSimulation* pSimulation = FindSimulation();
    if (!pSimulation)
        return;
    pSimulation->startAction();
    CTirsaSolver& qSolver = pSimulation->GetSolver();
    const int nIndex = eGroup == OutputGroup ? qSolver.AddOutput()
                       : eGroup == TableGroup ? qSolver.AddTable()
                                              : qSolver.AddLog();
    pSimulation->endAction(false);
    RefreshFilesTable(eGroup);
    // The refresh has just selected row 0. The index returned for the new entry is also its row,
    // and moving there makes the selection slot load the new entry's pages.
    FilesTable(eGroup)->setCurrentCell(nIndex, 0);
}

void CTirsaSolverDataDock::on_m_pAddOutputFileB_clicked() { AddFile(OutputGroup); }
void CTirsaSolverDataDock::on_m_pAddTableFileB_clicked() { AddFile(TableGroup); }
void CTirsaSolverDataDock::on_m_pAddLogFileB_clicked() { AddFile(LogGroup); }

void CTirsaSolverDataDock::on_m_pRemoveOutputFileB_clicked()
{
    // The table id tells SlotDeleteItem which group the items belong to, as the items themselves
    // do not say it. The other two remove buttons work the same way.
    SlotDeleteItem(m_pUi->m_pOutputFilesTable->selectedItems(), OutputFilesTable);
}
void CTirsaSolverDataDock::on_m_pRemoveTableFileB_clicked()
{
    SlotDeleteItem(m_pUi->m_pTableFilesTable->selectedItems(), TableFilesTable);
}
void CTirsaSolverDataDock::on_m_pRemoveLogFileB_clicked()
{
    SlotDeleteItem(m_pUi->m_pLogFilesTable->selectedItems(), LogFilesTable);
}

// Runs for typed names and also for texts set by code, since itemChanged does not tell them apart.
// The flag filters out the refresh, and the comparison with the stored name filters out texts that
// change nothing.
void CTirsaSolverDataDock::RenameFile(FileGroup_e eGroup, QTableWidgetItem* pItem)
{
    if (m_bRefreshing || !pItem)
        return;
    CTirsaSimulation* pSimulation = FindSimulation();
    if (!pSimulation)
        return;
    const int nRow = pItem->row();
    if (nRow < 0 || nRow >= TirsaFileCount(pSimulation->GetSolver(), eGroup))
        return;
    const QString sKey = TirsaFileKey(pSimulation->GetSolver(), eGroup, nRow, "Name");
    const QString sText = pItem->text();
    // An entry without a stored name is shown as "NONAME". Comparing with the same default means
    // that confirming this text unchanged stores nothing and adds no undo step.
    const QString sCurrent = pSimulation->GetSolver().GetString(sKey, "NONAME");
    // An empty name is refused by putting the current one back. That setText emits itemChanged and
    // enters this method a second time, where the text equals the current name, so it ends there
    // without storing.
    if (sText.isEmpty())
        pItem->setText(sCurrent);
    else if (sText != sCurrent)
        ChangeSettings([&](CTirsaSolver& qSolver) { qSolver.SetString(sKey, sText, QString()); });
}

void CTirsaSolverDataDock::on_m_pOutputFilesTable_itemChanged(QTableWidgetItem* pItem) { RenameFile(OutputGroup, pItem); }
void CTirsaSolverDataDock::on_m_pTableFilesTable_itemChanged(QTableWidgetItem* pItem) { RenameFile(TableGroup, pItem); }
void CTirsaSolverDataDock::on_m_pLogFilesTable_itemChanged(QTableWidgetItem* pItem) { RenameFile(LogGroup, pItem); }

// ---------------------------------------------------------------------------
// The settings of the current entry.

void CTirsaSolverDataDock::StoreEntryInt(FileGroup_e eGroup, const char* szName, qint64 nValue, qint64 nDefault)
{
    if (m_bRefreshing)
        return;
    CTirsaSimulation* pSimulation = FindSimulation();
    if (!pSimulation)
        return;
    const int nEntry = CurrentEntry(eGroup, pSimulation->GetSolver());
    if (nEntry < 0)
        return;
    const QString sKey = TirsaFileKey(pSimulation->GetSolver(), eGroup, nEntry, szName);
    ChangeSettings([&](CTirsaSolver& qSolver) { qSolver.SetInt(sKey, nValue, nDefault); });
}

void CTirsaSolverDataDock::on_m_pOutputWriteIntervalE_valueChanged(int nValue)
{
    StoreEntryInt(OutputGroup, "WriteInterval", nValue, 200);
}
void CTirsaSolverDataDock::on_m_pOutputPositionStampCB_currentIndexChanged(int nIndex)
{
    // A combo reports -1 when its selection is cleared, which is no setting. The position itself
    // is the stored number here, so reordering the combo's items would change the meaning of
    // stored entries.
    if (nIndex >= 0)
        StoreEntryInt(OutputGroup, "PositionStamp", nIndex, 1);
}
void CTirsaSolverDataDock::on_m_pOutputFileFormatCB_currentIndexChanged(int nIndex)
{
    if (nIndex >= 0)
        StoreEntryInt(OutputGroup, "Type", nIndex, 0);
}
void CTirsaSolverDataDock::on_m_pTableWriteIntervalE_valueChanged(int nValue)
{
    StoreEntryInt(TableGroup, "WriteInterval", nValue, 200);
}
void CTirsaSolverDataDock::on_m_pTablePositionStampCB_currentIndexChanged(int nIndex)
{
    if (nIndex >= 0)
        StoreEntryInt(TableGroup, "PositionStamp", nIndex, 1);
}
void CTirsaSolverDataDock::on_m_pTableShapeCB_currentIndexChanged(int nIndex)
{
    if (nIndex >= 0)
        StoreEntryInt(TableGroup, "Shape", nIndex, 0);
}

// Takes the position in the type combo, not the stored type value. Position 0 shows the two
// points, 1 shows a point, a normal and the BC name, and 2 shows the BC name alone. With -1, for
// an unknown stored type, both the points and the BC name stay visible.
void CTirsaSolverDataDock::ShowTableType(int nType)
{
    Ui_CTirsaSolverDataDock& qUi = *m_pUi;
    const bool bPoints = nType != 2;
    for (QWidget* pWidget : QList<QWidget*>{qUi.m_pStartingPointXE, qUi.m_pStartingPointYE, qUi.m_pStartingPointZE,
                                            qUi.m_pEndPointXE, qUi.m_pEndPointYE, qUi.m_pEndPointZE, qUi.m_pTableXT,
                                            qUi.m_pTableYT, qUi.m_pTableZT, qUi.m_pStartingPointT, qUi.m_pEndPointT})
        pWidget->setVisible(bPoints);
    // The same six number fields serve both meanings, so switching between positions 0 and 1
    // changes the labels and leaves the stored coordinates under the same keys.
    qUi.m_pStartingPointT->setText(nType == 1 ? tr("Point") : tr("Starting Point"));
    qUi.m_pEndPointT->setText(nType == 1 ? tr("Normal") : tr("End Point"));
    qUi.m_pBCNameT->setVisible(nType != 0);
    qUi.m_pBCNameE->setVisible(nType != 0);
}

void CTirsaSolverDataDock::on_m_pTableTypeCB_currentIndexChanged(int nIndex)
{
    if (nIndex < 0)
        return;
    // During a refresh RefreshFileData sets the visibility itself, after it has set the combo.
    if (!m_bRefreshing)
        ShowTableType(nIndex);
    // Turns the position back into the type value that the settings hold, the reverse of the
    // lookup in RefreshFileData. A position beyond the list gives -1 and is not stored.
    const int nType = GetTirsaTableTypeValues().value(nIndex, -1);
    if (nType >= 0)
        StoreEntryInt(TableGroup, "Type", nType, 0);
}

// Stores at each edit by the user, so every changed character is an undo step of its own. Unlike a
// file name, an empty text is accepted and stored.
void CTirsaSolverDataDock::on_m_pBCNameE_textEdited()
{
    if (m_bRefreshing)
        return;
    CTirsaSimulation* pSimulation = FindSimulation();
    if (!pSimulation)
        return;
    const int nEntry = CurrentEntry(TableGroup, pSimulation->GetSolver());
    if (nEntry < 0)
        return;
    const QString sKey = TirsaFileKey(pSimulation->GetSolver(), TableGroup, nEntry, "BCName");
    const QString sText = m_pUi->m_pBCNameE->text();
    ChangeSettings([&](CTirsaSolver& qSolver) { qSolver.SetString(sKey, sText, QString()); });
}

// Stores one coordinate together with a flag that tells whether the field holds a number. Typing
// 2.5 into the first field stores StartingPointX as 2.5 and ExistStartingPointX as true. Clearing
// the field stores 0 and false, so an empty field can be told from a typed 0.
void CTirsaSolverDataDock::StoreTablePoint(QLineEdit* pEdit, const char* szName)
{
    if (m_bRefreshing)
        return;
    const QString sText = pEdit->text();
    double dValue = 0;
    // The method runs at each keystroke, so the text may be half typed, such as a lone minus sign.
    // Text that does not parse leaves the last stored number in place.
    if (!sText.isEmpty() && !ParseFiniteNumber(sText, dValue))
        return;
    CTirsaSimulation* pSimulation = FindSimulation();
    if (!pSimulation)
        return;
    const CTirsaSolver& qSolver = pSimulation->GetSolver();
    const int nEntry = CurrentEntry(TableGroup, qSolver);
    if (nEntry < 0)
        return;
    const QString sKey = TirsaFileKey(qSolver, TableGroup, nEntry, szName);
    const QString sExistKey = TirsaFileKey(qSolver, TableGroup, nEntry, QString("Exist") + szName);
    // Number and flag change inside one call, so a single undo takes both back and they cannot
    // disagree.
    ChangeSettings([&](CTirsaSolver& qChanged) {
        qChanged.SetDouble(sKey, dValue, 0);
        qChanged.SetBool(sExistKey, !sText.isEmpty(), false);
    });
}

void CTirsaSolverDataDock::on_m_pStartingPointXE_textEdited() { StoreTablePoint(m_pUi->m_pStartingPointXE, "StartingPointX"); }
void CTirsaSolverDataDock::on_m_pStartingPointYE_textEdited() { StoreTablePoint(m_pUi->m_pStartingPointYE, "StartingPointY"); }
void CTirsaSolverDataDock::on_m_pStartingPointZE_textEdited() { StoreTablePoint(m_pUi->m_pStartingPointZE, "StartingPointZ"); }
void CTirsaSolverDataDock::on_m_pEndPointXE_textEdited() { StoreTablePoint(m_pUi->m_pEndPointXE, "EndPointX"); }
void CTirsaSolverDataDock::on_m_pEndPointYE_textEdited() { StoreTablePoint(m_pUi->m_pEndPointYE, "EndPointY"); }
void CTirsaSolverDataDock::on_m_pEndPointZE_textEdited() { StoreTablePoint(m_pUi->m_pEndPointZE, "EndPointZ"); }

void CTirsaSolverDataDock::on_m_pLogWriteIntervalCB_currentIndexChanged(int nIndex)
{
    if (nIndex >= 0)
        StoreEntryInt(LogGroup, "WriteInterval", nIndex, 0);
}

void CTirsaSolverDataDock::on_m_pLogWriteToTerminalCB_currentIndexChanged(int nIndex)
{
    if (m_bRefreshing || nIndex < 0)
        return;
    CTirsaSimulation* pSimulation = FindSimulation();
    if (!pSimulation)
        return;
    const int nEntry = CurrentEntry(LogGroup, pSimulation->GetSolver());
    if (nEntry < 0)
        return;
    const QString sKey = TirsaFileKey(pSimulation->GetSolver(), LogGroup, nEntry, "WriteToScreen");
    // Position 1 of the combo means true and position 0 false, matching how RefreshFileData sets
    // it.
    ChangeSettings([&](CTirsaSolver& qSolver) { qSolver.SetBool(sKey, nIndex == 1, false); });
}

// ---------------------------------------------------------------------------
// Parameters and scopes.

void CTirsaSolverDataDock::RefreshFileParameters(FileGroup_e eGroup)
{
    CTirsaSimulation* pSimulation = FindSimulation();
    if (!pSimulation)
        return;
    const CTirsaSolver& qSolver = pSimulation->GetSolver();
    const int nEntry = CurrentEntry(eGroup, qSolver);
    CTableWidget* pTable = ParametersTable(eGroup);
    // Emptied before the check for an entry, so the rows of the former entry also go when no entry
    // is current.
    pTable->setRowCount(0);
    FileTabWidget(eGroup)->setEnabled(nEntry >= 0);
    if (nEntry < 0)
        return;
    const QStringList qKeywords = TirsaFileParameterList(qSolver, eGroup, nEntry);
    const QVector<IVector3D> qScopes = TirsaFileScopeList(qSolver, eGroup, nEntry);
    pTable->setRowCount(qKeywords.size());
    int nRow = 0;
    // The row and the list position part ways once an entry is skipped. With three entries of
    // which the one at position 1 refers to a deleted block, row 1 stands for position 2. The
    // shorter list ends the loop, since a keyword without a scope cannot be shown.
    for (int i = 0; i < qKeywords.size() && i < qScopes.size(); ++i) {
        const IVector3D& nScope = qScopes[i];
        const QString sScope = TirsaScopeText(*pSimulation, nScope);
        if (sScope.isEmpty())
            continue;
        const int nCategory = int(nScope.i);
        // Log files have their own keyword and text lists, separate from those that output and
        // table files share. The category of the scope picks the list within either set.
        const QStringList& qCategoryKeywords = eGroup == LogGroup ? GetTirsaLogParameterKeywords(nCategory)
                                                                  : GetTirsaPlotParameterKeywords(nCategory);
        const QStringList& qCategoryTexts =
            eGroup == LogGroup ? GetTirsaLogParameterTexts(nCategory) : GetTirsaPlotParameterTexts(nCategory);
        const int nKeyword = qCategoryKeywords.indexOf(qKeywords[i]);
        if (nKeyword < 0)
            continue;
        QTableWidgetItem* pScope = NewTirsaFileItem(sScope);
        pScope->setIcon(GetTirsaParameterCategoryIcon(nCategory));
        // Removal finds the entry the row stands for by these, whatever the
        // rows above it left out.
        pScope->setData(ParameterPositionRole, i);
        pScope->setData(ParameterKeywordRole, qKeywords[i]);
        pScope->setData(ParameterScopeRole, TirsaScopeData(nScope));
        pTable->setItem(nRow, 0, pScope);
        pTable->setItem(nRow, 1, NewTirsaFileItem(qKeywords[i]));
        // Keywords and texts of a category are matched by position. If the text list is shorter,
        // value() gives an empty text instead of reading past its end.
        pTable->setItem(nRow, 2, NewTirsaFileItem(qCategoryTexts.value(nKeyword)));
        ++nRow;
    }
}

void CTirsaSolverDataDock::refreshTableFileParameters() { RefreshFileParameters(TableGroup); }

void CTirsaSolverDataDock::AddParameters(FileGroup_e eGroup)
{
    CTirsaSimulation* pSimulation = FindSimulation();
    if (!pSimulation)
        return;
    const int nEntry = CurrentEntry(eGroup, pSimulation->GetSolver());
    if (nEntry < 0)
        return;
    // The id is noted before the dialog opens, since the row alone does not identify the entry
    // afterwards. If row 1 held id 5 and holds id 7 when the dialog closes, the choice is dropped.
    const qint64 nEntryId = TirsaFileId(pSimulation->GetSolver(), eGroup, nEntry);
    CTirsaScopeDialog qDialog;
    qDialog.Fill(m_nSimulationId, nEntry,
                 eGroup == OutputGroup  ? CTirsaScopeDialog::OutputKind
                 : eGroup == TableGroup ? CTirsaScopeDialog::TableKind
                                        : CTirsaScopeDialog::LogKind);
    // Other events can be handled while the dialog runs, so the simulation may be closed and the
    // pointer found above may no longer be valid. It is looked up again before further use.
    if (UserPrompt()->RunDialog(qDialog) != QDialog::Accepted)
        return;
    // The result belongs to the entry the dialog was filled for.
    pSimulation = FindSimulation();
    if (!pSimulation || CurrentEntry(eGroup, pSimulation->GetSolver()) != nEntry ||
        TirsaFileId(pSimulation->GetSolver(), eGroup, nEntry) != nEntryId)
        return;
    pSimulation->startAction();
    // The dialog returns complete lists, which are stored in place of the entry's present ones.
    SetTirsaFileParameters(pSimulation->GetSolver(), eGroup, nEntry, qDialog.GetSelectedParameters(),
                           qDialog.GetSelectedScopes());
    pSimulation->endAction(false);
    RefreshFileParameters(eGroup);
}

void CTirsaSolverDataDock::on_m_pAddOutputParameterB_clicked() { AddParameters(OutputGroup); }
void CTirsaSolverDataDock::on_m_pAddTableParameterB_clicked() { AddParameters(TableGroup); }
void CTirsaSolverDataDock::on_m_pAddLogParameterB_clicked() { AddParameters(LogGroup); }

// Called from SlotDeleteItem, which has already found the simulation and opened the action, so
// neither is done here. The rows may come in any order, as the positions are sorted below.
void CTirsaSolverDataDock::RemoveParameters(FileGroup_e eGroup, const QVector<int>& qRows)
{
    CTirsaSimulation* pSimulation = FindSimulation();
    const int nEntry = CurrentEntry(eGroup, pSimulation->GetSolver());
    if (nEntry < 0)
        return;
    CTirsaSolver& qSolver = pSimulation->GetSolver();
    QStringList qKeywords = TirsaFileParameterList(qSolver, eGroup, nEntry);
    QVector<IVector3D> qScopes = TirsaFileScopeList(qSolver, eGroup, nEntry);
    // A row removes the entry it was filled from, and nothing when the
    // lists no longer hold that entry at its position.
    QVector<int> qPositions;
    for (int nRow : qRows) {
        const QTableWidgetItem* pItem = ParametersTable(eGroup)->item(nRow, 0);
        if (!pItem || !pItem->data(ParameterPositionRole).isValid())
            continue;
        const int nPosition = pItem->data(ParameterPositionRole).toInt();
        const QVariantList qScope = pItem->data(ParameterScopeRole).toList();
        // The list sizes are checked first because the comparisons that follow index both lists at
        // this position. The keyword and all three scope numbers must still match what the row was
        // filled with.
        if (nPosition < 0 || nPosition >= qKeywords.size() || nPosition >= qScopes.size() || qScope.size() != 3 ||
            qKeywords[nPosition] != pItem->data(ParameterKeywordRole).toString() ||
            !(qScopes[nPosition] == IVector3D(qScope[0].toLongLong(), qScope[1].toLongLong(), qScope[2].toLongLong())))
            continue;
        if (!qPositions.contains(nPosition))
            qPositions << nPosition;
    }
    // Removing from the highest position down keeps the lower ones valid. Taking 1 and 3 out of a,
    // b, c, d, e removes d and then b, leaving a, c, e. In rising order, removing b would shift e
    // to position 3, and e would go instead of d.
    std::sort(qPositions.begin(), qPositions.end(), std::greater<int>());
    for (int nPosition : qPositions) {
        qKeywords.removeAt(nPosition);
        qScopes.remove(nPosition);
    }
    if (!qPositions.isEmpty())
        SetTirsaFileParameters(qSolver, eGroup, nEntry, qKeywords, qScopes);
    // Runs even when no row matched, so a table that had fallen behind the settings shows their
    // present state.
    RefreshFileParameters(eGroup);
}

// ---------------------------------------------------------------------------
// Removal from the list tables and deleted selectables.

void CTirsaSolverDataDock::SlotDeleteItem(QList<QTableWidgetItem*> qItems, qlonglong nTableId)
{
    CTirsaSimulation* pSimulation = FindSimulation();
    if (!pSimulation)
        return;
    pSimulation->startAction();
    // The rows are copied out before anything is removed, because the refreshes below replace the
    // table items and with them the objects in qItems. A selected row can supply one item per
    // column, so repeated rows are dropped.
    QVector<int> qRows;
    for (const QTableWidgetItem* pItem : qItems)
        if (pItem && !qRows.contains(pItem->row()))
            qRows << pItem->row();
    std::sort(qRows.begin(), qRows.end());
    switch (nTableId) {
    case OutputFilesTable:
    case TableFilesTable:
    case LogFilesTable: {
        const FileGroup_e eGroup = nTableId == OutputFilesTable ? OutputGroup
                                   : nTableId == TableFilesTable ? TableGroup
                                                                 : LogGroup;
        CTirsaSolver& qSolver = pSimulation->GetSolver();
        // Goes from the last row up, because the id is looked up by row in the list as it stands.
        // For rows 0 and 2, removing row 0 first would move the third entry to row 1, and row 2
        // would then miss it.
        for (int i = qRows.size() - 1; i >= 0; --i)
            if (qRows[i] >= 0 && qRows[i] < TirsaFileCount(qSolver, eGroup))
                qSolver.RemovePack(
                    QString("%1.%2").arg(TirsaFileGroupName(eGroup)).arg(TirsaFileId(qSolver, eGroup, qRows[i])));
        RefreshFilesTable(eGroup);
        break;
    }
    case OutputParametersTable:
        RemoveParameters(OutputGroup, qRows);
        break;
    case TableParametersTable:
        RemoveParameters(TableGroup, qRows);
        break;
    case LogParametersTable:
        RemoveParameters(LogGroup, qRows);
        break;
    default:
        // Components go only by their remove button.
        break;
    }
    pSimulation->endAction(false);
}

void CTirsaSolverDataDock::SlotSelectableDeleted(ISelectable* pSelectable)
{
    // A deletion in another simulation does not concern the lists shown, and a hidden dock does no
    // work for it.
    if (!pSelectable || isHidden() || pSelectable->GetSimulationId() != m_nSimulationId)
        return;
    refreshLogFileParameters();
}

/*
 * Shows the solver settings stored in an unstructured simulation's pack in a set of shared
 * widgets, and writes the user's edits back to that pack. Edits of single values mostly pass
 * through ChangePack, which brackets them in an action and ignores them while m_bRefreshing is
 * set, the flag under which widgets are filled. The Output, Table and Log groups run through the
 * same functions, told apart by FileGroup_e: choosing a file refreshes its data, then its
 * parameter rows. SetSharedWidgets has to run before anything that touches m_sPages. The
 * simulation is kept by id only and looked up again for each operation.
 */
#include "simulation/unstructured/unssolverdatadock.h"

#include "core/datapack.h"
#include "core/item.h"
#include "core/numbertext.h"
#include "core/preferences.h"
#include "core/userprompt.h"
#include "docks/lineedit.h"
#include "mainwindow/tablewidget.h"
#include "render/selectable/selectable.h"
#include "simulation/unstructured/outputscopes.h"
#include "simulation/simulationmanager.h"
#include "simulation/unstructured/unsscopedialog.h"
#include "simulation/unstructured/unssimulation.h"

#include <QComboBox>
#include <QScopedValueRollback>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidgetItem>

#include <algorithm>

namespace {

// The text is the first part of the pack keys and the group argument of OutputScopes, so changing
// it would leave settings stored under the old name unread. The default case serves the log group.
QString UnsFileGroupName(CUnsSolverDataDock::FileGroup_e eGroup)
{
    switch (eGroup) {
    case CUnsSolverDataDock::OutputGroup:
        return QStringLiteral("Output");
    case CUnsSolverDataDock::TableGroup:
        return QStringLiteral("Table");
    default:
        return QStringLiteral("Log");
    }
}

// Tells the scope dialog which kind of file it is filled for; as above, the default case is the
// log group.
int UnsScopeKind(CUnsSolverDataDock::FileGroup_e eGroup)
{
    switch (eGroup) {
    case CUnsSolverDataDock::OutputGroup:
        return CUnsScopeDialog::OutputKind;
    case CUnsSolverDataDock::TableGroup:
        return CUnsScopeDialog::TableKind;
    default:
        return CUnsScopeDialog::LogKind;
    }
}

// The "Scope" column's text; empty for a block or BC that no longer exists
// and for a category the solver does not name.
QString UnsScopeText(const ISimulation& qSimulation, const IVector3D& nScope, const QStringList& qScopeTexts)
{
    // In a scope, i is the category, j an item id and k a BC index. Category 0 is a block and 1 a
    // BC: (1, 7, 3) reads "BC.3.Name" of item 7.
    if (nScope.i == 0 || nScope.i == 1) {
        const CItem* pItem = qSimulation.FindItem(nScope.j, -1);
        if (!pItem)
            return QString();
        return nScope.i == 0 ? pItem->GetDisplayText()
                             : pItem->GetString(QString("BC.%1.Name").arg(nScope.k), QString());
    }
    // From category 2 on, i indexes the list of texts directly, so (4, 0, 0) gives its entry 4.
    // Anything negative or past the end gives an empty text.
    return nScope.i > 1 && nScope.i < qScopeTexts.size() ? qScopeTexts[int(nScope.i)] : QString();
}

// Packs the scope as a list of i, j, k in that order; RemoveParameters unpacks it by the same
// positions.
QVariant UnsScopeData(const IVector3D& nScope) { return QVariantList{nScope.i, nScope.j, nScope.k}; }

// The caller hands the new item to a table with setItem, and the table then owns it.
QTableWidgetItem* NewUnsFileItem(const QString& sText)
{
    auto* pItem = new QTableWidgetItem(sText);
    CPreferences::Instance().ApplyFontIncToTableItem(pItem, false);
    return pItem;
}

// The order must match aPointE: indexes 0 to 2 are the starting point, 3 to 5 the end point. The
// names are also pack keys, and StoreTablePoint adds "Exist" in front for a second key.
const char* const s_aUnsTablePointNames[6] = {"StartingPointX", "StartingPointY", "StartingPointZ",
                                              "EndPointX",      "EndPointY",      "EndPointZ"};

} // namespace

// The module id is fixed for the dock's life; simulations of other modules are turned away in
// SetSimulation and FindUnsSimulation.
CUnsSolverDataDock::CUnsSolverDataDock(qint64 nModuleId, QWidget* pParent)
    : CDockWidget(pParent)
    , m_nModuleId(nModuleId)
{
    SetDockArea(Qt::RightDockWidgetArea);
    SetCloseAllOnClose(false);
    SetEditable(true);
}

CUnsSolverDataDock::~CUnsSolverDataDock() = default;

// Meant to be called once: each call connects the delete signals again, and a second one on the
// same tables would run SlotDeleteItem twice per signal.
void CUnsSolverDataDock::SetSharedWidgets(const SUnsSolverDockWidgets& sWidgets, bool bDropOnTables)
{
    m_sPages = sWidgets;
    // The ids are the values SlotDeleteItem switches on, which lets one slot serve all six tables.
    m_sPages.pOutputFilesTable->m_nId = OutputFilesTable;
    m_sPages.pOutputParametersTable->m_nId = OutputParametersTable;
    m_sPages.pLogFilesTable->m_nId = LogFilesTable;
    m_sPages.pLogParametersTable->m_nId = LogParametersTable;
    m_sPages.pTableFilesTable->m_nId = TableFilesTable;
    m_sPages.pTableParametersTable->m_nId = TableParametersTable;
    m_sPages.pOutputParametersTable->m_pMimeHandler = this;
    m_sPages.pLogParametersTable->m_pMimeHandler = this;
    if (bDropOnTables)
        m_sPages.pTableParametersTable->m_pMimeHandler = this;
    for (CTableWidget* pTable : {m_sPages.pOutputFilesTable, m_sPages.pOutputParametersTable, m_sPages.pLogFilesTable,
                                 m_sPages.pLogParametersTable, m_sPages.pTableFilesTable,
                                 m_sPages.pTableParametersTable})
        connect(pTable, &CTableWidget::SignalDeleteItem, this, &CUnsSolverDataDock::SlotDeleteItem);
    m_sPages.pOutputTabWidget->setCurrentIndex(0);
    m_sPages.pTableTabWidget->setCurrentIndex(0);
    m_sPages.pLogTabWidget->setCurrentIndex(0);
    // Hidden until ShowTableType finds a table type that uses a BC name.
    m_sPages.pBCNameT->hide();
    m_sPages.pBCNameE->hide();
}

// ---------------------------------------------------------------------------
// Taking a simulation, refreshing and closing.

void CUnsSolverDataDock::SetItem(qint64, qint64 nSimulationId) { SetSimulation(nSimulationId); }

// Decides whether the dock can show the simulation at all, closing it if not, and refreshes only
// on a change of simulation.
void CUnsSolverDataDock::SetSimulation(qint64 nSimulationId)
{
    // A hidden dock does not even take note of the id, so it has to be given the simulation again
    // once it is shown.
    if (isHidden())
        return;
    ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(nSimulationId);
    SetEditable(pSimulation && pSimulation->GetModuleId() == m_nModuleId);
    if (!IsEditable()) {
        CloseDock();
        return;
    }
    // Emitted even when the simulation is the one already shown, because the check for that comes
    // after.
    emit SignalCloseExcept(this);
    if (nSimulationId == m_nSimulationId)
        return;
    // Must be set before the refresh, which finds the simulation through this id.
    m_nSimulationId = nSimulationId;
    RefreshAll();
}

// Unlike SetSimulation, refreshes although the simulation is the same, for changes made to its
// settings elsewhere.
void CUnsSolverDataDock::SlotRefreshAll()
{
    if (isHidden())
        return;
    RefreshAll();
}

void CUnsSolverDataDock::on_m_pCloseB_clicked()
{
    // Forgetting the id makes the next SetSimulation see a change, even for the same simulation,
    // and so refill the widgets.
    m_nSimulationId = -1;
    CloseDock();
}

void CUnsSolverDataDock::DropMimeData(qint64, const QMimeData*) {}

// Gives null when the simulation no longer exists, belongs to another module or is of another
// class. Callers ask anew each time instead of keeping the pointer, which would dangle once the
// simulation is deleted.
CUnsSimulation* CUnsSolverDataDock::FindUnsSimulation() const
{
    ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(m_nSimulationId);
    if (!pSimulation || pSimulation->GetModuleId() != m_nModuleId)
        return nullptr;
    return dynamic_cast<CUnsSimulation*>(pSimulation);
}

void CUnsSolverDataDock::ClearFileTables()
{
    // Dropping rows can fire the selection slots, which return early under this flag. The rollback
    // restores the earlier value, so a call from within a refresh does not end that refresh's
    // protection.
    const QScopedValueRollback<bool> qRefreshing(m_bRefreshing, true);
    m_sPages.pLogFilesTable->setRowCount(0);
    m_sPages.pLogParametersTable->setRowCount(0);
    m_sPages.pOutputFilesTable->setRowCount(0);
    m_sPages.pOutputParametersTable->setRowCount(0);
}

// ---------------------------------------------------------------------------
// Numbers and the storing steps.

QString CUnsSolverDataDock::NumberText(double dValue) { return QString::number(dValue, 'g', 6); }

// The exact comparison works because callers pass the same dNotSet as the default when reading, so
// a missing value comes back bit for bit.
QString CUnsSolverDataDock::OptionalNumberText(double dValue, double dNotSet)
{
    return dValue == dNotSet ? QString() : NumberText(dValue);
}

QString CUnsSolverDataDock::VectorText(const DVector3D& dValue)
{
    // Testing x is enough for vectors stored by this dock: ParseVectorText sets either all three
    // components to NotSet or none of them by default.
    if (dValue.x == NotSet)
        return QString();
    // Six significant digits may round: 1234567 is shown as 1.23457e+06. That is why the edit
    // functions store only fields the user has modified.
    return QString("%1, %2, %3").arg(NumberText(dValue.x), NumberText(dValue.y), NumberText(dValue.z));
}

// Missing components become 0, so "1,2" with a comma gives (1, 2, 0), while "1,2,3,4" is refused.
// Empty text is valid and means not set. On failure dVector is left as it was.
bool CUnsSolverDataDock::ParseVectorText(const QString& sText, const QString& sSeparator, DVector3D& dVector)
{
    if (sText.isEmpty()) {
        dVector = DVector3D(NotSet, NotSet, NotSet);
        return true;
    }
    const QStringList qParts = sText.trimmed().split(sSeparator);
    if (qParts.size() > 3)
        return false;
    double aValues[3] = {0.0, 0.0, 0.0};
    for (int i = 0; i < qParts.size(); ++i)
        if (!ParseFiniteNumber(qParts[i], aValues[i]))
            return false;
    dVector = DVector3D(aValues[0], aValues[1], aValues[2]);
    return true;
}

// Returns true only if fnChange has run. Callers rely on this to clear a field's modified mark
// only after its value is stored.
bool CUnsSolverDataDock::ChangePack(const std::function<void(CDataPack&)>& fnChange)
{
    // Without this test, filling a widget during a refresh would be taken for a user edit and open
    // an action.
    if (m_bRefreshing)
        return false;
    CUnsSimulation* pSimulation = FindUnsSimulation();
    if (!pSimulation)
        return false;
    pSimulation->startAction();
    fnChange(pSimulation->GetSettingsPack());
    pSimulation->endAction(false);
    return true;
}

// The default given here has to equal the one used for reading the key, such as 200 for
// "WriteInterval" in RefreshFileData, because a key absent from the pack reads as the reader's
// default.
void CUnsSolverDataDock::StoreInt(const QString& sKey, qint64 nValue, qint64 nDefault)
{
    ChangePack([&](CDataPack& qPack) { qPack.SetInt(sKey, nValue, nDefault); });
}

void CUnsSolverDataDock::StoreDouble(const QString& sKey, double dValue, double dDefault)
{
    ChangePack([&](CDataPack& qPack) { qPack.SetDouble(sKey, dValue, dDefault); });
}

void CUnsSolverDataDock::StoreBool(const QString& sKey, bool bValue, bool bDefault)
{
    ChangePack([&](CDataPack& qPack) { qPack.SetBool(sKey, bValue, bDefault); });
}

void CUnsSolverDataDock::StoreString(const QString& sKey, const QString& sValue)
{
    ChangePack([&](CDataPack& qPack) { qPack.SetString(sKey, sValue, QString()); });
}

void CUnsSolverDataDock::StoreListValue(const QString& sKey, const QVector<int>& qValues, int nPosition,
                                        qint64 nDefault)
{
    // Translates a combo position into the value it stands for; -1 in the list marks a position
    // without one. With values 0, -1, 3, position 2 stores 3 and position 1 stores nothing.
    if (nPosition < 0 || nPosition >= qValues.size() || qValues[nPosition] == -1)
        return;
    StoreInt(sKey, qValues[nPosition], nDefault);
}

void CUnsSolverDataDock::StoreEditedNumber(QLineEdit* pEdit, const QString& sKey, double dDefault,
                                           bool bEmptyIsDefault)
{
    // editingFinished also fires when a field merely loses focus. Storing then would replace the
    // exact value with the rounded text on display.
    if (m_bRefreshing || !pEdit->isModified())
        return;
    // Empty text stores the default if bEmptyIsDefault is set, which clears a reference length to
    // NotSet; for the time step, it leaves the stored value alone. Text that is not a finite
    // number is ignored and the field stays marked as modified.
    double dValue = dDefault;
    if (!pEdit->text().trimmed().isEmpty()) {
        if (!ParseFiniteNumber(pEdit->text(), dValue))
            return;
    } else if (!bEmptyIsDefault) {
        return;
    }
    if (ChangePack([&](CDataPack& qPack) { qPack.SetDouble(sKey, dValue, dDefault); }))
        pEdit->setModified(false);
}

void CUnsSolverDataDock::StoreEditedVector(QLineEdit* pEdit, const QString& sKey)
{
    if (m_bRefreshing || !pEdit->isModified())
        return;
    DVector3D dValue;
    // Commas are tried first, then spaces. "1 2 3" is not one number, so the first attempt fails
    // and the second gives (1, 2, 3); a lone "5" already passes the first as (5, 0, 0).
    if (!ParseVectorText(pEdit->text(), ",", dValue) && !ParseVectorText(pEdit->text(), " ", dValue))
        return;
    const DVector3D dNotSet(NotSet, NotSet, NotSet);
    if (ChangePack([&](CDataPack& qPack) { qPack.SetDVector3D(sKey, dValue, dNotSet); }))
        pEdit->setModified(false);
}

// Needs no refresh test of its own, since ChangePack makes it. The text is stored as typed, and an
// empty one is allowed.
void CUnsSolverDataDock::StoreEditedText(QLineEdit* pEdit, const QString& sKey)
{
    if (!pEdit->isModified())
        return;
    if (ChangePack([&](CDataPack& qPack) { qPack.SetString(sKey, pEdit->text(), QString()); }))
        pEdit->setModified(false);
}

void CUnsSolverDataDock::StoreResidualDrop(bool bChecked, bool bDefault)
{
    // Runs during the refresh too; it stores nothing then, since the state
    // equals the stored one.
    CUnsSimulation* pSimulation = FindUnsSimulation();
    if (!pSimulation)
        return;
    CDataPack& qPack = pSimulation->GetSettingsPack();
    // The stored state is compared first so that an action is opened only for a real change; a
    // refresh would otherwise leave an empty one behind.
    const bool bChanged = qPack.GetBool("Steps.UseResConverge", bDefault) != bChecked;
    if (bChanged)
        pSimulation->startAction();
    qPack.SetBool("Steps.UseResConverge", bChecked, bDefault);
    if (bChanged)
        pSimulation->endAction(false);
}

// ---------------------------------------------------------------------------
// Steps and reference values.

void CUnsSolverDataDock::on_m_pStepsE_valueChanged(int nValue) { StoreInt("Steps.StepCount", nValue, 1000); }
void CUnsSolverDataDock::on_m_pTimeStepE_editingFinished()
{
    // The last argument is false because a time step has no unset state: clearing the field keeps
    // the old value.
    StoreEditedNumber(m_sPages.pTimeStepE, "Steps.TimeStep", 0.1, false);
}
void CUnsSolverDataDock::on_m_pSaveEveryE_valueChanged(int nValue)
{
    StoreInt("Steps.SaveCheckPointEvery", nValue, 200);
}
void CUnsSolverDataDock::on_m_pSaveDirectoryE_editingFinished()
{
    StoreEditedText(m_sPages.pSaveDirectoryE, "Steps.SaveDirectory");
}
void CUnsSolverDataDock::on_m_pNSResDropE_valueChanged(double dValue)
{
    StoreDouble("Steps.ResConverge", dValue, NotSet);
}
void CUnsSolverDataDock::on_m_pRefLengthE_editingFinished()
{
    // Here an empty field is meaningful: it stores NotSet, which RefreshReferenceValues shows as
    // empty again.
    StoreEditedNumber(m_sPages.pRefLengthE, "Ref.Length", NotSet, true);
}
void CUnsSolverDataDock::on_m_pRefAreaE_editingFinished()
{
    StoreEditedNumber(m_sPages.pRefAreaE, "Ref.Area", NotSet, true);
}
void CUnsSolverDataDock::on_m_pRefVelocityE_editingFinished()
{
    StoreEditedNumber(m_sPages.pRefVelocityE, "Ref.Velocity", NotSet, true);
}
void CUnsSolverDataDock::on_m_pRefMomentsLengthE_editingFinished()
{
    StoreEditedVector(m_sPages.pRefMomentsLengthE, "Ref.MomentLength");
}
void CUnsSolverDataDock::on_m_pRefMomentsPointE_editingFinished()
{
    StoreEditedVector(m_sPages.pRefMomentsPointE, "Ref.MomentPoint");
}

// Runs without touching m_bRefreshing: setText neither emits editingFinished nor leaves the field
// marked as modified, so nothing is written back.
void CUnsSolverDataDock::RefreshReferenceValues(const CDataPack& qPack)
{
    m_sPages.pRefLengthE->setText(OptionalNumberText(qPack.GetDouble("Ref.Length", NotSet)));
    m_sPages.pRefAreaE->setText(OptionalNumberText(qPack.GetDouble("Ref.Area", NotSet)));
    m_sPages.pRefVelocityE->setText(OptionalNumberText(qPack.GetDouble("Ref.Velocity", NotSet)));
    const DVector3D dNotSet(NotSet, NotSet, NotSet);
    m_sPages.pRefMomentsLengthE->setText(VectorText(qPack.GetDVector3D("Ref.MomentLength", dNotSet)));
    m_sPages.pRefMomentsPointE->setText(VectorText(qPack.GetDVector3D("Ref.MomentPoint", dNotSet)));
}

// ---------------------------------------------------------------------------
// The file pages' widgets.

CUnsSolverDataDock::SFilePage CUnsSolverDataDock::Page(FileGroup_e eGroup) const
{
    switch (eGroup) {
    case OutputGroup:
        return {m_sPages.pOutputFilesTable, m_sPages.pOutputParametersTable, m_sPages.pOutputTabWidget};
    case TableGroup:
        return {m_sPages.pTableFilesTable, m_sPages.pTableParametersTable, m_sPages.pTableTabWidget};
    default:
        return {m_sPages.pLogFilesTable, m_sPages.pLogParametersTable, m_sPages.pLogTabWidget};
    }
}

// A row number doubles as the entry's index, since RefreshFilesTable puts one entry in each row in
// pack order. Returns -1 with no current row, or when the pack holds fewer entries than the table
// has rows.
int CUnsSolverDataDock::CurrentFile(FileGroup_e eGroup, const CDataPack& qPack) const
{
    const int nRow = FilesTable(eGroup)->currentRow();
    return nRow >= 0 && nRow < OutputScopes::GetEntryCount(qPack, UnsFileGroupName(eGroup)) ? nRow : -1;
}

QString CUnsSolverDataDock::FileKey(const CDataPack& qPack, FileGroup_e eGroup, int nFile, const QString& sName) const
{
    const QString sGroup = UnsFileGroupName(eGroup);
    // The key carries the entry's id, not its row: the output file in row 0 with id 7 keeps its
    // format under "Output.7.Type".
    return QString("%1.%2.%3").arg(sGroup).arg(OutputScopes::GetEntryId(qPack, sGroup, nFile)).arg(sName);
}

// ---------------------------------------------------------------------------
// Files tables and the file shown.

void CUnsSolverDataDock::RefreshFilesTable(FileGroup_e eGroup)
{
    CUnsSimulation* pSimulation = FindUnsSimulation();
    if (!pSimulation)
        return;
    // The flag changes twice below, so the caller's value is saved and put back at the end.
    const bool bKept = m_bRefreshing;
    const CDataPack& qPack = pSimulation->GetSettingsPack();
    const QString sGroup = UnsFileGroupName(eGroup);
    // Filling cells fires itemChanged, which would otherwise be taken for the user renaming a
    // file.
    m_bRefreshing = true;
    CTableWidget* pTable = FilesTable(eGroup);
    const int nCount = OutputScopes::GetEntryCount(qPack, sGroup);
    pTable->setRowCount(nCount);
    for (int i = 0; i < nCount; ++i)
        pTable->setItem(i, 0, NewUnsFileItem(OutputScopes::GetEntryName(qPack, sGroup, i)));
    // The first file becomes current after each refill; AddFile moves on to its new row
    // afterwards.
    if (nCount > 0)
        pTable->setCurrentCell(0, 0);
    // Has to be off for this one call, because FileSelectionChanged returns at once while it is
    // set and the pages would keep showing the previous file. This also holds when the caller was
    // itself refreshing.
    m_bRefreshing = false;
    FileSelectionChanged(eGroup);
    m_bRefreshing = bKept;
}

void CUnsSolverDataDock::FileSelectionChanged(FileGroup_e eGroup)
{
    if (m_bRefreshing)
        return;
    RefreshFileData(eGroup);
    RefreshFileParameters(eGroup);
    ParametersTable(eGroup)->clearSelection();
}

// Fills the settings widgets of the group's current file. Without one the tab is disabled and its
// widgets keep their old contents.
void CUnsSolverDataDock::RefreshFileData(FileGroup_e eGroup)
{
    CUnsSimulation* pSimulation = FindUnsSimulation();
    if (!pSimulation)
        return;
    const CDataPack& qPack = pSimulation->GetSettingsPack();
    const int nFile = CurrentFile(eGroup, qPack);
    FileTabWidget(eGroup)->setEnabled(nFile >= 0);
    if (nFile < 0)
        return;
    // The widgets show what is stored; their slots must not write it back
    // (a stored value outside a spin box's range would be clamped).
    const QScopedValueRollback<bool> qRefreshing(m_bRefreshing, true);
    // Reads an integer of this file by its short name; the defaults must agree with those in the
    // slots that store the same names.
    const auto Int = [&](const char* szName, qint64 nDefault) {
        return int(qPack.GetInt(FileKey(qPack, eGroup, nFile, szName), nDefault));
    };
    switch (eGroup) {
    case OutputGroup:
        m_sPages.pOutputWriteIntervalE->setValue(Int("WriteInterval", 200));
        m_sPages.pOutputPositionStampCB->setCurrentIndex(Int("PositionStamp", 1));
        // The pack holds a format value, the combo a position in the list of values. A value not
        // in the list gives -1, which clears the combo.
        m_sPages.pOutputFileFormatCB->setCurrentIndex(GetOutputFormatValues().indexOf(Int("Type", 0)));
        break;
    case TableGroup: {
        m_sPages.pTableWriteIntervalE->setValue(Int("WriteInterval", 200));
        m_sPages.pTablePositionStampCB->setCurrentIndex(Int("PositionStamp", 1));
        m_sPages.pTableShapeCB->setCurrentIndex(Int("Shape", 0));
        const int nType = GetTableTypeValues().indexOf(Int("Type", 0));
        m_sPages.pTableTypeCB->setCurrentIndex(nType);
        // Called directly, since the combo's slot skips this during a refresh and would not fire
        // at all if the position stays the same.
        ShowTableType(nType);
        for (int i = 0; i < 6; ++i)
            m_sPages.aPointE[i]->setText(
                NumberText(qPack.GetDouble(FileKey(qPack, eGroup, nFile, s_aUnsTablePointNames[i]), 0)));
        m_sPages.pBCNameE->setText(qPack.GetString(FileKey(qPack, eGroup, nFile, "BCName"), QString()));
        break;
    }
    case LogGroup:
        m_sPages.pLogWriteIntervalCB->setCurrentIndex(Int("WriteInterval", 0));
        // The combo has two positions for a boolean: 1 is true, 0 is false.
        m_sPages.pLogWriteToTerminalCB->setCurrentIndex(
            qPack.GetBool(FileKey(qPack, eGroup, nFile, "WriteToScreen"), false) ? 1 : 0);
        break;
    }
}

void CUnsSolverDataDock::on_m_pOutputFilesTable_itemSelectionChanged() { FileSelectionChanged(OutputGroup); }
void CUnsSolverDataDock::on_m_pTableFilesTable_itemSelectionChanged() { FileSelectionChanged(TableGroup); }
void CUnsSolverDataDock::on_m_pLogFilesTable_itemSelectionChanged() { FileSelectionChanged(LogGroup); }
void CUnsSolverDataDock::refreshTableFileData() { RefreshFileData(TableGroup); }

void CUnsSolverDataDock::AddFile(FileGroup_e eGroup)
{
    CUnsSimulation* pSimulation = FindUnsSimulation();
    if (!pSimulation)
        return;
    pSimulation->startAction();
    const int nIndex = OutputScopes::AddEntry(pSimulation->GetSettingsPack(), UnsFileGroupName(eGroup), "Junk");
    pSimulation->endAction(false);
    // Selects row 0, so the new file must be chosen afterwards: if it is the third one, nIndex is
    // 2, and moving there fires the selection slot that loads its data.
    RefreshFilesTable(eGroup);
    FilesTable(eGroup)->setCurrentCell(nIndex, 0);
}

void CUnsSolverDataDock::on_m_pAddOutputFileB_clicked() { AddFile(OutputGroup); }
void CUnsSolverDataDock::on_m_pAddTableFileB_clicked() { AddFile(TableGroup); }
void CUnsSolverDataDock::on_m_pAddLogFileB_clicked() { AddFile(LogGroup); }

void CUnsSolverDataDock::on_m_pRemoveOutputFileB_clicked()
{
    // Takes the same path as the table's own delete signal, with the id that table was given in
    // SetSharedWidgets.
    SlotDeleteItem(m_sPages.pOutputFilesTable->selectedItems(), OutputFilesTable);
}
void CUnsSolverDataDock::on_m_pRemoveTableFileB_clicked()
{
    SlotDeleteItem(m_sPages.pTableFilesTable->selectedItems(), TableFilesTable);
}
void CUnsSolverDataDock::on_m_pRemoveLogFileB_clicked()
{
    SlotDeleteItem(m_sPages.pLogFilesTable->selectedItems(), LogFilesTable);
}

// Stores a name edited in the files table. Rows without an entry in the pack are ignored.
void CUnsSolverDataDock::RenameFile(FileGroup_e eGroup, QTableWidgetItem* pItem)
{
    if (m_bRefreshing || !pItem)
        return;
    CUnsSimulation* pSimulation = FindUnsSimulation();
    if (!pSimulation)
        return;
    const CDataPack& qPack = pSimulation->GetSettingsPack();
    const int nRow = pItem->row();
    if (nRow < 0 || nRow >= OutputScopes::GetEntryCount(qPack, UnsFileGroupName(eGroup)))
        return;
    const QString sKey = FileKey(qPack, eGroup, nRow, "Name");
    const QString sText = pItem->text();
    const QString sCurrent = qPack.GetString(sKey, "NONAME");
    // An empty name is not accepted and the stored one is put back. That fires itemChanged again,
    // but the text then equals the stored name and nothing is written.
    if (sText.isEmpty())
        pItem->setText(sCurrent);
    else if (sText != sCurrent)
        StoreString(sKey, sText);
}

void CUnsSolverDataDock::on_m_pOutputFilesTable_itemChanged(QTableWidgetItem* pItem) { RenameFile(OutputGroup, pItem); }
void CUnsSolverDataDock::on_m_pTableFilesTable_itemChanged(QTableWidgetItem* pItem) { RenameFile(TableGroup, pItem); }
void CUnsSolverDataDock::on_m_pLogFilesTable_itemChanged(QTableWidgetItem* pItem) { RenameFile(LogGroup, pItem); }

// ---------------------------------------------------------------------------
// The settings of the current file.

QString CUnsSolverDataDock::CurrentFileKey(FileGroup_e eGroup, const QString& sName) const
{
    // An empty key tells callers to store nothing: it is returned during a refresh, without a
    // simulation and without a current file. This is what keeps the file slots quiet while
    // RefreshFileData sets their widgets.
    const CUnsSimulation* pSimulation = FindUnsSimulation();
    if (m_bRefreshing || !pSimulation)
        return QString();
    const CDataPack& qPack = pSimulation->GetSettingsPack();
    const int nFile = CurrentFile(eGroup, qPack);
    return nFile < 0 ? QString() : FileKey(qPack, eGroup, nFile, sName);
}

void CUnsSolverDataDock::StoreFileInt(FileGroup_e eGroup, const char* szName, qint64 nValue, qint64 nDefault)
{
    const QString sKey = CurrentFileKey(eGroup, szName);
    if (!sKey.isEmpty())
        StoreInt(sKey, nValue, nDefault);
}

// Drops negative numbers, which come from a cleared combo or from a position missing in a value
// list.
void CUnsSolverDataDock::StoreFileIndex(FileGroup_e eGroup, const char* szName, int nIndex, qint64 nDefault)
{
    if (nIndex >= 0)
        StoreFileInt(eGroup, szName, nIndex, nDefault);
}

void CUnsSolverDataDock::on_m_pOutputWriteIntervalE_valueChanged(int nValue)
{
    StoreFileInt(OutputGroup, "WriteInterval", nValue, 200);
}
void CUnsSolverDataDock::on_m_pOutputPositionStampCB_currentIndexChanged(int nIndex)
{
    StoreFileIndex(OutputGroup, "PositionStamp", nIndex, 1);
}
void CUnsSolverDataDock::on_m_pOutputFileFormatCB_currentIndexChanged(int nIndex)
{
    // What is passed on is the format value, not the position; value() gives -1 for a position
    // outside the list, and StoreFileIndex then ignores it.
    StoreFileIndex(OutputGroup, "Type", GetOutputFormatValues().value(nIndex, -1), 0);
}
void CUnsSolverDataDock::on_m_pTableWriteIntervalE_valueChanged(int nValue)
{
    StoreFileInt(TableGroup, "WriteInterval", nValue, 200);
}
void CUnsSolverDataDock::on_m_pTablePositionStampCB_currentIndexChanged(int nIndex)
{
    StoreFileIndex(TableGroup, "PositionStamp", nIndex, 1);
}
void CUnsSolverDataDock::on_m_pTableShapeCB_currentIndexChanged(int nIndex)
{
    StoreFileIndex(TableGroup, "Shape", nIndex, 0);
}

// Takes the position in the type combo, not the stored type. Position 0 shows two points and no BC
// name, 1 shows a point, a normal and the BC name, and 2 shows the BC name alone.
void CUnsSolverDataDock::ShowTableType(int nType)
{
    const bool bPoints = nType != 2;
    for (QWidget* pWidget : QList<QWidget*>{m_sPages.pTableXT, m_sPages.pTableYT, m_sPages.pTableZT,
                                            m_sPages.pStartingPointT, m_sPages.pEndPointT})
        pWidget->setVisible(bPoints);
    for (CLineEdit* pEdit : m_sPages.aPointE)
        pEdit->setVisible(bPoints);
    m_sPages.pStartingPointT->setText(nType == 1 ? tr("Point") : tr("Starting Point"));
    m_sPages.pEndPointT->setText(nType == 1 ? tr("Normal") : tr("End Point"));
    m_sPages.pBCNameT->setVisible(nType != 0);
    m_sPages.pBCNameE->setVisible(nType != 0);
}

void CUnsSolverDataDock::on_m_pTableTypeCB_currentIndexChanged(int nIndex)
{
    if (nIndex < 0)
        return;
    // During a refresh RefreshFileData adjusts the fields itself, and the store below does nothing
    // because the key comes back empty.
    if (!m_bRefreshing)
        ShowTableType(nIndex);
    StoreFileIndex(TableGroup, "Type", GetTableTypeValues().value(nIndex, -1), 0);
}

void CUnsSolverDataDock::on_m_pBCNameE_textEdited()
{
    // textEdited fires on each keystroke but not on setText, so the name is stored while typing
    // and not when a file is loaded.
    const QString sKey = CurrentFileKey(TableGroup, "BCName");
    if (!sKey.isEmpty())
        StoreString(sKey, m_sPages.pBCNameE->text());
}

void CUnsSolverDataDock::StoreTablePoint(int nPoint)
{
    const QString sText = m_sPages.aPointE[nPoint]->text();
    double dValue = 0;
    // Unfinished input such as a lone minus sign leaves the stored number as it is until the text
    // is a number again.
    if (!sText.isEmpty() && !ParseFiniteNumber(sText, dValue))
        return;
    const QString sName = s_aUnsTablePointNames[nPoint];
    const QString sKey = CurrentFileKey(TableGroup, sName);
    const QString sExistKey = CurrentFileKey(TableGroup, "Exist" + sName);
    if (sKey.isEmpty())
        return;
    // Empty text and a typed 0 both store 0; the "Exist" flag tells them apart, false for the
    // first and true for the second. Both keys change in one action so that they cannot be undone
    // separately.
    ChangePack([&](CDataPack& qChanged) {
        qChanged.SetDouble(sKey, dValue, 0);
        qChanged.SetBool(sExistKey, !sText.isEmpty(), false);
    });
}

void CUnsSolverDataDock::on_m_pStartingPointXE_textEdited() { StoreTablePoint(0); }
void CUnsSolverDataDock::on_m_pStartingPointYE_textEdited() { StoreTablePoint(1); }
void CUnsSolverDataDock::on_m_pStartingPointZE_textEdited() { StoreTablePoint(2); }
void CUnsSolverDataDock::on_m_pEndPointXE_textEdited() { StoreTablePoint(3); }
void CUnsSolverDataDock::on_m_pEndPointYE_textEdited() { StoreTablePoint(4); }
void CUnsSolverDataDock::on_m_pEndPointZE_textEdited() { StoreTablePoint(5); }

void CUnsSolverDataDock::on_m_pLogWriteIntervalCB_currentIndexChanged(int nIndex)
{
    // The position itself is the stored value here, unlike the output format and table type, which
    // go through a value list.
    StoreFileIndex(LogGroup, "WriteInterval", nIndex, 0);
}

void CUnsSolverDataDock::on_m_pLogWriteToTerminalCB_currentIndexChanged(int nIndex)
{
    const QString sKey = CurrentFileKey(LogGroup, "WriteToScreen");
    if (nIndex >= 0 && !sKey.isEmpty())
        StoreBool(sKey, nIndex == 1, false);
}

// ---------------------------------------------------------------------------
// Parameters and scopes.

void CUnsSolverDataDock::RefreshFileParameters(FileGroup_e eGroup)
{
    CUnsSimulation* pSimulation = FindUnsSimulation();
    if (!pSimulation)
        return;
    const CDataPack& qPack = pSimulation->GetSettingsPack();
    const int nFile = CurrentFile(eGroup, qPack);
    CTableWidget* pTable = ParametersTable(eGroup);
    // Cleared before the test for a file, so that no rows of a previous file remain when there is
    // none.
    pTable->setRowCount(0);
    FileTabWidget(eGroup)->setEnabled(nFile >= 0);
    if (nFile < 0)
        return;
    const SUnsParameterVocabulary& sVocabulary = GetParameterVocabulary();
    const QString sGroup = UnsFileGroupName(eGroup);
    const QStringList qKeywords = OutputScopes::GetEntryParameterList(qPack, sGroup, nFile);
    const QVector<IVector3D> qScopes = OutputScopes::GetEntryScopeInfoList(qPack, sGroup, nFile);
    // Makes room for every keyword, while nRow advances only for rows that are filled. If the
    // second of five is skipped, the third lands in row 1.
    pTable->setRowCount(qKeywords.size());
    int nRow = 0;
    // Keyword and scope belong together by position, so the loop stops at the end of the shorter
    // list.
    for (int i = 0; i < qKeywords.size() && i < qScopes.size(); ++i) {
        const IVector3D& nScope = qScopes[i];
        const QString sScope = UnsScopeText(*pSimulation, nScope, sVocabulary.qScopeTexts);
        // An entry whose block or BC is gone is left out of the table but stays in the pack.
        if (sScope.isEmpty())
            continue;
        const int nCategory = int(nScope.i);
        // Log files have their own keywords for each category. The position found here also picks
        // the descriptive text for the third column.
        const int nKeyword = sVocabulary.GetKeywords(eGroup == LogGroup, nCategory).indexOf(qKeywords[i]);
        if (nKeyword < 0)
            continue;
        QTableWidgetItem* pScope = NewUnsFileItem(sScope);
        pScope->setIcon(sVocabulary.GetIcon(nCategory));
        // Removal finds the entry the row stands for by these, whatever the
        // rows above it left out.
        pScope->setData(ParameterPositionRole, i);
        pScope->setData(ParameterKeywordRole, qKeywords[i]);
        pScope->setData(ParameterScopeRole, UnsScopeData(nScope));
        pTable->setItem(nRow, 0, pScope);
        pTable->setItem(nRow, 1, NewUnsFileItem(qKeywords[i]));
        pTable->setItem(nRow, 2, NewUnsFileItem(sVocabulary.GetTexts(eGroup == LogGroup, nCategory).value(nKeyword)));
        ++nRow;
    }
}

void CUnsSolverDataDock::refreshTableFileParameters() { RefreshFileParameters(TableGroup); }

void CUnsSolverDataDock::AddParameters(FileGroup_e eGroup)
{
    CUnsSimulation* pSimulation = FindUnsSimulation();
    if (!pSimulation)
        return;
    const QString sGroup = UnsFileGroupName(eGroup);
    const int nFile = CurrentFile(eGroup, pSimulation->GetSettingsPack());
    if (nFile < 0)
        return;
    // The row alone does not identify the file, as another one can move into it while the dialog
    // is open; the id is compared afterwards too.
    const qint64 nFileId = OutputScopes::GetEntryId(pSimulation->GetSettingsPack(), sGroup, nFile);
    // The scoped pointer deletes the dialog on every way out, including a cancelled one.
    QScopedPointer<CUnsScopeDialog> pDialog(NewScopeDialog());
    pDialog->Fill(m_nSimulationId, nFile, UnsScopeKind(eGroup));
    if (UserPrompt()->RunDialog(*pDialog) != QDialog::Accepted)
        return;
    // The result belongs to the file the dialog was filled for.
    pSimulation = FindUnsSimulation();
    // The dialog runs its own event loop, in which the simulation may be closed or another file
    // chosen. The earlier pointer is therefore replaced by a new lookup, and the result is dropped
    // unless both row and id still match.
    if (!pSimulation || CurrentFile(eGroup, pSimulation->GetSettingsPack()) != nFile ||
        OutputScopes::GetEntryId(pSimulation->GetSettingsPack(), sGroup, nFile) != nFileId)
        return;
    pSimulation->startAction();
    // The dialog's lists replace the stored ones instead of being added to them. Both are set
    // within one action, since they are paired by position.
    OutputScopes::SetEntryParameterList(pSimulation->GetSettingsPack(), sGroup, nFile,
                                        pDialog->GetSelectedParameters());
    OutputScopes::SetEntryScopeInfoList(pSimulation->GetSettingsPack(), sGroup, nFile, pDialog->GetSelectedScopes());
    pSimulation->endAction(false);
    RefreshFileParameters(eGroup);
}

void CUnsSolverDataDock::on_m_pAddOutputParameterB_clicked() { AddParameters(OutputGroup); }
void CUnsSolverDataDock::on_m_pAddTableParameterB_clicked() { AddParameters(TableGroup); }
void CUnsSolverDataDock::on_m_pAddLogParameterB_clicked() { AddParameters(LogGroup); }

// Runs inside the action opened by SlotDeleteItem, which has already made sure that the simulation
// exists; it must not be called without that.
void CUnsSolverDataDock::RemoveParameters(FileGroup_e eGroup, const QVector<int>& qRows)
{
    CUnsSimulation* pSimulation = FindUnsSimulation();
    CDataPack& qPack = pSimulation->GetSettingsPack();
    const int nFile = CurrentFile(eGroup, qPack);
    if (nFile < 0)
        return;
    const QString sGroup = UnsFileGroupName(eGroup);
    // Both lists are local copies, edited together and written back once at the end.
    QStringList qKeywords = OutputScopes::GetEntryParameterList(qPack, sGroup, nFile);
    QVector<IVector3D> qScopes = OutputScopes::GetEntryScopeInfoList(qPack, sGroup, nFile);
    // A row removes the entry it was filled from, and nothing when the
    // lists no longer hold that entry at its position.
    QVector<int> qPositions;
    for (int nRow : qRows) {
        const QTableWidgetItem* pItem = ParametersTable(eGroup)->item(nRow, 0);
        if (!pItem || !pItem->data(ParameterPositionRole).isValid())
            continue;
        const int nPosition = pItem->data(ParameterPositionRole).toInt();
        const QVariantList qScope = pItem->data(ParameterScopeRole).toList();
        // Position, keyword and scope must all match. If the row says position 3 but the pack now
        // holds another keyword there, the row is passed over and no other entry is lost in its
        // place.
        if (nPosition < 0 || nPosition >= qKeywords.size() || nPosition >= qScopes.size() || qScope.size() != 3 ||
            qKeywords[nPosition] != pItem->data(ParameterKeywordRole).toString() ||
            !(qScopes[nPosition] == IVector3D(qScope[0].toLongLong(), qScope[1].toLongLong(), qScope[2].toLongLong())))
            continue;
        if (!qPositions.contains(nPosition))
            qPositions << nPosition;
    }
    // Removing from the highest position down keeps the remaining ones valid: for 1 and 3, taking
    // out 1 first would move the entry at 3 to 2.
    std::sort(qPositions.begin(), qPositions.end(), std::greater<int>());
    for (int nPosition : qPositions) {
        qKeywords.removeAt(nPosition);
        qScopes.remove(nPosition);
    }
    // The pack is left untouched when no row matched, but the table is still refilled below to
    // show what is really stored.
    if (!qPositions.isEmpty()) {
        OutputScopes::SetEntryParameterList(qPack, sGroup, nFile, qKeywords);
        OutputScopes::SetEntryScopeInfoList(qPack, sGroup, nFile, qScopes);
    }
    RefreshFileParameters(eGroup);
}

// ---------------------------------------------------------------------------
// Removal from the list tables and deleted selectables.

void CUnsSolverDataDock::DeleteOtherTableItems(const QList<QTableWidgetItem*>&, qint64) {}

// Handles deletion for all list tables. Files and parameters are removed within a single action,
// however many rows are selected.
void CUnsSolverDataDock::SlotDeleteItem(QList<QTableWidgetItem*> qItems, qlonglong nTableId)
{
    CUnsSimulation* pSimulation = FindUnsSimulation();
    if (!pSimulation)
        return;
    pSimulation->startAction();
    // A selected row may contribute one item per column, so three cells of row 4 must count as one
    // row.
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
        CDataPack& qPack = pSimulation->GetSettingsPack();
        const QString sGroup = UnsFileGroupName(eGroup);
        // Goes from the last row to the first, because each removal shifts the entries after it.
        // With rows 0 and 2, removing 0 first would leave index 2 pointing one entry too far.
        for (int i = qRows.size() - 1; i >= 0; --i)
            if (qRows[i] >= 0 && qRows[i] < OutputScopes::GetEntryCount(qPack, sGroup))
                qPack.RemovePack(QString("%1.%2").arg(sGroup).arg(OutputScopes::GetEntryId(qPack, sGroup, qRows[i])));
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
        // Table ids other than the six above end up here; the implementation in this class does
        // nothing with them.
        DeleteOtherTableItems(qItems, nTableId);
        break;
    }
    pSimulation->endAction(false);
}

void CUnsSolverDataDock::SlotSelectableDeleted(ISelectable* pSelectable)
{
    // Deletions in other simulations do not concern the dock, and a hidden one is left as it is.
    if (!pSelectable || isHidden() || pSelectable->GetSimulationId() != m_nSimulationId)
        return;
    RefreshLogFileParameters();
}

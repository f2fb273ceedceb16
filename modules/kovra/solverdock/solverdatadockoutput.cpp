// The Output page of the solver-settings dock: the files the solver writes
// during a run. Each output has a name, a file type, node or cell-centre
// values, when it is written, a save option, its post-processing parameters
// and its scopes, the places in the grids where values are taken: the whole
// grid or the boundaries of one BC family of a zone, body or formation (or
// of every grid), or an IJK range of a zone taken from a dropped surface or
// envelope. The page works on the output of the output-file table's current
// row; the tabs show that output.
#include "core/item.h"
#include "core/preferences.h"
#include "core/userprompt.h"
#include "docks/outputdatatypedialog.h"
#include "mainwindow/tablewidget.h"
#include "modules/kovra/simulation/kovrahelptexts.h"
#include "modules/kovra/module/kovramodule.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/kovra/simulation/kovratables.h"
#include "modules/kovra/solverdock/solverdatadock.h"
#include "simulation/moduleinterface.h"
#include "ui_solveroutputpage.h"

#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <QTabWidget>

namespace {

// The help text whose post-processing options the page offers: the Mulv
// text, which lists every option of the solver, as the input writer reads it.
constexpr int s_nOutputHelpText = 1;

// The index is the output's place in the list, but the key carries the output's id. If the output
// at index 0 has the id 7, the name "Type" gives "Output.7.Type".
QString SolverOutputKey(const CSolver& qSolver, int nOutputIndex, const char* szName)
{
    return QString("Output.%1.%2").arg(qSolver.GetOutputId(nOutputIndex)).arg(QLatin1String(szName));
}

// The positions in an output's parameter list that the parameter table
// shows, one per row: the names the help text lists.
QVector<int> ShownOutputParameters(const QStringList& qParameters)
{
    const QStringList& qNames = GetKovraPostOptionNames(s_nOutputHelpText);
    QVector<int> qShown;
    // Positions come out in ascending order and unlisted names leave gaps. For the parameters A,
    // x, B, where the help text knows only A and B, the result is 0, 2, so table row 1 stands for
    // list position 2. A name that occurs twice gets two rows.
    for (int i = 0; i < qParameters.size(); ++i)
        if (qNames.contains(qParameters.at(i)))
            qShown << i;
    return qShown;
}

QString OutputScopeRangeText(const IVector3D& nLower, const IVector3D& nUpper)
{
    // The corners (1, 1, 1) and (33, 1, 17) read "(1, 1, 1) - (33, 1, 17)".
    return QString("(%1, %2, %3) - (%4, %5, %6)")
        .arg(nLower.i)
        .arg(nLower.j)
        .arg(nLower.k)
        .arg(nUpper.i)
        .arg(nUpper.j)
        .arg(nUpper.k);
}

} // namespace

void CSolverDataDock::SetUpOutputPage()
{
    // The numbers 3, 5 and 6 are the table ids by which DeleteOutputRows tells outputs, parameters
    // and scopes apart. A number changed here must change there too, and 3 also in
    // on_m_pRemoveOutputFileB_clicked.
    RegisterTable(m_pOutputUi->m_pOutputFilesTable, 3, false);
    RegisterTable(m_pOutputUi->m_pOutputParametersTable, 5, false);
    RegisterTable(m_pOutputUi->m_pOutputScopeTable, 6, true);
    m_pOutputUi->m_pOutputTabWidget->setCurrentIndex(0);
}

// A negative result means that no output is current. Callers test for it before they build a key
// or touch an entry, and those that open a dialog ask a second time once it has closed.
int CSolverDataDock::CurrentOutputIndex() const
{
    return CurrentListRow(m_pOutputUi->m_pOutputFilesTable, QStringLiteral("Output"));
}

// ---------------------------------------------------------------------------
// Showing the outputs

void CSolverDataDock::RefreshOutputFiles()
{
    RefreshNameTable(m_pOutputUi->m_pOutputFilesTable, QStringLiteral("Output"), QStringLiteral("NONAME"),
                     &CSolverDataDock::on_m_pOutputFilesTable_itemSelectionChanged);
}

void CSolverDataDock::on_m_pOutputFilesTable_itemSelectionChanged()
{
    // The flag is up while the dock changes its own widgets. Selection changes during that time
    // are not the user's and must not start an action.
    if (m_bRefreshing)
        return;
    // Showing an output runs the handlers of the Data tab, which store what
    // they now show: one action around them takes one snapshot, not one each.
    CKovraSimulation* pSimulation = FindSimulation();
    // Without a simulation no action is opened. The same test guards endAction below, so the two
    // calls stay paired.
    if (pSimulation)
        pSimulation->startAction();
    ShowOutputData();
    RefreshOutputParameters();
    RefreshOutputScopes();
    // The picked rows belonged to the output shown before. Left selected, they would point at
    // entries of the new output that nobody chose, and a delete would take those.
    m_pOutputUi->m_pOutputParametersTable->clearSelection();
    m_pOutputUi->m_pOutputScopeTable->clearSelection();
    if (pSimulation)
        pSimulation->endAction(false);
}

// The output row is already the new one when the setters run, so a handler they trigger reads and
// writes the settings of the output being shown, not those of the one before it.
void CSolverDataDock::ShowOutputData()
{
    Ui::CSolverOutputPage& u = *m_pOutputUi;
    const int nRow = CurrentOutputIndex();
    // With no current output the tab is only disabled. Its widgets keep the last values shown, and
    // their handlers store nothing because they find no row.
    u.m_pOutputDataTab->setEnabled(nRow >= 0);
    if (nRow < 0)
        return;
    // Each setter may run its handler, which reads the settings anew.
    const CSolver& qSolver = FindSimulation()->GetSolver();
    auto fComboIndex = [&](const char* szName, qint64 nDefault) {
        const qint64 nValue = qSolver.GetInt(SolverOutputKey(qSolver, nRow, szName), nDefault);
        // A stored number outside 0 to 15 turns into -1, which selects no entry. The combo box
        // handlers ignore a negative index, so a stored 20 is not overwritten by being shown. The
        // test also comes before the cast, which keeps a large number from wrapping into a valid
        // index.
        return nValue >= 0 && nValue < 16 ? int(nValue) : -1;
    };
    u.m_pOutputFileTypeCB->setCurrentIndex(fComboIndex("Type", 0));
    // Entry 0 stands for values on nodes and entry 1 for cell centres. An output without this
    // setting counts as nodes, the same default its handler compares with.
    u.m_pOutputValuesOnCB->setCurrentIndex(qSolver.GetBool(SolverOutputKey(qSolver, nRow, "WriteOnNodes"), true) ? 0 : 1);
    u.m_pOutputWriteEveryCB->setCurrentIndex(fComboIndex("WriteEvery", 1));
    const qint64 nAmount = qSolver.GetInt(SolverOutputKey(qSolver, nRow, "WriteEveryAmount"), 1);
    // The amount is bounded as a 64-bit number and only then narrowed to int. An amount beyond the
    // int range therefore shows as the nearest limit of the spin box instead of a wrapped value.
    u.m_pOutputWriteEveryAmountE->setValue(int(qBound<qint64>(u.m_pOutputWriteEveryAmountE->minimum(), nAmount,
                                                              u.m_pOutputWriteEveryAmountE->maximum())));
    u.m_pOutputOverwriteCB->setCurrentIndex(fComboIndex("Overwrite", 0));
}

void CSolverDataDock::RefreshOutputParameters()
{
    CTableWidget* pTable = m_pOutputUi->m_pOutputParametersTable;
    const int nRow = CurrentOutputIndex();
    m_pOutputUi->m_pOutputParametersTab->setEnabled(nRow >= 0);
    if (nRow < 0) {
        pTable->setRowCount(0);
        return;
    }
    const QStringList qParameters = FindSimulation()->GetSolver().GetOutputParameterList(nRow);
    const QStringList& qNames = GetKovraPostOptionNames(s_nOutputHelpText);
    const QStringList& qDescriptions = GetKovraPostOptionDescriptions(s_nOutputHelpText);
    // DeleteOutputRows builds this same list to turn table rows back into list positions. Rows
    // sorted or filtered in another way here would make it remove the wrong parameters.
    const QVector<int> qShown = ShownOutputParameters(qParameters);
    pTable->setRowCount(qShown.size());
    for (int nTableRow = 0; nTableRow < qShown.size(); ++nTableRow) {
        const QString& sName = qParameters.at(qShown.at(nTableRow));
        auto* pName = new QTableWidgetItem(sName);
        // The name is sure to be found, since only listed names are shown. If the description list
        // is shorter than the name list, value() gives an empty text instead of reading past the
        // end.
        auto* pDescription = new QTableWidgetItem(qDescriptions.value(qNames.indexOf(sName)));
        CPreferences::Instance().ApplyFontIncToTableItem(pName, false);
        CPreferences::Instance().ApplyFontIncToTableItem(pDescription, false);
        // The table takes ownership of the cells, so nothing here deletes them. Replacing a cell
        // or lowering the row count frees the old ones.
        pTable->setItem(nTableRow, 0, pName);
        pTable->setItem(nTableRow, 1, pDescription);
    }
}

void CSolverDataDock::RefreshOutputScopes()
{
    CTableWidget* pTable = m_pOutputUi->m_pOutputScopeTable;
    const int nRow = CurrentOutputIndex();
    m_pOutputUi->m_pOutputScopeTab->setEnabled(nRow >= 0);
    const CKovraSimulation* pSimulation = FindSimulation();
    const IModuleInterface* pModule =
        pSimulation ? CModuleInterface::FindModuleById(CModuleInterface::GetModuleList(), pSimulation->GetModuleId())
                    : nullptr;
    // The module supplies the icons and is needed to build the scope cells, so without it the
    // table is emptied even when an output is current.
    if (nRow < 0 || !pModule) {
        pTable->setRowCount(0);
        return;
    }
    const CSolver& qSolver = pSimulation->GetSolver();
    const QStringList& qFamilies = GetKovraBCTypeTexts();
    const int nCount = qSolver.GetOutputDataCount(nRow);
    pTable->setRowCount(nCount);
    // Table row d is scope entry d, with none left out. DeleteOutputRows relies on this when it
    // looks up the id of a row's entry, so even an entry of unknown kind keeps its row, with an
    // empty data text.
    for (int d = 0; d < nCount; ++d) {
        QTableWidgetItem* pScope =
            NewScopeCell(*pSimulation, *pModule, qSolver.GetOutputDataScopeId(nRow, d), tr("global"));
        QString sData;
        switch (qSolver.GetOutputDataType(nRow, d)) {
        case 0:
            sData = tr("Entire Grid");
            break;
        case 1: {
            const qint64 nFamily = qSolver.GetOutputDataBCType(nRow, d);
            // The family comes from the stored settings and may lie outside the list of texts. It
            // then shows as an empty cell.
            sData = nFamily >= 0 && nFamily < qFamilies.size() ? qFamilies.at(int(nFamily)) : QString();
            break;
        }
        case 2: {
            const IVector3D nLower = qSolver.GetOutputDataIJKMin(nRow, d);
            const IVector3D nUpper = qSolver.GetOutputDataIJKMax(nRow, d);
            sData = OutputScopeRangeText(nLower, nUpper);
            // A range flat in one direction is a surface, else a volume.
            const bool bFlat = nLower.i == nUpper.i || nLower.j == nUpper.j || nLower.k == nUpper.k;
            // The corners (1, 1, 1) and (33, 1, 17) agree in j and get the surface icon, while (1,
            // 1, 1) and (33, 9, 17) agree nowhere and get the envelope icon.
            pScope->setIcon(pModule->GetItemTypeIcon(bFlat ? CKovraModule::Surfaces : CKovraModule::Envelopes));
            break;
        }
        default:
            break;
        }
        auto* pData = new QTableWidgetItem(sData);
        CPreferences::Instance().ApplyFontIncToTableItem(pData, false);
        pTable->setItem(d, 0, pScope);
        pTable->setItem(d, 1, pData);
    }
}

// ---------------------------------------------------------------------------
// Editing the outputs

void CSolverDataDock::on_m_pOutputFilesTable_itemChanged(QTableWidgetItem* pItem)
{
    RenameListEntry(pItem, QStringLiteral("Output"), QStringLiteral("NONAME"));
}

void CSolverDataDock::on_m_pAddOutputFileB_clicked()
{
    AddListEntry(m_pOutputUi->m_pOutputFilesTable, [](CSolver& q) { return q.AddOutput(true); },
                 &CSolverDataDock::RefreshOutputFiles);
}

void CSolverDataDock::on_m_pRemoveOutputFileB_clicked()
{
    SlotDeleteItem(m_pOutputUi->m_pOutputFilesTable->selectedItems(), 3);
}

void CSolverDataDock::on_m_pOutputFileTypeCB_currentIndexChanged(int nIndex)
{
    const int nRow = CurrentOutputIndex();
    if (m_bRefreshing || nRow < 0 || nIndex < 0)
        return;
    // A negative index, meaning no entry is selected, never gets this far, so clearing the box
    // leaves the stored type alone.
    EditSolver([&](CSolver& q) { q.SetInt(SolverOutputKey(q, nRow, "Type"), nIndex, 0); });
}

void CSolverDataDock::on_m_pOutputValuesOnCB_currentIndexChanged(int nIndex)
{
    const int nRow = CurrentOutputIndex();
    if (m_bRefreshing || nRow < 0 || nIndex < 0)
        return;
    const CSolver& qSolver = FindSimulation()->GetSolver();
    const QString sKey = SolverOutputKey(qSolver, nRow, "WriteOnNodes");
    // Only a real change is stored. With nothing stored the setting reads true, so index 0 finds
    // it equal and no edit is made.
    if (qSolver.GetBool(sKey, true) != (nIndex == 0))
        EditSolver([&](CSolver& q) { q.SetBool(sKey, nIndex == 0, true); });
}

void CSolverDataDock::on_m_pOutputWriteEveryCB_currentIndexChanged(int nIndex)
{
    // The amount counts only for entry 2. Its label and field are switched before the tests below,
    // so they follow the box even while the dock is refreshing or no output is current.
    m_pOutputUi->m_pOutputWriteEveryAmountT->setEnabled(nIndex == 2);
    m_pOutputUi->m_pOutputWriteEveryAmountE->setEnabled(nIndex == 2);
    const int nRow = CurrentOutputIndex();
    if (m_bRefreshing || nRow < 0 || nIndex < 0)
        return;
    const CSolver& qSolver = FindSimulation()->GetSolver();
    const QString sKey = SolverOutputKey(qSolver, nRow, "WriteEvery");
    if (qSolver.GetInt(sKey, 1) != nIndex)
        EditSolver([&](CSolver& q) { q.SetInt(sKey, nIndex, 1); });
}

void CSolverDataDock::on_m_pOutputWriteEveryAmountE_valueChanged(int nValue)
{
    const int nRow = CurrentOutputIndex();
    if (nRow < 0)
        return;
    const CSolver& qSolver = FindSimulation()->GetSolver();
    const QString sKey = SolverOutputKey(qSolver, nRow, "WriteEveryAmount");
    if (qSolver.GetInt(sKey, 1) != nValue)
        EditSolver([&](CSolver& q) { q.SetInt(sKey, nValue, 1); });
}

void CSolverDataDock::on_m_pOutputOverwriteCB_currentIndexChanged(int nIndex)
{
    const int nRow = CurrentOutputIndex();
    if (nRow < 0 || nIndex < 0)
        return;
    EditSolver([&](CSolver& q) { q.SetInt(SolverOutputKey(q, nRow, "Overwrite"), nIndex, 0); });
}

void CSolverDataDock::on_m_pAddOutputParameterB_clicked()
{
    if (CurrentOutputIndex() < 0)
        return;
    const QStringList& qNames = GetKovraPostOptionNames(s_nOutputHelpText);
    QVector<int> qRows;
    if (!ChooseHelpEntries(QStringLiteral(":/Icons/save.png"), tr("Choose desired output parameters"), qNames,
                           GetKovraPostOptionDescriptions(s_nOutputHelpText), qRows))
        return;
    // The row is read anew because the current output may have changed, or gone, while the choice
    // was open.
    const int nRow = CurrentOutputIndex();
    if (nRow < 0)
        return;
    EditSolver([&](CSolver& q) {
        QStringList qParameters = q.GetOutputParameterList(nRow);
        // Names already in the list are skipped and new ones go to the end. Choosing A and B for
        // an output that has A leaves A, B.
        for (int nChosen : qRows)
            if (!qParameters.contains(qNames.at(nChosen)))
                qParameters << qNames.at(nChosen);
        q.SetOutputParameterList(nRow, qParameters);
    });
    RefreshOutputParameters();
}

void CSolverDataDock::on_m_pAddOutputGlobalScopeB_clicked()
{
    if (CurrentOutputIndex() < 0)
        return;
    COutputDataTypeDialog qDialog(this);
    if (UserPrompt()->RunDialog(qDialog) != QDialog::Accepted)
        return;
    const int nRow = CurrentOutputIndex();
    if (nRow < 0)
        return;
    EditSolver([&](CSolver& q) {
        const int nData = q.AddOutputData(nRow);
        // The scope id -1 ties the entry to no single item, which makes it a global scope.
        q.SetOutputDataScopeId(nRow, nData, -1);
        q.SetOutputDataType(nRow, nData, qDialog.GetDataType());
        // The family is stored for either kind of data, but RefreshOutputScopes reads it only for
        // kind 1, the boundaries of a BC family.
        q.SetOutputDataBCType(nRow, nData, qDialog.GetBCType());
    });
    RefreshOutputScopes();
}

// The two groups are independent: whole items need the dialog, ranges do not. Entry i of the range
// ids belongs with entry i of both corner lists.
void CSolverDataDock::AddOutputScopes(const QVector<qint64>& qItemIds, const QVector<qint64>& qRangeItemIds,
                                      const QVector<IVector3D>& qLowerCorners, const QVector<IVector3D>& qUpperCorners)
{
    if ((qItemIds.isEmpty() && qRangeItemIds.isEmpty()) || CurrentOutputIndex() < 0)
        return;
    // Whole items take one data kind, asked once; a cancel adds nothing,
    // ranges neither.
    qint64 nKind = 0;
    qint64 nFamily = 0;
    if (!qItemIds.isEmpty()) {
        COutputDataTypeDialog qDialog(this);
        if (UserPrompt()->RunDialog(qDialog) != QDialog::Accepted)
            return;
        nKind = qDialog.GetDataType();
        nFamily = qDialog.GetBCType();
    }
    const int nRow = CurrentOutputIndex();
    if (nRow < 0)
        return;
    EditSolver([&](CSolver& q) {
        QVector<qint64> qAdded;
        for (qint64 nItemId : qItemIds) {
            // An item that comes twice in one call is added once: the ids 4, 7, 4 give two
            // entries. Scopes the output already has are not compared, so a later call can add
            // item 4 again.
            if (qAdded.contains(nItemId))
                continue;
            qAdded << nItemId;
            const int nData = q.AddOutputData(nRow);
            q.SetOutputDataScopeId(nRow, nData, nItemId);
            q.SetOutputDataType(nRow, nData, nKind);
            q.SetOutputDataBCType(nRow, nData, nFamily);
        }
        // A range needs an id and both corners, so the shortest list sets the count: three ids,
        // two lower and three upper corners add two ranges. Ranges are not checked for repeated
        // ids, since one zone may have several.
        const int nRanges = std::min({qRangeItemIds.size(), qLowerCorners.size(), qUpperCorners.size()});
        for (int i = 0; i < nRanges; ++i) {
            const int nData = q.AddOutputData(nRow);
            q.SetOutputDataScopeId(nRow, nData, qRangeItemIds.at(i));
            // Kind 2 is the IJK range, the one kind for which RefreshOutputScopes reads the
            // corners.
            q.SetOutputDataType(nRow, nData, 2);
            q.SetOutputDataIJKRange(nRow, nData, qLowerCorners.at(i), qUpperCorners.at(i));
        }
    });
    RefreshOutputScopes();
}

// The order of the scopes is their order of creation.
void CSolverDataDock::on_m_pMoveOutputScopeDownB_clicked() {}
void CSolverDataDock::on_m_pMoveOutputScopeUpB_clicked() {}

// ---------------------------------------------------------------------------
// Deleting rows: outputs (table 3), parameters (5) and scopes (6)

void CSolverDataDock::DeleteOutputRows(const QList<QTableWidgetItem*>& qItems, qint64 nTableId)
{
    const QVector<int> qRows = TableRows(qItems);
    const int nOutput = CurrentOutputIndex();
    const bool bEdited = EditSolver([&](CSolver& q) {
        if (nTableId == 3) {
            RemoveListEntries(q, QStringLiteral("Output"), qRows);
        } else if (nTableId == 5 && nOutput >= 0) {
            // A row stands for the entry it shows; entries the help text does
            // not list have no row and stay.
            QStringList qParameters = q.GetOutputParameterList(nOutput);
            // Each removal moves the later entries down by one, so the loop depends on getting the
            // highest position first. To remove 0 and 2, position 2 has to go before 0.
            for (int nPosition : PositionsOfRows(ShownOutputParameters(qParameters), qRows))
                qParameters.removeAt(nPosition);
            q.SetOutputParameterList(nOutput, qParameters);
        } else if (nTableId == 6 && nOutput >= 0) {
            // From the last row up, so that the rows still to go keep their entries.
            const qint64 nOutputId = q.GetOutputId(nOutput);
            for (int r = qRows.size() - 1; r >= 0; --r) {
                // Settings are filed under the entry's id, not its row. For output id 3 and data
                // id 5 the pack to remove is "Output.3.Data.5". A negative id means the row has no
                // entry, and it is skipped.
                const qint64 nData = q.GetOutputDataId(nOutput, qRows.at(r));
                if (nData >= 0)
                    q.RemovePack(QString("Output.%1.Data.%2").arg(nOutputId).arg(nData));
            }
        }
    });
    // When no edit took place the tables still match the settings and keep their rows and
    // selection.
    if (!bEdited)
        return;
    if (nTableId == 3)
        RefreshOutputFiles();
    else if (nTableId == 5)
        RefreshOutputParameters();
    else
        RefreshOutputScopes();
}

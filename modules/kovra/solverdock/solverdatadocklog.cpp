// The Log page of the solver-settings dock: the log files the solver writes
// during a run. Each has a name, an interval (per time step, iteration or
// cycle) and logged quantities, each a pair of a log parameter of the help
// text and a scope: the whole computation, all zones, bodies or formations,
// or one zone, body, formation or integrator. The pairs are kept as two
// parallel lists, "ParameterList" and "ScopeIdList"; lists of different
// lengths (never written here) count as pairs up to the shorter one. The
// page works on the log file of the log-file table's current row.
#include "core/preferences.h"
#include "core/userprompt.h"
#include "mainwindow/tablewidget.h"
#include "modules/kovra/simulation/kovrahelptexts.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/kovra/simulation/kovratables.h"
#include "modules/kovra/solverdock/solverdatadock.h"
#include "simulation/moduleinterface.h"
#include "ui_solverlogpage.h"

#include <QCursor>
#include <QRadioButton>
#include <QTabWidget>

#include <algorithm>

namespace {

// The help text whose log options the page offers: the Mulv text, which
// lists every option of the solver, as the input writer and the global-log
// readers read it.
constexpr int s_nLogHelpText = 1;

QString SolverLogKey(const CSolver& qSolver, int nLogIndex, const char* szName)
{
    return QString("Log.%1.%2").arg(qSolver.GetLogId(nLogIndex)).arg(QLatin1String(szName));
}

// A log file's pairs: both lists cut to the shorter one.
struct SSolverLogPairs
{
    QStringList qParameters;
    QVector<qint64> qScopeIds;
};

SSolverLogPairs ReadSolverLogPairs(const CSolver& qSolver, int nLogIndex)
{
    SSolverLogPairs s{qSolver.GetLogParameterList(nLogIndex), qSolver.GetLogScopeIdList(nLogIndex)};
    const int nPairs = std::min(s.qParameters.size(), s.qScopeIds.size());
    s.qParameters = s.qParameters.mid(0, nPairs);
    s.qScopeIds.resize(nPairs);
    return s;
}

void WriteSolverLogPairs(CSolver& qSolver, int nLogIndex, const SSolverLogPairs& s)
{
    qSolver.SetLogParameterList(nLogIndex, s.qParameters);
    qSolver.SetLogScopeIdList(nLogIndex, s.qScopeIds);
}

// The pairs that the parameter table shows, one per row: those whose
// parameter the help text lists.
QVector<int> ShownSolverLogPairs(const SSolverLogPairs& s)
{
    const QStringList& qNames = GetKovraLogOptionNames(s_nLogHelpText);
    QVector<int> qShown;
    for (int i = 0; i < s.qParameters.size(); ++i)
        if (qNames.contains(s.qParameters.at(i)))
            qShown << i;
    return qShown;
}

} // namespace

void CSolverDataDock::SetUpLogPage()
{
    RegisterTable(m_pLogUi->m_pLogFileTable, 7, false);
    RegisterTable(m_pLogUi->m_pLogParameterTable, 8, true);
    m_pLogUi->m_pLogTabWidget->setCurrentIndex(0);
}

int CSolverDataDock::CurrentLogIndex() const
{
    return CurrentListRow(m_pLogUi->m_pLogFileTable, QStringLiteral("Log"));
}

// ---------------------------------------------------------------------------
// Showing the log files

void CSolverDataDock::RefreshLogFiles()
{
    RefreshNameTable(m_pLogUi->m_pLogFileTable, QStringLiteral("Log"), QString(),
                     &CSolverDataDock::on_m_pLogFileTable_itemSelectionChanged);
}

void CSolverDataDock::on_m_pLogFileTable_itemSelectionChanged()
{
    if (m_bRefreshing)
        return;
    ShowLogData();
    RefreshLogParameters();
    m_pLogUi->m_pLogParameterTable->clearSelection();
}

void CSolverDataDock::ShowLogData()
{
    const int nRow = CurrentLogIndex();
    m_pLogUi->m_pLogDataTab->setEnabled(nRow >= 0);
    if (nRow < 0)
        return;
    const CSolver& qSolver = FindSimulation()->GetSolver();
    const qint64 nValue = qSolver.GetInt(SolverLogKey(qSolver, nRow, "WriteEvery"), 0);
    m_pLogUi->m_pLogWriteEveryStepCB->setChecked(nValue == 1);
    m_pLogUi->m_pLogWriteEveryIterationCB->setChecked(nValue == 0);
    m_pLogUi->m_pLogWriteEveryCycleCB->setChecked(nValue == 2);
}

void CSolverDataDock::RefreshLogParameters()
{
    CTableWidget* pTable = m_pLogUi->m_pLogParameterTable;
    const int nRow = CurrentLogIndex();
    m_pLogUi->m_pLogParametersTab->setEnabled(nRow >= 0);
    const CKovraSimulation* pSimulation = FindSimulation();
    const IModuleInterface* pModule =
        pSimulation ? CModuleInterface::FindModuleById(CModuleInterface::GetModuleList(), pSimulation->GetModuleId())
                    : nullptr;
    if (nRow < 0 || !pModule) {
        pTable->setRowCount(0);
        return;
    }
    const SSolverLogPairs sPairs = ReadSolverLogPairs(pSimulation->GetSolver(), nRow);
    const QVector<int> qShown = ShownSolverLogPairs(sPairs);
    pTable->setRowCount(qShown.size());
    for (int nTableRow = 0; nTableRow < qShown.size(); ++nTableRow) {
        const int nPair = qShown.at(nTableRow);
        auto* pName = new QTableWidgetItem(sPairs.qParameters.at(nPair));
        CPreferences::Instance().ApplyFontIncToTableItem(pName, false);
        const qint64 nScopeId = sPairs.qScopeIds.at(nPair);
        const QString sKeyword = GetKovraScopeKeyword(nScopeId);
        pTable->setItem(nTableRow, 0, pName);
        pTable->setItem(nTableRow, 1,
                        sKeyword.isEmpty() ? NewScopeCell(*pSimulation, *pModule, nScopeId, tr("Global"))
                                           : NewGlobalScopeCell(sKeyword));
    }
}

// ---------------------------------------------------------------------------
// Editing the log files

void CSolverDataDock::on_m_pLogFileTable_itemChanged(QTableWidgetItem* pItem)
{
    RenameListEntry(pItem, QStringLiteral("Log"), QString());
}

void CSolverDataDock::on_m_pAddLogFileB_clicked()
{
    AddListEntry(m_pLogUi->m_pLogFileTable, [](CSolver& q) { return q.AddLog(); }, &CSolverDataDock::RefreshLogFiles);
}

void CSolverDataDock::on_m_pRemoveLogFileB_clicked()
{
    SlotDeleteItem(m_pLogUi->m_pLogFileTable->selectedItems(), 7);
}

void CSolverDataDock::SetLogWriteEvery(qint64 nValue)
{
    const int nRow = CurrentLogIndex();
    if (nRow >= 0)
        EditSolver([&](CSolver& q) { q.SetInt(SolverLogKey(q, nRow, "WriteEvery"), nValue, 0); });
}

void CSolverDataDock::on_m_pLogWriteEveryStepCB_clicked() { SetLogWriteEvery(1); }
void CSolverDataDock::on_m_pLogWriteEveryIterationCB_clicked() { SetLogWriteEvery(0); }
void CSolverDataDock::on_m_pLogWriteEveryCycleCB_clicked() { SetLogWriteEvery(2); }

void CSolverDataDock::on_m_pAddGlobalLogScopeB_clicked()
{
    const QStringList qScopes{tr("Global"), tr("All Zones"), tr("All Bodies"), tr("All Formations")};
    const int nChoice = UserPrompt()->ChooseFromMenu(qScopes, QCursor::pos());
    // -1 global, -2 all zones, -3 all bodies, -4 all formations.
    if (nChoice >= 0 && nChoice < qScopes.size())
        AppendLogPairs({-1 - qint64(nChoice)});
}

void CSolverDataDock::AddLogParameters(const QVector<qint64>& qScopeIds)
{
    if (!qScopeIds.isEmpty())
        AppendLogPairs(qScopeIds);
}

void CSolverDataDock::AppendLogPairs(const QVector<qint64>& qScopeIds)
{
    if (CurrentLogIndex() < 0)
        return;
    const QStringList& qNames = GetKovraLogOptionNames(s_nLogHelpText);
    QVector<int> qRows;
    if (!ChooseHelpEntries(QStringLiteral(":/Icons/log.png"), tr("Choose desired log parameters"), qNames,
                           GetKovraLogOptionDescriptions(s_nLogHelpText), qRows) ||
        qRows.isEmpty())
        return;
    const int nRow = CurrentLogIndex();
    if (nRow < 0)
        return;
    // Per chosen parameter, one pair per scope in the given order; pairs
    // already present are added again.
    EditSolver([&](CSolver& q) {
        SSolverLogPairs sPairs = ReadSolverLogPairs(q, nRow);
        for (int nChosen : qRows) {
            for (qint64 nScopeId : qScopeIds) {
                sPairs.qParameters << qNames.at(nChosen);
                sPairs.qScopeIds << nScopeId;
            }
        }
        WriteSolverLogPairs(q, nRow, sPairs);
    });
    RefreshLogParameters();
}

// The order of the pairs is their order of addition.
void CSolverDataDock::on_m_pMoveLogParameterDownB_clicked() {}
void CSolverDataDock::on_m_pMoveLogParameterUpB_clicked() {}

// ---------------------------------------------------------------------------
// Deleting rows: log files (table 7) and pairs (8)

void CSolverDataDock::DeleteLogRows(const QList<QTableWidgetItem*>& qItems, qint64 nTableId)
{
    const QVector<int> qRows = TableRows(qItems);
    const int nLog = CurrentLogIndex();
    const bool bEdited = EditSolver([&](CSolver& q) {
        if (nTableId == 7) {
            RemoveListEntries(q, QStringLiteral("Log"), qRows);
        } else if (nLog >= 0) {
            // A row stands for the pair it shows; pairs whose parameter the
            // help text does not list have no row and stay.
            SSolverLogPairs sPairs = ReadSolverLogPairs(q, nLog);
            for (int nPosition : PositionsOfRows(ShownSolverLogPairs(sPairs), qRows)) {
                sPairs.qParameters.removeAt(nPosition);
                sPairs.qScopeIds.removeAt(nPosition);
            }
            WriteSolverLogPairs(q, nLog, sPairs);
        }
    });
    if (!bEdited)
        return;
    if (nTableId == 7)
        RefreshLogFiles();
    else
        RefreshLogParameters();
}

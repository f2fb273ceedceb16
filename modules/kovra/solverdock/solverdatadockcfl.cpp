// The CFL page of the solver-settings dock: the three CFL schedules (kind
// 0 mean flow, 1 turbulence, 2 non-equilibrium), each an initial CFL and a
// list of segments that the segment dialog adds and edits and the Delete key
// removes. The turbulence and non-equilibrium schedules apply only when their
// "Used CFL" is "Custom"; otherwise their values are kept but not editable.
//
// The kind is also the id of the schedule's table and the %1 of its list
// "CFL.List%1". Segments keep their order; every add, edit and deletion is
// one undoable action.
#include "core/preferences.h"
#include "core/userprompt.h"
#include "mainwindow/tablewidget.h"
#include "modules/kovra/solverdock/cfldialog.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/kovra/simulation/kovratables.h"
#include "modules/kovra/solverdock/solverdatadock.h"
#include "ui_solvercflpage.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace {

constexpr int s_nCFLKinds = 3;
// The segments a schedule takes through the page.
constexpr int s_nMaximumCFLSegments = 25;
// The "Used CFL" items, whose index is what the settings store.
constexpr int s_nCustomUsedCFL = 2;

struct SCFLKindWidgets
{
    QLabel* pInitialT;
    QLineEdit* pInitialE;
    CTableWidget* pTable;
    QPushButton* pAddB;
    QComboBox* pUsedCB; // none for the mean flow
};

SCFLKindWidgets CFLKindWidgets(const Ui::CSolverCFLPage& u, int nKind)
{
    switch (nKind) {
    case 1:
        return {u.m_pInitialTurbCFLT, u.m_pInitialTurbCFLE, u.m_pTurbCFLTable, u.m_pAddTurbCFLB, u.m_pTurbCFLCB};
    case 2:
        return {u.m_pInitialNEQCFLT, u.m_pInitialNEQCFLE, u.m_pNEQCFLTable, u.m_pAddNEQCFLB, u.m_pUsedNEQCFLCB};
    default:
        return {u.m_pInitialMFCFLT, u.m_pInitialMFCFLE, u.m_pMFCFLTable, u.m_pAddMFCFLB, nullptr};
    }
}

const char* const s_aInitialCFLKeys[s_nCFLKinds] = {"CFL.InitialMFCFL", "CFL.InitialTurbCFL", "CFL.InitialNeqCFL"};
const char* const s_aUsedCFLKeys[s_nCFLKinds] = {nullptr, "CFL.TurbCFL", "CFL.NeqCFL"};

QTableWidgetItem* NewCFLCell(const QString& sText)
{
    auto* pItem = new QTableWidgetItem(sText);
    CPreferences::Instance().ApplyFontIncToTableItem(pItem, false);
    return pItem;
}

// The dialog's CFL, unless it is the preset's six-digit text read back: an
// untouched field keeps the stored digits.
double CFLFromDialog(const CCFLDialog& qDialog, double dPreset)
{
    const double dShown = QString::number(dPreset, 'g', 6).toDouble();
    return qDialog.GetCFL() == dShown ? dPreset : qDialog.GetCFL();
}

} // namespace

void CSolverDataDock::SetUpCFLPage()
{
    for (int nKind = 0; nKind < s_nCFLKinds; ++nKind)
        RegisterTable(CFLKindWidgets(*m_pCFLUi, nKind).pTable, nKind, false);
}

void CSolverDataDock::RefreshCFLPage(const CSolver& qSolver)
{
    for (int nKind = 0; nKind < s_nCFLKinds; ++nKind) {
        const SCFLKindWidgets w = CFLKindWidgets(*m_pCFLUi, nKind);
        if (w.pUsedCB) {
            // An index outside the items shows none and is kept as stored.
            const qint64 nUsed = qSolver.ReadInt(s_aUsedCFLKeys[nKind]);
            const int nIndex = nUsed >= 0 && nUsed < w.pUsedCB->count() ? int(nUsed) : -1;
            w.pUsedCB->setCurrentIndex(nIndex);
            ApplyUsedCFL(nKind, nIndex);
        }
        w.pInitialE->setText(NumberText(qSolver.ReadDouble(s_aInitialCFLKeys[nKind])));
        FillCFLTable(nKind);
        w.pTable->resizeColumnsToContents();
    }
}

void CSolverDataDock::FillCFLTable(int nKind)
{
    const CKovraSimulation* pSimulation = FindSimulation();
    if (!pSimulation)
        return;
    const QVector<SCFLSegment> qSegments = pSimulation->GetSolver().GetCFLList(nKind);
    CTableWidget* pTable = CFLKindWidgets(*m_pCFLUi, nKind).pTable;
    pTable->setRowCount(qSegments.size());
    for (int i = 0; i < qSegments.size(); ++i) {
        const SCFLSegment& s = qSegments.at(i);
        // A growth law no table entry names (from a file) shows empty.
        pTable->setItem(i, 0, NewCFLCell(GetKovraCFLGrowthTexts().value(s.nGrowth)));
        pTable->setItem(i, 1, NewCFLCell(QString::number(s.nIteration)));
        pTable->setItem(i, 2, NewCFLCell(QString::number(s.dCFL, 'g', 6)));
    }
}

// ---------------------------------------------------------------------------
// Initial and used CFL

void CSolverDataDock::StoreInitialCFL(int nKind)
{
    if (m_bRefreshing)
        return;
    // An initial CFL is a number of 0 or more; an empty field is none.
    QLineEdit* pEdit = CFLKindWidgets(*m_pCFLUi, nKind).pInitialE;
    double dValue = 0.0;
    if (ReadEditedNumber(pEdit, dValue) != NumberEdit || dValue < 0.0)
        return;
    if (EditSolver([&](CSolver& qSolver) { qSolver.WriteDouble(s_aInitialCFLKeys[nKind], dValue); }))
        pEdit->setModified(false);
}

void CSolverDataDock::on_m_pInitialMFCFLE_editingFinished() { StoreInitialCFL(0); }
void CSolverDataDock::on_m_pInitialTurbCFLE_editingFinished() { StoreInitialCFL(1); }
void CSolverDataDock::on_m_pInitialNEQCFLE_editingFinished() { StoreInitialCFL(2); }

void CSolverDataDock::ApplyUsedCFL(int nKind, int nIndex)
{
    // Runs also inside the refresh: the stored item stores itself back
    // unchanged, and no item (an emptied combo, a stored index outside the
    // items) stores nothing.
    const SCFLKindWidgets w = CFLKindWidgets(*m_pCFLUi, nKind);
    const bool bStored = EditSolver([&](CSolver& qSolver) {
        if (nIndex >= 0 && nIndex < w.pUsedCB->count())
            qSolver.WriteInt(s_aUsedCFLKeys[nKind], nIndex);
    });
    if (!bStored)
        return;
    const bool bCustom = nIndex == s_nCustomUsedCFL;
    for (QWidget* pWidget : {static_cast<QWidget*>(w.pInitialT), static_cast<QWidget*>(w.pInitialE),
                             static_cast<QWidget*>(w.pTable), static_cast<QWidget*>(w.pAddB)})
        pWidget->setEnabled(bCustom);
}

void CSolverDataDock::on_m_pTurbCFLCB_currentIndexChanged(int nIndex) { ApplyUsedCFL(1, nIndex); }
void CSolverDataDock::on_m_pUsedNEQCFLCB_currentIndexChanged(int nIndex) { ApplyUsedCFL(2, nIndex); }

// ---------------------------------------------------------------------------
// Segments

void CSolverDataDock::AddCFLSegment(int nKind)
{
    const CKovraSimulation* pSimulation = FindSimulation();
    if (!pSimulation)
        return;
    QVector<SCFLSegment> qSegments = pSimulation->GetSolver().GetCFLList(nKind);
    // A schedule read from a file may hold more; it takes no further segment.
    if (qSegments.size() >= s_nMaximumCFLSegments) {
        UserPrompt()->Warning(tr("Maximum CFL"), QStringLiteral("You have reached the maximum CFL segments' limit"));
        return;
    }
    CCFLDialog qDialog;
    // A new segment starts from the first segment's CFL, or from the
    // schedule's initial CFL when it is the first.
    const double dPreset = qSegments.isEmpty() ? pSimulation->GetSolver().ReadDouble(s_aInitialCFLKeys[nKind])
                                               : qSegments.first().dCFL;
    qDialog.SetCFL(dPreset);
    if (qDialog.Run() != QDialog::Accepted || !FindSimulation())
        return;
    SCFLSegment qSegment;
    qSegment.nGrowth = qDialog.GetGrowth();
    qSegment.nIteration = qDialog.GetIterations();
    qSegment.dCFL = CFLFromDialog(qDialog, dPreset);
    qSegments << qSegment;
    EditSolver([&](CSolver& qSolver) { qSolver.SetCFLList(nKind, qSegments); });
    FillCFLTable(nKind);
}

void CSolverDataDock::EditCFLSegment(int nKind, int nRow)
{
    const CKovraSimulation* pSimulation = FindSimulation();
    if (!pSimulation)
        return;
    QVector<SCFLSegment> qSegments = pSimulation->GetSolver().GetCFLList(nKind);
    if (nRow < 0 || nRow >= qSegments.size())
        return;
    const SCFLSegment qStored = qSegments.at(nRow);
    CCFLDialog qDialog;
    qDialog.SetGrowth(qStored.nGrowth);
    qDialog.SetIterations(int(qBound<qint64>(0, qStored.nIteration, 9999999)));
    qDialog.SetCFL(qStored.dCFL);
    if (qDialog.Run() != QDialog::Accepted || !FindSimulation())
        return;
    SCFLSegment& qSegment = qSegments[nRow];
    qSegment.nGrowth = qDialog.GetGrowth();
    qSegment.nIteration = qDialog.GetIterations();
    qSegment.dCFL = CFLFromDialog(qDialog, qStored.dCFL);
    EditSolver([&](CSolver& qSolver) { qSolver.SetCFLList(nKind, qSegments); });
    FillCFLTable(nKind);
}

void CSolverDataDock::on_m_pAddMFCFLB_clicked() { AddCFLSegment(0); }
void CSolverDataDock::on_m_pAddTurbCFLB_clicked() { AddCFLSegment(1); }
void CSolverDataDock::on_m_pAddNEQCFLB_clicked() { AddCFLSegment(2); }
void CSolverDataDock::on_m_pMFCFLTable_activated(const QModelIndex& qIndex) { EditCFLSegment(0, qIndex.row()); }
void CSolverDataDock::on_m_pTurbCFLTable_activated(const QModelIndex& qIndex) { EditCFLSegment(1, qIndex.row()); }
void CSolverDataDock::on_m_pNEQCFLTable_activated(const QModelIndex& qIndex) { EditCFLSegment(2, qIndex.row()); }

void CSolverDataDock::DeleteCFLSegments(const QList<QTableWidgetItem*>& qItems, int nKind)
{
    const CKovraSimulation* pSimulation = FindSimulation();
    if (!pSimulation)
        return;
    // Each selected row once, removed from the last up so that the rows
    // still to go keep their places; rows past the schedule are skipped.
    QVector<int> qRows;
    for (const QTableWidgetItem* pItem : qItems) {
        const int nRow = pItem && pItem->tableWidget() ? pItem->row() : -1;
        if (!qRows.contains(nRow))
            qRows << nRow;
    }
    std::sort(qRows.begin(), qRows.end());
    QVector<SCFLSegment> qSegments = pSimulation->GetSolver().GetCFLList(nKind);
    for (auto it = qRows.crbegin(); it != qRows.crend(); ++it)
        if (*it >= 0 && *it < qSegments.size())
            qSegments.removeAt(*it);
    EditSolver([&](CSolver& qSolver) { qSolver.SetCFLList(nKind, qSegments); });
    FillCFLTable(nKind);
}

// The boundary-condition dock's catalytic-wall component fractions: the
// table of the active chemistry components, the check of an edited
// fraction, the catalytic-wall switch and the reset to the free stream.
#include "modules/kovra/zones/bcdatadock.h"

#include "core/numbertext.h"
#include "core/preferences.h"
#include "core/userprompt.h"
#include "mainwindow/tablewidget.h"
#include "modules/kovra/simulation/kovrahelptexts.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/kovra/simulation/kovratables.h"
#include "modules/kovra/zones/zone.h"
#include "ui_bcdatadock.h"

#include <QTableWidgetItem>

// Builds one row per active component, in the order of the solver's active list; the edit slot
// relies on that order to turn a row back into a component. Without a Kovra simulation the table
// keeps its rows.
void CBCDataDock::FillComponentsTable()
{
    const auto* pSimulation = dynamic_cast<const CKovraSimulation*>(FindSimulation());
    if (!pSimulation)
        return;
    // The earlier state of the guard is put back at the end instead of a plain false, so a call
    // made in the middle of a refresh leaves that refresh guarded. Without the guard, placing the
    // items would reach the itemChanged slot as if the user had typed them.
    const bool bWasRefreshing = m_bRefreshing;
    m_bRefreshing = true;
    const CSolver& qSolver = pSimulation->GetSolver();
    const QVector<qint64> qActive = qSolver.GetMulvActiveIds();
    CTableWidget* pTable = m_pUi->m_pComponentsTable;
    pTable->setRowCount(qActive.size());
    // indexOf gives -1 when the dominant component is not active, and qMax turns that into row 0.
    // With active ids 3, 5, 8, a dominant 5 marks row 1 and a dominant 9 marks row 0.
    const int nDominantRow = qMax(0, qActive.indexOf(qSolver.GetMulvDominantComponent()));
    const QStringList& qComponents = GetMulvComponentList();
    const Qt::ItemFlags eFixed = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    for (int r = 0; r < qActive.size(); ++r) {
        const qint64 nComponent = qActive[r];
        // A component the list does not name (a missing component file)
        // shows without a name.
        auto* pName = new QTableWidgetItem(
            nComponent >= 0 && nComponent < qComponents.size() ? qComponents.at(int(nComponent)) : QString());
        pName->setFlags(eFixed);
        QTableWidgetItem* pFraction = nullptr;
        if (r == nDominantRow) {
            pFraction = new QTableWidgetItem(tr("Inert"));
            pFraction->setFlags(eFixed);
        } else {
            const double dValue = GetCommonComponentFraction(nComponent);
            pFraction = new QTableWidgetItem(dValue == KovraBCSelection::MultipleValue ? tr("-Multiple-")
                                                                     : QString::number(dValue, 'g', 10));
            pFraction->setFlags(eFixed | Qt::ItemIsEditable);
        }
        CPreferences::Instance().ApplyFontIncToTableItem(pName, false);
        CPreferences::Instance().ApplyFontIncToTableItem(pFraction, false);
        pTable->setItem(r, 0, pName);
        pTable->setItem(r, 1, pFraction);
    }
    pTable->SetRowBackground(nDominantRow, QColor(Qt::lightGray));
    m_bRefreshing = bWasRefreshing;
}

void CBCDataDock::on_m_pComponentsTable_itemChanged(QTableWidgetItem* pItem)
{
    const auto* pSimulation = dynamic_cast<const CKovraSimulation*>(FindSimulation());
    if (m_bRefreshing || !pSimulation || !pItem)
        return;
    const QVector<qint64> qActive = pSimulation->GetSolver().GetMulvActiveIds();
    // An item that belongs to no table has no row to translate, so it counts as -1 and is ignored.
    const int nRow = pItem->tableWidget() ? pItem->row() : -1;
    if (nRow < 0 || nRow >= qActive.size())
        return;
    const qint64 nComponent = qActive[nRow];
    const double dOld = GetCommonComponentFraction(nComponent);
    // Conditions that differ have no single number to go back to, so a rejected text is then
    // replaced by an empty cell.
    const QString sOld = dOld == KovraBCSelection::MultipleValue ? QString() : QString::number(dOld, 'g', 6);
    double dValue = 0.0;
    // A fraction must be above 0 and at most 100: 0.5 and 100 are stored, while 0, 100.1 and text
    // that is no number fall through to the restore below.
    if (ParseFiniteNumber(pItem->text(), dValue) && dValue > 0.0 && dValue <= 100.0) {
        SetComponentFraction(nComponent, dValue);
        return;
    }
    // setText raises itemChanged again; the guard stops this slot from handling its own restored
    // text as a new edit.
    m_bRefreshing = true;
    pItem->setText(sOld);
    m_bRefreshing = false;
}

void CBCDataDock::SetComponentFraction(qint64 nComponent, double dValue)
{
    ISimulation* pSimulation = FindSimulation();
    if (!pSimulation)
        return;
    // Condition 2 and component 7 give the key "BCComp.2.7.Data". The value goes to each linked
    // target within one action.
    WriteChosen(*pSimulation, [&](CZone& qZone, qint64 nCondition) {
        qZone.SetDouble(QString("BCComp.%1.%2.Data").arg(nCondition).arg(nComponent), dValue, KovraNotSet);
    });
}

void CBCDataDock::on_m_pUseComponentsCB_clicked(bool bChecked)
{
    ISimulation* pSimulation = FindSimulation();
    if (m_bRefreshing || !pSimulation)
        return;
    WriteChosen(*pSimulation, [&](CZone& qZone, qint64 nCondition) {
        qZone.SetBool(QString("BC.%1.UseComponents").arg(nCondition), bChecked, false);
    });
    m_bRefreshing = true;
    // A partly checked box becomes fully checked or unchecked.
    m_pUi->m_pUseComponentsCB->setCheckState(bChecked ? Qt::Checked : Qt::Unchecked);
    // The table and the reset button follow the switch here, as no refresh is run after the write.
    m_pUi->m_pComponentsTable->setEnabled(bChecked);
    m_pUi->m_pResetComponentsB->setEnabled(bChecked);
    m_bRefreshing = false;
}

void CBCDataDock::on_m_pResetComponentsB_clicked()
{
    ISimulation* pSimulation = FindSimulation();
    if (!pSimulation)
        return;
    if (!UserPrompt()->Question(tr("Reset Fractions"),
                                tr("Would you like to reset the components' fraction to be as free-stream?")))
        return;
    // The simulation may have gone while the question was open.
    pSimulation = FindSimulation();
    if (!pSimulation)
        return;
    WriteChosen(*pSimulation, [](CZone& qZone, qint64 nCondition) { qZone.ResetBCComponentFractions(nCondition); });
    // The reset changes only the zones, so the table is filled again from them.
    FillComponentsTable();
}

/*
 * Lets the user write or edit a formula variable and, on OK, creates or updates it. SetVariable
 * must come first: it stores the ids and sets the two compare boxes, and UpdateInputTree reads the
 * simulation box to decide which variables to list. Activating a tree entry or pressing a button
 * sends text through InsertText to the cursor. The ids gathered while the tree is built are handed
 * to the expression variable on OK, so the tree has to be rebuilt whenever the simulation box
 * changes.
 */
#include "postprocessing/expressiondialog.h"

#include "ui_expressiondialog.h"

#include "core/preferences.h"
#include "core/userprompt.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"
#include "solution/expressionvariable.h"
#include "solution/variable.h"
#include "solution/variablemanager.h"

#include <QTextCursor>

CExpressionDialog::CExpressionDialog(QWidget* pParent) : QDialog(pParent), m_pUi(new Ui::CExpressionDialog)
{
    // setupUi also connects the slots whose names follow the on_, widget, signal pattern. Renaming
    // a widget in the form or a slot here breaks the link without a compile error.
    m_pUi->setupUi(this);
}

CExpressionDialog::~CExpressionDialog()
{
    delete m_pUi;
}

void CExpressionDialog::SetVariable(qint64 nSimulationId, int nKind, qint64 nVariableId)
{
    m_nSimulationId = nSimulationId;
    m_nVariableKind = nKind;
    m_nVariableId = nVariableId;
    IVariable* pVariable = nVariableId == -1 ? nullptr : CVariableManager::Instance()->GetVariable(nVariableId);
    bool bSimulations = false;
    if (pVariable) {
        const QList<qint64> qSimulations = pVariable->GetSimulationIds();
        // The box starts ticked when the formula reaches beyond this simulation. For simulation 3,
        // the ids {3} or none leave it clear, while {5} or {3, 5} tick it.
        bSimulations = qSimulations.size() > 1 || (qSimulations.size() == 1 && qSimulations.first() != nSimulationId);
    }
    const bool bTime = pVariable && pVariable->UsesFixedTime();
    // Set before UpdateInputTree, which reads the simulation box. setChecked does not emit
    // clicked, so the box's own slot does not build the tree a second time.
    m_pUi->m_pSimulationCompareCB->setChecked(bSimulations);
    m_pUi->m_pTimeCompareCB->setChecked(bTime);
    m_pUi->m_pVariableNameE->setText(pVariable ? pVariable->GetName() : QString());
    m_pUi->m_pExpressionT->setPlainText(pVariable ? pVariable->GetFormula(bSimulations, bTime) : QString());
    UpdateInputTree();
}

void CExpressionDialog::UpdateInputTree()
{
    m_pUi->m_pInputTree->clear();
    m_pUi->m_pInputTree->setExpandsOnDoubleClick(false);
    const bool bCompare = m_pUi->m_pSimulationCompareCB->isChecked();
    CSimulationManager* pSimulations = CSimulationManager::Instance();
    QVector<qint64> qSimulationIds;
    // The extra id -1 adds a last pass that finds no simulation and so keeps the Compare title and
    // the 0@ prefix set below.
    if (bCompare)
        qSimulationIds = pSimulations->GetSimulationIds() << -1;
    else
        qSimulationIds << m_nSimulationId;
    CVariableManager* pVariables = CVariableManager::Instance();
    const IVariable* pEdited = m_nVariableId == -1 ? nullptr : pVariables->GetVariable(m_nVariableId);
    // Refilled together with the tree, so the ids match the entries shown.
    m_qListedVariableIds.clear();
    for (qint64 nSimulationId : qSimulationIds) {
        const ISimulation* pSimulation = pSimulations->GetSimulation(nSimulationId);
        QString sTitle = "(0): Compare";
        QString sPrefix = bCompare ? "0@" : QString();
        if (pSimulation) {
            sTitle = QString("(%1): %2").arg(nSimulationId).arg(pSimulation->GetName());
            sPrefix = bCompare ? QString("%1@").arg(nSimulationId) : QString();
        }
        QTreeWidgetItem* pGroup = nullptr;
        for (qint64 nId : pVariables->GetVariableIds(pSimulation ? nSimulationId : -1, false)) {
            const IVariable* pVariable = pVariables->GetVariable(nId);
            if (nId == m_nVariableId || !pVariable)
                continue;
            // A reference to a variable that depends on the edited one would close a cycle.
            if (pEdited && pVariable->DependsOn(m_nVariableId))
                continue;
            // Location 0 marks a constant, which fits a formula of any kind. For a dialog of kind
            // 0 both tests are the same and only constants remain.
            if (pVariable->GetLocation() != m_nVariableKind && pVariable->GetLocation() != 0)
                continue;
            m_qListedVariableIds.append(nId);
            QTreeWidgetItem* pItem = nullptr;
            if (bCompare) {
                // The heading is made when the first variable passes the filters, so a simulation
                // with nothing to offer gets none.
                if (!pGroup) {
                    pGroup = new QTreeWidgetItem(m_pUi->m_pInputTree, QStringList(sTitle));
                    pGroup->setFlags(Qt::ItemIsEnabled);
                    pGroup->setExpanded(false);
                }
                pItem = new QTreeWidgetItem(pGroup, QStringList(pVariable->GetName()));
            } else {
                pItem = new QTreeWidgetItem(m_pUi->m_pInputTree, QStringList(pVariable->GetName()));
            }
            // The status tip doubles as the text to insert. For a variable p of simulation 3 it
            // holds 3@p in angle brackets when comparing, and just p in them otherwise.
            pItem->setStatusTip(0, QString("<%1%2>").arg(sPrefix, pVariable->GetName()));
            pItem->setFlags(Qt::ItemIsEnabled);
        }
    }
}

// Selected text is replaced by the insertion. The focus goes back to the editor so that typing can
// go on after a button press.
void CExpressionDialog::InsertText(const QString& sText)
{
    if (sText.isEmpty())
        return;
    m_pUi->m_pExpressionT->textCursor().insertText(sText);
    m_pUi->m_pExpressionT->setFocus();
}

// Group headings carry no status tip, so activating one passes an empty text, which InsertText
// ignores.
void CExpressionDialog::on_m_pInputTree_itemActivated(QTreeWidgetItem* pItem, int)
{
    if (pItem)
        InsertText(pItem->statusTip(0));
}

void CExpressionDialog::on_m_pSimulationCompareCB_clicked()
{
    UpdateInputTree();
}

void CExpressionDialog::on_m_pCancelB_clicked()
{
    reject();
}

// The name is checked before anything is created or changed, so a refused name leaves the dialog
// open and the variables untouched. After that the dialog closes even if the expression is not
// valid; the variable then exists but the preferences are not saved.
void CExpressionDialog::on_m_pOKB_clicked()
{
    const QString sName = m_pUi->m_pVariableNameE->text();
    if (!CVariableManager::IsValidVariableName(sName)) {
        UserPrompt()->Critical("Invalid Name", "The entered variable name is not valid");
        return;
    }
    IVariable* pVariable = m_nVariableId == -1 ? nullptr : CVariableManager::Instance()->GetVariable(m_nVariableId);
    if (!pVariable) {
        // Reached for a new variable and also when the stored id no longer finds one. The dialog
        // keeps the id, not the pointer, so GetVariableId can name the new variable after closing.
        pVariable = new CExpressionVariable(m_nSimulationId, true);
        m_nVariableId = pVariable->GetId();
    }
    pVariable->SetName(sName);
    // The candidates go in before SetFormula, whose text refers to them by name. A variable of
    // another type has no such list and skips this.
    if (auto* pExpression = dynamic_cast<CExpressionVariable*>(pVariable))
        pExpression->SetCandidateIds(QList<qint64>(m_qListedVariableIds.begin(), m_qListedVariableIds.end()));
    pVariable->SetFormula(m_pUi->m_pExpressionT->toPlainText(), m_pUi->m_pSimulationCompareCB->isChecked(),
                          m_pUi->m_pTimeCompareCB->isChecked());
    pVariable->RefreshDrawables();
    if (pVariable->IsValid()) {
        // Kept for the next run when it is a formula of its own simulation's
        // variables: references to other simulations name them by ids that
        // live only as long as this run.
        const QList<qint64> qSimulations = pVariable->GetSimulationIds();
        if (dynamic_cast<CExpressionVariable*>(pVariable) &&
            (qSimulations.isEmpty() || (qSimulations.size() == 1 && qSimulations.first() == pVariable->GetOwner()))) {
            QStringList qUsed;
            // The variables used are stored by name; an id that finds no variable is left out.
            for (qint64 nId : pVariable->GetDependencyIds(false))
                if (const IVariable* pUsed = CVariableManager::Instance()->GetVariable(nId))
                    qUsed.append(pUsed->GetName());
            CPreferences::Instance().StoreVariable(sName, pVariable->GetFormula(false, true), pVariable->GetLocation(),
                                                   qUsed);
        }
        CPreferences::Instance().Save("Tamrel", "Orvik");
    }
    accept();
}

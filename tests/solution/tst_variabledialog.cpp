// The variable dialog: which variables of which simulation it lists, the
// type and text filters, picking, and Create, Edit and Delete through the
// prompt layer and the expression-dialog seam.

#include "simulation/simulationmanager.h"
#include "solution/expressionvariable.h"
#include "solution/variable.h"
#include "solution/variabledialog.h"
#include "solution/variablemanager.h"
#include "solution/variableservices.h"
#include "support/scriptedprompt.h"
#include "support/testsimulation.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

namespace {
// Stands for the viewer that holds the simulations; adding and removing them must use the same
// number.
constexpr qint64 VariableView = 1;

// Clearing the derived flag makes the dialog treat the variable as read from files, which it
// refuses to delete. The manager knows the variable from construction on, so callers keep the id
// or drop the pointer.
IVariable* FileVariable(qint64 nOwner, const QString& sName)
{
    auto* p = new IVariable(nOwner, true);
    p->SetName(sName);
    p->SetDerived(false);
    return p;
}

// Offers every variable existing at this moment as a candidate, except the new one, which the
// manager already lists. References are resolved among the candidates alone, so the inputs of a
// formula have to be made before it. The result of SetFormula is not passed on.
CExpressionVariable* Expression(qint64 nOwner, const QString& sName, const QString& sFormula)
{
    auto* p = new CExpressionVariable(nOwner, true);
    p->SetName(sName);
    QList<qint64> qCandidates;
    for (IVariable* v : CVariableManager::Instance()->GetVariables())
        if (v != p)
            qCandidates.append(v->GetId());
    p->SetCandidateIds(qCandidates);
    p->SetFormula(sFormula, false, false);
    return p;
}

// Finds the widget by its object name, so renaming it in the dialog breaks the helpers below.
QTreeWidget* Tree(CVariableDialog& q)
{
    return q.findChild<QTreeWidget*>("m_pVariableTree");
}

// Rows in display order as "name:type"; children of "Compare" indented.
QStringList Rows(CVariableDialog& q, bool bVisibleOnly = false)
{
    QStringList qRows;
    QTreeWidget* pTree = Tree(q);
    for (int i = 0; i < pTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* pTop = pTree->topLevelItem(i);
        // A hidden top row drops its children too, even those not hidden themselves.
        if (bVisibleOnly && pTop->isHidden())
            continue;
        // A row without a type, such as the "Compare" heading, is written without the colon.
        qRows << pTop->text(0) + (pTop->text(1).isEmpty() ? QString() : ":" + pTop->text(1));
        for (int j = 0; j < pTop->childCount(); ++j)
            if (!bVisibleOnly || !pTop->child(j)->isHidden())
                qRows << "  " + pTop->child(j)->text(0) + ":" + pTop->child(j)->text(1);
    }
    return qRows;
}

// Searches below "Compare" as well and respects case. It gives null for an absent row, which the
// tests use to prove absence. The tests ask again instead of keeping the pointer, because a
// rebuild of the tree replaces the rows.
QTreeWidgetItem* Row(CVariableDialog& q, const QString& sName)
{
    const QList<QTreeWidgetItem*> qFound = Tree(q)->findItems(sName, Qt::MatchExactly | Qt::MatchRecursive);
    return qFound.isEmpty() ? nullptr : qFound.first();
}

// Acts like a mouse click, without the dialog being shown; a disabled button would ignore it.
void Press(CVariableDialog& q, const char* szName)
{
    q.findChild<QPushButton*>(szName)->click();
}
} // namespace

// Every test starts from the same three simulations and their variables, opens dialogs without
// showing them and works their widgets by object name. Two seams stand in for the user: a scripted
// prompt answers questions and menus and notes them, and a hook replaces the expression dialog and
// notes its arguments.
class TestVariableDialog : public QObject
{
    Q_OBJECT

    qint64 m_nA = -1;
    qint64 m_nB = -1;
    qint64 m_nC = -1;
    qint64 m_nPressure = -1;
    qint64 m_nE1 = -1;
    qint64 m_nE2 = -1;
    qint64 m_nDelta = -1;
    // Three numbers per call of the hook: simulation, location and variable id.
    QList<qint64> m_qEditorCalls;

private slots:
    // Runs before each test. The order matters: DeltaP needs both pressures and e2 needs e1 to
    // exist already. "Other" belongs to the third simulation and "Hidden" is unlisted, so neither
    // may show up in the lists.
    void init()
    {
        m_nA = CSimulationManager::Instance()->AddSimulation(new CTestSimulation, VariableView);
        m_nB = CSimulationManager::Instance()->AddSimulation(new CTestSimulation, VariableView);
        m_nC = CSimulationManager::Instance()->AddSimulation(new CTestSimulation, VariableView);
        m_nPressure = FileVariable(m_nA, "Pressure")->GetId();
        FileVariable(m_nB, "PressureB");
        FileVariable(m_nC, "Other");
        FileVariable(m_nA, "Hidden")->SetListed(false);
        const qint64 nU = FileVariable(m_nA, "u")->GetId();
        auto* pVelocity = new CVectorVariable(m_nA, nU, nU, nU, true);
        pVelocity->SetName("Velocity");
        m_nDelta = Expression(-1, "DeltaP", "<Pressure>-<PressureB>")->GetId();
        m_nE1 = Expression(m_nA, "e1", "<Pressure>*2")->GetId();
        m_nE2 = Expression(m_nA, "e2", "<e1>+1")->GetId();
        m_qEditorCalls.clear();
        // An id of -1 asks for a new variable; the hook then makes a constant named "created", as
        // the dialog would on OK. Any other id is an edit and is merely noted.
        VariableServices().m_fnRunExpressionDialog = [this](qint64 nSimulation, qint64 nLocation, qint64 nId) {
            m_qEditorCalls << nSimulation << nLocation << nId;
            if (nId == -1)
                Expression(nSimulation, "created", "1")->SetLocation(qint32(nLocation));
            return true;
        };
    }
    // Runs after each test, also after a failed one. The hook goes first because it refers to this
    // object, and the variables go before the simulations that own them.
    void cleanup()
    {
        VariableServices().m_fnRunExpressionDialog = nullptr;
        CVariableManager* pManager = CVariableManager::Instance();
        // Takes the last variable each time, so users go before their inputs, and asks for the
        // list again because a removal changes it.
        while (!pManager->GetVariables().isEmpty())
            pManager->RemoveVariable(pManager->GetVariables().last()->GetId());
        for (qint64 nSimulation : {m_nA, m_nB, m_nC})
            CSimulationManager::Instance()->RemoveSimulationFromViewer(nSimulation, VariableView);
        // No event loop runs between tests, so objects waiting for deletion are deleted here by
        // naming that event type.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void listsTheSimulationsVariables()
    {
        CVariableDialog q;
        QCOMPARE(q.windowTitle(), QString("Variables"));
        // Sorting puts capitals before small letters, hence "Velocity" before "e1". DeltaP has no
        // owner and is listed because it uses Pressure; the second dialog finds it through
        // PressureB.
        q.SetSimulation(m_nA);
        // Sorted by name; a variable of both simulations under "Compare".
        QCOMPARE(Rows(q), (QStringList{"Compare", "  DeltaP:Scalar", "Pressure:Scalar", "Velocity:Vector", "e1:Scalar",
                                       "e2:Scalar", "u:Scalar"}));
        QVERIFY(!Row(q, "Pressure")->icon(0).isNull());
        QVERIFY(!(Row(q, "Compare")->flags() & Qt::ItemIsSelectable));

        CVariableDialog qB;
        qB.SetSimulation(m_nB);
        QCOMPARE(Rows(qB), (QStringList{"Compare", "  DeltaP:Scalar", "PressureB:Scalar"}));

        CVariableDialog qVectors;
        // Has to be set before SetSimulation, which fills the tree. With vectors alone wanted,
        // "Compare" would be empty and is left out.
        qVectors.m_nTypeFilter = 1;
        qVectors.SetSimulation(m_nA);
        QCOMPARE(Rows(qVectors), QStringList{"Velocity:Vector"});
    }

    void filterIgnoresCase()
    {
        CVariableDialog q;
        q.SetSimulation(m_nA);
        q.findChild<QLineEdit*>("m_pFilterE")->setText("pressure");
        // The filter looks at names, not formulas: DeltaP uses Pressure but is hidden. The heading
        // stays even with no visible child.
        QCOMPARE(Rows(q, true), (QStringList{"Compare", "Pressure:Scalar"}));
        q.findChild<QLineEdit*>("m_pFilterE")->setText("DELTA");
        QCOMPARE(Rows(q, true), (QStringList{"Compare", "  DeltaP:Scalar"}));
        q.findChild<QLineEdit*>("m_pFilterE")->clear();
        QCOMPARE(Rows(q, true).size(), 7);
    }

    void picking()
    {
        CVariableDialog q;
        q.SetSimulation(m_nA);
        q.SetManagerMode(true);
        // The dialog is not on screen, so isVisible() would be false for all buttons; isHidden()
        // tells which were hidden on purpose.
        QVERIFY(q.findChild<QPushButton*>("m_pOKB")->isHidden());
        QVERIFY(!q.findChild<QPushButton*>("m_pCloseB")->isHidden());
        Row(q, "e1")->setSelected(true); // the first click of the double-click
        emit Tree(q)->itemDoubleClicked(Row(q, "e1"), 0);
        QCOMPARE(q.result(), int(QDialog::Accepted));
        QCOMPARE(q.m_nSelectedId, m_nE1);

        CVariableDialog qNone;
        qNone.SetSimulation(m_nA);
        qNone.SetManagerMode(false);
        // Set beforehand, so that the -1 checked below must come from the None button.
        qNone.m_nSelectedId = m_nE1;
        qNone.ShowNoneButton(true);
        QVERIFY(qNone.findChild<QPushButton*>("m_pCloseB")->isHidden());
        Press(qNone, "m_pNoneB");
        QCOMPARE(qNone.result(), int(QDialog::Accepted));
        QCOMPARE(qNone.m_nSelectedId, qint64(-1));

        CVariableDialog qName;
        qName.SetSimulation(m_nA);
        QTreeWidgetItem qTyped(QStringList{"PRESSURE"});
        qName.SelectByName(&qTyped);
        QCOMPARE(qName.m_nSelectedId, m_nPressure);
        QTreeWidgetItem qUnknown(QStringList{"nothing"});
        // An unknown name keeps the previous choice instead of clearing it.
        qName.SelectByName(&qUnknown);
        QCOMPARE(qName.m_nSelectedId, m_nPressure);
    }

    // No row, two rows or the "Compare" row: every button does nothing.
    void buttonsNeedOneVariableRow()
    {
        CScriptedPrompt qPrompt;
        // Answering Yes makes a wrongly accepted Delete really remove something, which the last
        // check would catch.
        qPrompt.m_bAnswerYes = true;
        CVariableDialog q;
        q.SetSimulation(m_nA);
        auto PressAll = [&] {
            Press(q, "m_pOKB");
            Press(q, "m_pDeleteB");
            Press(q, "m_pEditB");
        };
        PressAll();
        Row(q, "e1")->setSelected(true);
        Row(q, "e2")->setSelected(true);
        PressAll();
        Tree(q)->clearSelection();
        Row(q, "Compare")->setSelected(true);
        PressAll();
        QVERIFY(q.result() != QDialog::Accepted);
        QVERIFY(qPrompt.m_qMessages.isEmpty());
        QVERIFY(m_qEditorCalls.isEmpty());
        QVERIFY(CVariableManager::Instance()->GetVariable(m_nE1));
    }

    void deleteRemovesTheUsersToo()
    {
        CScriptedPrompt qPrompt;
        CVariableDialog q;
        q.SetSimulation(m_nA);
        Row(q, "Pressure")->setSelected(true);
        // The user's default answer is No, but this press must not even ask.
        Press(q, "m_pDeleteB"); // read from files: never deleted
        QVERIFY(qPrompt.m_qMessages.isEmpty());

        Tree(q)->clearSelection();
        Row(q, "e1")->setSelected(true);
        Press(q, "m_pDeleteB");
        QCOMPARE(qPrompt.m_qMessages,
                 QStringList{"Q:Delete Variable:Would you like to delete the variable e1?\n"
                             "This action will also delete any variable using it"});
        QVERIFY(CVariableManager::Instance()->GetVariable(m_nE1)); // answered No

        qPrompt.m_bAnswerYes = true;
        // The row is still selected after the refusal, so pressing again is enough. e2 goes along
        // because it uses e1; Pressure, which e1 uses, stays.
        Press(q, "m_pDeleteB");
        QVERIFY(!CVariableManager::Instance()->GetVariable(m_nE1));
        QVERIFY(!CVariableManager::Instance()->GetVariable(m_nE2));
        QVERIFY(CVariableManager::Instance()->GetVariable(m_nPressure));
        QVERIFY(!Row(q, "e1"));
        QVERIFY(!Row(q, "e2"));
    }

    void createAndEditOpenTheExpressionDialog()
    {
        CScriptedPrompt qPrompt;
        CVariableDialog q;
        q.SetSimulation(m_nA);
        Press(q, "m_pCreateB"); // menu closed
        QCOMPARE(qPrompt.m_qMessages, QStringList{"M:Vertex Variable|Cell Center Variable|Constant Variable"});
        QVERIFY(m_qEditorCalls.isEmpty());
        // Choice 1 is the second entry, "Cell Center Variable", and reaches the hook as location
        // 2, one more than the menu position.
        qPrompt.m_qMenuChoices << 1;
        Press(q, "m_pCreateB");
        QCOMPARE(m_qEditorCalls, (QList<qint64>{m_nA, 2, -1}));
        QVERIFY(Row(q, "created")); // the tree was rebuilt

        m_qEditorCalls.clear();
        Row(q, "e2")->setSelected(true);
        Press(q, "m_pEditB");
        QCOMPARE(m_qEditorCalls, (QList<qint64>{m_nA, 1, m_nE2}));
    }

    // A variable removed behind the dialog's back: its stale row acts on
    // nothing, and a rebuild leaves it out.
    void removedWhileOpen()
    {
        CScriptedPrompt qPrompt;
        qPrompt.m_bAnswerYes = true;
        CVariableDialog q;
        q.SetSimulation(m_nA);
        Row(q, "e2")->setSelected(true);
        // Bypasses the dialog, so its tree keeps a selected row whose id no longer leads to a
        // variable.
        CVariableManager::Instance()->RemoveVariable(m_nE2);
        Press(q, "m_pOKB");
        Press(q, "m_pEditB");
        Press(q, "m_pDeleteB");
        QVERIFY(q.result() != QDialog::Accepted);
        QVERIFY(m_qEditorCalls.isEmpty());
        QVERIFY(qPrompt.m_qMessages.isEmpty());
        q.UpdateTree();
        QVERIFY(!Row(q, "e2"));
    }
};

// The dialog is a widget and needs a full application object, not just the core one.
QTEST_MAIN(TestVariableDialog)
#include "tst_variabledialog.moc"

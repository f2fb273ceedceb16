// The scope dialog of the Grusk solver dock: the tree of the Grusk
// categories for two blocks (one without boundary conditions), the result
// order, stored entries that no leaf shows, and the filter.
#include "modules/grusk/gruskscopedialog.h"

#include "support/gruskdockworld.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

namespace {

const qint64 s_nGruskScopeAny = 999999;

} // namespace

class TestGruskScopeDialog : public QObject
{
    Q_OBJECT

    CGruskDockWorld m_qWorld;
    CGruskSimulation* m_pSimulation = nullptr;
    qint64 m_nWing = -1;
    qint64 m_nTail = -1;

private slots:
    void initTestCase() { SetGruskTestKeywords(); }
    void init()
    {
        m_pSimulation = m_qWorld.AddSimulation();
        m_nWing = CGruskDockWorld::AddBlock(*m_pSimulation, "wing", {"skin"})->GetId();
        m_nTail = CGruskDockWorld::AddBlock(*m_pSimulation, "tail")->GetId();
        // The new case's output holds the solve and ablation scopes without
        // parameters; these replace them.
        m_pSimulation->GetSolver().SetOutputParameterList(0, {"density", "iter", "gone", "temperature", "energy"});
        m_pSimulation->GetSolver().SetOutputScopeInfoList(0, {{0, m_nWing, s_nGruskScopeAny},
                                                              {2, s_nGruskScopeAny, s_nGruskScopeAny},
                                                              {2, s_nGruskScopeAny, s_nGruskScopeAny},
                                                              {0, 77, s_nGruskScopeAny},
                                                              {3, s_nGruskScopeAny, s_nGruskScopeAny}});
    }
    void cleanup() { m_qWorld.Clear(); }

    // Both blocks under "Blocks", only the one with a BC under "Boundary
    // Condition" (without a block level), the ablation categories by name,
    // and none for a category without keywords.
    void treeOfTwoBlocks()
    {
        CGruskScopeDialog qDialog;
        QCOMPARE(qDialog.objectName(), QString("CGruskScopeDialog"));
        qDialog.Fill(m_pSimulation->GetId(), 0, CGruskScopeDialog::OutputKind);
        auto* pTree = qDialog.findChild<QTreeWidget*>("m_pDataTree");
        const QString sWing = m_pSimulation->FindItem(m_nWing, -1)->GetDisplayText();
        const QString sTail = m_pSimulation->FindItem(m_nTail, -1)->GetDisplayText();
        QCOMPARE(ScopeTreeLines(pTree),
                 QStringList({"Blocks[1]", "  " + sWing + "[1]", "    temperature[0]", "    density[2]",
                              "  " + sTail + "[0]", "    temperature[0]", "    density[0]",
                              "Boundary Condition[0]", "  skin[0]", "    heat.flux[0]",
                              "Solve[2]", "  iter[2]",
                              "Ablation Energy Eq[2]", "  energy[2]",
                              "Ablation Gas[0]", "  gas[0]",
                              "Ablation Decomposition[0]", "  decomposition[0]"}));
        QCOMPARE(qDialog.GetEntryScopes().value(4), IVector3D(1, m_nWing, 1));
        QCOMPARE(qDialog.GetEntryScopes().last(), IVector3D(5, s_nGruskScopeAny, s_nGruskScopeAny));

        // The log lists: "Ablation Grid Movement" has a keyword there.
        CGruskScopeDialog qLog;
        qLog.Fill(m_pSimulation->GetId(), 0, CGruskScopeDialog::LogKind);
        QCOMPARE(qLog.findChild<QTreeWidget*>("m_pDataTree")->topLevelItem(6)->text(0),
                 QString("Ablation Grid Movement"));
    }

    // Leaves ticked in tree order A then B come back B first; what no leaf
    // shows (an unknown keyword, a removed block) is left out.
    void resultOrderAndStaleEntries()
    {
        CGruskScopeDialog qDialog;
        qDialog.Fill(m_pSimulation->GetId(), 0, CGruskScopeDialog::OutputKind);
        QTreeWidgetItem* pGas = qDialog.GetEntryItems().at(7);
        QCOMPARE(pGas->text(0), QString("gas"));
        qDialog.on_m_pDataTree_itemClicked(nullptr, 0);
        pGas->setCheckState(0, Qt::Checked);
        qDialog.findChild<QPushButton*>("m_pOKB")->click();
        QCOMPARE(qDialog.result(), int(QDialog::Accepted));
        QCOMPARE(qDialog.GetSelectedParameters(), QStringList({"gas", "energy", "iter", "density"}));
        QCOMPARE(qDialog.GetSelectedScopes(),
                 QVector<IVector3D>({{4, s_nGruskScopeAny, s_nGruskScopeAny},
                                     {3, s_nGruskScopeAny, s_nGruskScopeAny},
                                     {2, s_nGruskScopeAny, s_nGruskScopeAny},
                                     {0, m_nWing, s_nGruskScopeAny}}));
    }

    // The filter hides what does not match and keeps every check state; the
    // result does not depend on it.
    void filterKeepsStates()
    {
        CGruskScopeDialog qDialog;
        qDialog.Fill(m_pSimulation->GetId(), 0, CGruskScopeDialog::OutputKind);
        auto* pTree = qDialog.findChild<QTreeWidget*>("m_pDataTree");
        const QStringList qBefore = ScopeTreeLines(pTree);
        auto* pFilter = qDialog.findChild<QLineEdit*>("m_pFilterE");
        pFilter->setText("ENERGY TEXT");
        QVERIFY(!pTree->topLevelItem(3)->isHidden());
        QVERIFY(pTree->topLevelItem(0)->isHidden());
        QVERIFY(qDialog.GetEntryItems().at(0)->isHidden());
        pFilter->clear();
        QVERIFY(!qDialog.GetEntryItems().at(0)->isHidden());
        QCOMPARE(ScopeTreeLines(pTree), qBefore);
        pFilter->setText("gas");
        qDialog.findChild<QPushButton*>("m_pOKB")->click();
        QCOMPARE(qDialog.GetSelectedParameters().size(), 3);
    }

    // Without the simulation (or for another module's id) the tree stays
    // empty and OK returns nothing.
    void noSimulation()
    {
        CGruskScopeDialog qDialog;
        qDialog.Fill(-1, 0, CGruskScopeDialog::OutputKind);
        qDialog.on_m_pOKB_clicked();
        QCOMPARE(qDialog.findChild<QTreeWidget*>("m_pDataTree")->topLevelItemCount(), 0);
        QVERIFY(qDialog.GetSelectedParameters().isEmpty());
    }
};

QTEST_MAIN(TestGruskScopeDialog)
#include "tst_gruskscopedialog.moc"

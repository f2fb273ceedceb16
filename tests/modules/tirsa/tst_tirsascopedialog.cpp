// The scope dialog of the Tirsa solver dock: the tree it builds for one,
// two or no blocks, the entry's parameters ticked in their scopes, the
// check states of the groups, the filter and the order of the result.
#include "modules/tirsa/tirsascopedialog.h"

#include "support/tirsadockworld.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtTest>

namespace {

const qint64 s_nScopeAny = 999999;

} // namespace

class TestTirsaScopeDialog : public QObject
{
    Q_OBJECT

    CTirsaDockWorld m_qWorld;

private slots:
    void initTestCase() { SetTirsaTestKeywords(); }
    void cleanup() { m_qWorld.Clear(); }

    // One block: its parameters hang under the first node, named after the
    // block; its BCs directly under "Boundary Condition". Present
    // parameters are ticked, their groups follow.
    void oneBlock()
    {
        CTirsaSimulation* pSimulation = m_qWorld.AddSimulation();
        CUnsBlock* pWing = CTirsaDockWorld::AddBlock(*pSimulation, "wing", {"inlet", "wall"});
        const qint64 nWing = pWing->GetId();
        pSimulation->GetSolver().SetOutputParameterList(0, {"p", "t", "yplus", "velocity"});
        pSimulation->GetSolver().SetOutputScopeInfoList(
            0, {{0, nWing, s_nScopeAny}, {0, nWing, s_nScopeAny}, {1, nWing, 2}, {3, s_nScopeAny, s_nScopeAny}});
        CTirsaScopeDialog qDialog;
        qDialog.Fill(pSimulation->GetId(), 0, CTirsaScopeDialog::OutputKind);
        QCOMPARE(qDialog.windowTitle(), QString("Select Desired Data"));
        const QString sWing = pWing->GetDisplayText();
        QCOMPARE(ScopeTreeLines(qDialog.findChild<QTreeWidget*>("m_pDataTree")),
                 QStringList({sWing + "[2]", "  p[2]", "  t[2]",
                              "Boundary Condition[1]", "  inlet[0]", "    cf[0]", "    yplus[0]", "  wall[1]",
                              "    cf[0]", "    yplus[2]",
                              "Solve[0]", "  iter[0]",
                              "Mean-Flow[1]", "  velocity[2]", "  p[0]", "  mach[0]",
                              "Turbulence[0]", "  mt[0]"}));
        QCOMPARE(qDialog.GetEntryScopes().at(2), IVector3D(1, nWing, 1));

        // Categories carry their icons, the groups below none.
        auto* pTree = qDialog.findChild<QTreeWidget*>("m_pDataTree");
        const auto SameIcon = [](const QIcon& qShown, const QIcon& qExpected) {
            const QImage qImage = qShown.pixmap(16).toImage();
            return !qImage.isNull() && qImage == qExpected.pixmap(16).toImage();
        };
        for (int n = 0; n < pTree->topLevelItemCount(); ++n)
            QVERIFY(SameIcon(pTree->topLevelItem(n)->icon(0), GetTirsaParameterCategoryIcon(n)));
        QVERIFY(pTree->topLevelItem(1)->child(0)->icon(0).isNull());
        QVERIFY(SameIcon(qDialog.windowIcon(), QIcon(":/Icons/save.png")));

        // The filter reads descriptions too, in any case, and keeps parents.
        qDialog.findChild<QLineEdit*>("m_pFilterE")->setText("CITY T");
        QStringList qShown;
        for (QTreeWidgetItemIterator it(pTree); *it; ++it)
            if (!(*it)->isHidden())
                qShown << (*it)->text(0);
        QCOMPARE(qShown, QStringList({"Mean-Flow", "velocity"}));
    }

    // Several blocks get a node each, and a block level under "Boundary
    // Condition" when both have BCs; a wildcard scope ticks every block;
    // without blocks neither category shows, nor one without keywords.
    void blockLevels()
    {
        CTirsaSimulation* pSimulation = m_qWorld.AddSimulation();
        CTirsaScopeDialog qEmpty;
        qEmpty.Fill(pSimulation->GetId(), 0, CTirsaScopeDialog::LogKind);
        QCOMPARE(ScopeTreeLines(qEmpty.findChild<QTreeWidget*>("m_pDataTree")).first(), QString("Solve[2]"));

        CUnsBlock* pWing = CTirsaDockWorld::AddBlock(*pSimulation, "wing", {"inlet"});
        CUnsBlock* pTail = CTirsaDockWorld::AddBlock(*pSimulation, "tail", {"outlet"});
        CUnsBlock* pPlain = CTirsaDockWorld::AddBlock(*pSimulation, "plain");
        pSimulation->GetSolver().SetLogParameterList(0, {"mass"});
        pSimulation->GetSolver().SetLogScopeInfoList(0, {{0, s_nScopeAny, s_nScopeAny}});
        const QStringList qSolve = GetTirsaLogParameterKeywords(2);
        GetTirsaLogParameterKeywords(2).clear();
        CTirsaScopeDialog qDialog;
        qDialog.Fill(pSimulation->GetId(), 0, CTirsaScopeDialog::LogKind);
        GetTirsaLogParameterKeywords(2) = qSolve;
        const QStringList qLines = ScopeTreeLines(qDialog.findChild<QTreeWidget*>("m_pDataTree"));
        QCOMPARE(qLines.mid(0, 12),
                 QStringList({"Blocks[2]", "  " + pWing->GetDisplayText() + "[2]", "    mass[2]",
                              "  " + pTail->GetDisplayText() + "[2]", "    mass[2]", "  " + pPlain->GetDisplayText() + "[2]", "    mass[2]",
                              "Boundary Condition[0]", "  " + pWing->GetDisplayText() + "[0]", "    inlet[0]",
                              "      force[0]", "  " + pTail->GetDisplayText() + "[0]"}));
        QVERIFY(!qLines.contains("Solve[0]") && !qLines.contains("Solve[1]"));
    }

    // OK returns the ticked leaves from the last to the first, hidden ones
    // included; clicks and the Check button tick whole groups.
    void resultAndChecks()
    {
        CTirsaSimulation* pSimulation = m_qWorld.AddSimulation();
        CTirsaScopeDialog qDialog;
        qDialog.Fill(pSimulation->GetId(), 0, CTirsaScopeDialog::OutputKind);
        auto* pTree = qDialog.findChild<QTreeWidget*>("m_pDataTree");
        // Mean-Flow holds velocity, p, mach ticked by default.
        QTreeWidgetItem* pMeanFlow = pTree->topLevelItem(1);
        QCOMPARE(pMeanFlow->text(0), QString("Mean-Flow"));
        pMeanFlow->child(1)->setCheckState(0, Qt::Unchecked);
        qDialog.findChild<QLineEdit*>("m_pFilterE")->setText("ACH");
        QVERIFY(pMeanFlow->child(0)->isHidden());
        QVERIFY(!pMeanFlow->child(2)->isHidden());
        QVERIFY(pTree->topLevelItem(0)->isHidden());
        qDialog.findChild<QPushButton*>("m_pOKB")->click();
        QCOMPARE(qDialog.result(), int(QDialog::Accepted));
        QCOMPARE(qDialog.GetSelectedParameters(), QStringList({"mt", "mach", "velocity"}));
        QCOMPARE(qDialog.GetSelectedScopes().first(), IVector3D(4, s_nScopeAny, s_nScopeAny));

        // A click on a partly ticked group ticks its subtree.
        QCOMPARE(pMeanFlow->checkState(0), Qt::PartiallyChecked);
        qDialog.on_m_pDataTree_itemClicked(pMeanFlow, 0);
        QCOMPARE(pMeanFlow->child(1)->checkState(0), Qt::Checked);
        // Uncheck on the selected leaf and group.
        pTree->topLevelItem(0)->child(0)->setSelected(true);
        pMeanFlow->setSelected(true);
        qDialog.findChild<QPushButton*>("m_pUncheckB")->click();
        QCOMPARE(ScopeTreeLines(pTree), QStringList({"Solve[0]", "  iter[0]", "Mean-Flow[0]", "  velocity[0]", "  p[0]",
                                                "  mach[0]", "Turbulence[2]", "  mt[2]"}));
        qDialog.findChild<QPushButton*>("m_pCancelB")->click();
        QCOMPARE(qDialog.result(), int(QDialog::Rejected));
    }
};

QTEST_MAIN(TestTirsaScopeDialog)
#include "tst_tirsascopedialog.moc"

// The Tirsa block dock: which double-clicks open it, the grid scale typed by
// the user and shown back, and what it keeps per simulation when blocks,
// simulations and the dock itself go away.
#include "modules/tirsa/tirsaunsblockdatadock.h"

#include "render/selectable/selectable.h"
#include "support/testsimulation.h"
#include "support/tirsadockworld.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

class TestTirsaUnsBlockDataDock : public QObject
{
    Q_OBJECT

    CTirsaDockWorld m_qWorld;
    CTirsaUnsBlockDataDock* m_pDock = nullptr;
    CTirsaSimulation* m_pSimulation = nullptr;
    CUnsBlock* m_pWing = nullptr;

    QLineEdit* Edit() const { return m_pDock->findChild<QLineEdit*>("m_pScaleE"); }
    static ISelectable* Selectable(const CUnsBlock* pBlock) { return pBlock->GetMainSelectable(CTirsaDockWorld::ViewId); }
    void Type(const QString& sText) const
    {
        Edit()->selectAll();
        QTest::keyClick(Edit(), Qt::Key_Delete);
        QTest::keyClicks(Edit(), sText);
        QTest::keyClick(Edit(), Qt::Key_Return);
    }

private slots:
    void init()
    {
        m_pDock = new CTirsaUnsBlockDataDock;
        m_pSimulation = m_qWorld.AddSimulation();
        m_pWing = CTirsaDockWorld::AddBlock(*m_pSimulation, "wing");
        m_pWing->AddBC("inlet", 0, true);
    }
    void cleanup()
    {
        delete m_pDock;
        m_qWorld.Clear();
    }

    void startsEmpty()
    {
        QCOMPARE(m_pDock->objectName(), QString("CTirsaUnsBlockDataDock"));
        QCOMPARE(m_pDock->windowTitle(), QString("DockWidget"));
        QCOMPARE(Edit()->placeholderText(), QString("1"));
        QVERIFY(Edit()->text().isEmpty());
        QCOMPARE(m_pDock->GetSimulationId(), qint64(-1));
    }

    // Two selectables, a BC face or a block of another module open nothing.
    void ignoredDoubleClicks()
    {
        CUnsBlock* pTail = CTirsaDockWorld::AddBlock(*m_pSimulation, "tail");
        auto* pGrusk = new CTestSimulation(3);
        CSimulationManager::Instance()->AddSimulation(pGrusk, CTirsaDockWorld::ViewId);
        auto* pGruskBlock = new CUnsBlock;
        pGrusk->AddItem(pGruskBlock);
        pGruskBlock->CreateMainSelectable(CTirsaDockWorld::ViewId);
        const QVector<QVector<ISelectable*>> qCases{
            {Selectable(m_pWing), Selectable(pTail)},
            {m_pWing->GetBCSelectables(CTirsaDockWorld::ViewId, 1).value(0)},
            {Selectable(pGruskBlock)}};
        for (const auto& qCase : qCases) {
            QVERIFY(qCase.first());
            m_pDock->SlotSelectableDoubleClicked(qCase);
            QVERIFY(m_pDock->isHidden());
            QCOMPARE(m_pDock->GetBlockId(), qint64(-1));
        }
        CSimulationManager::Instance()->DiscardSimulation(pGrusk->GetId());
    }

    // The scale typed: only a positive number is stored; empty and 999999
    // remove the key; the refresh shows six significant digits.
    void scale_data()
    {
        QTest::addColumn<QString>("sTyped");
        QTest::addColumn<QString>("sShown");
        QTest::addColumn<int>("nUndos");
        QTest::addRow("zero") << "0" << "2" << 0;
        QTest::addRow("negative") << "-3" << "2" << 0;
        QTest::addRow("no number") << "abc" << "2" << 0;
        QTest::addRow("empty") << "" << "" << 1;
        QTest::addRow("not set") << "999999" << "" << 1;
        QTest::addRow("large") << "1234567" << "1.23457e+06" << 1;
        QTest::addRow("inch") << "0.0254" << "0.0254" << 1;
    }
    void scale()
    {
        QFETCH(QString, sTyped);
        QFETCH(QString, sShown);
        QFETCH(int, nUndos);
        m_pWing->SetScale(2);
        m_pDock->SlotSelectableDoubleClicked(Selectable(m_pWing));
        QVERIFY(m_pDock->isVisible());
        QCOMPARE(m_pDock->windowTitle(), "Block: " + m_pWing->GetText(0));
        QCOMPARE(Edit()->text(), QString("2"));
        Type(sTyped);
        QCOMPARE(m_pSimulation->GetUndoCount(), nUndos);
        m_pDock->SlotRefreshAll();
        QCOMPARE(Edit()->text(), sShown);
        QCOMPARE(TirsaPackHasKey(*m_pWing, "Grid.Scale"), !sShown.isEmpty());
        // Passing through the field again stores nothing.
        emit Edit()->editingFinished();
        QCOMPARE(m_pSimulation->GetUndoCount(), nUndos);
    }

    // The same block again is not refreshed; after the dock was closed it
    // is. A hidden dock ignores the refresh.
    void refreshes()
    {
        m_pDock->SlotSelectableDoubleClicked(Selectable(m_pWing));
        m_pWing->SetScale(3);
        m_pDock->SlotSelectableDoubleClicked(Selectable(m_pWing));
        QCOMPARE(Edit()->text(), QString());
        m_pDock->findChild<QPushButton*>("m_pCloseB")->click();
        QVERIFY(m_pDock->isHidden());
        m_pDock->SlotRefreshAll();
        QCOMPARE(Edit()->text(), QString());
        m_pDock->SlotSelectableDoubleClicked(Selectable(m_pWing));
        QCOMPARE(Edit()->text(), QString("3"));
    }

    // Per simulation the dock keeps the last block: a deleted block of
    // another simulation drops only its record, the shown block deleted
    // disables the field; another module's simulation closes the dock.
    void recordsAndDeletions()
    {
        CTirsaSimulation* pOther = m_qWorld.AddSimulation();
        CUnsBlock* pOtherBlock = CTirsaDockWorld::AddBlock(*pOther, "other");
        m_pDock->SlotSelectableDoubleClicked(Selectable(pOtherBlock));
        m_pDock->SlotSelectableDoubleClicked(Selectable(m_pWing));
        m_pDock->SlotSelectableDeleted(Selectable(pOtherBlock));
        QCOMPARE(m_pDock->GetBlockId(), m_pWing->GetId());
        m_pDock->SetItem(CTirsaDockWorld::ViewId, pOther->GetId());
        QCOMPARE(m_pDock->GetBlockId(), qint64(-1));
        QVERIFY(!Edit()->isEnabled());
        m_pDock->SetItem(CTirsaDockWorld::ViewId, m_pSimulation->GetId());
        QCOMPARE(m_pDock->GetBlockId(), m_pWing->GetId());
        QVERIFY(Edit()->isEnabled());

        m_pDock->SlotSelectableDeleted(Selectable(m_pWing));
        m_pSimulation->RemoveItem(m_pWing->GetId(), 0);
        QVERIFY(!Edit()->isEnabled());
        QVERIFY(!m_pDock->findChild<QLabel*>("m_pScaleT")->isEnabled());
        QVERIFY(m_pDock->isVisible());
        Type("5");
        QCOMPARE(m_pSimulation->GetUndoCount(), 0);

        auto* pPlain = new CTestSimulation(0);
        CSimulationManager::Instance()->AddSimulation(pPlain, CTirsaDockWorld::ViewId);
        m_pDock->SetItem(CTirsaDockWorld::ViewId, pPlain->GetId());
        QVERIFY(m_pDock->isHidden());
        QVERIFY(!m_pDock->IsEditable());
        CSimulationManager::Instance()->DiscardSimulation(pPlain->GetId());
    }
};

QTEST_MAIN(TestTirsaUnsBlockDataDock)
#include "tst_tirsaunsblockdatadock.moc"

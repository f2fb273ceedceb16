// The Grusk block dock: the grid scale typed by the user (one undo step,
// cleared, refused), one block kept per simulation across switches, deleted
// blocks, double-clicks it must ignore; and the module's constant answers
// to the unstructured-module framework.
#include "docks/lineedit.h"
#include "modules/grusk/gruskmodule.h"
#include "modules/grusk/grusksimulation.h"
#include "modules/grusk/gruskunsblock.h"
#include "modules/grusk/gruskunsblockdatadock.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/simulationmanager.h"
#include "support/scriptedprompt.h"
#include "support/testsimulation.h"

#include <QtTest>

namespace {

const qint64 s_nBlockDockView = 1;

// Only widens access: the using declarations make the answers callable from the tests and override
// nothing, so the values are those of CGruskModule itself.
class CAnsweringGruskModule : public CGruskModule
{
public:
    using CGruskModule::GetAnalysisModeValue;
    using CGruskModule::GetBlockItemType;
    using CGruskModule::GetBlocksTypeBit;
    using CGruskModule::GetBoundaryConditionsTypeBit;
    using CGruskModule::GetCoordinateSurfacesTypeBit;
    using CGruskModule::GetEditModeValue;
    using CGruskModule::GetExtremePointsTypeBit;
    using CGruskModule::GetFileDataVersion;
    using CGruskModule::GetFileDisplayVersion;
    using CGruskModule::GetIsoSurfacesTypeBit;
    using CGruskModule::GetLogFilesTypeBit;
    using CGruskModule::GetLogItemType;
    using CGruskModule::GetStreamlinesTypeBit;
};

} // namespace

// Each test gets a new dock and drives it through its slots, as the views and the simulation
// switch would. Simulations are made on demand, and several can share the one view.
class TestGruskBlockDock : public QObject
{
    Q_OBJECT

    CScriptedPrompt* m_pPrompt = nullptr;
    // Every simulation added to the manager is noted here, because cleanup discards exactly these
    // ids.
    QVector<qint64> m_qSimulations;
    CGruskUnsBlockDataDock* m_pDock = nullptr;

    CSimulationManager* Manager() const { return CSimulationManager::Instance(); }
    // Finds the field by its object name, so renaming the widget makes this null. The slot name
    // invoked in TypeScale depends on the same name.
    CLineEdit* ScaleEdit() const { return m_pDock->findChild<CLineEdit*>("m_pScaleE"); }

    CGruskSimulation* NewSimulation()
    {
        auto* pSimulation = new CGruskSimulation;
        m_qSimulations << Manager()->AddSimulation(pSimulation, s_nBlockDockView);
        return pSimulation;
    }

    CGruskUnsBlock* NewBlock(CGruskSimulation* pSimulation, const QString& sName)
    {
        const qint64 nId = pSimulation->CreateItem(0, 0, true, -1, -1, 0);
        auto* pBlock = dynamic_cast<CGruskUnsBlock*>(pSimulation->FindItem(nId, -1));
        pBlock->SetText(0, sName);
        return pBlock;
    }

    // Hands the block's main selectable straight to the slot, so no mouse event or rendered view
    // is needed.
    void Pick(const CGruskUnsBlock* pBlock)
    {
        m_pDock->SlotSelectableDoubleClicked(pBlock->GetMainSelectable(s_nBlockDockView));
    }

    // Selecting everything first makes the typed text replace the old one. An empty text needs the
    // Delete key, since keyClicks would send nothing and leave the old number standing. Typing
    // alone does not end the edit, so the slot is then called by name.
    void TypeScale(const QString& sText)
    {
        ScaleEdit()->selectAll();
        if (sText.isEmpty())
            QTest::keyClick(ScaleEdit(), Qt::Key_Delete);
        else
            QTest::keyClicks(ScaleEdit(), sText);
        QMetaObject::invokeMethod(m_pDock, "on_m_pScaleE_editingFinished");
    }

private slots:
    void init()
    {
        m_pPrompt = new CScriptedPrompt;
        m_pDock = new CGruskUnsBlockDataDock;
        // The dock learns of deleted blocks through this connection, which deletedBlocks relies
        // on. Signatures given as strings are matched only at run time, hence the check of the
        // result.
        QVERIFY(connect(CSelectableManager::Instance(), SIGNAL(SignalSelectableDeleted(ISelectable*)), m_pDock,
                        SLOT(SlotSelectableDeleted(ISelectable*))));
    }

    void cleanup()
    {
        // The dock goes before the simulations, so it gets no deletion signals while they are torn
        // down.
        delete m_pDock;
        for (qint64 nId : m_qSimulations)
            Manager()->DiscardSimulation(nId);
        m_qSimulations.clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete m_pPrompt;
    }

    void scaleEntries_data()
    {
        QTest::addColumn<QString>("sText");
        QTest::addColumn<double>("dStored");
        QTest::addColumn<int>("nSteps");
        QTest::newRow("a factor") << "2.5" << 2.5 << 1;
        // Each row starts from a stored 0.5. Entering the same value is accepted but must not add
        // an undo step.
        QTest::newRow("the stored factor again") << "0.5" << 0.5 << 0;
        // An empty field is a valid entry: it takes the factor away and counts as one undoable
        // change.
        QTest::newRow("cleared") << "" << CUnsBlock::NotSet << 1;
        QTest::newRow("zero") << "0" << 0.5 << 0;
        QTest::newRow("negative") << "-1" << 0.5 << 0;
        QTest::newRow("text") << "abc" << 0.5 << 0;
        // 1e999 exceeds the range of a double, so it cannot be stored as a finite factor and 0.5
        // stays.
        QTest::newRow("infinite") << "1e999" << 0.5 << 0;
    }

    void scaleEntries()
    {
        QFETCH(QString, sText);
        QFETCH(double, dStored);
        QFETCH(int, nSteps);
        CGruskSimulation* pSimulation = NewSimulation();
        CGruskUnsBlock* pBlock = NewBlock(pSimulation, "wing");
        pBlock->SetGridScale(0.5);
        Pick(pBlock);
        QCOMPARE(m_pDock->windowTitle(), QString("Block: wing"));
        QCOMPARE(ScaleEdit()->text(), QString("0.5"));
        // Counted after the block is made and its scale set, so that only the steps of the typed
        // entry are compared.
        const int nUndo = pSimulation->GetUndoCount();
        TypeScale(sText);
        QCOMPARE(pBlock->GetGridScale(), dStored);
        QCOMPARE(pSimulation->GetUndoCount(), nUndo + nSteps);
        if (dStored == CUnsBlock::NotSet) {
            // Clearing removes the entry from the pack, so the default -7 comes back. After a
            // refresh the field is empty and shows 1 as its placeholder.
            QCOMPARE(pBlock->GetDouble("Grid.Scale", -7.0), -7.0);
            m_pDock->SlotRefreshAll();
            QCOMPARE(ScaleEdit()->text(), QString());
            QCOMPARE(ScaleEdit()->placeholderText(), QString("1"));
        }
    }

    // Focus passing through the field does not round the stored factor.
    void focusKeepsTheStoredScale()
    {
        CGruskSimulation* pSimulation = NewSimulation();
        CGruskUnsBlock* pBlock = NewBlock(pSimulation, "wing");
        // The field shows fewer digits than are stored: 0.0254000001 appears as 0.0254. Storing
        // the shown text again would lose the rest.
        pBlock->SetGridScale(0.0254000001);
        Pick(pBlock);
        QCOMPARE(ScaleEdit()->text(), QString("0.0254"));
        QMetaObject::invokeMethod(m_pDock, "on_m_pScaleE_editingFinished");
        // QCOMPARE allows doubles a relative difference of about 1e-12. Rounding to 0.0254 would
        // be off by about 4e-9, so it would be caught.
        QCOMPARE(pBlock->GetGridScale(), 0.0254000001);
    }

    void oneBlockPerSimulation()
    {
        CGruskSimulation* pFirst = NewSimulation();
        CGruskUnsBlock* pA = NewBlock(pFirst, "A");
        CGruskSimulation* pSecond = NewSimulation();
        CGruskUnsBlock* pB = NewBlock(pSecond, "B");
        QSignalSpy qClose(m_pDock, &CDockWidget::SignalCloseExcept);
        Pick(pA);
        // Nothing has been picked in the second simulation yet, so the dock must not go on showing
        // block A.
        m_pDock->SetItem(s_nBlockDockView, pSecond->GetId());
        QCOMPARE(m_pDock->windowTitle(), QString("Block: Not Selected"));
        QVERIFY(!ScaleEdit()->isEnabled());
        Pick(pB);
        QCOMPARE(m_pDock->windowTitle(), QString("Block: B"));
        // Going back brings A up again without a new double-click.
        m_pDock->SetItem(s_nBlockDockView, pFirst->GetId());
        QCOMPARE(m_pDock->windowTitle(), QString("Block: A"));
        QVERIFY(ScaleEdit()->isEnabled());
        // The two picks ask the other docks to close; switching between simulations does not.
        QCOMPARE(qClose.count(), 2);

        // Another module's simulation closes the dock and forgets both.
        CTestSimulation* pOther = new CTestSimulation(0);
        m_qSimulations << Manager()->AddSimulation(pOther, s_nBlockDockView);
        m_pDock->SetItem(s_nBlockDockView, pOther->GetId());
        QVERIFY(!m_pDock->IsEditable() && m_pDock->isHidden());
        // Back in the first simulation no block is selected, so the choice of A did not survive
        // the foreign one.
        m_pDock->SetItem(s_nBlockDockView, pFirst->GetId());
        QCOMPARE(m_pDock->GetItemId(), qint64(-1));
    }

    // Several selectables, a BC face, or a block of another module: nothing.
    void ignoredDoubleClicks()
    {
        CGruskSimulation* pSimulation = NewSimulation();
        CGruskUnsBlock* pA = NewBlock(pSimulation, "A");
        CGruskUnsBlock* pB = NewBlock(pSimulation, "B");
        pA->AddBC("wall", 0, true);
        QSignalSpy qClose(m_pDock, &CDockWidget::SignalCloseExcept);
        m_pDock->SlotSelectableDoubleClicked(QVector<ISelectable*>{pA->GetMainSelectable(s_nBlockDockView),
                                                                  pB->GetMainSelectable(s_nBlockDockView)});
        // The BC was added with a selectable, so a real BC face arrives here and not a null
        // pointer.
        m_pDock->SlotSelectableDoubleClicked(pA->FindBCSelectables(s_nBlockDockView, 1).value(0));
        // A list with one null entry passes a check for a single selectable, so the entry itself
        // has to be tested too.
        m_pDock->SlotSelectableDoubleClicked(QVector<ISelectable*>{nullptr});
        QCOMPARE(qClose.count(), 0);
        QCOMPARE(m_pDock->GetItemId(), qint64(-1));
    }

    void deletedBlocks()
    {
        CGruskSimulation* pSimulation = NewSimulation();
        CGruskUnsBlock* pA = NewBlock(pSimulation, "A");
        CGruskUnsBlock* pB = NewBlock(pSimulation, "B");
        // The id is kept apart because pA may not be used once the block is removed.
        const qint64 nA = pA->GetId();
        Pick(pA);
        // Removing a block other than the shown one must leave the dock as it is.
        pSimulation->RemoveItem(pB->GetId(), -1);
        QCOMPARE(m_pDock->GetItemId(), nA);
        QCOMPARE(m_pDock->windowTitle(), QString("Block: A"));

        pSimulation->RemoveItem(nA, -1);
        QCOMPARE(m_pDock->GetItemId(), qint64(-1));
        QCOMPARE(m_pDock->windowTitle(), QString("Block: Not Selected"));
        QVERIFY(!ScaleEdit()->isEnabled());
        // Driving the emptied dock reaches nothing.
        const int nUndo = pSimulation->GetUndoCount();
        // The slot is called directly although the field is disabled, so the handler itself has to
        // cope with having no block.
        TypeScale("3");
        QCOMPARE(pSimulation->GetUndoCount(), nUndo);
    }

    void moduleAnswers_data()
    {
        QTest::addColumn<double>("dValue");
        QTest::addColumn<double>("dExpected");
        // The module is needed only while the rows are built, since they hold the plain results.
        // Everything is turned into double so that modes, versions, bits and item types fit one
        // column.
        CAnsweringGruskModule qModule;
        QTest::newRow("edit mode") << double(qModule.GetEditModeValue()) << 0.0;
        QTest::newRow("analysis mode") << double(qModule.GetAnalysisModeValue()) << 2.0;
        QTest::newRow("data version") << qModule.GetFileDataVersion() << 1.0;
        QTest::newRow("display version") << qModule.GetFileDisplayVersion() << 1.0;
        // The type bits run from 1 to 64, each a separate power of two, so they can be combined in
        // one mask.
        QTest::newRow("bit 0") << double(qModule.GetBlocksTypeBit()) << 1.0;
        QTest::newRow("bit 1") << double(qModule.GetBoundaryConditionsTypeBit()) << 2.0;
        QTest::newRow("bit 2") << double(qModule.GetCoordinateSurfacesTypeBit()) << 4.0;
        QTest::newRow("bit 3") << double(qModule.GetIsoSurfacesTypeBit()) << 8.0;
        QTest::newRow("bit 4") << double(qModule.GetExtremePointsTypeBit()) << 16.0;
        QTest::newRow("bit 5") << double(qModule.GetLogFilesTypeBit()) << 32.0;
        QTest::newRow("bit 6") << double(qModule.GetStreamlinesTypeBit()) << 64.0;
        QTest::newRow("block item type") << double(qModule.GetBlockItemType()) << 0.0;
        QTest::newRow("log item type") << double(qModule.GetLogItemType()) << 1.0;
    }

    void moduleAnswers()
    {
        QFETCH(double, dValue);
        QFETCH(double, dExpected);
        QCOMPARE(dValue, dExpected);
    }

    void itemTypeNames()
    {
        CAnsweringGruskModule qModule;
        QCOMPARE(qModule.GetItemTypeName(0), QString("Block"));
        QCOMPARE(qModule.GetItemTypeName(1), QString("Log"));
        // Both 7 and -1 lie outside the two known types and must fall back to a name.
        QCOMPARE(qModule.GetItemTypeName(7), QString("Unknown"));
        QCOMPARE(qModule.GetItemTypeName(-1), QString("Unknown"));
    }
};

// QTEST_MAIN sets up the application object, without which the dock and its line edit could not be
// created.
QTEST_MAIN(TestGruskBlockDock)
#include "tst_gruskblockdock.moc"

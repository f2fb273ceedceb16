// The Tirsa boundary-condition dock driven through the selectable manager's
// double-click signals on a simulation with two linked blocks and a third
// one: common and mixed values, writes that reach linked blocks as one undo
// step, type, sub-type and flow-entry rules, transparency, the dock's
// selection protocol, and BCs or blocks that vanish while shown.
#include "docks/lineedit.h"
#include "modules/tirsa/tirsabcdatadock.h"
#include "modules/tirsa/tirsasimulation.h"
#include "render/colormap/colormapdialog.h"
#include "render/drawable/drawable.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/simulationmanager.h"
#include "simulation/unstructured/unsblock.h"
#include "support/scriptedprompt.h"
#include "support/testsimulation.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QtTest>

namespace {

const qint64 s_nTirsaBCView = 41;

// Blocks that all share one link signature, so that linked blocks of the
// simulation form one group.
class CLinkableTirsaBlock : public CUnsBlock
{
public:
    QByteArray GetLinkSignature() const override { return "tirsa-bc-dock-test"; }
};

class CLinkableTirsaSimulation : public CTirsaSimulation
{
public:
    CItem* NewItem(qint64 nType) const override
    {
        return nType == 0 ? new CLinkableTirsaBlock : CTirsaSimulation::NewItem(nType);
    }
};

QString TirsaBCParameterKey(qint64 nIndex, const QString& sName)
{
    return QString("BC.%1.Parameter.%2").arg(nIndex).arg(sName);
}

void FlushTirsaBCDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

} // namespace

class TestTirsaBCDataDock : public QObject
{
    Q_OBJECT

    CScriptedPrompt* m_pPrompt = nullptr;
    CTirsaSimulation* m_pSimulation = nullptr;
    qint64 m_nSimulationId = -1;
    CTirsaBCDataDock* m_pDock = nullptr;
    // wing and twin are linked; alone is not.
    qint64 m_nWing = -1, m_nTwin = -1, m_nAlone = -1;

    CSimulationManager* Manager() const { return CSimulationManager::Instance(); }

    CUnsBlock* Block(qint64 nId) const { return dynamic_cast<CUnsBlock*>(m_pSimulation->FindItem(nId, -1)); }

    qint64 NewBlock(CTirsaSimulation* pSimulation, const QString& sName, const QStringList& qBCs)
    {
        const qint64 nId = pSimulation->CreateItem(0, 0, true, -1, -1, 0);
        auto* pBlock = dynamic_cast<CUnsBlock*>(pSimulation->FindItem(nId, -1));
        pBlock->SetText(0, sName);
        for (const QString& sBC : qBCs)
            pBlock->AddBC(sBC, 0, true);
        return nId;
    }

    ISelectable* Face(qint64 nBlock, qint64 nIndex) const
    {
        return Block(nBlock)->GetBCSelectables(s_nTirsaBCView, nIndex).value(0);
    }

    void Pick(ISelectable* pFace) { emit CSelectableManager::Instance()->SignalSelectableDoubleClicked(pFace); }
    void Pick(const QVector<ISelectable*>& qFaces)
    {
        emit CSelectableManager::Instance()->SignalSelectableDoubleClicked(qFaces);
    }

    template <class T = QWidget> T* Child(const QString& sName) const
    {
        T* p = m_pDock->findChild<T*>(sName);
        if (!p)
            qFatal("no widget %s", qPrintable(sName));
        return p;
    }
    QLineEdit* Edit(const QString& sName) const { return Child<QLineEdit>("m_p" + sName + "E"); }

    // Types into a field as a user does and presses Return; empty text
    // clears it.
    void Type(const QString& sName, const QString& sText)
    {
        QLineEdit* pEdit = Edit(sName);
        pEdit->selectAll();
        if (sText.isEmpty())
            QTest::keyClick(pEdit, Qt::Key_Delete);
        else
            QTest::keyClicks(pEdit, sText);
        QTest::keyClick(pEdit, Qt::Key_Return);
    }

    double Parameter(qint64 nBlock, qint64 nIndex, const QString& sName) const
    {
        return Block(nBlock)->GetBCParameter(nIndex, sName);
    }
    qint64 Int(qint64 nBlock, const QString& sKey, qint64 nDefault) const
    {
        return Block(nBlock)->GetInt(sKey, nDefault);
    }

    // The shown parameter rows among those the flow entry decides.
    QStringList ShownEntryRows() const
    {
        QStringList q;
        for (const QString& sName : {"Mach", "Velocity", "Alpha", "Beta", "U", "V", "W"})
            if (!Edit(sName)->isHidden() && !Child<QLabel>("m_p" + sName + "T")->isHidden())
                q << sName;
        return q;
    }

private slots:
    void init()
    {
        m_pPrompt = new CScriptedPrompt;
        m_pSimulation = new CLinkableTirsaSimulation;
        m_nSimulationId = Manager()->AddSimulation(m_pSimulation, s_nTirsaBCView);
        m_nWing = NewBlock(m_pSimulation, "wing", {"upper", "lower"});
        m_nTwin = NewBlock(m_pSimulation, "twin", {"upper", "lower"});
        m_nAlone = NewBlock(m_pSimulation, "alone", {"side"});
        Block(m_nWing)->SetLinked(true);
        Block(m_nTwin)->SetLinked(true);
        m_pDock = new CTirsaBCDataDock;
        // Wired as the main window wires an item dock, with the list form of
        // the double-click as well.
        CSelectableManager* pManager = CSelectableManager::Instance();
        QVERIFY(connect(pManager, SIGNAL(SignalSelectableDeleted(ISelectable*)), m_pDock,
                        SLOT(SlotSelectableDeleted(ISelectable*))));
        QVERIFY(connect(pManager, SIGNAL(SignalSelectableDoubleClicked(ISelectable*)), m_pDock,
                        SLOT(SlotSelectableDoubleClicked(ISelectable*))));
        QVERIFY(connect(pManager, SIGNAL(SignalSelectableDoubleClicked(QVector<ISelectable*>)), m_pDock,
                        SLOT(SlotSelectableDoubleClicked(QVector<ISelectable*>))));
    }

    void cleanup()
    {
        QVERIFY(!m_pSimulation || !Manager()->GetSimulation(m_nSimulationId) || !m_pSimulation->IsActionOpen());
        delete m_pDock;
        Manager()->DiscardSimulation(m_nSimulationId);
        FlushTirsaBCDeletes();
        delete m_pPrompt;
    }

    // Before anything is shown: the form's texts, the type list, idle edits.
    void emptyDock()
    {
        QCOMPARE(m_pDock->objectName(), QString("CTirsaBCDataDock"));
        QCOMPARE(m_pDock->windowTitle(), QString("Boundary: SYM"));
        QCOMPARE(m_pDock->GetDockArea(), int(Qt::RightDockWidgetArea));
        auto* pType = Child<QComboBox>("m_pTypeCB");
        QCOMPARE(pType->count(), 4);
        QCOMPARE(pType->itemText(1), QString("Farfield"));
        QCOMPARE(Child<QComboBox>("m_pFlowEntryCB")->itemText(2), QString("U, V, W"));
        QCOMPARE(Edit("Mach")->placeholderText(), QString("Not Set"));
        QVERIFY(qobject_cast<CLineEdit*>(Edit("Mach")));
        QVERIFY(!Edit("MassFlowRate")->isEnabled());
        QCOMPARE(Child<QLabel>("m_pMassFlowRateT")->text(), QString("Mass Flow Rate [Kg / s] "));
        // The title label sits in the dock's title bar.
        QVERIFY(m_pDock->titleBarWidget() && m_pDock->titleBarWidget()->findChild<QLabel*>("m_pTitleT"));
        const QByteArray qBefore = m_pSimulation->SaveState();
        pType->setCurrentIndex(2);
        QCOMPARE(m_pSimulation->SaveState(), qBefore);
    }

    // Two BCs with Mach 0.5 and 0.8 show "-Multiple-"; Return writes
    // nothing; 0.7 reaches both and the linked block's same BC in one undo
    // step; a cleared field removes the key everywhere.
    void multipleValues()
    {
        Block(m_nWing)->SetDouble(TirsaBCParameterKey(1, "Mach"), 0.5, CUnsBlock::NotSet);
        Block(m_nTwin)->SetDouble(TirsaBCParameterKey(1, "Mach"), 0.5, CUnsBlock::NotSet);
        Block(m_nAlone)->SetDouble(TirsaBCParameterKey(1, "Mach"), 0.8, CUnsBlock::NotSet);
        Block(m_nWing)->SetDouble(TirsaBCParameterKey(1, "Pressure"), 101325, CUnsBlock::NotSet);
        Block(m_nAlone)->SetDouble(TirsaBCParameterKey(1, "Pressure"), 101325, CUnsBlock::NotSet);
        Pick({Face(m_nWing, 1), Face(m_nAlone, 1)});
        QVERIFY(m_pDock->isVisible());
        QCOMPARE(Edit("Mach")->text(), QString("-Multiple-"));
        QCOMPARE(Edit("Pressure")->text(), QString("101325"));
        QCOMPARE(Edit("Temperature")->text(), QString());
        QCOMPARE(m_pDock->GetTitleText(), QString("Boundary: <a href='show'>Multiple Selection</a>"));
        QCOMPARE(m_pDock->windowTitle(), QString());

        const int nUndo = m_pSimulation->GetUndoCount();
        QTest::keyClick(Edit("Mach"), Qt::Key_Return);
        Type("Mach", "-Multiple-");
        Type("Temperature", "warm");
        QCOMPARE(m_pSimulation->GetUndoCount(), nUndo);
        QCOMPARE(Parameter(m_nAlone, 1, "Mach"), 0.8);

        Type("Mach", "0.7");
        QCOMPARE(m_pSimulation->GetUndoCount(), nUndo + 1);
        for (qint64 nBlock : {m_nWing, m_nTwin, m_nAlone})
            QCOMPARE(Parameter(nBlock, 1, "Mach"), 0.7);
        QCOMPARE(Parameter(m_nWing, 2, "Mach"), CUnsBlock::NotSet);
        // The value all already hold: no step.
        Type("Mach", "0.70");
        QCOMPARE(m_pSimulation->GetUndoCount(), nUndo + 1);

        QVERIFY(m_pSimulation->Undo());
        QCOMPARE(Parameter(m_nWing, 1, "Mach"), 0.5);
        QCOMPARE(Parameter(m_nTwin, 1, "Mach"), 0.5);
        QCOMPARE(Parameter(m_nAlone, 1, "Mach"), 0.8);

        m_pDock->SlotRefreshAll();
        Type("Pressure", "");
        for (qint64 nBlock : {m_nWing, m_nTwin, m_nAlone})
            QCOMPARE(Block(nBlock)->GetDouble(TirsaBCParameterKey(1, "Pressure"), -7.0), -7.0);
        QCOMPARE(m_pSimulation->GetUndoCount(), nUndo + 1);

        // The title's link lists the names.
        emit Child<QLabel>("m_pTitleT")->linkActivated("show");
        QCOMPARE(m_pPrompt->m_qMessages, QStringList{"I:Selected Items:Selected Boundary Conditions:\nupper\nside"});
    }

    // Type choices: what they write in one step and what they show.
    void typeChoices_data()
    {
        QTest::addColumn<QVector<int>>("qTypes");    // stored types of the picked BCs
        QTest::addColumn<QVector<int>>("qSubTypes"); // stored sub-types
        QTest::addColumn<int>("nShownType");          // combo index before
        QTest::addColumn<int>("nChoice");
        QTest::addColumn<int>("nNewSubType");         // sub-type stored afterwards
        QTest::addColumn<bool>("bPageEnabled");
        QTest::addColumn<bool>("bSubTypeShown");
        QTest::addColumn<bool>("bIsDistanceShown");
        QTest::newRow("unchosen to farfield") << QVector<int>{4} << QVector<int>{0} << -1 << 1 << 1 << true << true
                                              << false;
        QTest::newRow("wall to symmetry keeps sub-type") << QVector<int>{0} << QVector<int>{3} << 0 << 2 << 3 << false
                                                         << false << false;
        QTest::newRow("symmetry to wall, sub-type 1 kept") << QVector<int>{2} << QVector<int>{1} << 2 << 0 << 1 << true
                                                           << true << true;
        QTest::newRow("symmetry to wall resets sub-type") << QVector<int>{2} << QVector<int>{14} << 2 << 0 << 1 << true
                                                          << true << true;
        QTest::newRow("mixed types to 2D") << QVector<int>{0, 2} << QVector<int>{1, 1} << -1 << 3 << 1 << true << false
                                           << false;
    }

    void typeChoices()
    {
        QFETCH(QVector<int>, qTypes);
        QFETCH(QVector<int>, qSubTypes);
        QFETCH(int, nShownType);
        QFETCH(int, nChoice);
        QFETCH(int, nNewSubType);
        QFETCH(bool, bPageEnabled);
        QFETCH(bool, bSubTypeShown);
        QFETCH(bool, bIsDistanceShown);
        QVector<ISelectable*> qFaces;
        for (int n = 0; n < qTypes.size(); ++n) {
            Block(m_nWing)->SetInt(QString("BC.%1.BCType").arg(n + 1), qTypes[n], 0);
            Block(m_nWing)->SetInt(QString("BC.%1.BCSubType").arg(n + 1), qSubTypes[n], 1);
            qFaces << Face(m_nWing, n + 1);
        }
        Pick(qFaces);
        auto* pType = Child<QComboBox>("m_pTypeCB");
        QCOMPARE(pType->currentIndex(), nShownType);
        // A type nobody chose yet, or BCs that differ, leave the page open.
        if (nShownType == -1) {
            QVERIFY(Child("m_pFlowConditionPage")->isEnabled());
            QVERIFY(Child("m_pSubTypeCB")->isHidden());
        }
        const int nUndo = m_pSimulation->GetUndoCount();
        pType->setCurrentIndex(nChoice);
        QCOMPARE(m_pSimulation->GetUndoCount(), nUndo + 1);
        for (int n = 0; n < qTypes.size(); ++n) {
            QCOMPARE(Int(m_nWing, QString("BC.%1.BCType").arg(n + 1), 0), qint64(nChoice));
            QCOMPARE(Int(m_nTwin, QString("BC.%1.BCType").arg(n + 1), 0), qint64(nChoice));
            QCOMPARE(Int(m_nWing, QString("BC.%1.BCSubType").arg(n + 1), 1), qint64(nNewSubType));
        }
        QCOMPARE(Child("m_pFlowConditionPage")->isEnabled(), bPageEnabled);
        QCOMPARE(!Child("m_pSubTypeCB")->isHidden(), bSubTypeShown);
        QCOMPARE(!Child("m_pSubTypeT")->isHidden(), bSubTypeShown);
        QCOMPARE(!Child("m_pIsDistanceCB")->isHidden(), bIsDistanceShown);
        // A refresh agrees with what the choice showed.
        m_pDock->SlotRefreshAll();
        QCOMPARE(pType->currentIndex(), nChoice);
        QCOMPARE(Child("m_pFlowConditionPage")->isEnabled(), bPageEnabled);
        QCOMPARE(!Child("m_pSubTypeCB")->isHidden(), bSubTypeShown);
        QCOMPARE(!Child("m_pIsDistanceCB")->isHidden(), bIsDistanceShown);
        QVERIFY(m_pSimulation->Undo());
        QCOMPARE(Int(m_nWing, "BC.1.BCType", 0), qint64(qTypes[0]));
        QCOMPARE(Int(m_nWing, "BC.1.BCSubType", 1), qint64(qSubTypes[0]));
    }

    // The flow entry picks the rows; its choice is written; IsDistance
    // always writes.
    void flowEntryRows()
    {
        Block(m_nWing)->SetDouble(TirsaBCParameterKey(1, "FlowConditionEntry"), 3, CUnsBlock::NotSet);
        Pick(Face(m_nWing, 1));
        auto* pEntry = Child<QComboBox>("m_pFlowEntryCB");
        QCOMPARE(pEntry->currentText(), QString("U, V, W"));
        QCOMPARE(ShownEntryRows(), (QStringList{"U", "V", "W"}));
        QVERIFY(!Edit("Pressure")->isHidden() && !Edit("TurbIntensity")->isHidden());

        pEntry->setCurrentIndex(1);
        QCOMPARE(Parameter(m_nWing, 1, "FlowConditionEntry"), 1.0);
        QCOMPARE(Parameter(m_nTwin, 1, "FlowConditionEntry"), 1.0);
        QCOMPARE(ShownEntryRows(), (QStringList{"Velocity", "Alpha", "Beta"}));
        pEntry->setCurrentIndex(0);
        QCOMPARE(Block(m_nWing)->GetDouble(TirsaBCParameterKey(1, "FlowConditionEntry"), -7.0), 0.0);

        Pick(Face(m_nWing, 2));
        QCOMPARE(pEntry->currentText(), QString("Mach"));
        QCOMPARE(ShownEntryRows(), (QStringList{"Mach", "Alpha", "Beta"}));
        Child<QComboBox>("m_pIsDistanceCB")->setCurrentIndex(1);
        QCOMPARE(Int(m_nTwin, "BC.2.IsDistance", 2), qint64(1));

        // BCs that differ select no entry and hide every row it decides.
        Pick({Face(m_nWing, 1), Face(m_nWing, 2)});
        QCOMPARE(pEntry->currentIndex(), -1);
        QCOMPARE(Child<QComboBox>("m_pIsDistanceCB")->currentIndex(), -1);
        QCOMPARE(ShownEntryRows(), QStringList());
    }

    // Sub-type 12 opens the mass flow rate, 16 closes Mach, Alpha and Beta,
    // also when the dock comes back to such a BC; a new sub-type drops the
    // stored mass flow rate.
    void subTypeRows()
    {
        for (qint64 nBlock : {m_nWing, m_nTwin}) {
            Block(nBlock)->SetInt("BC.1.BCType", 1, 0);
            Block(nBlock)->SetInt("BC.1.BCSubType", 12, 1);
            Block(nBlock)->SetDouble(TirsaBCParameterKey(1, "MassFlowRate"), 2.5, CUnsBlock::NotSet);
        }
        Block(m_nAlone)->SetInt("BC.1.BCType", 1, 0);
        Block(m_nAlone)->SetInt("BC.1.BCSubType", 16, 1);
        const auto Enabled = [this] {
            QString s;
            for (const QString& sName : {"MassFlowRate", "Mach", "Alpha", "Beta", "Pressure"})
                s += Edit(sName)->isEnabled() ? '1' : '0';
            return s;
        };
        Pick(Face(m_nWing, 1));
        QCOMPARE(Child<QComboBox>("m_pSubTypeCB")->currentText(), QString("Outlet"));
        QCOMPARE(Edit("MassFlowRate")->text(), QString("2.5"));
        QCOMPARE(Enabled(), QString("11111"));
        Pick(Face(m_nAlone, 1));
        QCOMPARE(Edit("MassFlowRate")->text(), QString());
        QCOMPARE(Edit("MassFlowRate")->placeholderText(), QString("Not Set"));
        QCOMPARE(Enabled(), QString("00001"));
        Pick(Face(m_nWing, 1));
        QCOMPARE(Enabled(), QString("11111"));

        Type("MassFlowRate", "3");
        QCOMPARE(Parameter(m_nTwin, 1, "MassFlowRate"), 3.0);
        // "Stagnation-Inlet": one step, the mass flow rate gone everywhere.
        const int nUndo = m_pSimulation->GetUndoCount();
        auto* pSubType = Child<QComboBox>("m_pSubTypeCB");
        pSubType->setCurrentIndex(pSubType->findText("Stagnation-Inlet"));
        QCOMPARE(m_pSimulation->GetUndoCount(), nUndo + 1);
        QCOMPARE(Int(m_nTwin, "BC.1.BCSubType", 1), qint64(16));
        QCOMPARE(Parameter(m_nWing, 1, "MassFlowRate"), CUnsBlock::NotSet);
        QCOMPARE(Parameter(m_nTwin, 1, "MassFlowRate"), CUnsBlock::NotSet);
        QCOMPARE(Enabled(), QString("00001"));
        QVERIFY(m_pSimulation->Undo());
        QCOMPARE(Parameter(m_nTwin, 1, "MassFlowRate"), 3.0);
        QCOMPARE(Int(m_nTwin, "BC.1.BCSubType", 1), qint64(12));
    }

    // Transparency is display state only: a drag moves the spin box alone
    // until release, and nothing reaches the packs or the undo history. A
    // face without a drawable reads as 0.
    void transparency()
    {
        Pick({Face(m_nWing, 1), Face(m_nAlone, 1)});
        auto* pSlider = Child<QSlider>("m_pTransparencySlider");
        auto* pSpin = Child<QSpinBox>("m_pTransparencySpinBox");
        QCOMPARE(pSlider->value(), 0);
        const QByteArray qBefore = Block(m_nWing)->Serialize() + Block(m_nAlone)->Serialize();
        const int nUndo = m_pSimulation->GetUndoCount();
        pSlider->setSliderDown(true);
        pSlider->setValue(40);
        QCOMPARE(pSpin->value(), 40);
        pSlider->setSliderDown(false);
        pSpin->setValue(10);
        QCOMPARE(pSlider->value(), 10);
        QCOMPARE(Block(m_nWing)->Serialize() + Block(m_nAlone)->Serialize(), qBefore);
        QCOMPARE(m_pSimulation->GetUndoCount(), nUndo);
    }

    // The colormap button runs the colormap dialog through the prompt layer.
    void colormap()
    {
        Pick({Face(m_nAlone, 1), Face(m_nWing, 1)});
        QString sDialog;
        m_pPrompt->m_qDialogRunners << [&](QDialog& qDialog) {
            sDialog = qDialog.metaObject()->className();
            return int(QDialog::Rejected);
        };
        QTest::mouseClick(Child<QPushButton>("m_pColormapB"), Qt::LeftButton);
        QCOMPARE(sDialog, QString("CColormapDialog"));
    }

    // Accepting closes other docks; anything but BC faces, or the shown BC
    // again, changes nothing; deleted faces leave; the active simulation
    // decides what shows.
    void dockProtocol()
    {
        CTirsaBCDataDock qOther;
        connect(m_pDock, &CDockWidget::SignalCloseExcept, &qOther, &CDockWidget::SlotCloseExcept);
        qOther.show();
        QSignalSpy qClose(m_pDock, &CDockWidget::SignalCloseExcept);
        Pick({Face(m_nWing, 1), Block(m_nWing)->GetMainSelectable(s_nTirsaBCView)});
        Pick(static_cast<ISelectable*>(nullptr));
        QCOMPARE(qClose.count(), 0);
        QVERIFY(m_pDock->GetSelection().isEmpty());

        Pick(Face(m_nWing, 1));
        QCOMPARE(qClose.count(), 1);
        QVERIFY(!qOther.isVisible());
        QCOMPARE(m_pDock->GetTitleText(), QString("Boundary: upper"));
        // The same BC again does not refresh.
        Block(m_nWing)->SetDouble(TirsaBCParameterKey(1, "Mach"), 0.3, CUnsBlock::NotSet);
        Pick(Face(m_nWing, 1));
        QCOMPARE(Edit("Mach")->text(), QString());
        QCOMPARE(qClose.count(), 2);

        // A second Tirsa simulation with its own selection.
        auto* pSecond = new CTirsaSimulation;
        const qint64 nSecond = Manager()->AddSimulation(pSecond, s_nTirsaBCView);
        const qint64 nFin = NewBlock(pSecond, "fin", {"root"});
        Pick(dynamic_cast<CUnsBlock*>(pSecond->FindItem(nFin, -1))->GetBCSelectables(s_nTirsaBCView, 1).value(0));
        QCOMPARE(m_pDock->GetTitleText(), QString("Boundary: root"));
        m_pDock->SetItem(s_nTirsaBCView, m_nSimulationId);
        QCOMPARE(m_pDock->GetTitleText(), QString("Boundary: upper"));
        QCOMPARE(Edit("Mach")->text(), QString("0.3"));
        m_pDock->SetItem(s_nTirsaBCView, nSecond);
        QCOMPARE(m_pDock->GetTitleText(), QString("Boundary: root"));
        Manager()->DiscardSimulation(nSecond);
        FlushTirsaBCDeletes();

        // Deleting the only saved BC of the shown simulation empties the dock.
        m_pDock->SetItem(s_nTirsaBCView, m_nSimulationId);
        for (ISelectable* p : Block(m_nWing)->GetBCSelectables(-1, 1))
            CSelectableManager::Instance()->UnregisterSelectable(p, true);
        FlushTirsaBCDeletes();
        QVERIFY(m_pDock->GetSelection().isEmpty());
        QCOMPARE(m_pDock->GetTitleText(), QString("Boundary: Not Selected"));
        QVERIFY(!Child("m_pTypeCB")->isEnabled());
        QVERIFY(m_pDock->isVisible());

        // Another module's simulation closes the dock and drops the
        // selections; double-clicks wait for a Tirsa simulation again.
        auto* pOther = new CTestSimulation(0);
        const qint64 nOther = Manager()->AddSimulation(pOther, s_nTirsaBCView);
        Pick(Face(m_nWing, 2));
        m_pDock->SetItem(s_nTirsaBCView, nOther);
        QVERIFY(!m_pDock->isVisible());
        QVERIFY(!m_pDock->IsEditable());
        Pick(Face(m_nWing, 2));
        QVERIFY(!m_pDock->isVisible());
        m_pDock->SetItem(s_nTirsaBCView, m_nSimulationId);
        QVERIFY(m_pDock->IsEditable());
        QCOMPARE(m_pDock->GetSimulationId(), qint64(-1));
        QCOMPARE(m_pDock->GetTitleText(), QString("Boundary: Not Selected"));
        Manager()->DiscardSimulation(nOther);
    }

    // A BC index the block no longer has, or a block gone while shown,
    // empties the dock or writes only where the BC still is; no action is
    // left open.
    void vanishingBCs()
    {
        Pick(Face(m_nAlone, 1));
        Block(m_nAlone)->RemovePack("BC.1");
        m_pDock->SlotRefreshAll();
        QCOMPARE(m_pDock->GetTitleText(), QString("Boundary: Not Selected"));
        QVERIFY(!Child("m_pTypeCB")->isEnabled());
        Type("Mach", "0.4");
        QCOMPARE(Block(m_nAlone)->GetPackKeyIds("BC"), QVector<qint64>());

        // Several BCs, one of them on a block removed without telling the
        // dock: edits reach the rest.
        Pick({Face(m_nWing, 2), Face(m_nTwin, 1)});
        disconnect(CSelectableManager::Instance(), nullptr, m_pDock, nullptr);
        const int nUndo = m_pSimulation->GetUndoCount();
        m_pSimulation->RemoveItem(m_nTwin, -1);
        FlushTirsaBCDeletes();
        m_pDock->SlotRefreshAll();
        Type("Mach", "0.9");
        QCOMPARE(Parameter(m_nWing, 2, "Mach"), 0.9);
        QCOMPARE(Parameter(m_nWing, 1, "Mach"), CUnsBlock::NotSet);
        QCOMPARE(m_pSimulation->GetUndoCount(), nUndo + 1);
        Child<QComboBox>("m_pTypeCB")->setCurrentIndex(1);
        QCOMPARE(Int(m_nWing, "BC.2.BCType", 0), qint64(1));
        QVERIFY(!m_pSimulation->IsActionOpen());

        // The one shown BC's block is gone: the dock turns empty.
        m_pDock->SlotSelectableDoubleClicked(Face(m_nWing, 1));
        m_pSimulation->RemoveItem(m_nWing, -1);
        FlushTirsaBCDeletes();
        m_pDock->SlotRefreshAll();
        QCOMPARE(m_pDock->GetTitleText(), QString("Boundary: Not Selected"));
        Type("Mach", "0.1");
        Child<QComboBox>("m_pIsDistanceCB")->setCurrentIndex(0);
        QVERIFY(!m_pSimulation->IsActionOpen());
    }
};

QTEST_MAIN(TestTirsaBCDataDock)
#include "tst_tirsabcdatadock.moc"

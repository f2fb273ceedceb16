// The Grusk boundary-condition dock driven like a user: common and mixed
// values of several BCs, type and sub-type changes with the parameters they
// unset on the chosen BCs and on linked blocks (one undo step each), typed
// parameters, transparency, the title, deleted faces and the switch to
// another module's simulation.
#include "docks/lineedit.h"
#include "modules/grusk/gruskbcdatadock.h"
#include "modules/grusk/gruskbcselectable.h"
#include "modules/grusk/grusksimulation.h"
#include "modules/grusk/gruskunsblock.h"
#include "render/drawable/drawable.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/simulationmanager.h"
#include "support/scriptedprompt.h"
#include "support/testsimulation.h"

#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>
#include <QToolBox>
#include <QtTest>

namespace {

// The simulation is added under this view and Face() searches the same one, so both have to use
// this constant.
const qint64 s_nBCDockView = 1;
// Each name is used twice: as the end of a data key, "BC.1.Parameter.Qs", and inside a field's
// object name, "m_pQsE". The order counts too, because the helpers below collect names in this
// order and the expected lists are compared element by element.
const QStringList s_qBCDockNames{"Pressure", "Temperature", "Robin_A", "Robin_G", "Qs",    "RadEq", "TInf",
                                 "Conv",     "Hr",          "Lambda",  "NodeX",   "NodeY", "NodeZ"};

// A block whose blocks all share one link signature, so that linked blocks
// of the simulation form one group.
class CLinkableGruskBlock : public CGruskUnsBlock
{
public:
    QByteArray GetLinkSignature() const override { return "bc-dock-test"; }
};

class CLinkableGruskSimulation : public CGruskSimulation
{
public:
    // Only type 0, the type NewBlock() asks for, is replaced; other types keep the base class's
    // items.
    CItem* NewItem(qint64 nType) const override
    {
        return nType == 0 ? new CLinkableGruskBlock : CGruskSimulation::NewItem(nType);
    }
};

// ParameterKey(1, "Pressure") gives "BC.1.Parameter.Pressure". BC indices start at 1, in the order
// of the AddBC() calls.
QString ParameterKey(qint64 nIndex, const QString& sName)
{
    return QString("BC.%1.Parameter.%2").arg(nIndex).arg(sName);
}

// Objects released with deleteLater() are destroyed only when their deferred-delete event is
// handled. No event loop runs between the steps of a test, so the events are sent by hand; the
// null receiver means those of all objects.
void FlushBCDockDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestGruskBCDataDock : public QObject
{
    Q_OBJECT

    CScriptedPrompt* m_pPrompt = nullptr;
    // Handed to the manager in init() and ended by its id through DiscardSimulation(), so the
    // tests do not delete it themselves.
    CGruskSimulation* m_pSimulation = nullptr;
    qint64 m_nSimulationId = -1;
    CGruskBCDataDock* m_pDock = nullptr;

    CSimulationManager* Manager() const { return CSimulationManager::Instance(); }

    // Creates an item of type 0 in the current simulation and finds it again by the returned id.
    // The name goes into column 0.
    CGruskUnsBlock* NewBlock(const QString& sName)
    {
        const qint64 nId = m_pSimulation->CreateItem(0, 0, true, -1, -1, 0);
        auto* pBlock = dynamic_cast<CGruskUnsBlock*>(m_pSimulation->FindItem(nId, -1));
        pBlock->SetText(0, sName);
        return pBlock;
    }

    // The first face of the BC in the test's view. value(0) yields null instead of reading out of
    // range when the BC has no face, as after RemoveBCSelectables().
    ISelectable* Face(const CGruskUnsBlock* pBlock, qint64 nIndex) const
    {
        return pBlock->FindBCSelectables(s_nBCDockView, nIndex).value(0);
    }

    // Enters through the slot for double-clicked faces. A pick replaces the earlier selection
    // instead of adding to it.
    void Pick(const QVector<ISelectable*>& qFaces) { m_pDock->SlotSelectableDoubleClicked(qFaces); }

    // Finds a child by type and object name. The result is null if either differs, and callers use
    // it unchecked, so a renamed widget has to be renamed here as well.
    template <class T> T* Child(const char* szName) const { return m_pDock->findChild<T*>(szName); }
    CLineEdit* Edit(const QString& sName) const { return m_pDock->findChild<CLineEdit*>("m_p" + sName + "E"); }

    // The names of the enabled parameter fields.
    QStringList EnabledFields() const
    {
        QStringList q;
        for (const QString& sName : s_qBCDockNames)
            if (Edit(sName)->isEnabled())
                q << sName;
        return q;
    }

    // The names of the parameters stored for the BC.
    QStringList StoredParameters(const CGruskUnsBlock* pBlock, qint64 nIndex) const
    {
        // A parameter counts as stored when its value differs from NotSet, whether or not the dock
        // shows it as enabled.
        QStringList q;
        for (const QString& sName : s_qBCDockNames)
            if (pBlock->GetBCParameter(nIndex, sName) != CUnsBlock::NotSet)
                q << sName;
        return q;
    }

    // Stores 1 for "Pressure" up to 13 for "NodeZ", so that each parameter is set beforehand and
    // one missing later was unset by the step under test.
    void SetAllParameters(CGruskUnsBlock* pBlock, qint64 nIndex)
    {
        for (int n = 0; n < s_qBCDockNames.size(); ++n)
            pBlock->SetDouble(ParameterKey(nIndex, s_qBCDockNames[n]), n + 1, CUnsBlock::NotSet);
    }

    // Types a text into a field and ends the editing as Return does.
    void Type(const QString& sName, const QString& sText)
    {
        // Selecting everything first makes the typed keys replace the old text. An empty text
        // would send no keys at all, hence the Delete key for that case.
        CLineEdit* pEdit = Edit(sName);
        pEdit->selectAll();
        if (sText.isEmpty())
            QTest::keyClick(pEdit, Qt::Key_Delete);
        else
            QTest::keyClicks(pEdit, sText);
        // Calls the dock's slot by its name, for example "on_m_pPressureE_editingFinished", so the
        // outcome does not depend on which widget has the focus. A misspelt name would not stop
        // the test here: the call would just not take place.
        QMetaObject::invokeMethod(m_pDock, QString("on_m_p%1E_editingFinished").arg(sName).toLatin1().constData());
    }

private slots:
    // Runs before each test function, so every test starts with a new prompt, simulation and dock,
    // and with nothing selected.
    void init()
    {
        m_pPrompt = new CScriptedPrompt;
        m_pSimulation = new CLinkableGruskSimulation;
        m_nSimulationId = Manager()->AddSimulation(m_pSimulation, s_nBCDockView);
        m_pDock = new CGruskBCDataDock;
        // Wired as the main window wires an item dock.
        QVERIFY(connect(CSelectableManager::Instance(), SIGNAL(SignalSelectableDeleted(ISelectable*)), m_pDock,
                        SLOT(SlotSelectableDeleted(ISelectable*))));
    }

    void cleanup()
    {
        // The dock goes first, and its connection with it, so faces deleted with the simulation no
        // longer reach its slot. Deferred deletes are flushed while the prompt still exists.
        delete m_pDock;
        Manager()->DiscardSimulation(m_nSimulationId);
        FlushBCDockDeletes();
        delete m_pPrompt;
    }

    void emptyDock()
    {
        QCOMPARE(m_pDock->objectName(), QString("CGruskBCDataDock"));
        QCOMPARE(m_pDock->windowTitle(), QString("Boundary: SYM"));
        QCOMPARE(Child<QComboBox>("m_pTypeCB")->count(), 4);
        QCOMPARE(Child<QComboBox>("m_pTypeCB")->itemText(3), QString("2D"));
        QCOMPARE(Edit("NodeZ")->placeholderText(), QString("Not Set"));
        QCOMPARE(Child<QLabel>("m_pNodeYT_2")->text(), QString("Boundary Node Displacement [Node Z]"));
        // With nothing selected the type is 4, one past the combo box's last index of 3, and
        // parameters read as NotSet.
        QCOMPARE(m_pDock->GetSelectedBCType(), 4);
        QCOMPARE(m_pDock->GetSelectedBCParameter("Pressure"), CUnsBlock::NotSet);
    }

    // Two BCs of different types, then two walls with different pressures
    // and the same temperature.
    void commonAndMixedValues()
    {
        CGruskUnsBlock* pBlock = NewBlock("wing");
        pBlock->AddBC("upper", 0, true);
        pBlock->AddBC("axis", 1, true);
        pBlock->AddBC("lower", 0, true);
        // BC 1 is of type 0 and BC 2 of type 1. With no common type the combo box shows no entry
        // (-1), the sub-type is hidden and the parameter page is disabled.
        Pick({Face(pBlock, 1), Face(pBlock, 2)});
        QVERIFY(m_pDock->isVisible());
        QCOMPARE(Child<QComboBox>("m_pTypeCB")->currentIndex(), -1);
        QVERIFY(Child<QComboBox>("m_pSubTypeCB")->isHidden());
        QVERIFY(!Child<QWidget>("m_pFlowConditionPage")->isEnabled());
        QCOMPARE(m_pDock->GetTitleText(), QString("Boundary: <a href='show'>Multiple Selection</a>"));
        QCOMPARE(m_pDock->windowTitle(), QString());

        pBlock->SetDouble(ParameterKey(1, "Pressure"), 1, CUnsBlock::NotSet);
        pBlock->SetDouble(ParameterKey(3, "Pressure"), 2, CUnsBlock::NotSet);
        pBlock->SetDouble(ParameterKey(1, "Temperature"), 1234567, CUnsBlock::NotSet);
        pBlock->SetDouble(ParameterKey(3, "Temperature"), 1234567, CUnsBlock::NotSet);
        // Both BCs now have type 0. Pressures of 1 and 2 give "-Multiple-", while the equal
        // temperatures appear with six significant digits: 1234567 as "1.23457e+06". "Qs" is
        // stored for neither, so its field stays empty.
        Pick({Face(pBlock, 1), Face(pBlock, 3)});
        QCOMPARE(Child<QComboBox>("m_pTypeCB")->currentText(), QString("Wall"));
        QCOMPARE(Child<QComboBox>("m_pSubTypeCB")->currentText(), QString("Temperature"));
        QCOMPARE(Edit("Pressure")->text(), QString("-Multiple-"));
        QCOMPARE(Edit("Temperature")->text(), QString("1.23457e+06"));
        QCOMPARE(Edit("Qs")->text(), QString());
        QCOMPARE(EnabledFields(), (QStringList{"Pressure", "Temperature", "NodeX", "NodeY", "NodeZ"}));

        // "-Multiple-" left in the field, or re-entered, never reaches the data.
        const int nUndo = m_pSimulation->GetUndoCount();
        Type("Pressure", "-Multiple-");
        QCOMPARE(pBlock->GetBCParameter(1, "Pressure"), 1.0);
        QCOMPARE(pBlock->GetBCParameter(3, "Pressure"), 2.0);
        QCOMPARE(m_pSimulation->GetUndoCount(), nUndo);

        // The link of the title lists the names.
        emit Child<QLabel>("m_pTitleT")->linkActivated("show");
        QCOMPARE(m_pPrompt->m_qMessages,
                 QStringList{"I:Selected Items:Selected Boundary Conditions:\nupper\nlower"});
    }

    void typedParameters()
    {
        CGruskUnsBlock* pBlock = NewBlock("wing");
        pBlock->AddBC("a", 0, true);
        pBlock->AddBC("b", 0, true);
        // Only BC 1 gets a temperature, with more digits than the field can show; the last part of
        // the test relies on that.
        pBlock->SetDouble(ParameterKey(1, "Temperature"), 1.23456789, CUnsBlock::NotSet);
        Pick({Face(pBlock, 1), Face(pBlock, 2)});
        int nUndo = m_pSimulation->GetUndoCount();

        Type("Pressure", "2.5");
        QCOMPARE(pBlock->GetBCParameter(1, "Pressure"), 2.5);
        QCOMPARE(pBlock->GetBCParameter(2, "Pressure"), 2.5);
        // The expected count grows with each edit that changes data. This edit writes two BCs but
        // adds a single step.
        QCOMPARE(m_pSimulation->GetUndoCount(), ++nUndo);
        // The value both already have: no undo step.
        Type("Pressure", "2.50");
        // "2.50" is compared as a number, not as text, and equals the stored 2.5.
        QCOMPARE(m_pSimulation->GetUndoCount(), nUndo);
        // Not a number: nothing; empty: not set, the entries are gone.
        Type("Pressure", "abc");
        QCOMPARE(pBlock->GetBCParameter(1, "Pressure"), 2.5);
        QCOMPARE(m_pSimulation->GetUndoCount(), nUndo);
        Type("Pressure", "");
        // The default of -7 comes back only if the key has no entry, so this tells a removed entry
        // from one that holds the NotSet value.
        QCOMPARE(pBlock->GetDouble(ParameterKey(1, "Pressure"), -7.0), -7.0);
        QCOMPARE(pBlock->GetDouble(ParameterKey(2, "Pressure"), -7.0), -7.0);
        QCOMPARE(m_pSimulation->GetUndoCount(), ++nUndo);

        // Focus passing through a field does not round the stored value.
        Pick({Face(pBlock, 1)});
        // The field shows fewer digits than are stored. Were the shown text written back,
        // 1.23456789 would become 1.23457, so ending the edit without typing must leave the data
        // alone.
        QCOMPARE(Edit("Temperature")->text(), QString("1.23457"));
        QMetaObject::invokeMethod(m_pDock, "on_m_pTemperatureE_editingFinished");
        QCOMPARE(pBlock->GetBCParameter(1, "Temperature"), 1.23456789);
        QCOMPARE(m_pDock->GetTitleText(), QString("Boundary: a"));
    }

    // "Axis" unsets all parameters of the chosen BCs and of the blocks
    // linked with theirs; one undo brings type and parameters back.
    void axisOnLinkedBlocks()
    {
        CGruskUnsBlock* pWing = NewBlock("wing");
        CGruskUnsBlock* pTwin = NewBlock("twin");
        CGruskUnsBlock* pAlone = NewBlock("alone");
        // All three blocks start out alike and share the link signature; only the SetLinked()
        // calls below set "wing" and "twin" apart from "alone".
        for (CGruskUnsBlock* pBlock : {pWing, pTwin, pAlone}) {
            pBlock->AddBC("side", 0, true);
            SetAllParameters(pBlock, 1);
        }
        pWing->SetLinked(true);
        pTwin->SetLinked(true);
        Pick({Face(pWing, 1)});
        // Taken after the set-up, so only the dock's own change is counted.
        const int nUndo = m_pSimulation->GetUndoCount();

        // Only the face on "wing" is picked, so a change on "twin" can come from nothing but the
        // link.
        Child<QComboBox>("m_pTypeCB")->setCurrentIndex(1);
        for (CGruskUnsBlock* pBlock : {pWing, pTwin}) {
            QCOMPARE(pBlock->GetInt("BC.1.BCType", 0), qint64(1));
            QCOMPARE(StoredParameters(pBlock, 1), QStringList());
        }
        // A matching signature is not enough: the block that was not linked keeps its type and all
        // 13 values.
        QCOMPARE(pAlone->GetInt("BC.1.BCType", 0), qint64(0));
        QCOMPARE(StoredParameters(pAlone, 1), s_qBCDockNames);
        QCOMPARE(m_pSimulation->GetUndoCount(), nUndo + 1);
        QVERIFY(!Child<QWidget>("m_pFlowConditionPage")->isEnabled());
        QVERIFY(Child<QComboBox>("m_pSubTypeCB")->isHidden());

        QVERIFY(m_pSimulation->Undo());
        for (qint64 nId : {pWing->GetId(), pTwin->GetId()}) {
            auto* pBlock = dynamic_cast<CGruskUnsBlock*>(m_pSimulation->FindItem(nId, -1));
            QCOMPARE(pBlock->GetInt("BC.1.BCType", 0), qint64(0));
            QCOMPARE(StoredParameters(pBlock, 1), s_qBCDockNames);
        }
    }

    // What a type or sub-type choice leaves enabled and stored, each in one
    // undo step.
    void typeAndSubTypeRules_data()
    {
        // nType and nSubType are the starting state, sCombo and nChoice the box and the index
        // chosen in it, and the next two the state expected afterwards. qEnabled lists the
        // parameters that must be both enabled and stored.
        QTest::addColumn<int>("nType");
        QTest::addColumn<int>("nSubType");
        QTest::addColumn<QString>("sCombo");
        QTest::addColumn<int>("nChoice");
        QTest::addColumn<int>("nNewType");
        QTest::addColumn<int>("nNewSubType");
        QTest::addColumn<QStringList>("qEnabled");
        const QStringList qNodes{"NodeX", "NodeY", "NodeZ"};
        // A type index is stored as it is, while sub-types are stored from 1: index 3 of the
        // sub-type box gives 4. A change of type sets the sub-type to 1.
        QTest::newRow("symmetry to wall") << 2 << 1 << "m_pTypeCB" << 0 << 0 << 1
                                          << (QStringList{"Pressure", "Temperature"} + qNodes);
        // The same choice from sub-type 3 shows that the old sub-type is not carried over to the
        // new type.
        QTest::newRow("symmetry holding sub-type 3 to wall") << 2 << 3 << "m_pTypeCB" << 0 << 0 << 1
                                                    << (QStringList{"Pressure", "Temperature"} + qNodes);
        QTest::newRow("convection to robin") << 0 << 3 << "m_pSubTypeCB" << 3 << 0 << 4
                                             << (QStringList{"Robin_A", "Robin_G"} + qNodes);
        QTest::newRow("temperature to heat flux") << 0 << 1 << "m_pSubTypeCB" << 1 << 0 << 2
                                                  << (QStringList{"Pressure", "Qs"} + qNodes);
        // Type 3 leaves only the three node fields; pressure and temperature are unset although
        // the sub-type stays 1.
        QTest::newRow("wall to 2D") << 0 << 1 << "m_pTypeCB" << 3 << 3 << 1 << qNodes;
    }

    void typeAndSubTypeRules()
    {
        QFETCH(int, nType);
        QFETCH(int, nSubType);
        QFETCH(QString, sCombo);
        QFETCH(int, nChoice);
        QFETCH(int, nNewType);
        QFETCH(int, nNewSubType);
        QFETCH(QStringList, qEnabled);
        CGruskUnsBlock* pBlock = NewBlock("wing");
        pBlock->AddBC("side", nType, true);
        // AddBC() is given only the type, so the sub-type is written separately, before the pick,
        // for the dock to read both.
        pBlock->SetInt("BC.1.BCSubType", nSubType, 1);
        SetAllParameters(pBlock, 1);
        Pick({Face(pBlock, 1)});
        const int nUndo = m_pSimulation->GetUndoCount();

        m_pDock->findChild<QComboBox*>(sCombo)->setCurrentIndex(nChoice);
        QCOMPARE(pBlock->GetInt("BC.1.BCType", 0), qint64(nNewType));
        QCOMPARE(pBlock->GetInt("BC.1.BCSubType", 1), qint64(nNewSubType));
        QCOMPARE(EnabledFields(), qEnabled);
        // The same list is expected for fields and data: a parameter whose field is disabled is
        // also unset, and one that stays enabled keeps its value.
        QCOMPARE(StoredParameters(pBlock, 1), qEnabled);
        QCOMPARE(m_pSimulation->GetUndoCount(), nUndo + 1);
        QVERIFY(Child<QWidget>("m_pFlowConditionPage")->isEnabled());

        // A refresh shows the same fields.
        m_pDock->SlotRefreshAll();
        // A refresh fills the fields from the data again. It must neither enable others nor write
        // anything back.
        QCOMPARE(EnabledFields(), qEnabled);
        QCOMPARE(StoredParameters(pBlock, 1), qEnabled);
    }

    // A drag applies once, on release; the spin box at once. 30 % is an
    // opacity of 0.7 on every chosen face.
    void transparency()
    {
        CGruskUnsBlock* pBlock = NewBlock("wing");
        pBlock->AddBC("a", 0, true);
        pBlock->AddBC("b", 0, true);
        pBlock->AddBC("c", 0, true);
        Pick({Face(pBlock, 1), Face(pBlock, 2)});
        // Looks the face up anew on each call and reads the opacity of its first drawable.
        auto Alpha = [&](qint64 nIndex) { return Face(pBlock, nIndex)->GetDrawables(false).first()->GetAlpha(); };
        auto* pSlider = Child<QSlider>("m_pTransparencySlider");
        auto* pSpin = Child<QSpinBox>("m_pTransparencySpinBox");
        QCOMPARE(pSlider->value(), 0);

        // While the slider counts as held down, value changes move the spin box to 30 but leave
        // the faces at 1.0.
        pSlider->setSliderDown(true);
        pSlider->setValue(10);
        pSlider->setValue(30);
        QCOMPARE(Alpha(1), 1.0);
        QCOMPARE(pSpin->value(), 30);
        // The release applies the last value: 30 gives 1 - 0.30 = 0.7 on BCs 1 and 2. BC 3 was not
        // picked and stays opaque.
        pSlider->setSliderDown(false);
        QCOMPARE(Alpha(1), 0.7);
        QCOMPARE(Alpha(2), 0.7);
        QCOMPARE(Alpha(3), 1.0);

        // The spin box has no held state, so 55 takes effect at once: 1 - 0.55 = 0.45.
        pSpin->setValue(55);
        QCOMPARE(Alpha(2), 0.45);
        // A refresh reads the faces' opacity back.
        pSlider->setValue(0);
        // SetAlpha() takes the opacity in percent, so 75 must come back as a transparency of 25 in
        // both controls.
        Face(pBlock, 1)->SetAlpha(75, false);
        m_pDock->SlotRefreshAll();
        QCOMPARE(pSlider->value(), 25);
        QCOMPARE(pSpin->value(), 25);
    }

    // Deleted faces leave the dock; a dock left without a BC writes nothing.
    void deletedFaces()
    {
        CGruskUnsBlock* pBlock = NewBlock("wing");
        pBlock->AddBC("upper", 0, true);
        pBlock->AddBC("lower", 0, true);
        // A second simulation in the same view, of a class that is not Grusk's, for the dock to be
        // switched to further down.
        CTestSimulation* pOther = new CTestSimulation(0);
        const qint64 nOther = Manager()->AddSimulation(pOther, s_nBCDockView);
        Pick({Face(pBlock, 1), Face(pBlock, 2)});

        // A face of a BC the dock does not hold changes nothing.
        pBlock->AddBC("third", 0, true);
        pBlock->RemoveBCSelectables(-1, 3);
        QCOMPARE(m_pDock->GetSelection().size(), 2);

        pBlock->RemoveBCSelectables(-1, 1);
        FlushBCDockDeletes();
        // The selection is kept as pairs of block id and BC index, so what is left is the pair for
        // BC 2.
        QCOMPARE(m_pDock->GetSelection(), (QList<CGruskBCDataDock::BCPair>{{int(pBlock->GetId()), 2}}));
        QCOMPARE(m_pDock->GetTitleText(), QString("Boundary: lower"));

        pBlock->RemoveBCSelectables(-1, 2);
        FlushBCDockDeletes();
        QVERIFY(m_pDock->GetSelection().isEmpty());
        QCOMPARE(m_pDock->GetTitleText(), QString("Boundary: Not Selected"));
        QVERIFY(!Child<QComboBox>("m_pTypeCB")->isEnabled());
        // The serialized block is compared as a whole, so a write to any serialized value would
        // show. Setting an index from code works on a disabled combo box too, so the dock itself
        // has to ignore the change.
        const QByteArray qBefore = pBlock->Serialize();
        Child<QComboBox>("m_pTypeCB")->setCurrentIndex(1);
        Type("Pressure", "5");
        QCOMPARE(pBlock->Serialize(), qBefore);

        // Another module's simulation closes the dock and drops the
        // selections; double-clicks wait for a Grusk simulation.
        pBlock->CreateBCSelectable(-1, 1);
        // The face of BC 1 was removed above, so it had to be created again before it can be
        // picked.
        Pick({Face(pBlock, 1)});
        m_pDock->SetItem(s_nBCDockView, nOther);
        QVERIFY(!m_pDock->isVisible());
        QVERIFY(!m_pDock->IsEditable());
        // Created after the successful pick, so it counts only signals from the pick that has to
        // be ignored.
        QSignalSpy qClose(m_pDock, &CDockWidget::SignalCloseExcept);
        Pick({Face(pBlock, 1)});
        QCOMPARE(qClose.count(), 0);
        QVERIFY(!m_pDock->isVisible());
        m_pDock->SetItem(s_nBCDockView, m_nSimulationId);
        QVERIFY(m_pDock->IsEditable());
        // Returning to the Grusk simulation makes the dock editable but does not restore the
        // selection; the simulation id stays -1 until the next pick.
        QCOMPARE(m_pDock->GetSimulationId(), qint64(-1));
        Pick({Face(pBlock, 1)});
        QCOMPARE(m_pDock->GetSimulationId(), m_nSimulationId);
        Manager()->DiscardSimulation(nOther);
    }

    // A list that holds anything but BC faces is dropped whole.
    void onlyFacesAreTaken()
    {
        CGruskUnsBlock* pBlock = NewBlock("wing");
        pBlock->AddBC("upper", 0, true);
        QSignalSpy qClose(m_pDock, &CDockWidget::SignalCloseExcept);
        // A valid face next to the block's own selectable, that selectable alone, and a null
        // entry: none may select anything or emit the signal.
        Pick({Face(pBlock, 1), pBlock->GetMainSelectable(s_nBCDockView)});
        Pick({pBlock->GetMainSelectable(s_nBCDockView)});
        Pick({nullptr});
        QVERIFY(m_pDock->GetSelection().isEmpty());
        QCOMPARE(qClose.count(), 0);
        // The overload for a single face. One accepted pick emits the signal once, which also
        // shows that the spy was able to see it.
        m_pDock->SlotSelectableDoubleClicked(Face(pBlock, 1));
        QCOMPARE(qClose.count(), 1);
        QCOMPARE(m_pDock->GetSelection().size(), 1);
    }
};

QTEST_MAIN(TestGruskBCDataDock)
#include "tst_gruskbcdatadock.moc"

// The display-setting commands of the main window on the selection of the
// active simulation in the active view: the selection procedure with its
// undo steps, rainbow colours, transparency from the tool bar and from its
// dialog, the threshold fields, mirror copies, variables by name and by the
// Browse buttons, colours, line thickness and the preferences step.
#include "core/preferences.h"
#include "docks/multiplehandleslider.h"
#include "docks/sliderwithvalue.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/transparencydialog.h"
#include "render/colormap/colormap.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/simulationmanager.h"
#include "solution/variable.h"
#include "solution/variabledialog.h"
#include "solution/variablemanager.h"
#include "support/displaysimulation.h"
#include "support/scriptedprompt.h"
#include "support/startupmain.h"
#include "support/testmodule.h"
#include "support/testselectable.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QWidgetAction>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

const qint64 View = 1; // the window's first 3-D view

// Counts the redraws of the window's views.
class CCountingWindow : public CMainWindow
{
public:
    void RedrawViewers(qint64 nViewId, bool bImmediate, bool bRefreshDocks) override
    {
        m_qRedraws << nViewId;
        m_nImmediate += bImmediate ? 1 : 0;
        if (m_fOnRedraw)
            m_fOnRedraw(bRefreshDocks);
        CMainWindow::RedrawViewers(nViewId, bImmediate, bRefreshDocks);
    }
    QVector<qint64> m_qRedraws;
    int m_nImmediate = 0;
    // Called at each redraw, with whether the docks are refreshed.
    std::function<void(bool)> m_fOnRedraw;
};

// A vector variable: three components in one.
class CVectorTestVariable : public IVariable
{
public:
    explicit CVectorTestVariable(qint64 nOwner) : IVariable(nOwner, true) { m_nValueType = 1; }
};

// The state a command changes, read from a drawable.
int Probe(const IDrawable* p, const QString& sKey)
{
    if (sKey == "visible")
        return p->IsVisible();
    if (sKey == "nodes")
        return p->IsNodeVisible();
    if (sKey == "holes")
        return p->IsShowHoles();
    if (sKey == "geometric")
        return p->IsGeometricColor();
    if (sKey == "type")
        return p->GetDisplayType();
    if (sKey == "threshold")
        return p->IsThresholdEnable();
    return -1;
}

} // namespace

class TestDisplayCommands : public QObject
{
    Q_OBJECT

    QTemporaryDir m_qConfig;
    CTestModule* m_pModule = nullptr;
    std::unique_ptr<CCountingWindow> m_pWindow;
    CDisplaySimulation* m_pSimulation = nullptr;
    qint64 m_nSimulationId = -1;
    QHash<ISelectable*, ISelectable*> m_qChildren;

    // A selectable of the active simulation with one drawable; with bChild
    // an attached child with a drawable of its own.
    CTestSelectable* Make(qint64 nMask = 1, bool bChild = false)
    {
        auto* p = new CTestSelectable(nMask, m_nSimulationId, View);
        p->AddTestDrawable();
        if (bChild) {
            auto* pChild = new CTestSelectable(nMask, m_nSimulationId, View);
            pChild->AddTestDrawable();
            p->AddChild(pChild, true);
            m_qChildren.insert(p, pChild);
        }
        return p;
    }
    static IDrawable* Own(ISelectable* p) { return p->GetDrawables(false).first(); }
    // The drawable of the attached child, which only "Apply to children" reaches.
    IDrawable* ChildOf(ISelectable* p) const { return m_qChildren.value(p)->GetDrawables(false).first(); }
    void Select(const QList<ISelectable*>& q) { CSelectableManager::Instance()->SetSelection(View, m_nSimulationId, q); }
    QLineEdit* Edit(const char* szName) const { return m_pWindow->findChild<QLineEdit*>(szName); }
    CRangeSlider* ThresholdSlider() const { return m_pWindow->findChild<CRangeSlider*>("m_pThresholdSlider"); }
    void SetChildrenFlag(bool b) { m_pWindow->GetAction("Apply to children")->setChecked(b); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_qConfig.isValid());
        qputenv("XDG_CONFIG_HOME", m_qConfig.path().toUtf8());
        m_pModule = new CTestModule(0, "Kovra", true, false);
        m_pModule->m_nToggleMask = 1 | 2;
        CModuleInterface::GetModuleList() << m_pModule;
    }

    void init()
    {
        QSettings(QSettings::UserScope, "Tamrel", "Orvik").clear();
        CPreferences::Instance() = CPreferences();
        m_pWindow = std::make_unique<CCountingWindow>();
        m_pSimulation = new CDisplaySimulation;
        m_nSimulationId = CSimulationManager::Instance()->AddSimulation(m_pSimulation, View);
        CSimulationManager::Instance()->SetActiveSimulationId(View, m_nSimulationId);
        m_pWindow->SlotActiveSimulationChanged();
        m_pWindow->m_qRedraws.clear();
    }

    void cleanup()
    {
        CTransparencyDialog::SetRunHook({});
        m_qChildren.clear();
        m_pWindow.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(CSimulationManager::Instance()->GetSimulationIds().isEmpty());
    }

    void selectionProcedure_data()
    {
        QTest::addColumn<QString>("sSlot");
        QTest::addColumn<QString>("sKey");
        QTest::addColumn<int>("nExpected");
        QTest::newRow("Hide") << "SlotHide" << "visible" << 0;
        QTest::newRow("Show Nodes") << "SlotShowNodes" << "nodes" << 1;
        QTest::newRow("Hide Holes") << "SlotHideHoles" << "holes" << 0;
        QTest::newRow("Scalar") << "SlotScalarColor" << "geometric" << 0;
        QTest::newRow("Wireframe") << "SlotWireframeDisplay" << "type" << 1;
        QTest::newRow("Shaded") << "SlotShadedDisplay" << "type" << 2;
        QTest::newRow("Shaded & Wireframe") << "SlotShadedWireframeDisplay" << "type" << 3;
        QTest::newRow("Nodes") << "SlotNodeDisplay" << "type" << 5;
        QTest::newRow("Threshold on") << "SlotThresholdEnable" << "threshold" << 1;
    }

    void selectionProcedure()
    {
        QFETCH(QString, sSlot);
        QFETCH(QString, sKey);
        QFETCH(int, nExpected);
        auto fRun = [&] {
            if (sSlot == "SlotThresholdEnable")
                return QMetaObject::invokeMethod(m_pWindow.get(), qPrintable(sSlot), Q_ARG(bool, true));
            return QMetaObject::invokeMethod(m_pWindow.get(), qPrintable(sSlot));
        };
        CTestSelectable* pParent = Make(1, true);
        CTestSelectable* pOther = Make(1); // not selected
        const int nBefore = Probe(Own(pParent), sKey);
        QVERIFY(nBefore != nExpected);

        // Nothing selected: no setter, no redraw, no undo step, no cursor.
        QVERIFY(fRun());
        QCOMPARE(Probe(Own(pParent), sKey), nBefore);
        QCOMPARE(m_pSimulation->GetUndoCount(), 0);
        QVERIFY(m_pWindow->m_qRedraws.isEmpty());
        QVERIFY(!QApplication::overrideCursor());

        // The parent selected, children off: the child keeps its state.
        Select({pParent});
        m_pWindow->m_qRedraws.clear();
        QVERIFY(fRun());
        QCOMPARE(Probe(Own(pParent), sKey), nExpected);
        QCOMPARE(Probe(ChildOf(pParent), sKey), nBefore);
        QCOMPARE(m_pWindow->m_qRedraws, QVector<qint64>{View});
        QCOMPARE(m_pSimulation->GetUndoCount(), 1);
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(m_pWindow->GetAction("Undo")->isEnabled());

        // Undo and Redo give back both states.
        m_pWindow->GetAction("Undo")->trigger();
        QCOMPARE(Probe(Own(pParent), sKey), nBefore);
        QVERIFY(!m_pWindow->GetAction("Undo")->isEnabled());
        QVERIFY(m_pWindow->GetAction("Redo")->isEnabled());
        m_pWindow->SlotUndo(); // an empty stack changes nothing
        QVERIFY(m_pWindow->GetAction("Redo")->isEnabled());
        m_pWindow->SlotRedo();
        QCOMPARE(Probe(Own(pParent), sKey), nExpected);
        m_pWindow->SlotUndo();

        // Children on: the child follows.
        SetChildrenFlag(true);
        QVERIFY(fRun());
        QCOMPARE(Probe(Own(pParent), sKey), nExpected);
        QCOMPARE(Probe(ChildOf(pParent), sKey), nExpected);
        QCOMPARE(m_pWindow->statusBar()->currentMessage(), QString());
        // The same command again changes nothing: no further undo step, and
        // the status bar says so.
        const int nSteps = m_pSimulation->GetUndoCount();
        QVERIFY(fRun());
        QCOMPARE(m_pSimulation->GetUndoCount(), nSteps);
        QVERIFY(m_pWindow->statusBar()->currentMessage().startsWith("Nothing changed"));
        // A change on the last target alone is a change.
        Select({pParent, pOther});
        QVERIFY(fRun());
        QCOMPARE(Probe(Own(pOther), sKey), nExpected);
        QCOMPARE(m_pWindow->statusBar()->currentMessage(), QString());
    }

    void rainbowIgnoresTheChildrenFlag()
    {
        QList<ISelectable*> qSelection;
        for (int i = 0; i < 4; ++i)
            qSelection << Make(1, i == 0);
        const QColor qChildBefore = ChildOf(qSelection[0])->GetWireframeColor();
        Select(qSelection);
        SetChildrenFlag(true);
        m_pWindow->GetAction("Rainbow Color")->trigger();
        SColormap sDefault;
        sDefault.SetRange(0.0, 1.0);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(Own(qSelection[i])->GetWireframeColor(), sDefault.GetColor(i / 4.0));
            QCOMPARE(Own(qSelection[i])->GetShadeColor(), sDefault.GetColor(i / 4.0));
        }
        QVERIFY(sDefault.GetColor(0.0) != sDefault.GetColor(0.75));
        QCOMPARE(ChildOf(qSelection[0])->GetWireframeColor(), qChildBefore);
        QCOMPARE(m_pSimulation->GetUndoCount(), 1);
    }

    void transparencyFromToolBarAndDialog()
    {
        CTestSelectable* pA = Make(1, true);
        CTestSelectable* pB = Make(2);
        auto* pOther = new CDisplaySimulation; // not active: untouched
        const qint64 nOther = CSimulationManager::Instance()->AddSimulation(pOther, View);
        auto* pForeign = new CTestSelectable(1, nOther, View);
        pForeign->AddTestDrawable();

        // The tool bar with nothing selected: every selectable of the active
        // simulation, no undo step.
        CSliderWithValue* pAlpha = nullptr;
        for (QWidgetAction* p : m_pWindow->findChildren<QWidgetAction*>())
            if (auto* pSlider = qobject_cast<CSliderWithValue*>(p->defaultWidget()))
                pAlpha = pSlider;
        QVERIFY(pAlpha);
        pAlpha->setValue(30);
        QCOMPARE(Own(pA)->GetAlpha(), 0.7);
        QCOMPARE(Own(pB)->GetAlpha(), 0.7);
        QCOMPARE(Own(pForeign)->GetAlpha(), 1.0);
        QCOMPARE(m_pSimulation->GetUndoCount(), 0);

        // The dialog starts at 100 (1 - opacity), halves up, and applies each
        // move at once without the children flag.
        Own(pA)->SetAlpha(0.125);
        Select({pA});
        SetChildrenFlag(true);
        QVector<int> qStarts;
        QVector<double> qDuring;
        CTransparencyDialog::SetRunHook([&](CTransparencyDialog& qDialog) {
            qStarts << qDialog.GetTransparency();
            qDialog.SetTransparency(40);
            qDuring << Own(pA)->GetAlpha();
            return int(QDialog::Rejected);
        });
        m_pWindow->GetAction("Transparency.Global")->trigger();
        QCOMPARE(qStarts, QVector<int>{88});
        QCOMPARE(qDuring, QVector<double>{0.6});
        QCOMPARE(Own(pA)->GetAlpha(), 0.6);
        QCOMPARE(ChildOf(pA)->GetAlpha(), 0.7);
        QCOMPARE(Own(pB)->GetAlpha(), 0.7);
        QCOMPARE(m_pSimulation->GetUndoCount(), 0);
        CSimulationManager::Instance()->RemoveSimulationFromViewer(nOther, View);
    }

    void thresholdFields()
    {
        // A selection with its threshold on over a known variable: the
        // refresh enables the fields and puts the handles at 1 and 3.
        auto* pVariable = new IVariable(m_nSimulationId, true);
        CTestSelectable* pA = Make();
        Own(pA)->SetThresholdVariableId(pVariable->GetId());
        Own(pA)->SetThresholdEnable(true);
        Own(pA)->SetThresholdRange(1.0, 3.0);
        Select({pA});
        QLineEdit* pMin = Edit("m_pMinThresholdE");
        QLineEdit* pMax = Edit("m_pMaxThresholdE");
        CRangeSlider* pSlider = ThresholdSlider();
        QVERIFY(pMin->isEnabled());
        QCOMPARE(pSlider->GetValue(0), 1.0);
        QCOMPARE(pSlider->GetValue(1), 3.0);
        const int nSteps = m_pSimulation->GetUndoCount();

        // Typed text that is no finite number changes nothing.
        for (const char* szText : {"abc", "nan", "inf", "-inf", "1e999", ""}) {
            pMin->setText(szText);
            emit pMin->editingFinished();
            QCOMPARE(pSlider->GetValue(0), 1.0);
            QCOMPARE(pMin->text(), QString(szText));
        }
        QCOMPARE(m_pSimulation->GetUndoCount(), nSteps);

        // 5 in the minimum while handle 1 stands at 3: handle 0 goes to 3.
        // The maximum field, being edited, keeps its text: neither the
        // slider's echo nor the refresh rewrites it.
        pMax->setText("7");
        pMin->setText("5");
        QTest::keyClick(pMin, Qt::Key_Return);
        QCOMPARE(pSlider->GetValue(0), 3.0);
        QCOMPARE(pMin->text(), QString("3"));
        QCOMPARE(pMax->text(), QString("7"));
        QCOMPARE(Own(pA)->GetThresholdRange(), qMakePair(3.0, 3.0));
        QCOMPARE(m_pSimulation->GetUndoCount(), nSteps + 1);

        // Below the slider's range: the slider clamps and echoes the clamp,
        // which the guard turns away; the field shows where the handle went.
        pMin->setText("-5");
        emit pMin->editingFinished();
        QCOMPARE(pSlider->GetValue(0), 1.0);
        QCOMPARE(pMin->text(), QString("1"));
        QCOMPARE(Own(pA)->GetThresholdRange(), qMakePair(1.0, 3.0));
        QCOMPARE(m_pSimulation->GetUndoCount(), nSteps + 2);
        pMin->setText("5");
        emit pMin->editingFinished();

        // The maximum takes at least handle 0.
        pMax->setText("2");
        emit pMax->editingFinished();
        QCOMPARE(pSlider->GetValue(1), 3.0);
        QCOMPARE(pMax->text(), QString("3"));
        // A handle dragged by the user shows in its field and applies.
        pSlider->SetValue(0, 1.5);
        emit pSlider->HandleChanged(0, 1.5);
        QCOMPARE(pMin->text(), QString("1.5"));
        QCOMPARE(Own(pA)->GetThresholdRange(), qMakePair(1.5, 3.0));
        CVariableManager::Instance()->RemoveVariable(pVariable->GetId());
    }

    void mirrorFlipsAndOffsets()
    {
        CSimulationManager* pManager = CSimulationManager::Instance();
        m_pWindow->GetAction("Mirror About X-Axis")->trigger();
        QVERIFY(pManager->GetMirror(View, m_nSimulationId).mirrorX);
        QVERIFY(m_pWindow->GetAction("Mirror About X-Axis")->isChecked());
        QCOMPARE(pManager->GetInstanceTransforms(View, m_nSimulationId).size(), 2);
        m_pWindow->SlotMirrorDisplayX();
        const SMirrorState sBack = pManager->GetMirror(View, m_nSimulationId);
        QVERIFY(!sBack.mirrorX && !sBack.mirrorY && !sBack.mirrorZ);
        QCOMPARE(pManager->GetInstanceTransforms(View, m_nSimulationId).size(), 1);

        Edit("m_pMirrorOffsetXE")->setText("2.5");
        Edit("m_pMirrorOffsetYE")->setText("abc");
        Edit("m_pMirrorOffsetZE")->setText("inf");
        m_pWindow->SlotMirrorOffsetChanged();
        const SMirrorState sOffsets = pManager->GetMirror(View, m_nSimulationId);
        QCOMPARE(sOffsets.offsetX, 2.5);
        QCOMPARE(sOffsets.offsetY, 0.0);
        QCOMPARE(sOffsets.offsetZ, 0.0);
        QCOMPARE(m_pSimulation->GetUndoCount(), 0);
    }

    void variablesByNameAndColormap()
    {
        CScriptedPrompt qPrompt;
        auto* pPressure = new IVariable(m_nSimulationId, true);
        pPressure->SetName("Pressure");
        auto* pVelocity = new CVectorTestVariable(m_nSimulationId);
        pVelocity->SetName("Velocity");
        CTestSelectable* pA = Make();
        CTestSelectable* pB = Make();
        static_cast<CTestDrawable*>(Own(pA))->SetValues(-2.0, 3.0);
        static_cast<CTestDrawable*>(Own(pB))->SetValues(1.0, 7.5);
        Select({pA, pB});
        QLineEdit* pScalar = Edit("m_pScalarFunctionE");

        // A name that matches no scalar variable, not even a vector's name.
        for (const char* szName : {"Temperature", "Velocity"}) {
            qPrompt.m_qMessages.clear();
            pScalar->setText(szName);
            emit pScalar->editingFinished();
            QCOMPARE(qPrompt.m_qMessages, QStringList{"C:Invalid Value:This is not a valid value for the scalar."});
        }
        QCOMPARE(m_pSimulation->GetUndoCount(), 0);
        QCOMPARE(Own(pA)->GetScalarVariableId(), qint64(-1));
        m_pWindow->ApplyVariableToSelection(0, 987654); // unknown id
        QCOMPARE(m_pSimulation->GetUndoCount(), 0);

        // The scalar by name: table 17 over the selection's own range, one step,
        // drawn with the next frame (nothing is painted within the command, so
        // a change right after it, such as the selection let go of, makes no
        // second picture).
        m_pWindow->m_nImmediate = 0;
        // The views are redrawn, with the docks, once the colormaps are set.
        int nColouredRedraws = 0;
        m_pWindow->m_fOnRedraw = [&](bool bRefreshDocks) {
            if (bRefreshDocks && Own(pB)->GetColormap().m_nIndex == 17 && Own(pB)->GetColormap().m_dMax == 7.5)
                ++nColouredRedraws;
        };
        pScalar->setText("Pressure");
        emit pScalar->editingFinished();
        m_pWindow->m_fOnRedraw = nullptr;
        QCOMPARE(m_pWindow->m_nImmediate, 0);
        QCOMPARE(nColouredRedraws, 1);
        QCOMPARE(Own(pA)->GetScalarVariableId(), pPressure->GetId());
        QCOMPARE(Own(pB)->GetScalarVariableId(), pPressure->GetId());
        QCOMPARE(m_pSimulation->GetViewScalarVariableId(View), pPressure->GetId());
        for (ISelectable* p : {static_cast<ISelectable*>(pA), static_cast<ISelectable*>(pB)}) {
            const SColormap sColormap = Own(p)->GetColormap();
            QCOMPARE(sColormap.m_nIndex, 17);
            QCOMPARE(sColormap.m_dMin, -2.0);
            QCOMPARE(sColormap.m_dMax, 7.5);
        }
        QCOMPARE(m_pSimulation->GetUndoCount(), 1);

        Edit("m_pVectorFunctionE")->setText("Velocity");
        emit Edit("m_pVectorFunctionE")->editingFinished();
        QCOMPARE(Own(pA)->GetVectorVariableId(), pVelocity->GetId());

        // The colormap command with nothing selected takes every displayed
        // selectable.
        Select({});
        Own(pB)->SetVisible(false);
        m_pWindow->SlotColormap();
        QVERIFY(pA->IsSelected());
        QVERIFY(!pB->IsSelected());

        CVariableManager::Instance()->RemoveVariable(pPressure->GetId());
        CVariableManager::Instance()->RemoveVariable(pVelocity->GetId());
    }

    // The Browse buttons ask the variable dialog for the kind (scalars with
    // "None", vectors, scalars for the threshold) and apply the choice as one
    // undo step; a cancelled dialog changes nothing.
    void browseButtons_data()
    {
        QTest::addColumn<QString>("sAction");
        QTest::addColumn<int>("nChoice"); // 0 a scalar, 1 the vector, -1 None, -2 cancel
        QTest::addColumn<qint64>("nFilter");
        QTest::addColumn<bool>("bNone");
        QTest::newRow("scalar") << "Browse.Scalar" << 0 << qint64(0) << true;
        QTest::newRow("scalar none") << "Browse.Scalar" << -1 << qint64(0) << true;
        QTest::newRow("scalar cancelled") << "Browse.Scalar" << -2 << qint64(0) << true;
        QTest::newRow("vector") << "Browse.Vector" << 1 << qint64(1) << false;
        QTest::newRow("threshold") << "Browse.Threshold" << 0 << qint64(0) << false;
        QTest::newRow("threshold cancelled") << "Browse.Threshold" << -2 << qint64(0) << false;
    }
    void browseButtons()
    {
        QFETCH(QString, sAction);
        QFETCH(int, nChoice);
        QFETCH(qint64, nFilter);
        QFETCH(bool, bNone);
        CScriptedPrompt qPrompt;
        auto* pPressure = new IVariable(m_nSimulationId, true);
        pPressure->SetName("Pressure");
        auto* pDensity = new IVariable(m_nSimulationId, true);
        pDensity->SetName("Density");
        auto* pVelocity = new CVectorTestVariable(m_nSimulationId);
        pVelocity->SetName("Velocity");
        CTestSelectable* pA = Make();
        Own(pA)->SetScalarVariableId(pPressure->GetId());
        Select({pA});
        const qint64 nChosen = nChoice == 0 ? pDensity->GetId() : (nChoice == 1 ? pVelocity->GetId() : -1);
        qint64 nShownFilter = -9;
        bool bNoneShown = false;
        qPrompt.m_qDialogRunners << [&](QDialog& d) {
            auto& qDialog = dynamic_cast<CVariableDialog&>(d);
            nShownFilter = qDialog.m_nTypeFilter;
            const QWidget* pNone = qDialog.findChild<QWidget*>("m_pNoneB");
            bNoneShown = pNone && !pNone->isHidden();
            if (nChoice == -2)
                return int(QDialog::Rejected);
            qDialog.m_nSelectedId = nChosen;
            return int(QDialog::Accepted);
        };
        m_pWindow->GetAction(sAction)->trigger();
        QCOMPARE(qPrompt.m_qMessages.filter("R:").size(), 1);
        QCOMPARE(nShownFilter, nFilter);
        QCOMPARE(bNoneShown, bNone);
        const bool bApplied = nChoice != -2;
        // The test simulation's undo state holds the scalar and threshold
        // variables, not the vector.
        if (sAction != "Browse.Vector")
            QCOMPARE(m_pSimulation->GetUndoCount(), bApplied ? 1 : 0);
        if (sAction == "Browse.Scalar")
            QCOMPARE(Own(pA)->GetScalarVariableId(), bApplied ? nChosen : pPressure->GetId());
        else if (sAction == "Browse.Vector")
            QCOMPARE(Own(pA)->GetVectorVariableId(), nChosen);
        else
            QCOMPARE(Own(pA)->GetThresholdVariableId(), bApplied ? nChosen : qint64(-1));
        for (const IVariable* p : {pPressure, pDensity, static_cast<IVariable*>(pVelocity)})
            CVariableManager::Instance()->RemoveVariable(p->GetId());
    }

    void coloursAndLineThickness()
    {
        CScriptedPrompt qPrompt;
        CTestSelectable* pA = Make();
        CTestSelectable* pB = Make();
        Select({pA, pB});
        // Cancelled: nothing changes.
        m_pWindow->GetAction("Line Thickness")->trigger();
        QCOMPARE(qPrompt.m_qMessages, QStringList{"N:Line Thickness:Enter line thickness::2:0.1:10:1"});
        m_pWindow->GetAction("Wireframe Color")->trigger();
        QCOMPARE(Own(pA)->GetLineThickness(), 2.0);
        QCOMPARE(Own(pA)->GetWireframeColor(), QColor(Qt::green));
        QCOMPARE(m_pSimulation->GetUndoCount(), 0);

        qPrompt.m_qNumbers << 4.5;
        qPrompt.m_qColors << QColor(10, 20, 30) << QColor(40, 50, 60);
        m_pWindow->SlotLineThickness();
        m_pWindow->SlotWireframeColor();
        m_pWindow->SlotShadedColor();
        for (ISelectable* p : {static_cast<ISelectable*>(pA), static_cast<ISelectable*>(pB)}) {
            QCOMPARE(Own(p)->GetLineThickness(), 4.5);
            QCOMPARE(Own(p)->GetWireframeColor(), QColor(10, 20, 30));
            QCOMPARE(Own(p)->GetShadeColor(), QColor(40, 50, 60));
        }
        QCOMPARE(m_pSimulation->GetUndoCount(), 3);
        // The next colour question starts on the colour last chosen.
        m_pWindow->SlotWireframeColor();
        QCOMPARE(qPrompt.m_qMessages.last(), QString("K:Wireframe Color:#0a141e"));

        // A changed thickness in the preferences reaches every selectable of
        // the active simulation, selected or not; an unchanged one nothing.
        CTestSelectable* pUnselected = Make();
        CPreferences::Instance().SetDouble("Display.LineThickness", 3.5, 2.0);
        CPreferences::Instance().Load();
        m_pWindow->SlotUpdatePreferences();
        QCOMPARE(Own(pUnselected)->GetLineThickness(), 3.5);
        QCOMPARE(Own(pA)->GetLineThickness(), 3.5);
        Own(pA)->SetLineThickness(1.0);
        m_pWindow->SlotUpdatePreferences();
        QCOMPARE(Own(pA)->GetLineThickness(), 1.0);
    }

    void nothingWithoutActiveSimulation()
    {
        CTestSelectable* pA = Make();
        Select({pA});
        CSimulationManager::Instance()->SetActiveSimulationId(View, -1);
        m_pWindow->SlotActiveSimulationChanged();
        m_pWindow->SlotHide();
        m_pWindow->SlotMirrorDisplayY();
        m_pWindow->SlotGlobalTransparency();
        m_pWindow->SlotColormap();
        m_pWindow->ApplyVariableToSelection(0, -1);
        QVERIFY(Own(pA)->IsVisible());
        QVERIFY(!CSimulationManager::Instance()->GetMirror(View, m_nSimulationId).mirrorY);
        QCOMPARE(m_pSimulation->GetUndoCount(), 0);
    }
};

int main(int argc, char** argv)
{
    return RunStartupTest<TestDisplayCommands>(argc, argv);
}
#include "tst_displaycommands.moc"

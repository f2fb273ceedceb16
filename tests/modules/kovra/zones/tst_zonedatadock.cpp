// The Kovra zone dock's form, its refresh from one or several chosen zones,
// its enable rules and what each editor writes: which zones (the chosen
// ones, their link groups, the simulation), which value and default, as
// exactly one undo step, and nothing for text that does not parse.
#include "core/item.h"
#include "mainwindow/switchbutton.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/kovra/simulation/solver.h"
#include "support/gridfixture.h"
#include "support/zonedockworld.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolBox>
#include <QtTest>

#include <functional>

// Drives the zone dock through its real widgets, found by object name, and checks the zones, the
// solver and the undo count behind them. Every slot builds its own CZoneDockWorld, so no zone,
// setting or undo step carries over from one slot to the next. Within a slot the order matters,
// because later checks rely on values and undo steps left by earlier ones. Values set straight on
// a zone or the solver add no undo step and reach the widgets only after a choice or a refresh,
// whereas input through a widget has to land in the zone as an undoable edit.
class TestZoneDataDock : public QObject
{
    Q_OBJECT

private slots:
    // The box order of the table-driven boxes is the value table's, and the
    // ranges and special texts of the spin boxes.
    void formFollowsTheOptionTables()
    {
        CZoneDockWorld w;
        auto* pToolBox = w.Widget<QToolBox>("m_pToolBox");
        QCOMPARE(pToolBox->count(), 10);
        QCOMPARE(pToolBox->itemText(3), QString("Excluded Cutting Bodies"));
        QCOMPARE(pToolBox->currentIndex(), 0);
        // Reads the texts in box order, so a comparison fails on a swapped entry as well as on a
        // missing one.
        auto fnItems = [&](const char* szName) {
            QStringList q;
            auto* pCombo = w.Widget<QComboBox>(szName);
            for (int i = 0; i < pCombo->count(); ++i)
                q << pCombo->itemText(i);
            return q;
        };
        // Box position and stored number are different things: "SLA" stands first here, yet the
        // zone stores 4 for it. Reordering the entries therefore breaks the position checks in the
        // refresh test even when the stored values stay right.
        QCOMPARE(fnItems("m_pSGSLengthCB"), QStringList({"SLA", "LSQ", "Omega", "Max", "Volume", "Default"}));
        QCOMPARE(fnItems("m_pBCDetectionCB"), QStringList({"Default", "Impermeable", "No Slip", "Disable"}));
        QCOMPARE(fnItems("m_pSpatialOrderCB").last(), QString("Default"));
        QCOMPARE(fnItems("m_pMinimizationPriorityCB").size(), 7);
        QCOMPARE(w.Widget<QLabel>("m_pGISShieldT")->toolTip(), QString("Grid Induced Seperation Shield"));

        auto* pLevels = w.Widget<QSpinBox>("m_pMultigridLevelE");
        // A Qt spin box shows its special text only at its minimum, so this also pins 0 as the
        // lowest level. The refresh test depends on it when zones with mixed levels must read
        // "Default".
        pLevels->setValue(0);
        QCOMPARE(pLevels->text(), QString("Default"));
        auto* pLimit = w.Widget<QSpinBox>("m_pCropLimitIE");
        QCOMPARE(pLimit->minimum(), 2);
        QCOMPARE(pLimit->maximum(), 10000);
        auto* pCFL = w.Widget<QDoubleSpinBox>("m_pCFLFactorE");
        QCOMPARE(pCFL->decimals(), 5);
        QCOMPARE(pCFL->maximum(), 99.99);
        auto* pSuitability = w.Widget<QTableWidget>("m_pSuitabilityFunctionTable");
        QCOMPARE(pSuitability->rowCount(), 6);
        QCOMPARE(pSuitability->item(2, 0)->text(), QString("Max Diagonal"));
        QCOMPARE(pSuitability->item(2, 1)->text(), QString("1"));
        // The first column names the criterion and must stay read-only; only the weight next to it
        // is for typing.
        QVERIFY(!(pSuitability->item(2, 0)->flags() & Qt::ItemIsEditable));
        QCOMPARE(w.m_pDock->windowTitle(), QString("Zone: Not Selected"));
    }

    // What one and several zones show: common values, "-Multiple-", empty
    // fields for unset values, 10 digits, the fallbacks for mixed spin
    // boxes, and box positions of the value tables.
    void refreshShowsTheCommonValues()
    {
        CZoneDockWorld w;
        CZone* pA = w.AddZone("Wing");
        CZone* pB = w.AddZone("Flap");
        auto* pTolerance = w.Widget<QLineEdit>("m_pToleranceE");

        // Neither zone has a tolerance yet. Being unset in common is not the same as being mixed:
        // the text stays empty and "Default" appears only as the placeholder, while the differing
        // names give "-Multiple-" as real text.
        w.Choose({pA, pB});
        QCOMPARE(pTolerance->text(), QString());
        QCOMPARE(pTolerance->placeholderText(), QString("Default"));
        QCOMPARE(w.Widget<QLineEdit>("m_pNameE")->text(), QString("-Multiple-"));
        QCOMPARE(w.Widget<QLineEdit>("m_pGridPathE")->text(), QString("-Multiple-"));
        QCOMPARE(w.m_pDock->windowTitle(), QString("Zone: Multiple Selection"));

        // The third argument is the key's default. The dock has to be given the same one, since a
        // zone without an entry counts as holding it.
        pA->SetDouble("1D.Tolerance", 0.5, 999999);
        pB->SetDouble("1D.Tolerance", 0.7, 999999);
        pA->SetDouble("1D.CFLFactor", 2, 1.0);
        pB->SetDouble("1D.CFLFactor", 3, 1.0);
        pA->SetInt("1D.MultigridLevel", 1, 0);
        pB->SetInt("1D.MultigridLevel", 2, 0);
        // Only the first zone gets an entry. The second one counts as the default 3, so 0 against
        // 3 is a mixed choice and the box must show no item at all.
        pA->SetInt("1D.ZonalTurbulence", 0, 3);
        w.m_pDock->RefreshAll();
        QCOMPARE(pTolerance->text(), QString("-Multiple-"));
        // A spin box cannot show "-Multiple-", so mixed values fall back to the default: 2 and 3
        // give 1.0 here, and levels 1 and 2 give 0, which reads "Default".
        QCOMPARE(w.Widget<QDoubleSpinBox>("m_pCFLFactorE")->value(), 1.0);
        QCOMPARE(w.Widget<QSpinBox>("m_pMultigridLevelE")->text(), QString("Default"));
        QCOMPARE(w.Widget<QComboBox>("m_pZonalTurbulenceCB")->currentIndex(), -1);
        // The refresh wrote nothing back.
        QCOMPARE(ZoneIntText(pA, "1D.ZonalTurbulence"), QString("0"));
        QCOMPARE(ZoneIntText(pB, "1D.ZonalTurbulence"), QString("absent"));
        QCOMPARE(w.UndoCount(), 0);

        // Twelve decimals go in. Rounded to 10 significant digits this is 0.1234567890, and the
        // trailing zero is dropped, which leaves "0.123456789" in the field.
        pA->SetDouble("1D.Tolerance", 0.123456789012, 999999);
        // Each number is chosen to differ from its box position: 1 is "No Slip" at position 2, 4
        // is "SLA" at position 0, and 0 sits at position 1. A dock that used the stored number as
        // the index would fail on all three.
        pA->SetInt("1D.BCDetect", 1, 0);
        pA->SetInt("1D.SGSLength", 4, 5);
        pA->SetInt("1D.SpatialOrderSubType", 0, 3);
        pA->SetText(1, "Left");
        w.Choose({pA});
        QCOMPARE(pTolerance->text(), QString("0.123456789"));
        QCOMPARE(w.Widget<QComboBox>("m_pBCDetectionCB")->currentIndex(), 2);
        QCOMPARE(w.Widget<QComboBox>("m_pSGSLengthCB")->currentIndex(), 0);
        QCOMPARE(w.Widget<QComboBox>("m_pSpatialOrderSubTypeCB")->currentIndex(), 1);
        QCOMPARE(w.Widget<QDoubleSpinBox>("m_pCFLFactorE")->value(), 2.0);
        QCOMPARE(w.m_pDock->windowTitle(), QString("Zone: Wing @ Left"));
        // A value outside its table shows no choice.
        pA->SetInt("1D.SGSLength", 17, 5);
        w.m_pDock->RefreshAll();
        QCOMPARE(w.Widget<QComboBox>("m_pSGSLengthCB")->currentIndex(), -1);
        QCOMPARE(w.UndoCount(), 0);
    }

    // Analysis simulations keep only the name and position; the GIS rows
    // follow the equation set and the hybrid model, the central-order rows
    // the blend function, the suitability table "Custom" with automatic
    // overlap.
    void enableRules()
    {
        CZoneDockWorld w;
        CZone* pZone = w.AddZone("Wing");
        w.m_pDock->show();
        w.Choose({pZone});
        auto fnEnabled = [&](const char* szName) { return w.Widget<QWidget>(szName)->isEnabled(); };
        // Uses isHidden rather than isVisible, because a widget on a closed tool box page is not
        // visible even though the dock has not hidden it.
        auto fnShown = [&](const char* szName) { return !w.Widget<QWidget>(szName)->isHidden(); };

        QVERIFY(!fnEnabled("m_pGISShieldCB"));
        CSolver& qSolver = w.Simulation()->GetSolver();
        qSolver.WriteInt("Numerical.EquationSet", 2);
        qSolver.WriteInt("Turb.HybridModel", 2);
        w.m_pDock->RefreshAll();
        QVERIFY(fnEnabled("m_pGISShieldCB"));
        QVERIFY(fnEnabled("m_pGISWallDistanceCB"));
        // Only the equation set changes back while the hybrid model stays at 2, so this shows that
        // the hybrid model alone does not enable the rows.
        qSolver.WriteInt("Numerical.EquationSet", 1);
        w.m_pDock->RefreshAll();
        QVERIFY(!fnEnabled("m_pGISShieldCB"));
        QVERIFY(!fnEnabled("m_pGISWallDistanceCB"));

        QVERIFY(fnEnabled("m_pHybridCentralOrderCB"));
        // With no entry the blend function counts as 6 and the central-order rows are enabled; an
        // explicit 0 turns them off.
        pZone->SetInt("1D.HybridBlendFunction", 0, 6);
        w.m_pDock->RefreshAll();
        QVERIFY(!fnEnabled("m_pHybridCentralOrderCB"));
        QVERIFY(!fnEnabled("m_pHybridSigma0E"));

        // Priority 5 is stored first without automatic overlap, and both widgets must stay
        // disabled. Switching the overlap on below then enables them without touching the zone
        // again.
        pZone->SetInt("1D.MinimizationPriority", 5, 6);
        w.m_pDock->RefreshAll();
        QVERIFY(!fnEnabled("m_pMinimizationPriorityCB"));
        QVERIFY(!fnEnabled("m_pSuitabilityFunctionTable"));
        qSolver.WriteBool("Chimera.AutoOverlap", true);
        w.m_pDock->RefreshAll();
        QVERIFY(fnEnabled("m_pMinimizationPriorityCB"));
        QVERIFY(fnEnabled("m_pSuitabilityFunctionTable"));
        QCOMPARE(w.UndoCount(), 0);

        // Automatic overlap and priority 5 are still set, so the priority box and the table were
        // enabled a moment ago. Finding them disabled now proves that the simulation mode
        // overrides those rules.
        w.Simulation()->SetMode(2);
        w.m_pDock->RefreshAll();
        for (const char* szName : {"m_pNameE", "m_pPositionE"})
            QVERIFY2(fnEnabled(szName), szName);
        // Two groups with different expectations: these widgets disappear, while the ones in the
        // next loop are only checked for being disabled.
        for (const char* szName : {"m_pToleranceE", "m_pBCDetectionCB", "m_pInnerInterpCB", "m_pCutByBodiesTable",
                                   "m_pGISShieldCB"})
            QVERIFY2(!fnShown(szName), szName);
        for (const char* szName : {"m_pApplySurfaceCutCB", "m_pCropLimitIE", "m_pMinimizationPriorityCB",
                                   "m_pSuitabilityFunctionTable"})
            QVERIFY2(!fnEnabled(szName), szName);
    }

    // Each editor writes its key, with its default, into its target set (a
    // chosen zone of a linked pair reaches its partner only for link-group
    // editors) as exactly one undo step; the same value again makes none.
    void editorsWriteTheirTargets()
    {
        CZoneDockWorld w;
        const IVector3D n(4, 3, 2);
        QVERIFY(GridFixture::WritePlot3D(w.m_qWorld.File("g.x"), {n}));
        CZone* pChosen = w.m_qWorld.AddZone(n, w.m_qWorld.File("g.x"), 0);
        CZone* pPartner = w.m_qWorld.AddZone(n, w.m_qWorld.File("g.x"), 0);
        pChosen->SetLinked(true);
        pPartner->SetLinked(true);
        // Confirms that the two zones really form one link group. Without it, the partner column
        // of the table below would prove nothing.
        QCOMPARE(w.Simulation()->GetItemLinkGroupEx(pChosen->GetId(), true).size(), 2);
        // Only one zone of the pair is chosen, so a change in the partner can come only through
        // the link group.
        w.Choose({pChosen});

        // The rows run in order on the same two zones and build on each other. "Default" after
        // "WENO5" removes the 6 just written; placed first, it would have nothing to remove.
        // "absent" means that the zone has no entry, which is what choosing the default leaves
        // behind.
        const struct
        {
            const char* szWidget;
            const char* szInput; // the combo's item text, the spin value or the typed text
            const char* szKey;
            const char* szChosen;  // what the chosen zone then holds
            bool bPartnerToo;
        } aEdits[] = {
            {"m_pToleranceE", "0.25", "1D.Tolerance", "0.25", true},
            {"m_pToleranceE", "-3", "1D.Tolerance", "-3", true},
            {"m_pToleranceE", "", "1D.Tolerance", "absent", true},
            {"m_pLayersCB", "1", "1D.Layers", "1", true},
            {"m_pLayersCB", "2", "1D.Layers", "absent", true},
            {"m_pBCDetectionCB", "No Slip", "1D.BCDetect", "1", true},
            {"m_pSpatialOrderCB", "WENO5", "1D.SpatialOrder", "6", true},
            {"m_pSpatialOrderCB", "Default", "1D.SpatialOrder", "absent", true},
            {"m_pSpatialOrderSubTypeCB", "Cons", "1D.SpatialOrderSubType", "0", true},
            {"m_pCFLFactorE", "2.5", "1D.CFLFactor", "2.5", true},
            {"m_pHybridCentralOrderCB", "4th", "1D.HybridCentralOrder", "1", true},
            {"m_pCropLimitJE", "40", "1D.CropLimit1", "40", true},
            {"m_pZonalTurbulenceCB", "Inviscid", "1D.ZonalTurbulence", "0", false},
            {"m_pSGSLengthCB", "SLA", "1D.SGSLength", "4", false},
            {"m_pSGSLengthCB", "Default", "1D.SGSLength", "absent", false},
            {"m_pFkMethodCB", "F & Y", "1D.FkMethod", "2", false},
            {"m_pChimeraModeCB", "Manual", "1D.ChimeraMode", "1", false},
            {"m_pMultigridDampCB", "Yes", "1D.MultigridDamp", "1", false},
            {"m_pMultigridLevelE", "3", "1D.MultigridLevel", "3", false},
            {"m_pApplySurfaceCutCB", "Tight", "1D.SurfaceCut", "3", false},
        };
        for (const auto& s : aEdits) {
            const QString sCase = QString("%1 <- '%2'").arg(s.szWidget, s.szInput);
            const int nBefore = w.UndoCount();
            // Joins the integer and the double reading of the key, so one before-and-after
            // comparison works for rows of either kind.
            const QString sBefore = ZoneIntText(pChosen, s.szKey) + ZoneDoubleText(pChosen, s.szKey);
            QVERIFY2(EnterWidgetValue(w.Widget<QWidget>(s.szWidget), s.szInput), qPrintable(sCase));
            // The key's name decides how it is read back. A new row for a double whose key
            // contains neither "Tolerance" nor "CFL" needs this condition extended.
            const bool bDouble = QString(s.szKey).contains("Tolerance") || QString(s.szKey).contains("CFL");
            auto fnRead = [&](const CItem* p) { return bDouble ? ZoneDoubleText(p, s.szKey) : ZoneIntText(p, s.szKey); };
            QVERIFY2(fnRead(pChosen) == s.szChosen, qPrintable(sCase + ": " + fnRead(pChosen)));
            // The partner must match exactly when the editor works on link groups, or when the
            // expected result is "absent". For "Inviscid" the chosen zone holds 0 and the partner
            // stays absent, so both sides are false. For "SGSLength" back to "Default" the partner
            // was never written, yet it is absent too and matches, hence the second condition.
            QVERIFY2((fnRead(pPartner) == s.szChosen) == (s.bPartnerToo || QString(s.szChosen) == "absent"),
                     qPrintable(sCase + ": partner " + fnRead(pPartner)));
            const bool bChanged = sBefore != ZoneIntText(pChosen, s.szKey) + ZoneDoubleText(pChosen, s.szKey);
            // A linked edit writes two zones but still counts as one step. A row that leaves the
            // chosen zone's value as it was must add none.
            QVERIFY2(w.UndoCount() == nBefore + (bChanged ? 1 : 0), qPrintable(sCase));
        }

        // The same value twice: no second undo step.
        const int nSteps = w.UndoCount();
        // The last tolerance row cleared the entry, so the first 0.5 is a real change and the
        // second is not.
        QVERIFY(EnterWidgetValue(w.Widget<QWidget>("m_pToleranceE"), "0.5"));
        QVERIFY(EnterWidgetValue(w.Widget<QWidget>("m_pToleranceE"), "0.5"));
        QCOMPARE(w.UndoCount(), nSteps + 1);
    }

    // Typed text: letters store nothing (and no message), negative free-text
    // numbers are refused, a number text is stored as typed, focus passing
    // through writes nothing, a cleared field removes the entry.
    void typedTextChecks()
    {
        CZoneDockWorld w;
        CZone* pZone = w.AddZone("Wing");
        pZone->SetDouble("1D.HybridSigma0", 0.1234567, 999999);
        w.Choose({pZone});

        auto* pSigma = w.Widget<QLineEdit>("m_pHybridSigma0E");
        // Neither the focus change nor the bare signal comes with typing, so the dock must not
        // take the shown text for an edit.
        PassFocusThrough(pSigma);
        emit pSigma->editingFinished();
        QCOMPARE(ZoneDoubleText(pZone, "1D.HybridSigma0"), QString("0.1234567"));
        TypeInto(pSigma, "abc");
        QCOMPARE(ZoneDoubleText(pZone, "1D.HybridSigma0"), QString("0.1234567"));
        // Refused text stays in the field, so the user can correct it; only the stored value is
        // protected.
        QCOMPARE(pSigma->text(), QString("abc"));
        TypeInto(pSigma, "");
        QCOMPARE(ZoneDoubleText(pZone, "1D.HybridSigma0"), QString("absent"));

        auto* pFk = w.Widget<QLineEdit>("m_pFkValueE");
        // A negative number is refused here, although the tolerance field in the editor table
        // accepts -3. The sign rule depends on the field.
        TypeInto(pFk, "-2");
        QCOMPARE(pZone->GetString("1D.FkValue", "absent"), QString("absent"));
        // Read back as a string to show that the typed form survives: "1e-3" must not turn into
        // "0.001".
        TypeInto(pFk, "1e-3");
        QCOMPARE(pZone->GetString("1D.FkValue", "absent"), QString("1e-3"));
        // Qt converts "nan" to a double without reporting an error, so checking the conversion
        // alone would let it through.
        TypeInto(w.Widget<QLineEdit>("m_pChimeraToleranceE"), "nan");
        QCOMPARE(pZone->GetString("1D.ChimeraTolerance", "absent"), QString("absent"));

        // Suitability weights: only the weight column, only numbers >= 0.
        auto* pTable = w.Widget<QTableWidget>("m_pSuitabilityFunctionTable");
        // Changing an item from code also emits the table's change signal. The "5" would be a
        // valid weight, so only its column can be the reason that nothing is stored.
        pTable->item(1, 0)->setText("5");
        pTable->item(1, 1)->setText("");
        pTable->item(1, 1)->setText("-1");
        QCOMPARE(ZoneDoubleText(pZone, "1D.SuitabilityValue1"), QString("absent"));
        pTable->item(1, 1)->setText("2.5");
        QCOMPARE(ZoneDoubleText(pZone, "1D.SuitabilityValue1"), QString("2.5"));
        QVERIFY(w.m_qPrompt.m_qMessages.isEmpty());
        // The three steps are the cleared sigma, the "1e-3" and the weight 2.5. Every refused
        // input must have added nothing.
        QCOMPARE(w.UndoCount(), 3);
    }

    // Names: "-Multiple-" renames nothing, a typed name renames every chosen
    // zone; the position field sets the position names.
    void renameAndPosition()
    {
        CZoneDockWorld w;
        CZone* pA = w.AddZone("Wing");
        CZone* pB = w.AddZone("Flap");
        w.Choose({pA, pB});
        auto* pName = w.Widget<QLineEdit>("m_pNameE");
        // Sets Qt's modified flag by hand, so the field counts as edited while it still shows
        // "-Multiple-". This way the check reaches the placeholder text itself rather than
        // stopping at an untouched field.
        pName->setModified(true);
        emit pName->editingFinished();
        QCOMPARE(pA->GetText(0), QString("Wing"));
        QCOMPARE(w.UndoCount(), 0);
        TypeInto(pName, "Slat");
        QCOMPARE(pA->GetText(0), QString("Slat"));
        QCOMPARE(pB->GetText(0), QString("Slat"));
        // Both zones now have the same name, but the title follows the number of chosen zones, not
        // whether their names differ.
        QVERIFY(w.m_pDock->windowTitle().endsWith("Multiple Selection"));
        QCOMPARE(w.UndoCount(), 1);

        w.Choose({pA});
        TypeInto(w.Widget<QLineEdit>("m_pPositionE"), "Up");
        QCOMPARE(pA->GetPositionName(), QString("Up"));
        QCOMPARE(w.m_pDock->windowTitle(), QString("Zone: Slat @ Up"));
        QCOMPARE(w.UndoCount(), 2);
    }

    // Check boxes end in a full state; the advanced switch is stored
    // without an undo step; a multigrid cell turns on where zones differ.
    void switchesAndMultigridCells()
    {
        CZoneDockWorld w;
        CZone* pA = w.AddZone("Wing");
        CZone* pB = w.AddZone("Flap");
        // The second zone has no entry and counts as false, so true against false gives the
        // partial state.
        pA->SetBool("1D.AllowFSInterp", true, false);
        pA->SetInt("1D.MultigridLevel", 2, 0);
        pB->SetInt("1D.MultigridLevel", 2, 0);
        pA->SetBool("1D.MultigridCoarse1_2", false, true);
        w.m_pDock->show();
        w.Choose({pA, pB});

        auto* pFS = w.Widget<QCheckBox>("m_pFSInterpCB");
        QCOMPARE(pFS->checkState(), Qt::PartiallyChecked);
        pFS->click();
        QVERIFY(pFS->checkState() != Qt::PartiallyChecked);
        // Either full state is accepted after the click, as long as both zones agree with the box.
        // False is the default, so an unchecked box leaves no entry instead of "false".
        const QString sState = pFS->isChecked() ? "true" : "absent";
        QCOMPARE(ZoneBoolText(pA, "1D.AllowFSInterp"), sState);
        QCOMPARE(ZoneBoolText(pB, "1D.AllowFSInterp"), sState);
        QCOMPARE(w.UndoCount(), 1);

        auto* pTable = w.Widget<QTableWidget>("m_pMultigridTable");
        QCOMPARE(pTable->rowCount(), 2);
        // The first zone has this cell off, while the second has no entry and counts as on. Such a
        // mixed cell shows no icon.
        QVERIFY(pTable->item(1, 1)->icon().isNull());
        // The first click on a mixed cell turns it on for both zones, and on is the default, so
        // the first zone's "false" entry goes away. The second click finds them equal and stores
        // "false" in both. The item is fetched anew each time, so the test does not depend on it
        // surviving a refresh.
        emit pTable->itemClicked(pTable->item(1, 1));
        QCOMPARE(ZoneBoolText(pA, "1D.MultigridCoarse1_2"), QString("absent"));
        emit pTable->itemClicked(pTable->item(1, 1));
        QCOMPARE(ZoneBoolText(pA, "1D.MultigridCoarse1_2"), QString("false"));
        QCOMPARE(ZoneBoolText(pB, "1D.MultigridCoarse1_2"), QString("false"));
        QCOMPARE(w.UndoCount(), 3);

        auto* pSwitch = w.Widget<CSwitchButton>("m_pAdvanceZoneCB");
        QVERIFY(w.Widget<QWidget>("m_pDisableInterpCB")->isHidden());
        pSwitch->click();
        QVERIFY(IsAdvanceButtonOn(*w.Simulation(), CZoneDataDock::AdvanceButtonIndex));
        QCOMPARE(w.Widget<QLabel>("m_pAdvanceZoneLabel")->text(), QString("On"));
        QVERIFY(!w.Widget<QWidget>("m_pDisableInterpCB")->isHidden());
        // Still the one step of the check box and the two of the cell clicks: the switch is saved
        // in the simulation but cannot be undone.
        QCOMPARE(w.UndoCount(), 3);
    }

    // Without a simulation, with the chosen zone deleted, or hidden: nothing
    // is written and the refresh through the slot changes nothing.
    void noSimulationOrZoneWritesNothing()
    {
        CZoneDockWorld w;
        CZone* pZone = w.AddZone("Wing");
        w.Choose({pZone});
        w.m_pDock->hide();
        // Renames the zone behind the hidden dock. The slot must skip its work, so the field keeps
        // the old "Wing".
        pZone->SetText(0, "Renamed");
        w.m_pDock->SlotRefreshAll();
        QCOMPARE(w.Widget<QLineEdit>("m_pNameE")->text(), QString("Wing"));

        // The dock still holds the id of a zone that no longer exists. The direct RefreshAll runs
        // even while the dock is hidden and has to cope with that id.
        w.Simulation()->RemoveItem(pZone->GetId(), -1);
        w.m_pDock->RefreshAll();
        QCOMPARE(w.m_pDock->windowTitle(), QString("Zone: Not Selected"));
        // The result is ignored on purpose, since it does not matter whether the widget takes the
        // input; what counts is that no undo step appears.
        EnterWidgetValue(w.Widget<QWidget>("m_pToleranceE"), "3");
        w.Widget<QComboBox>("m_pLayersCB")->setCurrentIndex(0);
        QCOMPARE(w.UndoCount(), 0);
        // Ids that belong to nothing this test created. The dock must report itself as not
        // editable, and input after that must not raise a message.
        w.m_pDock->SetItem(-1, 9999);
        QVERIFY(!w.m_pDock->IsEditable());
        EnterWidgetValue(w.Widget<QWidget>("m_pCFLFactorE"), "4");
        QVERIFY(w.m_qPrompt.m_qMessages.isEmpty());
    }
};

// Supplies a main with the QApplication that widgets need and runs the private slots as tests. The
// moc include after it is required because a class with Q_OBJECT is defined in this source file
// rather than in a header.
QTEST_MAIN(TestZoneDataDock)
#include "tst_zonedatadock.moc"

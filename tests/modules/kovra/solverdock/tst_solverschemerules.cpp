// The dependency rules of the solver dock's numerical and turbulence
// choices as functions of the stored settings, the option-index mapping and
// the deepest multigrid level that zone dimensions allow.
#include "modules/kovra/simulation/solver.h"
#include "modules/kovra/solverdock/solverschemerules.h"

#include <QtTest>

#include <limits>

// Feeds hand-picked solver settings through VisitSolverSchemeRules and compares the on/off state
// reported for each widget name with expected tables; it also checks the helpers for option
// indexes, captions and multigrid depth. Most tests follow one path: Defaults() gives a baseline,
// the test overwrites the settings it is about, Outcomes() collects what a mask of handlers
// decides, and OnOf() reduces that to an ordered list for QCOMPARE. No widget is created, since
// the rules identify widgets by string. The baseline matters: a test that leaves the equation set
// alone runs with the stored value 2, which the turbulent rows rely on, and storedDefaults() pins
// it.
Q_DECLARE_METATYPE(IVector3D)

namespace {

// Whether the handlers of a mask enable (or show) each widget they set.
QHash<QString, bool> Outcomes(int nHandlers, const SSolverSchemeValues& s, SolverSchemeEffect_e eOf = EnableEffect)
{
    // Keyed by widget name, so if several handlers in the mask set the same widget, the value
    // visited last replaces the earlier ones. A disagreement between handlers is therefore
    // invisible in a combined mask and has to be looked for one handler at a time, as
    // numericalRows() does.
    QHash<QString, bool> qStates;
    VisitSolverSchemeRules(nHandlers, s, [&](const QString& sName, SolverSchemeEffect_e eEffect, bool bOn) {
        // Enabling and showing are separate decisions about the same names. Without this filter a
        // visibility result could overwrite an enable result for the same widget.
        if (eEffect == eOf)
            qStates.insert(sName, bOn);
    });
    return qStates;
}

// The widgets of qWatched that are on, in the order given.
QStringList OnOf(const QHash<QString, bool>& qStates, const QStringList& qWatched)
{
    // A widget that no handler set counts as off here, exactly like one that was switched off.
    // Tests that must tell the two apart check contains() on the hash first.
    QStringList qOn;
    for (const QString& sName : qWatched)
        if (qStates.value(sName, false))
            qOn << sName;
    return qOn;
}

// Baseline for the tests: the settings read from a default-constructed CSolver. Each caller gets
// its own value and changes it freely, so no state passes from one test row to the next.
SSolverSchemeValues Defaults()
{
    return ReadSolverSchemeValues(CSolver());
}

} // namespace

// Qt Test runs the private slots as test functions and calls a slot named like a test plus _data
// first to fill its table; the test then runs once per row. The column names and types in
// addColumn must match the QFETCH lines of the paired test, so change both together.
class TestSolverSchemeRules : public QObject
{
    Q_OBJECT

private slots:
    // Pins the defaults that other tests lean on without setting them. If one of these values
    // changes, failures elsewhere in this class may only mean that the baseline has moved.
    void storedDefaults()
    {
        const SSolverSchemeValues s = Defaults();
        // QCOMPARE needs both sides to have the same type, hence the qint64 around each literal.
        QCOMPARE(s.nEquationSet, qint64(2));
        QCOMPARE(s.nMethod, qint64(1));
        QCOMPARE(s.nImplicitScheme, qint64(1));
        QCOMPARE(s.nSpatialOrder, qint64(2));
        QCOMPARE(s.nFkMethod, qint64(1));
        QCOMPARE(s.nMCGPreset, qint64(3));
        QCOMPARE(s.nTransportModel, qint64(1));
    }

    // The table maps a combo position to a stored value, and the two differ on purpose here:
    // position 0 holds 1 and position 1 holds 0. A mapping that returned the index itself would
    // fail on the first check.
    void optionIndexes()
    {
        const QVector<int> qValues{1, 0, 2};
        QCOMPARE(SolverOptionValue(qValues, 1), qint64(0));
        // An emptied combo (-1) and an index past the table give the first value.
        QCOMPARE(SolverOptionValue(qValues, -1), qint64(1));
        // Index 3 equals the table size, the first position out of range, so it falls back to the
        // value at position 0, which is 1.
        QCOMPARE(SolverOptionValue(qValues, 3), qint64(1));
        // With an empty table there is no first value to fall back to, and the expected result is
        // 0.
        QCOMPARE(SolverOptionValue(QVector<int>(), 0), qint64(0));
        QCOMPARE(SolverOptionIndex(qValues, 2), 2);
        // The reverse lookup reports an unlisted value as -1 rather than falling back to the first
        // entry. The 64-bit check below uses 2^32 + 1, whose low 32 bits are 1: a lookup that
        // narrowed the value first would find it at position 0.
        QCOMPARE(SolverOptionIndex(qValues, 7), -1);
        // A stored value beyond 32 bits is not taken for a listed one.
        QCOMPARE(SolverOptionIndex(qValues, (qint64(1) << 32) + 1), -1);
        // The entry 5 is dropped and the rest keep their order, so positions in the shortened list
        // still match those in the full one. An empty list stays empty.
        QCOMPARE(SolverOptionsWithoutDefault({4, 2, 3, 0, 1, 5}), QVector<int>({4, 2, 3, 0, 1}));
        QCOMPARE(SolverOptionsWithoutDefault(QVector<int>()), QVector<int>());
    }

    // The model and hybrid model with "Turbulent", as the model handler applies them.
    void turbulenceModels_data()
    {
        QTest::addColumn<int>("nModel");
        QTest::addColumn<int>("nHybrid");
        QTest::addColumn<QStringList>("qOn");
        // Each row names just the model-dependent widgets expected to be on; those left out are
        // expected to be off. Compare SST (2, 0) with SST DDES (2, 2): choosing a hybrid model
        // removes the compressibility correction and adds the SGS length and shield rows, and PANS
        // (2, 4) adds the f_K method on top.
        auto fRow = [&](const char* szName, int nModel, int nHybrid, const QStringList& qMore) {
            QTest::newRow(szName) << nModel << nHybrid << qMore;
        };
        fRow("TNT", 0, 0, {"m_pCompressCorrectionCB", "m_pTurbViscousityE"});
        fRow("TNT XLES", 0, 1, {"m_pTurbViscousityE", "m_pSGSLengthCB", "m_pGISShieldCB"});
        fRow("SST", 2, 0, {"m_pCompressCorrectionCB", "m_pTurbViscousityE"});
        fRow("SST DDES", 2, 2, {"m_pTurbViscousityE", "m_pSGSLengthCB", "m_pGISShieldCB"});
        fRow("SST IDDES", 2, 3, {"m_pTurbViscousityE", "m_pSGSLengthCB", "m_pGISShieldCB"});
        fRow("SST PANS", 2, 4, {"m_pTurbViscousityE", "m_pSGSLengthCB", "m_pGISShieldCB", "m_pFkMethodCB"});
        fRow("SST gamma-Re-theta", 1, 0, {"m_pTurbViscousityE"});
        fRow("SA", 3, 0, {"m_pMixLayerCorrectionCB"});
        fRow("RSM", 4, 0, {"m_pTurbViscousityE", "m_pRealizeRSMCB"});
        fRow("EARSM", 5, 0, {"m_pTurbViscousityE"});
    }

    void turbulenceModels()
    {
        QFETCH(int, nModel);
        QFETCH(int, nHybrid);
        QFETCH(QStringList, qOn);
        // Both lists in the comparison are built in this order. A widget newly named in a data row
        // must be added here too, because names missing from this list are left out of both sides.
        const QStringList qModelDependent{"m_pCompressCorrectionCB", "m_pMixLayerCorrectionCB", "m_pTurbViscousityE",
                                          "m_pRealizeRSMCB",         "m_pSGSLengthCB",          "m_pGISShieldCB",
                                          "m_pFkMethodCB"};
        // The equation set stays at its default of 2, turbulent; with 0 or 1 these rows would be
        // off whatever the model.
        SSolverSchemeValues s = Defaults();
        s.nTurbModel = nModel;
        s.nHybridModel = nHybrid;
        const QHash<QString, bool> qStates = Outcomes(TurbModelRule, s);
        QStringList qExpected;
        // Rebuilds the expected list in the order of qModelDependent, since QStringList comparison
        // depends on order. The data rows may therefore name their widgets in any order.
        for (const QString& sName : qModelDependent)
            if (qOn.contains(sName))
                qExpected << sName;
        QCOMPARE(OnOf(qStates, qModelDependent), qExpected);
        for (const char* szAlways : {"m_pTurbOrderCB", "m_pTurbSchemeCB", "m_pTurbIntensityE", "m_pTurbLHSCB",
                                     "m_pTurbGradientEstimationT"})
            QVERIFY2(qStates.value(szAlways), szAlways);
        // The equation-set handler decides the same rows the same way.
        const QHash<QString, bool> qByEquationSet = Outcomes(EquationSetRule, s);
        QCOMPARE(OnOf(qByEquationSet, qModelDependent), qExpected);
    }

    // Every rule-controlled widget is off unless the flow is turbulent,
    // whichever handler applies the rules; the equation set alone keeps
    // the gradient-estimation rows for "Laminar".
    void turbulenceRowsOffWithoutTurbulence()
    {
        // Here 0 is inviscid and 1 is laminar. A failed check returns from the whole function, so
        // a failure for 0 means that 1 was not tried.
        for (int nEquationSet : {0, 1}) {
            SSolverSchemeValues s = Defaults();
            s.nEquationSet = nEquationSet;
            // These settings would switch dependent rows on in turbulent flow: SST with PANS, a
            // constant f_K, a shield with its wall distance, a higher order and DDADII. With them
            // in place, an off result can only come from the equation set.
            s.nTurbModel = 2;
            s.nHybridModel = 4;
            s.nFkMethod = 0;
            s.nGISShield = 1;
            s.bGISWallDistance = true;
            s.nTurbOrder = 2;
            s.nTurbScheme = 4;
            const int nTurbulenceHandlers = TurbModelRule | HybridModelRule | FkMethodRule | GISShieldRule |
                                            GISWallDistanceRule | TurbOrderRule | TurbSchemeRule;
            const QHash<QString, bool> qTurbulence = Outcomes(nTurbulenceHandlers, s);
            // Guards the next check, which an empty hash would pass: with nothing reported,
            // nothing would be on.
            QVERIFY(qTurbulence.size() > 20);
            QCOMPARE(OnOf(qTurbulence, qTurbulence.keys()), QStringList());
            const QHash<QString, bool> qEquationSet = Outcomes(EquationSetRule, s);
            // For laminar flow the equation-set handler leaves on the LHS and RHS fields and their
            // labels, four names in all; for inviscid flow it leaves none.
            const QStringList qExpected =
                nEquationSet == 1 ? QStringList{"m_pTurbLHST", "m_pTurbLHSCB", "m_pTurbRHST", "m_pTurbRHSCB"} : QStringList();
            // The names come from QHash::keys(), whose order is unspecified, so both lists are
            // sorted before they are compared.
            QStringList qOn = OnOf(qEquationSet, qEquationSet.keys());
            qOn.sort();
            QStringList qSorted = qExpected;
            qSorted.sort();
            QCOMPARE(qOn, qSorted);
        }
    }

    // The rows that the single-choice handlers set, with the rules of the
    // shield, wall distance, f_K, order and scheme.
    void turbulenceSingleRules_data()
    {
        QTest::addColumn<int>("nHandler");
        QTest::addColumn<QString>("sWidget");
        // A short tag for the one setting that departs from the baseline built in the test; an
        // empty tag keeps the baseline. A tag the test does not recognize also leaves the baseline
        // unchanged, so a new tag needs its own branch there.
        QTest::addColumn<QString>("sSetting");
        QTest::addColumn<bool>("bOn");
        QTest::newRow("f_K value with Const") << int(FkMethodRule) << "m_pFkValueE" << "fk0" << true;
        QTest::newRow("f_K value with G & H") << int(FkMethodRule) << "m_pFkValueE" << "fk1" << false;
        QTest::newRow("wall distance with a shield") << int(GISShieldRule) << "m_pGISWallDistanceCB" << "" << true;
        QTest::newRow("wall distance without a shield") << int(GISShieldRule) << "m_pGISWallDistanceCB" << "shield0" << false;
        QTest::newRow("wall distance edit checked") << int(GISWallDistanceRule) << "m_pGISWallDistanceE" << "" << true;
        QTest::newRow("wall distance edit unchecked") << int(GISWallDistanceRule) << "m_pGISWallDistanceE" << "wall0" << false;
        // The shield and the wall distance flag stay set in this row, so it shows that switching
        // off the hybrid model alone is enough to disable the edit.
        QTest::newRow("no hybrid, no wall distance") << int(HybridModelRule) << "m_pGISWallDistanceE" << "hybrid0" << false;
        QTest::newRow("limiter beyond 1st order") << int(TurbOrderRule) << "m_pTurbLimiterCB" << "" << true;
        QTest::newRow("limiter at 1st order") << int(TurbOrderRule) << "m_pTurbLimiterCB" << "order0" << false;
        QTest::newRow("sub-iterations with DDADII") << int(TurbSchemeRule) << "m_pTurbSubIterE" << "" << true;
        QTest::newRow("sub-iterations with DDADI") << int(TurbSchemeRule) << "m_pTurbSubIterE" << "scheme3" << false;
    }

    void turbulenceSingleRules()
    {
        QFETCH(int, nHandler);
        QFETCH(QString, sWidget);
        QFETCH(QString, sSetting);
        QFETCH(bool, bOn);
        // SST with PANS, f_K "Const", a shield with its wall distance, 2nd
        // order and DDADII; one setting changed.
        SSolverSchemeValues s = Defaults();
        s.nTurbModel = 2;
        s.nHybridModel = 4;
        // Set explicitly because the stored default is 1, which disables the f_K value; the
        // baseline of this test needs 0.
        s.nFkMethod = sSetting == "fk1" ? 1 : 0;
        s.nGISShield = sSetting == "shield0" ? 0 : 2;
        s.bGISWallDistance = sSetting != "wall0";
        s.nTurbOrder = sSetting == "order0" ? 0 : 1;
        s.nTurbScheme = sSetting == "scheme3" ? 3 : 4;
        // Runs after the baseline assignment, which would otherwise put the hybrid model back to
        // 4.
        if (sSetting == "hybrid0")
            s.nHybridModel = 0;
        const QHash<QString, bool> qStates = Outcomes(nHandler, s);
        // value() returns false for a missing key, so without this check the rows expecting false
        // would pass even if the handler never set the widget.
        QVERIFY(qStates.contains(sWidget));
        QCOMPARE(qStates.value(sWidget), bOn);
    }

    // The rows of the Numerical Scheme page over the method, its scheme, the
    // equation set and the physical model (and the single choices).
    void numericalRows_data()
    {
        QTest::addColumn<int>("nMethod");
        QTest::addColumn<int>("nScheme");
        QTest::addColumn<int>("nEquationSet");
        QTest::addColumn<int>("nPhysicalModel");
        // List the names in the order of qWatched in the test: they are compared directly, without
        // the reordering that turbulenceModels() does.
        QTest::addColumn<QStringList>("qOn");
        // The scheme is 4 here as in the next row, yet the sub-iteration and SOR rows are off,
        // because an explicit method makes the scheme irrelevant. Changing only the method to 1
        // switches on all four.
        QTest::newRow("explicit, MCG, turbulent") << 0 << 4 << 2 << 4 << QStringList{"m_pTurbGradientEstimationT", "m_pTurbLHSCB"};
        QTest::newRow("implicit DDADII, MCG, turbulent")
            << 1 << 4 << 2 << 4
            << QStringList{"m_pSubIterE", "m_pSORMFE", "m_pSORTurbE", "m_pSORNEQE", "m_pTurbGradientEstimationT", "m_pTurbLHSCB"};
        // Scheme 1 has no sub-iterations but keeps the mean-flow SOR row. The turbulence SOR row
        // goes with laminar flow and the non-equilibrium one with ideal air, while low-Mach
        // preconditioning becomes available.
        QTest::newRow("implicit LGS, ideal air, laminar")
            << 1 << 1 << 1 << 0 << QStringList{"m_pSORMFE", "m_pLowMachPreconditioningCB", "m_pTurbLHSCB"};
        // Method 2 follows the implicit rules for these rows. Inviscid flow also takes away the
        // LHS choice that laminar flow keeps.
        QTest::newRow("with B2, DDADII, MPG, inviscid")
            << 2 << 4 << 0 << 1 << QStringList{"m_pSubIterE", "m_pSORMFE", "m_pLowMachPreconditioningCB"};
        QTest::newRow("explicit, GEOS, laminar") << 0 << 1 << 1 << 2 << QStringList{"m_pLowMachPreconditioningCB", "m_pTurbLHSCB"};
    }

    void numericalRows()
    {
        QFETCH(int, nMethod);
        QFETCH(int, nScheme);
        QFETCH(int, nEquationSet);
        QFETCH(int, nPhysicalModel);
        QFETCH(QStringList, qOn);
        SSolverSchemeValues s = Defaults();
        s.nMethod = nMethod;
        s.nImplicitScheme = nScheme;
        s.nEquationSet = nEquationSet;
        s.nPhysicalModel = nPhysicalModel;
        const QStringList qWatched{"m_pSubIterE",     "m_pSORMFE",  "m_pSORTurbE", "m_pSORNEQE", "m_pLowMachPreconditioningCB",
                                   "m_pTurbGradientEstimationT", "m_pTurbLHSCB"};
        // A row may depend on several settings at once, so the four handlers run together to cover
        // the whole watched list. No single handler has to report every row.
        const int nHandlers = MethodRule | NumericalSchemeRule | EquationSetRule | PhysicalModelRule;
        QCOMPARE(OnOf(Outcomes(nHandlers, s), qWatched), qOn);
        // Each handler agrees with the others on the rows they share.
        for (int nHandler : {int(MethodRule), int(NumericalSchemeRule), int(EquationSetRule), int(PhysicalModelRule)}) {
            // Runs one handler alone, so its answer cannot be hidden by a later handler writing
            // the same name. Widgets outside qWatched are skipped, and a watched widget that this
            // handler does not set is not held against it.
            const QHash<QString, bool> qStates = Outcomes(nHandler, s);
            for (auto it = qStates.cbegin(); it != qStates.cend(); ++it)
                if (qWatched.contains(it.key()))
                    QCOMPARE(it.value(), qOn.contains(it.key()));
        }
    }

    void singleChoices_data()
    {
        QTest::addColumn<int>("nHandler");
        // Selects which setting receives nValue; the others keep their defaults. The same number
        // means different things per field: MAPS is 3 for the flux but 4 for the jacobian.
        QTest::addColumn<QString>("sField");
        QTest::addColumn<int>("nValue");
        QTest::addColumn<QString>("sWidget");
        QTest::addColumn<bool>("bOn");
        QTest::newRow("MP4") << int(SpatialOrderRule) << "order" << 4 << "m_pSpatialOrderEpsilonE" << true;
        QTest::newRow("MP5") << int(SpatialOrderRule) << "order" << 5 << "m_pSpatialOrderSubTypeCB" << true;
        QTest::newRow("WENO5") << int(SpatialOrderRule) << "order" << 6 << "m_pSpatialOrderSubTypeCB" << true;
        QTest::newRow("upwind 3 biased") << int(SpatialOrderRule) << "order" << 2 << "m_pSpatialOrderEpsilonT" << false;
        QTest::newRow("MAPS flux") << int(ConvectionFluxRule) << "flux" << 3 << "m_pFluxDeltaE" << true;
        QTest::newRow("AUSM.UP flux") << int(ConvectionFluxRule) << "flux" << 2 << "m_pFluxDeltaT" << false;
        QTest::newRow("MAPS jacobian") << int(ConvectionJacobianRule) << "jacobian" << 4 << "m_pJacobianDeltaE" << true;
        QTest::newRow("rossow jacobian") << int(ConvectionJacobianRule) << "jacobian" << 3 << "m_pJacobianDeltaE" << false;
        QTest::newRow("blend none") << int(BlendFunctionRule) << "blend" << 0 << "m_pHybridSigma0E" << false;
        QTest::newRow("blend DES") << int(BlendFunctionRule) << "blend" << 1 << "m_pHybridCentralOrderCB" << true;
        QTest::newRow("axisymmetric") << int(AxisymmetricRule) << "axis" << 1 << "m_pUniformDT" << true;
        QTest::newRow("not axisymmetric") << int(AxisymmetricRule) << "axis" << 0 << "m_pAxisymmetricAngleE" << false;
    }

    void singleChoices()
    {
        QFETCH(int, nHandler);
        QFETCH(QString, sField);
        QFETCH(int, nValue);
        QFETCH(QString, sWidget);
        QFETCH(bool, bOn);
        SSolverSchemeValues s = Defaults();
        // Each line replaces its setting only when the row names that field. For "MP4" the spatial
        // order becomes 4 while flux, jacobian and blend function stay as stored.
        s.nSpatialOrder = sField == "order" ? nValue : s.nSpatialOrder;
        s.nConvectionFlux = sField == "flux" ? nValue : s.nConvectionFlux;
        s.nConvectionJacobian = sField == "jacobian" ? nValue : s.nConvectionJacobian;
        s.nBlendFunction = sField == "blend" ? nValue : s.nBlendFunction;
        // Unlike the lines above, this one does not keep the stored value: the flag is false for
        // every field other than "axis".
        s.bAxisymmetric = sField == "axis" && nValue != 0;
        // The flux and jacobian handlers are checked for showing their delta fields, the others
        // for enabling theirs. A new row for a handler that shows widgets must be added here, or
        // the check asks for the wrong effect.
        const bool bShows = nHandler == ConvectionFluxRule || nHandler == ConvectionJacobianRule;
        const QHash<QString, bool> qStates = Outcomes(nHandler, s, bShows ? ShowEffect : EnableEffect);
        QVERIFY(qStates.contains(sWidget));
        QCOMPARE(qStates.value(sWidget), bOn);
    }

    void timeMarching_data()
    {
        QTest::addColumn<int>("nMarching");
        // Names follow the order used in the OnOf call of the test. Dual time has all five fields
        // on, steady state just the iteration pair, and unsteady just the step pair.
        QTest::addColumn<QStringList>("qOn");
        QTest::addColumn<QString>("sSaveEvery");
        QTest::addColumn<QString>("sAmount");
        QTest::newRow("steady state") << 0 << QStringList{"m_pIterationsE", "m_pCFL"} << "Save Every\n[iteration]"
                                      << "# Iterations";
        QTest::newRow("dual time") << 1 << QStringList{"m_pTemporalOrderCB", "m_pStepsE", "m_pTimeStepE", "m_pIterationsE", "m_pCFL"}
                                   << "Save Every\n[step]" << "# Steps";
        QTest::newRow("unsteady") << 2 << QStringList{"m_pStepsE", "m_pTimeStepE"} << "Save Every\n[step]" << "# Steps";
    }

    void timeMarching()
    {
        QFETCH(int, nMarching);
        QFETCH(QStringList, qOn);
        QFETCH(QString, sSaveEvery);
        QFETCH(QString, sAmount);
        SSolverSchemeValues s = Defaults();
        s.nTimeMarching = nMarching;
        const QHash<QString, bool> qStates = Outcomes(TimeMarchingRule, s);
        QCOMPARE(OnOf(qStates, {"m_pTemporalOrderCB", "m_pStepsE", "m_pTimeStepE", "m_pIterationsE", "m_pCFL"}), qOn);
        // A label must follow its field, so that the text is not greyed out beside an active edit
        // or the reverse.
        QCOMPARE(qStates.value("m_pTemporalOrderT"), qStates.value("m_pTemporalOrderCB"));
        QCOMPARE(qStates.value("m_pStepsT"), qStates.value("m_pStepsE"));
        // The captions are derived from the marching value alone. Value 0 counts iterations, while
        // 1 and 2 both count steps, although dual time also has iterations enabled.
        QCOMPARE(SolverSaveEveryText(nMarching), sSaveEvery);
        QCOMPARE(SolverWriteEveryAmountText(nMarching), sAmount);
    }

    // The chemistry rows of the physical model (the page that shows them
    // reads the same table).
    void chemistryRows_data()
    {
        QTest::addColumn<QString>("sSetting");
        QTest::addColumn<QString>("sWidget");
        QTest::addColumn<bool>("bEnabled");
        QTest::newRow("vibrational temperature, non-equilibrium") << "relax1" << "m_pVibrationalTemperatureE" << true;
        QTest::newRow("vibrational temperature, equilibrium") << "" << "m_pVibrationalTemperatureE" << false;
        QTest::newRow("reactions file, custom") << "preset0" << "m_pReactionsFileE" << true;
        QTest::newRow("reactions file, preset") << "" << "m_pReactionsFileE" << false;
        QTest::newRow("Lewis number") << "diffusion0" << "m_pMassDiffusionValueE" << true;
        QTest::newRow("Schmidt number") << "diffusion1" << "m_pMassDiffusionValueE" << true;
        QTest::newRow("Cantera diffusion") << "diffusion2" << "m_pMassDiffusionValueE" << false;
        QTest::newRow("Wilke viscous model") << "" << "m_pViscousModelCB" << true;
        QTest::newRow("Sutherland viscous model") << "transport0" << "m_pViscousModelCB" << false;
        QTest::newRow("not MCG") << "ideal" << "m_pMassDiffusionCB" << false;
    }

    void chemistryRows()
    {
        QFETCH(QString, sSetting);
        QFETCH(QString, sWidget);
        QFETCH(bool, bEnabled);
        SSolverSchemeValues s = Defaults();
        // The chemistry rows are tested with model 4, the multi-component gas; the "ideal" tag
        // switches to 0 to show a row being disabled by the model itself.
        s.nPhysicalModel = sSetting == "ideal" ? 0 : 4;
        s.nThermalRelaxation = sSetting == "relax1" ? 1 : 0;
        s.nMCGPreset = sSetting == "preset0" ? 0 : 3;
        // The last character of the tag is the value, so "diffusion2" gives 2. This works for
        // single digits only. Rows without a diffusion tag use 3.
        s.nMassDiffusion = sSetting.startsWith("diffusion") ? sSetting.right(1).toInt() : 3;
        s.nTransportModel = sSetting == "transport0" ? 0 : 1;
        const QHash<QString, bool> qStates = Outcomes(PhysicalModelRule, s);
        QVERIFY(qStates.contains(sWidget));
        QCOMPARE(qStates.value(sWidget), bEnabled);
    }

    // Which chemistry rows show follows the kinetics and FastEQ choices,
    // for every physical model.
    void chemistryVisibility()
    {
        // The same expectations hold for models 0 and 4: visibility does not depend on the
        // physical model, whereas the enabled state tested in chemistryRows() does.
        for (qint64 nModel : {0, 4}) {
            SSolverSchemeValues s = Defaults();
            s.nPhysicalModel = nModel;
            s.nChemicalKinetics = 1;
            QHash<QString, bool> qShown = Outcomes(PhysicalModelRule, s, ShowEffect);
            QVERIFY(qShown.value("m_pChemicalEquillibriumCB"));
            QVERIFY(qShown.value("m_pReactionsFileE"));
            QVERIFY(!qShown.value("m_pTabulateCB"));
            // Moving to kinetics 0 with FastEQ on swaps the groups: the equilibrium choice
            // disappears and the tabulation rows appear.
            s.nChemicalKinetics = 0;
            s.bCreateFastEQ = true;
            qShown = Outcomes(PhysicalModelRule, s, ShowEffect);
            QVERIFY(!qShown.value("m_pChemicalEquillibriumCB"));
            QVERIFY(qShown.value("m_pTabulateCB"));
            QVERIFY(qShown.value("m_pTabulationResolutionE"));
            // FastEQ is still on from the previous step, so this also shows that the flag reveals
            // no tabulation rows when kinetics is 2.
            s.nChemicalKinetics = 2;
            qShown = Outcomes(PhysicalModelRule, s, ShowEffect);
            QCOMPARE(OnOf(qShown, qShown.keys()), QStringList());
        }
    }

    void deepestMultigridLevel_data()
    {
        // The vector can be a test column because its element type IVector3D is declared as a
        // metatype at the top.
        QTest::addColumn<QVector<IVector3D>>("qZones");
        QTest::addColumn<int>("nLevel");
        const qint64 nMax = std::numeric_limits<qint64>::max();
        // The expected levels fit one plus the number of times a dimension less one halves evenly,
        // taking the smallest result. Here 64, 32 and 16 halve 6, 5 and 4 times, so 17 points
        // limit the depth to 4 + 1 = 5.
        QTest::newRow("65 x 33 x 17") << QVector<IVector3D>{{65, 33, 17}} << 5;
        // The 9-point dimensions allow 3 halvings of 8, hence level 4. The dimension of 2 does not
        // count; if it did, the level would drop to 1.
        QTest::newRow("and 9 x 9 x 2") << QVector<IVector3D>{{65, 33, 17}, {9, 9, 2}} << 4;
        // Ten points leave 9 intervals, which is odd, so a single such zone holds the whole grid
        // at level 1.
        QTest::newRow("and 10 x 10 x 10") << QVector<IVector3D>{{65, 33, 17}, {9, 9, 2}, {10, 10, 10}} << 1;
        // With no dimension to limit the depth, the answer is level 1 and not the maximum; the
        // next row shows the same for zones that have only thin dimensions.
        QTest::newRow("no zones") << QVector<IVector3D>() << 1;
        QTest::newRow("only thin dimensions") << QVector<IVector3D>{{2, 1, 2}} << 1;
        // 1024 halves ten times, which would give level 11, so the maximum of 10 applies.
        QTest::newRow("1025 everywhere, at the maximum") << QVector<IVector3D>{{1025, 1025, 1025}} << 10;
        QTest::newRow("2049 everywhere, at the maximum") << QVector<IVector3D>{{2049, 4097, 2049}} << 10;
        QTest::newRow("zero and negative dimensions") << QVector<IVector3D>{{0, -5, 17}, {-9, 0, 0}} << 5;
        // The largest value less one is 2^63 - 2, twice an odd number, so it halves once and gives
        // level 2, as does 3. Arithmetic narrowed to 32 bits would not see the real dimension.
        QTest::newRow("largest 64-bit dimension") << QVector<IVector3D>{{nMax, 3, 3}} << 2;
        QTest::newRow("2^62 + 1 points") << QVector<IVector3D>{{(qint64(1) << 62) + 1, 1, 1}} << 10;
        // Subtracting one from this value would overflow, so it has to be ruled out before the
        // interval count is formed. The 5-point dimensions then decide: 4 halves twice, giving
        // level 3.
        QTest::newRow("smallest 64-bit dimension") << QVector<IVector3D>{{std::numeric_limits<qint64>::min(), 5, 5}} << 3;
    }

    void deepestMultigridLevel()
    {
        QFETCH(QVector<IVector3D>, qZones);
        QFETCH(int, nLevel);
        // The second argument is the upper limit on the level, which the rows marked "at the
        // maximum" reach.
        QCOMPARE(DeepestMultigridLevel(qZones, 10), nLevel);
    }
};

// Starts a core application without a GUI, which is enough because the tests work on settings and
// widget names. The moc include after it is needed because a class with Q_OBJECT is defined in
// this source file.
QTEST_GUILESS_MAIN(TestSolverSchemeRules)
#include "tst_solverschemerules.moc"

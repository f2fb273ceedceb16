// The Kovra option and keyword tables: the invariants every option family
// must keep, the entries whose spelling is easy to get wrong, and the
// lookups that take arguments.
#include "modules/kovra/simulation/kovratables.h"

#include <QSet>
#include <QtTest>

namespace {

// One option family: its offered values (0 .. n-1 when the option has no
// value list), its texts and keywords (empty when it has none) and the
// number of entries the tables must hold.
struct SKovraFamily
{
    // Used in the failure messages, where it is what tells the families apart.
    const char* szName;
    // The values are indices into the two lists below, in the order a choice offers them. That
    // order need not be ascending: the spatial order offers its value 3 last.
    QVector<int> qValues;
    QStringList qTexts;
    QStringList qKeywords;
    // Counts table entries, not offered values, since an option may offer fewer values than its
    // tables describe. It is written by hand, so adding or removing an entry means changing the
    // number in KovraFamilies too.
    int nSize;
};

// Stands in for a missing value list: 3 gives 0, 1, 2. With such a family the range check fails if
// the tables are shorter than n.
QVector<int> CountingValues(int n)
{
    QVector<int> q;
    for (int i = 0; i < n; ++i)
        q << i;
    return q;
}

// The hybrid model needs a joined list, because no single turbulence model offers all its values:
// model 2 gives 0, 2, 3 and 4, and the missing 1 is appended. Mass diffusion appears twice so that
// both of its keyword lists are checked against the same values, and the two auto force families
// share one list of names.
QVector<SKovraFamily> KovraFamilies()
{
    // An empty list makes the comparison of texts with keywords skip that family; the size is then
    // taken from the list that is present.
    const QStringList x; // no list of that kind
    return {
        {"physical model", GetKovraPhysicalModelValues(), GetKovraPhysicalModelTexts(),
         GetKovraPhysicalModelPrefixes(), 5},
        {"equation set", GetKovraEquationSetValues(), GetKovraEquationSetTexts(), x, 3},
        {"time marching", GetKovraTimeMarchingValues(), GetKovraTimeMarchingTexts(), x, 3},
        {"temporal order", GetKovraTemporalOrderValues(), GetKovraTemporalOrderTexts(),
         GetKovraTemporalOrderKeywords(), 3},
        {"method", GetKovraMethodValues(), GetKovraMethodTexts(), x, 3},
        {"explicit scheme", GetKovraExplicitSchemeValues(), GetKovraExplicitSchemeNames(), x, 4},
        {"implicit scheme", GetKovraImplicitSchemeValues(), GetKovraImplicitSchemeNames(), x, 5},
        {"spatial order", GetKovraSpatialOrderValues(), GetKovraSpatialOrderTexts(), GetKovraSpatialOrderKeywords(), 7},
        {"reconstruction", GetKovraSpatialOrderSubTypeValues(), GetKovraSpatialOrderSubTypeTexts(),
         GetKovraSpatialOrderSubTypeKeywords(), 4},
        {"limiter", GetKovraLimiterValues(), GetKovraLimiterNames(), x, 8},
        {"convective flux", GetKovraConvectionFluxValues(), GetKovraConvectionFluxTexts(),
         GetKovraConvectionFluxKeywords(), 15},
        {"convective jacobian", GetKovraConvectionJacobianValues(), GetKovraConvectionJacobianTexts(),
         GetKovraConvectionJacobianKeywords(), 9},
        {"blend function", GetKovraHybridBlendFunctionValues(), GetKovraHybridBlendFunctionTexts(),
         GetKovraHybridBlendFunctionKeywords(), 7},
        {"central order", GetKovraHybridCentralOrderValues(), GetKovraHybridCentralOrderNames(), x, 2},
        {"turbulence model", GetKovraTurbModelValues(), GetKovraTurbModelTexts(), GetKovraTurbModelKeywords(), 6},
        {"hybrid model", GetKovraHybridModelValuesForTurbModel(2) + QVector<int>{1}, GetKovraHybridModelTexts(),
         GetKovraHybridModelKeywords(), 5},
        {"fk method", GetKovraFkMethodValues(), GetKovraFkMethodTexts(), GetKovraFkMethodKeywords(), 4},
        {"sub-grid length", GetKovraSGSLengthValues(), GetKovraSGSLengthTexts(), GetKovraSGSLengthKeywords(), 6},
        {"turbulence order", GetKovraTurbOrderValues(), GetKovraTurbOrderTexts(), GetKovraTurbOrderKeywords(), 5},
        {"turbulence scheme", GetKovraTurbSchemeValues(), GetKovraTurbSchemeTexts(), x, 5},
        {"turbulence limiter", GetKovraTurbLimiterValues(), GetKovraTurbLimiterNames(), x, 6},
        {"turbulence jacobian", GetKovraTurbConvectionJacobianValues(), GetKovraTurbConvectionJacobianTexts(),
         GetKovraTurbConvectionJacobianKeywords(), 2},
        {"rsm realizability", GetKovraRealizeRSMValues(), GetKovraRealizeRSMNames(), x, 3},
        {"gis shield", GetKovraGISShieldValues(), GetKovraGISShieldTexts(), GetKovraGISShieldKeywords(), 5},
        {"zonal turbulence", GetKovraZonalTurbulenceValues(), GetKovraZonalTurbulenceTexts(),
         GetKovraZonalTurbulenceKeywords(), 4},
        {"grid length scale", GetKovraGridLengthScaleValues(), GetKovraGridLengthScaleTexts(),
         GetKovraGridLengthScaleKeywords(), 3},
        {"chimera mode", GetKovraChimeraModeValues(), GetKovraChimeraModeTexts(), GetKovraChimeraModeKeywords(), 3},
        {"cutoff variable", GetKovraCutoffVariableValues(), x, GetKovraCutoffVariableKeywords(), 6},
        {"cfl growth", CountingValues(3), GetKovraCFLGrowthTexts(), x, 3},
        {"output overwrite", CountingValues(4), x, GetKovraOutputOverwriteKeywords(), 4},
        {"input files", CountingValues(3), x, GetKovraInputFileNames(), 3},
        {"bc family", CountingValues(9), GetKovraBCTypeTexts(), GetKovraBCTypeKeywords(), 9},
        {"bc parameter", CountingValues(14), GetKovraBCParameterTexts(), GetKovraBCParameterKeywords(), 14},
        {"wall function", GetKovraWallFunctionValues(), GetKovraWallFunctionTexts(), GetKovraWallFunctionKeywords(), 4},
        {"bc detection", GetKovraBCDetectValues(), GetKovraBCDetectTexts(), x, 4},
        {"surface cut", CountingValues(5), GetKovraSurfaceCutTexts(), GetKovraSurfaceCutKeywords(), 5},
        {"cutting algorithm", CountingValues(3), GetKovraCuttingAlgorithmTexts(), GetKovraCuttingAlgorithmKeywords(), 3},
        {"interpolation", GetKovraInterpolationMethodValues(), GetKovraInterpolationMethodNames(), x, 4},
        {"trilinear", CountingValues(3), GetKovraTrilinearTexts(), GetKovraTrilinearKeywords(), 3},
        {"auto enclave", CountingValues(4), GetKovraAutoEnclaveTexts(), GetKovraAutoEnclaveKeywords(), 4},
        {"suitability", CountingValues(6), GetKovraSuitabilityTexts(), GetKovraSuitabilityKeywords(), 6},
        {"priority", CountingValues(7), GetKovraPriorityTexts(), x, 7},
        {"auto force", GetKovraAutoForceValues(), GetKovraAutoForceNames(), x, 5},
        {"auto force parse", GetKovraAutoForceParseValues(), GetKovraAutoForceNames(), x, 5},
        {"forcing method", CountingValues(4), GetKovraForcingMethodTexts(), GetKovraForcingMethodKeywords(), 4},
        {"integrator", CountingValues(3), GetKovraIntegratorQuantityTexts(), GetKovraIntegratorQuantityKeywords(), 3},
        {"mcg preset", GetKovraMCGPresetValues(), GetKovraMCGPresetTexts(), x, 8},
        {"mass diffusion", GetKovraMassDiffusionValues(), GetKovraMassDiffusionTexts(),
         GetKovraMassDiffusionKeywords(), 4},
        {"mass diffusion number", GetKovraMassDiffusionValues(), x, GetKovraMassDiffusionNumberKeywords(), 4},
        {"chemical kinetics", GetKovraChemicalKineticsValues(), GetKovraChemicalKineticsTexts(),
         GetKovraChemicalKineticsKeywords(), 3},
        {"thermal relaxation", GetKovraThermalRelaxationValues(), GetKovraThermalRelaxationTexts(),
         GetKovraThermalRelaxationKeywords(), 2},
        {"thermodynamic properties", GetKovraThermodynamicalPropertiesValues(),
         GetKovraThermodynamicalPropertiesTexts(), x, 2},
        {"transport model", GetKovraTransportModelValues(), GetKovraTransportModelTexts(),
         GetKovraTransportModelKeywords(), 4},
        {"viscous model", GetKovraViscousModelValues(), GetKovraViscousModelTexts(), GetKovraViscousModelKeywords(), 3},
        {"equilibrium constants", GetKovraChemicalEquillibriumValues(), GetKovraChemicalEquillibriumTexts(),
         GetKovraChemicalEquillibriumKeywords(), 4},
        {"neq limiter", GetKovraNeqLimiterValues(), GetKovraNeqLimiterNames(), x, 6},
        {"neq scheme", GetKovraNeqSchemeValues(), GetKovraNeqSchemeTexts(), x, 7},
    };
}

// The texts of an option in the order a choice lists them.
QString Listed(const QVector<int>& qValues, const QStringList& qTexts)
{
    // An index outside the texts shows up as "?" in the joined string instead of stopping the run,
    // so a wrong value can be read directly in the failed comparison.
    QStringList q;
    for (int v : qValues)
        q << qTexts.value(v, "?");
    return q.join('|');
}

} // namespace

// The family test checks the shape of the tables as a whole, while the row-driven tests pin single
// entries and lookups. No test changes a shared table, so the slots do not depend on their order.
class TestKovraTables : public QObject
{
    Q_OBJECT
private slots:
    void familiesKeepTheirInvariants()
    {
        // A failed QVERIFY2 leaves the whole slot, so the first broken family hides the ones after
        // it until it is repaired.
        for (const SKovraFamily& s : KovraFamilies()) {
            const QString sName = s.szName;
            // Texts and keywords are read with the same index, so unequal lengths would pair a
            // text with the wrong keyword or run past the shorter list. An entry without a keyword
            // therefore holds an empty string rather than being left out.
            if (!s.qTexts.isEmpty() && !s.qKeywords.isEmpty())
                QVERIFY2(s.qTexts.size() == s.qKeywords.size(), qPrintable(sName + ": texts and keywords differ"));
            // Families without texts, such as the cutoff variable, are measured by their keywords.
            const int nSize = s.qTexts.isEmpty() ? s.qKeywords.size() : s.qTexts.size();
            QVERIFY2(nSize == s.nSize, qPrintable(QString("%1: %2 entries").arg(sName).arg(nSize)));
            // The set drops duplicates: 0, 1, 1 would give a set of 2 against a list of 3. A
            // repeated value would offer the same choice twice.
            QVERIFY2(QSet<int>(s.qValues.begin(), s.qValues.end()).size() == s.qValues.size(), qPrintable(sName + ": values repeat"));
            // Needed because the uniqueness check and the loop below would both pass on an empty
            // list.
            QVERIFY2(!s.qValues.isEmpty(), qPrintable(sName + ": no values"));
            // Values are used as plain indices, so the valid range is 0 to nSize - 1. Gaps are
            // allowed: nothing here asks that each entry be offered.
            for (int v : s.qValues)
                QVERIFY2(v >= 0 && v < nSize, qPrintable(QString("%1: value %2 outside the lists").arg(sName).arg(v)));
        }
    }

    void spellings_data()
    {
        QTest::addColumn<QString>("sActual");
        QTest::addColumn<QString>("sExpected");
        // Checks the values and the texts together: a swapped value or a swapped text changes the
        // joined string. "Default" comes last here although its index in the tables is 3.
        QTest::newRow("spatial order as listed")
            << Listed(GetKovraSpatialOrderValues(), GetKovraSpatialOrderTexts())
            << "1st|Upwind 2|Upwind 3 Biased|MP4|MP5|WENO5|Default";
        // Indexes the table directly, not the listed order. MP4 is the fourth choice in the list
        // but has index 4, because index 3 belongs to "Default".
        QTest::newRow("spatial order 4") << GetKovraSpatialOrderTexts()[4] << "MP4";
        const QVector<qint64>& qRanks = GetKovraSpatialOrderRanks();
        // Two orders may share a rank, as indices 5 and 6 do, so a rank cannot be turned back into
        // one order. The default has -1, below the others checked here.
        QTest::newRow("ranks of MP5, WENO5, Default")
            << QString("%1 %2 %3").arg(qRanks[5]).arg(qRanks[6]).arg(qRanks[3]) << "5 5 -1";
        // The entry exists but is empty, which keeps the later keywords at the same indices as
        // their texts.
        QTest::newRow("default order has no keyword") << GetKovraSpatialOrderKeywords()[3] << "";
        // The two flux rows that follow count positions in the offered list, while the two rows
        // for flux 11 use the table index.
        const QString sFlux = Listed(GetKovraConvectionFluxValues(), GetKovraConvectionFluxTexts());
        QTest::newRow("flux fourth") << sFlux.split('|')[3] << "AUSM.PW";
        QTest::newRow("flux last") << sFlux.split('|').last() << "STEGER";
        QTest::newRow("flux 11 text") << GetKovraConvectionFluxTexts()[11] << "AUFSR.JCAM13";
        // The keyword is not the text in lower case: it has a plus sign that the text lacks, so
        // one cannot be derived from the other.
        QTest::newRow("flux 11 keyword") << GetKovraConvectionFluxKeywords()[11] << "aufsr+.jcam13";
        // The gamma is built from its code point, so the expected string does not depend on how
        // this source file is encoded.
        QTest::newRow("sst gamma rt") << GetKovraTurbModelTexts()[1] << QString("SST ") + QChar(0x0194) + "RT";
        QTest::newRow("central orders unchanged") << GetKovraHybridCentralOrderNames().join('|') << "2nd|4th";
        // The leading space belongs to the keyword, here and in the next row. Trimming the table
        // entry would make both comparisons fail.
        QTest::newRow("automatic wall function") << GetKovraWallFunctionKeywords()[1]
                                                 << " automatic.wall.func.incompressible";
        QTest::newRow("nichols wall function") << GetKovraWallFunctionKeywords()[3] << " nichols.wall.func";
        // The boundary parameter is spelled "vp" and the cutoff variable in the next row "pv". The
        // letters really are reversed, so the two must not be made alike.
        QTest::newRow("vapour fraction parameter") << GetKovraBCParameterKeyword("VaporFraction") << "vp";
        QTest::newRow("vapour fraction cutoff") << GetKovraCutoffVariableKeywords()[4] << "pv";
        QTest::newRow("face surface text") << GetKovraGridLengthScaleTexts()[1] << "Face Surface";
        QTest::newRow("face surface keyword") << GetKovraGridLengthScaleKeywords()[1] << "gl.delta.max";
        QTest::newRow("temporal order as listed")
            << Listed(GetKovraTemporalOrderValues(), GetKovraTemporalOrderTexts()) << "1st|2nd|Blend";
        // "Default" closes this list but opens the boundary detection list below, so its place
        // cannot be assumed from one option to the next.
        QTest::newRow("sub-grid length as listed")
            << Listed(GetKovraSGSLengthValues(), GetKovraSGSLengthTexts()) << "SLA|LSQ|Omega|Max|Volume|Default";
        QTest::newRow("bc detection as listed")
            << Listed(GetKovraBCDetectValues(), GetKovraBCDetectTexts()) << "Default|Impermeable|No Slip|Disable";
        QTest::newRow("input files") << GetKovraInputFileNames().join('|') << "input_file|geometry_input|solver_input";
    }
    void spellings()
    {
        QFETCH(QString, sActual);
        QFETCH(QString, sExpected);
        QCOMPARE(sActual, sExpected);
    }

    void hybridValuesFollowTheTurbulenceModel_data()
    {
        QTest::addColumn<qint64>("nTurbModel");
        QTest::addColumn<QVector<int>>("qExpected");
        QTest::newRow("TNT") << qint64(0) << QVector<int>{0, 1};
        // The turbulence model with the widest choice still leaves out hybrid value 1, which the
        // TNT row offers.
        QTest::newRow("SST") << qint64(2) << QVector<int>{0, 2, 3, 4};
        QTest::newRow("SA") << qint64(3) << QVector<int>{0};
        QTest::newRow("SST gamma") << qint64(1) << QVector<int>{0};
        // A number that is no known model gives a list with 0 alone rather than an empty one, so a
        // first value to fall back to remains.
        QTest::newRow("unknown") << qint64(77) << QVector<int>{0};
    }
    // Each row also looks up the stored value 2. The SST row offers it and keeps it; the other
    // four fall back to their first value, 0.
    void hybridValuesFollowTheTurbulenceModel()
    {
        QFETCH(qint64, nTurbModel);
        QFETCH(QVector<int>, qExpected);
        QCOMPARE(GetKovraHybridModelValuesForTurbModel(nTurbModel), qExpected);
        // A stored hybrid value the model does not offer falls back to None.
        QCOMPARE(KovraValueOrFirst(GetKovraHybridModelValuesForTurbModel(nTurbModel), 2), qExpected.contains(2) ? 2 : 0);
    }

    void lookups_data()
    {
        QTest::addColumn<QString>("sActual");
        QTest::addColumn<QString>("sExpected");
        // The keywords belong to the negative numbers -1 to -5. The rows for -6 and 0 check both
        // neighbours of that range, which give an empty string.
        QTest::newRow("scope -1") << GetKovraScopeKeyword(-1) << "global";
        QTest::newRow("scope -2") << GetKovraScopeKeyword(-2) << "all.zones";
        QTest::newRow("scope -3") << GetKovraScopeKeyword(-3) << "all.bodies";
        QTest::newRow("scope -4") << GetKovraScopeKeyword(-4) << "all.formations";
        QTest::newRow("scope -5") << GetKovraScopeKeyword(-5) << "all.forces";
        QTest::newRow("scope -6") << GetKovraScopeKeyword(-6) << "";
        QTest::newRow("scope 0") << GetKovraScopeKeyword(0) << "";
        // For family 6 the texts depend on the face. Faces 0, 3 and 5 leave out I, J and K in
        // turn, and the order of the remaining two matters: face 3 lists K before I.
        QTest::newRow("emesh face 0") << GetKovraBCSubTypeTexts(6, 0).join('|') << "Emesh.J|Emesh.K";
        QTest::newRow("emesh face 3") << GetKovraBCSubTypeTexts(6, 3).join('|') << "Emesh.K|Emesh.I";
        QTest::newRow("emesh face 5") << GetKovraBCSubTypeTexts(6, 5).join('|') << "Emesh.I|Emesh.J";
        // Faces run from 0 to 5, so 6 and -1 are the nearest values outside. Both give an empty
        // list, which joins to an empty string.
        QTest::newRow("emesh face 6") << GetKovraBCSubTypeTexts(6, 6).join('|') << "";
        QTest::newRow("emesh face -1") << GetKovraBCSubTypeTexts(6, -1).join('|') << "";
        // An empty list here is a regular answer: this family has no subtypes, although the face
        // number is valid.
        QTest::newRow("symmetry") << GetKovraBCSubTypeTexts(2, 0).join('|') << "";
        QTest::newRow("wall") << GetKovraBCSubTypeTexts(0, 4).join('|') << "Impermeable|No Slip|Default";
        // Checks the number of texts alone, so a changed spelling in this list would not be
        // noticed by this row.
        QTest::newRow("farfield count") << QString::number(GetKovraBCSubTypeTexts(1, 2).size()) << "11";
        QTest::newRow("emissivity keyword") << GetKovraBCParameterKeyword("Emissivity") << "rad.eq";
        QTest::newRow("unknown name") << GetKovraBCParameterKeyword("Density") << "";
        // The opposite direction of the parameter lookup, from keyword to text. In the next row
        // "pv", a cutoff keyword, must not be found among the boundary parameters.
        QTest::newRow("vp text") << GetKovraBCParameterText("vp") << "VaporFraction";
        QTest::newRow("unknown keyword") << GetKovraBCParameterText("pv") << "";
    }
    void lookups()
    {
        QFETCH(QString, sActual);
        QFETCH(QString, sExpected);
        QCOMPARE(sActual, sExpected);
    }

    void suitabilityPresets()
    {
        // One entry for each priority from 0 to 6, in that order. The last two priorities have no
        // preset of their own and expect 0.
        const double dMaxDiagonal[] = {0.1, 0.5, 1.0, 1.5, 1e10, 0.0, 0.0};
        // Covers all 7 x 6 = 42 pairs. Measure 2 alone has presets, so priority 3 gives 1.5 for
        // measure 2 and 0 for the other five measures.
        for (qint64 nPriority = 0; nPriority <= 6; ++nPriority)
            for (qint64 nMeasure = 0; nMeasure < 6; ++nMeasure)
                QCOMPARE(GetKovraSuitabilityPresetValue(nPriority, nMeasure),
                         nMeasure == 2 ? dMaxDiagonal[nPriority] : 0.0);
        // Measure 2 is used on purpose: it is the one with values other than 0, so the 0 here
        // comes from the invalid priority.
        QCOMPARE(GetKovraSuitabilityPresetValue(-1, 2), 0.0);
    }

    void diagnosticFields()
    {
        // Fixed points at both ends of the layout. The loop below checks only that offsets and
        // widths agree with each other, so it would not notice two neighbouring fields trading
        // widths if the offsets followed.
        QCOMPARE(GetKovraDiagnosticFieldOffset(0), qint64(0));
        QCOMPARE(GetKovraDiagnosticFieldWidth(0), qint64(12));
        QCOMPARE(GetKovraDiagnosticFieldOffset(1), qint64(12));
        QCOMPARE(GetKovraDiagnosticFieldOffset(19), qint64(30));
        QCOMPARE(GetKovraDiagnosticFieldWidth(19), qint64(1));
        // The twenty fields tile bits 0 to 30 without gap or overlap.
        qint64 nNext = 0;
        // nNext is the first bit not yet covered. Field 0 must start at 0 and is 12 wide, so field
        // 1 must start at 12, and so on. A gap makes an offset larger than nNext and an overlap
        // makes it smaller.
        for (qint64 n = 0; n < 20; ++n) {
            QCOMPARE(GetKovraDiagnosticFieldOffset(n), nNext);
            nNext += GetKovraDiagnosticFieldWidth(n);
        }
        // The last field starts at bit 30 and is 1 wide, so the sum ends at 31, one past the
        // highest bit used.
        QCOMPARE(nNext, qint64(31));
#ifdef QT_NO_DEBUG
        // Outside the fields nothing past the table is read (debug builds assert).
        QCOMPARE(GetKovraDiagnosticFieldWidth(20), qint64(0));
        // The index below the table; the line before tests the first one above it.
        QCOMPARE(GetKovraDiagnosticFieldOffset(-1), qint64(0));
#endif
    }

    void valueOrFirst()
    {
        // A value that is offered comes back unchanged.
        QCOMPARE(KovraValueOrFirst(GetKovraSpatialOrderValues(), 4), 4);
        // 9 is not offered, so the first value of the list is returned, here 0.
        QCOMPARE(KovraValueOrFirst(GetKovraSpatialOrderValues(), 9), 0);
        // The fallback is the first value offered, not the number 0: the transport model list
        // starts with 1.
        QCOMPARE(KovraValueOrFirst(GetKovraTransportModelValues(), -3), 1);
        // An empty list has no first value, so the value asked for is returned as it is and the
        // call does not read past the list.
        QCOMPARE(KovraValueOrFirst(QVector<int>(), 7), 7);
    }

    void copiesAreCopies()
    {
        // Declared as a value on purpose. QStringList shares its data until it is written to, so
        // the assignment to entry 1 detaches this copy and leaves the table as it was.
        QStringList qKeywords = GetKovraWallFunctionKeywords();
        qKeywords[1] = "changed";
        QCOMPARE(GetKovraWallFunctionKeywords()[1], QString(" automatic.wall.func.incompressible"));
        // Compares addresses, not contents: both calls must return a reference to the same list,
        // so the table is not built anew on each call.
        QVERIFY(&GetKovraLimiterNames() == &GetKovraLimiterNames());
    }
};

// The guiless form creates no GUI application, which is enough for strings, numbers and lists, so
// the test also runs without a display.
QTEST_GUILESS_MAIN(TestKovraTables)
#include "tst_kovratables.moc"

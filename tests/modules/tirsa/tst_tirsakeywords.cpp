// The Tirsa keyword tables (the solver reads the keywords, odd spellings
// included), the boundary-condition keyword rule and the keyword help-text
// loader with its parameter lists.
#include "modules/tirsa/tirsakeywords.h"

#include <QIcon>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Writes the bytes into a file inside the temporary directory and returns its path, or an empty
// string when the file can't be opened, which the caller has to check. The QFile destructor
// flushes and closes the file on return, so the loader can read the full text straight away. The
// file lasts only as long as qDir, so that object must outlive every load.
QString WriteText(const QTemporaryDir& qDir, const QString& sName, const QByteArray& qText)
{
    const QString sPath = qDir.filePath(sName);
    QFile qFile(sPath);
    if (!qFile.open(QIODevice::WriteOnly))
        return QString();
    qFile.write(qText);
    return sPath;
}

// Every plot and log list of every category, as "<kind><category>:<keyword>=<text>".
QStringList AllParameterLists()
{
    QStringList q;
    // The order of the result is fixed: categories ascending, and within one the plot entries
    // before the log entries, whatever their order in the help file. Expected lists have to be
    // written in this order.
    for (int n = 0; n < TirsaParameterCategoryCount; ++n) {
        for (int k = 0; k < GetTirsaPlotParameterKeywords(n).size(); ++k)
            q << QString("plot%1:%2=%3").arg(n).arg(GetTirsaPlotParameterKeywords(n)[k], GetTirsaPlotParameterTexts(n)[k]);
        for (int k = 0; k < GetTirsaLogParameterKeywords(n).size(); ++k)
            q << QString("log%1:%2=%3").arg(n).arg(GetTirsaLogParameterKeywords(n)[k], GetTirsaLogParameterTexts(n)[k]);
        // The loops above run over the keywords, so a surplus text would go unseen. The extra row
        // makes such a mismatch show up in the comparison.
        if (GetTirsaPlotParameterKeywords(n).size() != GetTirsaPlotParameterTexts(n).size() ||
            GetTirsaLogParameterKeywords(n).size() != GetTirsaLogParameterTexts(n).size())
            q << QString("unequal lists in category %1").arg(n);
    }
    return q;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and the loaded parameter lists
// outlive a single slot. missingHelpText() therefore has to stay ahead of helpTextRules(), which
// fills them; swapped, its check for empty lists would fail.
class TestTirsaKeywords : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before bcKeywordRule() and runs that slot once per row. The column names
    // and types must match the QFETCH lines there.
    void bcKeywordRule_data()
    {
        QTest::addColumn<int>("nType");
        QTest::addColumn<int>("nSubType");
        QTest::addColumn<int>("nRegime");
        QTest::addColumn<int>("nWallFunction");
        QTest::addColumn<QString>("sKeyword");
        // A default wall depends on the regime first: 0 and 1 give a fixed keyword even though a
        // wall function is set, and only regime 2 looks at nWallFunction.
        QTest::newRow("wall default inviscid") << 0 << 1 << 0 << 1 << "impermeable.wall";
        QTest::newRow("wall default laminar") << 0 << 1 << 1 << 1 << "noslip.wall";
        QTest::newRow("wall default turbulent, Nichols") << 0 << 1 << 2 << 1 << "nichols.wall.function";
        QTest::newRow("wall default turbulent, automatic") << 0 << 1 << 2 << 2 << "automatic.wall.function";
        QTest::newRow("wall default turbulent, none") << 0 << 1 << 2 << 0 << "noslip.wall";
        // Sub-type 4 asks for the wall function outright, so it is used even in regime 0, where
        // the default wall would be impermeable.
        QTest::newRow("wall function sub-type") << 0 << 4 << 0 << 2 << "automatic.wall.function";
        // An unknown wall function gives an empty keyword; there is no fall back to noslip.wall.
        QTest::newRow("wall function out of table") << 0 << 4 << 2 << 7 << "";
        QTest::newRow("wall impermeable in any regime") << 0 << 2 << 2 << 1 << "impermeable.wall";
        QTest::newRow("farfield default") << 1 << 1 << 2 << 0 << "riemann";
        QTest::newRow("farfield stagnation inlet") << 1 << 16 << 2 << 0 << "Stagnation-Inlet";
        QTest::newRow("farfield turkel outlet") << 1 << 9 << 0 << 0 << "turkel.outlet";
        QTest::newRow("symmetry") << 2 << 1 << 2 << 0 << "symmetry";
        // Type 3 has one keyword whatever the sub-type: 5 is ignored here, while an unknown
        // sub-type of type 1 empties the keyword below.
        QTest::newRow("2D") << 3 << 5 << 2 << 0 << "2d";
        QTest::newRow("imported, no type yet") << 4 << 0 << 2 << 0 << "";
        QTest::newRow("sub-type out of table") << 1 << 99 << 2 << 0 << "";
        QTest::newRow("negative sub-type") << 1 << -1 << 2 << 0 << "";
    }
    void bcKeywordRule()
    {
        QFETCH(int, nType);
        QFETCH(int, nSubType);
        QFETCH(int, nRegime);
        QFETCH(int, nWallFunction);
        QFETCH(QString, sKeyword);
        // QString compares null and empty as equal, so the rows expecting "" accept either.
        QCOMPARE(GetTirsaBCKeyword(nType, nSubType, nRegime, nWallFunction), sKeyword);
    }

    void tables()
    {
        // The boxes the editors fill.
        QCOMPARE(GetTirsaBCSubTypeValues(2), QVector<int>());
        QCOMPARE(GetTirsaBCSubTypeValues(3), QVector<int>());
        // Looking up each offered value in the text table checks both the order of the values and
        // the text each one leads to.
        QStringList qWall;
        for (int n : GetTirsaBCSubTypeValues(0))
            qWall << GetTirsaTableEntry(GetTirsaBCSubTypeTexts(), n);
        QCOMPARE(qWall, QStringList({"Default", "Impermeable", "No Slip (Fully Resolved)", "No Slip (Wall Function)"}));
        QStringList qWallFunctions;
        for (int n : GetTirsaWallFunctionValues())
            qWallFunctions << GetTirsaTableEntry(GetTirsaWallFunctionTexts(), n);
        QCOMPARE(qWallFunctions,
                 QStringList({"None (y+ < 1)", "Automatic (incompressible)", "Nichols (compressible)"}));
        // The position in the box is not the stored value: the values run 0, 2, 1, so automatic
        // (2) sits at index 1. Code that fills or reads the box has to map through this list.
        QCOMPARE(GetTirsaWallFunctionValues().indexOf(2), 1);

        // The convection flux follows the equation of state; the stored value is the row.
        QCOMPARE(GetTirsaConvectionFluxTexts(false), QStringList({"AUSM", "AUSM_DV", "STEGER"}));
        QCOMPARE(GetTirsaTableEntry(GetTirsaConvectionFluxKeywords(false), 2), QString("steger"));
        QCOMPARE(GetTirsaConvectionFluxValues(true).size(), GetTirsaConvectionFluxTexts(true).size());
        QCOMPARE(GetTirsaConvectionJacobianKeywords(false), QStringList({"steger"}));
        // The single Jacobian offered here is stored as 4, which is no row of the one-entry
        // keyword list above. Unlike the flux, this value can't index that list.
        QCOMPARE(GetTirsaConvectionJacobianValues(false), QVector<int>({4}));

        // The solver's own spellings.
        QCOMPARE(GetTirsaTableEntry(GetTirsaCellGradientKeywords(), 4), QString("lease.square.5"));
        QCOMPARE(GetTirsaTableEntry(GetTirsaDistributionTypeKeywords(), 0), QString("tahn"));
        QCOMPARE(GetTirsaTableEntry(GetTirsaBCSubTypeKeywords(), 16), QString("Stagnation-Inlet"));

        // The first-order limiter has a keyword but is never offered.
        QVERIFY(!GetTirsaLimiterValues().contains(4));
        QCOMPARE(GetTirsaTableEntry(GetTirsaLimiterKeywords(), 4), QString("1st"));
        // The explicit multi-stage scheme: -1 is not set.
        QCOMPARE(GetTirsaExplicitMultiStageValues(), QVector<int>({-1, 0, 1}));
        QCOMPARE(GetTirsaTableEntry(GetTirsaExplicitMultiStageKeywords(), -1), QString());
        QCOMPARE(GetTirsaTableEntry(GetTirsaExplicitMultiStageKeywords(), 1), QString("rk3"));

        // Values outside a list give the empty text.
        QCOMPARE(GetTirsaTableEntry(GetTirsaEOSKeywords(), 3), QString());
        QCOMPARE(GetTirsaTableEntry(GetTirsaMethodKeywords(), -1), QString());
        // Type 4 is the imported condition, which has no text here just as it has no keyword in
        // bcKeywordRule().
        QCOMPARE(GetTirsaTableEntry(GetTirsaBCTypeTexts(), 4), QString());

        QCOMPARE(GetTirsaScopeCategoryTexts(),
                 QStringList({"Blocks", "Boundary Condition", "Solve", "Mean-Flow", "Turbulence"}));
        // Five categories exist, 0 to 4, so 5 is the first index past the end. It must give a null
        // icon and no section names instead of reading outside a table.
        QVERIFY(GetTirsaParameterCategoryIcon(5).isNull());
        QVERIFY(GetTirsaParameterCategoryIcon(-1).isNull());
        QVERIFY(GetTirsaHelpSectionNames(5).isEmpty());
        // A category can gather several help sections. helpTextRules() shows the effect: the
        // inviscid and viscous sections both feed category 3.
        QCOMPARE(GetTirsaHelpSectionNames(4).size(), 3);
    }

    // Runs before anything is loaded: the lists start empty and a missing
    // text keeps them so, without a message.
    void missingHelpText()
    {
        QVERIFY(!LoadTirsaHelpFile("/nonexistent/orvik_help.txt"));
        QCOMPARE(AllParameterLists(), QStringList());
        QVERIFY(GetTirsaPlotParameterKeywords(7).isEmpty());
    }

    // One text holds a case for each parsing rule. An entry counts only inside a known section and
    // after a plot or log header, and a new section or an unknown block header ends the current
    // block. Hence orphan, early, closed, after.section and unknown never reach the lists.
    void helpTextRules()
    {
        QTemporaryDir qDir;
        const QString sPath = WriteText(qDir, "help.txt",
                                        "# a comment\n"
                                        "<orphan>   before any section\n"
                                        "[ideal.gas.mf.inviscid]\n"
                                        "<early>   before a block header\n"
                                        "{-plot}\n"
                                        "<p>\t\tstatic pressure [Pa]\n"
                                        "<mach>  Mach number > free stream > ignored\n"
                                        "<bare>\n"
                                        "   # indented comment <not.an.entry>\n"
                                        "  <indented>   still an entry  \n"
                                        "{-log}\n"
                                        "<p>   pressure in the log\n"
                                        "{-other}\n"
                                        "<closed>   after an unknown block\n"
                                        "[ideal.gas.mf.viscous]\n"
                                        "<after.section>   the section closed the block\n"
                                        "{-plot}\n"
                                        "<p>   second description\n"
                                        "<vort>   vorticity\n"
                                        "[no.such.section]\n"
                                        "{-plot}\n"
                                        "<unknown>   skipped\n"
                                        "[--bc]\n"
                                        "{-log}\n"
                                        "<cl   lift without closing mark\n"
                                        "[turbulent.kw.sst]\n"
                                        "{-plot}\n"
                                        "<mt>   turbulent viscosity\n"
                                        "not an entry\n");
        // Stops here if the file could not be written, so that a failed setup isn't mistaken for a
        // loader failure.
        QVERIFY(!sPath.isEmpty());
        QVERIFY(LoadTirsaHelpFile(sPath));
        const QStringList qLists = AllParameterLists();
        // The first description of a keyword wins within a list, so p keeps "static pressure [Pa]"
        // over "second description", while the log list holds its own p. A description ends at the
        // next ">", which leaves "Mach number" for mach. Without a closing mark the whole rest of
        // the line becomes the keyword and the text stays empty, as for cl.
        QCOMPARE(qLists, QStringList({"log1:cl   lift without closing mark=",
                                      "plot3:p=static pressure [Pa]",
                                      "plot3:mach=Mach number",
                                      "plot3:bare=",
                                      "plot3:indented=still an entry",
                                      "plot3:vort=vorticity",
                                      "log3:p=pressure in the log",
                                      "plot4:mt=turbulent viscosity"}));
        // Loading again adds nothing.
        QVERIFY(LoadTirsaHelpFile(sPath));
        // Comparing with the earlier snapshot covers texts and order too: a reload that replaced
        // the text of p would fail here, not just one that appended duplicates.
        QCOMPARE(AllParameterLists(), qLists);
    }
};

// The guiless main creates a QCoreApplication only. That is enough while the icon checks ask just
// for null icons; a test that loads real pixmaps would need a QGuiApplication.
QTEST_GUILESS_MAIN(TestTirsaKeywords)
#include "tst_tirsakeywords.moc"

// The Grusk keyword tables and help file: the tables the docks and the input
// file read, the shipped help file's parameter lists, and the parser rules
// the Grusk file relies on.
#include "modules/grusk/gruskkeywords.h"

#include <QIcon>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Every non-empty list as "<plot|log><category>: keyword=text; ...".
QStringList GruskParameterLists()
{
    // Within a category the plot line comes before the log line, and a list without pairs adds no
    // line, so the expected results depend on this order and on which lists are filled.
    QStringList q;
    for (int n = 0; n < GruskParameterCategoryCount; ++n) {
        for (bool bPlot : {true, false}) {
            const QStringList& qKeywords = bPlot ? GetGruskPlotParameterKeywords(n) : GetGruskLogParameterKeywords(n);
            const QStringList& qTexts = bPlot ? GetGruskPlotParameterTexts(n) : GetGruskLogParameterTexts(n);
            // A length mismatch becomes a line of its own, so it fails whichever comparison uses
            // this result, while the pair loop below stops at the shorter list and cannot index
            // past its end.
            if (qKeywords.size() != qTexts.size())
                q << QString("unequal lists in category %1").arg(n);
            QStringList qPairs;
            for (int k = 0; k < qKeywords.size() && k < qTexts.size(); ++k)
                qPairs << qKeywords[k] + "=" + qTexts[k];
            if (!qPairs.isEmpty())
                q << QString("%1%2: %3").arg(bPlot ? "plot" : "log").arg(n).arg(qPairs.join("; "));
        }
    }
    return q;
}

} // namespace

// Qt Test runs the slots in the order they are declared, and the help-file lists outlive a slot.
// missingHelpFile expects them all empty, so it has to stay ahead of shippedHelpFile, which fills
// them.
class TestGruskKeywords : public QObject
{
    Q_OBJECT
private slots:
    void tables()
    {
        // Type 4 has a place among the five texts but none among the four keywords. Both lookups
        // give an empty string, the first from inside the table and the second from one past its
        // end, and the value list leaves 4 out.
        QCOMPARE(GetGruskBCTypeTexts().size(), 5);
        QCOMPARE(GetGruskBCTypeKeywords().size(), 4);
        QCOMPARE(GetGruskTableEntry(GetGruskBCTypeTexts(), 4), QString());
        QCOMPARE(GetGruskTableEntry(GetGruskBCTypeKeywords(), 4), QString());
        QVERIFY(!GetGruskBCTypeValues().contains(4));
        // The two BC text lists are shared.
        QCOMPARE(&GetGruskBCTypeTexts(), &GetGruskBCTypeTexts());
        QCOMPARE(&GetGruskBCSubTypeTexts(), &GetGruskBCSubTypeTexts());
        // Only type 0 has sub-types. Their values start at 1 and go into the text lookup
        // unshifted, so 5 finds "Radiation".
        QCOMPARE(GetGruskBCSubTypeValues(0), QVector<int>({1, 2, 3, 4, 5}));
        for (int nType : {1, 2, 3, 4, -1})
            QVERIFY(GetGruskBCSubTypeValues(nType).isEmpty());
        QCOMPARE(GetGruskTableEntry(GetGruskBCSubTypeTexts(), 5), QString("Radiation"));
        // Positional time-marching texts.
        QCOMPARE(GetGruskSimulationTypeTexts(true), QStringList{"Unsteady"});
        // With true, "Unsteady" is at position 0 but its value is still 1; with false, it is at
        // position 1. A position in the text list therefore has to go through the value list
        // before it is stored.
        QCOMPARE(GetGruskTimeMarchingValues(true), QVector<int>{1});
        QCOMPARE(GetGruskSimulationTypeTexts(false), QStringList({"Steady State", "Unsteady"}));
        // The same value gives the lower-case keyword here and the upper-case text below, so the
        // two tables are not interchangeable.
        QCOMPARE(GetGruskTableEntry(GetGruskOutputFileFormatKeywords(), 1), QString("orvik"));
        QCOMPARE(GetGruskTableEntry(GetGruskOutputFileFormatTexts(), 1), QString("ORVIK"));
        // Out-of-table values.
        for (qint64 nValue : {-1, 99}) {
            QCOMPARE(GetGruskTableEntry(GetGruskMethodKeywords(), nValue), QString());
            QCOMPARE(GetGruskTableEntry(GetGruskLogIntervalKeywords(), nValue), QString());
            QCOMPARE(GetGruskTableEntry(GetGruskBCSubTypeTexts(), nValue), QString());
        }
        // Categories.
        QCOMPARE(FindGruskParameterCategory("ablation.gas"), 4);
        // The lookup is case-sensitive. One capital letter turns 4 into 7, the result for no
        // match, and 7 can be passed on to the keyword and icon getters, which answer with an
        // empty list and a null icon.
        QCOMPARE(FindGruskParameterCategory("Ablation.gas"), 7);
        QVERIFY(GetGruskParameterCategoryKeywords(7).isEmpty());
        QVERIFY(GetGruskParameterCategoryKeywords(100).isEmpty());
        QVERIFY(GetGruskParameterCategoryIcon(7).isNull());
        QCOMPARE(GetGruskScopeCategoryTexts().size(), 7);
    }

    void missingHelpFile()
    {
        // A failed load returns false and leaves every list empty.
        QVERIFY(!LoadGruskHelpFileFrom("/nonexistent/grusk_help_file.txt"));
        QCOMPARE(GruskParameterLists(), QStringList());
    }

    void shippedHelpFile()
    {
        // The return value is not checked here; a failed load shows up in the list comparison
        // below.
        LoadGruskHelpFile();
        // The text of "qs" keeps its inner run of 37 blanks and four tabs, so collapsing white
        // space in the parser would break this comparison.
        const QString sQs = "heat flux [W / m2 / s] (applies only to ablation.energy.eq system)" + QString(37, ' ') +
                            QString(4, '\t') + "pressure [pa]";
        const QString sAblationLog = "residual=residual; log.residual=convergence (orders)";
        // Category 1 has no line at all, which leaves it free for the parser text further down.
        const QStringList qExpected{
            "log0: wet.surface=Adds force wet surface; cl=Adds lift force coefficient; cd=Adds drag force "
            "coefficient; lift=Adds lift force; drag=Adds drag force; cfx=Adds force coefficient in x direction; "
            "cfy=Adds force coefficient in y direction; cfz=Adds force coefficient in z direction; fx=Adds force in "
            "x direction; fy=Adds force in y direction; fz=Adds force in z direction; cmx=Adds moment coefficient "
            "around x axis; cmy=Adds moment coefficient around y axis; cmz=Adds moment coefficient around z axis; "
            "mx=Adds moment around x axis; my=Adds moment around y axis; mz=Adds moment around z axis",
            "plot2: rank=Adds the rank to the fvuns plot file; part=Adds the part to the fvuns plot file; "
            "owner=Adds ownership to the fvuns plot file; orig=Adds original node index to the fvuns plot file",
            "log2: iter=Adds iteration #; step=Adds step #; pos=Adds position # (iteration for steady state, step "
            "for dual time simulation); time=Adds physical time for dual time simualtion; exec.time=Adds cumulative "
            "execution time #",
            "plot3: residual=Residual field; relax=Relaxation field; Ts=Temperature [K] (applies only to "
            "ablation.energy.eq system); qs=" + sQs,
            "log3: " + sAblationLog,
            "plot4: residual=Residual field; relax=Relaxation field; Pg=Gas pressure [pa] (applies only to "
            "ablation.gas system); mg.x=X component gas flow rate [kg / m2 / s] (applies only to ablation.gas "
            "system); mg.y=Y component gas flow rate [kg / m2 / s] (applies only to ablation.gas system); mg.z=Z "
            "component gas flow rate [kg / m2 / s] (applies only to ablation.gas system); hg=Gas enthalpy [J / kg] "
            "(applies only to ablation.gas system)",
            "log4: " + sAblationLog,
            "plot5: residual=Residual field; relax=Relaxation field; rs=Solid component densities [K] (applies only "
            "to ablation.decomposition system); mc=Normal char flow rate [kg / m2 / s] (applies only to "
            "ablation.decomposition system)",
            "log5: " + sAblationLog,
            "plot6: residual=Residual field; relax=Relaxation field"};
        QCOMPARE(GruskParameterLists(), qExpected);

        // Parser rules on a text of their own; the shipped lists stay and
        // loading the same text again changes nothing.
        QTemporaryDir qDir;
        const QString sPath = qDir.filePath("help.txt");
        QFile qFile(sPath);
        QVERIFY(qFile.open(QIODevice::WriteOnly));
        // Only four keywords survive. The entries before the section, before a block and under
        // "{-PLOT}" are dropped. "<bare>" gets an empty text and keeps it when the keyword
        // returns, and "first > second" is cut at the ">" to "first".
        qFile.write("<before>\tbefore any section\n"
                    "[--bc]\n"
                    "<no.block>\tbefore a block\n"
                    "{-PLOT}\n"
                    "<other.case>\tblock name in other letter case\n"
                    "{-plot}\n"
                    "< spaced key >\tblanks stay in the keyword\n"
                    "<bare>\n"
                    "<cut>\tfirst > second\n"
                    "\t  <indented>\tindented marker\n"
                    "<bare>\tsecond text of a repeated keyword\n");
        // Closing flushes the buffered text to disk; without it the parser could open an empty
        // file.
        qFile.close();
        QVERIFY(LoadGruskHelpFileFrom(sPath));
        QVERIFY(LoadGruskHelpFileFrom(sPath));
        QCOMPARE(GetGruskPlotParameterKeywords(1), QStringList({" spaced key ", "bare", "cut", "indented"}));
        QCOMPARE(GetGruskPlotParameterTexts(1),
                 QStringList({"blanks stay in the keyword", "", "first", "indented marker"}));
        QCOMPARE(GruskParameterLists().mid(0, 1), qExpected.mid(0, 1));
        // The one additional line is the plot list of category 1. A log list there, or a keyword
        // without its text, would raise the count further.
        QCOMPARE(GruskParameterLists().size(), qExpected.size() + 1);
    }
};

// A QCoreApplication is enough because the one icon requested is null; building a pixmap would
// need a GUI application.
QTEST_GUILESS_MAIN(TestGruskKeywords)
#include "tst_gruskkeywords.moc"

// The vocabularies read from the Kovra module's resources: the log columns
// and output functions of the help texts and the chemistry components of the
// species database, on small fixtures and on the shipped files.
#include "modules/kovra/simulation/kovrahelptexts.h"
#include "support/scriptedprompt.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A help text with both sections read, lines of every kind, CR LF ends.
const char* const s_szHelpFixture =
    "# Fixture help\r\n"
    "#\t-opt one - not read, outside the sections\r\n"
    "# Log Options\r\n"
    "# -----------\r\n"
    "#\t-log <name> per.iter\r\n"
    "#\t     CL - Lift coefficient; available for: global, zone; \r\n"
    "#\t  RANGE - values 0 - 1 are clipped; available for: global; \r\n"
    "#\t B.F - DOF Force # Sum, in body frame [N]; available for: formation; \r\n"
    "# Post Processing Options\r\n"
    "# -----------------------\r\n"
    "#\t-p3d <name> node|cell <functions>\r\n"
    "#\txyzb - grid/iblank file <<<xyzb>>>\r\n"
    "#\tmach - Mach number\r\n"
    "#\tORVIK.ERR - diagnostic # word <<<orvik.err>>>\r\n"
    "#\tband - 1 - 2 bands <<<band>>>\r\n"
    "# Run-Time Options\r\n"
    "#\tstop - after the sections <<<stop>>>\r\n";

// A species database: records, data lines, END lines, an isomer name with
// a comma, and records named like fixed air species.
const char* const s_szThermoFixture =
    "H2O               water\n"
    " 1 t1 H   2.00O   1.00    0   18.0153\n"
    "-1.000000000D+00 2.000000000D+00\n"
    "\n"
    "N2                nitrogen again\n"
    " 1 t1 N   2.00\n"
    "C3H6,propylene    an isomer\n"
    " 1 t1 C   3.00H   6.00\n"
    "e                 electron again\n"
    "CO2\n"
    "END PRODUCTS\n"
    "END REACTANTS\n";

// True means the file was opened and took every byte; the short circuit keeps write() off a file
// that did not open. WriteOnly truncates, so the rows of thirdSlot can write the same two paths
// again. The file is closed when qFile goes out of scope, so the loaders find the full text
// afterwards.
bool WriteFile(const QString& sPath, const QByteArray& qBytes)
{
    QFile qFile(sPath);
    return qFile.open(QIODevice::WriteOnly) && qFile.write(qBytes) == qBytes.size();
}

} // namespace

// The Parse functions return their result and are checked on text alone. The Load functions fill
// tables that outlive a test function and are read back through the Get functions, so a test that
// needs certain contents has to load them itself.
class TestKovraHelpTexts : public QObject
{
    Q_OBJECT

private:
    // One directory serves all test functions and is removed with the test object. The names
    // starting with "missing-" are never written into it, which makes them paths that cannot be
    // opened.
    QTemporaryDir m_qDir;
    QString Path(const QString& sName) const { return m_qDir.filePath(sName); }

private slots:
    // The paths are shared state that thirdSlot and databaseThatDoesNotOpen overwrite. Without the
    // reset, shippedResources would look for its files in the temporary directory.
    void init() { KovraResourcePaths() = DefaultKovraResourcePaths(); }
    void cleanup() { KovraResourcePaths() = DefaultKovraResourcePaths(); }

    void logSection()
    {
        // An entry needs " - " between name and description, so the heading, the dashes and the
        // "-log <name>" line give none. The "-opt one - not read" line does have the separator and
        // is dropped because it stands before the section.
        const SKovraLogOptions s = ParseKovraLogOptions(s_szHelpFixture);
        // The range line holds " - " twice and is left out; "#" is removed;
        // "default" is added once, last.
        QCOMPARE(s.qNames, (QStringList{"CL", "B.F", "default"}));
        // Removing "#" from "Force # Sum" leaves both blanks around it, hence the two blanks
        // expected here; the blank at the end of the line is trimmed.
        QCOMPARE(s.qDescriptions, (QStringList{"Lift coefficient; available for: global, zone;",
                                               "DOF Force  Sum, in body frame [N]; available for: formation;",
                                               "Default log parameters"}));
        // A text that lists "default" itself keeps its own description and its place in the order,
        // and no second entry is appended.
        const SKovraLogOptions sListed = ParseKovraLogOptions("# Log Options\n#\tdefault - our own columns\n"
                                                              "#\tCD - drag\n# Post Processing Options\n");
        QCOMPARE(sListed.qNames, (QStringList{"default", "CD"}));
        QCOMPARE(sListed.qDescriptions.first(), QString("our own columns"));
        // Without the section only "default" is there.
        QCOMPARE(ParseKovraLogOptions("#\tCL - lift\n").qNames, QStringList{"default"});
    }

    void postSection()
    {
        // The word in <<< >>> becomes the argument and is cut from the description; "mach" has
        // none and uses its name. "band" is missing because " - " occurs twice in its line, and
        // "stop" because it follows the Run-Time heading.
        const SKovraPostOptions s = ParseKovraPostOptions(s_szHelpFixture);
        QCOMPARE(s.qNames, (QStringList{"xyzb", "mach", "ORVIK.ERR"}));
        QCOMPARE(s.qArguments, (QStringList{"xyzb", "mach", "orvik.err"}));
        QCOMPARE(s.qDescriptions, (QStringList{"grid/iblank file", "Mach number", "diagnostic  word"}));
        // Unlike the log columns, the output functions get no "default" entry, so a text without
        // their section gives an empty list.
        QVERIFY(ParseKovraPostOptions("# Log Options\n#\tCL - lift\n").qNames.isEmpty());
    }

    void thirdSlot_data()
    {
        QTest::addColumn<bool>("bKovra");
        QTest::addColumn<bool>("bMulv");
        QTest::addColumn<int>("nSlot2From"); // -1: stays empty
        QTest::newRow("both texts") << true << true << 1;
        QTest::newRow("only the kovra text") << true << false << 0;
        QTest::newRow("only the mulv text") << false << true << 1;
        QTest::newRow("neither") << false << false << -1;
    }
    // Slot 0 belongs to the kovra text, slot 1 to the mulv text. Slot 2 repeats slot 1 if the mulv
    // text was read, otherwise slot 0, and stays empty if neither was.
    void thirdSlot()
    {
        QFETCH(bool, bKovra);
        QFETCH(bool, bMulv);
        QFETCH(int, nSlot2From);
        QVERIFY(WriteFile(Path("kovra.txt"), "# Log Options\n#\tCL - lift\n# Post Processing Options\n"
                                             "#\tp - pressure <<<p>>>\n# Run-Time Options\n"));
        QVERIFY(WriteFile(Path("mulv.txt"), "# Log Options\n#\tCL - lift\n#\tMAX(DA) - Damkohler\n"
                                            "# Post Processing Options\n#\tp - pressure <<<p>>>\n"
                                            "#\tTv - vibration <<<Tv>>>\n# Run-Time Options\n"));
        // Both files exist in every row; a flag of false simulates a missing file by pointing the
        // path elsewhere.
        KovraResourcePaths().sKovraHelp = bKovra ? Path("kovra.txt") : Path("missing-kovra.txt");
        KovraResourcePaths().sMulvHelp = bMulv ? Path("mulv.txt") : Path("missing-mulv.txt");
        // The prompt has to exist before the loaders run, as it records the messages they raise.
        CScriptedPrompt qPrompt;
        LoadKovraPostOptions();
        LoadKovraLogOptions();

        // The empty third slot counts as a failure of its own: with one text missing there is one
        // message, with both missing 1 + 1 + 1 = 3.
        const int nFailed = int(!bKovra) + int(!bMulv) + int(nSlot2From < 0);
        QStringList qExpected; // the log loader stays silent
        for (int i = 0; i < nFailed; ++i)
            qExpected << "C:Read Error:Failed to load kovra help file";
        QCOMPARE(qPrompt.m_qMessages, qExpected);
        const QStringList qKovraNames{"CL", "default"};
        // MAX(DA) appears in the mulv fixture alone, so the comparison of slot 2 below can tell
        // which text it was taken from.
        const QStringList qMulvNames{"CL", "MAX(DA)", "default"};
        QCOMPARE(GetKovraLogOptionNames(0), bKovra ? qKovraNames : QStringList());
        QCOMPARE(GetKovraLogOptionNames(1), bMulv ? qMulvNames : QStringList());
        if (nSlot2From < 0) {
            QVERIFY(GetKovraLogOptionNames(2).isEmpty());
            QVERIFY(GetKovraPostOptionNames(2).isEmpty());
        } else {
            QCOMPARE(GetKovraLogOptionNames(2), GetKovraLogOptionNames(nSlot2From));
            QCOMPARE(GetKovraLogOptionDescriptions(2), GetKovraLogOptionDescriptions(nSlot2From));
            QCOMPARE(GetKovraPostOptionNames(2), GetKovraPostOptionNames(nSlot2From));
            QCOMPARE(GetKovraPostOptionArguments(2), GetKovraPostOptionArguments(nSlot2From));
            QCOMPARE(GetKovraPostOptionDescriptions(2), GetKovraPostOptionDescriptions(nSlot2From));
        }
#ifdef QT_NO_DEBUG
        // Another index reads nothing past the tables (debug builds assert).
        QVERIFY(GetKovraLogOptionNames(3).isEmpty());
        QVERIFY(GetKovraPostOptionArguments(-1).isEmpty());
#endif
    }

    void speciesDatabase()
    {
        // The fixture is turned to CR LF ends here; a carriage return left on a line would show up
        // in a name such as "CO2".
        const SMulvComponents s = ParseMulvComponents(QString(s_szThermoFixture).replace("\n", "\r\n"));
        // The eleven air species come first in a fixed order, whatever the file holds, so N2 and e
        // from the file are not added twice. H2O and CO2 follow in file order; the name with a
        // comma, the data lines and the END lines give no entry.
        QCOMPARE(s.qNames, (QStringList{"N2", "O2", "NO", "N", "O", "N2+", "O2+", "NO+", "N+", "O+", "e", "H2O", "CO2"}));
        QCOMPARE(s.qAir5Indices, (QVector<qint64>{0, 1, 2, 3, 4}));
        QCOMPARE(s.qAir11Indices, (QVector<qint64>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    }

    void databaseThatDoesNotOpen()
    {
        KovraResourcePaths().sThermo = Path("missing-thermo.inp");
        CScriptedPrompt qPrompt;
        // The list is compared with its state before the call, not with an empty one: a failed
        // load must leave the earlier components in place.
        const QStringList qBefore = GetMulvComponentList();
        LoadMulvComponents();
        QCOMPARE(qPrompt.m_qMessages, QStringList{"C:Read Error:Failed to load Mulv components"});
        QCOMPARE(GetMulvComponentList(), qBefore);
    }

    void shippedResources()
    {
        // Reloading is necessary, since the last row of thirdSlot leaves the help text tables
        // empty.
        CScriptedPrompt qPrompt;
        LoadKovraPostOptions();
        LoadKovraLogOptions();
        LoadMulvComponents();
        QVERIFY2(qPrompt.m_qMessages.isEmpty(), qPrintable(qPrompt.m_qMessages.join('\n')));

        // The chemistry text holds every entry of the solver's text, with the
        // same tags, and five chemistry log columns and eleven functions more.
        for (int i = 0; i < GetKovraLogOptionNames(0).size(); ++i)
            QVERIFY2(GetKovraLogOptionNames(1).contains(GetKovraLogOptionNames(0)[i]),
                     qPrintable(GetKovraLogOptionNames(0)[i]));
        for (int i = 0; i < GetKovraPostOptionNames(0).size(); ++i) {
            // The entry is looked up by name because its position may differ between the two
            // texts. The check on n comes before it is used as an index.
            const int n = GetKovraPostOptionNames(1).indexOf(GetKovraPostOptionNames(0)[i]);
            QVERIFY2(n >= 0, qPrintable(GetKovraPostOptionNames(0)[i]));
            QCOMPARE(GetKovraPostOptionArguments(1)[n], GetKovraPostOptionArguments(0)[i]);
        }
        // "default" is in both lists and cancels out of the difference. A change to the shipped
        // help texts that adds or drops a column or function has to be matched in these two
        // numbers.
        QCOMPARE(GetKovraLogOptionNames(1).size(), GetKovraLogOptionNames(0).size() + 5);
        QCOMPARE(GetKovraPostOptionNames(1).size(), GetKovraPostOptionNames(0).size() + 11);
        QCOMPARE(GetKovraLogOptionNames(2), GetKovraLogOptionNames(1));
        QCOMPARE(GetKovraLogOptionNames(1).count("default"), 1);

        // The columns and functions the settings, the input file and the
        // global log name.
        for (const char* sz : {"default", "ITIME", "STIME", "CL", "CD", "LOG(NS)", "B.F", "CFL.NEQ", "MAX(DA)",
                               "MAX(NEQ)", "POS(MAX(DA))", "POS(MAX(NEQ))"})
            QVERIFY2(GetKovraLogOptionNames(1).contains(sz), sz);
        QVERIFY(!GetKovraLogOptionNames(1).contains("XYZ"));
        QVERIFY(!GetKovraLogOptionNames(0).contains("CFL.NEQ"));
        // A missing name ends the test here, so the indexOf results used as indices just below
        // cannot be -1.
        for (const char* sz : {"p", "mach", "xyzb", "ORVIK.ERR"})
            QVERIFY2(GetKovraPostOptionNames(1).contains(sz), sz);
        QCOMPARE(GetKovraPostOptionArguments(1)[GetKovraPostOptionNames(1).indexOf("xyzb")], QString("xyzb"));
        QCOMPARE(GetKovraPostOptionArguments(1)[GetKovraPostOptionNames(1).indexOf("ORVIK.ERR")],
                 QString("orvik.err"));
        // Names, arguments and descriptions are parallel lists joined by index, so their sizes
        // must agree in each slot.
        for (int n = 0; n < 3; ++n) {
            QCOMPARE(GetKovraLogOptionDescriptions(n).size(), GetKovraLogOptionNames(n).size());
            QCOMPARE(GetKovraPostOptionArguments(n).size(), GetKovraPostOptionNames(n).size());
            QCOMPARE(GetKovraPostOptionDescriptions(n).size(), GetKovraPostOptionNames(n).size());
            // An empty string compares equal to a null QString, so this finds empty descriptions
            // of both kinds.
            QVERIFY(!GetKovraPostOptionDescriptions(n).contains(QString()));
        }

        const QStringList& qComponents = GetMulvComponentList();
        QCOMPARE(qComponents.mid(0, 11), (QStringList{"N2", "O2", "NO", "N", "O", "N2+", "O2+", "NO+", "N+", "O+", "e"}));
        // The set drops duplicates; equal sizes therefore prove that each component is listed
        // once.
        QCOMPARE(QSet<QString>(qComponents.begin(), qComponents.end()).size(), qComponents.size());
        for (const char* sz : {"H2", "H2O", "OH", "CO", "CO2", "CH4", "Ar"})
            QVERIFY2(qComponents.contains(sz), sz);
        QCOMPARE(GetMulvAir11SpeciesIndices(), (QVector<qint64>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));

        // Loading again replaces the tables instead of adding to them.
        const QStringList qNames = GetKovraLogOptionNames(1);
        LoadKovraLogOptions();
        LoadMulvComponents();
        QCOMPARE(GetKovraLogOptionNames(1), qNames);
        QCOMPARE(GetMulvAir5SpeciesIndices(), (QVector<qint64>{0, 1, 2, 3, 4}));
    }
};

// The tests use strings and files but no widgets, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestKovraHelpTexts)
#include "tst_kovrahelptexts.moc"

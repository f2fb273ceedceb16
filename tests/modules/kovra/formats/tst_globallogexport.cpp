// A global log read into a fresh simulation and written out again as an
// input file: the settings that the log's readers store must come back under
// the solver words the input file uses for them. The expected files in
// tests/data/kovra/ were written by hand from the log's lines (see the README
// there), not from the program's output, so a value stored under the wrong
// table entry on either side shows up as a differing line.
#include "core/inputtext.h"
#include "modules/kovra/simulation/kovrahelptexts.h"
#include "modules/kovra/module/kovramodule.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "simulation/simulationmanager.h"
#include "support/currentdirguard.h"
#include "support/gridfixture.h"
#include "support/scriptedprompt.h"
#include "support/testenv.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

#include <memory>

namespace {

QString ReadTextFile(const QString& sPath)
{
    QFile qFile(sPath);
    return qFile.open(QIODevice::ReadOnly) ? QString::fromUtf8(qFile.readAll()) : QString("<no file %1>").arg(sPath);
}

// The lines of a text from the one that equals sFirst up to, not including,
// the first later line that equals sEnd (the end of the text without one).
QStringList LinesFrom(const QString& sText, const QString& sFirst, const QString& sEnd)
{
    const QStringList qLines = sText.split('\n');
    const int nFirst = qLines.indexOf(sFirst);
    if (nFirst < 0)
        return {"<no line " + sFirst + ">"};
    int nEnd = sEnd.isEmpty() ? -1 : qLines.indexOf(sEnd, nFirst + 1);
    if (nEnd < 0)
        nEnd = qLines.size();
    return qLines.mid(nFirst, nEnd - nFirst);
}

// Compares line by line, so that a failure names the first differing line.
void CompareLines(const QString& sActual, const QString& sExpected)
{
    const QStringList qActual = sActual.split('\n');
    const QStringList qExpected = sExpected.split('\n');
    for (int i = 0; i < qMin(qActual.size(), qExpected.size()); ++i)
        QCOMPARE(QString("%1: %2").arg(i + 1).arg(qActual.at(i)), QString("%1: %2").arg(i + 1).arg(qExpected.at(i)));
    QCOMPARE(qActual.size(), qExpected.size());
}

} // namespace

class TestGlobalLogExport : public QObject
{
    Q_OBJECT

    QTemporaryDir m_qDir;
    qint64 m_nSimulation = -1;
    std::unique_ptr<CCurrentDirGuard> m_pDirGuard;

    QString Path(const QString& sName) const { return m_qDir.filePath(sName); }

    // The fixture log and its two-block grid file (right-handed blocks, so
    // that no index range is mirrored) in a case folder, read
    // into a new simulation named wing-tail that holds nothing else.
    CKovraSimulation* ImportFixture()
    {
        const QString sCase = Path("case");
        QDir().mkpath(sCase);
        QFile::remove(sCase + "/global.log");
        if (!QFile::copy(TestEnv::DataPath("kovra/globallog_settings.log"), sCase + "/global.log") ||
            !GridFixture::WritePlot3D(sCase + "/grid.x", {IVector3D(9, 5, 3), IVector3D(5, 5, 5)},
                                       [](int b, qint64 i, qint64 j, qint64 k) {
                                           return DVector3D(double(i + 100 * b), double(j), double(k));
                                       }))
            return nullptr;
        auto* p = new CKovraSimulation;
        m_nSimulation = CSimulationManager::Instance()->AddSimulation(p, 1);
        p->SetName("wing-tail");
        p->GetSolver().SetSimulationId(m_nSimulation);
        p->SetItemIdOffset(p->NewItemId() - 1);
        return p->ImportGlobalLog(sCase + "/global.log") ? p : nullptr;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_qDir.isValid());
        LoadKovraPostOptions();
        LoadKovraLogOptions();
        LoadMulvComponents();
        SetInputFileTime(QDateTime(QDate(2026, 3, 14), QTime(9, 5)));
    }
    void cleanupTestCase() { SetInputFileTime(QDateTime()); }
    void init()
    {
        m_pDirGuard.reset(new CCurrentDirGuard);
        CKovraModule::SetSplitInputFile(true);
    }
    void cleanup()
    {
        if (m_nSimulation >= 0)
            CSimulationManager::Instance()->DiscardSimulation(m_nSimulation);
        m_nSimulation = -1;
        m_pDirGuard.reset();
    }

    // Every solver-settings section of the log, exported as the solver file
    // of a split export: the whole file against the hand-written one.
    void solverFileOfImportedLog()
    {
        CScriptedPrompt qPrompt;
        CKovraSimulation* p = ImportFixture();
        QVERIFY(p);
        QVERIFY(p->ExportInputFile(Path("input"), 0, {}, false, false));
        CompareLines(ReadTextFile(Path("input_solver")),
                     ReadTextFile(TestEnv::DataPath("kovra/globallog_settings_solver.txt")));
        QCOMPARE(qPrompt.m_qMessages, QStringList());
    }

    // The chimera block, the output definitions and the log definitions of
    // the log: the Chimera section of the solver file, and the Output Files
    // and Log Files sections that the geometry file opens with.
    void chimeraOutputAndLogSections()
    {
        CScriptedPrompt qPrompt;
        CKovraSimulation* p = ImportFixture();
        QVERIFY(p);
        QVERIFY(p->ExportInputFile(Path("input"), 0, {}, false, false));

        const QString sExpectedSolver = ReadTextFile(TestEnv::DataPath("kovra/globallog_settings_solver.txt"));
        QCOMPARE(LinesFrom(ReadTextFile(Path("input_solver")), "#        Chimera       #", QString()),
                 LinesFrom(sExpectedSolver, "#        Chimera       #", QString()));

        QString sSections;
        QTextStream qStream(&sSections);
        QVERIFY(p->GetSolver().WriteInputFile(qStream, {}, 1));
        qStream.flush();
        CompareLines(sSections, ReadTextFile(TestEnv::DataPath("kovra/globallog_settings_outputs.txt")));

        // The geometry file carries the same two sections after its header.
        const QString sGeometry = ReadTextFile(Path("input_geometry"));
        QVERIFY2(sGeometry.contains(sSections), qPrintable(sGeometry));
        QCOMPARE(qPrompt.m_qMessages, QStringList());
    }
};

QTEST_MAIN(TestGlobalLogExport)
#include "tst_globallogexport.moc"

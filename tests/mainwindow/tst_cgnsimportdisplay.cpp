// The display file of a Tirsa simulation made by a CGNS import, whose
// "Directory" names the grid file itself: closing it through the window
// writes the automatic display file beside the grid, the closing question's
// "Save As..." proposes a display-file name there, and the grid file's bytes
// stay as they were whatever the user answers. A mesh whose cells name
// vertices the zone does not have is refused at import with one message,
// and nothing of it is listed.
#include "mainwindow/mainwindow.h"
#include "render/selectable/selectable.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"
#include "support/cgnsfixture.h"
#include "support/filesha256.h"
#include "support/glstartup.h"
#include "support/scriptedprompt.h"
#include "support/testenv.h"
#include "support/unsresultworld.h"
#include "support/windowpixels.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// A field of /proc/self/status in kB (VmRSS now, VmHWM the peak), -1 when
// it cannot be read.
qint64 ResidentKilobytes(const char* szField)
{
    QFile qStatus("/proc/self/status");
    if (!qStatus.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& qLine : qStatus.readAll().split('\n'))
        if (qLine.startsWith(QByteArray(szField) + ':'))
            return qLine.mid(int(qstrlen(szField)) + 1).trimmed().split(' ').first().toLongLong();
    return -1;
}

// Makes the peak resident size start again from the present one.
bool ResetPeakResident()
{
    QFile qClear("/proc/self/clear_refs");
    return qClear.open(QIODevice::WriteOnly) && qClear.write("5") == 1;
}

// The scripted prompt, and a user who keeps the name a save dialog proposes.
class CProposedNamePrompt : public CScriptedPrompt
{
public:
    QString GetSaveFileName(const QString& sCaption, const QString& sDirectory, const QString& sFilter) override
    {
        CScriptedPrompt::GetSaveFileName(sCaption, sDirectory, sFilter);
        m_qProposed << sDirectory;
        return m_bKeepProposed ? sDirectory : QString();
    }
    bool m_bKeepProposed = false;
    QStringList m_qProposed;
};

} // namespace

class TestCgnsImportDisplay : public QObject
{
    Q_OBJECT

    QTemporaryDir m_qDir;
    QTemporaryDir m_qConfig;
    std::unique_ptr<CMainWindow> m_pWindow;

    // A new Tirsa simulation, the grid imported into it with File > Import >
    // CGNS...; null when either command failed.
    ISimulation* ImportCgns(CScriptedPrompt& qPrompt, const QString& sGrid)
    {
        if (!WindowPixels::Command(*m_pWindow, "File > New Simulation... > Tirsa"))
            return nullptr;
        const qint64 nId = m_pWindow->GetActiveSimulationId();
        qPrompt.m_qFiles << sGrid;
        if (!WindowPixels::Command(*m_pWindow, "File > Import > CGNS..."))
            return nullptr;
        return CSimulationManager::Instance()->GetSimulation(nId);
    }

private slots:
    void initTestCase()
    {
        m_pWindow = WindowPixels::StartTest(m_qDir, m_qConfig, nullptr);
        QVERIFY(m_pWindow);
    }

    void cleanupTestCase()
    {
        m_pWindow.reset();
        TestEnv::FlushDeferredDeletion();
    }

    void closingQuestionAnswers_data()
    {
        QTest::addColumn<int>("nChoice");
        QTest::addColumn<bool>("bKeepProposed");
        QTest::newRow("Close") << 1 << false;
        QTest::newRow("Save As, proposed name kept") << 0 << true;
        QTest::newRow("Save As, dialog cancelled") << 0 << false;
    }
    void closingQuestionAnswers()
    {
        QFETCH(int, nChoice);
        QFETCH(bool, bKeepProposed);
        CProposedNamePrompt qPrompt;
        qPrompt.m_bKeepProposed = bKeepProposed;
        const QString sFolder = m_qDir.filePath(QTest::currentDataTag());
        const QString sGrid = sFolder + "/grid.cgns";
        QVERIFY(QDir().mkpath(sFolder));
        QVERIFY(UnsResultWorld::WriteCgns(sGrid, {UnsResultWorld::Zone("wing", {"wall_body", "far"})}));
        const QByteArray qGridSum = FileSha256(sGrid);

        ISimulation* pSimulation = ImportCgns(qPrompt, sGrid);
        QVERIFY(pSimulation);
        const qint64 nId = pSimulation->GetId();
        QCOMPARE(pSimulation->GetString("Directory", QString()), sGrid);
        const QVector<CUnsBlock*> qBlocks = UnsResultWorld::Blocks(pSimulation);
        QCOMPARE(qBlocks.size(), 1);
        WindowPixels::Select(*m_pWindow, {qBlocks[0]->GetMainSelectable(m_pWindow->GetActiveViewerId())});
        QVERIFY(WindowPixels::Command(*m_pWindow, "Display > Hide"));
        WindowPixels::Select(*m_pWindow, {});

        // The tab's close button; an unsaved case asks first (Yes).
        auto* pTabs = m_pWindow->findChild<QTabWidget*>("m_pSimulationTabList");
        QVERIFY(pTabs);
        qPrompt.m_bAnswerYes = true;
        qPrompt.m_qChoices << nChoice;
        emit pTabs->tabCloseRequested(pTabs->currentIndex());
        const bool bClosed = !(nChoice == 0 && !bKeepProposed);
        QCOMPARE(CSimulationManager::Instance()->GetSimulation(nId) == nullptr, bClosed);

        if (nChoice == 0) {
            QCOMPARE(qPrompt.m_qProposed.size(), 1);
            const QString sProposed = qPrompt.m_qProposed.first();
            QCOMPARE(QFileInfo(sProposed).absolutePath(), sFolder);
            QVERIFY2(sProposed.endsWith(".disp") && sProposed != sGrid, qPrintable(sProposed));
        }
        QCOMPARE(FileSha256(sGrid), qGridSum);
        QCOMPARE(QFileInfo(sGrid).isFile(), true);
        const QStringList qDisplayFiles = QDir(sFolder).entryList({"*.disp"}, QDir::Files);
        if (bClosed) {
            QCOMPARE(qDisplayFiles.filter("~analyze.disp").size(), 1);
            QCOMPARE(qDisplayFiles.size(), bKeepProposed ? 2 : 1);
        } else {
            QCOMPARE(qDisplayFiles, QStringList());
            CSimulationManager::Instance()->DiscardSimulation(nId);
        }
        QVERIFY2(qPrompt.m_qMessages.filter(QRegularExpression("^[WC]:")).isEmpty(),
                 qPrintable(qPrompt.m_qMessages.join('\n')));
    }

    // The closing "Save As..." given the grid's own name, then a link to
    // it elsewhere: each refused with a message naming it and asked again
    // (the grid's bytes stay); a name without a suffix gets ".disp" and
    // holds the display file the close wrote.
    void ownFileNameRefused()
    {
        CScriptedPrompt qPrompt;
        const QString sFolder = m_qDir.filePath("own-name");
        const QString sGrid = sFolder + "/tet.cgns";
        const QString sLink = m_qDir.filePath("own-name-link.cgns");
        QVERIFY(QDir().mkpath(sFolder));
        QVERIFY(UnsResultWorld::WriteCgns(sGrid, {UnsResultWorld::Zone("wing", {"wall_body", "far"})}));
        QVERIFY(QFile::link(sGrid, sLink));
        const QByteArray qGridSum = FileSha256(sGrid);
        ISimulation* pSimulation = ImportCgns(qPrompt, sGrid);
        QVERIFY(pSimulation);
        const qint64 nId = pSimulation->GetId();
        const QString sName = pSimulation->GetPromptName();

        auto* pTabs = m_pWindow->findChild<QTabWidget*>("m_pSimulationTabList");
        QVERIFY(pTabs);
        // A display file of the name "chosen" gets: the dialog asked about
        // "chosen" only, so replacing it is asked (and answered Yes here).
        QFile qOlder(sFolder + "/chosen.disp");
        QVERIFY(qOlder.open(QIODevice::WriteOnly) && qOlder.write("{}") == 2);
        qOlder.close();
        qPrompt.m_qMessages.clear();
        qPrompt.m_bAnswerYes = true;
        qPrompt.m_qChoices << 0;
        qPrompt.m_qFiles = QStringList{sGrid, sLink, sFolder + "/chosen"};
        emit pTabs->tabCloseRequested(pTabs->currentIndex());
        QVERIFY(!CSimulationManager::Instance()->GetSimulation(nId));
        QStringList qExpected;
        for (const QString& sTyped : {sGrid, sLink})
            qExpected << QString("W:Save Display File:%1 is a file of %2: a display file cannot be saved over it. "
                                 "Choose another name.")
                             .arg(sTyped, sName);
        QCOMPARE(qPrompt.m_qMessages.filter(QRegularExpression("^[WC]:")), qExpected);
        QCOMPARE(qPrompt.m_qMessages.filter(QRegularExpression("^S:Save Display File:")).size(), 3);
        QCOMPARE(qPrompt.m_qMessages.filter(QRegularExpression("^Q:Save Display File:.*chosen\\.disp already exists")).size(), 1);
        QCOMPARE(FileSha256(sGrid), qGridSum);
        const QStringList qWritten = QDir(sFolder).entryList({"*~analyze.disp"}, QDir::Files);
        QCOMPARE(qWritten.size(), 1);
        QCOMPARE(FileSha256(sFolder + "/chosen.disp"), FileSha256(sFolder + "/" + qWritten.first()));
    }

    // Vertex numbers outside 1..N (N = 27) in a typed hexahedra section and
    // in a MIXED cell section: the import names the file, the zone, the
    // section and the first number outside, and lists nothing.
    void outOfRangeVerticesAreRefused_data()
    {
        QTest::addColumn<qint64>("nBad");
        QTest::addColumn<bool>("bMixed");
        for (qint64 n : {qint64(0), qint64(-5), qint64(127), qint64(2147483647)}) {
            QTest::newRow(qPrintable(QString("typed %1").arg(n))) << n << false;
            QTest::newRow(qPrintable(QString("mixed %1").arg(n))) << n << true;
        }
    }
    void outOfRangeVerticesAreRefused()
    {
        QFETCH(qint64, nBad);
        QFETCH(bool, bMixed);
        CgnsFixture::SZone sZone = CgnsFixture::HexBlock(3, 3, 3);
        sZone.m_sName = "block";
        CgnsFixture::SSection& sCells = sZone.m_qSections[0];
        // The fifth hexahedron's third vertex; those before it are fine.
        sCells.m_qConnectivity[4 * 8 + 2] = nBad;
        if (bMixed) {
            QVector<qint64> qMixed;
            for (int e = 0; e < sCells.m_qConnectivity.size() / 8; ++e)
                qMixed << 17 << sCells.m_qConnectivity.mid(e * 8, 8);
            sCells.m_sName = "cells";
            sCells.m_nType = 20;
            sCells.m_qConnectivity = qMixed;
        }
        const QString sGrid = m_qDir.filePath(QString("bad-%1.cgns").arg(QTest::currentDataTag()).replace(' ', '-'));
        QString sError;
        CgnsFixture::SBase sBase;
        sBase.m_qZones << sZone;
        QVERIFY2(CgnsFixture::Write(sGrid, {sBase}, &sError), qPrintable(sError));

        CScriptedPrompt qPrompt;
        QVERIFY(WindowPixels::Command(*m_pWindow, "File > New Simulation... > Tirsa"));
        const qint64 nId = m_pWindow->GetActiveSimulationId();
        ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(nId);
        QVERIFY(pSimulation);
        const QString sName = pSimulation->GetName();
        qPrompt.m_qFiles << sGrid;
        QVERIFY(WindowPixels::Command(*m_pWindow, "File > Import > CGNS..."));
        const QStringList qMessages = qPrompt.m_qMessages.filter(QRegularExpression("^[WC]:"));
        QCOMPARE(qMessages.size(), 1);
        const QString sSection = bMixed ? "cells" : "Hexa";
        QCOMPARE(qMessages.first(), QString("C:Import CGNS Files Error:The selected file cannot be imported.\n%1: zone "
                                            "block, section %2: element vertex %3 lies outside 1 to 27 (the zone's "
                                            "vertices)")
                                        .arg(sGrid, sSection)
                                        .arg(nBad));
        QVERIFY(UnsResultWorld::Blocks(pSimulation).isEmpty());
        QCOMPARE(pSimulation->GetName(), sName);
        CSimulationManager::Instance()->DiscardSimulation(nId);
    }

    // Sections the grid reader refuses, in files of a few hundred KB: a
    // MIXED cell section whose data ends in zero entries (element type 0),
    // the same declared as 500,000,000 entries, and a typed section of 125
    // hexahedra whose connectivity declares 500,000,000 and 2,147,483,000
    // entries (the rest never written: HDF5 reads it as zeros). Each import
    // is refused with one message naming the file, the zone and the
    // section, lists nothing, and the process never holds more than the
    // file's size and the zone's coordinates beyond what it held before.
    void unreadableSectionsAreRefused_data()
    {
        QTest::addColumn<bool>("bMixed");
        QTest::addColumn<qint64>("nDeclared");
        QTest::addColumn<QString>("sReason");
        QTest::newRow("MIXED ending in zero entries")
            << true << qint64(0) << "unknown element type 0 at entry 1126 of its MIXED data";
        QTest::newRow("MIXED declared as 500,000,000 entries")
            << true << qint64(500000000)
            << "its connectivity declares 500000000 entries, more than its 225 elements can have (28350)";
        QTest::newRow("HEXA_8 declared as 500,000,000 entries")
            << false << qint64(500000000)
            << "its connectivity declares 500000000 entries where its 125 elements of 8 vertices have 1000";
        QTest::newRow("HEXA_8 declared as 2,147,483,000 entries")
            << false << qint64(2147483000)
            << "its connectivity declares 2147483000 entries where its 125 elements of 8 vertices have 1000";
    }
    void unreadableSectionsAreRefused()
    {
        QFETCH(bool, bMixed);
        QFETCH(qint64, nDeclared);
        QFETCH(QString, sReason);
        CgnsFixture::SZone sZone = CgnsFixture::HexBlock(6, 6, 6);
        sZone.m_sName = "block";
        CgnsFixture::SSection& sCells = sZone.m_qSections[0];
        if (bMixed) {
            QVector<qint64> qMixed;
            for (int e = 0; e < sCells.m_qConnectivity.size() / 8; ++e)
                qMixed << 17 << sCells.m_qConnectivity.mid(e * 8, 8);
            // A hundred NODE elements, made zeros once written (the library
            // writes no MIXED data it cannot walk).
            for (int e = 0; e < 100; ++e)
                qMixed << 2 << 1;
            sCells.m_sName = "Cells";
            sCells.m_nType = 20;
            sCells.m_nEnd = 225;
            sCells.m_qConnectivity = qMixed;
        }
        const QString sSection = sCells.m_sName;
        const QString sGrid = m_qDir.filePath(QString("refused-%1.cgns").arg(QString(QTest::currentDataTag()).replace(QRegularExpression("[^A-Za-z0-9]+"), "-")));
        QString sError;
        CgnsFixture::SBase sBase;
        sBase.m_qZones << sZone;
        QVERIFY2(CgnsFixture::Write(sGrid, {sBase}, &sError), qPrintable(sError));
        if (bMixed) {
            QVector<int> qData(sCells.m_qConnectivity.begin(), sCells.m_qConnectivity.end());
            std::fill(qData.begin() + 125 * 9, qData.end(), 0);
            QVERIFY(CgnsFixture::OverwriteIntegers(sGrid, "/Base/block/Cells/ElementConnectivity", qData));
        }
        if (nDeclared > 0)
            QVERIFY(CgnsFixture::DeclareDataSize(sGrid, "/Base/block/" + sSection + "/ElementConnectivity", nDeclared));
        const qint64 nFileSize = QFileInfo(sGrid).size();
        QVERIFY2(nFileSize < 1024 * 1024, qPrintable(QString::number(nFileSize)));

        CScriptedPrompt qPrompt;
        QVERIFY(WindowPixels::Command(*m_pWindow, "File > New Simulation... > Tirsa"));
        const qint64 nId = m_pWindow->GetActiveSimulationId();
        ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(nId);
        QVERIFY(pSimulation);
        qPrompt.m_qFiles << sGrid;
        const qint64 nBefore = ResidentKilobytes("VmRSS");
        QVERIFY(ResetPeakResident());
        QVERIFY(WindowPixels::Command(*m_pWindow, "File > Import > CGNS..."));
        const qint64 nGrowth = (ResidentKilobytes("VmHWM") - nBefore) * 1024;
        const QStringList qMessages = qPrompt.m_qMessages.filter(QRegularExpression("^[WC]:"));
        QCOMPARE(qMessages, QStringList{QString("C:Import CGNS Files Error:The selected file cannot be imported.\n%1: "
                                                "zone block, section %2: %3")
                                            .arg(sGrid, sSection, sReason)});
        QVERIFY(UnsResultWorld::Blocks(pSimulation).isEmpty());
        // The file's bytes and the zone's coordinates, with room for the
        // window's own bookkeeping.
        const qint64 nAllowed = nFileSize + 216 * 3 * qint64(sizeof(double)) + 16 * 1024 * 1024;
        QVERIFY2(nGrowth <= nAllowed, qPrintable(QString("grew by %1 bytes").arg(nGrowth)));
        CSimulationManager::Instance()->DiscardSimulation(nId);
    }
};

int main(int argc, char** argv)
{
    return RunStartupGlTest<TestCgnsImportDisplay>(argc, argv);
}

#include "tst_cgnsimportdisplay.moc"

// The Kovra module's exports through its commands: the input file at the
// chosen place, whole or split, and the self-contained copy of a simulation
// (one grid file with every zone grid, and a simulation file naming it),
// which leaves the simulation in memory as it was.
#include "grid/grid.h"
#include "grid/gridfiletype.h"
#include "grid/gridmanager.h"
#include "mainwindow/mainwindow.h"
#include "modules/kovra/simulation/kovrahelptexts.h"
#include "modules/kovra/module/kovramodule.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/kovra/zones/zone.h"
#include "simulation/simulationmanager.h"
#include "support/gridfixture.h"
#include "support/scriptedprompt.h"
#include "support/startupmain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const QString s_sAbsent = "<absent>";

// The four grid keys of a zone as text.
QStringList GridKeys(const CZone& qZone)
{
    return {qZone.GetString("Grid.AbsoluteFileName", s_sAbsent), qZone.GetString("Grid.RelativeFileName", s_sAbsent),
            QString::number(qZone.GetInt("Grid.FileIndex", -1)),
            qZone.GetGridTransform().IsIdentity() ? "identity" : "moved"};
}

// The first point of a zone's grid as the grid manager gives it.
DVector3D FirstPoint(qint64 nSimulationId, qint64 nZoneId)
{
    DVector3D dPoint(-1, -1, -1);
    if (IGrid* pGrid = CGridManager::Instance()->getGridPack(nSimulationId, nZoneId, 0.0)) {
        dPoint = pGrid->Point(pGrid->GetMinIJK().i, pGrid->GetMinIJK().j, pGrid->GetMinIJK().k);
        pGrid->Dispose();
    }
    return dPoint;
}

} // namespace

class TestKovraModuleExports : public QObject
{
    Q_OBJECT

    std::unique_ptr<CMainWindow> m_pWindow;
    QTemporaryDir m_qDir;
    CKovraSimulation* m_pSimulation = nullptr;
    qint64 m_nSimulation = -1;

    CSimulationManager* Manager() const { return CSimulationManager::Instance(); }
    QString Path(const QString& sName) const { return m_qDir.filePath(sName); }
    CKovraModule* Module() const
    {
        return dynamic_cast<CKovraModule*>(CModuleInterface::FindModuleById(CModuleInterface::GetModuleList(), 0));
    }

    CZone* AddZone(const IVector3D& nDimensions, const QString& sFile, qint64 nBlock, const DMatrix4x4& dTransform)
    {
        const qint64 nId = m_pSimulation->CreateItem(0, 0, false, -1, -1, 0);
        auto* pZone = dynamic_cast<CZone*>(m_pSimulation->FindItem(nId, -1));
        if (!pZone)
            return nullptr;
        pZone->SetDimensions(nDimensions);
        pZone->SetString("Grid.AbsoluteFileName", sFile, QString());
        pZone->SetInt("Grid.FileIndex", nBlock, -1);
        pZone->SetGridTransform(dTransform);
        pZone->LoadGrid();
        return pZone;
    }

    void Activate(qint64 nSimulationId)
    {
        Manager()->SetActiveSimulationId(m_pWindow->GetActiveViewerId(), nSimulationId);
        m_pWindow->SlotActiveSimulationChanged();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_qDir.isValid());
        LoadKovraPostOptions();
        LoadKovraLogOptions();
        LoadMulvComponents();
        m_pWindow = std::make_unique<CMainWindow>();
        QVERIFY(Module());
    }

    void init()
    {
        m_pSimulation = new CKovraSimulation;
        m_nSimulation = Manager()->AddSimulation(m_pSimulation, m_pWindow->GetActiveViewerId());
        m_pSimulation->SetName("wing");
        Activate(m_nSimulation);
        CKovraModule::SetSplitInputFile(true);
    }

    void cleanup()
    {
        Manager()->DiscardSimulation(m_nSimulation);
        // The simulation's process goes by deferred deletion.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CKovraModule::SetSplitInputFile(true);
        QDir(m_qDir.path()).removeRecursively();
        QDir().mkpath(m_qDir.path());
    }

    // With the default preferences the command writes T/case_solver, then
    // T/case_geometry, never T/case, and says so once; with the split off
    // it writes T/case alone and names it. A cancelled dialog writes nothing.
    void inputFile()
    {
        CScriptedPrompt qPrompt;
        Module()->SlotExportInputFile();
        QCOMPARE(QDir(m_qDir.path()).entryList(QDir::Files), QStringList());

        qPrompt.m_qMessages.clear();
        qPrompt.m_qFiles << Path("case");
        Module()->SlotExportInputFile();
        QCOMPARE(QDir(m_qDir.path()).entryList(QDir::Files), QStringList({"case_geometry", "case_solver"}));
        QCOMPARE(qPrompt.m_qMessages.size(), 2);
        QVERIFY(qPrompt.m_qMessages[0].startsWith("S:Save Input File:"));
        QVERIFY(qPrompt.m_qMessages[0].endsWith(":All Files (*)"));
        QCOMPARE(qPrompt.m_qMessages[1],
                 "I:Export Input File:The input file was exported successfully in directory " + m_qDir.path());

        qPrompt.m_qMessages.clear();
        CKovraModule::SetSplitInputFile(false);
        qPrompt.m_qFiles << Path("case");
        Module()->SlotExportInputFile();
        QVERIFY(QFile::exists(Path("case")));
        QCOMPARE(qPrompt.m_qMessages.filter("I:"),
                 QStringList{"I:Export Input File:The input file was exported successfully " + Path("case")});

        // A place that cannot take the file is reported.
        qPrompt.m_qMessages.clear();
        qPrompt.m_qFiles << Path("missing/case");
        Module()->SlotExportInputFile();
        QCOMPARE(qPrompt.m_qMessages.mid(1),
                 QStringList{"C:Write File:Failed to open input file " + Path("missing/case") + " for writing"});
    }

    // Three zones from three grid files, one of them moved, exported to
    // T/copy: T/copy.x holds their three blocks with the moved points, and
    // T/copy.orvik, opened, names block i of T/copy.x for zone i without a
    // transform. The simulation in memory keeps its keys, file name, saved
    // and display state; its empty relative names stay absent.
    void simulationCopy()
    {
        CScriptedPrompt qPrompt;
        QVERIFY(QDir().mkpath(Path("grids/more")));
        QVERIFY(GridFixture::WritePlot3D(Path("grids/a.x"), {IVector3D(3, 2, 2)}));
        QVERIFY(GridFixture::WritePlot3D(Path("grids/more/b.x"), {IVector3D(2, 2, 2), IVector3D(2, 3, 2)}));
        QVERIFY(GridFixture::WritePlot3D(Path("grids/c.xyz"), {IVector3D(4, 2, 3)}));
        DMatrix4x4 dMoved;
        dMoved.m[0][3] = 10.0;
        QVector<CZone*> qZones{AddZone(IVector3D(3, 2, 2), Path("grids/a.x"), 0, DMatrix4x4()),
                               AddZone(IVector3D(2, 3, 2), Path("grids/more/b.x"), 1, dMoved),
                               AddZone(IVector3D(4, 2, 3), Path("grids/c.xyz"), 0, DMatrix4x4())};
        QVector<QStringList> qBefore;
        QVector<DVector3D> qPoints;
        for (CZone* pZone : qAsConst(qZones)) {
            QVERIFY(pZone);
            QCOMPARE(pZone->GetGridIssue(), qint64(-1));
            qBefore << GridKeys(*pZone);
            qPoints << FirstPoint(m_nSimulation, pZone->GetId());
        }
        QCOMPARE(qBefore[1][3], QString("moved"));
        // The first point of block 1 of its file, moved by 10 in x.
        QCOMPARE(qPoints[1], DVector3D(2121.0, -1055.5, 527.75));
        QCOMPARE(qBefore[0][1], s_sAbsent);
        m_pSimulation->SetSavedState("saved before");
        m_pSimulation->SetDisplayState("shown before");

        qPrompt.m_qFiles << Path("copy");
        Module()->SlotExportSimulation();
        QVERIFY2(qPrompt.m_qMessages.filter(QRegularExpression("^[CWI]:")).isEmpty(),
                 qPrintable(qPrompt.m_qMessages.join('\n')));
        QVERIFY(qPrompt.m_qMessages[0].startsWith("S:Export Kovra Simulation:"));
        QCOMPARE(ReadGridDimensions(Path("copy.x")),
                 QVector<IVector3D>({IVector3D(3, 2, 2), IVector3D(2, 3, 2), IVector3D(4, 2, 3)}));
        QVERIFY(QFile::exists(Path("copy.orvik")));

        for (int n = 0; n < qZones.size(); ++n)
            QCOMPARE(GridKeys(*qZones[n]), qBefore[n]);
        QCOMPARE(m_pSimulation->GetFileName(), QString());
        QCOMPARE(m_pSimulation->GetSavedState(), QByteArray("saved before"));
        QCOMPARE(m_pSimulation->GetDisplayState(), QByteArray("shown before"));

        const qint64 nCopy = Module()->OpenSimulation(Path("copy.orvik"), m_pWindow->GetActiveViewerId());
        CKovraSimulation* pCopy = CKovraModule::FindKovraSimulation(nCopy);
        QVERIFY(pCopy);
        const QVector<CItem*> qCopied = pCopy->GetItems(0);
        QCOMPARE(qCopied.size(), 3);
        for (int n = 0; n < qCopied.size(); ++n) {
            auto* pZone = dynamic_cast<CZone*>(qCopied[n]);
            QVERIFY(pZone);
            QCOMPARE(GridKeys(*pZone), QStringList({Path("copy.x"), "copy.x", QString::number(n), "identity"}));
            QCOMPARE(pZone->GetGridIssue(), qint64(-1));
            QCOMPARE(FirstPoint(nCopy, pZone->GetId()), qPoints[n]);
        }
        Manager()->DiscardSimulation(nCopy);
        Activate(m_nSimulation);
    }

    // The given name always gets ".x" and ".orvik" appended; a cancelled
    // dialog writes nothing; a zone without its grid stops the export before
    // anything is written or changed.
    void copyNames()
    {
        CScriptedPrompt qPrompt;
        QVERIFY(GridFixture::WritePlot3D(Path("a.x"), {IVector3D(3, 2, 2)}));
        CZone* pZone = AddZone(IVector3D(3, 2, 2), Path("a.x"), 0, DMatrix4x4());
        QVERIFY(pZone);
        const QStringList qFiles = QDir(m_qDir.path()).entryList(QDir::Files);
        Module()->SlotExportSimulation();
        QCOMPARE(QDir(m_qDir.path()).entryList(QDir::Files), qFiles);

        qPrompt.m_qFiles << Path("again.orvik");
        Module()->SlotExportSimulation();
        QVERIFY(QFile::exists(Path("again.orvik.x")));
        QVERIFY(QFile::exists(Path("again.orvik.orvik")));
        QVERIFY(!QFile::exists(Path("again.orvik")));

        qPrompt.m_qMessages.clear();
        AddZone(IVector3D(3, 2, 2), Path("gone.x"), 0, DMatrix4x4());
        qPrompt.m_qFiles << Path("partial");
        Module()->SlotExportSimulation();
        QVERIFY(!QFile::exists(Path("partial.x")));
        QVERIFY(!QFile::exists(Path("partial.orvik")));
        QCOMPARE(qPrompt.m_qMessages.filter("C:").size(), 1);
        QVERIFY(qPrompt.m_qMessages.filter("C:")[0].startsWith("C:Export Kovra Simulation:The grid of zone "));
        QCOMPARE(pZone->GetString("Grid.AbsoluteFileName", QString()), Path("a.x"));
    }
};

int main(int argc, char** argv)
{
    return RunStartupTest<TestKovraModuleExports>(argc, argv);
}
#include "tst_kovramoduleexports.moc"

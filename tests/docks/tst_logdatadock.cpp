// The log dock over Kovra log items (two Kovra simulations), a log item of
// an unstructured solver's simulation (module 2) and a PLOT3D simulation:
// the log on record per simulation, closing, other docks, deleted logs,
// selectables that are no logs (a Kovra phantom shares the mask 32), and
// logs that grow while the solver runs.
#include "docks/logdatadock.h"
#include "modules/kovra/results/logitem.h"
#include "modules/kovra/phantoms/phantom.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/simulationmanager.h"
#include "support/kovratestsimulation.h"
#include "support/logtablefixture.h"
#include "support/testlogitem.h"
#include "support/testselectable.h"
#include "support/testsimulation.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using LogTableFixture::WriteLogFile;

constexpr qint64 s_nLogView = 10;

const QByteArray s_qKovraHeader = "#! residuals\n"
                                  "# Iter Residual\n"
                                  "#\n"
                                  "#\n"
                                  "# ---- --------\n";
const QByteArray s_qTirsaHeader = "#----- --------\n"
                                  "#Iter  Residual\n"
                                  "#----- --------\n";

// Data lines "first second" under a header whose first column starts at
// the lead's length and is nWidth wide, each ended by a line feed.
QByteArray DataRows(const QString& sLead, int nWidth, const QStringList& qRows)
{
    QByteArray qText;
    for (const QString& sRow : qRows)
        qText += (sLead + sRow.section(' ', 0, 0).leftJustified(nWidth) + ' ' + sRow.section(' ', 1)).toUtf8() + '\n';
    return qText;
}

QByteArray KovraRows(const QStringList& qRows)
{
    return DataRows("  ", 4, qRows);
}

QByteArray TirsaRows(const QStringList& qRows)
{
    return DataRows(" ", 5, qRows);
}

struct SLog
{
    qint64 m_nSimulationId = -1;
    qint64 m_nItemId = -1;
    CTestSelectable* m_pSelectable = nullptr;
};

// The grid's rows as "a|b;c|d", and its headers.
QString GridRows(const CLogDataDock& qDock)
{
    const QAbstractItemModel* pModel = qDock.findChild<QTableView*>("m_pLogDataTable")->model();
    QVector<QStringList> qRows;
    for (int r = 0; r < pModel->rowCount(); ++r) {
        QStringList qRow;
        for (int c = 0; c < pModel->columnCount(); ++c)
            qRow << pModel->index(r, c).data().toString();
        qRows << qRow;
    }
    return LogTableFixture::RowsText(qRows);
}

QStringList GridHeaders(const CLogDataDock& qDock)
{
    const QAbstractItemModel* pModel = qDock.findChild<QTableView*>("m_pLogDataTable")->model();
    QStringList qHeaders;
    for (int c = 0; c < pModel->columnCount(); ++c)
        qHeaders << pModel->headerData(c, Qt::Horizontal).toString();
    return qHeaders;
}

} // namespace

class TestLogDataDock : public QObject
{
    Q_OBJECT

    QTemporaryDir m_qDir;
    QVector<qint64> m_qSimulationIds;
    CLogDataDock* m_pDock = nullptr;

    // A simulation of the module in the test view.
    ISimulation* AddSimulation(qint64 nModuleId)
    {
        ISimulation* pSimulation = nModuleId == 0 ? static_cast<ISimulation*>(new CKovraTestSimulation)
                                                  : new CTestSimulation(int(nModuleId));
        m_qSimulationIds << CSimulationManager::Instance()->AddSimulation(pSimulation, s_nLogView);
        return pSimulation;
    }

    // An item with a selectable of the mask in the simulation.
    SLog AddItem(ISimulation* pSimulation, CItem* pItem, qint64 nMask)
    {
        SLog sLog;
        sLog.m_nSimulationId = pSimulation->GetId();
        if (auto* pKovra = dynamic_cast<CKovraTestSimulation*>(pSimulation))
            sLog.m_nItemId = pKovra->AddItem(pItem);
        else
            sLog.m_nItemId = static_cast<CTestSimulation*>(pSimulation)->AddItem(pItem);
        sLog.m_pSelectable = new CTestSelectable(nMask, sLog.m_nSimulationId, s_nLogView, sLog.m_nItemId);
        return sLog;
    }

    // A log of the simulation's module, named and read from a file.
    SLog AddLog(ISimulation* pSimulation, const QString& sName, const QByteArray& qText)
    {
        const QString sPath = m_qDir.filePath(sName + ".log");
        if (!WriteLogFile(sPath, qText))
            return SLog();
        const bool bKovra = pSimulation->GetModuleId() == 0;
        CItem* pItem = bKovra ? static_cast<CItem*>(new CLogItem) : new CTestLogItem;
        pItem->SetString("FileName", sPath, QString());
        pItem->SetString("LogName", sName, QString());
        pItem->ReadLogFile();
        return AddItem(pSimulation, pItem, bKovra ? 0x40000 : 32);
    }

private slots:
    void init()
    {
        m_pDock = new CLogDataDock;
        // As the main window wires every item dock.
        CSelectableManager* pSelectables = CSelectableManager::Instance();
        connect(pSelectables, SIGNAL(SignalSelectableDeleted(ISelectable*)), m_pDock,
                SLOT(SlotSelectableDeleted(ISelectable*)));
        connect(pSelectables, SIGNAL(SignalSelectableDoubleClicked(ISelectable*)), m_pDock,
                SLOT(SlotSelectableDoubleClicked(ISelectable*)));
    }

    void cleanup()
    {
        delete m_pDock;
        for (qint64 nId : m_qSimulationIds)
            CSimulationManager::Instance()->RemoveSimulationFromViewer(nId, s_nLogView);
        m_qSimulationIds.clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void constructedEmpty()
    {
        QCOMPARE(m_pDock->windowTitle(), QString("Log: Not Selected"));
        QCOMPARE(m_pDock->objectName(), QString("CLogDataDock"));
        QVERIFY(m_pDock->isHidden());
        QVERIFY(m_pDock->IsEditable());
        QCOMPARE(m_pDock->GetDockArea(), int(Qt::RightDockWidgetArea));
        auto* pTable = m_pDock->findChild<QTableView*>("m_pLogDataTable");
        QCOMPARE(pTable->editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(!(pTable->model()->flags(pTable->model()->index(0, 0)) & Qt::ItemIsEditable));
    }

    void recordPerSimulation()
    {
        ISimulation* pA = AddSimulation(0);
        ISimulation* pB = AddSimulation(0);
        const SLog sA = AddLog(pA, "A", s_qKovraHeader + KovraRows({"1 0.5"}));
        const SLog sB = AddLog(pB, "B", s_qKovraHeader + KovraRows({"1 0.7", "2 0.6"}));
        QSignalSpy qCloseOthers(m_pDock, &CDockWidget::SignalCloseExcept);

        sA.m_pSelectable->NotifyDoubleClicked();
        QVERIFY(m_pDock->isVisible());
        QCOMPARE(qCloseOthers.count(), 1);
        QCOMPARE(m_pDock->windowTitle(), QString("Log: A"));
        QCOMPARE(m_pDock->findChild<QLineEdit*>("m_pFileNameE")->text(), m_qDir.filePath("A.log"));
        QCOMPARE(GridHeaders(*m_pDock), QStringList({"Iter", "Residual"}));
        QCOMPARE(GridRows(*m_pDock), QString("1|0.5"));
        sB.m_pSelectable->NotifyDoubleClicked();
        QCOMPARE(GridRows(*m_pDock), QString("1|0.7;2|0.6"));
        m_pDock->SetItem(s_nLogView, pA->GetId());
        QCOMPARE(m_pDock->windowTitle(), QString("Log: A"));
        QCOMPARE(GridRows(*m_pDock), QString("1|0.5"));

        // Closing while A is active forgets A only.
        m_pDock->findChild<QPushButton*>("m_pCloseB")->click();
        QVERIFY(m_pDock->isHidden());
        m_pDock->SetItem(s_nLogView, pA->GetId());
        QCOMPARE(m_pDock->windowTitle(), QString("Log: Not Selected"));
        QCOMPARE(GridRows(*m_pDock), QString());
        QVERIFY(m_pDock->findChild<QLineEdit*>("m_pFileNameE")->text().isEmpty());
        m_pDock->SetItem(s_nLogView, pB->GetId());
        QCOMPARE(m_pDock->GetItemId(), sB.m_nItemId);
        QCOMPARE(GridRows(*m_pDock), QString("1|0.7;2|0.6"));

        // Another dock taking an item closes this one and forgets B.
        sB.m_pSelectable->NotifyDoubleClicked();
        CDockWidget qOther;
        m_pDock->SlotCloseExcept(m_pDock);
        QVERIFY(m_pDock->isVisible());
        m_pDock->SlotCloseExcept(&qOther);
        QVERIFY(m_pDock->isHidden());
        m_pDock->SetItem(s_nLogView, pB->GetId());
        QCOMPARE(m_pDock->GetItemId(), qint64(-1));

        // A double-click on the shown log shows the dock and asks the others
        // to close, but does not fill the grid again.
        sA.m_pSelectable->NotifyDoubleClicked();
        m_pDock->hide();
        QVERIFY(WriteLogFile(m_qDir.filePath("A.log"), s_qKovraHeader + KovraRows({"9 0.1"})));
        QVERIFY(pA->FindItem(sA.m_nItemId, -1)->ReadLogFile());
        qCloseOthers.clear();
        sA.m_pSelectable->NotifyDoubleClicked();
        QVERIFY(m_pDock->isVisible());
        QCOMPARE(qCloseOthers.count(), 1);
        QCOMPARE(GridRows(*m_pDock), QString("1|0.5"));

        // The list form takes exactly one selectable.
        sB.m_pSelectable->NotifyDoubleClicked();
        m_pDock->SlotSelectableDoubleClicked(QVector<ISelectable*>{sA.m_pSelectable, sB.m_pSelectable});
        QCOMPARE(m_pDock->GetSimulationId(), pB->GetId());
        m_pDock->SlotSelectableDoubleClicked(QVector<ISelectable*>{sA.m_pSelectable});
        QCOMPARE(m_pDock->GetSimulationId(), pA->GetId());
        QCOMPARE(GridRows(*m_pDock), QString("9|0.1"));
    }

    void deletedLogs()
    {
        ISimulation* pA = AddSimulation(0);
        ISimulation* pB = AddSimulation(0);
        const SLog sA = AddLog(pA, "A", s_qKovraHeader + KovraRows({"1 0.5"}));
        const SLog sB = AddLog(pB, "B", s_qKovraHeader + KovraRows({"2 0.5"}));
        sB.m_pSelectable->NotifyDoubleClicked();
        sA.m_pSelectable->NotifyDoubleClicked();

        // B's record goes; A stays shown.
        CSelectableManager::Instance()->UnregisterSelectable(sB.m_pSelectable, true);
        QCOMPARE(GridRows(*m_pDock), QString("1|0.5"));
        m_pDock->SetItem(s_nLogView, pB->GetId());
        QCOMPARE(m_pDock->GetItemId(), qint64(-1));
        m_pDock->SetItem(s_nLogView, pA->GetId());
        QCOMPARE(m_pDock->windowTitle(), QString("Log: A"));

        // The shown log's selectable: grid and title are cleared.
        CSelectableManager::Instance()->UnregisterSelectable(sA.m_pSelectable, true);
        QCOMPARE(m_pDock->windowTitle(), QString("Log: Not Selected"));
        QCOMPARE(GridRows(*m_pDock), QString());
        QVERIFY(GridHeaders(*m_pDock).isEmpty());
    }

    void otherModulesAndKinds()
    {
        ISimulation* pKovra = AddSimulation(0);
        ISimulation* pUns = AddSimulation(2);
        ISimulation* pPlot3D = AddSimulation(1);
        const SLog sKovraLog = AddLog(pKovra, "K", s_qKovraHeader + KovraRows({"1 0.5"}));
        const SLog sUnsLog = AddLog(pUns, "T", s_qTirsaHeader + TirsaRows({"3 0.25"}));

        // A Kovra phantom carries the mask 32 of the unstructured logs: its
        // own dock stays open and this one closed.
        const SLog sPhantom = AddItem(pKovra, new CRegionPhantom, 32);
        CDockWidget qPhantomDock;
        connect(m_pDock, &CDockWidget::SignalCloseExcept, &qPhantomDock, &CDockWidget::SlotCloseExcept);
        qPhantomDock.show();
        sPhantom.m_pSelectable->NotifyDoubleClicked();
        QVERIFY(m_pDock->isHidden());
        QVERIFY(qPhantomDock.isVisible());
        QCOMPARE(m_pDock->GetSimulationId(), qint64(-1));

        // Neither a Kovra log mask outside a Kovra simulation, nor a mask-32
        // item that is no log, nor another kind is taken.
        const SLog sWrongMask = AddItem(pUns, new CTestLogItem, 0x40000);
        const SLog sNoLog = AddItem(pUns, new CItem, 32);
        const SLog sZone = AddItem(pKovra, new CLogItem, 128);
        const SLog sPlot3DLog = AddItem(pPlot3D, new CTestLogItem, 32);
        for (const SLog& s : {sWrongMask, sNoLog, sZone, sPlot3DLog}) {
            s.m_pSelectable->NotifyDoubleClicked();
            QVERIFY(m_pDock->isHidden());
        }

        // The unstructured solver's log shows; its simulation's dock closes
        // for a PLOT3D simulation, and nothing can be shown there.
        sUnsLog.m_pSelectable->NotifyDoubleClicked();
        QVERIFY(m_pDock->isVisible());
        QCOMPARE(GridRows(*m_pDock), QString("3|0.25"));
        QCOMPARE(GridHeaders(*m_pDock), QStringList({"Iter", "Residual"}));
        m_pDock->SetItem(s_nLogView, pPlot3D->GetId());
        QVERIFY(m_pDock->isHidden());
        QVERIFY(!m_pDock->IsEditable());
        sKovraLog.m_pSelectable->NotifyDoubleClicked();
        QVERIFY(m_pDock->isHidden());
        // No simulation at all: closed as well.
        m_pDock->SetItem(s_nLogView, pKovra->GetId());
        QVERIFY(m_pDock->IsEditable());
        m_pDock->SetItem(-1, -1);
        QVERIFY(!m_pDock->IsEditable());
    }

    void growingLog_data()
    {
        QTest::addColumn<qint64>("nModuleId");
        QTest::addColumn<QByteArray>("qHeader");
        QTest::addColumn<QByteArray>("qFirst");
        QTest::addColumn<QByteArray>("qAppended");
        QTest::addColumn<QString>("sFirstRows");
        QTest::addColumn<QString>("sGrownRows");
        QByteArray qKovraMore = KovraRows({"3 0.3", "4 0.2"});
        qKovraMore.chop(1);
        QTest::newRow("Kovra log") << qint64(0) << s_qKovraHeader << KovraRows({"1 0.5", "2 0.4"}) << qKovraMore
                                   << "1|0.5;2|0.4"
                                   << "1|0.5;2|0.4;3|0.3;4|0.2";
        QByteArray qTirsaMore = TirsaRows({"2 0.4", "3 0."});
        qTirsaMore.chop(1);
        QTest::newRow("unstructured solver's log") << qint64(2) << s_qTirsaHeader << TirsaRows({"1 0.5"})
                                                   << qTirsaMore << "1|0.5"
                                                   << "1|0.5;2|0.4;3|0.";
    }

    void growingLog()
    {
        QFETCH(qint64, nModuleId);
        QFETCH(QByteArray, qHeader);
        QFETCH(QByteArray, qFirst);
        QFETCH(QByteArray, qAppended);
        QFETCH(QString, sFirstRows);
        QFETCH(QString, sGrownRows);
        ISimulation* pSimulation = AddSimulation(nModuleId);
        const SLog sLog = AddLog(pSimulation, "run", qHeader + qFirst);
        sLog.m_pSelectable->NotifyDoubleClicked();
        QCOMPARE(GridRows(*m_pDock), sFirstRows);

        // The solver writes on; its last line has no line end yet.
        QVERIFY(WriteLogFile(m_qDir.filePath("run.log"), qAppended, true));
        auto* pRefresh = m_pDock->findChild<QPushButton*>("m_pRefreshB");
        pRefresh->click();
        QCOMPARE(GridRows(*m_pDock), sGrownRows);

        // The file is gone: the rows stay.
        QVERIFY(QFile::remove(m_qDir.filePath("run.log")));
        pRefresh->click();
        QCOMPARE(GridRows(*m_pDock), sGrownRows);
        QCOMPARE(m_pDock->windowTitle(), QString("Log: run"));
    }
};

QTEST_MAIN(TestLogDataDock)
#include "tst_logdatadock.moc"

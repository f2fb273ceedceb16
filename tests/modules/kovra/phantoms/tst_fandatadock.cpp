// The fan dock over a Kovra simulation: the outline (typed, picked, added,
// removed, projected), the span, the initial values, the points file (one
// table of accepted and refused files), drops on its tables, and one fan
// kept per Kovra simulation.
#include "docks/lineedit.h"
#include "mainwindow/itempaneldrag.h"
#include "mainwindow/tablewidget.h"
#include "modules/kovra/phantoms/fandatadock.h"
#include "modules/kovra/simulation/kovrahelptexts.h"
#include "modules/kovra/phantoms/phantom.h"
#include "render/drawable/pointdrawable.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "support/kovrazoneworld.h"
#include "support/itemdropdata.h"
#include "support/scriptedprompt.h"

#include <QBuffer>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(DVector3D)

namespace {

// qWorld is declared before qDock, so the dock is destroyed first, while the simulation it shows
// still exists. Keep this order when adding members.
struct SFanWorld
{
    CKovraZoneWorld qWorld;
    CFanDataDock qDock;
    CFanPhantom* pFan = nullptr;

    // The signals must be connected before Take, because the dock learns of its fan only through
    // the double-click signal. With the order reversed, every test would start with an unbound
    // form.
    SFanWorld()
    {
        QObject::connect(CSelectableManager::Instance(), SIGNAL(SignalSelectableDoubleClicked(ISelectable*)), &qDock,
                         SLOT(SlotSelectableDoubleClicked(ISelectable*)));
        QObject::connect(CSelectableManager::Instance(), SIGNAL(SignalSelectableDeleted(ISelectable*)), &qDock,
                         SLOT(SlotSelectableDeleted(ISelectable*)));
        pFan = NewFan(qWorld.m_pSimulation, "F");
        Take(pFan);
    }
    // Static, so that binding() can put a fan into a second simulation without building a second
    // dock. The cast is not checked: if CreateItem gave another kind of item, SetText would run on
    // a null pointer.
    static CFanPhantom* NewFan(ISimulation* pSimulation, const QString& sName)
    {
        const qint64 nId = pSimulation->CreateItem(3, CPhantom::Fan, true, -1, -1, 0);
        auto* pFan = dynamic_cast<CFanPhantom*>(pSimulation->FindItem(nId, -1));
        pFan->SetText(0, sName);
        return pFan;
    }
    // Goes through the selectable instead of calling SetItem, so each test also covers the path
    // from a double click in the view to the dock.
    void Take(CItem* pItem) { pItem->GetMainSelectable(CKovraZoneWorld::FirstView)->NotifyDoubleClicked(); }
    // The widgets are found by object name. Renaming one in the dock still compiles, but the
    // lookup then returns null and the test crashes.
    QLineEdit* Point() { return qDock.findChild<QLineEdit*>("m_pXYZE"); }
    QSpinBox* Number() { return qDock.findChild<QSpinBox*>("m_pPointSB"); }
    QDoubleSpinBox* Span() { return qDock.findChild<QDoubleSpinBox*>("m_pSpanE"); }
    // Tests compare this with a count taken earlier, since building the world and the fan may
    // already have recorded steps.
    int Undos() const { return qWorld.m_pSimulation->GetUndoCount(); }
    qint64 Sim() const { return qWorld.m_nSimulation; }
};

// QLineEdit::setText does not emit editingFinished, so the signal is sent by hand to stand for the
// user leaving the field.
void FinishFanText(QLineEdit* pEdit, const QString& sText)
{
    pEdit->setText(sText);
    emit pEdit->editingFinished();
}


} // namespace

class TestFanDataDock : public QObject
{
    Q_OBJECT

    CScriptedPrompt m_qPrompt;

private slots:
    // The components have to be loaded once before any test builds a simulation.
    void initTestCase() { LoadMulvComponents(); }
    // The prompt is shared by all tests. A file name left in its queue would answer the next
    // test's import, and an old message could satisfy a check on the last one.
    void init()
    {
        m_qPrompt.m_qMessages.clear();
        m_qPrompt.m_qFiles.clear();
    }
    // Objects released with deleteLater wait for an event loop that does not run between tests, so
    // their deletion is forced here and they do not reach into the next test.
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Typed and picked points, adding and removing, the projection.
    void outline()
    {
        SFanWorld w;
        QCOMPARE(w.pFan->GetPointCount(), qint64(4));
        QCOMPARE(w.Number()->maximum(), 4);
        QCOMPARE(w.Point()->text(), QString("0 0 0"));
        QCOMPARE(w.qDock.GetMarker()->GetPosition(), DVector3D(0, 0, 0));
        QVERIFY(w.qDock.GetMarker()->IsVisible());
        const int nUndos = w.Undos();
        // The spin box counts from 1 and GetPoint from 0, so number 2 edits GetPoint(1).
        w.Number()->setValue(2);
        QCOMPARE(w.Point()->text(), QString("1 0 0"));
        // Two numbers are enough and outer blanks are ignored: the stored point becomes 2 0 0.
        FinishFanText(w.Point(), " 2 0 ");
        QCOMPARE(w.pFan->GetPoint(1), DVector3D(2, 0, 0));
        // This text, with a double blank inside, and the empty one after it are both refused. The
        // point stays 2 0 0, and only the earlier edit counts as an undo step.
        FinishFanText(w.Point(), "1  2 3");
        FinishFanText(w.Point(), "");
        QCOMPARE(w.pFan->GetPoint(1), DVector3D(2, 0, 0));
        QCOMPARE(w.Undos(), nUndos + 1);

        // A pick replaces the current point once; typing the stored point
        // ends a pending pick without a step.
        w.qDock.findChild<QPushButton*>("m_pXYZB")->click();
        w.qDock.ReceiveMouseClick(DVector3D(2, 0.5, 0));
        QCOMPARE(w.pFan->GetPoint(1), DVector3D(2, 0.5, 0));
        QCOMPARE(w.qDock.GetMarker()->GetPosition(), DVector3D(2, 0.5, 0));
        // The first click used up the pick, so this one must not move the point.
        w.qDock.ReceiveMouseClick(DVector3D(7, 7, 0));
        QCOMPARE(w.pFan->GetPoint(1), DVector3D(2, 0.5, 0));
        w.qDock.findChild<QPushButton*>("m_pXYZB")->click();
        FinishFanText(w.Point(), "2 0.5 0");
        QCOMPARE(w.qDock.GetPickMode(), qint64(-1));
        QCOMPARE(w.Undos(), nUndos + 2);

        // The fourth point is kept in the plane of the first three.
        w.Number()->setValue(4);
        // The points before it all have z 0, so the typed 5 is dropped from z. The field then has
        // to show the stored point, not the typed text.
        FinishFanText(w.Point(), "0 1 5");
        QCOMPARE(w.pFan->GetPoint(3).z, 0.0);
        QCOMPARE(w.Point()->text(), CPhantomDataDock::PointText(w.pFan->GetPoint(3)));

        // The new point is a copy of the current one, placed at the end and selected: point 4 is
        // copied to index 4 and the number becomes 5.
        w.qDock.findChild<QPushButton*>("m_pPointAddB")->click();
        QCOMPARE(w.pFan->GetPointCount(), qint64(5));
        QCOMPARE(w.pFan->GetPoint(4), w.pFan->GetPoint(3));
        QCOMPARE(w.Number()->value(), 5);
        w.Number()->setValue(1);
        const DVector3D dSecond = w.pFan->GetPoint(1);
        // Removing point 1 of five keeps the number at 1, which now shows the former second point.
        w.qDock.findChild<QPushButton*>("m_pPointRemoveB")->click();
        QCOMPARE(w.pFan->GetPointCount(), qint64(4));
        QCOMPARE(w.Number()->value(), 1);
        QCOMPARE(w.Point()->text(), CPhantomDataDock::PointText(dSecond));
        // The outline is changed behind the dock's back, so SetItem makes the form read it again.
        // The undo count is taken only afterwards. Three points are the minimum, so the remove
        // button must neither change the outline nor record a step.
        w.pFan->SetPoints({DVector3D(0, 0, 0), DVector3D(1, 0, 0), DVector3D(0, 1, 0)});
        w.qDock.SetItem(1, w.Sim());
        const int nThree = w.Undos();
        w.qDock.findChild<QPushButton*>("m_pPointRemoveB")->click();
        QCOMPARE(w.pFan->GetPointCount(), qint64(3));
        QCOMPARE(w.Undos(), nThree);
    }

    // Span, initial values, "Cut Outside".
    void values()
    {
        SFanWorld w;
        QCOMPARE(w.Span()->value(), 1.0);
        QCOMPARE(w.Span()->singleStep(), 0.1);
        int nUndos = w.Undos();
        // The step follows a tenth of the span's size, without its sign: 1 gives 0.1 and -4 gives
        // 0.4. For span 0 the last step of 0.4 is kept, as a step of 0 would leave the arrows
        // without effect.
        w.Span()->setValue(-4);
        QCOMPARE(w.pFan->GetSpan(), -4.0);
        QCOMPARE(w.Span()->singleStep(), 0.4);
        w.Span()->setValue(0);
        QCOMPARE(w.pFan->GetSpan(), 0.0);
        QCOMPARE(w.Span()->singleStep(), 0.4);
        // Finishing the edit without a new value adds nothing, so only -4 and 0 count as steps.
        emit w.Span()->editingFinished();
        QCOMPARE(w.Undos(), nUndos + 2);

        auto* pPressure = w.qDock.findChild<CLineEdit*>("m_pPE");
        w.pFan->SetDouble("Parameter.Pressure", 5, 999999);
        w.qDock.SetItem(1, w.Sim());
        nUndos = w.Undos();
        FinishFanText(pPressure, "x");
        QCOMPARE(GetPhantomParameter(w.pFan, "Pressure"), 5.0);
        // 999999 stands for no value. Typing it removes the stored 5, so GetDouble falls back to
        // the -1 passed in and the field goes empty.
        FinishFanText(pPressure, "999999");
        QCOMPARE(w.pFan->GetDouble("Parameter.Pressure", -1), -1.0);
        QVERIFY(pPressure->text().isEmpty());
        QCOMPARE(w.Undos(), nUndos + 1);

        auto* pExternal = w.qDock.findChild<QComboBox*>("m_pExternalCB");
        pExternal->setCurrentIndex(1);
        QVERIFY(w.pFan->GetBool("External", false));
        pExternal->setCurrentIndex(0);
        // The two reads differ only when the key is absent, because each then returns its own
        // default. A stored false would give false twice and fail here, so this proves that index
        // 0 removes the setting.
        QVERIFY(w.pFan->GetBool("External", true) != w.pFan->GetBool("External", false));
        QCOMPARE(w.Undos(), nUndos + 3);
    }

    // Points files, one table.
    void pointsFile_data()
    {
        QTest::addColumn<QByteArray>("qFile");
        QTest::addColumn<bool>("bOk");
        QTest::addColumn<int>("nPoints");
        QTest::newRow("square") << QByteArray("4\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n") << true << 4;
        QTest::newRow("crlf") << QByteArray("4\r\n0 0 0\r\n1 0 0\r\n1 1 0\r\n0 1 0\r\n") << true << 4;
        // All three points are well formed; the count itself is what gets the file refused.
        QTest::newRow("count 3") << QByteArray("3\n0 0 0\n1 0 0\n1 1 0\n") << false << 0;
        QTest::newRow("blanks, blank lines, heading")
            << QByteArray("4\nmy fan\n  0   0 0  \n\n1 0 0\n\n1 1 0\n") << true << 3;
        // Three words are read as a point line and fail as numbers, whereas the two-word heading
        // above is skipped.
        QTest::newRow("three-word heading") << QByteArray("4\nthe fan outline\n0 0 0\n") << false << 0;
        // Only blanks separate numbers. The tabbed and the comma lines each count as a single word
        // and are skipped, which leaves 1 1 0.
        QTest::newRow("tabs and commas skipped") << QByteArray("4\n0\t0\t0\n1,0,0\n1 1 0\n") << true << 1;
        // The count is an upper limit: six points under a count of 5 are refused, while fewer
        // points than announced are accepted.
        QTest::newRow("too many lines")
            << QByteArray("5\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n0 2 0\n0 3 0\n") << false << 0;
        QTest::newRow("no point line") << QByteArray("4\n") << true << 0;
        QTest::newRow("count with text") << QByteArray("4 points\n0 0 0\n") << false << 0;
        QTest::newRow("empty") << QByteArray() << false << 0;
        QTest::newRow("nan") << QByteArray("4\nnan 0 0\n") << false << 0;
        // 1e999 is beyond the range of a double, which ends near 1.8e308.
        QTest::newRow("huge number") << QByteArray("4\n1e999 0 0\n") << false << 0;
        // The count does not fit into 32 bits, yet it is only a limit, so the one point is still
        // read.
        QTest::newRow("huge count, few lines") << QByteArray("99999999999999\n0 0 0\n") << true << 1;
        // The length is given because the data starts with a zero byte. Without it the array would
        // be empty and merely repeat the row for an empty file.
        QTest::newRow("binary") << QByteArray("\x00\xff\x01\n\x02", 5) << false << 0;
        // A single word would otherwise be skipped like a heading; here the line's length has to
        // get the file refused.
        QTest::newRow("very long line") << QByteArray("4\n") + QByteArray(200000, 'x') << false << 0;
    }
    void pointsFile()
    {
        QFETCH(QByteArray, qFile);
        QFETCH(bool, bOk);
        QFETCH(int, nPoints);
        QBuffer qBuffer(&qFile);
        QVERIFY(qBuffer.open(QIODevice::ReadOnly));
        QVector<DVector3D> qPoints;
        QCOMPARE(CFanDataDock::ParseFanPointsFile(qBuffer, qPoints), bOk);
        // Checked for refused files too: points read before the bad line must not be left in the
        // result.
        QCOMPARE(qPoints.size(), nPoints);
    }

    // The import: one step, none again; refusals and unreadable files say so.
    void importFile()
    {
        SFanWorld w;
        // A square of side 2, so that importing the unit square is a real change and must record a
        // step.
        w.pFan->SetPoints({DVector3D(0, 0, 0), DVector3D(2, 0, 0), DVector3D(2, 2, 0), DVector3D(0, 2, 0)});
        const QString sSquare = w.qWorld.File("square.dat");
        const QString sBad = w.qWorld.File("bad.dat");
        for (const auto& q : {qMakePair(sSquare, QByteArray("4\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n")),
                              qMakePair(sBad, QByteArray("3\n0 0 0\n"))}) {
            // The file object is local to the loop body, so each file is closed and written out
            // before the dock opens it.
            QFile qFile(q.first);
            QVERIFY(qFile.open(QIODevice::WriteOnly));
            qFile.write(q.second);
        }
        auto* pImport = w.qDock.findChild<QPushButton*>("m_pImportB");
        const int nUndos = w.Undos();
        // Each import click takes the next name from this queue, so the order here must match the
        // four clicks below.
        m_qPrompt.m_qFiles << sSquare << sSquare << sBad << w.qWorld.File("missing.dat");
        pImport->click();
        QCOMPARE(w.pFan->GetPoints(), QVector<DVector3D>({DVector3D(0, 0, 0), DVector3D(1, 0, 0), DVector3D(1, 1, 0),
                                                          DVector3D(0, 1, 0)}));
        QCOMPARE(w.Undos(), nUndos + 1);
        pImport->click();
        QCOMPARE(w.Undos(), nUndos + 1);
        pImport->click();
        QCOMPARE(m_qPrompt.m_qMessages.last(), QString("C:Read Error:Unknown points file type"));
        pImport->click();
        QCOMPARE(m_qPrompt.m_qMessages.last(), QString("C:Read Error:Failed to open file %1").arg(w.qWorld.File("missing.dat")));
        QCOMPARE(w.Undos(), nUndos + 1);
        QCOMPARE(w.pFan->GetPointCount(), qint64(4));
    }

    // Drops: subjects only, the item panel's mix, a move between tables.
    void drops()
    {
        SFanWorld w;
        CZone* pZone = w.qWorld.AddZone(IVector3D(3, 3, 3));
        CKovraItem* pBody = w.qWorld.AddItem(1);
        const qint64 nZone = pZone->GetId();
        const int nUndos = w.Undos();
        w.qDock.DropMimeData(0, NewItemDropData(-1, w.Sim(), {nZone}, {128}).get());
        w.qDock.DropMimeData(1, NewItemDropData(-1, w.Sim(), {nZone}, {128}).get());
        QCOMPARE(GetPhantomSubjects(w.pFan, 0), QVector<qint64>());
        QCOMPARE(GetPhantomSubjects(w.pFan, 1), QVector<qint64>({nZone}));
        // The fan is dropped on its own table together with the body. It is left out and the body
        // is still added.
        w.qDock.DropMimeData(0, NewItemDropData(-1, w.Sim(), {w.pFan->GetId(), pBody->GetId()}, {32, 256}).get());
        QCOMPARE(GetPhantomSubjects(w.pFan, 0), QVector<qint64>({pBody->GetId()}));
        // The data names another simulation's number, so the drop is ignored. The three steps
        // counted below are the three earlier drops, the move between tables being a single step.
        w.qDock.DropMimeData(0, NewItemDropData(-1, w.Sim() + 1, {nZone}, {128}).get());
        QCOMPARE(w.Undos(), nUndos + 3);
        QCOMPARE(w.qDock.findChild<CTableWidget*>("m_pKillTable")->dragDropMode(), QAbstractItemView::DropOnly);
    }

    // Other phantom kinds change nothing; two Kovra simulations keep their fans.
    void binding()
    {
        SFanWorld w;
        const qint64 nCylinder = w.qWorld.m_pSimulation->CreateItem(3, CPhantom::Cylinder, true, -1, -1, 0);
        // The double click does reach the dock, which must keep showing the fan because a cylinder
        // is not its kind.
        w.Take(w.qWorld.m_pSimulation->FindItem(nCylinder, -1));
        QCOMPARE(w.qDock.GetItemId(), w.pFan->GetId());
        CKovraZoneWorld qSecond;
        CFanPhantom* pOther = SFanWorld::NewFan(qSecond.m_pSimulation, "G");
        pOther->GetMainSelectable(CKovraZoneWorld::FirstView)->NotifyDoubleClicked();
        QCOMPARE(w.qDock.GetItemId(), pOther->GetId());
        // Passing only the simulation's number brings back the fan last shown for it, without
        // another double click.
        w.qDock.SetItem(1, w.Sim());
        QCOMPARE(w.qDock.GetItemId(), w.pFan->GetId());
        w.qDock.SetItem(1, qSecond.m_nSimulation);
        QCOMPARE(w.qDock.windowTitle(), QString("Phantom: G"));
        // The shown fan deleted: the form empties, the import stays open.
        qSecond.m_pSimulation->RemoveItem(pOther->GetId(), -1);
        // Runs pending deletions now, so the checks below see the form after the fan is really
        // gone; cleanup() would come too late.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w.Point()->isEnabled() && w.Point()->text().isEmpty());
        QVERIFY(w.qDock.findChild<QPushButton*>("m_pImportB")->isEnabled());
        QVERIFY(!w.qDock.GetMarker()->IsVisible());
    }
};

QTEST_MAIN(TestFanDataDock)
#include "tst_fandatadock.moc"

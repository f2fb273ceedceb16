// The Kovra module's create, modify and PLOT3D commands as a user meets them
// in the real main window under Xvfb: a new Kovra simulation, zones imported
// from a grid file the test writes and drawn in the 3-D view, a boundary
// condition made on a picked face and undone; every item command through its
// action as one undo step that undo takes back whole; the PLOT3D export read
// back block by block, and a failed export reported. Exits 77 without an
// OpenGL context.
#include "docks/listdialog.h"
#include "docks/phantomdatadock.h"
#include "mainwindow/itempanel.h"
#include "modules/kovra/phantoms/fandatadock.h"
#include "modules/kovra/phantoms/phantom.h"
#include "modules/kovra/phantoms/regiondatadock.h"
#include "mainwindow/mainwindow.h"
#include "modules/kovra/zones/bcdatadock.h"
#include "modules/kovra/zones/kovrabcselectable.h"
#include "modules/kovra/module/kovramodule.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/kovra/zones/zone.h"
#include "render/drawable/pointdrawable.h"
#include "render/selectable/selectablemanager.h"
#include "render/selectable/surfaceselectable.h"
#include "render/viewer/opengldrawer.h"
#include "simulation/simulationmanager.h"
#include "support/glstartup.h"
#include "support/gridfixture.h"
#include "support/scriptedprompt.h"

#include <QAction>
#include <QFile>
#include <QComboBox>
#include <QImage>
#include <QStatusBar>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <cstring>
#include <memory>

namespace {

CSelectableManager* Selectables()
{
    return CSelectableManager::Instance();
}

// Congruent blocks: block b is block 0 moved by 100 b along x.
DVector3D MovedPoint(int b, qint64 i, qint64 j, qint64 k)
{
    return DVector3D(double(i) + 100.0 * b + 0.125 * double(j * j), double(j), double(k) + 0.0625 * double(i));
}

// The conditions of a zone as "face:type" texts, in id order.
QStringList Conditions(const ISimulation* pSimulation, qint64 nZoneId)
{
    QStringList q;
    if (const auto* pZone = dynamic_cast<const CZone*>(pSimulation->FindItem(nZoneId, -1)))
        for (qint64 nId : pZone->GetBCIds())
            q << QString("%1:%2").arg(pZone->GetBCFace(nId)).arg(pZone->GetBCType(nId));
    return q;
}

// What a simulation holds: per item its id, kind and, for zones, conditions.
QStringList Contents(const ISimulation* pSimulation)
{
    QStringList q;
    for (const CItem* p : pSimulation->GetItems(-1))
        q << QString("%1/%2/%3").arg(p->GetId()).arg(p->GetType()).arg(Conditions(pSimulation, p->GetId()).join(','));
    return q;
}

// Records the selectables announced as double-clicked.
struct SDoubleClicks
{
    SDoubleClicks()
    {
        QObject::connect(Selectables(), qOverload<ISelectable*>(&CSelectableManager::SignalSelectableDoubleClicked),
                         &m_qContext, [this](ISelectable* p) { m_qSeen << p; });
    }
    QObject m_qContext;
    QList<ISelectable*> m_qSeen;
};

// The blocks of a framed multi-block 3-D PLOT3D file of 8-byte reals and
// 4-byte markers (native order), read without the program's readers: per
// block its dimensions and its x, y, z values in file order. Empty when the
// file does not have exactly that layout.
struct SReadBlock
{
    IVector3D nDimensions;
    QVector<double> qValues;
};

QVector<SReadBlock> ReadFramedDoubleGrid(const QString& sFile)
{
    QFile qFile(sFile);
    if (!qFile.open(QIODevice::ReadOnly))
        return {};
    const QByteArray q = qFile.readAll();
    qint64 nAt = 0;
    auto fnInt = [&](qint32& n) {
        if (nAt + 4 > q.size())
            return false;
        std::memcpy(&n, q.constData() + nAt, 4);
        nAt += 4;
        return true;
    };
    auto fnRecord = [&](qint32 nBytes) {
        qint32 n = 0;
        return fnInt(n) && n == nBytes;
    };
    qint32 nBlocks = 0;
    if (!fnRecord(4) || !fnInt(nBlocks) || !fnRecord(4) || nBlocks < 1 || nBlocks > 100 || !fnRecord(12 * nBlocks))
        return {};
    QVector<SReadBlock> qBlocks(nBlocks);
    for (SReadBlock& s : qBlocks) {
        qint32 a = 0, b = 0, c = 0;
        if (!fnInt(a) || !fnInt(b) || !fnInt(c) || a < 1 || b < 1 || c < 1 || qint64(a) * b * c > 100000)
            return {};
        s.nDimensions = IVector3D(a, b, c);
    }
    if (!fnRecord(12 * nBlocks))
        return {};
    for (SReadBlock& s : qBlocks) {
        const qint64 nCount = 3 * s.nDimensions.i * s.nDimensions.j * s.nDimensions.k;
        if (!fnRecord(qint32(8 * nCount)) || nAt + 8 * nCount > q.size())
            return {};
        s.qValues.resize(int(nCount));
        std::memcpy(s.qValues.data(), q.constData() + nAt, size_t(8 * nCount));
        nAt += 8 * nCount;
        if (!fnRecord(qint32(8 * nCount)))
            return {};
    }
    return nAt == q.size() ? qBlocks : QVector<SReadBlock>();
}

// The values the grid fixture wrote for block b of these dimensions.
QVector<double> FixtureValues(int b, const IVector3D& n)
{
    QVector<double> q;
    for (int a = 0; a < 3; ++a)
        for (qint64 k = 1; k <= n.k; ++k)
            for (qint64 j = 1; j <= n.j; ++j)
                for (qint64 i = 1; i <= n.i; ++i) {
                    const DVector3D p = MovedPoint(b, i, j, k);
                    q << (a == 0 ? p.x : (a == 1 ? p.y : p.z));
                }
    return q;
}

int CountDifferentPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                ++n;
    return n;
}

} // namespace

class TestKovraModuleCreate : public QObject
{
    Q_OBJECT

    std::unique_ptr<CMainWindow> m_pWindow;
    QTemporaryDir m_qDir;
    CKovraSimulation* m_pSimulation = nullptr;
    qint64 m_nSimulation = -1;

    QString Path(const QString& sName) const { return m_qDir.filePath(sName); }
    qint64 View() const { return m_pWindow->GetActiveViewerId(); }
    CKovraModule* Module() const
    {
        return dynamic_cast<CKovraModule*>(CModuleInterface::FindModuleById(CModuleInterface::GetModuleList(), 0));
    }
    QAction* Action(const QString& sText) const
    {
        QAction* p = Module()->GetAction(sText);
        if (!p)
            qWarning("no action %s", qPrintable(sText));
        return p;
    }
    QAction* ImportPlot3D() const { return Module()->GetImportActions().value(0); }
    QAction* ExportPlot3D() const { return Module()->GetExportActions().value(0); }

    // The window's action that makes a new Kovra simulation.
    QAction* NewKovraAction() const
    {
        for (QToolButton* pButton : {m_pWindow->GetNewButton()})
            for (QAction* pAction : pButton ? pButton->actions() : QList<QAction*>())
                if (pAction->text() == "Kovra")
                    return pAction;
        return nullptr;
    }

    QImage Frame() const
    {
        auto* pDrawer = m_pWindow->findChild<COpenGLDrawer*>();
        if (!pDrawer)
            return QImage();
        pDrawer->SetViewMatrix(QMatrix4x4());
        pDrawer->FitBox(DVector3D(0, 0, 0), DVector3D(110, 6, 4));
        pDrawer->Redraw(true);
        return pDrawer->grabFramebuffer();
    }

    // Zones over the blocks of a grid file the fixture writes, with their
    // selectables, outside any undo step.
    QVector<qint64> AddZones(const QString& sName, const QVector<IVector3D>& qDimensions)
    {
        const QString sFile = Path(sName);
        if (!GridFixture::WritePlot3D(sFile, qDimensions, MovedPoint))
            return {};
        QVector<qint64> qIds;
        for (int n = 0; n < qDimensions.size(); ++n) {
            const qint64 nId = m_pSimulation->CreateZoneFromGrid(sFile, n, qDimensions[n]);
            m_pSimulation->FindItem(nId, -1)->CreateMainSelectable(-1);
            qIds << nId;
        }
        return qIds;
    }

    ISelectable* Main(qint64 nItemId) const
    {
        const CItem* p = m_pSimulation->FindItem(nItemId, -1);
        return p ? p->GetMainSelectable(View()) : nullptr;
    }

    ISelectable* Face(qint64 nZoneId, int nFace) const
    {
        for (ISelectable* p : Selectables()->GetSelectablesOfItem(View(), m_nSimulation, nZoneId, CZone::FaceMask))
            if (auto* pSurface = dynamic_cast<CSurfaceSelectable*>(p))
                if (pSurface->GetFace() == nFace)
                    return p;
        return nullptr;
    }

    QList<ISelectable*> Selected() const { return Selectables()->GetSelectedSelectables(View(), m_nSimulation, -1); }
    void Select(const QList<ISelectable*>& q) { Selectables()->SetSelection(View(), m_nSimulation, q); }

    // The active simulation again after undo rebuilt it.
    void Refresh() { m_pSimulation = CKovraModule::FindKovraSimulation(m_nSimulation); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_qDir.isValid());
        m_pWindow = std::make_unique<CMainWindow>();
        m_pWindow->resize(900, 700);
        m_pWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_pWindow.get()));
        QVERIFY(Module());
    }

    void init()
    {
        QAction* pNew = NewKovraAction();
        QVERIFY(pNew);
        pNew->trigger();
        m_nSimulation = m_pWindow->GetActiveSimulationId();
        m_pSimulation = CKovraModule::FindKovraSimulation(m_nSimulation);
        QVERIFY(m_pSimulation);
    }

    void cleanup()
    {
        CListDialog::SetRunHook({});
        CSimulationManager::Instance()->DiscardSimulation(m_nSimulation);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A new user imports a two-block grid, keeps both blocks in the block
    // dialog and sees two zones drawn; linked, one picked face made a Wall
    // gets a condition on both zones, the new one selected and opened; undo
    // takes exactly that back, then the import.
    void importPickAndUndo()
    {
        CScriptedPrompt qPrompt;
        QVERIFY(GridFixture::WritePlot3D(Path("pair.x"), {IVector3D(3, 4, 2), IVector3D(3, 4, 2)}, MovedPoint));
        QStringList qDialogs;
        CListDialog::SetRunHook([&qDialogs](CListDialog& q) {
            qDialogs << q.windowTitle();
            q.on_m_pOKB_clicked(); // both rows come selected
            return q.result();
        });
        const QImage qEmpty = Frame();
        QVERIFY(!qEmpty.isNull());

        qPrompt.m_qFileLists << QStringList{Path("pair.x")};
        ImportPlot3D()->trigger();
        QCOMPARE(qDialogs, QStringList{"Import Grids"});
        const QVector<qint64> qZones = m_pSimulation->GetItemIds(0);
        QCOMPARE(qZones.size(), 2);
        for (int n = 0; n < 2; ++n) {
            const CItem* pZone = m_pSimulation->FindItem(qZones[n], -1);
            QCOMPARE(pZone->GetInt("Grid.FileIndex", -1), qint64(n));
            QVERIFY(Main(qZones[n]));
            QVERIFY(Main(qZones[n])->IsVisible(false));
        }
        QCOMPARE(m_pSimulation->GetUndoCount(), 1);
        QVERIFY(CountDifferentPixels(qEmpty, Frame()) > 100);

        QVERIFY(m_pSimulation->LinkItems(qZones, true));
        const int nUndo = m_pSimulation->GetUndoCount();
        Select({Face(qZones[1], 2)});
        SDoubleClicks qClicks;
        Action("Wall")->trigger();
        QCOMPARE(Conditions(m_pSimulation, qZones[0]), QStringList{"2:0"});
        QCOMPARE(Conditions(m_pSimulation, qZones[1]), QStringList{"2:0"});
        const auto* pZone = dynamic_cast<const CZone*>(m_pSimulation->FindItem(qZones[1], -1));
        const QList<ISelectable*> qNew = pZone->GetBCSelectables(View(), pZone->GetBCIds().first());
        QCOMPARE(qNew.size(), 1);
        QCOMPARE(Selected(), qNew);
        QCOMPARE(qClicks.m_qSeen, qNew);
        auto* pDock = m_pWindow->findChild<CBCDataDock*>();
        QVERIFY(pDock);
        QTRY_VERIFY(pDock->isVisible());
        QCOMPARE(m_pSimulation->GetUndoCount(), nUndo + 1);
        QVERIFY2(qPrompt.m_qMessages.filter(QRegularExpression("^[CWI]:")).isEmpty(),
                 qPrintable(qPrompt.m_qMessages.join('\n')));

        m_pWindow->SlotUndo();
        Refresh();
        QCOMPARE(m_pSimulation->GetItemIds(0), qZones);
        QVERIFY(Conditions(m_pSimulation, qZones[0]).isEmpty());
        QVERIFY(Conditions(m_pSimulation, qZones[1]).isEmpty());
        while (m_pSimulation->GetUndoCount() > 0) {
            m_pWindow->SlotUndo();
            Refresh();
        }
        QVERIFY(m_pSimulation->GetItemIds(0).isEmpty());
    }

    // Each item command through its action: what it makes, whether it opens
    // and selects it, one undo step, and undo takes back exactly that.
    void itemCommands_data()
    {
        QTest::addColumn<QString>("sAction");
        QTest::addColumn<int>("nSelectedZones"); // -1: one face of zone 1
        QTest::addColumn<qint64>("nKind");       // the new item's kind; -1 none
        QTest::addColumn<qint64>("nSubType");    // phantom shape, or the new condition's type
        QTest::addColumn<bool>("bOpened");
        QTest::newRow("body with three zones") << "Body" << 3 << qint64(1) << qint64(-1) << true;
        QTest::newRow("body with none") << "Body" << 0 << qint64(1) << qint64(-1) << true;
        QTest::newRow("vertex") << "Vertex" << 1 << qint64(8) << qint64(-1) << false;
        QTest::newRow("formation") << "Formation" << 0 << qint64(4) << qint64(-1) << true;
        QTest::newRow("integrator") << "Integrator" << 0 << qint64(7) << qint64(-1) << true;
        QTest::newRow("region") << "Region" << 0 << qint64(3) << qint64(0) << true;
        QTest::newRow("ellipse") << "Ellipse" << 0 << qint64(3) << qint64(1) << true;
        QTest::newRow("ellipsoid") << "Ellipsoid" << 0 << qint64(3) << qint64(2) << true;
        QTest::newRow("cylinder") << "Cylinder" << 0 << qint64(3) << qint64(3) << true;
        QTest::newRow("fan") << "Fan" << 0 << qint64(3) << qint64(4) << true;
        QTest::newRow("intake") << "Intake" << -1 << qint64(-1) << qint64(7) << true;
        QTest::newRow("periodic") << "Periodic" << -1 << qint64(-1) << qint64(4) << true;
        QTest::newRow("none") << "None" << -1 << qint64(-1) << qint64(8) << true;
        QTest::newRow("envelope") << "Envelope" << 1 << qint64(-1) << qint64(-1) << true;
    }
    void itemCommands()
    {
        QFETCH(QString, sAction);
        QFETCH(int, nSelectedZones);
        QFETCH(qint64, nKind);
        QFETCH(qint64, nSubType);
        QFETCH(bool, bOpened);
        const QVector<qint64> qZones = AddZones("three.x", {IVector3D(3, 4, 2), IVector3D(3, 4, 2), IVector3D(4, 3, 2)});
        QCOMPARE(qZones.size(), 3);
        QList<ISelectable*> qSelection;
        if (nSelectedZones == -1)
            qSelection << Face(qZones[1], 0);
        for (int n = 0; n < nSelectedZones; ++n)
            qSelection << Main(qZones[n]);
        Select(qSelection);
        const QStringList qBefore = Contents(m_pSimulation);
        const QVector<qint64> qItemsBefore = m_pSimulation->GetItemIds(-1);
        const int nUndo = m_pSimulation->GetUndoCount();
        SDoubleClicks qClicks;

        QAction* pAction = Action(sAction);
        QVERIFY(pAction);
        pAction->trigger();
        QCOMPARE(m_pSimulation->GetUndoCount(), nUndo + 1);

        const QVector<qint64> qItems = m_pSimulation->GetItemIds(-1);
        if (nKind != -1) {
            QCOMPARE(qItems.size(), qItemsBefore.size() + 1);
            CItem* pNew = m_pSimulation->FindItem(qItems.last(), -1);
            QCOMPARE(pNew->GetType(), nKind);
            if (nKind == 3)
                QCOMPARE(pNew->GetSubType(), nSubType);
            if (nKind == 1)
                QCOMPARE(pNew->GetChildIds(-1, false), qZones.mid(0, nSelectedZones));
            ISelectable* pMain = pNew->GetMainSelectable(View());
            QVERIFY(pMain);
            QCOMPARE(qClicks.m_qSeen, bOpened ? QList<ISelectable*>{pMain} : QList<ISelectable*>{});
            QCOMPARE(Selected(), bOpened ? QList<ISelectable*>{pMain} : qSelection);
        } else if (nSubType != -1) {
            QCOMPARE(qItems, qItemsBefore);
            QCOMPARE(Conditions(m_pSimulation, qZones[1]), QStringList{QString("0:%1").arg(nSubType)});
            QCOMPARE(Selected().size(), 1);
            QCOMPARE(Selected().first()->GetMask(), CZone::BCMask);
            QCOMPARE(qClicks.m_qSeen, Selected());
        } else {
            // An envelope over the selected zone, opened.
            QCOMPARE(qItems, qItemsBefore);
            QCOMPARE(Selected().size(), 1);
            QCOMPARE(Selected().first()->GetMask(), CZone::EnvelopeMask);
            QCOMPARE(qClicks.m_qSeen, Selected());
        }

        m_pWindow->SlotUndo();
        Refresh();
        QCOMPARE(Contents(m_pSimulation), qBefore);
        QCOMPARE(dynamic_cast<CZone*>(m_pSimulation->FindItem(qZones[0], -1))->GetEnvelopeIds().size(), 0);
    }

    // Each condition command on the picked Imin face of a zone: the family
    // its name says, shown by that name in the condition dock and the item
    // panel, and the input file's line for that family. "Pressure Inlet"
    // (no such family in Kovra) makes nothing, records no step and says why
    // in the status bar and its status tip.
    void conditionCommandsByFamily_data()
    {
        QTest::addColumn<QString>("sAction");
        QTest::addColumn<int>("nFamily"); // -1: nothing is made
        QTest::addColumn<QString>("sLine"); // the zone's -bc line; empty: none
        QTest::newRow("wall") << "Wall" << 0 << "-bc Imin noslip";
        QTest::newRow("farfield") << "Farfield" << 1 << "-bc Imin riemann";
        QTest::newRow("symmetry") << "Symmetry" << 2 << "-bc Imin Symmetry";
        QTest::newRow("axis") << "Axis" << 3 << "-bc Imin Axis";
        QTest::newRow("intake") << "Intake" << 7 << "-bc Imin Intake";
        QTest::newRow("periodic") << "Periodic" << 4 << "-bc idim Periodic";
        QTest::newRow("emesh") << "Emesh" << 6 << "-bc Imin Emesh.J";
        QTest::newRow("omesh") << "Omesh" << 5 << "-bc idim Omesh";
        QTest::newRow("pressure inlet") << "Pressure Inlet" << -1 << "";
        QTest::newRow("none") << "None" << 8 << "";
    }
    void conditionCommandsByFamily()
    {
        QFETCH(QString, sAction);
        QFETCH(int, nFamily);
        QFETCH(QString, sLine);
        static const QStringList s_qNames{"Wall",  "Farfield", "Symmetry", "Axis", "Periodic",
                                          "Omesh", "Emesh",    "Intake",   "None"};
        CScriptedPrompt qPrompt;
        const QVector<qint64> qZones = AddZones("one.x", {IVector3D(3, 4, 2)});
        Select({Face(qZones[0], 0)});
        const int nUndo = m_pSimulation->GetUndoCount();
        QAction* pAction = Action(sAction);
        QVERIFY(pAction && pAction->isEnabled());
        pAction->trigger();

        auto* pZone = dynamic_cast<const CZone*>(m_pSimulation->FindItem(qZones[0], -1));
        QVERIFY(pZone);
        auto* pDock = m_pWindow->findChild<CBCDataDock*>();
        if (nFamily == -1) {
            QVERIFY(pZone->GetBCIds().isEmpty());
            QCOMPARE(m_pSimulation->GetUndoCount(), nUndo);
            // Told in a box that stays until the user closes it.
            QCOMPARE(qPrompt.m_qMessages, QStringList{"I:Pressure Inlet:" + pAction->statusTip()});
            QVERIFY2(pAction->statusTip().contains("no pressure-inlet boundary condition") &&
                         pAction->statusTip().contains("nothing was created"),
                     qPrintable(pAction->statusTip()));
            QVERIFY(!pDock || !pDock->isVisible() || pDock->GetChosen().isEmpty());
        } else {
            const QString sName = s_qNames.at(nFamily);
            QCOMPARE(Conditions(m_pSimulation, qZones[0]), QStringList{QString("0:%1").arg(nFamily)});
            QCOMPARE(m_pSimulation->GetUndoCount(), nUndo + 1);
            const QList<ISelectable*> qBC = pZone->GetBCSelectables(View(), pZone->GetBCIds().first());
            QCOMPARE(qBC.size(), 1);
            QVERIFY2(qBC.first()->GetColumnText(1).startsWith(sName + " @ "), qPrintable(qBC.first()->GetColumnText(1)));
            QVERIFY(qBC.first()->GetStatusbarString().startsWith("Boundary " + sName + " ["));
            QVERIFY(pDock);
            QTRY_VERIFY(pDock->isVisible());
            auto* pType = pDock->findChild<QComboBox*>("m_pTypeCB");
            QVERIFY(pType);
            QTRY_COMPARE(pType->currentText(), sName);
            // The item panel's row of the condition carries the name.
            QStringList qRows;
            for (QTreeWidget* pTree : m_pWindow->findChildren<QTreeWidget*>())
                for (QTreeWidgetItemIterator it(pTree); *it; ++it)
                    qRows << (*it)->text(1);
            QVERIFY2(!qRows.filter(QRegularExpression("^" + sName + " @ ")).isEmpty(), qPrintable(qRows.join('|')));
        }

        // The exported input file: one line of the family, none for "None".
        CKovraModule::SetSplitInputFile(false);
        qPrompt.m_qFiles << Path("case.inp");
        Module()->GetExportActions().value(1)->trigger();
        CKovraModule::SetSplitInputFile(true);
        QFile qFile(Path("case.inp"));
        QVERIFY2(qFile.open(QIODevice::ReadOnly), qPrintable(qPrompt.m_qMessages.join('\n')));
        QStringList qBCLines;
        for (const QByteArray& q : qFile.readAll().split('\n'))
            if (q.startsWith("-bc "))
                qBCLines << QString::fromLatin1(q);
        QCOMPARE(qBCLines, sLine.isEmpty() ? QStringList() : QStringList{sLine});
    }

    // The condition command reached from any other action, or called
    // directly, changes nothing and records no undo step.
    void conditionCommandFromOtherActions()
    {
        const QVector<qint64> qZones = AddZones("one.x", {IVector3D(3, 3, 2)});
        Select({Face(qZones[0], 1)});
        QAction qForeign("Wall", nullptr);
        QObject::connect(&qForeign, &QAction::triggered, Module(), &CKovraModule::SlotCreateBC);
        qForeign.trigger();
        QObject::connect(Action("Region"), &QAction::triggered, Module(), &CKovraModule::SlotCreateBC);
        Action("Region")->trigger();
        QObject::disconnect(Action("Region"), &QAction::triggered, Module(), &CKovraModule::SlotCreateBC);
        Module()->SlotCreateBC();
        QVERIFY(Conditions(m_pSimulation, qZones[0]).isEmpty());
        // The region phantom the action made is its only step.
        QCOMPARE(m_pSimulation->GetUndoCount(), 1);
        QCOMPARE(m_pSimulation->GetItems(3).size(), 1);
    }

    // Surfaces, modify and the coordinate surface through their actions.
    // New surfaces are one undo step: the snapshots carry the view state.
    void surfaceAndModify()
    {
        const QVector<qint64> qZones = AddZones("two.x", {IVector3D(3, 3, 2), IVector3D(4, 3, 2)});
        Select({Main(qZones[0]), Face(qZones[1], 3)});
        const int nUndo = m_pSimulation->GetUndoCount();
        Action("Surface")->trigger();
        QCOMPARE(m_pSimulation->GetUndoCount(), nUndo + 1);
        const QList<ISelectable*> qSurfaces = Selected();
        QCOMPARE(qSurfaces.size(), 2);
        for (ISelectable* p : qSurfaces) {
            QCOMPARE(p->GetMask(), CZone::SurfaceMask);
            QCOMPARE(p->GetDisplayType(), 1);
        }
        QCOMPARE(qSurfaces[1]->GetParent(), Main(qZones[1]));

        // Modify opens the dock of a compatible selection, without a step.
        Select({Main(qZones[0]), Main(qZones[1])});
        QSignalSpy qModify(Selectables(),
                           qOverload<QVector<ISelectable*>>(&CSelectableManager::SignalSelectableDoubleClicked));
        Action("Modify")->trigger();
        QCOMPARE(qModify.size(), 1);
        QVERIFY(!m_pSimulation->IsActionOpen());

        Action("Coordinate Surface")->trigger();
        QVERIFY(!m_pSimulation->IsActionOpen());
        QCOMPARE(Selected().size(), 1);
        QCOMPARE(Selected().first()->GetMask(), qint64(2));
    }

    // Export: no zone selected writes every zone, in order, with the
    // coordinates the fixture wrote; a selected zone alone; a name without a
    // suffix gets ".x", ".xyz" stays.
    void exportGrids()
    {
        CScriptedPrompt qPrompt;
        const QVector<IVector3D> qDimensions{IVector3D(3, 4, 2), IVector3D(2, 3, 3)};
        const QVector<qint64> qZones = AddZones("source.x", qDimensions);
        Select({Face(qZones[0], 0)});
        qPrompt.m_qFiles << Path("all");
        ExportPlot3D()->trigger();
        QVERIFY2(qPrompt.m_qMessages.filter(QRegularExpression("^[CWI]:")).isEmpty(),
                 qPrintable(qPrompt.m_qMessages.join('\n')));
        QVERIFY(qPrompt.m_qMessages.first().startsWith("S:Select grid file:"));
        QVERIFY(!QFile::exists(Path("all")));
        QVector<SReadBlock> qRead = ReadFramedDoubleGrid(Path("all.x"));
        QCOMPARE(qRead.size(), 2);
        for (int n = 0; n < 2; ++n) {
            QCOMPARE(qRead[n].nDimensions, qDimensions[n]);
            QCOMPARE(qRead[n].qValues, FixtureValues(n, qDimensions[n]));
        }
        QCOMPARE(m_pSimulation->GetUndoCount(), 0);

        Select({Main(qZones[1])});
        qPrompt.m_qFiles << Path("second.xyz");
        ExportPlot3D()->trigger();
        QVERIFY(!QFile::exists(Path("second.xyz.x")));
        qRead = ReadFramedDoubleGrid(Path("second.xyz"));
        QCOMPARE(qRead.size(), 1);
        QCOMPARE(qRead[0].qValues, FixtureValues(1, qDimensions[1]));
    }

    // A file that cannot be written is reported, naming it; a cancelled
    // dialog and a simulation without zones say nothing.
    void exportFailureIsReported()
    {
        CScriptedPrompt qPrompt;
        ExportPlot3D()->trigger();
        QVERIFY(qPrompt.m_qMessages.isEmpty());

        AddZones("source.x", {IVector3D(3, 3, 2)});
        ExportPlot3D()->trigger();
        QCOMPARE(qPrompt.m_qMessages.size(), 1);
        QVERIFY(qPrompt.m_qMessages.first().startsWith("S:"));

        QFile qPlain(Path("plain"));
        QVERIFY(qPlain.open(QIODevice::WriteOnly));
        qPlain.close();
        const QString sTarget = Path("plain/grid.x");
        qPrompt.m_qMessages.clear();
        qPrompt.m_qFiles << sTarget;
        ExportPlot3D()->trigger();
        // The writer's reason follows the file name.
        const QStringList qErrors = qPrompt.m_qMessages.filter("C:");
        QCOMPARE(qErrors.size(), 1);
        QVERIFY2(qErrors.first().startsWith("C:Export Plot3D:Failed to write the grid file " + sTarget + ".\nGrid export: "),
                 qPrintable(qErrors.first()));
        QVERIFY(!QFile::exists(sTarget));
    }

    // A phantom dock open on one Kovra simulation stays open while another
    // Kovra simulation's tab is shown, empty and disabled, and shows the
    // remembered phantom again on the way back.
    void phantomDockAcrossTabs_data()
    {
        QTest::addColumn<QString>("sAction");
        QTest::newRow("region") << "Region";
        QTest::newRow("cylinder") << "Cylinder";
    }
    void phantomDockAcrossTabs()
    {
        QFETCH(QString, sAction);
        Action(sAction)->trigger();
        const QVector<qint64> qPhantoms = m_pSimulation->GetItemIds(3);
        QCOMPARE(qPhantoms.size(), 1);
        QDockWidget* pDock = nullptr;
        for (auto* p : m_pWindow->findChildren<CItemDataDock*>())
            if (p->isVisible() && p->GetSimulationId() == m_nSimulation && p->GetItemIds() == qPhantoms)
                pDock = p;
        QVERIFY(pDock);
        auto* pItemDock = static_cast<CItemDataDock*>(pDock);
        const QString sName = m_pSimulation->FindItem(qPhantoms.first(), -1)->GetText(0);
        auto* pNameEdit = pDock->findChild<QLineEdit*>("m_pNameE");
        QVERIFY(pNameEdit);
        QCOMPARE(pNameEdit->text(), sName);
        // Renamed in the dock, the title follows.
        pNameEdit->setText("Reg");
        emit pNameEdit->editingFinished();
        QCOMPARE(pDock->windowTitle(),
                 QString("Phantom: %1").arg(m_pSimulation->FindItem(qPhantoms.first(), -1)->GetDisplayText()));
        QVERIFY(pDock->windowTitle().contains("Reg"));

        QTabWidget* pTabs = m_pWindow->findChild<QTabWidget*>("m_pSimulationTabList");
        QVERIFY(pTabs);
        const int nFirstTab = pTabs->currentIndex();
        NewKovraAction()->trigger();
        const qint64 nSecond = m_pWindow->GetActiveSimulationId();
        QVERIFY(nSecond != m_nSimulation);
        QVERIFY(pTabs->currentIndex() != nFirstTab);
        QVERIFY(pDock->isVisible());
        QCOMPARE(pItemDock->GetItemIds(), QVector<qint64>());
        QVERIFY(pNameEdit->text().isEmpty());
        QVERIFY(!pNameEdit->isEnabled());
        // The title is not the other tab's phantom.
        QCOMPARE(pDock->windowTitle(), QString("Phantom: NONAME"));

        pTabs->setCurrentIndex(nFirstTab);
        QCOMPARE(m_pWindow->GetActiveSimulationId(), m_nSimulation);
        QVERIFY(pDock->isVisible());
        QCOMPARE(pItemDock->GetItemIds(), qPhantoms);
        QCOMPARE(pNameEdit->text(), QString("Reg"));
        QVERIFY(pNameEdit->isEnabled());
        QCOMPARE(pDock->windowTitle(),
                 QString("Phantom: %1").arg(m_pSimulation->FindItem(qPhantoms.first(), -1)->GetDisplayText()));
        CSimulationManager::Instance()->DiscardSimulation(nSecond);
    }

    // The fan dock's current point follows the user through the window's
    // dock refreshes (every redraw of the fan's views runs one): Up to 3
    // shows point 3 and a typed point moves point 3; "+" makes the new fifth
    // point current; saved and opened again, point 5 is reachable.
    void fanPointFollowsTheUser()
    {
        CScriptedPrompt qPrompt;
        Action("Fan")->trigger();
        const QVector<qint64> qFans = m_pSimulation->GetItemIds(3);
        QCOMPARE(qFans.size(), 1);
        auto* pDock = m_pWindow->findChild<CFanDataDock*>();
        QVERIFY(pDock && pDock->isVisible());
        auto* pFan = dynamic_cast<CFanPhantom*>(m_pSimulation->FindItem(qFans.first(), -1));
        QVERIFY(pFan);
        QCOMPARE(pFan->GetPointCount(), qint64(4));
        auto* pNumber = pDock->findChild<QSpinBox*>("m_pPointSB");
        auto* pPoint = pDock->findChild<QLineEdit*>("m_pXYZE");
        QVERIFY(pNumber && pPoint);
        int nRefreshes = 0;
        const QMetaObject::Connection qCount =
            connect(m_pWindow.get(), &CMainWindow::SignalRefreshDockWidgets, this, [&nRefreshes] { ++nRefreshes; });

        pNumber->setFocus();
        QTest::keyClick(pNumber, Qt::Key_Up);
        QTest::keyClick(pNumber, Qt::Key_Up);
        QVERIFY(nRefreshes > 0);
        QCOMPARE(pNumber->value(), 3);
        QCOMPARE(pPoint->text(), CPhantomDataDock::PointText(pFan->GetPoint(2)));
        QCOMPARE(pDock->GetMarker()->GetPosition(), pFan->GetPoint(2));

        // A typed point, in the fan's plane, lands on point 3 only.
        const QVector<DVector3D> qBefore = pFan->GetPoints();
        pPoint->setFocus();
        pPoint->selectAll();
        QTest::keyClicks(pPoint, "1.5 2 0");
        QTest::keyClick(pPoint, Qt::Key_Return);
        QCOMPARE(pFan->GetPoint(2), DVector3D(1.5, 2, 0));
        for (int i : {0, 1, 3})
            QCOMPARE(pFan->GetPoint(i), qBefore[i]);
        QCOMPARE(pNumber->value(), 3);
        QCOMPARE(pPoint->text(), QString("1.5 2 0"));

        // Typing a number shows that point.
        pNumber->setFocus();
        pNumber->selectAll();
        QTest::keyClicks(pNumber, "2");
        QCOMPARE(pNumber->value(), 2);
        QCOMPARE(pPoint->text(), CPhantomDataDock::PointText(pFan->GetPoint(1)));

        pDock->findChild<QPushButton*>("m_pPointAddB")->click();
        QCOMPARE(pFan->GetPointCount(), qint64(5));
        QCOMPARE(pNumber->maximum(), 5);
        QCOMPARE(pNumber->value(), 5);
        QCOMPARE(pFan->GetPoint(4), pFan->GetPoint(3));
        QCOMPARE(pPoint->text(), CPhantomDataDock::PointText(pFan->GetPoint(4)));
        // "-" removes the current point and shows the one before it.
        pNumber->setValue(3);
        const DVector3D dSecond = pFan->GetPoint(1);
        pDock->findChild<QPushButton*>("m_pPointRemoveB")->click();
        QCOMPARE(pFan->GetPointCount(), qint64(4));
        QCOMPARE(pNumber->value(), 2);
        QCOMPARE(pPoint->text(), CPhantomDataDock::PointText(dSecond));
        pDock->findChild<QPushButton*>("m_pPointAddB")->click();
        QCOMPARE(pNumber->value(), 5);
        disconnect(qCount);
        const QVector<DVector3D> qSaved = pFan->GetPoints();

        qPrompt.m_qFiles << Path("fan.orvik");
        m_pWindow->GetAction("Save As...")->trigger();
        QVERIFY(QFile::exists(Path("fan.orvik")));
        CSimulationManager::Instance()->DiscardSimulation(m_nSimulation);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        qPrompt.m_qFiles << Path("fan.orvik");
        m_pWindow->GetAction("Open...")->trigger();
        m_nSimulation = m_pWindow->GetActiveSimulationId();
        Refresh();
        QVERIFY(m_pSimulation);
        const QVector<qint64> qOpened = m_pSimulation->GetItemIds(3);
        QCOMPARE(qOpened.size(), 1);
        pFan = dynamic_cast<CFanPhantom*>(m_pSimulation->FindItem(qOpened.first(), -1));
        QVERIFY(pFan);
        QCOMPARE(pFan->GetPoints(), qSaved);
        Main(qOpened.first())->NotifyDoubleClicked();
        QVERIFY(pDock->isVisible());
        QCOMPARE(pNumber->value(), 1);
        QCOMPARE(pNumber->maximum(), 5);
        pNumber->setFocus();
        pNumber->selectAll();
        QTest::keyClicks(pNumber, "5");
        QCOMPARE(pNumber->value(), 5);
        QCOMPARE(pPoint->text(), CPhantomDataDock::PointText(qSaved[4]));
        QCOMPARE(pDock->GetMarker()->GetPosition(), qSaved[4]);
    }
};

int main(int argc, char** argv)
{
    return RunStartupGlTest<TestKovraModuleCreate>(argc, argv);
}

#include "tst_kovramodulecreate.moc"

// The Kovra phantoms: their blocks of the input file byte for byte, their
// shape frames checked by independent arithmetic, the setters' checks and
// defaults, placed and stored points under a placement, storage with its
// refusals, the bookkeeping of deleted and renumbered subjects, and the
// phantom selectables in two views.
#include "modules/kovra/simulation/kovrahelptexts.h"
#include "modules/kovra/phantoms/phantom.h"
#include "modules/kovra/phantoms/phantomselectable.h"
#include "modules/kovra/phantoms/phantomstore.h"
#include "render/drawable/phantomdrawable.h"
#include "render/selectable/selectablemanager.h"
#include "render/selectable/selectableservices.h"
#include "support/kovrazoneworld.h"
#include "support/scriptedprompt.h"

#include <QDataStream>
#include <QTextStream>
#include <QtTest>

#include <cmath>
#include <functional>

// QFETCH and addColumn carry DVector3D through QVariant, as shapeFrames does, and that needs the
// type declared as a metatype. The macro specialises a Qt template, so it has to stay at global
// scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(DVector3D)

namespace {

// Hands a temporary stream to fWrite and returns what was written. The inner scope destroys the
// stream before the string is returned, so the result doesn't depend on text the stream might
// still hold.
QString WrittenBy(const std::function<void(QTextStream&)>& fWrite)
{
    QString sText;
    {
        QTextStream qStream(&sText);
        fWrite(qStream);
    }
    return sText;
}

// The block of one phantom as the export writes it, counter at 2001 unless
// the test set it already.
QString Block(CPhantom* pPhantom, QVector<qint64> qExcluded = QVector<qint64>())
{
    // The number in the header line comes from the simulation's counter for item type 3, so a test
    // that compares the header sets it with SetItemNumber(3, 2001) right before the call. The
    // excluded ids name items that must not appear as subjects.
    return WrittenBy([&](QTextStream& s) { pPhantom->WriteInput(s, qExcluded); });
}

// Creates an item of type 3 whose subtype is the shape, then looks it up by id to get the typed
// pointer. T and eShape must name the same shape: a mismatched dynamic_cast gives null, and the
// name is set through the pointer straight away.
template <typename T> T* AddPhantom(CKovraZoneWorld& qWorld, CPhantom::Shape_e eShape, const QString& sName,
                                    bool bSelectables = false)
{
    const qint64 nId = qWorld.m_pSimulation->CreateItem(3, eShape, bSelectables, -1, -1, 0);
    auto* p = dynamic_cast<T*>(qWorld.m_pSimulation->FindItem(nId, -1));
    p->SetText(0, sName);
    return p;
}

// The name set here is the one the expected cut.holes.in lines carry, so tests choose it to match
// their golden text.
CZone* AddNamedZone(CKovraZoneWorld& qWorld, const QString& sName, const IVector3D& n = IVector3D(5, 5, 5))
{
    CZone* pZone = qWorld.AddZone(n, QString(), 0, false);
    pZone->SetText(0, sName);
    return pZone;
}

// The tolerance is relative to b once b is longer than 1 and absolute below that, so pass the
// expected value as b. For b = (3.4, 19.7, 23.12), length about 30.6, the default allows a
// distance of about 3.1e-8; for b at the origin it allows 1e-9.
bool Near(const DVector3D& a, const DVector3D& b, double dTolerance = 1e-9)
{
    return (a - b).Length() <= dTolerance * std::max(1.0, b.Length());
}

// Setting m_dMatrix is a plain member write, so Refresh() has to follow it before the transform is
// used.
STransform MakeTransform(const DMatrix4x4& m)
{
    STransform t;
    t.m_dMatrix = m;
    t.Refresh();
    return t;
}

STransform Translation(const DVector3D& d)
{
    DMatrix4x4 m;
    m.Translate(d);
    return MakeTransform(m);
}

// Matches from the very first character, so leading tabs and spaces belong in sStart: "-chimera"
// doesn't find the indented "\t-chimera" lines. The lines come back in file order without their
// line breaks.
QStringList LinesStartingWith(const QString& sText, const QString& sStart)
{
    QStringList q;
    for (const QString& s : sText.split('\n'))
        if (s.startsWith(sStart))
            q << s;
    return q;
}

} // namespace

// Slots that need a simulation build their own local world, so none relies on items left by
// another. The prompt lives as long as the test object and gathers the messages that refused
// setters raise; init() empties it so that each slot starts with no messages.
class TestPhantom : public QObject
{
    Q_OBJECT

    CScriptedPrompt m_qPrompt;

private slots:
    void initTestCase() { LoadMulvComponents(); }
    void init() { m_qPrompt.m_qMessages.clear(); }
    // Runs after a slot has returned and its local world is gone. Objects released with
    // deleteLater() would otherwise wait for an event loop, so their deletion is forced here,
    // before the next slot starts.
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // The cylinder's twelve lines with a kill subject, a revive subject and
    // a pressure; the region's bound terms and its all-open line; the
    // initial-value line; the ellipsoid's and the fan's vertex lines.
    void goldenBlocks()
    {
        // The constructor argument is true in the slots that read selectables from the first and
        // second view, and false in those that only look at text, geometry or ids.
        CKovraZoneWorld qWorld(false);
        CKovraSimulation* pSimulation = qWorld.m_pSimulation;
        const CZone* pZ1 = AddNamedZone(qWorld, "Z1");
        const CZone* pZ2 = AddNamedZone(qWorld, "Z2");
        auto* pCylinder = AddPhantom<CCylinderPhantom>(qWorld, CPhantom::Cylinder, "C1");
        // The last argument picks the list: 0 holds the subjects of the kill line, 1 those of the
        // revive line. One of each makes the block contain both lines, each followed by its own
        // cut.holes.in line.
        AddPhantomSubject(pCylinder, pZ1->GetId(), 0);
        AddPhantomSubject(pCylinder, pZ2->GetId(), 1);
        // The third argument is the key's default, and 999999 marks a parameter as not set.
        // Because a pressure is stored, the block ends with a shape line and its -init line.
        pCylinder->SetDouble("Parameter.Pressure", 101325, 999999);
        pSimulation->SetItemNumber(3, 2001);
        QCOMPARE(Block(pCylinder),
                 QString("# Phantom: C1 (2001)\n"
                         "-vertex C1.c1 0 0 0\n"
                         "-vertex C1.c2 1 0 0\n"
                         "-phantom kill_C1 cylinder c1 C1.c1 c2 C1.c2 rmax1 0.5 rmax2 0.5 rmin1 0 rmin2 0\n"
                         "-chimera do.not.cut.holes.in all\n"
                         "\t-chimera cut.holes.in Z1\n"
                         "-phantom revive_C1 cylinder c1 C1.c1 c2 C1.c2 rmax1 0.5 rmax2 0.5 rmin1 0 rmin2 0\n"
                         "-revive\n"
                         "-chimera do.not.cut.holes.in all\n"
                         "\t-chimera cut.holes.in Z2\n"
                         "-shape shape_C1 cylinder c1 C1.c1 c2 C1.c2 rmax1 0.5 rmax2 0.5 rmin1 0 rmin2 0\n"
                         "-init p = 101325\n"));

        auto* pRegion = AddPhantom<CRegionPhantom>(qWorld, CPhantom::Region, "R");
        // Writing a block takes a number from the counter, so it is set back here for the region
        // to be 2001 as well.
        pSimulation->SetItemNumber(3, 2001);
        QCOMPARE(Block(pRegion), QString("# Phantom: R (2001)\n-phantom kill_R region inside\n"
                                         "-chimera do.not.cut.holes.in all\n"));
        // x has both bounds and gives "x > 0 x < 2". The start of y is 999999, which leaves that
        // side open, so only "y < 5" is written. In z the start 4 lies above the end 1, so the
        // bounds are written in exchanged order as "z > 1 z < 4".
        pRegion->SetStart(DVector3D(0, 999999, 4));
        pRegion->SetEnd(DVector3D(2, 5, 1));
        QCOMPARE(WrittenBy([&](QTextStream& s) { pRegion->WriteShapeCommands(s, 0); }),
                 QString("-phantom kill_R region x > 0 x < 2 y < 5 z > 1 z < 4 inside\n"));
        // The exchange is written only; the keys stay as stored.
        QCOMPARE(pRegion->GetEnd(), DVector3D(2, 5, 1));

        // Vx is written as u and Vz as w. Vy was never stored, so v is left out altogether instead
        // of appearing as 0, and the separator goes only between terms that are present.
        pRegion->SetDouble("Parameter.Vx", 120, 999999);
        pRegion->SetDouble("Parameter.Vz", -3.5, 999999);
        pRegion->SetDouble("Parameter.Temperature", 288.15, 999999);
        QCOMPARE(pRegion->GetInitialValueLine(), QString("-init u = 120, w = -3.5, T = 288.15"));

        auto* pEllipsoid = AddPhantom<CEllipsoidPhantom>(qWorld, CPhantom::Ellipsoid, "E");
        const QString sEllipsoid = WrittenBy([&](QTextStream& s) { pEllipsoid->WriteVertexCommands(s); });
        QCOMPARE(sEllipsoid.split('\n').value(0), QString("-vertex E.a1 0 0 0"));
        // Only the start of the third line is compared, because the coordinates of b are computed;
        // shapePoints checks them by distance. The two spaces after the name are part of the
        // expected text.
        QVERIFY2(sEllipsoid.split('\n').value(2).startsWith("-vertex E.b  "), qPrintable(sEllipsoid));
        QCOMPARE(WrittenBy([&](QTextStream& s) { pEllipsoid->WriteShapeCommands(s, 1); }),
                 QString("-phantom revive_E ellipsoid a1 E.a1 a2 E.a2 b E.b inside\n-revive\n"));

        auto* pFan = AddPhantom<CFanPhantom>(qWorld, CPhantom::Fan, "F");
        QCOMPARE(WrittenBy([&](QTextStream& s) { pFan->WriteVertexCommands(s); }),
                 QString("    -vertex F.p1 0 0 0\n    -vertex F.p2 1 0 0\n"
                         "    -vertex F.p3 1 1 0\n    -vertex F.p4 0 1 0\n"));
        // External swaps the closing word "inside" for "outside". The argument 2 of
        // WriteShapeCommands gives the shape_ line, where 0 gives kill_ and 1 gives revive_.
        pFan->SetBool("External", true, false);
        QCOMPARE(WrittenBy([&](QTextStream& s) { pFan->WriteShapeCommands(s, 2); }),
                 QString("-shape shape_F fan.cylinder np F.p1 np F.p2 np F.p3 np F.p4 span 1 outside\n"));
    }

    // A formation that phantoms cut or revive keeps its lines in every
    // phantom block: in one written before it, one inside its own block and
    // one inside a formation written after it (top-level phantoms come
    // before formations in the file). Having written the formation does not
    // make it a subject that the file leaves out.
    void formationSubjects()
    {
        CKovraZoneWorld qWorld(false);
        CKovraSimulation* pSimulation = qWorld.m_pSimulation;
        // Creates an item of type 4 and names it. The name is what both the "-formation new" line
        // and the cut.holes.in lines show.
        const auto fnFormation = [&](const QString& sName) {
            CItem* p = pSimulation->FindItem(pSimulation->CreateItem(4, 0, false, -1, -1, 0), -1);
            p->SetText(0, sName);
            return p;
        };
        auto* pBefore = AddPhantom<CRegionPhantom>(qWorld, CPhantom::Region, "P1");
        CItem* pFormation = fnFormation("F");
        CItem* pLater = fnFormation("G");
        auto* pAfter = AddPhantom<CRegionPhantom>(qWorld, CPhantom::Region, "P2");
        auto* pInside = AddPhantom<CRegionPhantom>(qWorld, CPhantom::Region, "P3");
        // P3 moves into F and P2 into G, while P1 stays at the top level. That puts one phantom
        // before F, one within it and one after it in the file, though P2 was created before P3.
        pFormation->AddChild(pInside->GetId(), false);
        pLater->AddChild(pAfter->GetId(), false);
        const qint64 nFormation = pFormation->GetId();
        AddPhantomSubject(pBefore, nFormation, 0);
        AddPhantomSubject(pAfter, nFormation, 1);
        AddPhantomSubject(pInside, nFormation, 0);

        const QString sPath = qWorld.File("formation.inp");
        QVERIFY(pSimulation->ExportInputFile(sPath, 1, {}, true, false));
        QFile qFile(sPath + "_geometry");
        QVERIFY(qFile.open(QIODevice::ReadOnly));
        const QString sFile = QString::fromUtf8(qFile.readAll());
        const QString sCut = "-chimera do.not.cut.holes.in all\n\t-chimera cut.holes.in F\n";
        // Numbers follow the order of writing, not of creation: P1 gets 2001, P3 inside F gets
        // 2002, and P2 inside the later G gets 2003. All three blocks must name F, whether its own
        // block is still to come, open or closed.
        const QString sExpected = "# Phantom: P1 (2001)\n-phantom kill_P1 region inside\n" + sCut + "\n" +
                                  "-formation new F\n"
                                  "# Phantom: P3 (2002)\n-phantom kill_P3 region inside\n" + sCut + "\n" +
                                  "-formation clear\n\n"
                                  "-formation new G\n"
                                  "# Phantom: P2 (2003)\n-phantom revive_P2 region inside\n-revive\n" + sCut + "\n" +
                                  "-formation clear\n\n";
        QVERIFY2(sFile.contains(sExpected), qPrintable(sFile));
        // Being named as a subject must not cause F to be written again, so its opening line
        // appears exactly once.
        QCOMPARE(sFile.count("-formation new F"), 1);

        // Left out of a partial export, the formation is no subject anywhere.
        QVERIFY(pSimulation->ExportInputFile(sPath, 1, {nFormation}, true, false));
        // Closing and opening again puts the reader at the start of the newly exported file; the
        // first readAll() left it at the end of the old content.
        qFile.close();
        QVERIFY(qFile.open(QIODevice::ReadOnly));
        const QString sPartial = QString::fromUtf8(qFile.readAll());
        QVERIFY(!sPartial.contains("cut.holes.in F"));
        // With F excluded, its child P3 isn't written either, so P2 moves up from 2003 to 2002. F
        // was P2's only revive subject, so P2 falls back to the block of a phantom without
        // subjects: a kill line and no cut.holes.in line.
        QVERIFY(sPartial.contains("# Phantom: P2 (2002)\n-phantom kill_P2 region inside\n"
                                  "-chimera do.not.cut.holes.in all\n\n"));
    }

    // The cases of the common block, one row each.
    void blockCases()
    {
        CKovraZoneWorld qWorld(false);
        CKovraSimulation* pSimulation = qWorld.m_pSimulation;
        const CZone* pZone = AddNamedZone(qWorld, "Z", IVector3D(30, 2, 2));
        auto* pCropped = AddNamedZone(qWorld, "W", IVector3D(30, 2, 2));
        pCropped->SetBool("1D.EnableCropDirection1", false, true);
        pCropped->SetBool("1D.EnableCropDirection2", false, true);
        // Looks for a limit that cuts the zone into exactly three pieces instead of relying on a
        // fixed one. It tries 30, 32 and so on up to 80 and stops at the first that gives three;
        // if none does, the comparison after the loop ends the slot.
        for (qint64 nLimit = 30; nLimit <= 80 && pCropped->GetCropCount() != 3; nLimit += 2)
            pCropped->ComputeCropPieces(nLimit);
        QCOMPARE(pCropped->GetCropCount(), qint64(3));
        CKovraItem* pBody = qWorld.AddItem(1);
        pBody->SetText(0, "B");
        auto* p = AddPhantom<CRegionPhantom>(qWorld, CPhantom::Region, "R");
        const QString sKill = "-phantom kill_R region inside\n";
        const QString sHead = "# Phantom: R (2001)\n";
        const QString sNoHoles = "-chimera do.not.cut.holes.in all\n";

        // fSetup stores a row's subjects and parameters just before its block is written, and the
        // expected text is the whole block, header included. Most setups capture locals by
        // reference, so the table must not outlive this slot.
        struct SCase
        {
            const char* szName;
            std::function<void()> fSetup;
            QVector<qint64> qExcluded;
            QString sExpected;
        };
        const qint64 nZone = pZone->GetId();
        // The setups run in the loop below, not while the table is built. In the 999999 row the
        // default passed is 0, so the value really is stored and the writer itself must take it as
        // not set. Id 777 stands for a subject that no item answers to, and it gives no line.
        const QVector<SCase> qCases = {
            {"no subjects, no values", [] {}, {}, sHead + sKill + sNoHoles},
            {"all subjects excluded", [&] { AddPhantomSubject(p, nZone, 0); }, {nZone}, sHead + sKill + sNoHoles},
            {"revive only", [&] { AddPhantomSubject(p, nZone, 1); }, {},
             sHead + "-phantom revive_R region inside\n-revive\n" + sNoHoles + "\t-chimera cut.holes.in Z\n"},
            {"gas fraction without gas", [&] { p->SetDouble("Parameter.GasFraction", 0.3, 999999); }, {},
             sHead + sKill + sNoHoles},
            {"gas fraction with gas",
             [&] {
                 // The gas fraction counts as an initial value only while Flow.SolveGas is on. A
                 // phantom with a value but no subject then writes just its shape and -init lines,
                 // and the kill line that stands in for an empty phantom disappears.
                 p->SetDouble("Parameter.GasFraction", 0.3, 999999);
                 pSimulation->GetSolver().WriteBool("Flow.SolveGas", true);
             },
             {}, sHead + "-shape shape_R region inside\n-init pg = 0.3\n"},
            {"pressure 999999 is not set", [&] { p->SetDouble("Parameter.Pressure", 999999, 0); }, {},
             sHead + sKill + sNoHoles},
            {"zone with three crops and a body",
             [&] {
                 // A cropped zone is written as its pieces, one cut.holes.in line for each of
                 // W_Crop1 to W_Crop3 and none for W itself. The body isn't cropped and keeps its
                 // plain name.
                 AddPhantomSubject(p, pCropped->GetId(), 0);
                 AddPhantomSubject(p, pBody->GetId(), 0);
             },
             {},
             sHead + sKill + sNoHoles +
                 "\t-chimera cut.holes.in W_Crop1\n\t-chimera cut.holes.in W_Crop2\n"
                 "\t-chimera cut.holes.in W_Crop3\n\t-chimera cut.holes.in B\n"},
            {"subject of a deleted item", [&] { AddPhantomSubject(p, 777, 0); }, {}, sHead + sKill + sNoHoles},
        };
        for (const SCase& c : qCases) {
            // The rows share one phantom and one solver, so subjects, parameters and the gas flag
            // are cleared before each setup. Clearing after the setup would wipe the row's own
            // values, and skipping it would let the gas row affect the ones behind it.
            p->RemovePack("Subject");
            p->RemovePack("Parameter");
            pSimulation->GetSolver().WriteBool("Flow.SolveGas", false);
            c.fSetup();
            pSimulation->SetItemNumber(3, 2001);
            QCOMPARE(Block(p, c.qExcluded), c.sExpected);
            // QCOMPARE leaves the slot at the first mismatch without knowing the row, so the last
            // name printed is the row before the failing one.
            qInfo() << c.szName << "passed";
        }

        // Two phantoms in one file, then the next file.
        p->RemovePack("Subject");
        // Removes what the last row left behind, so that the two phantoms in the exported file
        // start without subjects and values.
        p->RemovePack("Parameter");
        auto* pSecond = AddPhantom<CRegionPhantom>(qWorld, CPhantom::Region, "S");
        const QString sPath = qWorld.File("case.inp");
        QVERIFY(pSimulation->ExportInputFile(sPath, 1, {}, true, false));
        QFile qFile(sPath + "_geometry");
        QVERIFY(qFile.open(QIODevice::ReadOnly));
        const QString sFile = QString::fromUtf8(qFile.readAll());
        QCOMPARE(LinesStartingWith(sFile, "# Phantom:"), QStringList({"# Phantom: R (2001)", "# Phantom: S (2002)"}));
        // Moves the counter far away before the second export. The file still starts at 2001,
        // which shows that an export sets its own starting number and doesn't carry on from the
        // last one.
        pSimulation->SetItemNumber(3, 5000);
        QVERIFY(pSimulation->ExportInputFile(sPath, 1, {}, true, false));
        qFile.close();
        QVERIFY(qFile.open(QIODevice::ReadOnly));
        QCOMPARE(LinesStartingWith(QString::fromUtf8(qFile.readAll()), "# Phantom:").value(0),
                 QString("# Phantom: R (2001)"));
        Q_UNUSED(pSecond);
    }

    // A non-convex fan is written per triangle; a convex one and a triangle
    // take the common block; triangles against the outline's orientation
    // get a negative span.
    void fanTriangles()
    {
        CKovraZoneWorld qWorld(false);
        CKovraSimulation* pSimulation = qWorld.m_pSimulation;
        auto* pFan = AddPhantom<CFanPhantom>(qWorld, CPhantom::Fan, "N");
        // p4 at (1, 1.5) is pushed inward between p3 and p5, which makes the outline non-convex.
        // Five points give three triangles, with areas 2, 0.5 and 1, together the 3.5 of the whole
        // outline.
        pFan->SetPoints({DVector3D(0, 0, 0), DVector3D(2, 0, 0), DVector3D(2, 2, 0), DVector3D(1, 1.5, 0),
                         DVector3D(0, 2, 0)});
        pFan->SetDouble("Parameter.Vx", 10, 999999);
        pSimulation->SetItemNumber(3, 2001);
        // The five vertices are written once and shared by the triangles, while the -init line is
        // repeated for each, since every triangle is a shape of its own. There is no subject, so
        // no kill line appears.
        QCOMPARE(Block(pFan),
                 QString("# Phantom: N (2001)\n"
                         "    -vertex N.p1 0 0 0\n"
                         "    -vertex N.p2 2 0 0\n"
                         "    -vertex N.p3 2 2 0\n"
                         "    -vertex N.p4 1 1.5 0\n"
                         "    -vertex N.p5 0 2 0\n"
                         "-shape shape_N_Triangle1 fan.cylinder np N.p5 np N.p1 np N.p2 span 1 inside\n"
                         "-init u = 10\n"
                         "-shape shape_N_Triangle2 fan.cylinder np N.p4 np N.p5 np N.p2 span 1 inside\n"
                         "-init u = 10\n"
                         "-shape shape_N_Triangle3 fan.cylinder np N.p2 np N.p3 np N.p4 span 1 inside\n"
                         "-init u = 10\n"));

        // An L of six points with a kill subject, as given and started at
        // the corner after its reflex one.
        const CZone* pZone = AddNamedZone(qWorld, "Z");
        const QVector<DVector3D> qL{DVector3D(0, 0, 0), DVector3D(2, 0, 0), DVector3D(2, 1, 0),
                                    DVector3D(1, 1, 0), DVector3D(1, 2, 0), DVector3D(0, 2, 0)};
        auto* pL = AddPhantom<CFanPhantom>(qWorld, CPhantom::Fan, "L");
        AddPhantomSubject(pL, pZone->GetId(), 0);
        // Start 0 begins (0,0), (2,0), (2,1), which turns left with a cross product of 2. Start 2
        // begins (2,1), (1,1), (1,2), which turns right with -1, although the outline runs the
        // same way round. The span expected below changes sign with it, from 1 to -1.
        for (int nStart : {0, 2}) {
            QVector<DVector3D> qPoints;
            for (int i = 0; i < 6; ++i)
                qPoints << qL[(nStart + i) % 6];
            pL->SetPoints(qPoints);
            pSimulation->SetItemNumber(3, 2001);
            const QString sL = Block(pL);
            const QStringList qKills = LinesStartingWith(sL, "-phantom kill_L_Triangle");
            // Six points give 6 - 2 = 4 triangles. The kill line and its cut.holes.in line are
            // repeated for each of them, but the six vertices are still written once.
            QCOMPARE(qKills.size(), 4);
            QCOMPARE(LinesStartingWith(sL, "\t-chimera cut.holes.in Z").size(), 4);
            QCOMPARE(LinesStartingWith(sL, "    -vertex").size(), 6);
            for (int t = 0; t < 4; ++t) {
                QVERIFY(qKills[t].startsWith(QString("-phantom kill_L_Triangle%1 fan.cylinder").arg(t + 1)));
                QVERIFY2(qKills[t].endsWith(nStart == 0 ? " span 1 inside" : " span -1 inside"), qPrintable(sL));
            }
        }

        // A triangle and a convex quadrilateral: one whole-outline line.
        for (int nCount : {3, 4}) {
            // mid(0, 3) keeps the first three corners, a triangle; mid(0, 4) keeps the whole
            // square.
            pL->SetPoints(QVector<DVector3D>({DVector3D(0, 0, 0), DVector3D(3, 0, 0), DVector3D(3, 3, 0),
                                              DVector3D(0, 3, 0)})
                              .mid(0, nCount));
            const QString s = Block(pL);
            // The trailing space matters: "kill_L " matches only the line for the whole outline,
            // while "kill_L_" matches the numbered triangle lines.
            QCOMPARE(LinesStartingWith(s, "-phantom kill_L ").size(), 1);
            QCOMPARE(LinesStartingWith(s, "-phantom kill_L_").size(), 0);
        }
    }

    // The shape frame maps the local origin to the first end and (|e|, 0, 0)
    // to the second, for the cylinder and the ellipsoid, whatever the axis.
    void shapeFrames_data()
    {
        QTest::addColumn<DVector3D>("first");
        QTest::addColumn<DVector3D>("second");
        // The rows along the axes cover directions parallel and opposite to the local x axis,
        // where a cross product with that axis is zero and gives no axis to turn about. The last
        // row has no direction at all.
        QTest::newRow("default") << DVector3D(0, 0, 0) << DVector3D(1, 0, 0);
        QTest::newRow("along -x") << DVector3D(1, 2, 3) << DVector3D(-4, 2, 3);
        QTest::newRow("along y") << DVector3D(1, 2, 3) << DVector3D(1, 7, 3);
        QTest::newRow("along -y") << DVector3D(0, 0, 0) << DVector3D(0, -2, 0);
        QTest::newRow("along z") << DVector3D(-1, 0, 2) << DVector3D(-1, 0, 9);
        QTest::newRow("along -z") << DVector3D(0, 0, 0) << DVector3D(0, 0, -3);
        QTest::newRow("oblique") << DVector3D(0.5, -1, 2) << DVector3D(3.4, 19.7, 23.12);
        QTest::newRow("P0 = P1") << DVector3D(2, 3, 4) << DVector3D(2, 3, 4);
    }
    void shapeFrames()
    {
        QFETCH(DVector3D, first);
        QFETCH(DVector3D, second);
        CKovraZoneWorld qWorld(false);
        auto* pCylinder = AddPhantom<CCylinderPhantom>(qWorld, CPhantom::Cylinder, "C");
        auto* pEllipsoid = AddPhantom<CEllipsoidPhantom>(qWorld, CPhantom::Ellipsoid, "E");
        pCylinder->SetP0(first);
        pCylinder->SetP1(second);
        pEllipsoid->SetA1(first);
        pEllipsoid->SetA2(second);
        // The length is worked out from the coordinates here instead of being asked from the
        // phantoms, so a wrong span can't confirm itself.
        const double dLength = std::sqrt((second.x - first.x) * (second.x - first.x) +
                                         (second.y - first.y) * (second.y - first.y) +
                                         (second.z - first.z) * (second.z - first.z));
        QCOMPARE(pCylinder->GetSpan(), dLength);
        // The casts to the base class give both list entries the same type, which the braced list
        // needs for its element type to be deduced.
        for (CPhantom* p : {static_cast<CPhantom*>(pCylinder), static_cast<CPhantom*>(pEllipsoid)}) {
            const DMatrix4x4 m = p->GetGridTransform();
            QVERIFY(Near(m.Map(DVector3D(0, 0, 0)), first));
            QVERIFY(Near(m.Map(DVector3D(dLength, 0, 0)), second));
        }
        // With both ends at (2, 3, 4) the frame must be a pure shift, so (5, 6, 7) goes to (7, 9,
        // 11). The fallback -1 tells a stored span of 0 from a missing key.
        if (dLength == 0.0) {
            QCOMPARE(pCylinder->GetGridTransform().Map(DVector3D(5, 6, 7)), DVector3D(7, 9, 11));
            QCOMPARE(pCylinder->GetDouble("Span", -1), 0.0);
        }
    }

    // The ellipse's roll turns about the coordinate x axis; the ellipsoid's
    // b point sits on the axis midpoint when the axis is parallel to the
    // fixed vector; flattening moves the fourth fan point onto the plane.
    void shapePoints()
    {
        CKovraZoneWorld qWorld(false);
        auto* pEllipse = AddPhantom<CEllipsePhantom>(qWorld, CPhantom::Ellipse, "E");
        pEllipse->SetAngleDeg(90);
        // Rx(-90 degrees) carries (0, 1, 0) to (0, 0, -1).
        QVERIFY(Near(pEllipse->GetGridTransform().Map(DVector3D(0, 1, 0)), DVector3D(0, 0, -1)));
        // The default semi-axis B is 0.25 along the local y axis, starting from the first end at
        // the origin, so the roll takes b to (0, 0, -0.25).
        QVERIFY(Near(pEllipse->GetPointB(), DVector3D(0, 0, -0.25)));

        auto* pEllipsoid = AddPhantom<CEllipsoidPhantom>(qWorld, CPhantom::Ellipsoid, "D");
        // The first end is still the default origin, so doubling the vector puts the axis midpoint
        // exactly at (3.4, 19.7, 23.12). No perpendicular can be formed there, and b must fall on
        // the midpoint instead of becoming undefined.
        pEllipsoid->SetA2(DVector3D(3.4, 19.7, 23.12) * 2.0);
        QVERIFY(Near(pEllipsoid->GetPointB(), DVector3D(3.4, 19.7, 23.12)));
        pEllipsoid->SetA1(DVector3D(0, 0, 0));
        pEllipsoid->SetA2(DVector3D(0, 0, 2));
        // The axis runs from z = 0 to z = 2, so b is measured from the midpoint (0, 0, 1). Only
        // its distance, the default 0.25, is checked; its direction is left open.
        QCOMPARE((pEllipsoid->GetPointB() - DVector3D(0, 0, 1)).Length(), 0.25);

        auto* pFan = AddPhantom<CFanPhantom>(qWorld, CPhantom::Fan, "F");
        // The first three points span the plane z = 0, so the fourth goes from (2, 2, 1) to (2, 2,
        // 0). With three points, as in the next call, the points define the plane themselves and
        // none is moved.
        pFan->SetPoints({DVector3D(0, 0, 0), DVector3D(1, 0, 0), DVector3D(0, 1, 0), DVector3D(2, 2, 1)});
        QCOMPARE(pFan->GetPoint(3), DVector3D(2, 2, 0));
        pFan->SetPoints({DVector3D(0, 0, 1), DVector3D(1, 0, 0), DVector3D(0, 1, 0)});
        QCOMPARE(pFan->GetPoint(0), DVector3D(0, 0, 1));
        // An empty list is kept as a count of 0 and doesn't bring back the four default points.
        pFan->SetPoints({});
        QCOMPARE(pFan->GetPointCount(), qint64(0));
        QVERIFY(pFan->GetPoints().isEmpty());
    }

    // SetR0 with its checks and messages; the fuzzy no-change; the other
    // limits; storing a default removes the key.
    void setters()
    {
        CKovraZoneWorld qWorld(true);
        auto* pCylinder = AddPhantom<CCylinderPhantom>(qWorld, CPhantom::Cylinder, "C", true);
        auto* pSelectable = dynamic_cast<CCylinderSelectable*>(pCylinder->GetMainSelectable(CKovraZoneWorld::FirstView));
        QVERIFY(pSelectable);
        // qStored is what GetR0() must return after the call, as inner and outer radius. The rows
        // run in order on one cylinder: a refused row keeps the (0, 0) stored by the second row,
        // and the last row leaves (0.1, 0.7) for the checks after the loop.
        struct SR0Case
        {
            bool bMessage;
            double dInner, dOuter;
            bool bResult;
            QString sMessage;
            QPointF qStored;
        };
        const QString sNegative = "C:Input Error:Cylinder radius must be positive";
        const QString sOrder = "C:Input Error:Inner radius must be smaller or equal to outer radius";
        // Equal radii and a radius of 0 are accepted; a negative radius or an inner one above the
        // outer is refused. With bMessage false the refusal is the same but no message appears.
        const QVector<SR0Case> qCases = {
            {true, 0.2, 0.2, true, QString(), QPointF(0.2, 0.2)},
            {true, 0, 0, true, QString(), QPointF(0, 0)},
            {true, -0.1, 0.5, false, sNegative, QPointF(0, 0)},
            {true, 0.6, 0.5, false, sOrder, QPointF(0, 0)},
            {false, -0.1, 0.5, false, QString(), QPointF(0, 0)},
            {false, 0.6, 0.5, false, QString(), QPointF(0, 0)},
            {true, 0.1, 0.7, true, QString(), QPointF(0.1, 0.7)},
        };
        for (const SR0Case& c : qCases) {
            m_qPrompt.m_qMessages.clear();
            QCOMPARE(pCylinder->SetR0(c.bMessage, c.dInner, c.dOuter), c.bResult);
            QCOMPARE(m_qPrompt.m_qMessages, c.sMessage.isEmpty() ? QStringList() : QStringList{c.sMessage});
            QCOMPARE(pCylinder->GetR0(), c.qStored);
        }
        CCylinderDrawable* pDrawable = pSelectable->GetShapeDrawable();
        // The accepted radius has reached the drawable without any update call in this slot, so
        // SetR0 passes it on itself.
        QCOMPARE(pDrawable->GetStartOuterRadius(), 0.7);
        // Within 1e-12 relative: true, and nothing is stored or handed on.
        QVERIFY(pCylinder->SetR0(true, 0.1 * (1 + 1e-13), 0.7 * (1 - 1e-13)));
        QCOMPARE(pCylinder->GetR0(), QPointF(0.1, 0.7));
        QVERIFY(pCylinder->SetR1(true, 0, 0.5));
        // (0, 0.5) is the default of R1, so storing it leaves no key behind. The fallback (-1,
        // -1), which no accepted pair can equal, shows that the key is absent.
        QCOMPARE(pCylinder->GetPointF("R1", QPointF(-1, -1)), QPointF(-1, -1));

        auto* pEllipse = AddPhantom<CEllipsePhantom>(qWorld, CPhantom::Ellipse, "E");
        m_qPrompt.m_qMessages.clear();
        // Both ends of the range [-360, 360] are allowed. 360.5 is refused and the angle stays at
        // 360, not cut back to a limit or wrapped round.
        pEllipse->SetAngleDeg(-360);
        pEllipse->SetAngleDeg(360);
        QCOMPARE(pEllipse->GetAngleDeg(), 360.0);
        pEllipse->SetAngleDeg(360.5);
        QCOMPARE(pEllipse->GetAngleDeg(), 360.0);
        pEllipse->SetB(0);
        QCOMPARE(pEllipse->GetB(), 0.0);
        pEllipse->SetB(-1);
        // A semi-axis of 0 is valid and brings both ends of the axis together, so A1 and A2 become
        // equal.
        pEllipse->SetSemiAxisA(0);
        QCOMPARE(pEllipse->GetA1(), pEllipse->GetA2());
        pEllipse->SetSemiAxisA(-2);
        // Exactly three messages: one for 360.5, one for B = -1 and one for the semi-axis -2. The
        // limits and the two zeros added none.
        QCOMPARE(m_qPrompt.m_qMessages,
                 QStringList({"C:Input Error:Ellipse angle outside range [-360, 360]",
                              "C:Input Error:Ellipse semi-axis must be positive",
                              "C:Input Error:Ellipse semi-axis must be positive"}));
        pEllipse->SetB(0.25);
        QCOMPARE(pEllipse->GetDouble("B", -1), -1.0);
        QCOMPARE(pEllipse->GetB(), 0.25);

        auto* pEllipsoid = AddPhantom<CEllipsoidPhantom>(qWorld, CPhantom::Ellipsoid, "D");
        pEllipsoid->SetA1(DVector3D(1, 1, 1));
        pEllipsoid->SetA2(DVector3D(1, 1, 1));
        // Both ends lie at (1, 1, 1), so the axis has no direction to stretch along. The x axis is
        // used instead, around the midpoint: 1 - 2 = -1 and 1 + 2 = 3.
        pEllipsoid->SetSemiAxisA(2);
        QCOMPARE(pEllipsoid->GetA1(), DVector3D(-1, 1, 1));
        QCOMPARE(pEllipsoid->GetA2(), DVector3D(3, 1, 1));
        m_qPrompt.m_qMessages.clear();
        pEllipsoid->SetB(-0.5);
        QCOMPARE(m_qPrompt.m_qMessages, QStringList({"C:Input Error:Ellipsoid semi-axis must be positive"}));

        auto* pFan = AddPhantom<CFanPhantom>(qWorld, CPhantom::Fan, "F");
        // The default fan has points 0 to 3, so index 4 is out of range and the swap changes
        // nothing. RemovePoint(7) below is ignored in the same way, while RemovePoint(4) takes
        // away the point just added.
        pFan->SwapPoints(0, 4);
        QCOMPARE(pFan->GetPoint(0), DVector3D(0, 0, 0));
        QCOMPARE(pFan->AddPoint(DVector3D(-1, 0.5, 0)), DVector3D(-1, 0.5, 0));
        QCOMPARE(pFan->GetPointCount(), qint64(5));
        pFan->RemovePoint(7);
        pFan->RemovePoint(4);
        QCOMPARE(pFan->GetPointCount(), qint64(4));
    }

    // Placement: composing, handedness, storage of the three matrices, and
    // edits under a placement that move only what was edited.
    void transforms()
    {
        CKovraZoneWorld qWorld(true);
        auto* pEllipse = AddPhantom<CEllipsePhantom>(qWorld, CPhantom::Ellipse, "E", true);
        DMatrix4x4 dTurn;
        dTurn.Rotate(DVector3D(0, 0, 1), 0.3);
        dTurn.Translate(DVector3D(1, 2, 3));
        const STransform t = MakeTransform(dTurn);
        pEllipse->SetTransform(t, true);
        // The flag true composes with the placement already there, so two calls give dTurn *
        // dTurn. With false the placement is replaced, which brings it back to a single dTurn.
        pEllipse->SetTransform(t, true);
        QCOMPARE(pEllipse->GetPlacementTransform().m_dMatrix, dTurn * dTurn);
        pEllipse->SetTransform(t, false);
        QCOMPARE(pEllipse->GetPlacementTransform().m_dMatrix, dTurn);
        // A point goes through the shape frame first and the placement second, so the order of
        // this product matters.
        QCOMPARE(pEllipse->GetGridTransform(), dTurn * pEllipse->GetShapeTransform().m_dMatrix);
        QVERIFY(pEllipse->KeepsOrientation());

        // Storage gives back the same three matrices.
        CEllipsePhantom qCopy;
        QByteArray qBytes = pEllipse->Serialize();
        QVERIFY(qCopy.Deserialize(qBytes, 1.0));
        QCOMPARE(qCopy.GetGridTransform(), pEllipse->GetGridTransform());
        QCOMPARE(qCopy.GetShapeTransform().m_dMatrix, pEllipse->GetShapeTransform().m_dMatrix);
        QCOMPARE(qCopy.GetPlacementTransform().m_dMatrix, dTurn);
        // The copy carries the phantom's ids; it must not take its selectables along.
        qCopy.SetSimulationId(-1);
        qCopy.SetId(-1);

        // A component edit under the placement moves only that component of
        // the placed point, and the other end stays where it was.
        const DVector3D dA2 = pEllipse->GetA2();
        const DVector3D dA1 = pEllipse->GetA1();
        pEllipse->SetA1Component(2, 10);
        QVERIFY(Near(pEllipse->GetA1(), DVector3D(dA1.x, dA1.y, 10)));
        QVERIFY(Near(pEllipse->GetA2(), dA2));
        pEllipse->SetSemiAxisA(2);
        QVERIFY(std::fabs(pEllipse->GetSemiAxisA() - 2) < 1e-12);

        // Under a translation the b point keeps its distance B from the axis.
        auto* pMoved = AddPhantom<CEllipsePhantom>(qWorld, CPhantom::Ellipse, "M");
        pMoved->SetA2(DVector3D(0, 4, 0));
        pMoved->SetB(0.75);
        pMoved->SetTransform(Translation(DVector3D(10, -5, 2)), false);
        const DVector3D a1 = pMoved->GetA1();
        const DVector3D a2 = pMoved->GetA2();
        const DVector3D b = pMoved->GetPointB();
        const DVector3D dAxis = (a2 - a1).Normalized();
        // b lies at right angles to the axis at the first end, so its offset has no part along the
        // axis and a length of 0.75. The first end is the default origin moved by the translation.
        const double dAlong = (b - a1).Dot(dAxis);
        QCOMPARE(a1, DVector3D(10, -5, 2));
        QVERIFY(std::fabs(dAlong) < 1e-12);
        QVERIFY(std::fabs((b - a1).Length() - 0.75) < 1e-12);
        // The vertex lines carry placed coordinates, not stored ones, here with 15 significant
        // digits.
        QVERIFY(WrittenBy([&](QTextStream& s) { pMoved->WriteVertexCommands(s); })
                    .contains(QString("-vertex M.b  %1 %2 %3\n").arg(b.x, 0, 'g', 15).arg(b.y, 0, 'g', 15).arg(b.z, 0, 'g', 15)));

        // A fan point edited under a placement stays where it was put.
        auto* pFan = AddPhantom<CFanPhantom>(qWorld, CPhantom::Fan, "F");
        pFan->SetTransform(Translation(DVector3D(0, 0, 5)), false);
        // Index 1 is the default point (1, 0, 0), placed at (1, 0, 5). Setting its x to 4 gives
        // (4, 0, 5) as placed, and taking the shift of 5 off again leaves (4, 0, 0) in storage.
        pFan->SetPointComponent(1, 0, 4);
        QCOMPARE(pFan->GetPoint(1), DVector3D(4, 0, 5));
        QCOMPARE(pFan->GetStoredPoints().value(1), DVector3D(4, 0, 0));

        // A mirror turns the ellipse's span in its line and its drawable; a
        // scale of 0 keeps the orientation and stores points as given.
        DMatrix4x4 dMirror;
        dMirror.Scale(DVector3D(-1, 1, 1));
        pEllipse->SetTransform(MakeTransform(dMirror), false);
        QVERIFY(!pEllipse->KeepsOrientation());
        QVERIFY(WrittenBy([&](QTextStream& s) { pEllipse->WriteShapeCommands(s, 0); }).contains(" span -1 inside"));
        pEllipse->UpdateDrawables();
        auto* pSelectable = dynamic_cast<CEllipseSelectable*>(pEllipse->GetMainSelectable(CKovraZoneWorld::SecondView));
        QVERIFY(pSelectable);
        QCOMPARE(pSelectable->GetShapeDrawable()->GetSpan(), -1.0);
        DMatrix4x4 dFlat;
        dFlat.Scale(DVector3D(1, 0, 1));
        pEllipse->SetTransform(MakeTransform(dFlat), false);
        QVERIFY(pEllipse->KeepsOrientation());
        // A scale of 0 in y can't be inverted, so there is no stored point that belongs to a
        // placed one. Stored() then returns its argument unchanged.
        QCOMPARE(pEllipse->Stored(DVector3D(1, 2, 3)), DVector3D(1, 2, 3));
    }

    // Bytes cut inside the matrices, and a fan whose count runs past its
    // stored points.
    void damagedBytes()
    {
        CCylinderPhantom qCylinder;
        qCylinder.SetTransform(Translation(DVector3D(1, 0, 0)), false);
        const QByteArray qWhole = qCylinder.Serialize();
        CCylinderPhantom qTarget;
        const DMatrix4x4 dBefore = qTarget.GetGridTransform();
        // One target takes all the cuts in turn. A refused read must leave its frame and placement
        // as they were, so anything taken over from a partial read would show in the comparisons.
        for (int nCut : {8, 100, 64 * 8}) {
            QByteArray qCut = qWhole.left(qWhole.size() - nCut);
            QVERIFY(!qTarget.Deserialize(qCut, 1.0));
            QCOMPARE(qTarget.GetGridTransform(), dBefore);
            QVERIFY(qTarget.GetPlacementTransform().m_dMatrix.IsIdentity());
        }
        QByteArray qEmpty;
        QVERIFY(!qTarget.Deserialize(qEmpty, 1.0));
        // The item's bytes alone, as files saved before the transforms were
        // kept hold them: read, with the frame built from the keys.
        CCylinderPhantom qOld;
        qOld.SetP1(DVector3D(0, 0, 2));
        // The qualified call skips the phantom's own override and writes just the base item's
        // part, without matrices. The end point (0, 0, 2) gives a span of 2, so the rebuilt frame
        // must take the local (2, 0, 0) there.
        QByteArray qItemOnly = qOld.CItem::Serialize();
        QVERIFY(qTarget.Deserialize(qItemOnly, 1.0));
        QVERIFY(Near(qTarget.GetGridTransform().Map(DVector3D(2, 0, 0)), DVector3D(0, 0, 2)));

        CFanPhantom qFan;
        // The count is limited to the points that exist, here the four defaults, so a huge value
        // can't lead to reads beyond them. A count below that, such as 2, is followed as it is.
        qFan.SetInt("PointCount", std::numeric_limits<qint64>::max(), 0);
        QCOMPARE(qFan.GetStoredPoints().size(), 4);
        qFan.SetInt("PointCount", 2, 0);
        QCOMPARE(qFan.GetPoints().size(), 2);
    }

    // A deleted subject leaves both lists and the next file; appended items
    // move the subject ids with the offset.
    void bookkeeping()
    {
        CKovraZoneWorld qWorld(false);
        CKovraSimulation* pSimulation = qWorld.m_pSimulation;
        const CZone* pZone = AddNamedZone(qWorld, "Z");
        const CZone* pOther = AddNamedZone(qWorld, "Y");
        auto* p = AddPhantom<CRegionPhantom>(qWorld, CPhantom::Region, "R");
        AddPhantomSubject(p, pZone->GetId(), 0);
        AddPhantomSubject(p, pOther->GetId(), 0);
        // Adding a subject to the other list moves it: pOther was put in list 0 first and must be
        // in list 1 only, so one item is never both killed and revived.
        AddPhantomSubject(p, pOther->GetId(), 1);
        QCOMPARE(GetPhantomSubjects(p, 0), QVector<qint64>({pZone->GetId()}));
        QCOMPARE(GetPhantomSubjects(p, 1), QVector<qint64>({pOther->GetId()}));
        // The id is copied while the zone still exists, because pZone must not be used once
        // RemoveItem has run.
        const qint64 nZone = pZone->GetId();
        pSimulation->RemoveItem(nZone, -1);
        QVERIFY(GetPhantomSubjects(p, 0).isEmpty());
        QVERIFY(!Block(p).contains("cut.holes.in Z\n"));

        // This phantom belongs to no simulation, so its subjects are bare ids. OffsetIds(100)
        // turns 5 into 105 and 6 into 106 in both lists, and the removal below has to use the new
        // id.
        CRegionPhantom qLoose;
        AddPhantomSubject(&qLoose, 5, 0);
        AddPhantomSubject(&qLoose, 6, 1);
        qLoose.OffsetIds(100);
        QCOMPARE(GetPhantomSubjects(&qLoose, 0), QVector<qint64>({105}));
        QCOMPARE(GetPhantomSubjects(&qLoose, 1), QVector<qint64>({106}));
        RemovePhantomSubject(&qLoose, 105, 0);
        QVERIFY(GetPhantomSubjects(&qLoose, 0).isEmpty());
        QCOMPARE(GetPhantomParameter(&qLoose, "Vx"), 999999.0);
    }

    // The selectables: a clone of a cylinder for the second view, the view
    // state of two selectables refused by three, and the status text that
    // follows a rename.
    void selectables()
    {
        CKovraZoneWorld qWorld(true);
        auto* pCylinder = AddPhantom<CCylinderPhantom>(qWorld, CPhantom::Cylinder, "C", true);
        QVERIFY(pCylinder->SetR1(true, 0.1, 0.9));
        pCylinder->SetP1(DVector3D(0, 3, 0));
        auto* pFirst = dynamic_cast<CCylinderSelectable*>(pCylinder->GetMainSelectable(CKovraZoneWorld::FirstView));
        QVERIFY(pFirst);
        // The span is the distance from the default first end at the origin to (0, 3, 0). The
        // drawable already has it, and the radius 0.9, without an update call here.
        QCOMPARE(pFirst->GetShapeDrawable()->GetSpan(), 3.0);
        QCOMPARE(pFirst->GetShapeDrawable()->GetEndOuterRadius(), 0.9);
        pFirst->SetDisplayType(1, false);
        const qint64 nThird = 7;
        // The clone serves another view of the same item. It must arrive with the drawable's
        // current sizes and the display type, and be registered with the selectable manager under
        // the new view id; 32 is the mask of the main selectable.
        auto* pClone = dynamic_cast<CCylinderSelectable*>(pFirst->Clone(nThird, pCylinder->GetId()));
        QVERIFY(pClone);
        QCOMPARE(pClone->GetViewId(), nThird);
        QCOMPARE(pClone->GetShapeDrawable()->GetEndInnerRadius(), 0.1);
        QCOMPARE(pClone->GetShapeDrawable()->GetSpan(), 3.0);
        QCOMPARE(pClone->GetDisplayType(), 1);
        QVERIFY(CSelectableManager::Instance()->GetSelectablesOfItem(nThird, qWorld.m_nSimulation, pCylinder->GetId(), 32)
                    .contains(pClone));

        const QByteArray qState = pCylinder->GetViewState(CKovraZoneWorld::FirstView);
        QVERIFY(pCylinder->GetViewState(-1).isEmpty());
        // A state saved from one view can be applied to the other, as the phantom has a matching
        // selectable there. View -1 has no selectables and gives an empty state.
        QVERIFY(pCylinder->SetViewState(CKovraZoneWorld::SecondView, qState));
        QByteArray qTwo;
        {
            // Builds a view state by hand: a count of 2 followed by two empty byte arrays. The
            // display state below lists a single selectable for this view, so a state announcing
            // two must be refused. The inner scope ends the stream before the bytes are used.
            QDataStream s(&qTwo, QIODevice::WriteOnly);
            s << qint64(2) << QByteArray() << QByteArray();
        }
        QVERIFY(!pCylinder->SetViewState(CKovraZoneWorld::FirstView, qTwo));
        const QJsonObject qDisplay = pCylinder->WriteDisplayState(CKovraZoneWorld::FirstView);
        QCOMPARE(qDisplay.value("selectables").toArray().size(), 1);
        QVERIFY(pCylinder->ReadDisplayState(qDisplay, CKovraZoneWorld::SecondView));

        // The texts are built from the phantom each time they are asked.
        SelectableServices().m_fnItemTypeName = [](qint64, qint64 nType) {
            return nType == 3 ? QString("Phantom") : QString();
        };
        QCOMPARE(pFirst->GetStatusbarString(), QString("Phantom: C"));
        QCOMPARE(pFirst->GetColumnText(0), QString("C"));
        // No update call follows the rename, so a selectable that kept a copy of the name would
        // fail the next comparison.
        pCylinder->SetText(0, "Inlet");
        QCOMPARE(pFirst->GetStatusbarString(), QString("Phantom: Inlet"));
        SelectableServices().m_fnItemTypeName = nullptr;
        QCOMPARE(pFirst->GetColumnText(0), QString("Inlet"));
        QCOMPARE(pFirst->GetColumnText(1), QString("Cylinder"));

        // Every shape makes its own selectable, fed from its keys.
        for (int nShape = 0; nShape < 5; ++nShape) {
            // The shape number goes in as the subtype, and values 0 to 4 must each give a main
            // selectable with mask 32 in the second view.
            const qint64 nId = qWorld.m_pSimulation->CreateItem(3, nShape, true, -1, -1, 0);
            ISelectable* pMain = qWorld.m_pSimulation->FindItem(nId, -1)->GetMainSelectable(CKovraZoneWorld::SecondView);
            QVERIFY(pMain && pMain->IsMainSelectable() && pMain->GetMask() == 32);
        }
        auto* pRegion = AddPhantom<CRegionPhantom>(qWorld, CPhantom::Region, "R", true);
        pRegion->SetStart(DVector3D(1, 2, 3));
        auto* pRegionSelectable = dynamic_cast<CRegionSelectable*>(pRegion->GetMainSelectable(CKovraZoneWorld::FirstView));
        QCOMPARE(pRegionSelectable->GetShapeDrawable()->GetStart(), DVector3D(1, 2, 3));
    }
};

// QTEST_MAIN supplies main() and runs the private slots of the class. The .moc include after it is
// needed because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestPhantom)
#include "tst_phantom.moc"

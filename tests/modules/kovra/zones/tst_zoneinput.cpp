// The zone, body and vertex lines of the Kovra input file, compared byte for
// byte with the texts under tests/data/kovra/: the definition of a whole or
// cropped zone, the boundary-condition lines of a piece, the override and
// chimera lines, the body block and the vertex line; and the refusal of
// texts that would break a line of the solver's file.
#include "modules/kovra/zones/body.h"
#include "modules/kovra/simulation/kovrahelptexts.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/kovra/simulation/kovratables.h"
#include "modules/kovra/zones/vertex.h"
#include "support/kovrazoneworld.h"
#include "support/testenv.h"

#include <QFile>
#include <QTextStream>
#include <QtTest>

#include <cmath>
#include <functional>

// The tests build zones, bodies and vertices in a small simulation, let each write its part of the
// solver input into a string, and compare that string with a golden section or a literal. A
// typical path sets keys on the item and the solver, resets the export counters where numbers
// appear in the output, collects the text through one helper and looks up the expected text
// through another. Data rows carry settings as key maps, and for the condition and settings tables
// the row name doubles as the golden section name, so the two must be renamed together. Exclusion,
// refusal and absence of a simulation are checked by return value as well as text. The vector
// types are registered here because data columns and QFETCH pass them through QVariant.
Q_DECLARE_METATYPE(IVector3D)
Q_DECLARE_METATYPE(DVector3D)

namespace {

// Section sSection of a golden file: the lines after "=== <name>" up to the
// next such line, each with its line feed.
QString Golden(const QString& sFile, const QString& sSection)
{
    // An unreadable file or an unknown section comes back as a marker text instead of stopping the
    // run, so the caller's comparison fails and shows which name was wanted.
    QFile qFile(TestEnv::DataPath("kovra/" + sFile));
    if (!qFile.open(QIODevice::ReadOnly))
        return QString("<no file %1>").arg(sFile);
    // The file is read in binary mode, so a carriage return stays in its line. A file saved with
    // CR LF endings would match neither the section names nor the written text.
    const QStringList qLines = QString::fromUtf8(qFile.readAll()).split('\n');
    QString sText;
    bool bIn = false;
    for (int n = 0; n < qLines.size(); ++n) {
        const QString& sLine = qLines.at(n);
        if (sLine.startsWith("=== ")) {
            // The next header ends the wanted section at once, so if a name occurs twice the first
            // section counts. The last section has no following header and is returned after the
            // loop.
            if (bIn)
                return sText;
            bIn = sLine.mid(4) == sSection;
            continue;
        }
        // Splitting text that ends in a line feed leaves one empty element at the end. Skipping
        // the last element keeps that from adding a blank line: "a\nb\n" splits into "a", "b" and
        // "", and gives back "a\nb\n". A last line without a line feed is dropped for the same
        // reason.
        if (bIn && n + 1 < qLines.size())
            sText += sLine + "\n";
    }
    return bIn ? sText : QString("<no section %1>").arg(sSection);
}

// Runs one writer on a stream over a string and returns what it wrote. A QVERIFY inside the
// callback returns from the callback alone: the test function goes on with the text written so
// far. Callers that need the result afterwards store it in a captured bool and check it outside.
QString Written(const std::function<void(QTextStream&)>& fWrite)
{
    QString sText;
    {
        // The inner block ends the stream before the string is returned, as the stream keeps a
        // pointer to sText.
        QTextStream qStream(&sText);
        fWrite(qStream);
    }
    return sText;
}

// The counters as the export sets them before the geometry.
void StartExport(CKovraSimulation* pSimulation)
{
    // The written text contains running numbers, such as 1001 for the first body, so a second
    // export in the same test matches its golden text only after the counters are set back.
    pSimulation->SetItemNumber(0, 3001);
    pSimulation->SetItemNumber(1, 1001);
    // The fault text is cleared too. Otherwise a refusal in an earlier export could satisfy a
    // later check that a fault was reported.
    pSimulation->ClearInputFault();
}

// The grid path contains a space on purpose, so the golden texts also fix how such a path appears
// in a line.
CZone* AddNamedZone(CKovraZoneWorld& qWorld, const QString& sName, const IVector3D& nDimensions)
{
    CZone* pZone = qWorld.AddZone(nDimensions, QString(), 0, false);
    pZone->SetText(0, sName);
    pZone->SetString("Grid.AbsoluteFileName", "/data/my grids/wing.x", QString());
    pZone->SetInt("Grid.FileIndex", 0, -1);
    return pZone;
}

// A zone with an id of the test's choice.
CZone* AddZoneWithId(CKovraZoneWorld& qWorld, qint64 nId, const QString& sName, const IVector3D& nDimensions)
{
    // The simulation receives the new zone together with its id; nothing here deletes it. The id
    // matters because keys such as "2D.SurfaceCut.7.Data" refer to other items by number.
    auto* pZone = new CZone;
    qWorld.m_pSimulation->AddItem(pZone, nId);
    pZone->SetDimensions(nDimensions);
    pZone->SetText(0, sName);
    return pZone;
}

// Cuts the zone into pieces along I only.
void CropInI(CZone* pZone, qint64 nMaximumPoints)
{
    // Directions count from 0, so 1 and 2 are J and K. Both switches must be off before the pieces
    // are computed, since changing them later does not cut the zone again here. The limit counts
    // grid points in a piece, not planes.
    pZone->SetBool("1D.EnableCropDirection1", false, true);
    pZone->SetBool("1D.EnableCropDirection2", false, true);
    pZone->ComputeCropPieces(nMaximumPoints);
}

// Stores each entry by its value's type: bool, text, integer or double.
void ApplyKeys(CDataPack& qPack, const QVariantMap& qKeys)
{
    // A QVariantMap iterates in the order of its key texts, not in the order a row lists them, so
    // "…List.20…" is stored before "…List.9…". The third argument of each setter is picked to
    // differ from the value: the opposite bool, an empty text, NaN, which compares equal to
    // nothing, or a far-off integer. That way a value that happens to be the program's default is
    // still passed as one that differs.
    for (auto it = qKeys.begin(); it != qKeys.end(); ++it) {
        if (it.value().type() == QVariant::Bool)
            qPack.SetBool(it.key(), it.value().toBool(), !it.value().toBool());
        else if (it.value().type() == QVariant::String)
            qPack.SetString(it.key(), it.value().toString(), QString());
        else if (it.value().type() == QVariant::Double)
            qPack.SetDouble(it.key(), it.value().toDouble(), std::nan(""));
        else
            qPack.SetInt(it.key(), it.value().toLongLong(), -999999999);
    }
}

void ApplySolver(CSolver& qSolver, const QVariantMap& qKeys)
{
    // There is no branch for text, because the solver maps in the tables hold only bools and
    // integers. A text would reach the integer branch, where QVariant turns anything that is not a
    // number into 0.
    for (auto it = qKeys.begin(); it != qKeys.end(); ++it) {
        if (it.value().type() == QVariant::Bool)
            qSolver.WriteBool(it.key(), it.value().toBool());
        else if (it.value().type() == QVariant::Double)
            qSolver.WriteDouble(it.key(), it.value().toDouble());
        else
            qSolver.WriteInt(it.key(), it.value().toLongLong());
    }
}

using KeyMap = QVariantMap;

} // namespace

// Qt Test runs the private slots in the order they are declared, and runs a test once for each row
// of the slot with the same name plus "_data". Each test builds its own world, so no items or
// solver settings pass from one test or row to the next.
class TestZoneInput : public QObject
{
    Q_OBJECT

private slots:
    // The component list is loaded once, before the first test; the composition test looks its
    // gases up by name in it.
    void initTestCase() { LoadMulvComponents(); }
    // This runs after each test and each data row. Objects released with deleteLater are destroyed
    // only when their event is delivered, and no event loop runs between tests, so the events are
    // sent here by type.
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // A whole zone without parent, the same zone in a body, and a zone cut
    // into three pieces with a board on the second.
    void zoneBlocks()
    {
        CKovraZoneWorld qWorld(false);
        CKovraSimulation* pSimulation = qWorld.m_pSimulation;
        QVector<qint64> qExcluded;
        CZone* pZone = AddNamedZone(qWorld, "Fuselage", IVector3D(3, 4, 5));
        StartExport(pSimulation);
        QString sText;
        bool bWritten = false;
        // The result goes through a captured bool so that QVERIFY stands in the test function
        // itself, where a failure ends the test before the texts are compared.
        sText = Written([&](QTextStream& s) { bWritten = pZone->WriteInput(s, qExcluded); });
        QVERIFY(bWritten);
        QCOMPARE(sText, Golden("zonedefinition.txt", "uncropped"));

        // The type number passed to AddItem decides the class: 1 gives a body here and 8 a vertex.
        // The static_cast does not check this, so number and class have to be kept in step.
        auto* pBody = static_cast<CBody*>(qWorld.AddItem(1));
        pBody->SetText(0, "Wing");
        pBody->AddChild(pZone->GetId(), false);
        QCOMPARE(pZone->GetParentId(), pBody->GetId());
        StartExport(pSimulation);
        // From here on only the body is asked to write; the zone's text comes out as part of the
        // body's. The counters were set back first, so the numbers start again as in the export
        // above.
        sText = Written([&](QTextStream& s) { bWritten = pBody->WriteInput(s, qExcluded); });
        QVERIFY(bWritten);
        QCOMPARE(sText, Golden("zonedefinition.txt", "in body"));

        CZone* pCropped = AddNamedZone(qWorld, "Nose", IVector3D(8, 2, 2));
        CropInI(pCropped, 20);
        QCOMPARE(pCropped->GetCropCount(), qint64(3));
        // Pieces are counted from 0, so index 1 is the second piece. Setting the board after the
        // cut matters, because the piece has to exist first.
        pCropped->SetCropBoard(1, 7);
        StartExport(pSimulation);
        sText = Written([&](QTextStream& s) { bWritten = pCropped->WriteInput(s, qExcluded); });
        QVERIFY(bWritten);
        QCOMPARE(sText, Golden("zonedefinition.txt", "cropped"));

        // Inside a body the pieces write no automatic body, and the body is
        // a multiblock one.
        pBody->AddChild(pCropped->GetId(), false);
        StartExport(pSimulation);
        sText = Written([&](QTextStream& s) { bWritten = pBody->WriteInput(s, qExcluded); });
        QVERIFY(bWritten);
        QCOMPARE(sText, Golden("zonedefinition.txt", "cropped in body"));

        // A split that yields one piece leaves the zone whole.
        pCropped->ComputeCropPieces(1000);
        QVERIFY(!pCropped->IsCropped());
    }

    // A 2-D zone cut in I, transforms and a left-handed grid.
    void zoneDefinitions()
    {
        CKovraZoneWorld qWorld(false);
        CKovraSimulation* pSimulation = qWorld.m_pSimulation;
        CZone* pFlat = AddNamedZone(qWorld, "Plate", IVector3D(8, 3, 1));
        CropInI(pFlat, 15);
        QCOMPARE(pFlat->GetCropCount(), qint64(3));
        StartExport(pSimulation);
        // The second argument picks the piece, counted from 0, so this is the middle one, which
        // has a neighbour on both sides. In the calls below, -1 means the whole zone.
        QCOMPARE(Written([&](QTextStream& s) { QVERIFY(pFlat->WriteZoneDefinition(s, 1)); }),
                 Golden("zonedefinition.txt", "2-D piece"));

        CZone* pZone = AddNamedZone(qWorld, "Tail", IVector3D(2, 2, 2));
        pZone->SetInt("Grid.FileIndex", 2, -1);
        // A fresh matrix is the identity, so setting one element gives a pure translation. The
        // offset sits in the fourth column, rows 0 to 2 being x, y and z.
        DMatrix4x4 dMove;
        dMove.m[0][3] = 1.0;
        pZone->SetGridTransform(dMove);
        StartExport(pSimulation);
        QCOMPARE(Written([&](QTextStream& s) { QVERIFY(pZone->WriteZoneDefinition(s, -1)); }),
                 Golden("zonedefinition.txt", "translated"));

        // A left-handed grid with the identity written as such: no
        // transform line, the conversion line last.
        pZone->SetGridTransform(DMatrix4x4());
        pZone->SetBool("Grid.IsRHS", false, true);
        StartExport(pSimulation);
        QCOMPARE(Written([&](QTextStream& s) { QVERIFY(pZone->WriteZoneDefinition(s, -1)); }),
                 Golden("zonedefinition.txt", "left-handed"));
    }

    void transformLines_data()
    {
        QTest::addColumn<double>("dAngle");
        QTest::addColumn<DVector3D>("dOffset");
        QTest::addColumn<QString>("sExpected");
        // The rotation part is filled with -sin(0), which is negative zero, yet the expected text
        // has a plain 0. Snapping values near 0 and 1 is what removes the sign.
        QTest::newRow("translation") << 0.0 << DVector3D(1, 0, 0)
                                     << "-zone matrix 1 0 0 0 1 0 0 0 1\n-zone offset 1 0 0\n";
        // Twenty digits, values within 1e-20 of 0 and 1 written exactly.
        QTest::newRow("rotation about z") << 30.0 << DVector3D(0, 0, 0)
                                          << "-zone matrix 0.86602540378443870761 -0.49999999999999994449 0 "
                                             "0.49999999999999994449 0.86602540378443870761 0 0 0 1\n";
        // All three offsets count as zero here, and then the offset line is left out as a whole.
        // In the next row 1e-8 lies far outside the 1e-20 band and is written.
        QTest::newRow("tiny offsets are none") << 0.0 << DVector3D(1e-21, -1e-21, 0) << "-zone matrix 1 0 0 0 1 0 0 0 1\n";
        QTest::newRow("offset in twenty digits") << 0.0 << DVector3D(0.1, -2.5, 1e-8)
                                                 << "-zone matrix 1 0 0 0 1 0 0 0 1\n-zone offset "
                                                    "0.10000000000000000555 -2.5 1.0000000000000000209e-08\n";
    }

    void transformLines()
    {
        QFETCH(double, dAngle);
        QFETCH(DVector3D, dOffset);
        QFETCH(QString, sExpected);
        const double a = dAngle * M_PI / 180.0;
        DMatrix4x4 m;
        // Only the upper left 2 x 2 block and the fourth column are set. The remaining elements
        // keep their identity values, which is why each expected matrix ends in "0 0 1".
        m.m[0][0] = std::cos(a);
        m.m[0][1] = -std::sin(a);
        m.m[1][0] = std::sin(a);
        m.m[1][1] = std::cos(a);
        m.m[0][3] = dOffset.x;
        m.m[1][3] = dOffset.y;
        m.m[2][3] = dOffset.z;
        QCOMPARE(CZone::GetTransformLines(m), sExpected);
    }

    // One condition (id 1) or more, written for the whole zone or a piece.
    void conditionLines_data()
    {
        QTest::addColumn<IVector3D>("nDimensions");
        QTest::addColumn<qint64>("nCropLimit"); // 0: not cropped
        QTest::addColumn<qint64>("nPiece");
        QTest::addColumn<KeyMap>("qKeys");
        QTest::addColumn<KeyMap>("qSolver");
        // The three sizes differ, so a range taken from the wrong direction shows up in the text.
        const IVector3D n(5, 6, 7);
        const KeyMap qLaminar{{"Numerical.EquationSet", qlonglong(1)}};
        // Faces count from 0: the rows use 1 for the end of I, 2 for the start of J and 4 for the
        // start of K. Among the families, 0 is the wall, 1 the far field, 2 symmetry and 4
        // periodic, as the row names tell.
        const KeyMap qKminWall{
            {"BC.1.FaceIndex", qlonglong(4)}, {"BC.1.BCType", qlonglong(0)}, {"BC.1.BCSubType", qlonglong(2)}};
        // The base map is taken by value, so the shared maps stay unchanged. A key present in both
        // maps ends up with the second map's value, which lets a row override part of its base.
        auto With = [](KeyMap q, const KeyMap& qMore) {
            for (auto it = qMore.begin(); it != qMore.end(); ++it)
                q.insert(it.key(), it.value());
            return q;
        };
        QTest::newRow("kmin wall") << n << qint64(0) << qint64(-1) << qKminWall << qLaminar;
        QTest::newRow("kmin wall impermeable")
            << n << qint64(0) << qint64(-1) << qKminWall << With(qLaminar, {{"Exec.BCDetect", qlonglong(2)}});
        QTest::newRow("wall flags")
            << n << qint64(0) << qint64(-1)
            << With(qKminWall, {{"BC.1.IsForce", false},
                                {"BC.1.IsDistance", qlonglong(0)},
                                {"BC.1.WallFunc", qlonglong(3)},
                                {"BC.1.IStart", qlonglong(2)},
                                {"BC.1.IEnd", qlonglong(4)},
                                {"BC.1.JStart", qlonglong(3)}})
            << qLaminar;
        // The second condition covers I 2..3 of five points, which is off centre. A range such as
        // 2..4 would look the same after mirroring and prove nothing.
        QTest::newRow("left-handed")
            << n << qint64(0) << qint64(-1)
            << KeyMap{{"Grid.IsRHS", false},
                      {"BC.1.FaceIndex", qlonglong(0)},
                      {"BC.1.BCType", qlonglong(2)},
                      {"BC.2.FaceIndex", qlonglong(2)},
                      {"BC.2.BCType", qlonglong(2)},
                      {"BC.2.IStart", qlonglong(2)},
                      {"BC.2.IEnd", qlonglong(3)}}
            << qLaminar;
        // Pieces (1..5) and (5..9) in I.
        const IVector3D nLong(9, 4, 4);
        const KeyMap qImax{{"BC.1.FaceIndex", qlonglong(1)}, {"BC.1.BCType", qlonglong(3)}};
        // The condition lies on plane 9, which belongs to the second piece alone. The same
        // condition is written for both pieces in turn.
        QTest::newRow("imax misses the first piece") << nLong << qint64(81) << qint64(0) << qImax << qLaminar;
        QTest::newRow("imax on the last piece") << nLong << qint64(81) << qint64(1) << qImax << qLaminar;
        const KeyMap qJmin{{"BC.1.FaceIndex", qlonglong(2)}, {"BC.1.BCType", qlonglong(7)}};
        // A range up to 5 meets the second piece in the shared plane only, with no cell in common.
        // The next row goes up to 6 and so has the one cell 5..6 in common, points 1..2 counted
        // from the start of that piece.
        QTest::newRow("ends where the piece begins")
            << nLong << qint64(81) << qint64(1) << With(qJmin, {{"BC.1.IEnd", qlonglong(5)}}) << qLaminar;
        QTest::newRow("overlaps the piece by one")
            << nLong << qint64(81) << qint64(1) << With(qJmin, {{"BC.1.IEnd", qlonglong(6)}}) << qLaminar;
        const KeyMap qPeriodic{{"BC.1.FaceIndex", qlonglong(0)}, {"BC.1.BCType", qlonglong(4)}};
        // The same periodic condition is written once for the whole zone and once for a piece.
        // Cutting separates the two ends of I, so the first piece no longer contains the opposite
        // face.
        QTest::newRow("periodic on the whole zone") << nLong << qint64(0) << qint64(-1) << qPeriodic << qLaminar;
        QTest::newRow("periodic on a piece") << nLong << qint64(81) << qint64(0) << qPeriodic << qLaminar;
        QTest::newRow("symmetry without parameters")
            << n << qint64(0) << qint64(-1)
            << KeyMap{{"BC.1.FaceIndex", qlonglong(5)},
                      {"BC.1.BCType", qlonglong(2)},
                      {"BC.1.Parameter.UseFlux", 0.0},
                      {"BC.1.Parameter.Temperature", 300.0}}
            << qLaminar;
        QTest::newRow("far field without sub-type")
            << n << qint64(0) << qint64(-1)
            << KeyMap{{"BC.1.FaceIndex", qlonglong(5)}, {"BC.1.BCType", qlonglong(1)}, {"BC.1.BCSubType", qlonglong(-1)}}
            << qLaminar;
        // This row and the next have the same condition and differ only in the equation set, so
        // any difference in their texts comes from the solver's setting and not from the zone.
        QTest::newRow("far field of a turbulent run")
            << n << qint64(0) << qint64(-1)
            << KeyMap{{"BC.1.FaceIndex", qlonglong(5)},
                      {"BC.1.BCType", qlonglong(1)},
                      {"BC.1.BCSubType", qlonglong(9)},
                      {"BC.1.Parameter.MuT", 10.0},
                      {"BC.1.Parameter.TurbIntensity", 0.01}}
            << KeyMap{{"Numerical.EquationSet", qlonglong(2)}};
        QTest::newRow("far field of a laminar run")
            << n << qint64(0) << qint64(-1)
            << KeyMap{{"BC.1.FaceIndex", qlonglong(5)},
                      {"BC.1.BCType", qlonglong(1)},
                      {"BC.1.BCSubType", qlonglong(9)},
                      {"BC.1.Parameter.MuT", 10.0},
                      {"BC.1.Parameter.TurbIntensity", 0.01}}
            << qLaminar;
        QTest::newRow("flux chosen")
            << n << qint64(0) << qint64(-1)
            << With(qKminWall, {{"BC.1.Parameter.UseFlux", 1.0},
                                {"BC.1.Parameter.Temperature", 300.0},
                                {"BC.1.Parameter.Flux", 2.5}})
            << qLaminar;
        QTest::newRow("automatic forces")
            << n << qint64(0) << qint64(-1)
            << With(qKminWall, {{"BC.1.Parameter.SurfaceAngleTolerance", 12.5},
                                {"BC.1.Parameter.SurfacePriority", 1.0},
                                {"BC.1.Parameter.SurfaceDistanceTolerance", 0.001}})
            << With(qLaminar, {{"Chimera.AutoForce", true}});
        // Keys holding values that no table knows.
        QTest::newRow("values outside the tables")
            << n << qint64(0) << qint64(-1)
            << KeyMap{{"BC.1.FaceIndex", qlonglong(4)},
                      {"BC.1.BCType", qlonglong(99)},
                      {"BC.2.FaceIndex", qlonglong(4)},
                      {"BC.2.BCType", qlonglong(0)},
                      {"BC.2.WallFunc", qlonglong(99)},
                      {"BC.2.IsDistance", qlonglong(99)},
                      {"BC.2.Parameter.SurfacePriority", 99.0},
                      {"BC.3.FaceIndex", qlonglong(4)},
                      {"BC.3.BCType", qlonglong(6)},
                      {"BC.3.BCSubType", qlonglong(99)},
                      {"BC.4.FaceIndex", qlonglong(99)},
                      {"BC.4.BCType", qlonglong(2)},
                      {"BC.5.FaceIndex", qlonglong(4)},
                      {"BC.5.BCType", qlonglong(0)},
                      {"BC.5.Parameter.LogiInterpZone", 1e300}}
            << With(qLaminar, {{"Chimera.AutoForce", true}, {"Numerical.PhysicalModel", qlonglong(99)}});
    }

    void conditionLines()
    {
        QFETCH(IVector3D, nDimensions);
        QFETCH(qint64, nCropLimit);
        QFETCH(qint64, nPiece);
        QFETCH(KeyMap, qKeys);
        QFETCH(KeyMap, qSolver);
        CKovraZoneWorld qWorld(false);
        CZone* pZone = AddNamedZone(qWorld, "Z", nDimensions);
        ApplySolver(qWorld.m_pSimulation->GetSolver(), qSolver);
        // The face and family through their setters, so that face 0 and
        // family 0 make a condition too.
        for (auto it = qKeys.begin(); it != qKeys.end(); ++it) {
            const QStringList q = it.key().split('.');
            if (q.size() == 3 && q[2] == "FaceIndex")
                pZone->SetBCFace(q[1].toLongLong(), it.value().toLongLong());
            else if (q.size() == 3 && q[2] == "BCType")
                pZone->SetBCType(q[1].toLongLong(), it.value().toLongLong());
        }
        // All entries are stored once more, including the two set above, so the remaining keys
        // land on conditions that already exist.
        ApplyKeys(*pZone, qKeys);
        if (nCropLimit > 0) {
            CropInI(pZone, nCropLimit);
            // A row's piece index is only meaningful if the cut gave the two pieces the rows
            // assume, so the count is checked before anything is written.
            QCOMPARE(pZone->GetCropCount(), qint64(2));
        }
        // All conditions of the zone go into one text, in the order GetBCIds returns them. The
        // section is found by the row's name.
        const QString sText = Written([&](QTextStream& s) {
            for (qint64 nId : pZone->GetBCIds())
                pZone->WriteBCLines(nId, s, nPiece);
        });
        QCOMPARE(sText, Golden("bclines.txt", QTest::currentDataTag()));
    }

    // With N2 dominant, O2 at 30 and NO at its free-stream fraction; then
    // the dominant component alone.
    void compositionLine()
    {
        CKovraZoneWorld qWorld(false);
        CSolver& qSolver = qWorld.m_pSimulation->GetSolver();
        const QStringList& qComponents = GetMulvComponentList();
        // A component's id is its position in the loaded list, so it is looked up by name. A
        // missing gas would give -1, and the check below stops the test before that is used as an
        // id.
        const qint64 nN2 = qComponents.indexOf("N2");
        const qint64 nO2 = qComponents.indexOf("O2");
        const qint64 nNO = qComponents.indexOf("NO");
        QVERIFY(nN2 >= 0 && nO2 >= 0 && nNO >= 0);
        qSolver.WriteInt("Numerical.PhysicalModel", 4);
        qSolver.WriteInt("Numerical.EquationSet", 1);
        // Whatever is active by default is switched off first, so the mixture consists of exactly
        // the three gases set below, whatever the default set is.
        for (qint64 c : qSolver.GetMulvActiveIds())
            qSolver.SetMulvComponentActive(c, false);
        for (qint64 c : {nN2, nO2, nNO})
            qSolver.SetMulvComponentActive(c, true);
        qSolver.SetMulvDominantComponent(nN2);
        CZone* pZone = AddNamedZone(qWorld, "Z", IVector3D(3, 3, 3));
        const qint64 nBC = pZone->AddBC(0, 1, false);
        pZone->SetInt(QString("BC.%1.BCSubType").arg(nBC), 9, -1);
        pZone->SetBool(QString("BC.%1.UseComponents").arg(nBC), true, false);
        pZone->SetDouble(QString("BC.%1.Parameter.VibTemperature").arg(nBC), 500.0, 999999.0);
        pZone->SetDouble(QString("BC.%1.Parameter.UseVibFlux").arg(nBC), 0.0, 999999.0);
        pZone->SetDouble(QString("BCComp.%1.%2.Data").arg(nBC).arg(nO2), 30.0, 999999.0);
        // The fraction is read from the solver rather than typed in, so it equals the free-stream
        // value exactly. This separates a component left at the free stream from O2, which is
        // given its own value.
        pZone->SetDouble(QString("BCComp.%1.%2.Data").arg(nBC).arg(nNO),
                         CZone::GetMulvComponentFraction(qSolver, nNO), 999999.0);
        QCOMPARE(Written([&](QTextStream& s) { pZone->WriteBCLines(nBC, s, -1); }),
                 Golden("bclines.txt", "composition"));
        // Only the solver changes from here on. The zone still stores data for O2 and NO, so the
        // next text shows what happens to entries of components that are no longer active.
        qSolver.SetMulvComponentActive(nO2, false);
        qSolver.SetMulvComponentActive(nNO, false);
        QCOMPARE(Written([&](QTextStream& s) { pZone->WriteBCLines(nBC, s, -1); }),
                 Golden("bclines.txt", "dominant alone"));
        // Without the model the composition stays out.
        qSolver.WriteInt("Numerical.PhysicalModel", 0);
        QCOMPARE(Written([&](QTextStream& s) { pZone->WriteBCLines(nBC, s, -1); }),
                 Golden("bclines.txt", "no composition"));
    }

    // The settings block of a whole zone "Z" (5 x 6 x 7, id 1) among zones
    // Z7 and Z9 (Z9 cut into two pieces) and the body Wing (id 20).
    void settingsBlock_data()
    {
        QTest::addColumn<KeyMap>("qKeys");
        QTest::addColumn<KeyMap>("qSolver");
        QTest::addColumn<QVector<qint64>>("qExcluded");
        // Most rows exclude nothing. The list holds item ids and is handed to the writer as the
        // export would pass it.
        const QVector<qint64> qNone;
        QTest::newRow("defaults") << KeyMap{} << KeyMap{} << qNone;
        QTest::newRow("not cut by bodies") << KeyMap{{"1D.CutByBodies", false}} << KeyMap{} << qNone;
        QTest::newRow("order follows the simulation")
            << KeyMap{} << KeyMap{{"Numerical.SpatialOrder", qlonglong(5)}} << qNone;
        // The next rows compare the zone's order with the simulation's in both directions and once
        // between 5 and 6, two different values of equal rank. The comparison therefore goes by
        // rank and not by the stored number.
        QTest::newRow("order lowered")
            << KeyMap{{"1D.SpatialOrder", qlonglong(1)}} << KeyMap{{"Numerical.SpatialOrder", qlonglong(5)}} << qNone;
        QTest::newRow("order of equal rank")
            << KeyMap{{"1D.SpatialOrder", qlonglong(6)}} << KeyMap{{"Numerical.SpatialOrder", qlonglong(5)}} << qNone;
        QTest::newRow("order not raised")
            << KeyMap{{"1D.SpatialOrder", qlonglong(5)}} << KeyMap{{"Numerical.SpatialOrder", qlonglong(1)}} << qNone;
        // The zone asks for 2 layers in both rows, and only the simulation's value changes, from 0
        // to 3.
        QTest::newRow("layers as the simulation's 0")
            << KeyMap{{"1D.Layers", qlonglong(2)}} << KeyMap{{"Chimera.Layers", qlonglong(0)}} << qNone;
        QTest::newRow("layers against 3")
            << KeyMap{{"1D.Layers", qlonglong(2)}} << KeyMap{{"Chimera.Layers", qlonglong(3)}} << qNone;
        QTest::newRow("multigrid")
            << KeyMap{{"1D.MultigridDamp", qlonglong(1)}, {"1D.MultigridCoarse2_1", false}}
            << KeyMap{{"Numerical.MultigridLevel", qlonglong(3)}} << qNone;
        QTest::newRow("suitability preset")
            << KeyMap{{"1D.MinimizationPriority", qlonglong(0)}}
            << KeyMap{{"Chimera.AutoOverlap", true}, {"Chimera.MinimizationPriority", qlonglong(2)}} << qNone;
        // The last value has twelve digits, more than the six a text stream writes by default, so
        // a loss of precision would show.
        QTest::newRow("hybrid blend")
            << KeyMap{{"1D.HybridBlendFunction", qlonglong(2)},
                      {"1D.HybridCentralOrder", qlonglong(1)},
                      {"1D.HybridSigma0", 0.123456789012}}
            << KeyMap{} << qNone;
        // The four targets cover a whole zone, a zone in two pieces, a zone with the value 0 and a
        // body. The next row drops zone 7 through the exclusion list while its key stays stored.
        QTest::newRow("interpolation priorities")
            << KeyMap{{"2D.InterpolationPriority.7.Data", qlonglong(2)},
                      {"2D.InterpolationPriority.9.Data", qlonglong(2)},
                      {"2D.InterpolationPriority.11.Data", qlonglong(0)},
                      {"2D.InterpolationPriority.20.Data", qlonglong(1)}}
            << KeyMap{} << qNone;
        QTest::newRow("interpolation priorities without Z7")
            << KeyMap{{"2D.InterpolationPriority.7.Data", qlonglong(2)},
                      {"2D.InterpolationPriority.9.Data", qlonglong(2)}}
            << KeyMap{} << QVector<qint64>{7};
        QTest::newRow("surface cuts")
            << KeyMap{{"1D.SurfaceCut", qlonglong(2)},
                      {"2D.SurfaceCut.7.Data", qlonglong(2)},
                      {"2D.SurfaceCut.9.Data", qlonglong(3)},
                      {"2D.SurfaceCut.11.Data", qlonglong(0)}}
            << KeyMap{} << qNone;
        QTest::newRow("exclusive bodies")
            << KeyMap{{"2D.ExclusiveBodies.7.Data", qlonglong(1)}, {"2D.ExclusiveBodies.20.Data", qlonglong(1)}}
            << KeyMap{} << qNone;
        // Subjects in the pack's key order, the order they were stored in
        // (here that of the map's texts: 1, 20, 9).
        QTest::newRow("envelope of a cropped subject")
            << KeyMap{{"Envelope.1.IStart", qlonglong(2)},
                      {"Envelope.1.IEnd", qlonglong(4)},
                      {"Envelope.1.SubjectIdList.9.Data", qlonglong(1)},
                      {"Envelope.1.SubjectIdList.20.Data", qlonglong(1)},
                      {"Envelope.1.SubjectIdList.1.Data", qlonglong(1)}}
            << KeyMap{} << qNone;
        QTest::newRow("kill envelope")
            << KeyMap{{"Envelope.1.Usage", qlonglong(1)}, {"Envelope.1.KStart", qlonglong(3)}} << KeyMap{} << qNone;
        // The keys are stored in alphabetical order, which is neither the order of this list nor
        // necessarily that of the solver's lines. The section thus fixes the order the writer
        // itself gives them. One tolerance is a number, the other a text.
        QTest::newRow("overrides in order")
            << KeyMap{{"1D.Tolerance", 1e-6},
                      {"1D.BCDetect", qlonglong(2)},
                      {"1D.CFLFactor", 0.5},
                      {"1D.ChimeraMode", qlonglong(1)},
                      {"1D.ChimeraTolerance", QString("1e-5")},
                      {"1D.ZonalTurbulence", qlonglong(0)},
                      {"1D.AllowFSInterp", true}}
            << KeyMap{} << qNone;
        QTest::newRow("values outside the tables")
            << KeyMap{{"1D.BCDetect", qlonglong(99)},
                      {"1D.SpatialOrder", qlonglong(99)},
                      {"1D.HybridBlendFunction", qlonglong(99)},
                      {"1D.MinimizationPriority", qlonglong(99)},
                      {"1D.SurfaceCut", qlonglong(99)},
                      {"1D.ChimeraMode", qlonglong(99)},
                      {"1D.ZonalTurbulence", qlonglong(99)},
                      {"2D.SurfaceCut.7.Data", qlonglong(99)}}
            << KeyMap{{"Chimera.AutoOverlap", true}, {"Numerical.MultigridLevel", qlonglong(1000000)},
                      {"Numerical.SpatialOrder", qlonglong(-5)}}
            << qNone;
    }

    void settingsBlock()
    {
        QFETCH(KeyMap, qKeys);
        QFETCH(KeyMap, qSolver);
        QFETCH(QVector<qint64>, qExcluded);
        CKovraZoneWorld qWorld(false);
        // The ids 1, 7, 9, 11 and 20 are the ones the rows refer to. Changing one here means
        // changing the keys and the golden texts with it.
        CZone* pZone = AddZoneWithId(qWorld, 1, "Z", IVector3D(5, 6, 7));
        AddZoneWithId(qWorld, 7, "Z7", IVector3D(2, 2, 2));
        CZone* pCut = AddZoneWithId(qWorld, 9, "Z9", IVector3D(9, 2, 2));
        // Five planes of 4 points make 20, below the limit of 21, so nine planes give two pieces.
        // With a limit of 20 a piece would have to be smaller.
        CropInI(pCut, 21);
        QCOMPARE(pCut->GetCropCount(), qint64(2));
        AddZoneWithId(qWorld, 11, "Z11", IVector3D(2, 2, 2));
        qWorld.m_pSimulation->AddItem(new CBody, 20);
        qWorld.m_pSimulation->FindItem(20, -1)->SetText(0, "Wing");
        ApplySolver(qWorld.m_pSimulation->GetSolver(), qSolver);
        // The envelope has to exist before the keys are applied, since they only narrow or alter
        // envelope 1, which starts out covering the whole zone. A new row with envelope keys needs
        // Usage or IStart among them, or no envelope is created.
        if (qKeys.contains("Envelope.1.Usage") || qKeys.contains("Envelope.1.IStart"))
            QCOMPARE(pZone->AddEnvelope(IVector3D(1, 1, 1), pZone->GetDimensions(), false), qint64(1));
        ApplyKeys(*pZone, qKeys);
        bool bWritten = false;
        const QString sText = Written([&](QTextStream& s) { bWritten = pZone->WriteZoneInput(s, qExcluded, -1); });
        QVERIFY(bWritten);
        QCOMPARE(sText, Golden("zonesettings.txt", QTest::currentDataTag()));
    }

    // An envelope on a 2-D zone, and one of a left-handed zone on a piece.
    void envelopeBounds()
    {
        CKovraZoneWorld qWorld(false);
        QVector<qint64> qExcluded;
        CZone* pFlat = AddNamedZone(qWorld, "F", IVector3D(5, 6, 1));
        // The zone has a single K plane and the envelope covers K 1..1, but the expected line says
        // 1,2: the solver is given a 2-D zone as one cell thick.
        const qint64 nFlat = pFlat->AddEnvelope(IVector3D(2, 2, 1), IVector3D(4, 5, 1), false);
        pFlat->SetInt(QString("Envelope.%1.Usage").arg(nFlat), 2, 0);
        QCOMPARE(Written([&](QTextStream& s) { pFlat->WriteEnvelopeLines(nFlat, s, qExcluded, -1); }),
                 QString("-zone chimera revive i = 2,4 , j = 2,5 , k = 1,2\n"));

        CZone* pLeft = AddNamedZone(qWorld, "L", IVector3D(9, 4, 4));
        pLeft->SetBool("Grid.IsRHS", false, true);
        CropInI(pLeft, 81);
        // On five points mirroring takes i to 6 - i, which also swaps the two ends, so the lower
        // bound of the text comes from the upper bound of the range. J and K cover the full zone
        // and stay as they are.
        const qint64 nLeft = pLeft->AddEnvelope(IVector3D(2, 1, 1), IVector3D(7, 4, 4), false);
        pLeft->SetInt(QString("Envelope.%1.Usage").arg(nLeft), 1, 0);
        // Piece (5..9): I 5..7 is 1..3 of five points, mirrored 3..5.
        QCOMPARE(Written([&](QTextStream& s) { pLeft->WriteEnvelopeLines(nLeft, s, qExcluded, 1); }),
                 QString("-zone chimera kill i = 3,5 , j = 1,4 , k = 1,4\n"));
        // The new range ends at I 5, where the second piece begins. They share a plane but no
        // cell, so the piece gets no line at all.
        pLeft->SetEnvelopeRange(nLeft, IVector3D(1, 1, 1), IVector3D(5, 4, 4));
        QCOMPARE(Written([&](QTextStream& s) { pLeft->WriteEnvelopeLines(nLeft, s, qExcluded, 1); }), QString());
    }

    void bodyBlocks()
    {
        CKovraZoneWorld qWorld(false);
        CKovraSimulation* pSimulation = qWorld.m_pSimulation;
        QVector<qint64> qExcluded;
        auto* pBody = static_cast<CBody*>(qWorld.AddItem(1));
        pBody->SetText(0, "Wing");
        auto* pOther = static_cast<CBody*>(qWorld.AddItem(1));
        // The name contains a blank, a hyphen and a number sign, and each flag below is given the
        // opposite of its default, so the two bodies together show both states of the flags.
        pOther->SetText(0, "Flap-1 #a");
        pOther->SetPositionName("Left");
        pOther->SetBool("1D.External", false, true);
        pOther->SetBool("1D.Multiblock", true, false);
        pOther->SetBool("1D.CutZones", false, true);
        StartExport(pSimulation);
        // Both bodies are written after a single reset, so the second takes the number that
        // follows the first.
        QString sText = Written([&](QTextStream& s) {
            QVERIFY(pBody->WriteInput(s, qExcluded));
            QVERIFY(pOther->WriteInput(s, qExcluded));
        });
        QCOMPARE(sText, Golden("body.txt", "two bodies"));

        // Zones in ascending id order whatever the order they joined; an
        // excluded zone skipped; a cropped zone makes the body multiblock
        // unless it is excluded. Each export numbers from 1001 again.
        CZone* pFirst = AddNamedZone(qWorld, "A", IVector3D(2, 2, 2));
        CZone* pSecond = AddNamedZone(qWorld, "B", IVector3D(2, 2, 2));
        CZone* pThird = AddNamedZone(qWorld, "C", IVector3D(8, 2, 2));
        // The zones join in the reverse of the order they were created in, so writing them in
        // joining order would give a different text.
        pBody->AddChild(pThird->GetId(), false);
        pBody->AddChild(pSecond->GetId(), false);
        pBody->AddChild(pFirst->GetId(), false);
        CropInI(pThird, 20);
        qExcluded = {pThird->GetId()};
        StartExport(pSimulation);
        sText = Written([&](QTextStream& s) { QVERIFY(pBody->WriteInput(s, qExcluded)); });
        QCOMPARE(sText, Golden("body.txt", "zones in id order"));
        // With the exclusion gone, the cut zone counts again and the header gains "multiblock".
        // Only the first two lines are compared, as the header is what changes with the cut.
        qExcluded.clear();
        StartExport(pSimulation);
        sText = Written([&](QTextStream& s) { QVERIFY(pBody->WriteInput(s, qExcluded)); });
        QVERIFY(sText.startsWith("# Body: Wing (1001)\n-body new Wing external multiblock\n"));
    }

    void bodyLinks()
    {
        CKovraZoneWorld qWorld(false);
        auto* pBody = static_cast<CBody*>(qWorld.AddItem(1));
        QVERIFY(pBody->GetBool("#IsContainer", false));
        QCOMPARE(pBody->GetString("#Description", QString()), QString("0 Item(s)"));
        QVERIFY(pBody->GetPackKeys("1D").isEmpty());
        auto* pOther = static_cast<CBody*>(qWorld.AddItem(1));
        // Whether a body cuts zones and what its position is called belong to the single body:
        // neither enters the link key, so the two bodies still count as equal.
        pOther->SetBool("1D.CutZones", false, true);
        pOther->SetPositionName("Left");
        QCOMPARE(pOther->GetLinkKey(), pBody->GetLinkKey());
        pOther->SetBool("1D.External", false, true);
        pOther->SetText(0, "Flap");
        QVERIFY(pOther->GetLinkKey() != pBody->GetLinkKey());
        // Copying takes over the name and the external flag but leaves the unlinked settings
        // alone. The target never stored CutZones, so asking with the default true would return
        // false only if the other body's value had been copied.
        QVERIFY(pBody->CopyLinkedDataFrom(pOther));
        QCOMPARE(pBody->GetLinkKey(), pOther->GetLinkKey());
        QCOMPARE(pBody->GetText(0), QString("Flap"));
        QVERIFY(pBody->GetBool("1D.CutZones", true));
        QVERIFY(pBody->GetPositionName().isEmpty());
        // Back to the defaults: the keys go.
        CBody qFresh;
        QVERIFY(pBody->CopyLinkedDataFrom(&qFresh));
        QVERIFY(!pBody->GetPackKeys("1D").contains("External"));
        CZone* pZone = qWorld.AddZone(IVector3D(2, 2, 2), QString(), 0, false);
        // The serialized bytes are taken before the attempt, so the comparison shows that a source
        // of another class is refused before anything in the body is changed.
        const QByteArray qBefore = pBody->Serialize();
        QVERIFY(!pBody->CopyLinkedDataFrom(pZone));
        QCOMPARE(pBody->Serialize(), qBefore);
    }

    void vertexLines_data()
    {
        QTest::addColumn<DVector3D>("dPoint");
        QTest::addColumn<QString>("sExpected");
        QTest::newRow("never moved") << DVector3D(0, 0, 0) << "-vertex NONAME 0 0 0\n";
        // The numbers follow the stream's usual six significant digits, so 1234567 turns into an
        // exponent form. Unlike the transform lines, nothing is snapped to zero: the next row
        // keeps 1e-20 and even the sign of -0.
        QTest::newRow("six digits") << DVector3D(0.1234567, 1234567, -0.5)
                                    << "-vertex NONAME 0.123457 1.23457e+06 -0.5\n";
        QTest::newRow("small") << DVector3D(0.0000001, 1e-20, -0.0) << "-vertex NONAME 1e-07 1e-20 -0\n";
    }

    void vertexLines()
    {
        QFETCH(DVector3D, dPoint);
        QFETCH(QString, sExpected);
        CKovraZoneWorld qWorld(false);
        auto* pVertex = static_cast<CVertex*>(qWorld.AddItem(8));
        pVertex->SetDVector3D("1D.XYZ", dPoint, DVector3D(0, 0, 0));
        QVector<qint64> qExcluded;
        QCOMPARE(Written([&](QTextStream& s) { QVERIFY(pVertex->WriteInput(s, qExcluded)); }), sExpected);
        // Leaving out an excluded vertex counts as success: the call returns true and writes
        // nothing. A refusal also writes nothing but returns false.
        qExcluded = {pVertex->GetId()};
        QCOMPARE(Written([&](QTextStream& s) { QVERIFY(pVertex->WriteInput(s, qExcluded)); }), QString());
    }

    // A text with a line break would start a solver command of its own: the
    // writer refuses it, writes nothing and names the item.
    void lineBreaksAreRefused()
    {
        CKovraZoneWorld qWorld(false);
        CKovraSimulation* pSimulation = qWorld.m_pSimulation;
        QVector<qint64> qExcluded;
        CZone* pZone = AddNamedZone(qWorld, "Wing\n-zone newp3d evil 1 x", IVector3D(2, 2, 2));
        StartExport(pSimulation);
        // The flag starts as true, so the check below can pass only if the writer really returned
        // false.
        bool bWritten = true;
        QString sText = Written([&](QTextStream& s) { bWritten = pZone->WriteInput(s, qExcluded); });
        QVERIFY(!bWritten);
        QCOMPARE(sText, QString());
        QVERIFY(pSimulation->GetInputFault().contains(QString("zone %1").arg(pZone->GetId())));

        // Also in the position name, the grid path and the free texts, and
        // for a cropped zone.
        const QString sSeparator(QChar(0x2028));
        // Each entry puts a different kind of line break into a different field: U+2028, carriage
        // return, line feed and vertical tab. Testing for "\n" alone would let three of the four
        // through. The first entry refers to the local separator text, which outlives the list's
        // use.
        const QList<std::function<void(CZone*)>> qSpoilers{
            [&](CZone* p) { p->SetPositionName("Left" + sSeparator); },
            [](CZone* p) { p->SetString("Grid.AbsoluteFileName", "/a\r/g.x", QString()); },
            [](CZone* p) { p->SetString("1D.FkValue", "0.4\n-zone x", QString()); },
            [](CZone* p) { p->SetString("1D.ChimeraTolerance", "1e-5\v", QString()); }};
        for (const auto& fSpoil : qSpoilers) {
            // The limit 0 stands for a zone left whole, 20 for one cut into pieces, as those take
            // different paths through the writer. A new zone is made for each case, so no earlier
            // spoiled text can cause the refusal.
            for (qint64 nLimit : {qint64(0), qint64(20)}) {
                CZone* p = AddNamedZone(qWorld, "Fine", IVector3D(8, 2, 2));
                if (nLimit > 0)
                    CropInI(p, nLimit);
                fSpoil(p);
                // Clearing the fault each time makes the check below speak for this zone and not
                // for the one before it.
                StartExport(pSimulation);
                sText = Written([&](QTextStream& s) { bWritten = p->WriteInput(s, qExcluded); });
                QVERIFY(!bWritten);
                QCOMPARE(sText, QString());
                QVERIFY(!pSimulation->GetInputFault().isEmpty());
            }
        }

        auto* pBody = static_cast<CBody*>(qWorld.AddItem(1));
        // The body name carries a form feed and the vertex name below U+0085, the next-line
        // character, so all three kinds of item are covered with further break characters.
        pBody->SetText(0, "Body\x0c");
        StartExport(pSimulation);
        QCOMPARE(Written([&](QTextStream& s) { QVERIFY(!pBody->WriteInput(s, qExcluded)); }), QString());
        QVERIFY(pSimulation->GetInputFault().contains(QString("body %1").arg(pBody->GetId())));
        auto* pVertex = static_cast<CVertex*>(qWorld.AddItem(8));
        pVertex->SetText(0, QString("V") + QChar(0x85));
        StartExport(pSimulation);
        QCOMPARE(Written([&](QTextStream& s) { QVERIFY(!pVertex->WriteInput(s, qExcluded)); }), QString());
        QVERIFY(pSimulation->GetInputFault().contains(QString("vertex %1").arg(pVertex->GetId())));
    }

    // Outside a simulation nothing is written; a missing grid path leaves
    // an empty field; a cropped zone keeps what it wrote before it failed.
    void withoutSimulationOrPath()
    {
        QVector<qint64> qExcluded;
        // This zone and the body below live on the stack and never join a simulation, so the
        // writers find no solver or counters to work with and must return false without writing.
        CZone qZone;
        qZone.SetDimensions(IVector3D(2, 2, 2));
        QCOMPARE(Written([&](QTextStream& s) { QVERIFY(!qZone.WriteInput(s, qExcluded)); }), QString());
        QCOMPARE(Written([&](QTextStream& s) { QVERIFY(!qZone.WriteZoneInput(s, qExcluded, -1)); }), QString());
        CBody qBody;
        QCOMPARE(Written([&](QTextStream& s) { QVERIFY(!qBody.WriteInput(s, qExcluded)); }), QString());

        CKovraZoneWorld qWorld(false);
        CZone* pZone = qWorld.AddZone(IVector3D(2, 2, 2), QString(), 0, false);
        StartExport(qWorld.m_pSimulation);
        // The two blanks after "newp3d" enclose the empty path field. Neither a path nor a name
        // was set, so the name field falls back to NONAME.
        QVERIFY(Written([&](QTextStream& s) { QVERIFY(pZone->WriteInput(s, qExcluded)); })
                    .contains("\n-zone newp3d  0 NONAME\n"));
    }
};

// The class is declared in a source file, so its generated meta-object code has to be included
// here, after the class is complete.
QTEST_MAIN(TestZoneInput)
#include "tst_zoneinput.moc"

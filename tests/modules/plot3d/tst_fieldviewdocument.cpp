// A restart set of the other viewer as a display-state document: each case
// sets up an importer and names the places in the document (a path of keys
// and array positions, "*" for every element) with the JSON they must hold.
// Numbers are compared to 1e-9; an expected object is compared key by key.
#include "modules/plot3d/fieldviewrestartimporter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <cmath>
#include <functional>

namespace {

using FnSetup = std::function<void(CFieldViewRestartImporter&)>;

// A coordinate surface normal to x (so that its drawable carries the attributes).
void AddCut(CFieldViewRestartImporter& q, const std::function<void(SFieldViewDisplayAttributes&)>& fn = {})
{
    // The callback runs before the surface is appended, so a case can adjust the attributes here;
    // other fields, such as the axis, must be changed afterwards through
    // q.m_qCoordinateSurfaces[0].
    SFieldViewCoordinateSurface s;
    s.m_nAxis = 4;
    s.m_dX = 1.5;
    if (fn)
        fn(s.m_sAttributes);
    q.m_qCoordinateSurfaces.append(s);
}

// The grid index counts from 0, while the plane counts from 1 and 0 means no plane. Surface(2, 1)
// is thus expected in the third grid with constantDirection 0, and Surface(0, 0) is expected to
// leave no trace in the document.
SFieldViewComputationalSurface Surface(qint32 nGrid, qint32 nPlane)
{
    SFieldViewComputationalSurface s;
    s.m_nGridIndex = nGrid;
    s.m_nDirectionPlane = nPlane;
    return s;
}

// The three values are x, 2x and 3x, so Seed(true, 2.0) must show up as [2, 4, 6]. With bXYZ false
// they do not count as coordinates yet, and the document leaves such a seed out.
SFieldViewSeed Seed(bool bXYZ, double x)
{
    SFieldViewSeed s;
    s.m_bXYZ = bXYZ;
    s.m_dValues[0] = x;
    s.m_dValues[1] = 2 * x;
    s.m_dValues[2] = 3 * x;
    return s;
}

// Takes one path element per call and recurses on the rest. A missing key or an index past the end
// gives an undefined value instead of a crash, so a wrong path shows up as a failed match.
QJsonValue At(const QJsonValue& qValue, const QStringList& qPath)
{
    if (qPath.isEmpty())
        return qValue;
    const QString& s = qPath.first();
    const QStringList qRest = qPath.mid(1);
    if (s == "*") {
        QJsonArray a;
        for (const QJsonValue& v : qValue.toArray())
            a.append(At(v, qRest));
        return a;
    }
    // A part that parses as a whole number is taken as an array position, so an object key made
    // only of digits cannot be reached by a path.
    bool bIndex = false;
    const int n = s.toInt(&bIndex);
    return At(bIndex ? qValue.toArray().at(n) : qValue.toObject().value(s), qRest);
}

// The expected value decides how the comparison is made. Arrays must agree in length and order,
// but objects are checked one way: keys that only the actual object has are ignored, which lets a
// case name just the members it cares about.
bool Matches(const QJsonValue& qActual, const QJsonValue& qExpected)
{
    if (qExpected.isDouble())
        return qActual.isDouble() && std::fabs(qActual.toDouble() - qExpected.toDouble()) < 1e-9;
    if (qExpected.isArray()) {
        const QJsonArray a = qActual.toArray(), e = qExpected.toArray();
        // toArray() gives an empty array for a value that is not an array, so without the
        // isArray() test a missing value would match an expected [].
        if (!qActual.isArray() || a.size() != e.size())
            return false;
        for (int i = 0; i < e.size(); ++i)
            if (!Matches(a.at(i), e.at(i)))
                return false;
        return true;
    }
    if (qExpected.isObject()) {
        const QJsonObject e = qExpected.toObject();
        for (auto it = e.constBegin(); it != e.constEnd(); ++it)
            if (!Matches(qActual.toObject().value(it.key()), it.value()))
                return false;
        // The same guard for objects: an expected {} runs through no keys and would otherwise
        // match anything.
        return qActual.isObject();
    }
    // Strings, booleans and null have to be equal in type and value.
    return qActual == qExpected;
}

// A QJsonDocument holds an array or an object, so the value is wrapped in an array to let plain
// numbers and strings be printed in the failure message too.
QString Text(const QJsonValue& v)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact));
}

} // namespace

// Lets QtTest keep the setup functions in a data column and fetch them back. The macro specialises
// a Qt template and therefore has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(FnSetup)

class TestFieldViewDocument : public QObject
{
    Q_OBJECT

private slots:
    // The expected column is JSON text, so a string value carries its own quotes inside the raw
    // literal, as in the colour map rows.
    void document_data()
    {
        QTest::addColumn<FnSetup>("fnSetup");
        QTest::addColumn<QString>("sPath");
        QTest::addColumn<QString>("sExpected");

        // Leads to the drawable of the first coordinate surface, so rows using it must call
        // AddCut. The trailing slash does no harm, because document() skips empty path parts.
        const QString sDrawable = "viewportDisp/coordinateSurfaces/0/selectable/drawables/0/";
        QTest::newRow("mirror mode 2 about y") << FnSetup([](CFieldViewRestartImporter& q) {
            q.m_nDuplicationMode = 2;
            q.m_nMirrorAxis = 1;
        }) << "userCustomSettings"
                                               << R"({"mirror.X": false, "mirror.Y": true, "mirror.Z": false,
                                                     "mirror.offsetX": 0, "mirror.offsetY": 0, "mirror.offsetZ": 0})";
        // Same axis as the row before; only the mode differs, which shows that the axis alone does
        // not switch a mirror on.
        QTest::newRow("mirror mode 1: no axis") << FnSetup([](CFieldViewRestartImporter& q) {
            q.m_nDuplicationMode = 1;
            q.m_nMirrorAxis = 1;
        }) << "userCustomSettings"
                                                << R"({"mirror.X": false, "mirror.Y": false, "mirror.Z": false})";
        // AddCut leaves the x position at 1.5, yet the plane value has to be 0: with this code the
        // normal is y and the x position must not leak in.
        QTest::newRow("axis code 0") << FnSetup([](CFieldViewRestartImporter& q) {
            AddCut(q);
            q.m_qCoordinateSurfaces[0].m_nAxis = 0;
        }) << "viewportDisp/coordinateSurfaces/0/selectable"
                                     << R"({"planeNormal": [0, 1, 0], "planeValue": 0, "subjects": []})";
        QTest::newRow("axis code 4: x position") << FnSetup([](CFieldViewRestartImporter& q) { AddCut(q); })
                                                 << "viewportDisp/coordinateSurfaces/0/selectable"
                                                 << R"({"planeNormal": [1, 0, 0], "planeValue": 1.5})";
        // The range holds a minimum and maximum for each direction in turn. A minimum of -1
        // becomes 1 and a maximum of -1 becomes 9999, while the last pair, 3 and 5, is kept. Plane
        // 2 becomes constantDirection 1, and the second surface, with plane 0, is dropped.
        QTest::newRow("computational surface, -1 limits") << FnSetup([](CFieldViewRestartImporter& q) {
            SFieldViewComputationalSurface s = Surface(0, 2);
            const qint32 nCurrent[3] = {1, 7, 1}, nRange[6] = {-1, -1, -1, -1, 3, 5};
            std::copy(nCurrent, nCurrent + 3, s.m_nCurrent);
            std::copy(nRange, nRange + 6, s.m_nRange);
            q.m_qComputationalSurfaces << s << Surface(0, 0);
        }) << "viewportDisp/meshBlocks"
                                                          << R"([{"blockName": "Wing", "disp": {"surfaces": [
                                                                {"constantDirection": 1, "constantValue": [1, 7, 1],
                                                                 "ijkMin": [1, 1, 3], "ijkMax": [9999, 9999, 5]}]}}])";
        // document() passes a single block name, so index 2 falls back to its number counted from
        // 1, "Grid3". Index 1 has no surface and gets no entry, and -4 shares the first block with
        // 0.
        QTest::newRow("blocks ascending, unnamed as GridN") << FnSetup([](CFieldViewRestartImporter& q) {
            q.m_qComputationalSurfaces << Surface(2, 1) << Surface(-4, 3) << Surface(0, 1);
        }) << "viewportDisp/meshBlocks/*/blockName"
                                                            << R"(["Wing", "Grid3"])";
        // Within a block the surfaces keep the order in which they were appended: plane 3 gives 2,
        // then plane 1 gives 0.
        QTest::newRow("negative grid index is block 0") << FnSetup([](CFieldViewRestartImporter& q) {
            q.m_qComputationalSurfaces << Surface(-4, 3) << Surface(0, 1);
        }) << "viewportDisp/meshBlocks/0/disp/surfaces/*/constantDirection"
                                                        << "[2, 0]";
        // The first rake has no resolved seed and yields no streamline entry at all. The second
        // loses only its middle seed, so one entry with two points remains.
        QTest::newRow("rakes: unresolved seeds left out") << FnSetup([](CFieldViewRestartImporter& q) {
            SFieldViewRake r;
            r.m_qSeeds << Seed(false, 1.0);
            q.m_qRakes << r;
            r.m_qSeeds = {Seed(true, 1.0), Seed(false, 5.0), Seed(true, 2.0)};
            q.m_qRakes << r;
        }) << "viewportDisp/streamlines"
                                                          << R"([{"showSeeds": false,
                "streamlineDrawable": {"drawWireframe": true, "drawShaded": false},
                "seedDrawable": {"drawWireframe": true, "drawShaded": false, "drawNodes": true, "nodeVisible": true,
                                 "geometricColor": true, "xyzList": [[1, 2, 3], [2, 4, 6]]}}])";
        // The groups must be present as empty arrays even when the importer holds nothing.
        QTest::newRow("empty groups") << FnSetup([](CFieldViewRestartImporter&) {}) << "viewportDisp"
                                      << R"({"isoSurfaces": [], "extremePoints": [], "coordinateSurfaces": [],
                                            "meshBlocks": [], "streamlines": []})";
        QTest::newRow("contour count 16 by default") << FnSetup([](CFieldViewRestartImporter& q) { AddCut(q); })
                                                     << sDrawable + "contourCount" << "16";
        QTest::newRow("importer contour count") << FnSetup([](CFieldViewRestartImporter& q) {
            q.m_nContourCount = 9;
            AddCut(q);
        }) << sDrawable + "contourCount" << "9";
        // Together with the two rows before, this fixes the precedence: the surface's own count,
        // here 12, then the importer's 9, then 16.
        QTest::newRow("attribute contour count wins") << FnSetup([](CFieldViewRestartImporter& q) {
            q.m_nContourCount = 9;
            AddCut(q, [](SFieldViewDisplayAttributes& a) { a.m_nContourCount = 12; });
        }) << sDrawable + "contourCount" << "12";
        // The table has an entry for 1 but the surface asks for 3, so the grey must come from the
        // failed lookup and not from an empty table.
        QTest::newRow("missing colour is grey") << FnSetup([](CFieldViewRestartImporter& q) {
            q.m_qColorTable.insert(1, QColor(255, 0, 0));
            AddCut(q, [](SFieldViewDisplayAttributes& a) { a.m_nColorIndex = 3; });
        }) << sDrawable
                                                << R"({"shadeColor": [0.8, 0.8, 0.8, 1], "wireframeColor": [0.8, 0.8, 0.8, 1]})";
        // Channels are scaled from 0..255 to 0..1, so 51 becomes 0.2; the fourth number is 1.
        QTest::newRow("table colour") << FnSetup([](CFieldViewRestartImporter& q) {
            q.m_qColorTable.insert(3, QColor(255, 0, 51));
            AddCut(q, [](SFieldViewDisplayAttributes& a) { a.m_nColorIndex = 3; });
        }) << sDrawable + "shadeColor"
                                      << "[1, 0, 0.2, 1]";
        // Alpha is the complement of the transparency: 1 - 0.25 = 0.75.
        QTest::newRow("transparency 0.25") << FnSetup([](CFieldViewRestartImporter& q) {
            AddCut(q, [](SFieldViewDisplayAttributes& a) { a.m_dTransparency = 0.25; });
        }) << sDrawable + "alphaValue" << "0.75";
        // Only names with the [PLOT3D] tag are translated here; the plain "Pressure" passes
        // through unchanged. Having a scalar function turns geometricColor off, and the next row
        // shows it on without one.
        QTest::newRow("plot3d pressure") << FnSetup([](CFieldViewRestartImporter& q) {
            AddCut(q, [](SFieldViewDisplayAttributes& a) {
                a.m_sScalarFunction = "Pressure [PLOT3D]";
                a.m_sVectorFunction = "Momentum-Vectors [PLOT3D]";
                a.m_sThresholdFunction = "Pressure";
            });
        }) << sDrawable
                                         << R"({"scalarVariable": "P[Q]", "vectorVariable": "Momentum",
                                               "thresholdVariable": "Pressure", "geometricColor": false})";
        QTest::newRow("no scalar function") << FnSetup([](CFieldViewRestartImporter& q) { AddCut(q); })
                                            << sDrawable << R"({"scalarVariable": "", "geometricColor": true})";
        QTest::newRow("colour map type 7") << FnSetup([](CFieldViewRestartImporter& q) {
            q.m_nColorMapType = 7;
            AddCut(q);
        }) << sDrawable + "colormapName" << R"("RGB LINEAR")";
        QTest::newRow("colour map type 54") << FnSetup([](CFieldViewRestartImporter& q) {
            q.m_nColorMapType = 54;
            AddCut(q);
        }) << sDrawable + "colormapName" << R"("Viridis")";
        // Display types are recoded, not copied: this row expects 5 to become 4, and the two after
        // it 4 to become 1 and 12 to become 2, each with its own draw flags.
        QTest::newRow("display type 5: contours") << FnSetup([](CFieldViewRestartImporter& q) {
            AddCut(q, [](SFieldViewDisplayAttributes& a) {
                a.m_nDisplayType = 5;
                a.m_bShowMesh = true;
            });
        }) << sDrawable
                                                  << R"({"displayType": 4, "drawShaded": false, "drawWireframe": true,
                                                        "drawContours": true, "drawNodes": false, "timeCode": -1})";
        QTest::newRow("display type 4: wireframe") << FnSetup([](CFieldViewRestartImporter& q) {
            AddCut(q, [](SFieldViewDisplayAttributes& a) { a.m_nDisplayType = 4; });
        }) << sDrawable << R"({"displayType": 1, "drawShaded": false, "drawWireframe": true})";
        QTest::newRow("display type 12: shaded") << FnSetup([](CFieldViewRestartImporter& q) {
            AddCut(q, [](SFieldViewDisplayAttributes& a) { a.m_nDisplayType = 12; });
        }) << sDrawable << R"({"displayType": 2, "drawShaded": true, "drawWireframe": false})";
        // The expected centre is three times the translation, the scale being 3: 1 gives 3 and -1
        // gives -3.
        QTest::newRow("view size and centre") << FnSetup([](CFieldViewRestartImporter& q) {
            q.m_dZoom = 2.0;
            q.m_dScale = 3.0;
            q.m_dTranslation[0] = 1.0;
            q.m_dTranslation[1] = -1.0;
        }) << "viewer"
                                              << R"({"rotationPoint": [0, 0, 0],
                                                    "camera": {"viewSize": [4.8, 3], "viewCenter": [3, -3]}})";
        // Element 0 of the rotation is the angle and elements 1 to 3 are the axis. Only the axis
        // is set here, and without an angle it must have no effect.
        QTest::newRow("angle 0: identity") << FnSetup([](CFieldViewRestartImporter& q) {
            q.m_dRotation[1] = 1.0;
        }) << "viewer/camera/viewMatrix"
                                           << "[1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]";
        // The angle is in radians. Read row by row, the matrix starts with cos, -sin and then sin,
        // cos. The cosine of M_PI / 2 is not exactly zero in floating point, so this row relies on
        // the tolerance in Matches.
        QTest::newRow("90 degrees about z") << FnSetup([](CFieldViewRestartImporter& q) {
            q.m_dRotation[0] = M_PI / 2;
            q.m_dRotation[3] = 1.0;
        }) << "viewer/camera/viewMatrix"
                                            << "[0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]";
        // An empty path selects the whole document, of which only the two keys listed here are
        // compared.
        QTest::newRow("top level") << FnSetup([](CFieldViewRestartImporter&) {}) << ""
                                   << R"({"version": 1, "userCustomSettings_comment":
                "Edit userCustomSettings above to customize display. Do not modify data below manually."})";
    }

    // Runs the row's setup on a fresh importer, builds the document and compares the value at the
    // path with the expected JSON.
    void document()
    {
        QFETCH(FnSetup, fnSetup);
        QFETCH(QString, sPath);
        QFETCH(QString, sExpected);
        CFieldViewRestartImporter q;
        fnSetup(q);
        // Taken after the setup, so that the checks at the end see only what building the document
        // might change.
        const CFieldViewRestartImporter qBefore = q;
        const QJsonObject qDocument = q.BuildDisplayJson({"Wing"}, 1.0);
        QJsonParseError e;
        // The brackets make any value a valid document, even a bare 16, and array().at(0) takes it
        // out again. Parsing is checked first, so a typing error in a row is reported as such and
        // not as a mismatch.
        const QJsonDocument qExpected = QJsonDocument::fromJson(("[" + sExpected + "]").toUtf8(), &e);
        QVERIFY2(e.error == QJsonParseError::NoError, qPrintable(e.errorString()));
        const QJsonValue qActual = At(qDocument, sPath.split('/', Qt::SkipEmptyParts));
        QVERIFY2(Matches(qActual, qExpected.array().at(0)), qPrintable(Text(qActual)));
        // keys() is sorted, so the list has to be in alphabetical order. This exact comparison
        // catches surplus top-level keys, which Matches would let pass.
        QCOMPARE(qDocument.keys(), (QStringList{"userCustomSettings", "userCustomSettings_comment", "version",
                                                "viewer", "viewportDisp"}));
        // The importer is not changed.
        QCOMPARE(q.m_qCoordinateSurfaces.size(), qBefore.m_qCoordinateSurfaces.size());
        QCOMPARE(q.m_nContourCount, qBefore.m_nContourCount);
    }

    // Upper or lower case and hyphens for spaces do not hinder recognition, as the hyphenated row
    // shows. An unknown name comes back unchanged, and an empty one stays empty.
    void functionNames_data()
    {
        QTest::addColumn<QString>("sName");
        QTest::addColumn<QString>("sVariable");
        QTest::newRow("density") << "Density [PLOT3D]" << "R";
        QTest::newRow("hyphenated") << "stagnation-energy [plot3d]" << "RE";
        QTest::newRow("mach") << "Mach Number [PLOT3D]" << "M[Q]";
        QTest::newRow("unknown keeps case") << "Vorticity X" << "Vorticity X";
        QTest::newRow("empty") << "" << "";
    }

    void functionNames()
    {
        QFETCH(QString, sName);
        QFETCH(QString, sVariable);
        QCOMPARE(CFieldViewRestartImporter::MapFunctionName(sName), sVariable);
    }
};

QTEST_MAIN(TestFieldViewDocument)
#include "tst_fieldviewdocument.moc"

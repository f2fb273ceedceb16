// Boundary patches of unstructured blocks without a GL context, on CGNS
// files loaded through the grid manager: corners, fan triangles, face edges
// and the border, the border against VTK's boundary-edge filter, values and
// their fallback, contours and glyphs in closed form, updates, picks and bad
// input.
#include "core/preferences.h"
#include "support/testenv.h"
#include "render/drawable/glitem.h"
#include "render/drawable/unsbcdrawable.h"
#include "simulation/simulationmanager.h"
#include "support/patchworld.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

#include <cfloat>
#include <cmath>
#include <limits>
#include <memory>

namespace {

// Fields of the planar patch: linear in x and y.
double Linear(const DVector3D& p)
{
    return 0.3 * p.x + 0.7 * p.y + 0.05;
}

QVector<QPair<qint64, qint64>> NodePairs(const CUnsBCDrawable& d, const QVector<quint32>& q)
{
    QVector<QPair<qint64, qint64>> r;
    for (int k = 0; k + 1 < q.size(); k += 2) {
        const qint64 a = d.GetCornerNodeIds()[int(q[k])];
        const qint64 b = d.GetCornerNodeIds()[int(q[k + 1])];
        r << qMakePair(std::min(a, b), std::max(a, b));
    }
    std::sort(r.begin(), r.end());
    return r;
}

// The distance of p from the segment a-b.
double SegmentDistance(const DVector3D& p, const DVector3D& a, const DVector3D& b)
{
    const DVector3D d = b - a;
    const double l = d.Dot(d);
    const double t = l > 0 ? std::max(0.0, std::min(1.0, (p - a).Dot(d) / l)) : 0.0;
    return (p - (a + d * t)).Length();
}

QVector<CGLItem*> PickItems(const CGLItemTree* p)
{
    QVector<CGLItem*> q;
    if (!p)
        return q;
    q = p->GetItems();
    for (int c : {CGLItemTree::ChildBelow, CGLItemTree::ChildSpanning, CGLItemTree::ChildAbove})
        q += PickItems(p->GetChild(c));
    return q;
}

} // namespace

class TestUnsBCDrawable : public QObject
{
    Q_OBJECT

    QTemporaryDir m_qDir;
    std::unique_ptr<CPatchWorld> m_pWorld;

    std::unique_ptr<CUnsBCDrawable> Make(const QString& sName, int nType = 1)
    {
        std::unique_ptr<CUnsBCDrawable> p(
            new CUnsBCDrawable(m_pWorld->m_nSimulationId, CItemWorld::View, m_pWorld->m_nItem, sName));
        p->SetDisplayType(nType);
        return p;
    }
    qint64 Variable(const QString& sName) const { return m_pWorld->m_qVariables.value(sName, -1); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_qDir.isValid());
        CPreferences::Instance().SetBool("Basic.UseDisplayLists", true, true);
    }

    void init()
    {
        m_pWorld.reset(new CPatchWorld);
        QString sError;
        const QMap<QString, CPatchWorld::FnField> qFields = {
            {"Pressure", Linear},
            {"U", [](const DVector3D& p) { return 0.1 * p.y; }},
            {"Owner", [](const DVector3D&) { return -3.7; }},
            {"Gappy", [](const DVector3D& p) { return p.x < 2.0 ? std::nan("") : p.x; }},
        };
        QVERIFY2(m_pWorld->Create(m_qDir.filePath("patch.cgns"), CPatchWorld::SLayout(), qFields, &sError),
                 qPrintable(sError));
    }
    void cleanup() { m_pWorld.reset(); }

    void Faces_data()
    {
        QTest::addColumn<QVector<QVector<qint64>>>("qFaces");
        QTest::addColumn<QVector<qint64>>("qNodeIds");
        QTest::addColumn<QVector<quint32>>("qTriangles");
        QTest::addColumn<QVector<quint32>>("qWireframe");
        QTest::addColumn<QVector<quint32>>("qOutline");
        QTest::newRow("one quadrilateral")
            << QVector<QVector<qint64>>{{10, 11, 12, 13}} << QVector<qint64>{10, 11, 12, 13}
            << QVector<quint32>{0, 1, 2, 0, 2, 3} << QVector<quint32>{0, 1, 1, 2, 2, 3, 3, 0}
            << QVector<quint32>{0, 1, 1, 2, 2, 3, 3, 0};
        QTest::newRow("two triangles sharing 5-7")
            << QVector<QVector<qint64>>{{5, 6, 7}, {5, 7, 8}} << QVector<qint64>{5, 6, 7, 5, 7, 8}
            << QVector<quint32>{0, 1, 2, 3, 4, 5} << QVector<quint32>{0, 1, 1, 2, 2, 0, 3, 4, 4, 5, 5, 3}
            << QVector<quint32>{0, 1, 1, 2, 4, 5, 5, 3};
        QTest::newRow("a two-node face is ignored")
            << QVector<QVector<qint64>>{{1, 2}, {3, 4, 20}} << QVector<qint64>{3, 4, 20}
            << QVector<quint32>{0, 1, 2} << QVector<quint32>{0, 1, 1, 2, 2, 0} << QVector<quint32>{0, 1, 1, 2, 2, 0};
        QTest::newRow("a six-node face: four fan triangles")
            << QVector<QVector<qint64>>{{0, 1, 2, 18, 17, 16}} << QVector<qint64>{0, 1, 2, 18, 17, 16}
            << QVector<quint32>{0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5}
            << QVector<quint32>{0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 0}
            << QVector<quint32>{0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 0};
        // Bad input: ids outside the grid's nodes take the face out; a face
        // that repeats a node is drawn as it is.
        QTest::newRow("node ids outside the grid")
            << QVector<QVector<qint64>>{{0, 1, -1}, {0, 1, 100000}, {0, 1, 17}} << QVector<qint64>{0, 1, 17}
            << QVector<quint32>{0, 1, 2} << QVector<quint32>{0, 1, 1, 2, 2, 0} << QVector<quint32>{0, 1, 1, 2, 2, 0};
        QTest::newRow("repeated node") << QVector<QVector<qint64>>{{0, 1, 1, 17}} << QVector<qint64>{0, 1, 1, 17}
                                       << QVector<quint32>{0, 1, 2, 0, 2, 3}
                                       << QVector<quint32>{0, 1, 1, 2, 2, 3, 3, 0}
                                       << QVector<quint32>{0, 1, 1, 2, 2, 3, 3, 0};
        QTest::newRow("no faces") << QVector<QVector<qint64>>{} << QVector<qint64>{} << QVector<quint32>{}
                                  << QVector<quint32>{} << QVector<quint32>{};
    }
    void Faces()
    {
        QFETCH(QVector<QVector<qint64>>, qFaces);
        QFETCH(QVector<qint64>, qNodeIds);
        QFETCH(QVector<quint32>, qTriangles);
        QFETCH(QVector<quint32>, qWireframe);
        QFETCH(QVector<quint32>, qOutline);
        m_pWorld->SetPatch("test", qFaces);
        auto d = Make("test", 1);
        QVERIFY(d->NeedsUpdate());
        d->UpdateGeometry();
        QCOMPARE(d->GetCornerNodeIds(), qNodeIds);
        QCOMPARE(d->GetTriangleIndices(), qTriangles);
        QCOMPARE(d->GetWireframeIndices(), qWireframe);
        QCOMPARE(d->GetOutlineIndices(), qOutline);
        QCOMPARE(d->GetCornerPositions().size(), qNodeIds.size());
        IGrid* pGrid = m_pWorld->Grid();
        for (int c = 0; c < qNodeIds.size(); ++c)
            QCOMPARE(d->GetCornerPositions()[c], pGrid->PointByIndex(qNodeIds[c]));
        pGrid->Dispose();
        for (float f : d->GetOutlineFlags())
            QCOMPARE(f, 0.0f);
        // Normals (0, 0, 1) until shaded, then the face's own.
        for (const DVector3D& n : d->GetCornerNormals())
            QCOMPARE(n, DVector3D(0, 0, 1));
        d->SetDisplayType(2);
        QVERIFY(d->NeedsUpdate());
        d->UpdateGeometry();
        for (const DVector3D& n : d->GetCornerNormals())
            QVERIFY(n == DVector3D(0, 0, 0) || (n.x == 0.0 && n.y == 0.0 && std::fabs(n.z) == 1.0));
        // Without a solution every corner takes the colormap's effective
        // maximum, and it is both ends of the range; with no corners the
        // range stays empty.
        const QPair<double, double> qRange = d->GetMinMaxValues();
        const double dTop = d->GetColormapRange().second;
        for (float f : d->GetCornerValues())
            QCOMPARE(f, float(dTop));
        if (qNodeIds.isEmpty())
            QCOMPARE(qRange, qMakePair(DBL_MAX, -DBL_MAX));
        else
            QCOMPARE(qRange, qMakePair(dTop, dTop));
    }

    // The border of a few hundred mixed faces around a hole: the same sides
    // as VTK's boundary-edge filter finds on the same polygons.
    void BorderMatchesVtk()
    {
        auto d = Make("wall", 0);
        d->UpdateGeometry();
        IGrid* pGrid = m_pWorld->Grid();
        const int nPatch = pGrid->GetPatchNames().indexOf("wall");
        QVERIFY(nPatch >= 0);
        const QVector<QVector<qint64>> qFaces = pGrid->GetPatchFaces()[nPatch];
        QVERIFY(qFaces.size() > 200);
        QString sInput;
        QTextStream s(&sInput);
        s.setRealNumberPrecision(17);
        s << m_pWorld->m_nNodeCount << "\n";
        for (qint64 n = 0; n < m_pWorld->m_nNodeCount; ++n) {
            const DVector3D p = pGrid->PointByIndex(n);
            s << p.x << " " << p.y << " " << p.z << "\n";
        }
        pGrid->Dispose();
        for (const QVector<qint64>& f : qFaces) {
            s << f.size();
            for (qint64 n : f)
                s << " " << n;
            s << "\n";
        }
        s.flush();
        QFile qScript(TestEnv::SourcePath("tests/render/drawable/featureedges.py"));
        QVERIFY(qScript.exists());
        QProcess p;
        const QString sPython = QFile::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
        p.start(sPython, {qScript.fileName()});
        QVERIFY(p.waitForStarted());
        p.write(sInput.toUtf8());
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished(60000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        QVector<QPair<qint64, qint64>> qVtk;
        for (const QByteArray& l : p.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> q = l.simplified().split(' ');
            if (q.size() == 2)
                qVtk << qMakePair(q[0].toLongLong(), q[1].toLongLong());
        }
        std::sort(qVtk.begin(), qVtk.end());
        // Outer square 4 x 15 sides, hole 4 x 3 sides.
        QCOMPARE(qVtk.size(), 4 * 15 + 4 * 3);
        QCOMPARE(NodePairs(*d, d->GetOutlineIndices()), qVtk);
        // The same search on a face list alone.
        const QVector<quint32> qAlone = CUnsBCDrawable::FindBorderEdges(qFaces);
        QCOMPARE(qAlone, d->GetOutlineIndices());
    }

    // Node ids at or above 2^32 are sides of their own.
    void BorderKeysTakeWholeNodeIds()
    {
        const qint64 nBig = qint64(1) << 32;
        // Side 1-2^32 is shared; 2^32-0 is not, though a key of the lower id
        // shifted by 32 bits over the higher one would make both 2^32.
        const QVector<QVector<qint64>> qFaces = {{0, 1, nBig}, {1, nBig + 1, nBig}};
        const QVector<quint32> q = CUnsBCDrawable::FindBorderEdges(qFaces);
        QCOMPARE(q, (QVector<quint32>{0, 1, 2, 0, 3, 4, 4, 5}));
    }

    // A planar patch and a linear field: every segment end lies on its level,
    // and a level's segments join: an end point is shared by two segments
    // unless it lies on the patch's border.
    void ContoursOnTheirLevels()
    {
        auto d = Make("wall", 1);
        d->SetScalarVariableId(Variable("Pressure"));
        d->SetColormapRange(0.0123, 14.87);
        d->SetContourCount(7);
        d->SetDisplayType(4);
        QCOMPARE(d->GetDisplayType(), 4);
        QVERIFY(d->NeedsUpdate());
        d->UpdateGeometry();
        const QVector<DVector3D>& p = d->GetContourPositions();
        QVERIFY(p.size() > 50);
        QCOMPARE(p.size(), 2 * d->GetContourLevels().size());
        QMap<qint64, QMap<QString, int>> qEnds;
        for (int i = 0; i < p.size(); ++i) {
            const qint64 k = d->GetContourLevels()[i / 2];
            const double L = 0.0123 + double(k - 1) / 7.0 * (14.87 - 0.0123);
            QVERIFY2(std::fabs(Linear(p[i]) - L) <= 1e-12, qPrintable(QString::number(Linear(p[i]) - L)));
            QCOMPARE(double(d->GetContourValues()[i]), double(float(L)));
            ++qEnds[k][QString("%1 %2 %3").arg(p[i].x, 0, 'g', 17).arg(p[i].y, 0, 'g', 17).arg(p[i].z, 0, 'g', 17)];
        }
        const QVector<DVector3D>& c = d->GetCornerPositions();
        const QVector<quint32>& o = d->GetOutlineIndices();
        auto OnBorder = [&](const DVector3D& q) {
            for (int e = 0; e + 1 < o.size(); e += 2)
                if (SegmentDistance(q, c[int(o[e])], c[int(o[e + 1])]) < 1e-9)
                    return true;
            return false;
        };
        for (auto it = qEnds.constBegin(); it != qEnds.constEnd(); ++it) {
            for (auto e = it.value().constBegin(); e != it.value().constEnd(); ++e) {
                const QStringList q = e.key().split(' ');
                const DVector3D dEnd(q[0].toDouble(), q[1].toDouble(), q[2].toDouble());
                QVERIFY2(e.value() == 2 || (e.value() == 1 && OnBorder(dEnd)),
                         qPrintable(QString("level %1 at %2: %3 segments").arg(it.key()).arg(e.key()).arg(e.value())));
            }
        }
        // A contour pick reports the value the pick carries.
        SPickHit qHit;
        qHit.m_dValue = 4.25;
        qHit.m_nPayload = IVector3D(3, 0, 0);
        DVector3D dPosition;
        IVector3D nSecond;
        QString sVariable, sText;
        double dValue = 0;
        d->GetPickInfo(qHit, dPosition, nSecond, sVariable, dValue, sText);
        QCOMPARE(dValue, 4.25);
        QCOMPARE(sVariable, QString("Pressure"));
    }

    // Glyphs sit at the corners, five vertices each with the 14 line
    // indices, and carry the node's vector (a scalar's value on all three
    // components).
    void GlyphsAtTheCorners()
    {
        auto d = Make("wall", 1);
        d->SetVectorVariableId(Variable("U"));
        QCOMPARE(d->GetDisplayType(), 6);
        d->UpdateGeometry();
        const int nCorners = d->GetCornerPositions().size();
        QVERIFY(nCorners > 0);
        QCOMPARE(d->GetGlyphIndices().size(), 14 * nCorners);
        const quint32 nPattern[14] = {0, 1, 1, 2, 1, 3, 1, 4, 2, 3, 3, 4, 4, 2};
        for (int k = 0; k < 14; ++k)
            QCOMPARE(d->GetGlyphIndices()[14 * 3 + k], 15 + nPattern[k]);
        QCOMPARE(d->GetCornerVectors().size(), nCorners);
        for (int c = 0; c < nCorners; ++c) {
            const DVector3D& p = d->GetCornerPositions()[c];
            QCOMPARE(d->GetCornerVectors()[c], DVector3D(0.1 * p.y, 0.1 * p.y, 0.1 * p.y));
        }
        // Vectors are drawn in the vector pass.
        QCOMPARE(d->GetRenderPass(), 1);
    }

    void Updates()
    {
        // The first frame builds, also on a steady simulation.
        auto d = Make("wall", 0);
        QCOMPARE(CSimulationManager::Instance()->GetTime(CItemWorld::View, m_pWorld->m_nSimulationId, false), -1.0);
        QVERIFY(d->NeedsUpdate());
        d->UpdateGeometry();
        QVERIFY(!d->GetCornerPositions().isEmpty());
        // A build without a draw stays out of date.
        QVERIFY(d->NeedsUpdate());

        // With only the outline on, a new scalar variable rebuilds the values.
        const float fBefore = d->GetCornerValues().first();
        d->SetScalarVariableId(Variable("Pressure"));
        QVERIFY(!d->IsValuesBuilt());
        d->UpdateGeometry();
        QCOMPARE(d->GetCornerValues().first(), float(Linear(d->GetCornerPositions().first())));
        QVERIFY(d->GetCornerValues().first() != fBefore);
        QCOMPARE(d->GetMinMaxValues().first, Linear(DVector3D(0, 0, 0)));
        QCOMPARE(d->GetMinMaxValues().second, Linear(DVector3D(15, 15, 0)));
        double dLowest = 0.0;
        QCOMPARE(d->GetMinValue(dLowest), DVector3D(0, 0, 0));
        QCOMPARE(dLowest, Linear(DVector3D(0, 0, 0)));

        // Every display type is accepted.
        auto f = Make("wall", 0);
        f->SetScalarVariableId(Variable("Pressure"));
        f->SetVectorVariableId(Variable("U"));
        for (int nType : {0, 2, 1, 3, 5, 4, 6}) {
            f->SetDisplayType(nType);
            QCOMPARE(f->GetDisplayType(), nType);
        }
    }

    void Picks()
    {
        // A node reports its value from the solution.
        auto d = Make("wall", 1);
        d->SetScalarVariableId(Variable("Pressure"));
        d->UpdateGeometry();
        QVERIFY(d->GetPickTree()->GetCount() > 0);
        SPickHit qHit;
        qHit.m_nPayload = IVector3D(17, 0, 0);
        qHit.m_dPosition = DVector3D(1, 2, 3);
        DVector3D dPosition;
        IVector3D nSecond(5, 5, 5);
        QString sVariable, sText;
        double dValue = 0;
        d->GetPickInfo(qHit, dPosition, nSecond, sVariable, dValue, sText);
        QCOMPARE(dPosition, DVector3D(1, 2, 3));
        QCOMPARE(sVariable, QString("Pressure"));
        QCOMPARE(dValue, Linear(DVector3D(1, 1, 0)));
        QVERIFY(sText.isEmpty());
        QCOMPARE(nSecond, IVector3D(5, 5, 5));
        // The corners are filed with their node ids.
        QSet<qint64> qPicked;
        for (CGLItem* p : PickItems(d->GetPickTree()))
            if (auto* pt = dynamic_cast<CGLPoint*>(p))
                qPicked.insert(pt->m_nIndex.i);
        QCOMPARE(qPicked.size(), QSet<qint64>(d->GetCornerNodeIds().begin(), d->GetCornerNodeIds().end()).size());

        // Values that are item ids: -3.7 names item 3.
        IVariable* pOwner = CVariableManager::Instance()->GetVariable(Variable("Owner"));
        pOwner->SetItemIdValues(true);
        auto e = Make("wall", 1);
        e->SetScalarVariableId(Variable("Owner"));
        e->GetPickInfo(qHit, dPosition, nSecond, sVariable, dValue, sText);
        QCOMPARE(dValue, -3.7);
        QCOMPARE(sText, QString(": None"));
        auto* pItem = new CItem;
        pItem->SetText(0, "Wing");
        m_pWorld->m_pSimulation->AddItem(pItem, 3);
        e->GetPickInfo(qHit, dPosition, nSecond, sVariable, dValue, sText);
        QCOMPARE(sText, QString(": -3.7 [Wing]"));

        // Without a variable of its own, the one the view shows names the value.
        auto f = Make("wall", 1);
        f->GetPickInfo(qHit, dPosition, nSecond, sVariable, dValue, sText);
        QVERIFY(sVariable.isEmpty());
        QCOMPARE(dValue, DBL_MAX);
        m_pWorld->m_pSimulation->SetViewScalarVariableId(CItemWorld::View, Variable("Pressure"));
        f->GetPickInfo(qHit, dPosition, nSecond, sVariable, dValue, sText);
        QCOMPARE(sVariable, QString("Pressure"));
        QCOMPARE(dValue, Linear(DVector3D(1, 1, 0)));
        // A variable that does not exist names nothing and has no value.
        m_pWorld->m_pSimulation->SetViewScalarVariableId(CItemWorld::View, 987654);
        f->GetPickInfo(qHit, dPosition, nSecond, sVariable, dValue, sText);
        QVERIFY(sVariable.isEmpty());
        QCOMPARE(dValue, DBL_MAX);
    }

    void EmptyPatches()
    {
        // An unknown name, an item of -1, an item without a grid: nothing to
        // show, and the camera box is left alone.
        const qint64 nBare = m_pWorld->AddItem();
        // A block whose file is not there: a grid without points or patches.
        const qint64 nMissing = m_pWorld->AddItem();
        CGridManager::Instance()->addUnstructuredGrid(m_pWorld->m_nSimulationId, nMissing, 0,
                                                      m_qDir.filePath("missing.cgns"), IVector3D(1, 1, 1),
                                                      IVector3D(1, 1, 1), -1.0);
        const QVector<std::shared_ptr<CUnsBCDrawable>> qCases = {
            std::shared_ptr<CUnsBCDrawable>(Make("nowhere", 3)),
            std::make_shared<CUnsBCDrawable>(m_pWorld->m_nSimulationId, CItemWorld::View, -1, "wall"),
            std::make_shared<CUnsBCDrawable>(m_pWorld->m_nSimulationId, CItemWorld::View, nBare, "wall"),
            std::make_shared<CUnsBCDrawable>(m_pWorld->m_nSimulationId, CItemWorld::View, nMissing, "wall"),
            std::make_shared<CUnsBCDrawable>(m_pWorld->m_nSimulationId + 50, CItemWorld::View, m_pWorld->m_nItem,
                                             "wall"),
        };
        for (const auto& d : qCases) {
            d->SetDisplayType(3);
            d->SetScalarVariableId(Variable("Pressure"));
            d->UpdateGeometry();
            QVERIFY(d->GetCornerPositions().isEmpty());
            QVERIFY(d->GetTriangleIndices().isEmpty() && d->GetOutlineIndices().isEmpty());
            QCOMPARE(d->GetMinMaxValues(), qMakePair(DBL_MAX, -DBL_MAX));
            QCOMPARE(d->GetPickTree()->GetCount(), qint64(0));
            double dMin[3] = {1, 2, 3};
            double dMax[3] = {4, 5, 6};
            d->ExtendBounds(dMin, dMax, QMatrix4x4());
            QCOMPARE(QVector<double>(dMin, dMin + 3), (QVector<double>{1, 2, 3}));
            QCOMPARE(QVector<double>(dMax, dMax + 3), (QVector<double>{4, 5, 6}));
        }
        // The view box of a real patch: its corners.
        auto w = Make("wall", 1);
        w->UpdateGeometry();
        double dMin[3] = {DBL_MAX, DBL_MAX, DBL_MAX};
        double dMax[3] = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
        w->ExtendBounds(dMin, dMax, QMatrix4x4());
        QCOMPARE(QVector<double>(dMin, dMin + 3), (QVector<double>{0, 0, 0}));
        QCOMPARE(QVector<double>(dMax, dMax + 3), (QVector<double>{15, 15, 0}));
    }

    // Coordinates and values that are not numbers: the face with such a
    // node is left out; a value that is not a number takes no part in the
    // range. Nothing reaches the bounds or the pick tree.
    void NotANumber()
    {
        IGrid* pGrid = m_pWorld->Grid();
        double* pX = pGrid->GetCoordinateArray(0);
        QVERIFY(pX);
        pX[17] = std::nan("");
        pGrid->Dispose();
        m_pWorld->SetPatch("nan", {{0, 1, 17, 16}, {1, 2, 18, 17}, {2, 3, 19, 18}});
        auto d = Make("nan", 3);
        d->SetScalarVariableId(Variable("Pressure"));
        d->UpdateGeometry();
        QCOMPARE(d->GetCornerNodeIds(), (QVector<qint64>{2, 3, 19, 18}));
        QCOMPARE(d->GetBoundsMin(), DVector3D(2, 0, 0));
        QCOMPARE(d->GetBoundsMax(), DVector3D(3, 1, 0));
        for (CGLItem* p : PickItems(d->GetPickTree()))
            if (auto* pt = dynamic_cast<CGLPoint*>(p))
                QVERIFY(std::isfinite(pt->m_dPosition.x));

        // Values that are not numbers take no part in the range or the contours.
        auto e = Make("wall", 1);
        e->SetScalarVariableId(Variable("Gappy"));
        e->SetColormapRange(0.0, 15.0);
        e->SetContourCount(5);
        e->SetDisplayType(4);
        e->UpdateGeometry();
        QCOMPARE(e->GetMinMaxValues(), qMakePair(2.0, 15.0));
        QVERIFY(!e->GetContourPositions().isEmpty());
        for (const DVector3D& p : e->GetContourPositions())
            QVERIFY(std::isfinite(p.x) && std::isfinite(p.y) && p.x >= 2.0);
    }
};

QTEST_GUILESS_MAIN(TestUnsBCDrawable)

#include "tst_unsbcdrawable.moc"

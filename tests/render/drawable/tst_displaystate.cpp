// The drawable display state in its JSON and byte forms.
#include "core/nametables.h"
#include "render/drawable/drawableservices.h"
#include "support/testdrawable.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>

#include <cmath>
#include <limits>
#include <QtTest>

#include <cfloat>

namespace {

struct SVariable
{
    qint64 m_nId;
    qint64 m_nSimulationId;
    QString m_sName;
    int m_nIndex;
};

// Variables of the fake variable manager; keys are "key:<id>".
QVector<SVariable> g_qVariables;

void InstallVariables()
{
    SDrawableServices& s = DrawableServices();
    s = SDrawableServices();
    s.m_fnVariableName = [](qint64 n) {
        for (const SVariable& v : g_qVariables)
            if (v.m_nId == n)
                return v.m_sName;
        return QString();
    };
    s.m_fnVariableKey = [](qint64 n) {
        for (const SVariable& v : g_qVariables)
            if (v.m_nId == n)
                return QByteArray("key:") + QByteArray::number(n);
        return QByteArray();
    };
    s.m_fnFindVariableId = [](qint64 nSim, const QString& sName, int nIndex) {
        for (const SVariable& v : g_qVariables)
            if (v.m_nSimulationId == nSim && v.m_sName == sName && v.m_nIndex == nIndex)
                return v.m_nId;
        return qint64(-1);
    };
    s.m_fnFindVariableIdByKey = [](const QByteArray& q) {
        for (const SVariable& v : g_qVariables)
            if (QByteArray("key:") + QByteArray::number(v.m_nId) == q)
                return v.m_nId;
        return qint64(-1);
    };
}

// Every saved field of a drawable, one line each.
QStringList Describe(CTestDrawable& d)
{
    double dMin = 0, dMax = 0;
    const DVector3D pMin = d.GetMinValue(dMin);
    const DVector3D pMax = d.GetMaxValue(dMax);
    const SColormap c = d.GetColormap();
    const CAnnotationColormap* a = d.GetAnnotationColormap();
    return {QString("visible %1 force %2 node %3 onNodes %4").arg(d.IsVisible()).arg(d.IsForceInvisible())
                .arg(d.IsNodeVisible()).arg(d.IsDisplayOnNodes()),
            QString("type %1 wire %2 shaded %3 nodes %4 outlines %5 holes %6 contours %7")
                .arg(d.GetDisplayType()).arg(d.IsDrawWireframe()).arg(d.IsDrawShaded()).arg(d.IsDrawNodes())
                .arg(d.IsDrawOutlines()).arg(d.IsShowHoles()).arg(d.IsDrawContours()),
            QString("count %1 geometric %2 threshold %3 %4 %5").arg(d.GetContourCount()).arg(d.IsGeometricColor())
                .arg(d.IsThresholdEnable()).arg(d.GetThresholdRange().first).arg(d.GetThresholdRange().second),
            QString("shade %1 wire %2").arg(d.GetShadeColor().name(QColor::HexArgb), d.GetWireframeColor().name(QColor::HexArgb)),
            QString("line %1 alpha %2").arg(d.GetLineThickness(), 0, 'g', 17).arg(d.GetAlpha(), 0, 'g', 17),
            QString("vector %1 %2 %3 %4").arg(d.GetVectorPlane()).arg(d.GetVectorSkip())
                .arg(d.GetVectorHeadScale(), 0, 'g', 17).arg(d.GetVectorBodyScale(), 0, 'g', 17),
            QString("colormap %1 %2 %3 %4 bind %5").arg(c.m_nIndex).arg(c.m_dMin, 0, 'g', 17).arg(c.m_dMax, 0, 'g', 17)
                .arg(c.m_dRange, 0, 'g', 17).arg(c.m_bBindToLocal),
            QString("legend %1 %2 %3 %4 %5 bound to %6").arg(a->m_sTitle).arg(a->m_nLabelCount).arg(a->m_nDecimals)
                .arg(a->m_bVisible).arg(a->m_nNumberFormat).arg(a->GetDrawableId()),
            QString("variables %1 %2 %3").arg(d.GetScalarVariableId()).arg(d.GetVectorVariableId())
                .arg(d.GetThresholdVariableId()),
            QString("time %1 min %2 (%3 %4 %5) max %6 (%7 %8 %9)").arg(d.GetTimeCode()).arg(dMin).arg(pMin.x).arg(pMin.y)
                .arg(pMin.z).arg(dMax).arg(pMax.x).arg(pMax.y).arg(pMax.z)};
}

// A drawable with every saved field away from its default.
void Customise(CTestDrawable& d)
{
    d.SetScalarVariableId(11);
    d.SetVectorVariableId(12);
    d.SetThresholdVariableId(13);
    d.SetDisplayType(3);
    d.SetVisible(false);
    d.SetForceInvisible(true);
    d.SetNodeVisible(true);
    d.SetDisplayOnNodes(false);
    d.SetShowHoles(false);
    d.SetDrawContours(true);
    d.SetContourCount(7);
    d.SetGeometricColor(true);
    d.SetThresholdEnable(true);
    d.SetThresholdRange(-0.25, 3.5);
    d.SetShadeColor(QColor(10, 20, 30, 40));
    d.SetWireframeColor(QColor(200, 100, 50));
    d.SetLineThickness(3.25);
    d.SetAlpha(0.375);
    d.SetVectorPlane(4);
    d.SetVectorSkip(2);
    d.SetVectorHeadScale(0.125);
    d.SetVectorBodyScale(2.5);
    SColormap q;
    q.m_nIndex = 16;
    q.SetRange(-3, 9);
    d.SetColormap(q);
    d.SetColormapBindToLocal(true);
    d.SetLocalRange(2, 5);
    CAnnotationColormap* a = d.GetAnnotationColormap();
    a->m_sTitle = "Pressure";
    a->m_nLabelCount = 5;
    a->m_nDecimals = 1;
    a->m_bVisible = true;
    a->m_nNumberFormat = 1;
    d.SetTimeCode(0.5);
    d.SetValues(-1.5, 8.25);
    d.SetRevision(9);
}

// Overwrites the big-endian qint64 at a byte offset.
void Patch(QByteArray& q, int nAt, qint64 n)
{
    char c[8];
    qToBigEndian<qint64>(n, c);
    q.replace(nAt, 8, c, 8);
}

QString JsonPython()
{
    for (const QString& s : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        QProcess q;
        q.start(s, {"-c", "import json"});
        if (q.waitForFinished(30000) && q.exitStatus() == QProcess::NormalExit && q.exitCode() == 0)
            return s;
    }
    return QString();
}

} // namespace

class TestDisplayState : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        g_qVariables = {{11, 1, "Pressure", 1}, {12, 1, "Velocity", 1}, {13, 1, "Density", 2},
                        {21, 1, "Mach", 2}, {22, 1, "Mach", 1}, {23, 2, "Mach", 0}};
        InstallVariables();
    }

    void JsonRoundTrip()
    {
        CTestDrawable a(1, 10, 5, true);
        Customise(a);
        const QJsonObject o = a.WriteDisplayState();
        QCOMPARE(o.value("colormapName").toString(), QString("Viridis"));
        QCOMPARE(o.value("colormapRange").toArray(), QJsonArray({2.0, 5.0}));
        QCOMPARE(o.value("annotationColor_comment").toString(), QString("binary data - do not edit manually"));
        QCOMPARE(o.value("scalarVariable").toString(), QString("Pressure"));
        QCOMPARE(o.value("contourCount").toInt(), 7);
        QCOMPARE(o.keys().size(), 36);

        CTestDrawable b(1, 10, 5, true);
        b.MarkAllBuilt();
        QVERIFY(b.ReadDisplayState(o, 1.0));
        QVERIFY(b.NoneBuilt());
        QStringList qExpected = Describe(a);
        const QStringList qGot = Describe(b);
        // The saved local range becomes the record's own range; the legend is
        // bound to the reader; the revision is not part of the JSON form.
        qExpected[6] = QString("colormap 16 2 5 %1 bind 1").arg(3.0 + DBL_EPSILON, 0, 'g', 17);
        qExpected[7].replace(QRegularExpression("bound to \\d+"), QString("bound to %1").arg(b.GetId()));
        QCOMPARE(qGot, qExpected);
        QVERIFY(!b.IsDrawVectors());
        QCOMPARE(b.GetRevision(), qint64(1));
    }

    // The bytes a display command compares before and after itself: every
    // field of the display state changes them, what a frame computes (the
    // extremes, the revision, the legend's layout) does not.
    void SignatureFollowsTheDisplayState()
    {
        const auto fnSignature = [](const IDrawable& d) {
            QByteArray q;
            d.AppendDisplaySignature(q);
            return q;
        };
        CTestDrawable qFresh(1, 10, 5, true);
        const QByteArray qFreshBytes = fnSignature(qFresh);
        const QJsonObject qFreshState = qFresh.WriteDisplayState();
        CTestDrawable qCustom(1, 10, 5, true);
        Customise(qCustom);
        const QJsonObject qState = qCustom.WriteDisplayState();
        const QStringList qComputed{"minValue", "minPoint", "maxValue", "maxPoint", "annotationColormap",
                                    "annotationColor_comment"};
        int nFields = 0;
        for (const QString& sKey : qState.keys()) {
            if (qComputed.contains(sKey) || qState.value(sKey) == qFreshState.value(sKey))
                continue;
            CTestDrawable d(1, 10, 5, true);
            QVERIFY(d.ReadDisplayState(QJsonObject{{sKey, qState.value(sKey)}}, 1.0));
            QVERIFY2(d.WriteDisplayState().value(sKey) == qState.value(sKey), qPrintable(sKey));
            QVERIFY2(fnSignature(d) != qFreshBytes, qPrintable(sKey));
            ++nFields;
        }
        QVERIFY(nFields >= 25);
        CTestDrawable d(1, 10, 5, true);
        d.SetValues(-1.5, 8.25);
        d.SetRevision(9);
        d.GetAnnotationColormap()->m_sTitle = "Pressure";
        QCOMPARE(fnSignature(d), qFreshBytes);
    }

    void ByteRoundTrip()
    {
        CTestDrawable a(1, 10, 5, true);
        Customise(a);
        a.SetMirrored(true);
        const QByteArray qBytes = a.SaveToByteArray();
        CTestDrawable b(1, 10, 5, true);
        b.MarkAllBuilt();
        QVERIFY(b.LoadFromByteArray(qBytes, 1.0));
        QVERIFY(b.NoneBuilt());
        QStringList qExpected = Describe(a);
        qExpected[6] = QString("colormap 16 2 5 %1 bind 1").arg(3.0 + DBL_EPSILON, 0, 'g', 17);
        qExpected[7].replace(QRegularExpression("bound to \\d+"), QString("bound to %1").arg(b.GetId()));
        QCOMPARE(Describe(b), qExpected);
        QCOMPARE(b.GetRevision(), qint64(9));
        QVERIFY(!b.IsDrawVectors());
        QVERIFY(!b.IsMirrored());
        // Layout: revision first, display type zero-extended at byte 12,
        // contour count at 26, colormap index at 122.
        QCOMPARE(qFromBigEndian<qint64>(qBytes.constData()), qint64(9));
        QCOMPARE(qFromBigEndian<qint64>(qBytes.constData() + 12), qint64(3));
        QCOMPARE(qFromBigEndian<qint64>(qBytes.constData() + 26), qint64(7));
        QCOMPARE(qFromBigEndian<qint64>(qBytes.constData() + 122), qint64(16));

        // The bytes of a drawable with a fresh legend (written as none) give
        // a drawable whose legend was changed a fresh one again, and make
        // none for a drawable without one.
        const QByteArray qFresh = CTestDrawable(1, 10, 5, true).SaveToByteArray();
        CTestDrawable titled(1, 10, 5, true);
        titled.GetAnnotationColormap()->m_sTitle = "Pressure";
        QVERIFY(titled.LoadFromByteArray(qFresh, 1.0));
        QVERIFY(titled.FindAnnotationColormap());
        QCOMPARE(titled.FindAnnotationColormap()->m_sTitle, CAnnotationColormap().m_sTitle);
        CTestDrawable plain(1, 10, 5, true);
        QVERIFY(plain.LoadFromByteArray(qFresh, 1.0));
        QVERIFY(!plain.FindAnnotationColormap());
    }

    void WrittenJsonParsesWithPython()
    {
        const QString sPython = JsonPython();
        if (sPython.isEmpty())
            QSKIP("python3 is not installed");
        CTestDrawable a(1, 10, 5, true);
        Customise(a);
        CTestDrawable fresh(1, 10, 5);
        QTemporaryDir qDir;
        QVERIFY(qDir.isValid());
        const QJsonObject qObjects[2] = {a.WriteDisplayState(), fresh.WriteDisplayState()};
        for (const QJsonObject& o : qObjects) {
            const QString sPath = qDir.filePath("state.disp");
            QFile f(sPath);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QJsonDocument(o).toJson(QJsonDocument::Indented));
            f.close();
            QProcess q;
            q.start(sPython, {"-m", "json.tool", "--sort-keys", sPath});
            QVERIFY(q.waitForFinished(30000));
            QCOMPARE(q.exitCode(), 0);
            const QJsonDocument qBack = QJsonDocument::fromJson(q.readAllStandardOutput());
            QVERIFY(qBack.isObject());
            QCOMPARE(qBack.object(), o);
        }
    }

    void JsonPartialAndMalformed()
    {
        CTestDrawable d(1, 10, 5, true);
        Customise(d);
        QStringList qBefore = Describe(d);
        d.MarkAllBuilt();
        QVERIFY(d.ReadDisplayState(QJsonObject{{"visible", false}}, 1.0));
        QVERIFY(d.NoneBuilt());
        qBefore[8] = "variables -1 -1 -1";
        QCOMPARE(Describe(d), qBefore);

        CTestDrawable e(1, 10, 5);
        e.ReadDisplayState(QJsonObject{{"colormapName", "JET"}}, 1.0);
        QCOMPARE(e.GetColormapIndex(), 3);
        e.ReadDisplayState(QJsonObject{{"colormapName", "viridis"}}, 1.0);
        QCOMPARE(e.GetColormapIndex(), 3);
        e.ReadDisplayState(QJsonObject{{"colormapName", 16}}, 1.0);
        QCOMPARE(e.GetColormapIndex(), 16);
        e.ReadDisplayState(QJsonObject{{"shadeColor", QJsonArray{1, 0, 0}},
                                       {"thresholdRange", "x"},
                                       {"minPoint", QJsonArray{1, "a", 3}},
                                       {"wireframeColor", QJsonArray{1, "a", 0, 1}},
                                       {"lineThickness", "thick"},
                                       {"displayType", 2.5},
                                       {"annotationColormap", "*** not base64 ***"}},
                           1.0);
        QVERIFY(!e.GetShadeColor().isValid());
        QCOMPARE(e.GetWireframeColor(), QColor(255, 0, 0));
        QCOMPARE(e.GetThresholdRange(), qMakePair(1.0, 0.0));
        QCOMPARE(e.GetLineThickness(), 2.0);
        QCOMPARE(e.GetDisplayType(), 0);
        double dValue = 0;
        QCOMPARE(e.GetMinValue(dValue), DVector3D(1, 0, 3));
        QCOMPARE(e.GetAnnotationColormap()->GetDrawableId(), e.GetId());
    }

    void JsonVariablesByKindRounds()
    {
        CTestDrawable d(1, 10, 5);
        d.ReadDisplayState(QJsonObject{{"scalarVariable", "Mach"}, {"thresholdVariable", "Gone"}}, 1.0);
        QCOMPARE(d.GetScalarVariableId(), qint64(22)); // kind 1 before kind 2
        QCOMPARE(d.GetThresholdVariableId(), qint64(-1));
        CTestDrawable e(2, 10, 5);
        e.ReadDisplayState(QJsonObject{{"scalarVariable", "Mach"}}, 1.0);
        QCOMPARE(e.GetScalarVariableId(), qint64(23));
        // A deleted variable is written with an empty name and read back as none.
        d.SetScalarVariableId(99);
        QCOMPARE(d.WriteDisplayState().value("scalarVariable").toString(), QString());
        QVERIFY(d.SaveToByteArray().size() > 0);
        CTestDrawable f(1, 10, 5);
        f.SetScalarVariableId(11);
        f.LoadFromByteArray(d.SaveToByteArray(), 1.0);
        QCOMPARE(f.GetScalarVariableId(), qint64(-1));
    }

    void OutOfRangeValuesAreRefused_data()
    {
        QTest::addColumn<QString>("sKey");
        QTest::addColumn<double>("dValue");
        QTest::newRow("display type 7") << "displayType" << 7.0;
        QTest::newRow("display type -1") << "displayType" << -1.0;
        QTest::newRow("contour count 0") << "contourCount" << 0.0;
        QTest::newRow("contour count -5") << "contourCount" << -5.0;
        QTest::newRow("contour count 2e9") << "contourCount" << 2e9;
        QTest::newRow("contour count huge") << "contourCount" << 1e300;
        QTest::newRow("colormap index 18") << "colormapName" << 18.0;
        QTest::newRow("colormap index -1") << "colormapName" << -1.0;
        QTest::newRow("vector skip 1e12") << "vectorSkip" << 1e12;
        QTest::newRow("vector skip 2.5") << "vectorSkip" << 2.5;
        QTest::newRow("vector plane -1e300") << "vectorPlane" << -1e300;
    }

    void OutOfRangeValuesAreRefused()
    {
        QFETCH(QString, sKey);
        QFETCH(double, dValue);
        CTestDrawable d(1, 10, 5);
        d.SetContourCount(12);
        const QStringList qBefore = Describe(d);
        // Every value is listed, whatever its size.
        if (dValue >= -2147483648.0 && dValue <= 2147483647.0 && std::floor(dValue) == dValue)
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression("out of range|outside"));
        else
            QTest::ignoreMessage(QtDebugMsg,
                                 QRegularExpression(sKey + " .* is no whole number from -2147483648 to 2147483647"));
        QVERIFY(d.ReadDisplayState(QJsonObject{{sKey, dValue}}, 1.0));
        QCOMPARE(Describe(d), qBefore);
    }

    // A colormap range must be two finite numbers in order; the refused one
    // is listed and the drawable keeps its own, in both forms.
    void RangesAreCheckedForOrderAndFiniteness_data()
    {
        QTest::addColumn<QJsonValue>("qRange");
        QTest::addColumn<QString>("sListed");
        QTest::newRow("inverted") << QJsonValue(QJsonArray{1e308, -1e308})
                                  << "colormapRange \\[1e\\+308, -1e\\+308\\] is no range";
        QTest::newRow("text inside") << QJsonValue(QJsonArray{1, "x"}) << "colormapRange \\[1, .*x.*\\] is no range";
        QTest::newRow("one number") << QJsonValue(QJsonArray{1}) << "colormapRange \\[1\\] is no range";
        QTest::newRow("not an array") << QJsonValue(7) << "colormapRange 7 is no range";
    }
    void RangesAreCheckedForOrderAndFiniteness()
    {
        QFETCH(QJsonValue, qRange);
        QFETCH(QString, sListed);
        CTestDrawable d(1, 10, 5);
        d.SetColormapRange(2, 3);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(sListed));
        QVERIFY(d.ReadDisplayState(QJsonObject{{"colormapRange", qRange}}, 1.0));
        QCOMPARE(d.GetColormapRange(), qMakePair(2.0, 3.0));

        CTestDrawable a(1, 10, 5);
        a.SetColormapRange(5, std::numeric_limits<double>::infinity());
        CTestDrawable b(1, 10, 5);
        b.SetColormapRange(2, 3);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("colormapRange \\[5, inf\\] is no range"));
        QVERIFY(b.LoadFromByteArray(a.SaveToByteArray(), 1.0));
        QCOMPARE(b.GetColormapRange(), qMakePair(2.0, 3.0));
    }

    void ByteFormRefusesOutOfRangeFields()
    {
        CTestDrawable a(1, 10, 5);
        a.SetAlpha(0.5);
        // Numbers no dialog sets: the display-file reader's bounds hold here too.
        a.SetLineThickness(1e308);
        a.SetVectorSkip(-3);
        QByteArray qBytes = a.SaveToByteArray();
        Patch(qBytes, 12, qint64(1) << 40);
        Patch(qBytes, 26, -4);
        Patch(qBytes, 122, 4000000000LL);
        CTestDrawable b(1, 10, 5);
        b.SetContourCount(12);
        b.SetColormapRange(0, 2);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("display type .* out of range"));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("contour count .* out of range"));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("colormap index .* out of range"));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("lineThickness 1e\\+308 outside 0.1 to 10"));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("vectorSkip -3 outside 0 to 10000"));
        const double dThickness = b.GetLineThickness();
        QVERIFY(b.LoadFromByteArray(qBytes, 1.0));
        QCOMPARE(b.GetLineThickness(), dThickness);
        QCOMPARE(b.GetVectorSkip(), qint64(0));
        QCOMPARE(b.GetDisplayType(), 0);
        QCOMPARE(b.GetContourCount(), qint64(12));
        QCOMPARE(b.GetColormapIndex(), 17);
        QCOMPARE(b.GetAlpha(), 0.5);
        QCOMPARE(b.GetColormapRange(), qMakePair(0.0, 1.0));
    }

    void ShortRecordIsRefusedWhole()
    {
        CTestDrawable a(1, 10, 5, true);
        Customise(a);
        const QByteArray qBytes = a.SaveToByteArray();
        CTestDrawable b(1, 10, 5);
        b.SetContourCount(3);
        b.MarkAllBuilt();
        const QStringList qBefore = Describe(b);
        for (int n = 0; n < qBytes.size(); ++n) {
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression("short or damaged"));
            QVERIFY2(!b.LoadFromByteArray(qBytes.left(n), 1.0), qPrintable(QString::number(n)));
            QCOMPARE(Describe(b), qBefore);
            QVERIFY(b.AllBuilt());
        }
        // A damaged legend inside a complete record fails the read, but the
        // drawable's own fields are applied.
        const int nLegendAt = 147;
        const quint32 nLegendSize = qFromBigEndian<quint32>(qBytes.constData() + nLegendAt);
        QByteArray qDamaged = qBytes.left(nLegendAt);
        char cSize[4];
        qToBigEndian<quint32>(2, cSize);
        qDamaged.append(cSize, 4).append("\x01\x02", 2).append(qBytes.mid(nLegendAt + 4 + int(nLegendSize)));
        QVERIFY(!b.LoadFromByteArray(qDamaged, 1.0));
        QCOMPARE(b.GetAlpha(), 0.375);
        QCOMPARE(b.GetContourCount(), qint64(7));

        // Damaged bytes anywhere: a clean refusal or a read, never a crash.
        QRandomGenerator qRandom(7);
        const QtMessageHandler pPrevious = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        for (int n = 0; n < 3000; ++n) {
            QByteArray qNoise = qBytes;
            for (int k = 0; k < 4; ++k)
                qNoise[int(qRandom.bounded(qNoise.size()))] = char(qRandom.bounded(256));
            b.LoadFromByteArray(qNoise, 1.0);
            QVERIFY(b.GetContourCount() >= 1 && b.GetContourCount() <= CDrawable::MaxContourCount);
            QVERIFY(b.GetColormapIndex() >= 0 && b.GetColormapIndex() < 18);
            QVERIFY(b.GetDisplayType() >= 0 && b.GetDisplayType() <= 6);
        }
        qInstallMessageHandler(pPrevious);
    }
};

QTEST_GUILESS_MAIN(TestDisplayState)
#include "tst_displaystate.moc"

// The values the boundary-condition dock shows for several chosen
// conditions, without widgets: every getter's answer for no simulation,
// nothing chosen, a zone or condition that is gone, differing and common
// values; the component fraction's own rule; the in-face directions.
#include "modules/kovra/zones/kovrabcselection.h"
#include "modules/kovra/simulation/kovrahelptexts.h"
#include "support/kovrazoneworld.h"

#include <QtTest>

#include <cfloat>

using namespace KovraBCSelection;

namespace {

// Every common getter of one selection, in one line.
QString CommonLine(const ISimulation* pSimulation, const BCList& qChosen)
{
    const double dParameter = GetCommonParameter(pSimulation, qChosen, "Vx");
    return QString("type %1 sub %2 force %3 entity %4 distance %5 wall %6 axis %7 comp %8 vx %9")
        .arg(GetCommonBCType(pSimulation, qChosen))
        .arg(GetCommonBCSubType(pSimulation, qChosen))
        .arg(GetCommonIsForce(pSimulation, qChosen))
        .arg(GetCommonIsEntity(pSimulation, qChosen))
        .arg(GetCommonIsDistance(pSimulation, qChosen))
        .arg(GetCommonWallFunctionIndex(pSimulation, qChosen))
        .arg(GetCommonFaceDirection(pSimulation, qChosen))
        .arg(GetCommonUseComponents(pSimulation, qChosen))
        .arg(dParameter == -DBL_MAX ? QString("lowest") : QString::number(dParameter));
}

} // namespace

class TestKovraBCSelection : public QObject
{
    Q_OBJECT

    // Zone a with conditions 1 and 2 that agree on everything, zone b with
    // condition 1 that differs from them in everything.
    struct SFixture
    {
        CKovraZoneWorld w{false};
        CZone* pA = nullptr;
        CZone* pB = nullptr;
        SFixture()
        {
            pA = w.AddZone(IVector3D(5, 4, 3), QString(), 0, false);
            pB = w.AddZone(IVector3D(5, 4, 3), QString(), 0, false);
            for (qint64 nId : {pA->AddBC(0, 6, false), pA->AddBC(1, 6, false)}) {
                pA->SetInt(QString("BC.%1.BCSubType").arg(nId), 1, -1);
                pA->SetBool(QString("BC.%1.IsForce").arg(nId), false, true);
                pA->SetInt(QString("BC.%1.IsDistance").arg(nId), 1, 2);
                pA->SetInt(QString("BC.%1.WallFunc").arg(nId), 3, 2);
                pA->SetBool(QString("BC.%1.UseComponents").arg(nId), true, false);
                pA->SetDouble(QString("BC.%1.Parameter.Vx").arg(nId), 1.5, 999999);
            }
            pB->AddBC(2, 1, false);
            pB->SetInt("BC.1.BCSubType", 3, -1);
            pB->SetBool("BC.1.IsEntity", false, true);
            pB->SetInt("BC.1.WallFunc", 0, 2);
            pB->SetDouble("BC.1.Parameter.Vx", 2.5, 999999);
        }
        BCPair A(int n) const { return {int(pA->GetId()), n}; }
        BCPair B(int n) const { return {int(pB->GetId()), n}; }
    };

private slots:
    void initTestCase() { LoadMulvComponents(); }

    // One row per way a selection can stand.
    void commonValues()
    {
        SFixture f;
        const ISimulation* pSimulation = f.w.m_pSimulation;
        const struct
        {
            const char* szCase;
            const ISimulation* pSimulation;
            BCList qChosen;
            const char* szExpected;
        } aCases[] = {
            {"no simulation", nullptr, {f.A(1)}, "type 10 sub -1 force -1 entity -1 distance 0 wall -1 axis -1 comp -1 vx 999999"},
            {"none chosen", pSimulation, {}, "type 10 sub -1 force 1 entity 1 distance 2 wall 0 axis -1 comp -1 vx 999999"},
            {"zone gone", pSimulation, {f.A(1), {9999, 1}}, "type 10 sub -1 force -1 entity -1 distance -1 wall -1 axis -1 comp -1 vx 999999"},
            {"condition gone", pSimulation, {f.A(7)}, "type 10 sub -1 force -1 entity -1 distance -1 wall -1 axis -1 comp -1 vx 999999"},
            {"zone id -1", pSimulation, {{-1, 1}}, "type 10 sub -1 force -1 entity -1 distance -1 wall -1 axis -1 comp -1 vx 999999"},
            {"differ", pSimulation, {f.A(1), f.B(1)}, "type 10 sub -1 force -1 entity -1 distance -1 wall -1 axis -1 comp 2 vx lowest"},
            {"differ before gone", pSimulation, {f.A(1), f.B(1), {9999, 1}}, "type 10 sub -1 force -1 entity -1 distance -1 wall -1 axis -1 comp 2 vx lowest"},
            // Imin and Imax share their axis.
            {"equal", pSimulation, {f.A(1), f.A(2)}, "type 6 sub 1 force 0 entity 1 distance 1 wall 2 axis 0 comp 1 vx 1.5"},
            {"defaults", pSimulation, {f.B(1)}, "type 1 sub 3 force 1 entity 0 distance 2 wall 3 axis 1 comp 0 vx 2.5"},
        };
        for (const auto& s : aCases)
            QVERIFY2(CommonLine(s.pSimulation, s.qChosen) == s.szExpected,
                     qPrintable(QString("%1: %2").arg(s.szCase, CommonLine(s.pSimulation, s.qChosen))));

        // A wall function the value list does not offer shows no choice.
        f.pB->SetInt("BC.1.WallFunc", 7, 2);
        QCOMPARE(GetCommonWallFunctionIndex(pSimulation, {f.B(1)}), -1);
    }

    // Unset before set is passed over, set before unset is a difference;
    // with no fraction at all the default of the component's name.
    void componentFraction()
    {
        SFixture f;
        const ISimulation* pSimulation = f.w.m_pSimulation;
        const qint64 nOxygen = GetMulvComponentList().indexOf("O2");
        const qint64 nNitrogen = GetMulvComponentList().indexOf("N2");
        QVERIFY(nOxygen >= 0 && nNitrogen >= 0);
        f.pB->SetDouble(QString("BCComp.1.%1.Data").arg(nNitrogen), 5, 999999);
        // The condition id is not checked against the zone's conditions.
        f.pA->SetDouble(QString("BCComp.9.%1.Data").arg(nNitrogen), 7, 999999);
        const struct
        {
            const char* szCase;
            const ISimulation* pSimulation;
            BCList qChosen;
            qint64 nComponent;
            double dExpected;
        } aCases[] = {
            {"unset then set", pSimulation, {f.A(1), f.B(1)}, nNitrogen, 5.0},
            {"set then unset", pSimulation, {f.B(1), f.A(1)}, nNitrogen, -DBL_MAX},
            {"all unset O2", pSimulation, {f.A(1), f.A(2)}, nOxygen, 22.0},
            {"all unset N2", pSimulation, {f.A(1)}, nNitrogen, 1e-5},
            {"none chosen", pSimulation, {}, nOxygen, 22.0},
            {"component outside the list", pSimulation, {f.A(1)}, 1 << 20, 1e-5},
            {"negative component", pSimulation, {f.A(1)}, -3, 1e-5},
            {"unknown condition", pSimulation, {f.A(9)}, nNitrogen, 7.0},
            {"zone gone", pSimulation, {f.B(1), {9999, 1}}, nNitrogen, 0.0},
            {"no simulation", nullptr, {f.B(1)}, nNitrogen, 0.0},
        };
        for (const auto& s : aCases) {
            const double d = GetCommonComponentFraction(s.pSimulation, s.qChosen, s.nComponent);
            QVERIFY2(d == s.dExpected, qPrintable(QString("%1: %2").arg(s.szCase).arg(d)));
        }
    }

    // M and N are the two in-face axes; stored faces outside 0..5 still
    // give axes 0..2. Texts and indices of the single-value widgets.
    void faceAxesAndTexts()
    {
        const int aExpected[6][3] = {{0, 1, 2}, {0, 1, 2}, {1, 2, 0}, {1, 2, 0}, {2, 0, 1}, {2, 0, 1}};
        for (int nFace = 0; nFace < 6; ++nFace) {
            QCOMPARE(FaceNormalAxis(nFace), aExpected[nFace][0]);
            QCOMPARE(FaceMAxis(nFace), aExpected[nFace][1]);
            QCOMPARE(FaceNAxis(nFace), aExpected[nFace][2]);
        }
        for (qint64 nFace : {qint64(-5), qint64(7), qint64(999999), std::numeric_limits<qint64>::min()}) {
            QVERIFY(FaceNormalAxis(nFace) >= 0 && FaceNormalAxis(nFace) <= 2);
            QVERIFY(FaceMAxis(nFace) >= 0 && FaceNAxis(nFace) <= 2 && FaceMAxis(nFace) != FaceNAxis(nFace));
        }
        QCOMPARE(ParameterText(999999), QString());
        QCOMPARE(ParameterText(-DBL_MAX), QString("-Multiple-"));
        QCOMPARE(ParameterText(1.2345678), QString("1.23457"));
        QCOMPARE(SurfacePriorityIndex(999999), 4);
        QCOMPARE(SurfacePriorityIndex(-DBL_MAX), -1);
        QCOMPARE(SurfacePriorityIndex(2.7), 2);
        QCOMPARE(SurfacePriorityIndex(1e300), -1);
        QCOMPARE((QVector<int>{WallFunctionValueAt(0), WallFunctionValueAt(1), WallFunctionValueAt(2),
                               WallFunctionValueAt(3), WallFunctionValueAt(4), WallFunctionValueAt(-1)}),
                 (QVector<int>{2, 1, 3, 0, 2, 2}));
    }
};

QTEST_MAIN(TestKovraBCSelection)
#include "tst_kovrabcselection.moc"

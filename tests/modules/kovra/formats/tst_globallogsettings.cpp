// The readers of the solver-settings sections of a global log: for each
// section, the solver keys that its lines store, remove or leave alone, the
// per-zone overrides of the zones of the current reading, and lines that are
// cut short, misspelt or out of range.
#include "modules/kovra/formats/globallogsettings.h"
#include "modules/kovra/simulation/kovrahelptexts.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/kovra/zones/zone.h"

#include <QtTest>

#include <algorithm>
#include <functional>

// Runs section lines of a global log through seven readers and checks which solver keys and zone
// overrides they touch. SolverScalars() takes a text snapshot of the scalar keys before and after
// a reading, and Changes() lists the differences, so an expected string also shows that no other
// scalar key moved. CLogSettingsWorld supplies the simulation and its zones, the section tables go
// through CheckSection(), and the zone tests read ZoneOverrides(). One test needs an empty
// component list and must run before init() loads that list for the others.
Q_DECLARE_METATYPE(QVector<SCFLSegment>)

namespace {

using FReader = std::function<bool(CKovraSimulation&, const QStringList&)>;

// A value as the tests write it: integers in decimal, reals with up to 15
// digits, "true"/"false"; a key that is not stored reads "-".
QString ScalarText(const CDataPack& q, const QString& sKey, CSolver::KeyType_e eType)
{
    // Each type is read twice with different fallback values. Equal answers mean that the key is
    // stored; different ones mean that each call returned its fallback, and the text is "-". This
    // also tells a key stored with its default value from one that is absent.
    switch (eType) {
    case CSolver::TextKey: {
        // Text is put in quotes, so an empty stored string shows as two quotes and not as nothing.
        const QString s = q.GetString(sKey, "<a>");
        return s == q.GetString(sKey, "<b>") ? "'" + s + "'" : QString("-");
    }
    case CSolver::DoubleKey: {
        // A stored nan would read as "-", since nan does not equal itself. Fifteen digits are few
        // enough for 0.65 to print as 0.65, without its binary rounding.
        const double d = q.GetDouble(sKey, -1.25);
        return d == q.GetDouble(sKey, -2.5) ? QString::number(d, 'g', 15) : QString("-");
    }
    case CSolver::IntKey: {
        const qint64 n = q.GetInt(sKey, -12345);
        return n == q.GetInt(sKey, -54321) ? QString::number(n) : QString("-");
    }
    case CSolver::BoolKey: {
        const bool b = q.GetBool(sKey, false);
        return b == q.GetBool(sKey, true) ? QString(b ? "true" : "false") : QString("-");
    }
    case CSolver::PairKey: {
        const QPointF p = q.GetPointF(sKey, QPointF(-1.5, -1.5));
        return p == q.GetPointF(sKey, QPointF(-2.5, -2.5)) ? QString("%1,%2").arg(p.x()).arg(p.y()) : QString("-");
    }
    case CSolver::VectorKey: {
        const DVector3D d = q.GetDVector3D(sKey, DVector3D(-1.5, 0, 0));
        return d == q.GetDVector3D(sKey, DVector3D(-2.5, 0, 0)) ? QString("%1,%2,%3").arg(d[0]).arg(d[1]).arg(d[2])
                                                                : QString("-");
    }
    }
    return QString("-");
}

QMap<QString, QString> SolverScalars(const CSolver& q)
{
    QMap<QString, QString> qValues;
    // Only the keys that GetScalarKeys() names are covered. CFL schedules and active components do
    // not show up in the snapshot, so the tests fetch them through their own getters.
    for (const QString& sKey : CSolver::GetScalarKeys())
        qValues.insert(sKey, ScalarText(q, sKey, CSolver::GetScalarKeyType(sKey)));
    return qValues;
}

// "key=value" for every key whose value differs, sorted, blank-separated.
QString Changes(const QMap<QString, QString>& qBefore, const QMap<QString, QString>& qAfter)
{
    QStringList q;
    // Both maps hold the same keys, so walking the later one misses nothing. A key that the reader
    // removed appears with a dash, as in Numerical.EquationSet=-.
    for (auto it = qAfter.begin(); it != qAfter.end(); ++it)
        if (qBefore.value(it.key(), "-") != it.value())
            q << it.key() + "=" + it.value();
    return q.join(' ');
}

QString Sorted(const QString& sChanges)
{
    // The expected and the found text both pass through here, so a table row may list its keys in
    // any order. The split is at blanks, hence values with blanks do not fit this notation.
    QStringList q = sChanges.split(' ', Qt::SkipEmptyParts);
    std::sort(q.begin(), q.end());
    return q.join(' ');
}

// Writes "key=value" pairs through the pack's typed writers.
void WriteSolverKeys(CSolver& q, const QString& sKeys)
{
    for (const QString& sPair : sKeys.split(' ', Qt::SkipEmptyParts)) {
        const QString sKey = sPair.section('=', 0, 0);
        // Takes all text after the first equals sign, so a value may hold that character itself.
        const QString sValue = sPair.section('=', 1);
        switch (CSolver::GetScalarKeyType(sKey)) {
        case CSolver::TextKey:
            q.WriteText(sKey, sValue);
            break;
        case CSolver::DoubleKey:
            q.WriteDouble(sKey, sValue.toDouble());
            break;
        case CSolver::BoolKey:
            q.WriteBool(sKey, sValue == "true");
            break;
        // Integer keys end here. toLongLong() gives 0 for text that is no number, so a mistyped
        // value in a row is stored as 0.
        default:
            q.WriteInt(sKey, sValue.toLongLong());
            break;
        }
    }
}

// Section lines as the log carries them: "#" and blanks before each line
// that does not begin with "#" already.
QStringList Section(const QStringList& qLines)
{
    QStringList q;
    // Lines that already start with # pass unchanged, which lets a row place text directly behind
    // the mark, as in "#[0.002]".
    for (const QString& s : qLines)
        q << (s.startsWith('#') ? s : "#  " + s);
    return q;
}

// The zone overrides the readers write, with their types.
const QVector<QPair<QString, CSolver::KeyType_e>>& ZoneKeys()
{
    // Built once, on first use. The order of this list is the order in which ZoneOverrides()
    // prints, and those strings are compared unsorted: integers, reals, the flag, the text, then
    // the coarsening flags. Moving a key can therefore break expected strings.
    static const QVector<QPair<QString, CSolver::KeyType_e>> s_q = [] {
        QVector<QPair<QString, CSolver::KeyType_e>> q;
        for (const char* sz : {"HybridBlendFunction", "HybridCentralOrder", "GISShield", "FkMethod", "SGSLength",
                               "GridLengthScale", "SpatialOrder", "SpatialOrderSubType", "MultigridLevel",
                               "MultigridDamp"})
            q.append({QString("1D.") + sz, CSolver::IntKey});
        for (const char* sz : {"HybridSigma0", "GISWallDistanceValue", "CFLFactor"})
            q.append({QString("1D.") + sz, CSolver::DoubleKey});
        q.append({"1D.GISWallDistanceShield", CSolver::BoolKey});
        q.append({"1D.FkValue", CSolver::TextKey});
        // Nine flags, one per direction and coarse level. The first number is the direction, 0 to
        // 2 for i to k, and the second the level from 1, so MultigridCoarse2_1 is k on level 1.
        for (int l = 1; l <= 3; ++l)
            for (int d = 0; d < 3; ++d)
                q.append({QString("1D.MultigridCoarse%1_%2").arg(d).arg(l), CSolver::BoolKey});
        return q;
    }();
    return s_q;
}

// The zone overrides that are stored, as "key=value" without the "1D.".
QString ZoneOverrides(const CDataPack& q)
{
    QStringList qStored;
    // An empty result means that none of the listed overrides is stored. Keys that ZoneKeys()
    // lacks go unnoticed here, so several tests compare the old zone by its serialized bytes
    // instead.
    for (const auto& p : ZoneKeys()) {
        const QString s = ScalarText(q, p.first, p.second);
        if (s != "-")
            qStored << p.first.mid(3) + "=" + s;
    }
    return qStored.join(' ');
}

// A Kovra simulation with the zone "old" from before the reading and the
// zones "wing", "tail" and a second "wing" of the reading.
class CLogSettingsWorld
{
public:
    CLogSettingsWorld()
    {
        m_pOld = AddZone("old");
        // The offset is the id of the old zone, so the zones created after it belong to the
        // reading. Setting it one AddZone() later would put the first wing out of reach of the
        // zone lines.
        m_qSimulation.SetItemIdOffset(m_pOld->GetId());
        m_pWing = AddZone("wing");
        m_pTail = AddZone("tail");
        // Shares its name with the first wing. A zone line must reach the first zone of a name, so
        // the tests expect no override on this one.
        m_pSecondWing = AddZone("wing");
    }
    // Creates an item of kind 0, a zone, which is what makes the static_cast valid. The simulation
    // keeps the item, so the pointer is for use while m_qSimulation lives and is not deleted here.
    CZone* AddZone(const QString& sLogName)
    {
        const qint64 nId = m_qSimulation.CreateItem(0, 0, false, -1, -1, 0);
        auto* pZone = static_cast<CZone*>(m_qSimulation.FindItem(nId, -1));
        pZone->SetAnalyzeName(sLogName);
        return pZone;
    }
    CSolver& Solver() { return m_qSimulation.GetSolver(); }
    // Reads the lines and answers the solver keys the reading changed.
    QString Read(const FReader& fnReader, const QStringList& qLines)
    {
        // The snapshot is taken here and not in the constructor, so keys that a test has set
        // beforehand, or an earlier Read() has stored, do not count as changes. A reader that
        // fails gives "<false>", which no row expects.
        const QMap<QString, QString> qBefore = SolverScalars(Solver());
        if (!fnReader(m_qSimulation, qLines))
            return "<false>";
        return Changes(qBefore, SolverScalars(Solver()));
    }

    CKovraSimulation m_qSimulation;
    CZone* m_pOld = nullptr;
    CZone* m_pWing = nullptr;
    CZone* m_pTail = nullptr;
    CZone* m_pSecondWing = nullptr;
};

// The data columns of the section tables.
void AddSectionColumns()
{
    // QFETCH looks a column up by the name of its variable, so these names must match those in
    // CheckSection(). sBefore holds the keys to store first, sChanges the differences expected
    // afterwards.
    QTest::addColumn<QStringList>("qLines");
    QTest::addColumn<QString>("sBefore");
    QTest::addColumn<QString>("sChanges");
}

// Runs one table row in a world of its own. On a failure QCOMPARE returns from this helper only,
// which is enough because it is the last statement here and the calling slots do nothing after it.
void CheckSection(const FReader& fnReader)
{
    QFETCH(QStringList, qLines);
    QFETCH(QString, sBefore);
    QFETCH(QString, sChanges);
    CLogSettingsWorld w;
    WriteSolverKeys(w.Solver(), sBefore);
    QCOMPARE(Sorted(w.Read(fnReader, Section(qLines))), Sorted(sChanges));
}

} // namespace

// Qt Test runs the private slots in the order of declaration, so farFieldWithoutComponents() has
// to stay in front of the other tests: once init() has loaded the component list, nothing here
// empties it again.
class TestGlobalLogSettings : public QObject
{
    Q_OBJECT

private slots:
    // The component list is loaded once the first test that may need it
    // starts.
    void init()
    {
        // currentTestFunction() returns a char pointer, so it is wrapped in a QByteArray to
        // compare the characters and not the addresses. The check for an empty list keeps the file
        // from being loaded again for each row.
        if (GetMulvComponentList().isEmpty() && QByteArray(QTest::currentTestFunction()) != "farFieldWithoutComponents")
            LoadMulvComponents();
    }

    // Before the component file is read (or when it could not be read at
    // start-up) the component list is empty: no name is known, and an empty
    // "cY" line still switches every component off. Runs first, before the
    // list is loaded for the other tests.
    void farFieldWithoutComponents()
    {
        if (!GetMulvComponentList().isEmpty())
            QSKIP("the component list was loaded before this test");
        CLogSettingsWorld w;
        // Switches component 0 on, so that there is something for the empty "cY" line to switch
        // off.
        w.Solver().SetBool("Mulv.Active.0.data", true, false);
        w.Solver().SetMulvDominantComponent(0);
        QCOMPARE(w.Read(ReadGlobalLogFarField, Section({"cY : N2 O2*", "77% 23%"})), QString());
        QCOMPARE(w.Solver().GetMulvActiveIds(), QVector<qint64>{0});
        // No names meet no values, and zero equals zero, so the line is accepted: the empty set
        // replaces the old one and the dominant component becomes -1.
        QCOMPARE(w.Read(ReadGlobalLogFarField, Section({"cY :", "#"})), QString("Mulv.DominantComponent=-1"));
        QVERIFY(w.Solver().GetMulvActiveIds().isEmpty());
    }


    // ------------------------------------------------------ equation set
    void equationSet_data()
    {
        AddSectionColumns();
        // Low-Mach preconditioning is stored as true unless a line denies it, even for a missing
        // section, so the rows append this text. The leading blank separates it from the keys
        // before.
        const QString sLow = " Numerical.LowMachPreconditioning=true";
        QTest::newRow("missing section") << QStringList() << "" << sLow;
        QTest::newRow("gas gamma") << QStringList{"Gas Gamma = 1.3"} << "" << "Flow.Gamma=1.3" + sLow;
        QTest::newRow("gas constant not a number")
            << QStringList{"Gas Constant = R"} << "Flow.R=300" << sLow;
        // A line serves one label: gamma takes the number, and Flow.R does not change.
        QTest::newRow("gamma and constant on one line")
            << QStringList{"Gas Gamma and Gas Constant 1.2"} << "" << "Flow.Gamma=1.2" + sLow;
        // The low-Mach text claims the whole line, so gamma is not read from it. The stored key is
        // removed, not set to false.
        QTest::newRow("no low-mach line with gamma")
            << QStringList{"No Low-Mach preconditioning, Gas Gamma = 1.3"} << "Numerical.LowMachPreconditioning=true"
            << "Numerical.LowMachPreconditioning=-";
        // Turbulent stores physical model 1, while mp.air is the default equation set, so the
        // stored 0 is removed and not replaced by a number.
        QTest::newRow("set turbulent mpg") << QStringList{"Set: turbulent.mp.air"}
                                           << "Numerical.EquationSet=0 Numerical.PhysicalModel=3"
                                           << "Numerical.EquationSet=- Numerical.PhysicalModel=1" + sLow;
        QTest::newRow("set without prefix") << QStringList{"Set: laminar"} << "Numerical.PhysicalModel=2"
                                            << "Numerical.EquationSet=1 Numerical.PhysicalModel=-" + sLow;
        QTest::newRow("set glued or lower case")
            << QStringList{"Set:laminar", "set: laminar"} << "" << sLow;
        // The step size stands on the line after the stepping words, in brackets. The order comes
        // from the suffix: 1st gives 1 and blend, in the next row, gives 2.
        QTest::newRow("dual time first order") << QStringList{"dualtime.1st stepping", "dt = [ 0.002 ]"} << ""
                                               << "Numerical.TimeMarching=1 Numerical.TemporalOrder=1 "
                                                  "Steps.TimeStep=0.002" + sLow;
        // The stepping line is the last one, so the reader must not look for a time step past the
        // end of the list.
        QTest::newRow("dual time blend as last line")
            << QStringList{"dualtime.blend stepping"} << ""
            << "Numerical.TimeMarching=1 Numerical.TemporalOrder=2" + sLow;
        // A bracket right behind the mark is not taken as a time step, so Steps.TimeStep is
        // missing from the changes. Without a suffix the order returns to its default, and the
        // stored 2 is removed.
        QTest::newRow("time step line begins with the bracket")
            << QStringList{"dualtime stepping", "#[0.002]"} << "Numerical.TemporalOrder=2"
            << "Numerical.TimeMarching=1 Numerical.TemporalOrder=-" + sLow;
        QTest::newRow("unsteady") << QStringList{"Unsteady physical delta time is", "dt = [ 1e-5 ]"} << ""
                                  << "Numerical.TimeMarching=2 Steps.TimeStep=1e-05" + sLow;
        // The steady words take the line, and the bracketed number below is not read either.
        // Steady marching is the default, so the stored 2 is removed.
        QTest::newRow("steady state wins over dual time")
            << QStringList{"Steady state, no dualtime stepping", "dt = [ 0.5 ]"} << "Numerical.TimeMarching=2"
            << "Numerical.TimeMarching=-" + sLow;
        // SGSLength=5 and FkMethod=3 are stored when the line has no sub-grid or fk word, which is
        // why they recur in the rows below.
        QTest::newRow("sst ddes mp5") << QStringList{"Turbulence Model: sst.ddes.mp5"} << ""
                                      << "Turb.TurbModel=2 Turb.HybridModel=2 Turb.TurbOrder=3 "
                                         "Turb.SGSLength=5 Turb.FkMethod=3" + sLow;
        // The ddes suffix has no effect behind sa, and the stored hybrid model 2 stays as it was.
        // Model 3 was stored before, so it is no change.
        QTest::newRow("sa offers no hybrid model")
            << QStringList{"Turbulence Model: sa.ddes"} << "Turb.TurbModel=3 Turb.HybridModel=2"
            << "Turb.SGSLength=5 Turb.FkMethod=3" + sLow;
        QTest::newRow("sst gamma-Rt") << QStringList{"Turbulence Model: sst.gammaRt"} << ""
                                      << "Turb.TurbModel=1 Turb.SGSLength=5 Turb.FkMethod=3" + sLow;
        QTest::newRow("tnt with corrections")
            << QStringList{"Turbulence Model: tnt mlc compressibility.correction"} << "Turb.TurbModel=2"
            << "Turb.TurbModel=- Turb.MixLayerCorrection=true Turb.CompressCorrection=true Turb.SGSLength=5 "
               "Turb.FkMethod=3" + sLow;
        QTest::newRow("corrections cleared") << QStringList{"Turbulence Model: tnt"}
                                             << "Turb.MixLayerCorrection=true Turb.CompressCorrection=true"
                                             << "Turb.MixLayerCorrection=- Turb.CompressCorrection=- "
                                                "Turb.SGSLength=5 Turb.FkMethod=3" + sLow;
        // fk.gah is the default method, so the stored 0 is removed while its value is kept. The
        // simulation holds that value as a number; a zone holds it as text, which prints in
        // quotes.
        QTest::newRow("sub-grid length and fk value")
            << QStringList{"Turbulence Model: sst.ddes.2nd sg.delta.lsq fk.gah 0.65"} << "Turb.FkMethod=0"
            << "Turb.TurbModel=2 Turb.HybridModel=2 Turb.TurbOrder=1 Turb.SGSLength=2 Turb.FkMethod=- "
               "Turb.FkValue=0.65" + sLow;
        // The fk value counts only at the end of the line. Here mlc follows the 0.4, so the method
        // is stored without a value.
        QTest::newRow("fk value followed by a word")
            << QStringList{"Turbulence Model: sst.pans fk.const 0.4 mlc"} << ""
            << "Turb.TurbModel=2 Turb.HybridModel=4 Turb.MixLayerCorrection=true Turb.SGSLength=5 "
               "Turb.FkMethod=0" + sLow;
        QTest::newRow("hybrid shield") << QStringList{"Hybrid Shield: 0.01; central.upwind"} << ""
                                       << "Turb.GISWallDistanceShield=true Turb.GISWallDistanceValue=0.01 "
                                          "Turb.GISShield=1" + sLow;
        // Without a number the whole shield line is skipped, including the shield name behind it,
        // and GISShield stays 1.
        QTest::newRow("hybrid shield without number")
            << QStringList{"Hybrid Shield: off; subgrid.scale.filter"} << "Turb.GISShield=1" << sLow;
        QTest::newRow("hybrid blend") << QStringList{"Hybrid Blend: ducros.4th; sigma_0: 0.65"} << ""
                                      << "Numerical.HybridBlendFunction=2 Numerical.HybridCentralOrder=1 "
                                         "Numerical.HybridSigma0=0.65" + sLow;
        // Blend names are compared by case, but sigma_0 is read on its own and survives an unknown
        // name.
        QTest::newRow("hybrid blend unknown, sigma read")
            << QStringList{"Hybrid Blend: Ducros.4th; sigma_0: 0.5"} << "" << "Numerical.HybridSigma0=0.5" + sLow;
    }
    void equationSet() { CheckSection(ReadGlobalLogEquationSet); }

    // Zone lines reach the zones of this reading only, the first of a name,
    // and the clean-up drops shield settings equal to the simulation's.
    void equationSetZones()
    {
        CLogSettingsWorld w;
        w.Solver().SetTurbSGSLength(0);
        // The bytes of the whole zone are kept, so a change to any serialized setting is noticed,
        // whether or not ZoneKeys() lists it.
        const QByteArray qOld = w.m_pOld->Serialize();
        // The simulation's own shield line stands last, so the zones can be compared with it only
        // after all lines are read. Wing's 0.02 with subgrid.scale.filter equals it and is
        // dropped; tail's 0.05 with central.upwind differs and stays. No zone is called nose, so
        // that line has no effect.
        const QString sChanges = w.Read(ReadGlobalLogEquationSet,
                                        Section({"Zone: wing; Hybrid Blend: des.2nd; sigma_0: 0.5",
                                                 "Zone: old; Hybrid Blend: ducros.4th; sigma_0: 0.5",
                                                 "Zone: wing; Turbulence Model: sa sg.delta.max",
                                                 "Zone: tail; Turbulence Model: sst.pans gl.delta.max fk.fay 0.3",
                                                 "Zone: wing; Hybrid Shield: 0.02; subgrid.scale.filter",
                                                 "Zone: tail; Hybrid Shield: 0.05; central.upwind",
                                                 "Zone: nose; Hybrid Blend: des.2nd",
                                                 "Hybrid Shield: 0.02; subgrid.scale.filter"}));
        QCOMPARE(Sorted(sChanges), Sorted("Turb.GISWallDistanceShield=true Turb.GISWallDistanceValue=0.02 "
                                          "Turb.GISShield=2 Numerical.LowMachPreconditioning=true"));
        QCOMPARE(ZoneOverrides(*w.m_pWing), QString("HybridBlendFunction=1 HybridSigma0=0.5"));
        QCOMPARE(ZoneOverrides(*w.m_pTail),
                 QString("GISShield=1 FkMethod=2 GridLengthScale=1 GISWallDistanceValue=0.05 FkValue='0.3'"));
        QCOMPARE(ZoneOverrides(*w.m_pSecondWing), QString());
        QCOMPARE(w.m_pOld->Serialize(), qOld);
    }

    // A zone's turbulence line without fk or sub-grid words finds the
    // Default entries, which remove earlier overrides unless the simulation
    // holds them itself.
    void equationSetZoneDefaults()
    {
        CLogSettingsWorld w;
        // Both overrides exist before the reading, and the line names neither. FkMethod is
        // removed, while SGSLength stays at 2 because the solver has been given a value of its own
        // for it.
        w.m_pWing->SetInt("1D.FkMethod", 0, 3);
        w.m_pWing->SetInt("1D.SGSLength", 2, 5);
        w.Solver().SetTurbSGSLength(5);
        w.Read(ReadGlobalLogEquationSet, Section({"Zone: wing; Turbulence Model: sst.ddes"}));
        QCOMPARE(ZoneOverrides(*w.m_pWing), QString("SGSLength=2"));
    }

    // ------------------------------------------------------------ scheme
    void scheme_data()
    {
        AddSectionColumns();
        // UniformDT=false is stored unless a line holds uniform.dt. Method=2 is stored unless a
        // line rules it out or an explicit scheme is in use. Both hold for a missing section too.
        const QString sDT = " Numerical.UniformDT=false";
        const QString sB2 = " Numerical.Method=2";
        QTest::newRow("missing section") << QStringList()
                                         << "Numerical.AxisymmetricMode=true Numerical.AxisymmetricAngleDeg=7"
                                         << "Numerical.AxisymmetricMode=- Numerical.AxisymmetricAngleDeg=-" + sDT + sB2;
        QTest::newRow("not using b2") << QStringList{"Not using b2 scheme"} << "" << sDT;
        // The implied method 2 must not overwrite an explicit method that is already stored.
        QTest::newRow("explicit stays") << QStringList() << "Numerical.Method=0" << sDT;
        // Directions are counted from 0, so j sets the key that ends in 1. The letter x is no
        // direction and sets nothing.
        QTest::newRow("excluded direction j")
            << QStringList{"No virtual time step calculation in: j", "No virtual time step calculation in: x"} << ""
            << "Numerical.ExcludedTimeStepCalculation1=true" + sDT + sB2;
        QTest::newRow("axisymmetric") << QStringList{"Dimensions: 2 axisymmetric angle.deg=5.0"} << ""
                                      << "Numerical.AxisymmetricMode=true Numerical.AxisymmetricAngleDeg=5" + sDT + sB2;
        QTest::newRow("angle with blanks and uniform dt")
            << QStringList{"Dimensions: 3 angle.deg = 5, uniform.dt"} << ""
            << "Numerical.AxisymmetricAngleDeg=5" + sB2;
        // Each direction is a digit, i 1, j 2 and k 3, joined in sweep order, so k j i gives 321.
        // In the next row i j k gives 123, the default, and the key is removed.
        QTest::newRow("sweeps k j i") << QStringList{"Sweeps: k; j; i"} << ""
                                      << "Numerical.SweepOrder=321" + sDT + sB2;
        QTest::newRow("sweeps i j k") << QStringList{"Sweeps: i j k"} << "Numerical.SweepOrder=213"
                                      << "Numerical.SweepOrder=-" + sDT + sB2;
        QTest::newRow("sweeps not a permutation")
            << QStringList{"Sweeps: i i k", "Sweeps: ij", "Sweeps: i j x"} << "" << sDT + sB2;
        // ddadii is an implicit scheme, so the stored Method=0 for explicit is removed. The number
        // behind the x is the count of sub-iterations.
        QTest::newRow("ddadii with sub-iterations")
            << QStringList{"Not using b2 scheme", "MF/NS Scheme: ddadii x 4"} << "Numerical.Method=0"
            << "Numerical.Method=- Numerical.ImplicitNumericalScheme=4 Numerical.SubIterAmount=4" + sDT;
        // The scheme name is compared by case and not recognised, but the count behind the x is
        // still read.
        QTest::newRow("upper-case ddadii keeps the stored scheme")
            << QStringList{"Not using b2 scheme", "MF/NS Scheme: DDADII x 4"}
            << "Numerical.ImplicitNumericalScheme=4" << "Numerical.SubIterAmount=4" + sDT;
        QTest::newRow("explicit rk3.tvd") << QStringList{"MF/NS Scheme: rk3.tvd"} << ""
                                          << "Numerical.ExplicitNumericalScheme=3 Numerical.Method=0" + sDT;
        QTest::newRow("turbulence follows") << QStringList{"Turbulence Scheme: follows MF/NS scheme"}
                                            << "Turb.TurbScheme=3" << "Turb.TurbScheme=-" + sDT + sB2;
        // The turbulence line writes the same SubIterAmount key as the mean-flow line, so of two
        // such lines in a log one count can replace the other.
        QTest::newRow("turbulence ddadii") << QStringList{"Turbulence Scheme: ddadii x 2"} << ""
                                           << "Turb.TurbScheme=4 Numerical.SubIterAmount=2" + sDT + sB2;
        QTest::newRow("realizability") << QStringList{"Realizability: eig", "Realizability: Simple"} << ""
                                       << "Turb.RealizeRSM=2" + sDT + sB2;
        QTest::newRow("flux with delta") << QStringList{"Convection RHS: ausm.up delta 0.3"} << ""
                                         << "Numerical.ConvectionFlux=2 Numerical.ConvectionFluxDelta=0.3" + sDT + sB2;
        QTest::newRow("flux in upper case") << QStringList{"Convection RHS: AUSM.UP"} << ""
                                            << "Numerical.ConvectionFlux=2" + sDT + sB2;
        // The word delta has to stand alone with its number behind it; glued to the number it
        // leaves just the flux.
        QTest::newRow("flux delta glued") << QStringList{"Convection RHS: ausm.up delta=0.3"} << ""
                                          << "Numerical.ConvectionFlux=2" + sDT + sB2;
        // Names are matched as whole words: rossow.lowmach is 7 and not the 2 of rossow, with
        // which it begins.
        QTest::newRow("jacobian whole words")
            << QStringList{"Convection Jacs: rossow.lowmach"} << ""
            << "Numerical.ConvectionJacobian=7" + sDT + sB2;
        // With two deltas on a line the later one is stored, here 3.
        QTest::newRow("jacobian rossow") << QStringList{"Convection Jacs: rossow delta 2 delta 3"} << ""
                                         << "Numerical.ConvectionJacobian=2 Numerical.ConvectionJacobianDelta=3" + sDT
                                                + sB2;
        QTest::newRow("turbulent jacobian") << QStringList{"Turbulent Jacs: 2021", "Turbulent Jacs: default"} << ""
                                            << "Turb.ConvectionJacobian=0" + sDT + sB2;
        QTest::newRow("thin layer diffusion")
            << QStringList{"Turbulence Diffusion Central-Differencing: thin.layer"} << ""
            << "Turb.TurbLHS=1 Turb.TurbRHS=0" + sDT + sB2;
        QTest::newRow("metrics diffusion")
            << QStringList{"Diffusion Central-Differencing metrics", "Diffusion Central-Differencing: full"}
            << "Turb.TurbRHS=0" << "Turb.TurbLHS=1 Turb.TurbRHS=-" + sDT + sB2;
        QTest::newRow("order uw3 prim") << QStringList{"Order: uw3.prim"} << "Numerical.SpatialOrder=0"
                                        << "Numerical.SpatialOrder=- Numerical.SpatialOrderSubType=1" + sDT + sB2;
        // Without a part behind the point the stored sub-type is left alone; a named one, as in
        // uw3.prim, replaces it.
        QTest::newRow("order weno5") << QStringList{"Order: weno5"} << "Numerical.SpatialOrderSubType=1"
                                     << "Numerical.SpatialOrder=6" + sDT + sB2;
        QTest::newRow("reconstruction needs its point")
            << QStringList{"Order: weno5, prim"} << "" << "Numerical.SpatialOrder=6" + sDT + sB2;
        // 1st is order 0, and char is the default sub-type, so the stored sub-type is removed. The
        // epsilon comes from the same line.
        QTest::newRow("order with epsilon")
            << QStringList{"Order: 1st.char, epsilon = 0.01"} << "Numerical.SpatialOrderSubType=1"
            << "Numerical.SpatialOrder=0 Numerical.SpatialOrderSubType=- Numerical.SpatialOrderEpsilon=0.01" + sDT
                   + sB2;
        QTest::newRow("limiter with parameter")
            << QStringList{"Limiter: vanalbada.p eps=2"} << ""
            << "Numerical.Limiter=5 Numerical.LimiterParameter=2" + sDT + sB2;
        QTest::newRow("limiter koren") << QStringList{"Limiter: koren eps= 0.5"} << ""
                                       << "Numerical.Limiter=2 Numerical.LimiterParameter=0.5" + sDT + sB2;
        // Limiter names are compared by case, unlike the flux names above.
        QTest::newRow("limiter in upper case") << QStringList{"Limiter: Koren"} << "" << sDT + sB2;
        QTest::newRow("turbulence and neq limiters")
            << QStringList{"Limiter for turbulence: mean", "Limiter for neq: mlp"} << ""
            << "Mulv.NeqLimiter=5" + sDT + sB2;
    }
    void scheme() { CheckSection(ReadGlobalLogScheme); }

    void schemeZones()
    {
        CLogSettingsWorld w;
        const QByteArray qOld = w.m_pOld->Serialize();
        // The simulation's order is read last. Wing names the same order and ends without a
        // SpatialOrder of its own, so the comparison has to follow the last line. The simulation's
        // line names no sub-type, and both zones keep theirs. Zone orders are recognised here with
        // capitals.
        w.Read(ReadGlobalLogScheme, Section({"Zone: wing; Order: MP5.Prim", "Zone: tail; Order: WENO5.Cons",
                                             "Zone: old; Order: MP4.Char", "Order: mp5"}));
        QCOMPARE(ZoneOverrides(*w.m_pWing), QString("SpatialOrderSubType=1"));
        QCOMPARE(ZoneOverrides(*w.m_pTail), QString("SpatialOrder=6 SpatialOrderSubType=0"));
        QCOMPARE(ZoneOverrides(*w.m_pSecondWing), QString());
        QCOMPARE(w.m_pOld->Serialize(), qOld);
    }

    // -------------------------------------------------------- chemistry
    void mcg_data()
    {
        AddSectionColumns();
        // A section with any line at all stores preset 0 unless a Cantera line names another one.
        // A missing section stores nothing.
        const QString sPreset = " Mulv.MCGPreset=0";
        QTest::newRow("missing section") << QStringList() << "" << "";
        QTest::newRow("nothing known still sets the preset") << QStringList{"Species: 5"} << "" << sPreset;
        QTest::newRow("non-equilibrium with reaction file")
            << QStringList{"Chem. mode (db) : Non-Equillibrium (air5.reac)"} << ""
            << "Mulv.ChemicalKinetics=1 Mulv.ReactionFile='air5.reac'" + sPreset;
        // The case of the mode does not matter, and equilibrium is the default, so its key is
        // removed. The file is taken from the parentheses.
        QTest::newRow("mode in upper case") << QStringList{"Chem. mode (db) : EQUILLIBRIUM (eq.db)"}
                                            << "Mulv.ChemicalKinetics=2"
                                            << "Mulv.ChemicalKinetics=- Mulv.FastEQDBPath='eq.db'" + sPreset;
        // The match is on the spelling with two l, as in the rows around; this one changes no
        // mode.
        QTest::newRow("mode spelt with one l") << QStringList{"Chem. mode (db) : Equilibrium (x)"} << ""
                                               << sPreset;
        // A mode without a file removes the stored path, so a database from an earlier setting
        // does not linger.
        QTest::newRow("equilibrium without file") << QStringList{"Chem. mode (db) : Equillibrium"}
                                                  << "Mulv.FastEQDBPath=old.db" << "Mulv.FastEQDBPath=-" + sPreset;
        // The word cantera in the parentheses is not stored as a reaction file, and neither is the
        // x behind Frozen.
        QTest::newRow("cantera reactions, frozen")
            << QStringList{"Chem. mode (db) : Non-Equillibrium (cantera)", "Chem. mode (db) : Frozen (x)"} << ""
            << "Mulv.ChemicalKinetics=2" + sPreset;
        QTest::newRow("equilibrium constants")
            << QStringList{"Eq. constants : Park 90'", "Eq. constants : Gupta 2"} << ""
            << "Mulv.ChemicalEquillibrium=1" + sPreset;
        QTest::newRow("park without apostrophe") << QStringList{"Eq. constants : Park 90"} << "" << sPreset;
        QTest::newRow("thermal mode") << QStringList{"Thermal mode : equilibrium"}
                                      << "Mulv.ThermalRelaxation=1" << "Mulv.ThermalRelaxation=-" + sPreset;
        // Only the lower-case word counts as equilibrium; with a capital the line stores
        // relaxation 1.
        QTest::newRow("thermal mode compared by case") << QStringList{"Thermal mode : Equilibrium"} << ""
                                                       << "Mulv.ThermalRelaxation=1" + sPreset;
        QTest::newRow("wilke with blottner")
            << QStringList{"Transport (db) : trns.wilke (vis.blottner)"} << "Mulv.TransportModel=0"
            << "Mulv.TransportModel=- Mulv.ViscousModel=1" + sPreset;
        QTest::newRow("cantera transport without file")
            << QStringList{"Transport (db) : trns.cantera", "Transport (db) : trns.wilke"} << ""
            << sPreset;
        QTest::newRow("cantera transport with file") << QStringList{"Transport (db) : trns.cantera (gri.cti)"} << ""
                                                     << "Mulv.TransportModel=2 Mulv.CanteraDBFile='gri.cti'" + sPreset;
        QTest::newRow("transport needs its prefix") << QStringList{"Transport (db) : wilke"}
                                                    << "Mulv.TransportModel=3" << sPreset;
        QTest::newRow("lewis number") << QStringList{"Mass diffusion : constant Lewis (1.4)"} << ""
                                      << "Mulv.MassDiffusion=0 Mulv.MassDiffusionValue=1.4" + sPreset;
        QTest::newRow("schmidt number") << QStringList{"Mass diffusion : constant Schmidt (0.7)"} << ""
                                        << "Mulv.MassDiffusion=1 Mulv.MassDiffusionValue=0.7" + sPreset;
        // The kind and the number in parentheses are read independently: here the kind is stored
        // without a value, in the next row the value without a kind.
        QTest::newRow("lewis without number") << QStringList{"Mass diffusion : constant Lewis"} << ""
                                              << "Mulv.MassDiffusion=0" + sPreset;
        QTest::newRow("only the number") << QStringList{"Mass diffusion : (0.9)"} << ""
                                         << "Mulv.MassDiffusionValue=0.9" + sPreset;
        QTest::newRow("cantera split") << QStringList{"Cantera (db) : cantera.split (mech.cti)"} << ""
                                       << "Mulv.MCGPreset=7 Mulv.CanteraDBFile='mech.cti'";
        QTest::newRow("cantera reactions") << QStringList{"Cantera (db) : cantera.reac"} << ""
                                           << "Mulv.MCGPreset=6";
        QTest::newRow("no chemical kinetics")
            << QStringList{"No chemical kinetics used", "No chemical kinetics"} << ""
            << "Mulv.DisableChemicalKinetics=true" + sPreset;
    }
    void mcg() { CheckSection(ReadGlobalLogMCG); }

    // A Cantera preset keeps the components that were switched on.
    void mcgKeepsComponents()
    {
        CLogSettingsWorld w;
        // This setter also switches components on, 11 of them for preset 4. The reader has to
        // store its Cantera preset without that side effect, so the list must be the same
        // afterwards.
        w.Solver().SetMulvMCGPreset(4);
        const QVector<qint64> qActive = w.Solver().GetMulvActiveIds();
        QCOMPARE(qActive.size(), 11);
        w.Read(ReadGlobalLogMCG, Section({"Cantera (db) : cantera.reac"}));
        QCOMPARE(w.Solver().GetMulvActiveIds(), qActive);
    }

    // -------------------------------------------------------- multigrid
    void multigrid_data()
    {
        AddSectionColumns();
        QTest::newRow("missing section") << QStringList() << "" << "";
        // The three cycle numbers are fine to coarse, coarsest, and coarse to fine, in that order.
        // Of "7 x" the leading number counts and the rest is ignored.
        QTest::newRow("worked example") << QStringList{"Levels: 3", "Main Cycles : 1, 5, 4", "Init Cycle : 7 x",
                                                       "Defect correction: 2"}
                                        << ""
                                        << "Numerical.MultigridLevel=3 Numerical.MultigridFineToCoarseIterations=1 "
                                           "Numerical.MultigridCoarsestIterations=5 "
                                           "Numerical.MultigridCoarseToFineIterations=4 "
                                           "Numerical.MultigridInitIterations=7 Numerical.MultigridDefectIterations=2";
        // One level is the default, so the key is removed and not stored as 1.
        QTest::newRow("one level removes the key")
            << QStringList{"Levels: 1"} << "Numerical.MultigridLevel=4" << "Numerical.MultigridLevel=-";
        QTest::newRow("blanks removed") << QStringList{"Levels: 1 0"} << "" << "Numerical.MultigridLevel=10";
        // Exactly three numbers are needed. With two, with four, or with a word among them, none
        // of the three keys is written.
        QTest::newRow("cycles need three numbers")
            << QStringList{"Main Cycles : 2, 6", "Main Cycles : 2, x, 3", "Main Cycles : 1, 2, 3, 4"} << "" << "";
        QTest::newRow("levels not a number") << QStringList{"Levels: three", "Levels:"} << "" << "";
    }
    void multigrid() { CheckSection(ReadGlobalLogMultigrid); }

    void multigridZones()
    {
        CLogSettingsWorld w;
        const QByteArray qOld = w.m_pOld->Serialize();
        // The number behind the tilde counts from 0, and the stored level is the highest one plus
        // 1: wing~1 gives 2, and tail~2 gives 3, which the later tail~0 does not lower. The
        // coarsening under wing~0 lands on level 1. Damp: Yes under wing~1 leaves the 0 from
        // wing~0, and the lines under tail~-1 are ignored.
        w.Read(ReadGlobalLogMultigrid,
               Section({"Levels: 3", "Main Cycles : 2, 6, 3", "zone wing~0", "Damp: No",
                        "Coarsening: do.no.coarse.in.k", "zone wing~1", "Coarsening:", "Damp: Yes",
                        "zone tail~2", "Coarsening: do.no.coarse.in.i do.no.coarse.in.j", "zone tail~0",
                        "Damp: Yes", "zone old~0", "Damp: No", "zone tail~-1", "Damp: None",
                        "Coarsening: do.no.coarse.in.k"}));
        QCOMPARE(ZoneOverrides(*w.m_pWing), QString("MultigridLevel=2 MultigridDamp=0 MultigridCoarse2_1=false"));
        QCOMPARE(ZoneOverrides(*w.m_pTail),
                 QString("MultigridLevel=3 MultigridDamp=1 MultigridCoarse0_3=false MultigridCoarse1_3=false"));
        QCOMPARE(ZoneOverrides(*w.m_pSecondWing), QString());
        QCOMPARE(w.m_pOld->Serialize(), qOld);
    }

    // ------------------------------------------------------------ steps
    void steps_data()
    {
        AddSectionColumns();
        // Both modes are stored as 2 when no mode line is found, even for a missing section. The
        // first row shows that this replaces a stored 0.
        const QString sModes = " CFL.TurbCFL=2 CFL.NeqCFL=2";
        QTest::newRow("missing section") << QStringList() << "CFL.TurbCFL=0" << sModes;
        QTest::newRow("counts") << QStringList{"Steps : 1", "Iterations : 2 000"} << ""
                                << "Steps.Steps=1 Steps.Iterations=2000" + sModes;
        // Zero is refused just like a word, so neither line writes its key.
        QTest::newRow("zero and words") << QStringList{"Iterations : 0", "Steps : many"} << "" << sModes;
        // The log gives the limit as a negative logarithm; the key holds the drop without the
        // sign.
        QTest::newRow("residual drop")
            << QStringList{"Convergence criteria for virtual time: LOG(NS)@global < -6.5"} << ""
            << "Steps.UseNSResDrop=true Steps.NSResDrop=6.5" + sModes;
        QTest::newRow("residual drop not a number")
            << QStringList{"Convergence criteria for virtual time: LOG(NS)@global < x", "Iterations : 5"} << ""
            << "Steps.Iterations=5" + sModes;
        // The mode stands on the line below its header. Following the mean flow is the default for
        // turbulence and removes the key, while Infinite stores 0.
        QTest::newRow("turbulence follows, neq infinite")
            << QStringList{"CFL(TRB)", "  = CFL(MF)", "CFL(NEQ)", "  Infinite"} << "CFL.TurbCFL=0"
            << "CFL.TurbCFL=- CFL.NeqCFL=0";
        // Mode lines have no effect before a header or under the mean-flow header, so both modes
        // end at 2 as if the lines were absent.
        QTest::newRow("mean flow ignores the mode lines")
            << QStringList{"= CFL(MF)", "CFL(MF)", "  = CFL(MF)", "  Infinite"} << "" << sModes;
        QTest::newRow("initial cfl of each schedule")
            << QStringList{"CFL(MF)", "  [ 2 ] -> 100 [ 10 ] linear", "CFL(TRB)", "  [ 3 ] -> 50 [ 5 ] const",
                           "CFL(NEQ)", "#[0.5] -> 10 [1] tangential"}
            << "" << "CFL.InitialMFCFL=2 CFL.InitialTurbCFL=3" + sModes;
    }
    void steps() { CheckSection(ReadGlobalLogSteps); }

    // The worked example of the step section, with its schedules and the
    // zone's CFL factor.
    void stepsSchedules()
    {
        CLogSettingsWorld w;
        // A turbulence schedule from before the reading, which has to be gone once the section
        // says that turbulence follows the mean flow.
        w.Solver().SetCFLList(1, {{0, 10, 2.0}});
        const QString sChanges =
            w.Read(ReadGlobalLogSteps,
                   Section({"Steps : 1", "Iterations : 2000",
                            "Convergence criteria for virtual time: LOG(NS)@global < -6", "CFL(MF)",
                            "  [ 2 ] -> 100 [ 10 ] linear", "  [ 10 ] -> 500 [ 50 ] exponential", "CFL(TRB)",
                            "  = CFL(MF)", "wing : cfl factor : 0.5", "tail : cfl factor : -1",
                            "old : cfl factor : 0.7"}));
        QCOMPARE(Sorted(sChanges), Sorted("Steps.Steps=1 Steps.Iterations=2000 Steps.UseNSResDrop=true "
                                          "CFL.InitialMFCFL=2 CFL.NeqCFL=2"));
        // A segment holds a type, linear 0 or exponential 1, a count and the target CFL. The count
        // is end minus start plus 1, where the start is 1 at first and then the previous end: 100
        // - 1 + 1 = 100, then 500 - 100 + 1 = 401.
        QCOMPARE(w.Solver().GetCFLList(0), (QVector<SCFLSegment>{{0, 100, 10.0}, {1, 401, 50.0}}));
        QVERIFY(w.Solver().GetCFLList(1).isEmpty());
        QVERIFY(w.Solver().GetCFLList(2).isEmpty());
        QCOMPARE(ZoneOverrides(*w.m_pWing), QString("CFLFactor=0.5"));
        // The negative factor is refused, so tail gets no override.
        QCOMPARE(ZoneOverrides(*w.m_pTail), QString());
        QCOMPARE(ZoneOverrides(*w.m_pOld), QString());
    }

    // Segment lines that the schedule rules skip or take in part.
    void stepsSegments_data()
    {
        QTest::addColumn<QStringList>("qLines");
        QTest::addColumn<QVector<SCFLSegment>>("qSegments");
        // A const line does not move the start, so the second line still counts from 1: 200 - 1 +
        // 1 = 200.
        QTest::newRow("const adds nothing, the next line sets the initial cfl again")
            << QStringList{"  [ 2 ] -> 100 [ 10 ] const", "  [ 4 ] -> 200 [ 20 ] linear"}
            << QVector<SCFLSegment>{{0, 200, 20.0}};
        QTest::newRow("without brackets") << QStringList{"  2 -> 100 10 linear"} << QVector<SCFLSegment>();
        QTest::newRow("bracket first") << QStringList{"[2] -> 100 [10] linear"}
                                       << QVector<SCFLSegment>{{0, 100, 10.0}};
        // The unreadable end makes no segment but sets the start to 0, so the last line counts 50
        // - 0 + 1 = 51 and not from 100.
        QTest::newRow("end not a number restarts the count")
            << QStringList{"[ 1 ] -> 100 [ 5 ] linear", "[ 1 ] -> x [ 5 ] linear", "[ 1 ] -> 50 [ 6 ] exponential"}
            << QVector<SCFLSegment>{{0, 100, 5.0}, {1, 51, 6.0}};
        // The first line makes no segment, yet its valid end still moves the start to 100, which
        // gives 150 - 100 + 1 = 51.
        QTest::newRow("cfl not a number keeps the end")
            << QStringList{"[ 1 ] -> 100 [ x ] linear", "[ 1 ] -> 150 [ 6 ] linear"}
            << QVector<SCFLSegment>{{0, 51, 6.0}};
        // The first count equals its negative end, as 1 is taken off and added again. The second
        // would exceed 64 bits and is left out. The third end cannot be parsed and sets the start
        // to 0, so the last line counts 10 - 0 + 1 = 11.
        QTest::newRow("counts beyond 64 bits")
            << QStringList{"[ 1 ] -> -9223372036854775807 [ 5 ] linear", "[ 1 ] -> 9223372036854775807 [ 6 ] linear",
                           "[ 1 ] -> 99999999999999999999 [ 7 ] linear", "[ 1 ] -> 10 [ 8 ] linear"}
            << QVector<SCFLSegment>{{0, -9223372036854775807LL, 5.0}, {0, 11, 8.0}};
    }
    void stepsSegments()
    {
        QFETCH(QStringList, qLines);
        QFETCH(QVector<SCFLSegment>, qSegments);
        CLogSettingsWorld w;
        // Segment lines need a header above them to belong to a schedule; the mean-flow header
        // directs them to list 0.
        w.Read(ReadGlobalLogSteps, Section(QStringList{"CFL(MF)"} + qLines));
        QCOMPARE(w.Solver().GetCFLList(0), qSegments);
    }

    // -------------------------------------------------------- far field
    void farField_data()
    {
        AddSectionColumns();
        QTest::newRow("missing section") << QStringList() << "Flow.Entry=2" << "";
        // Any line at all removes Flow.Entry, even when no label is known. Labels must match in
        // full and by case, so neither Mach nor machnumber is taken for mach.
        QTest::newRow("no known label") << QStringList{"Mach : 0.8", "machnumber : 0.8", "speed : 3"}
                                        << "Flow.Entry=2" << "Flow.Entry=-";
        QTest::newRow("labels") << QStringList{"q : 5000", "p : 90000 Pa", "T : 300 K", "u : 10", "v : -2", "w : 3",
                                               "mach : 0.8", "pg : 0.1", "pv : 0.2", "Tv : 1000", "mt : 0.01",
                                               "ti : 0.5"}
                                << ""
                                << "Flow.DynamicPressure=5000 Flow.Pressure=90000 Flow.Temperature=300 Flow.UVW0=10 "
                                   "Flow.UVW1=-2 Flow.UVW2=3 Flow.Mach=0.8 Flow.GasFraction=0.1 "
                                   "Flow.VaporFraction=0.2 Mulv.VibTemperature=1000 Turb.TurbViscousity=0.01 "
                                   "Turb.TurbIntensity=0.5";
        // Values equal to the defaults, 0.4 and 101325, remove their keys, while a word leaves the
        // stored temperature as it is.
        QTest::newRow("defaults remove") << QStringList{"mach : 0.4", "p : 101325", "T : warm"}
                                         << "Flow.Mach=0.8 Flow.Pressure=5 Flow.Temperature=200"
                                         << "Flow.Mach=- Flow.Pressure=-";
    }
    void farField() { CheckSection(ReadGlobalLogFarField); }

    // The component fractions, read all or nothing.
    void farFieldComponents_data()
    {
        QTest::addColumn<QStringList>("qLines");
        QTest::addColumn<QString>("sComponents"); // "name=fraction" of the active ones, then "*dominant"
        // The composition that preset 1 sets before the reading. Rows with a faulty line expect it
        // unchanged, so nothing may be written until names and fractions have all been checked.
        const QString sPreset = "N2=1e-05 O2=22 NO=1e-05 N=1e-05 O=1e-05 *N2";
        QTest::newRow("worked example") << QStringList{"cY  :  N2   O2*", "      77.0%  23.0%"} << "N2=77 O2=23 *O2";
        QTest::newRow("two marks, the later wins") << QStringList{"cY : N2* O2*", "77% 23%"} << "N2=77 O2=23 *O2";
        // The active components keep the order of the line and not that of the component list.
        QTest::newRow("no mark, the first dominates") << QStringList{"cY : O2 N2", "22 78"} << "O2=22 N2=78 *O2";
        // Names and values agree in number, both zero, so this is a valid empty composition and
        // not a faulty line.
        QTest::newRow("no names, no values")
            << QStringList{"cY :", "#  %  "} << "*-1";
        QTest::newRow("last line") << QStringList{"cY : N2 O2"} << sPreset;
        QTest::newRow("count differs") << QStringList{"cY : N2 O2", "77.0%"} << sPreset;
        QTest::newRow("unknown component") << QStringList{"cY : N2 Xe", "77 23"} << sPreset;
        QTest::newRow("fraction not a number") << QStringList{"cY : N2 O2", "77 abc"} << sPreset;
    }
    void farFieldComponents()
    {
        QFETCH(QStringList, qLines);
        QFETCH(QString, sComponents);
        CLogSettingsWorld w;
        w.Solver().SetMulvMCGPreset(1);
        w.Read(ReadGlobalLogFarField, Section(qLines));
        QStringList q;
        for (const qint64 n : w.Solver().GetMulvActiveIds())
            q << QString("%1=%2").arg(GetMulvComponentList().value(int(n))).arg(w.Solver().GetMulvComponentFraction(n));
        q << "*" + (w.Solver().GetMulvDominantComponent() < 0 ? QString("-1")
                                                               : GetMulvComponentList().value(
                                                                     int(w.Solver().GetMulvDominantComponent())));
        QCOMPARE(q.join(' '), sComponents);
        // A fraction equal to the component's own default is not stored.
        if (sComponents.contains("O2=22") && !qLines.first().contains("N2*"))
            QCOMPARE(w.Solver().GetDouble(QString("Mulv.ComponentFraction.%1.data")
                                              .arg(GetMulvComponentList().indexOf("O2")),
                                          -1.0),
                     -1.0);
    }

    // ------------------------------------------------- files and folders
    void filesAndFolders_data()
    {
        AddSectionColumns();
        QTest::newRow("missing section") << QStringList() << "" << "";
        // Overwriting is the default, so this form removes the stored false, and the plain form in
        // the next row stores it.
        QTest::newRow("save every with overwrite")
            << QStringList{"save.every.overwrite : 500 iterations"} << "Steps.SaveOverwrite=false"
            << "Steps.SaveEvery=500 Steps.SaveOverwrite=-";
        QTest::newRow("save every") << QStringList{"save.every : 50"} << ""
                                    << "Steps.SaveEvery=50 Steps.SaveOverwrite=false";
        QTest::newRow("save not a number") << QStringList{"save.every : 500x"} << "" << "";
        QTest::newRow("backup") << QStringList{"backup : keep 3"} << "" << "Steps.BackupAmount=3";
        QTest::newRow("backup empty") << QStringList{"backup :", "backup : three"} << "" << "";
        QTest::newRow("chimera save") << QStringList{"chimera : save -> ./restart/chimera"} << ""
                                      << "Chimera.ChimeraSave='./restart/chimera'";
        QTest::newRow("wall distance load") << QStringList{"wall.distance : load -> wd.dat"} << ""
                                            << "Chimera.WallDistanceLoad='wd.dat'";
        // chimera has to be the whole label, while wall.distance is also accepted as the beginning
        // of a longer one.
        QTest::newRow("chimera label must be equal")
            << QStringList{"chimera.file : save -> x", "wall.distance.file : save -> y"} << ""
            << "Chimera.WallDistanceSave='y'";
        QTest::newRow("empty text before the arrow") << QStringList{"chimera :-> x"} << "" << "";
        // The blank between the colon and the arrow counts as text, and text other than save means
        // load. In the row before there is none, and the line is skipped.
        QTest::newRow("blank before the arrow") << QStringList{"chimera : -> x"} << "" << "Chimera.ChimeraLoad='x'";
        QTest::newRow("path with a colon") << QStringList{"chimera : save -> c:/data"} << ""
                                           << "Chimera.ChimeraSave='c'";
        QTest::newRow("saved is a load") << QStringList{"chimera : saved -> x"} << "" << "Chimera.ChimeraLoad='x'";
    }
    void filesAndFolders() { CheckSection(ReadGlobalLogFilesAndFolders); }

    // ------------------------------------------------------- bad input
    // Lines of every section, cut at every length and given words in the
    // wrong case, huge and negative numbers: every reader returns true and
    // none of them fails or crashes.
    void truncatedAndOddLines()
    {
        const QStringList qLines = {
            "Gas Gamma = 1.3", "dualtime.1st stepping", "dt = [ 0.002 ]", "Set: turbulent.mp.air",
            "Turbulence Model: sst.ddes.2nd sg.delta.lsq fk.gah 0.65", "Hybrid Shield: 0.01; central.upwind",
            "Hybrid Blend: ducros.4th; sigma_0: 0.65", "Zone: wing; Hybrid Blend: des.2nd; sigma_0: 0.5",
            "Zone: wing; Turbulence Model: sst.pans fk.fay 0.3 gl.delta.max", "Dimensions: 2 axisymmetric angle.deg=5.0",
            "Sweeps: k; j; i", "MF/NS Scheme: ddadii x 4", "Convection RHS: ausm.up delta 0.3",
            "Order: 1st.char, epsilon = 0.01", "Limiter: vanalbada.p eps=2", "Zone: wing; Order: MP5.Prim",
            "Chem. mode (db) : Non-Equillibrium (air5.reac)", "Transport (db) : trns.wilke (vis.blottner)",
            "Levels: 3", "Main Cycles : 2, 6, 3", "zone wing~1", "Coarsening: do.no.coarse.in.k", "CFL(MF)",
            "[ 2 ] -> 100 [ 10 ] linear", "wing : cfl factor : 0.5", "cY : N2 O2*", "77.0% 23.0%",
            "save.every.overwrite : 500 iterations", "chimera : save -> ./restart/chimera",
            "Levels: 99999999999999999999", "zone wing~9223372036854775807", "Damp: No", "Sweeps: -1",
            "MF/NS Scheme: ddadii x -99999999999999999999", "Iterations : -5", "T : 1e999", "mach : nan",
            "Gas Gamma = inf", "SET: LAMINAR", "ORDER: WENO5", "LIMITER: koren"};
        const QVector<FReader> qReaders = {ReadGlobalLogEquationSet, ReadGlobalLogScheme,  ReadGlobalLogMCG,
                                           ReadGlobalLogMultigrid,   ReadGlobalLogFarField, ReadGlobalLogSteps,
                                           ReadGlobalLogFilesAndFolders};
        // One world takes all the readings, so a reader also meets the keys and overrides that
        // earlier lines have left.
        CLogSettingsWorld w;
        // Lengths run from 0, an empty line, to the full text, and each piece goes to each reader,
        // also to those of other sections. The return value is what is checked here, not the
        // stored keys.
        for (const QString& sLine : qLines)
            for (int n = 0; n <= sLine.size(); ++n)
                for (const FReader& fnReader : qReaders)
                    QVERIFY(fnReader(w.m_qSimulation, Section({sLine.left(n)})));
        // The full lines together form one long section, so a reader that looks at the following
        // line can meet one that belongs to something else.
        for (const FReader& fnReader : qReaders)
            QVERIFY(fnReader(w.m_qSimulation, Section(qLines)));
    }

    // Out-of-range numbers leave their keys alone; numbers the readers take
    // as they stand are stored as they stand.
    void outOfRangeNumbers()
    {
        CLogSettingsWorld w;
        // The stored level is the index plus 1. For the largest 64-bit number that would overflow,
        // so wing's lines are dropped, while one less gives tail exactly the largest number. The
        // level count does not fit 64 bits and is ignored.
        QCOMPARE(w.Read(ReadGlobalLogMultigrid,
                        Section({"Levels: 99999999999999999999", "Init Cycle : -3", "zone wing~9223372036854775807",
                                 "Damp: No", "zone tail~9223372036854775806"})),
                 QString("Numerical.MultigridInitIterations=-3"));
        QCOMPARE(ZoneOverrides(*w.m_pWing), QString());
        QCOMPARE(ZoneOverrides(*w.m_pTail), QString("MultigridLevel=9223372036854775807"));
        // 1e999 is beyond the range of a double, and nan and -inf are refused as not finite.
        // -1e308 is huge but finite, so it is stored.
        QCOMPARE(Sorted(w.Read(ReadGlobalLogFarField, Section({"T : 1e999", "mach : nan", "p : -inf", "u : -1e308"}))),
                 QString("Flow.UVW0=-1e+308"));
        // An unusable count or angle costs only itself: the scheme name on the same line is still
        // stored.
        QCOMPARE(Sorted(w.Read(ReadGlobalLogScheme, Section({"Not using b2 scheme",
                                                             "Turbulence Scheme: ddadii x 99999999999999999999",
                                                             "Dimensions: 2 angle.deg=1e400"}))),
                 Sorted("Turb.TurbScheme=4 Numerical.UniformDT=false"));
    }
};

// The macro supplies main(). The moc file has to be included below the class, because its Q_OBJECT
// stands in a .cpp and not in a header.
QTEST_MAIN(TestGlobalLogSettings)
#include "tst_globallogsettings.moc"

// The solver sections of the Kovra input file, section by section: each
// case stores a few settings in an otherwise empty settings pack and
// compares the lines under one banner. Values outside their option tables
// write what the table's fallback writes; the chemistry section refuses a
// missing reaction mechanism.
#include "modules/kovra/simulation/kovrahelptexts.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "simulation/simulationmanager.h"
#include "support/scriptedprompt.h"

#include <QPointF>
#include <QTextStream>
#include <QtTest>

// Lets a QVariant carry a DVector3D, which Vector() and ApplySolverKeys() rely on. The macro
// specialises a Qt template, so it has to stand at global scope, outside the unnamed namespace,
// and before the first use of the type in a QVariant.
Q_DECLARE_METATYPE(DVector3D)

namespace {

// Stores each entry through the pack's own defaults, by the value's type.
void ApplySolverKeys(CSolver& qSolver, const QVariantMap& qKeys)
{
    // A QVariantMap is walked in the order of its keys, not in the order a row lists them, so no
    // row can depend on one setting being stored before another.
    for (auto it = qKeys.begin(); it != qKeys.end(); ++it) {
        // The C++ type of the literal in a row picks the writer: {"Flow.Height", 11000.0} is
        // stored as a double, {"Flow.ISA", -10} as an integer and "gri30.yaml" as text. Whatever
        // matches no branch ends in WriteInt(), so a real-valued setting needs its decimal point
        // even when it is whole.
        const QVariant& v = it.value();
        if (v.type() == QVariant::Bool)
            qSolver.WriteBool(it.key(), v.toBool());
        else if (v.type() == QVariant::Double)
            qSolver.WriteDouble(it.key(), v.toDouble());
        else if (v.type() == QVariant::String)
            qSolver.WriteText(it.key(), v.toString());
        else if (v.type() == QVariant::PointF)
            qSolver.WritePair(it.key(), v.toPointF());
        else if (v.canConvert<DVector3D>() && v.userType() == qMetaTypeId<DVector3D>())
            qSolver.WriteVector(it.key(), v.value<DVector3D>());
        else
            qSolver.WriteInt(it.key(), v.toLongLong());
    }
}

// Wraps three coordinates so that they fit into a settings map; ApplySolverKeys() knows them again
// by their meta type id and stores them with WriteVector().
QVariant Vector(double x, double y, double z)
{
    return QVariant::fromValue(DVector3D(x, y, z));
}

// The lines under the banner whose title line is sTitle, up to the next
// banner; "<absent>" when the file has no such banner.
QStringList SectionLines(const QString& sText, const QString& sTitle)
{
    const QStringList qLines = sText.split('\n');
    // The whole line has to match, including the blanks inside the "#" frame, so a title in a
    // table must repeat the padding of its banner exactly.
    const int nTitle = qLines.indexOf(sTitle);
    if (nTitle < 0)
        return {"<absent>"};
    QStringList qBody;
    for (int n = nTitle + 3; n < qLines.size(); ++n) {
        // The test looks for "#-" or "####" and not for a bare "#", because a section may hold
        // remarks of its own, such as "# Calculation for ISA0 , Height 0 [m]", which belong to the
        // body.
        if (qLines.at(n).startsWith("#-") || qLines.at(n).startsWith("####"))
            break;
        qBody << qLines.at(n);
    }
    // The empty line that opens the next banner, or the end of the text.
    if (!qBody.isEmpty() && qBody.last().isEmpty())
        qBody.removeLast();
    // An empty list means a banner with nothing under it, as for the cutoffs without keys; a
    // section that was not written at all gives "<absent>" above. The tables rely on the
    // difference.
    return qBody;
}

} // namespace

// One simulation serves all cases and only its settings pack is replaced between them. A case
// fills the pack, lets Written() produce the text in memory and compares either one section or the
// whole of it; no input file is written to disk.
class TestSolverInput : public QObject
{
    Q_OBJECT

    CKovraSimulation* m_pSimulation = nullptr;
    // Needed twice: to discard the simulation at the end and to tie each fresh settings pack to
    // its owner in init().
    qint64 m_nSimulation = -1;

    CSolver& Solver() { return m_pSimulation->GetSolver(); }

    // The solver file's text (mode 2); bWritten receives the result.
    QString Written(bool* pWritten = nullptr, int nMode = 2)
    {
        // The text is returned even when the writer refuses, so that refusedChemistry() can see
        // how far it got. The default mode leaves out the output and log banners;
        // valuesOutsideTables() and modes() ask for other modes.
        QString sText;
        QTextStream qStream(&sText);
        const bool bWritten = Solver().WriteInputFile(qStream, {}, nMode);
        qStream.flush();
        if (pWritten)
            *pWritten = bWritten;
        return sText;
    }

    // Adds the rows of one section, each with a name, the settings to store and the expected
    // lines. Names such as "no keys" come back in several sections, so it is the title stored with
    // the row that decides which banner is compared.
    void AddRows(const char* szTitle, const QVector<std::tuple<const char*, QVariantMap, QStringList>>& qRows)
    {
        for (const auto& r : qRows)
            QTest::newRow(std::get<0>(r)) << std::get<1>(r) << QString(szTitle) << std::get<2>(r);
    }

private slots:
    void initTestCase()
    {
        // The option and component lists are loaded before any settings are written; composition()
        // looks its components up by name in the last of them.
        LoadKovraPostOptions();
        LoadKovraLogOptions();
        LoadMulvComponents();
        // A failure in initTestCase() keeps the cases from running, so a component list that is
        // too short is reported once here and not as a string of failed comparisons.
        QVERIFY(GetMulvComponentList().size() > 11);
        m_pSimulation = new CKovraSimulation;
        m_nSimulation = CSimulationManager::Instance()->AddSimulation(m_pSimulation, 1);
    }
    void cleanupTestCase() { CSimulationManager::Instance()->DiscardSimulation(m_nSimulation); }

    // Every case starts from a pack that holds no setting.
    void init()
    {
        // Assigning a new pack drops the owner's id together with the settings. It has to be set
        // again at once, because a pack without an owner writes nothing and reports false, as
        // modes() shows.
        Solver() = CSolver();
        Solver().SetSimulationId(m_nSimulation);
    }

    void sections_data()
    {
        QTest::addColumn<QVariantMap>("qKeys");
        QTest::addColumn<QString>("sTitle");
        QTest::addColumn<QStringList>("qExpected");
        // Tolerances are written with 20 significant digits, so the expected text shows the
        // nearest double and not the rounded number: 1e-8 ends in ...0209e-08, and 0.001 and 0.1
        // further down carry similar tails. Most other values use a short form, such as 1e-06.
        const QString sTolerance = "-sim detect.tolerance 1.0000000000000000209e-08";
        // Without a stored choice the wall line follows the equation set: impermeable for set 0,
        // noslip for the turbulent default. An explicit 1 or 2 overrides that. Choice 3 turns
        // detection off and drops the wall line, so the wall function stored with it has no
        // effect; a value outside the list writes neither line. A detection tolerance of 999999
        // leaves its line out.
        AddRows("#   Execution   #",
                {{"no keys, turbulent", {}, {sTolerance, "-sim detect yes", "-sim bc noslip"}},
                 {"inviscid", {{"Numerical.EquationSet", 0}}, {sTolerance, "-sim detect yes", "-sim bc impermeable"}},
                 {"noslip with Nichols",
                  {{"Numerical.EquationSet", 0}, {"Exec.BCDetect", 1}, {"Exec.WallFunction", 3}},
                  {sTolerance, "-sim detect yes", "-sim bc noslip nichols.wall.func"}},
                 {"impermeable walls", {{"Exec.BCDetect", 2}}, {sTolerance, "-sim detect yes", "-sim bc impermeable"}},
                 {"no detection", {{"Exec.BCDetect", 3}, {"Exec.WallFunction", 1}}, {sTolerance, "-sim detect no"}},
                 {"detection outside its list", {{"Exec.BCDetect", 7}}, {sTolerance}},
                 {"tolerances and threads",
                  {{"Exec.DetectTolerance", 999999.0}, {"Exec.ChimeraTolerance", 0.001}, {"Exec.ThreadLimit", 4}},
                  {"-sim chimera.tolerance 0.0010000000000000000208", "-sim detect yes", "-sim bc noslip",
                   "-sim load.threads 4"}}});
        // The speed lines written when no entry mode is stored; rows that change only the gas or
        // the atmosphere put their own lines behind them.
        const QStringList qMach = {"-solve mach 0.4", "-solve alpha 0", "-solve beta 0"};
        // With the standard atmosphere the temperature starts at 288.15 K and falls by 6.5 K per
        // km: at 11 km 288.15 - 71.5 = 216.65. An offset of -10 shifts the temperature to 278.15
        // and leaves the pressure alone. Without it the plain defaults 101325 and 288 are written.
        // An entry outside the list loses the speed lines but keeps pressure and temperature, and
        // a component that was not stored, as in the row with u and w, is written as 0.
        AddRows("#   Flow Condition   #",
                {{"no keys", {}, qMach + QStringList{"-solve p 101325", "-solve T 288"}},
                 {"velocity components",
                  {{"Flow.Entry", 3}, {"Flow.UVW0", 10.0}, {"Flow.UVW2", 1.5}},
                  {"-solve u 10", "-solve v 0", "-solve w 1.5", "-solve p 101325", "-solve T 288"}},
                 {"true airspeed",
                  {{"Flow.Entry", 1}, {"Flow.Velocity", 250.5}, {"Flow.Alpha", 2.5}, {"Flow.Beta", -1.0}},
                  {"-solve vel 250.5", "-solve alpha 2.5", "-solve beta -1", "-solve p 101325", "-solve T 288"}},
                 {"standard atmosphere at sea level",
                  {{"Flow.UseISA", true}},
                  qMach + QStringList{"# Calculation for ISA0 , Height 0 [m]", "-solve p 101325", "-solve T 288.15"}},
                 {"standard atmosphere 10 K colder",
                  {{"Flow.UseISA", true}, {"Flow.ISA", -10}},
                  qMach + QStringList{"# Calculation for ISA-10 , Height 0 [m]", "-solve p 101325", "-solve T 278.15"}},
                 {"standard atmosphere at 11 km",
                  {{"Flow.UseISA", true}, {"Flow.Height", 11000.0}},
                  qMach + QStringList{"# Calculation for ISA0 , Height 11000 [m]", "-solve p 22630.6",
                                      "-solve T 216.65"}},
                 {"calibrated airspeed at sea level is the true airspeed",
                  {{"Flow.UseISA", true}, {"Flow.Entry", 2}, {"Flow.Velocity", 100.0}},
                  {"-solve vel 100", "-solve alpha 0", "-solve beta 0", "# Calculation for ISA0 , Height 0 [m]",
                   "-solve p 101325", "-solve T 288.15"}},
                 {"gas constants",
                  {{"Flow.R", 287.05}, {"Flow.Gamma", 1.3}},
                  qMach + QStringList{"-solve gas.gamma 1.3", "-solve gas.constant 287.05", "-solve p 101325",
                                      "-solve T 288"}},
                 {"entry outside its list", {{"Flow.Entry", 9}}, {"-solve p 101325", "-solve T 288"}},
                 {"phases without Zubro", {{"Flow.SolveGas", true}}, qMach + QStringList{"-solve p 101325", "-solve T 288"}},
                 {"Zubro phases",
                  {{"Numerical.IsRunningZubro", 1}, {"Flow.SolveGas", true}, {"Flow.SolveVapor", true},
                   {"Flow.VaporFraction", 0.25}},
                  qMach + QStringList{"-solve p 101325", "-solve T 288", "-solve gas", "-solve vapor", "-solve pv 0.25"}}});
        // The lines that follow the equation set when nothing else is stored. Rows that append a
        // setting reuse them whole.
        const QStringList qSchemeDefaults = {"-solve scheme LGS", "-solve order uw3", "-solve limiter Vanalbada",
                                             "-solve convrhs hllc.davis", "-solve convjacs hllc"};
        // The last two default lines on their own, for rows whose change falls on the order or
        // limiter lines in front of them.
        const QStringList qFluxes = {"-solve convrhs hllc.davis", "-solve convjacs hllc"};
        // Relaxation factors are written from 0 to 2 with both ends included, but not at 1; 2.0001
        // is left out. A flux delta of 0 is left out as well, while 0.25 is written. The sweep
        // number is read from its last digit, with 1, 2, 3 for i, j, k: 321 gives ijk, and -312
        // gives jik with a dot in front for the sign. Sweep 0 leaves "sweep " with its trailing
        // blank. The blanks in the multigrid lines, double before "damp" and single at the end,
        // are part of the expected text.
        AddRows("#   Numerical Scheme   #",
                {{"no keys", {}, QStringList{"-solve equationset turbulent"} + qSchemeDefaults},
                 {"Zubro prefix",
                  {{"Numerical.IsRunningZubro", 1}, {"Numerical.EquationSet", 1}},
                  QStringList{"-solve equationset spg.laminar"} + qSchemeDefaults},
                 {"first order has no limiter",
                  {{"Numerical.SpatialOrder", 0}},
                  QStringList{"-solve equationset turbulent", "-solve scheme LGS", "-solve order 1st"} + qFluxes},
                 {"MP5 writes no epsilon",
                  {{"Numerical.SpatialOrder", 5}, {"Numerical.SpatialOrderEpsilon", 1e-6}, {"Numerical.Limiter", 0}},
                  QStringList{"-solve equationset turbulent", "-solve scheme LGS", "-solve order mp5.char",
                              "-solve limiter None"} + qFluxes},
                 {"MP4 with epsilon and default sub-type",
                  {{"Numerical.SpatialOrder", 4}, {"Numerical.SpatialOrderEpsilon", 1e-6},
                   {"Numerical.SpatialOrderSubType", 3}, {"Numerical.Limiter", 3},
                   {"Numerical.LimiterParameter", 0.5}},
                  QStringList{"-solve equationset turbulent", "-solve scheme LGS", "-solve order mp4.",
                              "-solve mp4.epsilon 1e-06", "-solve limiter Minmod 0.5"} + qFluxes},
                 {"MAPS deltas",
                  {{"Numerical.ConvectionFlux", 3}, {"Numerical.ConvectionFluxDelta", 0.0},
                   {"Numerical.ConvectionJacobian", 4}, {"Numerical.ConvectionJacobianDelta", 0.25}},
                  {"-solve equationset turbulent", "-solve scheme LGS", "-solve order uw3", "-solve limiter Vanalbada",
                   "-solve convrhs maps", "-solve convjacs maps delta=0.25"}},
                 {"relaxation factors at the ends of their range",
                  {{"Numerical.MFSOR", 0.0}, {"Numerical.TurbSOR", 2.0}, {"Numerical.NEQSOR", 1.0}},
                  QStringList{"-solve equationset turbulent"} + qSchemeDefaults +
                      QStringList{"-solve sor.mf 0", "-solve sor.tu 2"}},
                 {"relaxation factor above 2 and explicit method",
                  {{"Numerical.MFSOR", 2.0001}, {"Numerical.TurbSOR", 1.0}, {"Numerical.Method", 0}},
                  {"-solve equationset turbulent", "-solve scheme EXP", "-solve order uw3", "-solve limiter Vanalbada",
                   "-solve convrhs hllc.davis", "-solve convjacs hllc"}},
                 {"DDADII with B2",
                  {{"Numerical.Method", 2}, {"Numerical.ImplicitNumericalScheme", 4}, {"Numerical.SubIterAmount", 3}},
                  {"-solve equationset turbulent", "-solve scheme DDADII 3", "-solve b2", "-solve order uw3",
                   "-solve limiter Vanalbada", "-solve convrhs hllc.davis", "-solve convjacs hllc"}},
                 {"hybrid blending, axisymmetry, preconditioning, delta-Q",
                  {{"Numerical.HybridBlendFunction", 2}, {"Numerical.HybridCentralOrder", 1},
                   {"Numerical.HybridSigma0", 0.25}, {"Numerical.AxisymmetricMode", true},
                   {"Numerical.AxisymmetricAngleDeg", 5.0}, {"Numerical.LowMachPreconditioning", true},
                   {"Numerical.DeltaQMass", 0.5}, {"Numerical.DeltaQPhi", 0.5}},
                  QStringList{"-solve equationset turbulent"} + qSchemeDefaults +
                      QStringList{"-solve hybrid.central.upwind ducros.4th 0.25",
                                  "-solve axisymmetric uniform.dt angle.deg 5", "-solve precondition",
                                  "-solve dq.mss.factor 0.5"}},
                 {"sweep 321", {{"Numerical.SweepOrder", 321}},
                  QStringList{"-solve equationset turbulent"} + qSchemeDefaults + QStringList{"-solve sweep ijk"}},
                 {"sweep -312", {{"Numerical.SweepOrder", -312}},
                  QStringList{"-solve equationset turbulent"} + qSchemeDefaults + QStringList{"-solve sweep .jik"}},
                 {"sweep 0", {{"Numerical.SweepOrder", 0}},
                  QStringList{"-solve equationset turbulent"} + qSchemeDefaults + QStringList{"-solve sweep "}},
                 {"multigrid", {{"Numerical.MultigridLevel", 3}},
                  QStringList{"-solve equationset turbulent"} + qSchemeDefaults +
                      QStringList{"-solve multigrid 3 2 6 3 "}},
                 {"multigrid with damping, defect and init iterations",
                  {{"Numerical.MultigridLevel", 3}, {"Numerical.MultigridDamp", true},
                   {"Numerical.MultigridDefectIterations", 1}, {"Numerical.MultigridInitIterations", 5}},
                  QStringList{"-solve equationset turbulent"} + qSchemeDefaults +
                      QStringList{"-solve multigrid 3 2 1 6 3  damp", "-solve multigrid.init 3 5"}},
                 {"no time step in k", {{"Numerical.ExcludedTimeStepCalculation2", true}},
                  QStringList{"-solve equationset turbulent"} + qSchemeDefaults +
                      QStringList{"-solve no.dt.sweep k"}}});
        // Present in nearly all rows because the gradient line is written whatever the model; it
        // comes after the model, limiter and scheme lines and before the free-stream values.
        const QString sVisgrad = "-solve visgrad thin.metrics";
        // A hybrid that the chosen model does not offer is dropped while the rest of the line
        // stays, as with SA and hybrid 2. An unstored sub-grid length gives delta.volume but 77
        // gives delta.sla: the default of a setting and the fallback for a bad value are two
        // different things. A shield distance of 0 counts as a distance, whereas -1 removes the
        // whole shield line. The turbulence limiter appears only with second order.
        AddRows("#      Turbulence      #",
                {{"laminar has no section", {{"Numerical.EquationSet", 1}}, {"<absent>"}},
                 {"no keys", {}, {"-solve model.tu tnt", sVisgrad}},
                 {"SA with mixing-layer correction",
                  {{"Turb.TurbModel", 3}, {"Turb.MixLayerCorrection", true}, {"Turb.TurbViscousity", 0.01}},
                  {"-solve model.tu sa mlc", sVisgrad, "-solve dnu 0.01"}},
                 {"SA with a hybrid it does not offer",
                  {{"Turb.TurbModel", 3}, {"Turb.MixLayerCorrection", true}, {"Turb.HybridModel", 2}},
                  {"-solve model.tu sa mlc", sVisgrad}},
                 {"SST PANS with constant fk",
                  {{"Turb.TurbModel", 2}, {"Turb.HybridModel", 4}, {"Turb.FkMethod", 0}},
                  {"-solve model.tu sst.pans sg.delta.volume fk.const 0.0", sVisgrad}},
                 {"SST PANS with fk value",
                  {{"Turb.TurbModel", 2}, {"Turb.HybridModel", 4}, {"Turb.FkMethod", 0}, {"Turb.FkValue", 0.4}},
                  {"-solve model.tu sst.pans sg.delta.volume fk.const 0.4", sVisgrad}},
                 {"SST PANS with G and H",
                  {{"Turb.TurbModel", 2}, {"Turb.HybridModel", 4}, {"Turb.FkMethod", 1}},
                  {"-solve model.tu sst.pans sg.delta.volume fk.gah", sVisgrad}},
                 {"sub-grid length outside its list",
                  {{"Turb.HybridModel", 1}, {"Turb.SGSLength", 77}},
                  {"-solve model.tu tnt.xles sg.delta.sla", sVisgrad}},
                 {"second order without limiter",
                  {{"Turb.TurbOrder", 1}, {"Turb.CompressCorrection", true}},
                  {"-solve model.tu tnt.2nd compression.correction", sVisgrad}},
                 {"second order with limiter",
                  {{"Turb.TurbOrder", 1}, {"Turb.TurbLimiter", 2}},
                  {"-solve model.tu tnt.2nd", "-solve limiter.tu Koren", sVisgrad}},
                 {"first order ignores the limiter", {{"Turb.TurbLimiter", 2}}, {"-solve model.tu tnt", sVisgrad}},
                 {"metrics", {{"Turb.TurbLHS", 1}}, {"-solve model.tu tnt", "-solve visgrad metrics"}},
                 {"thin layer", {{"Turb.TurbRHS", 0}}, {"-solve model.tu tnt", "-solve visgrad thin.layer"}},
                 {"RSM realizability", {{"Turb.TurbModel", 4}},
                  {"-solve model.tu rsm", "-solve realize.rsm.omin", sVisgrad}},
                 {"RSM eigen realizability", {{"Turb.TurbModel", 4}, {"Turb.RealizeRSM", 2}},
                  {"-solve model.tu rsm", sVisgrad}},
                 {"shield at distance 0",
                  {{"Turb.HybridModel", 1}, {"Turb.GISShield", 1}, {"Turb.GISWallDistanceShield", true},
                   {"Turb.GISWallDistanceValue", 0.0}},
                  {"-solve model.tu tnt.xles sg.delta.volume", "-solve hybrid.shield 0 central.upwind", sVisgrad}},
                 {"shield at a negative distance",
                  {{"Turb.HybridModel", 1}, {"Turb.GISShield", 1}, {"Turb.GISWallDistanceShield", true},
                   {"Turb.GISWallDistanceValue", -1.0}},
                  {"-solve model.tu tnt.xles sg.delta.volume", sVisgrad}},
                 {"Jacobian, scheme and free-stream turbulence",
                  {{"Turb.ConvectionJacobian", 0}, {"Turb.TurbScheme", 4}, {"Turb.TurbSubIterAmount", 2},
                   {"Turb.TurbViscousity", 3.0}, {"Turb.TurbIntensity", 0.01}},
                  {"-solve convjacs.tu 2021", "-solve model.tu tnt", "-solve scheme.tu DDADII 2", sVisgrad,
                   "-solve mt 3", "-solve ti 0.01"}}});
        // The end of the section for equilibrium chemistry with nothing else stored. The
        // composition closes the section, and the dominant N2 stands in it with 0.
        const QStringList qChemistryTail = {"-mcg chem.eq", "-mcg thrm.eq", "-mcg trns.wilke", "-mcg vis.nasa",
                                            "-mcg composition = {N2 = 0} composition.end"};
        // Physical model 4 switches the chemistry section on; without it the first row finds no
        // banner.
        const QVariantMap qMCG = {{"Numerical.PhysicalModel", 4}};
        // Takes the row's own settings by value and adds the model to the copy, so the shared map
        // stays as it is. On an equal key the inserted map wins, so a row cannot choose another
        // physical model through this helper.
        const auto fMCG = [&](QVariantMap q) {
            q.insert(qMCG);
            return q;
        };
        // Preset 0 without a reactions file passes in the first row because the section is not
        // entered; under model 4 the same preset is refused, see refusedChemistry(). The
        // fast-equilibrium table is used only without kinetics, and its folder gets a closing
        // slash. With kinetics the limiter line appears, Vanalbada by default, but not in the
        // Cantera split row, where the spatial order is 0.
        AddRows("#         MCG          #",
                {{"ideal air has no section and no check", {{"Mulv.MCGPreset", 0}}, {"<absent>"}},
                 {"equilibrium defaults", qMCG, qChemistryTail},
                 {"Dunn and Kang mechanism",
                  fMCG({{"Mulv.ChemicalKinetics", 1}}),
                  {"-mcg reactions.db = Dunn_Kang_5sp.dat", "-solve limiter.neq Vanalbada", "-mcg chem.neq",
                   "-mcg thrm.eq", "-mcg trns.wilke", "-mcg vis.nasa", "-mcg eqconst.arrhenius",
                   "-mcg composition = {N2 = 0} composition.end"}},
                 {"Cantera split with disabled kinetics",
                  fMCG({{"Mulv.ChemicalKinetics", 1}, {"Mulv.MCGPreset", 7}, {"Mulv.DisableChemicalKinetics", true},
                        {"Mulv.ThermodynamicalProperties", 1}, {"Mulv.TransportModel", 2},
                        {"Mulv.ChemicalEquillibrium", 3}, {"Numerical.SpatialOrder", 0}}),
                  {"-solve no.chm.kin", "-mcg cantera.split", "-mcg chem.neq", "-mcg thrm.eq",
                   "-mcg thrm.properties.cantera", "-mcg trns.cantera", "-mcg eqconst.gupta",
                   "-mcg composition = {N2 = 0} composition.end"}},
                 {"Cantera reactions without kinetics",
                  fMCG({{"Mulv.MCGPreset", 6}, {"Mulv.CanteraDBFile", "gri30.yaml"}}),
                  QStringList{"-mcg cantera.db gri30.yaml"} + qChemistryTail},
                 {"fast-equilibrium table read",
                  fMCG({{"Mulv.FastEQDBPath", "/tables/eq"}}),
                  QStringList{"-fasteq read /tables/eq/"} + qChemistryTail},
                 {"fast-equilibrium tabulation",
                  fMCG({{"Mulv.FastEQDBPath", "/tables/eq"}, {"Mulv.CreateFastEQ", true}}),
                  QStringList{"-fasteq tabulate /tables/eq/ 500 500 5000 5e+06 50 10000"} + qChemistryTail},
                 {"no fast equilibrium with kinetics",
                  fMCG({{"Mulv.FastEQDBPath", "/tables/eq"}, {"Mulv.ChemicalKinetics", 1}, {"Mulv.MCGPreset", 1},
                        {"Mulv.NeqLimiter", 5}}),
                  {"-mcg reactions.db = Park90_5sp.dat", "-solve limiter.neq MLP", "-mcg chem.neq", "-mcg thrm.eq",
                   "-mcg trns.wilke", "-mcg vis.nasa", "-mcg eqconst.arrhenius",
                   "-mcg composition = {N2 = 0} composition.end"}},
                 {"Lewis number, vibrational temperature, turbulent Schmidt number",
                  fMCG({{"Mulv.MassDiffusion", 0}, {"Mulv.MassDiffusionValue", 1.4}, {"Mulv.ThermalRelaxation", 1},
                        {"Mulv.VibTemperature", 300.0}, {"Mulv.TurbSchmidtValue", 0.9}}),
                  {"-solve Tv 300", "-mcg massdiff.lewis", "-mcg Le.num 1.4", "-mcg sc.turb.num 0.9", "-mcg chem.eq",
                   "-mcg thrm.neq", "-mcg trns.wilke", "-mcg vis.nasa",
                   "-mcg composition = {N2 = 0} composition.end"}},
                 {"Lewis diffusion without a number", fMCG({{"Mulv.MassDiffusion", 0}}),
                  QStringList{"-mcg massdiff.lewis"} + qChemistryTail}});
        // The backup and save lines written by default. They stand behind the iteration or time
        // step lines, which is why the rows append them.
        const QStringList qSaves = {"-sim backup 1 ./backup/", "-sim save.overwrite 100 ./restart/"};
        // Unsteady marching puts the time step and step count in place of the iteration line,
        // while dual time keeps both its own line and the iterations. A residual drop of 8 is
        // stored as a positive number and written as the limit -8 on a logarithm. Folder names get
        // a closing slash unless they have one, so "out/" is unchanged, and a blank becomes "?":
        // "my dir" turns into "my?dir/". A backup amount of 0 removes the backup line.
        AddRows("#  Steps & Iterations  #",
                {{"no keys", {}, QStringList{"-solve iters 500"} + qSaves},
                 {"dual time, blended",
                  {{"Numerical.TimeMarching", 1}, {"Numerical.TemporalOrder", 2}, {"Steps.Iterations", 40}},
                  QStringList{"-sim dualtime.blend 0.001 500", "-solve iters 40"} + qSaves},
                 {"unsteady",
                  {{"Numerical.TimeMarching", 2}, {"Steps.TimeStep", 0.5}, {"Steps.Steps", 20}},
                  QStringList{"-sim unsteady 0.5 20"} + qSaves},
                 {"no backup, saving without overwrite, residual drop",
                  {{"Steps.BackupAmount", 0}, {"Steps.SaveOverwrite", false}, {"Steps.SaveEvery", 50},
                   {"Steps.UseNSResDrop", true}, {"Steps.NSResDrop", 8.0}},
                  {"-solve iters 500", "-sim save 50 ./restart/", "-solve convstop LOG(NS) < -8"}},
                 {"folders",
                  {{"Chimera.WallDistanceSave", "my dir"}, {"Chimera.ChimeraLoad", "out/"}},
                  QStringList{"-solve iters 500"} + qSaves +
                      QStringList{"-sim wall.distance save my?dir/", "-sim chimera load out/"}}});
        // Each further CFL line depends on its own equations: the turbulence line needs a
        // turbulent equation set, the chemistry line physical model 4. For turbulence 0 means
        // infinite, no stored value finite, and 2 a schedule, which without segments is just its
        // starting value of 1. Unsteady marching drops the section with its banner.
        AddRows("#         CFL          #",
                {{"no keys, inviscid", {{"Numerical.EquationSet", 0}}, {"-solve cfl 1"}},
                 {"no keys, turbulent", {}, {"-solve cfl 1", "-solve cfl.tu finite"}},
                 {"unsteady has no section", {{"Numerical.TimeMarching", 2}}, {"<absent>"}},
                 {"infinite turbulence CFL", {{"CFL.TurbCFL", 0}}, {"-solve cfl 1", "-solve cfl.tu infinite"}},
                 {"empty turbulence schedule", {{"CFL.TurbCFL", 2}}, {"-solve cfl 1", "-solve cfl.tu 1"}},
                 {"chemistry",
                  {{"Numerical.PhysicalModel", 4}, {"Numerical.EquationSet", 0}, {"CFL.NeqCFL", 0}},
                  {"-solve cfl 1", "-solve cfl.neq infinite"}}});
        // The x of a pair is the lower bound and the y the upper one, and 999999 in either place
        // leaves that side out: (10, 999999) gives "p > 10" alone. The upper pressure 1e7 is
        // written out as 10000000, without an exponent. Chemistry brings its own bounds of 0 and
        // 100 although none are stored, and a gas fraction is written only with the physical model
        // that has one.
        AddRows("#       Cutoff         #",
                {{"no keys", {}, {}},
                 {"lower pressure", {{"Cutoff.0", QPointF(10, 999999)}}, {"-solve cutoffs p > 10"}},
                 {"upper pressure", {{"Cutoff.0", QPointF(999999, 1e7)}}, {"-solve cutoffs p < 10000000"}},
                 {"both pressures", {{"Cutoff.0", QPointF(10, 1e7)}}, {"-solve cutoffs p > 10 p < 10000000"}},
                 {"chemistry", {{"Numerical.PhysicalModel", 4}}, {"-solve cutoffs cY > 0 cY < 100"}},
                 {"gas fraction with ideal air", {{"Cutoff.3", QPointF(0.1, 0.9)}}, {}},
                 {"gas fraction with MPG",
                  {{"Cutoff.3", QPointF(0.1, 0.9)}, {"Numerical.PhysicalModel", 1}},
                  {"-solve cutoffs pg > 0.1 pg < 0.9"}}});
        // Only the x of the reference point decides whether it is written. With x = 999999 the
        // line is missing although y and z are set; with x = 0 the line is there and y and z
        // appear as the plain number 999999. The turbulence velocity needs a turbulent equation
        // set.
        AddRows("#   Reference Values   #",
                {{"no keys", {}, {}},
                 {"reference point without x", {{"Reference.RefPoint", Vector(999999, 1, 2)}}, {}},
                 {"reference point with x only",
                  {{"Reference.RefPoint", Vector(0, 999999, 999999)}},
                  {"-solve refpoint 0 999999 999999"}},
                 {"turbulence velocity when laminar", {{"Reference.TurbVelocity", 50.0}, {"Numerical.EquationSet", 1}},
                  {}},
                 {"every value",
                  {{"Reference.RefPoint", Vector(1, 2, 3)}, {"Reference.ReynoldsLength", 0.5},
                   {"Reference.MomentsLength", Vector(1, 1, 2)}, {"Reference.DynamicPressureVelocity", Vector(100, 0, 0)},
                   {"Reference.TurbVelocity", 50.0}, {"Reference.ForceSummationPressure", 101325.0},
                   {"Reference.RefArea", 2.5}},
                  {"-solve refpoint 1 2 3", "-solve reflong 0.5", "-solve reflen 1 1 2", "-solve refvel 100 0 0",
                   "-solve refvel.trb 50", "-solve force.freestream.pressure 101325", "-solve refarea 2.5"}}});
        // The six weights that follow automatic overlap in its default setting. Their order
        // counts, because the list for the lowest priority is made from this one by position.
        const QStringList qSuitability = {"-sim chimera auto.suitability.distance 0",
                                          "-sim chimera auto.suitability.volume 0",
                                          "-sim chimera auto.suitability.max.diag 1",
                                          "-sim chimera auto.suitability.min.diag 0",
                                          "-sim chimera auto.suitability.live 0",
                                          "-sim chimera auto.suitability.constant 0"};
        const QString sFar = "-sim chimera surface.cut far";
        const QStringList qOverlap = {"-sim chimera auto.overlap.minimization", "-sim chimera auto.alg.front.tree",
                                      "-sim chimera auto.leaf.size 3"};
        QStringList qLowest = qSuitability;
        // Index 2 is the max.diag line, the one weight in which the lowest priority differs. If
        // the list above is reordered, this index has to move with it.
        qLowest[2] = "-sim chimera auto.suitability.max.diag 1e+10";
        // A single layer asked for by number makes "allow.1st" unnecessary, so only "layers 1" is
        // written although both are stored. Cutting algorithm 1 drops the ".tree" ending together
        // with the leaf size line, and enclave value 3 writes both enclave lines. A custom
        // priority without values falls back to the default weights. The surface priority is
        // written under either of the two automatic switches and ignored without them.
        AddRows("#        Chimera       #",
                {{"no keys", {}, {sFar}},
                 {"one layer", {{"Chimera.Layers", 1}, {"Chimera.AllowSingleLayer", true}},
                  {"-sim chimera layers 1", sFar}},
                 {"single layer allowed", {{"Chimera.AllowSingleLayer", true}}, {"-sim chimera allow.1st", sFar}},
                 {"stencil rules",
                  {{"Chimera.MinInterpPoints", 4}, {"Chimera.AllowInnerInterp", true}, {"Chimera.AllowFSInterp", true},
                   {"Chimera.AllowUnhandledInterpolation", true}, {"Chimera.DisableInterpolation", true},
                   {"Chimera.Interpolation", 2}, {"Chimera.Trilinear", 2}, {"Chimera.SurfaceCut", 3},
                   {"Chimera.ExactWallDistance", true}},
                  {"-sim chimera minimum 4", "-sim chimera allow.inner.interpolation",
                   "-sim chimera allow.freestream.interpolation", "-sim chimera allow.unhandled.interpolation",
                   "-sim chimera disable.interpolation", "-sim chimera Microsphere1",
                   "-sim chimera tri.linear.or.logical", "-sim chimera surface.cut tight",
                   "-solve exact.wall.distance"}},
                 {"overlap minimisation", {{"Chimera.AutoOverlap", true}}, QStringList{sFar} + qOverlap + qSuitability},
                 {"lowest priority",
                  {{"Chimera.AutoOverlap", true}, {"Chimera.MinimizationPriority", 4}},
                  QStringList{sFar} + qOverlap + qLowest},
                 {"custom priority without values",
                  {{"Chimera.AutoOverlap", true}, {"Chimera.MinimizationPriority", 5}, {"Chimera.AutoEnclave", 3},
                   {"Chimera.CuttingAlgorithm", 1}},
                  QStringList{sFar, "-sim chimera auto.overlap.minimization", "-sim chimera auto.alg.front",
                              "-sim chimera auto.enclave.differ", "-sim chimera auto.enclave.match"} +
                      qSuitability},
                 {"automatic forcing",
                  {{"Chimera.AutoForce", true}, {"Chimera.SurfaceDistanceTolerance", 0.1},
                   {"Chimera.SurfaceAngleTolerance", 12.5}, {"Chimera.SurfacePriority", 1}},
                  {sFar, "-sim chimera auto.force.overlapping formatted",
                   "-sim chimera auto.length.tolerance 0.10000000000000000555",
                   "-sim chimera auto.angle.tolerance.deg 12.5", "-sim chimera auto.force.Surface"}},
                 {"automatic logical interpolation",
                  {{"Chimera.AutoLogi", true}, {"Chimera.SurfacePriority", 3}},
                  {sFar, "-sim chimera auto.logical.interpolation", "-sim chimera auto.force.Priority"}},
                 {"surface priority without the switches", {{"Chimera.SurfacePriority", 1}}, {sFar}}});
    }

    // Runs one row from storing the settings to comparing one section. Lines in other sections are
    // not looked at, so a row may change them without failing.
    void sections()
    {
        QFETCH(QVariantMap, qKeys);
        QFETCH(QString, sTitle);
        QFETCH(QStringList, qExpected);
        CScriptedPrompt qPrompt;
        ApplySolverKeys(Solver(), qKeys);
        // Starts as false, so the check below passes only if the writer reported success.
        bool bWritten = false;
        const QString sText = Written(&bWritten);
        QVERIFY(bWritten);
        QCOMPARE(SectionLines(sText, sTitle), qExpected);
        // A successful write must also be a silent one; the scripted prompt collects any message
        // box, and its text is shown when the check fails.
        QVERIFY2(qPrompt.m_qMessages.isEmpty(), qPrintable(qPrompt.m_qMessages.join('\n')));
    }

    // A schedule grows the CFL line segment by segment; growth codes other
    // than 0 and 1 are written as tangential.
    void cflSchedules()
    {
        // TurbCFL has to be 2 here, because the turbulence segments are written only for a
        // schedule.
        ApplySolverKeys(Solver(), {{"CFL.InitialMFCFL", 0.5}, {"CFL.TurbCFL", 2}, {"CFL.InitialTurbCFL", 2.0}});
        Solver().SetCFLList(0, {SCFLSegment{1, 200, 5.0}});
        // A segment holds the growth code, a count and the CFL to reach, while the line puts the
        // count first: {0, 100, 3.0} becomes "100 linear 3". Code 7 is in no list and comes out as
        // tangential. List 0 belongs to the flow and list 1 to turbulence.
        Solver().SetCFLList(1, {SCFLSegment{0, 100, 3.0}, SCFLSegment{7, 300, 10.0}});
        QCOMPARE(SectionLines(Written(), "#         CFL          #"),
                 QStringList({"-solve cfl 0.5 200 exponential 5", "-solve cfl.tu 2 100 linear 3 300 tangential 10"}));
    }

    // The free-stream composition lists the active components in the pack's
    // order and the dominant one last; a fraction of 1e-5 or less is named
    // alone, and with the dominant component alone the line still opens.
    void composition()
    {
        const QStringList& qComponents = GetMulvComponentList();
        // Components are addressed by their index in the loaded list, looked up by name so that
        // the case does not depend on their positions. A name that is not in the list would give
        // -1.
        const qint64 nN2 = qComponents.indexOf("N2");
        const qint64 nO2 = qComponents.indexOf("O2");
        const qint64 nN = qComponents.indexOf("N");
        const qint64 nNO = qComponents.indexOf("NO");
        ApplySolverKeys(Solver(), {{"Numerical.PhysicalModel", 4}});
        Solver().SetMulvComponentActive(nN2, true);
        // Being active and being dominant are stored separately. N2 gets both, and its entry keeps
        // the value 0 whatever the other fractions are.
        Solver().SetMulvDominantComponent(nN2);
        QCOMPARE(SectionLines(Written(), "#         MCG          #").last(),
                 QString("-mcg composition = {N2 = 0} composition.end"));

        Solver().SetMulvComponentActive(nO2, true);
        Solver().SetMulvComponentActive(nN, true);
        Solver().SetMulvComponentActive(nNO, true);
        // Exactly on the limit, so NO is written without a value, while N with 0.5 gets one. O2 is
        // given no fraction here, and the 22 in the expected line is what the pack holds for it by
        // itself.
        Solver().SetMulvComponentFraction(nNO, 1e-5);
        Solver().SetMulvComponentFraction(nN, 0.5);
        QCOMPARE(SectionLines(Written(), "#         MCG          #").last(),
                 QString("-mcg composition = {O2 = 22, N = 0.5, NO, N2 = 0} composition.end"));
    }

    // A mechanism that is not there, and a dominant component outside the
    // component list, stop the writer with a message; what was written up
    // to the MCG banner stays in the stream.
    void refusedChemistry_data()
    {
        QTest::addColumn<QVariantMap>("qKeys");
        QTest::addColumn<QString>("sMessage");
        // The last line with text shows where the writer stopped. It is the rule that closes the
        // MCG banner when the refusal comes first, but "-solve no.chm.kin" when kinetics are
        // disabled, since that line is written before the mechanism is checked.
        QTest::addColumn<QString>("sLastLine");
        QTest::newRow("custom preset without file")
            << QVariantMap{{"Mulv.MCGPreset", 0}} << "C:Input Error:Please enter the MCG reactions file"
            << "#----------------------#";
        QTest::newRow("custom preset without file, kinetics disabled")
            << QVariantMap{{"Mulv.MCGPreset", 0}, {"Mulv.ChemicalKinetics", 1}, {"Mulv.DisableChemicalKinetics", true}}
            << "C:Input Error:Please enter the MCG reactions file"
            << "-solve no.chm.kin";
        // The index only has to lie beyond the end of the component list. The preset is left
        // alone, so the mechanism check passes and the message is the one about the component.
        QTest::newRow("dominant component outside the list")
            << QVariantMap{{"Mulv.DominantComponent", 100000}}
            << "C:Input Error:Please choose the dominant MCG component"
            << "#----------------------#";
    }

    void refusedChemistry()
    {
        QFETCH(QVariantMap, qKeys);
        QFETCH(QString, sMessage);
        QFETCH(QString, sLastLine);
        CScriptedPrompt qPrompt;
        // Added here for all rows, because without physical model 4 the chemistry section, and
        // with it both refusals, would be passed over.
        qKeys.insert("Numerical.PhysicalModel", 4);
        ApplySolverKeys(Solver(), qKeys);
        // Starts as true, so that the false checked below must come from the writer.
        bool bWritten = true;
        const QString sText = Written(&bWritten);
        QVERIFY(!bWritten);
        QCOMPARE(qPrompt.m_qMessages, QStringList{sMessage});
        // Empty lines are dropped; otherwise the last entry would be the empty text behind the
        // final line break.
        const QStringList qLines = sText.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(qLines.last(), sLastLine);
        QVERIFY(sText.contains("#         MCG          #\n"));
        // The steps section is the one that follows the chemistry, so its absence shows that the
        // refusal ended the whole write and not just one section.
        QVERIFY(!sText.contains("Steps & Iterations"));
    }

    // A stored value outside its option table writes exactly what the
    // table's fallback writes: never an index past a table.
    void valuesOutsideTables_data()
    {
        QTest::addColumn<QString>("sKey");
        QTest::addColumn<qint64>("nFallback");
        // The settings a key needs before it can show in the text. Without them both writes would
        // be equal whatever the key holds, and the row would prove nothing: the sub-grid length,
        // for example, appears only with a hybrid model.
        QTest::addColumn<QVariantMap>("qContext");
        const QVariantMap qNone;
        const QVariantMap qHybrid = {{"Turb.HybridModel", 1}};
        const QVariantMap qPans = {{"Turb.TurbModel", 2}, {"Turb.HybridModel", 4}};
        const QVariantMap qShield = {{"Turb.HybridModel", 1}, {"Turb.GISWallDistanceShield", true},
                                     {"Turb.GISWallDistanceValue", 1.0}};
        const QVariantMap qChemistry = {{"Numerical.PhysicalModel", 4}, {"Mulv.ChemicalKinetics", 1}};
        const QVariantMap qOverlap = {{"Chimera.AutoOverlap", true}};
        const QVariantMap qForce = {{"Chimera.AutoForce", true}};
        const QVariantMap qBlend = {{"Numerical.HybridBlendFunction", 2}};
        // Pairs each key with the value whose text a bad value must reproduce. The fallback is
        // often 0 but not in every table: the implicit scheme uses 1, the mass diffusion 3 and the
        // sub-grid length 4. A change to a table's fallback has to be repeated here.
        const struct
        {
            const char* szKey;
            qint64 nFallback;
            QVariantMap qContext;
        } aKeys[] = {{"Exec.WallFunction", 0, qNone},
                     {"Numerical.EquationSet", 0, qNone},
                     {"Numerical.PhysicalModel", 0, qNone},
                     {"Numerical.Method", 0, qNone},
                     {"Numerical.ExplicitNumericalScheme", 0, {{"Numerical.Method", 0}}},
                     {"Numerical.ImplicitNumericalScheme", 1, qNone},
                     {"Numerical.SpatialOrder", 0, qNone},
                     {"Numerical.SpatialOrderSubType", 2, {{"Numerical.SpatialOrder", 5}}},
                     {"Numerical.Limiter", 0, qNone},
                     {"Numerical.ConvectionFlux", 0, qNone},
                     {"Numerical.ConvectionJacobian", 0, qNone},
                     {"Numerical.HybridBlendFunction", 0, qNone},
                     {"Numerical.HybridCentralOrder", 0, qBlend},
                     {"Numerical.TimeMarching", 0, qNone},
                     {"Numerical.TemporalOrder", 1, {{"Numerical.TimeMarching", 1}}},
                     {"Turb.TurbModel", 0, qNone},
                     {"Turb.HybridModel", 0, qNone},
                     {"Turb.ConvectionJacobian", 1, qNone},
                     {"Turb.TurbOrder", 0, qNone},
                     {"Turb.SGSLength", 4, qHybrid},
                     {"Turb.FkMethod", 0, qPans},
                     {"Turb.GISShield", 0, qShield},
                     {"Turb.TurbScheme", 0, qNone},
                     {"Turb.TurbLimiter", 0, {{"Turb.TurbOrder", 1}}},
                     {"Mulv.ChemicalKinetics", 0, {{"Numerical.PhysicalModel", 4}}},
                     {"Mulv.ThermalRelaxation", 0, qChemistry},
                     {"Mulv.MassDiffusion", 3, qChemistry},
                     {"Mulv.NeqLimiter", 0, qChemistry},
                     {"Mulv.ThermodynamicalProperties", 0, qChemistry},
                     {"Mulv.TransportModel", 1, qChemistry},
                     {"Mulv.ViscousModel", 0, qChemistry},
                     {"Mulv.ChemicalEquillibrium", 0, qChemistry},
                     {"Chimera.Interpolation", 0, qNone},
                     {"Chimera.Trilinear", 0, qNone},
                     {"Chimera.SurfaceCut", 0, qNone},
                     {"Chimera.CuttingAlgorithm", 0, qOverlap},
                     {"Chimera.SurfacePriority", 0, qForce}};
        // Tries each key on both sides of its table: 99 lies past the end and -1 before the start,
        // where a check of the upper end alone would let it through.
        for (const auto& s : aKeys)
            for (qint64 nValue : {qint64(99), qint64(-1)})
                QTest::addRow("%s %lld", s.szKey, nValue) << QString(s.szKey) << s.nFallback << [&] {
                    QVariantMap q = s.qContext;
                    // The bad value travels inside the context map under a name of its own, which
                    // spares a fourth column.
                    q.insert("#Value", nValue);
                    return q;
                }();
    }

    void valuesOutsideTables()
    {
        QFETCH(QString, sKey);
        QFETCH(qint64, nFallback);
        QFETCH(QVariantMap, qContext);
        CScriptedPrompt qPrompt;
        // Taken out before the context is applied; left in, it would be stored in the pack as if
        // it were a setting.
        const qint64 nValue = qContext.take("#Value").toLongLong();
        ApplySolverKeys(Solver(), qContext);
        // The last argument is unlike any value stored here, be it a fallback, 99 or -1, so it
        // cannot coincide with the one being set.
        Solver().SetInt(sKey, nFallback, -424242);
        // Mode 0 writes all sections, so the comparison would also catch a bad value that changes
        // a line far from its own section. Between the two writes nothing but the one key changes.
        const QString sFallback = Written(nullptr, 0);
        Solver().SetInt(sKey, nValue, -424242);
        bool bWritten = false;
        QCOMPARE(Written(&bWritten, 0), sFallback);
        QVERIFY(bWritten);
    }

    // Mode 1 holds only the output and log banners, mode 2 everything but
    // them; a pack without an owning simulation writes nothing.
    void modes()
    {
        // The exact text for a pack without outputs and logs: both banners are written all the
        // same, with an empty line in front and two between them.
        const QString sOutputs = "\n#----------------------#\n#     Output Files     #\n#----------------------#\n\n\n"
                                 "#----------------------#\n#      Log Files       #\n#----------------------#\n\n";
        QCOMPARE(Written(nullptr, 1), sOutputs);
        QVERIFY(!Written(nullptr, 2).contains("Output Files"));
        // In the whole file this block stands between the cutoffs and the reference values. The
        // comparison runs across both borders, so it fixes the place of the block and the empty
        // lines around it.
        QVERIFY(Written(nullptr, 0).contains("#       Cutoff         #\n#----------------------#\n\n" + sOutputs +
                                             "\n#----------------------#\n#   Reference Values   #\n"));

        // Takes the owner away from an otherwise usable pack. The text must be empty, without even
        // a banner, and the result false; it starts as true so that the writer has to set it.
        Solver().SetSimulationId(-1);
        bool bWritten = true;
        QCOMPARE(Written(&bWritten, 0), QString());
        QVERIFY(!bWritten);
    }
};

QTEST_MAIN(TestSolverInput)
#include "tst_solverinput.moc"

/*
 * Keeps a solver's settings as keyed values in its data pack. One table, built on first use, gives
 * the scalar keys their types and defaults; the Read and Write methods both take the default from
 * there. Outputs, their data rows and logs are groups of numbered entries: callers address them by
 * index, which is turned into the stored id before a key is formed. Changes to zones reach the
 * rows and logs through scope ids, and the chemistry methods keep the active components and the
 * dominant one in step.
 */
#include "modules/kovra/simulation/solver.h"

#include "core/item.h"
#include "modules/kovra/simulation/kovrahelptexts.h"
#include "modules/kovra/simulation/kovratables.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <limits>

namespace {

using SolverKeyType_e = CSolver::KeyType_e;

// How an integer key's default follows its option's value list.
enum class ListedDefault_e { Fixed, First, Last, IfListed };

// One row of the key table. A listed default is resolved when it is asked for, not when the row is
// built, so the row carries the function and not the values.
struct SSolverKey
{
    QString sKey;
    SolverKeyType_e eType = CSolver::IntKey;
    // The default of a number key; for pairs and vectors every component.
    double dDefault = 0.0;
    ListedDefault_e eListed = ListedDefault_e::Fixed;
    const QVector<int>& (*fnValues)() = nullptr;
};

SSolverKey SolverKeyOf(const QString& sKey, SolverKeyType_e eType, double dDefault)
{
    SSolverKey s;
    s.sKey = sKey;
    s.eType = eType;
    s.dDefault = dDefault;
    return s;
}

// The 0.0 is a filler: ReadText and WriteText use an empty string as the default of text keys.
SSolverKey SolverText(const QString& sKey)
{
    return SolverKeyOf(sKey, CSolver::TextKey, 0.0);
}

SSolverKey SolverDouble(const QString& sKey, double dDefault)
{
    return SolverKeyOf(sKey, CSolver::DoubleKey, dDefault);
}

SSolverKey SolverInt(const QString& sKey, qint64 nDefault)
{
    return SolverKeyOf(sKey, CSolver::IntKey, double(nDefault));
}

SSolverKey SolverBool(const QString& sKey, bool bDefault)
{
    return SolverKeyOf(sKey, CSolver::BoolKey, bDefault ? 1.0 : 0.0);
}

// Pairs and triples default to "not set" in every component.
SSolverKey SolverPair(const QString& sKey)
{
    return SolverKeyOf(sKey, CSolver::PairKey, KovraNotSet);
}

SSolverKey SolverVector(const QString& sKey)
{
    return SolverKeyOf(sKey, CSolver::VectorKey, KovraNotSet);
}

// An integer key whose default comes from the option's value list; for
// IfListed, nPreferred when the list offers it.
SSolverKey SolverListed(const QString& sKey, ListedDefault_e eListed, const QVector<int>& (*fnValues)(),
                        qint64 nPreferred = 0)
{
    // For First and Last the preferred value counts only if the list is empty, as DefaultInt then
    // returns it; with nPreferred left out that is 0.
    SSolverKey s = SolverInt(sKey, nPreferred);
    s.eListed = eListed;
    s.fnValues = fnValues;
    return s;
}

// The order of the rows is the order of GetScalarKeys. Each key must appear once: the index built
// from this list keeps the last row of a repeated key, while GetScalarKeys would name it twice. A
// changed default also changes what a pack without that key reads back.
QVector<SSolverKey> BuildSolverKeys()
{
    using L = ListedDefault_e;
    const double u = KovraNotSet;
    QVector<SSolverKey> q;
    // Execution.
    q << SolverInt("Exec.BCDetect", 0) << SolverDouble("Exec.ChimeraTolerance", u) << SolverDouble("Exec.DetectTolerance", 1e-8)
      << SolverInt("Exec.ThreadLimit", 0) << SolverInt("Exec.WallFunction", 0);
    // Flow condition.
    q << SolverDouble("Flow.Alpha", 0) << SolverDouble("Flow.Beta", 0) << SolverDouble("Flow.DynamicPressure", u)
      << SolverInt("Flow.Entry", 0) << SolverDouble("Flow.Gamma", 1.4) << SolverDouble("Flow.GasFraction", 0)
      << SolverDouble("Flow.Height", 0) << SolverInt("Flow.ISA", 0) << SolverDouble("Flow.Mach", 0.4)
      << SolverDouble("Flow.Pressure", 101325) << SolverDouble("Flow.R", 287.22) << SolverBool("Flow.SolveGas", false)
      << SolverBool("Flow.SolveVapor", false) << SolverDouble("Flow.Temperature", 288);
    for (int i = 0; i < 3; ++i)
        q << SolverDouble(QString("Flow.UVW%1").arg(i), 0);
    q << SolverBool("Flow.UseISA", false) << SolverDouble("Flow.VaporFraction", 0) << SolverDouble("Flow.Velocity", 0);
    // Chemistry.
    q << SolverText("Mulv.CanteraDBFile")
      << SolverListed("Mulv.ChemicalEquillibrium", L::First, &GetKovraChemicalEquillibriumValues)
      << SolverListed("Mulv.ChemicalKinetics", L::First, &GetKovraChemicalKineticsValues)
      << SolverBool("Mulv.CreateFastEQ", false) << SolverBool("Mulv.DisableChemicalKinetics", false)
      << SolverInt("Mulv.DominantComponent", 0) << SolverText("Mulv.FastEQDBPath") << SolverInt("Mulv.MCGPreset", 3)
      << SolverListed("Mulv.MassDiffusion", L::First, &GetKovraMassDiffusionValues)
      << SolverDouble("Mulv.MassDiffusionValue", u)
      << SolverListed("Mulv.NeqLimiter", L::IfListed, &GetKovraNeqLimiterValues, 4)
      << SolverListed("Mulv.NeqScheme", L::IfListed, &GetKovraNeqSchemeValues, 2) << SolverInt("Mulv.NeqSubIterAmount", 1)
      << SolverText("Mulv.ReactionFile") << SolverDouble("Mulv.TabulationPressureMax", 5000000)
      << SolverDouble("Mulv.TabulationPressureMin", 5000) << SolverInt("Mulv.TabulationResolution", 500)
      << SolverDouble("Mulv.TabulationTemperatureMax", 10000) << SolverDouble("Mulv.TabulationTemperatureMin", 50)
      << SolverListed("Mulv.ThermalRelaxation", L::IfListed, &GetKovraThermalRelaxationValues, 0)
      << SolverListed("Mulv.ThermodynamicalProperties", L::First, &GetKovraThermodynamicalPropertiesValues)
      << SolverListed("Mulv.TransportModel", L::First, &GetKovraTransportModelValues)
      << SolverDouble("Mulv.TurbSchmidtValue", u) << SolverDouble("Mulv.VibTemperature", u)
      << SolverListed("Mulv.ViscousModel", L::First, &GetKovraViscousModelValues);
    // Numerical scheme.
    q << SolverDouble("Numerical.AxisymmetricAngleDeg", u) << SolverBool("Numerical.AxisymmetricMode", false)
      << SolverListed("Numerical.ConvectionFlux", L::First, &GetKovraConvectionFluxValues)
      << SolverDouble("Numerical.ConvectionFluxDelta", u)
      << SolverListed("Numerical.ConvectionJacobian", L::First, &GetKovraConvectionJacobianValues)
      << SolverDouble("Numerical.ConvectionJacobianDelta", u) << SolverDouble("Numerical.DeltaQEnergy", 1)
      << SolverDouble("Numerical.DeltaQMass", 1) << SolverDouble("Numerical.DeltaQMom", 1)
      << SolverDouble("Numerical.DeltaQPhi", 1) << SolverDouble("Numerical.DeltaQTurb", 1)
      << SolverListed("Numerical.EquationSet", L::Last, &GetKovraEquationSetValues);
    for (int i = 0; i < 3; ++i)
        q << SolverBool(QString("Numerical.ExcludedTimeStepCalculation%1").arg(i), false);
    q << SolverListed("Numerical.ExplicitNumericalScheme", L::First, &GetKovraExplicitSchemeValues)
      << SolverInt("Numerical.HybridBlendFunction", 0) << SolverInt("Numerical.HybridCentralOrder", 0)
      << SolverDouble("Numerical.HybridSigma0", u)
      << SolverListed("Numerical.ImplicitNumericalScheme", L::First, &GetKovraImplicitSchemeValues)
      << SolverInt("Numerical.IsRunningZubro", 0)
      << SolverListed("Numerical.Limiter", L::IfListed, &GetKovraLimiterValues, 4)
      << SolverDouble("Numerical.LimiterParameter", u) << SolverBool("Numerical.LowMachPreconditioning", false)
      << SolverDouble("Numerical.MFSOR", u) << SolverListed("Numerical.Method", L::IfListed, &GetKovraMethodValues, 1)
      << SolverInt("Numerical.MultigridCoarseToFineIterations", 3) << SolverInt("Numerical.MultigridCoarsestIterations", 6)
      << SolverBool("Numerical.MultigridDamp", false) << SolverInt("Numerical.MultigridDefectIterations", 0)
      << SolverInt("Numerical.MultigridFineToCoarseIterations", 2) << SolverInt("Numerical.MultigridInitIterations", 0)
      << SolverInt("Numerical.MultigridLevel", 1) << SolverDouble("Numerical.NEQSOR", u)
      << SolverListed("Numerical.PhysicalModel", L::First, &GetKovraPhysicalModelValues)
      << SolverInt("Numerical.SpatialOrder", 2) << SolverDouble("Numerical.SpatialOrderEpsilon", u)
      << SolverListed("Numerical.SpatialOrderSubType", L::First, &GetKovraSpatialOrderSubTypeValues)
      << SolverInt("Numerical.SubIterAmount", 1) << SolverInt("Numerical.SweepOrder", 123)
      << SolverInt("Numerical.TemporalOrder", 0)
      << SolverListed("Numerical.TimeMarching", L::First, &GetKovraTimeMarchingValues)
      << SolverDouble("Numerical.TurbSOR", u) << SolverBool("Numerical.UniformDT", true);
    // Turbulence.
    q << SolverBool("Turb.CompressCorrection", false) << SolverInt("Turb.ConvectionJacobian", 1)
      << SolverInt("Turb.FkMethod", 1) << SolverDouble("Turb.FkValue", u) << SolverInt("Turb.GISShield", 0)
      << SolverBool("Turb.GISWallDistanceShield", false) << SolverDouble("Turb.GISWallDistanceValue", u)
      << SolverInt("Turb.HybridModel", 0) << SolverBool("Turb.MixLayerCorrection", false) << SolverInt("Turb.RealizeRSM", 0)
      << SolverInt("Turb.SGSLength", 1) << SolverDouble("Turb.TurbIntensity", u) << SolverInt("Turb.TurbLHS", 0)
      << SolverListed("Turb.TurbLimiter", L::First, &GetKovraTurbLimiterValues)
      << SolverListed("Turb.TurbModel", L::First, &GetKovraTurbModelValues) << SolverInt("Turb.TurbOrder", 0)
      << SolverInt("Turb.TurbRHS", 1) << SolverListed("Turb.TurbScheme", L::First, &GetKovraTurbSchemeValues)
      << SolverInt("Turb.TurbSubIterAmount", 1) << SolverDouble("Turb.TurbViscousity", u);
    // Steps.
    q << SolverInt("Steps.BackupAmount", 1) << SolverInt("Steps.Iterations", 500) << SolverDouble("Steps.NSResDrop", 6)
      << SolverInt("Steps.SaveEvery", 100) << SolverBool("Steps.SaveOverwrite", true) << SolverInt("Steps.Steps", 500)
      << SolverDouble("Steps.TimeStep", 0.001) << SolverBool("Steps.UseNSResDrop", false);
    // CFL.
    q << SolverDouble("CFL.InitialMFCFL", 1) << SolverDouble("CFL.InitialNeqCFL", 1) << SolverDouble("CFL.InitialTurbCFL", 1)
      << SolverInt("CFL.NeqCFL", 1) << SolverInt("CFL.TurbCFL", 1);
    // Cutoffs, one per cutoff variable.
    for (int nVariable : GetKovraCutoffVariableValues())
        q << SolverPair(QString("Cutoff.%1").arg(nVariable));
    // Reference values.
    q << SolverVector("Reference.DynamicPressureVelocity") << SolverDouble("Reference.ForceSummationPressure", u)
      << SolverVector("Reference.MomentsLength") << SolverDouble("Reference.RefArea", u) << SolverVector("Reference.RefPoint")
      << SolverDouble("Reference.ReynoldsLength", u) << SolverDouble("Reference.TurbVelocity", u);
    // Chimera.
    q << SolverBool("Chimera.AllowFSInterp", false) << SolverBool("Chimera.AllowInnerInterp", false)
      << SolverBool("Chimera.AllowSingleLayer", false) << SolverBool("Chimera.AllowUnhandledInterpolation", false)
      << SolverInt("Chimera.AutoEnclave", 0) << SolverBool("Chimera.AutoForce", false) << SolverBool("Chimera.AutoLogi", false)
      << SolverBool("Chimera.AutoOverlap", false) << SolverBool("Chimera.AutomaticHoleCutting", false)
      << SolverText("Chimera.ChimeraLoad") << SolverText("Chimera.ChimeraSave") << SolverInt("Chimera.CuttingAlgorithm", 2)
      << SolverBool("Chimera.DisableInterpolation", false) << SolverBool("Chimera.ExactWallDistance", false)
      << SolverInt("Chimera.Interpolation", 0) << SolverInt("Chimera.Layers", 0) << SolverInt("Chimera.LeafSize", 3)
      << SolverInt("Chimera.MinInterpPoints", 0) << SolverInt("Chimera.MinimizationPriority", 2);
    // Only value 2 starts at 1.0. That is the preset which priority 2, the default of
    // Chimera.MinimizationPriority above, puts on measure 2, so the two defaults have to change
    // together.
    for (int i = 0; i < 6; ++i)
        q << SolverDouble(QString("Chimera.SuitabilityValue%1").arg(i), i == 2 ? 1.0 : 0.0);
    q << SolverDouble("Chimera.SurfaceAngleTolerance", u) << SolverInt("Chimera.SurfaceCut", 1)
      << SolverDouble("Chimera.SurfaceDistanceTolerance", u) << SolverInt("Chimera.SurfacePriority", 0)
      << SolverInt("Chimera.Trilinear", 0) << SolverText("Chimera.WallDistanceLoad") << SolverText("Chimera.WallDistanceSave");
    return q;
}

// The index holds positions in qKeys, not copies, so the list must not be reordered or shortened
// once the index is built.
struct SSolverKeyTable
{
    QVector<SSolverKey> qKeys;
    QHash<QString, int> qIndex;
};

const SSolverKeyTable& SolverKeyTable()
{
    // A function-local static is initialised once, even when several threads arrive together.
    // Afterwards the table is only read, so the pointers that FindSolverKey hands out stay valid.
    static const SSolverKeyTable s_sTable = [] {
        SSolverKeyTable s;
        s.qKeys = BuildSolverKeys();
        for (int i = 0; i < s.qKeys.size(); ++i)
            s.qIndex.insert(s.qKeys.at(i).sKey, i);
        return s;
    }();
    return s_sTable;
}

// The table entry of a key of the given type; null (asserted) for a key
// that the table does not hold under that type.
const SSolverKey* FindSolverKey(const QString& sKey, SolverKeyType_e eType)
{
    // A key with the wrong type counts as missing: asking for Flow.Mach, a double key, as an
    // integer stops a debug build and yields null otherwise. The Default methods turn that null
    // into zero, false or a default-constructed value.
    const SSolverKeyTable& sTable = SolverKeyTable();
    const auto it = sTable.qIndex.constFind(sKey);
    const SSolverKey* pKey = it == sTable.qIndex.constEnd() ? nullptr : &sTable.qKeys.at(it.value());
    Q_ASSERT_X(pKey && pKey->eType == eType, "CSolver", qPrintable("not a solver key of this type: " + sKey));
    return pKey && pKey->eType == eType ? pKey : nullptr;
}

const QString s_sSolverOutput = QStringLiteral("Output");
const QString s_sSolverLog = QStringLiteral("Log");
const QString s_sSolverActive = QStringLiteral("Mulv.Active");
// Default of both corners of an output range and the lower bound when ranges are clamped; grid
// indexes count from 1.
const IVector3D s_nSolverUnitRange(1, 1, 1);

} // namespace

CSolver::CSolver() = default;

CSolver::~CSolver() = default;

bool CSolver::Deserialize(QByteArray& qData, double dVersion)
{
    return CDataPack::Deserialize(qData, dVersion);
}

// ---------------------------------------------------------------------------
// Scalar keys

QStringList CSolver::GetScalarKeys()
{
    QStringList qKeys;
    for (const SSolverKey& s : SolverKeyTable().qKeys)
        qKeys << s.sKey;
    return qKeys;
}

bool CSolver::IsScalarKey(const QString& sKey)
{
    return SolverKeyTable().qIndex.contains(sKey);
}

CSolver::KeyType_e CSolver::GetScalarKeyType(const QString& sKey)
{
    const SSolverKeyTable& sTable = SolverKeyTable();
    const int n = sTable.qIndex.value(sKey, -1);
    Q_ASSERT_X(n >= 0, "CSolver", qPrintable("not a solver key: " + sKey));
    return n < 0 ? TextKey : sTable.qKeys.at(n).eType;
}

// Resolves the default of an integer key by its ListedDefault_e. Numerical.Limiter asks for 4 with
// IfListed: the result is 4 when the limiter list holds it, else the list's first value.
// Numerical.EquationSet takes the last value of its list.
qint64 CSolver::DefaultInt(const QString& sKey)
{
    const SSolverKey* p = FindSolverKey(sKey, CSolver::IntKey);
    if (!p)
        return 0;
    const qint64 nFixed = qint64(p->dDefault);
    if (p->eListed == ListedDefault_e::Fixed || !p->fnValues || p->fnValues().isEmpty())
        return nFixed;
    const QVector<int>& qValues = p->fnValues();
    switch (p->eListed) {
    case ListedDefault_e::First:
        return qValues.first();
    case ListedDefault_e::Last:
        return qValues.last();
    default:
        return qValues.contains(int(nFixed)) ? nFixed : qValues.first();
    }
}

double CSolver::DefaultDouble(const QString& sKey)
{
    const SSolverKey* p = FindSolverKey(sKey, CSolver::DoubleKey);
    return p ? p->dDefault : 0.0;
}

bool CSolver::DefaultBool(const QString& sKey)
{
    const SSolverKey* p = FindSolverKey(sKey, CSolver::BoolKey);
    return p && p->dDefault != 0.0;
}

QPointF CSolver::DefaultPair(const QString& sKey)
{
    const SSolverKey* p = FindSolverKey(sKey, CSolver::PairKey);
    return p ? QPointF(p->dDefault, p->dDefault) : QPointF();
}

DVector3D CSolver::DefaultVector(const QString& sKey)
{
    const SSolverKey* p = FindSolverKey(sKey, CSolver::VectorKey);
    return p ? DVector3D(p->dDefault, p->dDefault, p->dDefault) : DVector3D();
}

qint64 CSolver::ReadInt(const QString& sKey) const
{
    return GetInt(sKey, DefaultInt(sKey));
}

double CSolver::ReadDouble(const QString& sKey) const
{
    return GetDouble(sKey, DefaultDouble(sKey));
}

bool CSolver::ReadBool(const QString& sKey) const
{
    return GetBool(sKey, DefaultBool(sKey));
}

QString CSolver::ReadText(const QString& sKey) const
{
    // Called for its assertion alone, which catches a mistyped key in debug builds. The result is
    // not needed because each text key defaults to the empty string.
    FindSolverKey(sKey, CSolver::TextKey);
    return GetString(sKey, QString());
}

QPointF CSolver::ReadPair(const QString& sKey) const
{
    return GetPointF(sKey, DefaultPair(sKey));
}

DVector3D CSolver::ReadVector(const QString& sKey) const
{
    return GetDVector3D(sKey, DefaultVector(sKey));
}

// The default must come from the same source as in ReadInt: with two different ones, a value could
// be stored against one fallback and read back as the other.
void CSolver::WriteInt(const QString& sKey, qint64 nValue)
{
    SetInt(sKey, nValue, DefaultInt(sKey));
}

void CSolver::WriteDouble(const QString& sKey, double dValue)
{
    SetDouble(sKey, dValue, DefaultDouble(sKey));
}

void CSolver::WriteBool(const QString& sKey, bool bValue)
{
    SetBool(sKey, bValue, DefaultBool(sKey));
}

void CSolver::WriteText(const QString& sKey, const QString& sValue)
{
    FindSolverKey(sKey, CSolver::TextKey);
    SetString(sKey, sValue, QString());
}

void CSolver::WritePair(const QString& sKey, const QPointF& qValue)
{
    SetPointF(sKey, qValue, DefaultPair(sKey));
}

void CSolver::WriteVector(const QString& sKey, const DVector3D& dValue)
{
    SetDVector3D(sKey, dValue, DefaultVector(sKey));
}

qint64 CSolver::GetSimulationId() const
{
    return GetInt("#SimulationId", -1);
}

void CSolver::SetSimulationId(qint64 nId)
{
    SetInt("#SimulationId", nId, -1);
}

double CSolver::GetFlowUVW(int nComponent) const
{
    // Stops any other component before it forms a key such as "Flow.UVW3", which the table does
    // not hold and FindSolverKey would assert on.
    if (nComponent < 0 || nComponent > 2)
        return 0.0;
    return ReadDouble(QString("Flow.UVW%1").arg(nComponent));
}

// ---------------------------------------------------------------------------
// Lists

qint64 CSolver::GroupId(const QString& sGroup, int nIndex) const
{
    // Index and id part ways once an entry has been removed: with ids 0, 2 and 5, index 1 gives id
    // 2 and index 3 gives -1. Keys contain ids; indexes are positions in the current list.
    const QVector<qint64> qIds = GetPackKeyIds(sGroup);
    return nIndex < 0 || nIndex >= qIds.size() ? -1 : qIds.at(nIndex);
}

qint64 CSolver::AppendGroupEntry(const QString& sGroup, qint64 nLastId)
{
    // The largest id has no successor; adding 1 would overflow, so the append is refused.
    if (nLastId == std::numeric_limits<qint64>::max())
        return -1;
    // An entry is known to its group by its keys. The Junk text differs from the empty default, so
    // the new entry has a key before any real setting is written.
    SetString(QString("%1.%2.Junk").arg(sGroup).arg(nLastId + 1), QStringLiteral("Junk"), QString());
    return nLastId + 1;
}

// Gives the new entry the id after the last listed one, or 0 in an empty group, and returns its
// index, not its id. With ids 0, 2 and 5 the new id is 6 and the index 3, the count before the
// append.
int CSolver::AddGroupEntry(const QString& sGroup)
{
    const QVector<qint64> qIds = GetPackKeyIds(sGroup);
    return AppendGroupEntry(sGroup, qIds.isEmpty() ? -1 : qIds.last()) < 0 ? -1 : qIds.size();
}

// Key prefix of one data row, without a trailing dot. An empty string means that the output or the
// row does not exist; callers have to test for it, or they would form keys such as ".ScopeId".
QString CSolver::OutputDataKey(int nOutputIndex, int nDataIndex) const
{
    const qint64 nData = GetOutputDataId(nOutputIndex, nDataIndex);
    if (nData < 0)
        return QString();
    return QString("Output.%1.Data.%2").arg(GetOutputId(nOutputIndex)).arg(nData);
}

int CSolver::GetOutputCount() const
{
    return GetPackKeyIds(s_sSolverOutput).size();
}

qint64 CSolver::GetOutputId(int nIndex) const
{
    return GroupId(s_sSolverOutput, nIndex);
}

int CSolver::GetOutputDataCount(int nOutputIndex) const
{
    const qint64 nOutput = GetOutputId(nOutputIndex);
    return nOutput < 0 ? 0 : GetPackKeyIds(QString("Output.%1.Data").arg(nOutput)).size();
}

qint64 CSolver::GetOutputDataId(int nOutputIndex, int nDataIndex) const
{
    const qint64 nOutput = GetOutputId(nOutputIndex);
    return nOutput < 0 ? -1 : GroupId(QString("Output.%1.Data").arg(nOutput), nDataIndex);
}

int CSolver::GetLogCount() const
{
    return GetPackKeyIds(s_sSolverLog).size();
}

qint64 CSolver::GetLogId(int nIndex) const
{
    return GroupId(s_sSolverLog, nIndex);
}

// Returns the output's index, which has to go through GetOutputId before a key is formed from it.
// The optional first data row starts with the defaults of its getters: type 0, scope -1 and a unit
// range.
int CSolver::AddOutput(bool bWithData)
{
    const int nIndex = AddGroupEntry(s_sSolverOutput);
    if (nIndex >= 0 && bWithData)
        AddOutputData(nIndex);
    return nIndex;
}

int CSolver::AddOutputData(int nOutputIndex)
{
    const qint64 nOutput = GetOutputId(nOutputIndex);
    return nOutput < 0 ? -1 : AddGroupEntry(QString("Output.%1.Data").arg(nOutput));
}

// The caller supplies the last data id, and the new id comes back to be passed into the next call,
// so the group need not be listed for each row. For an empty group pass -1, which gives id 0; an
// id before the last one would address a row that may exist already.
qint64 CSolver::AppendOutputData(int nOutputIndex, qint64 nLastDataId)
{
    const qint64 nOutput = GetOutputId(nOutputIndex);
    return nOutput < 0 ? -1 : AppendGroupEntry(QString("Output.%1.Data").arg(nOutput), nLastDataId);
}

int CSolver::AddLog()
{
    return AddGroupEntry(s_sSolverLog);
}

// An index without an output is ignored silently, as in the other setters of outputs and logs.
void CSolver::SetOutputName(int nOutputIndex, const QString& sName)
{
    const qint64 nOutput = GetOutputId(nOutputIndex);
    if (nOutput >= 0)
        SetString(QString("Output.%1.Name").arg(nOutput), sName, QString());
}

// -1 stands for the global scope as well as for a row that does not exist, so the result alone
// does not tell them apart.
qint64 CSolver::GetOutputDataScopeId(int nOutputIndex, int nDataIndex) const
{
    const QString sData = OutputDataKey(nOutputIndex, nDataIndex);
    return sData.isEmpty() ? -1 : GetInt(sData + ".ScopeId", -1);
}

IVector3D CSolver::GetOutputDataIJKMin(int nOutputIndex, int nDataIndex) const
{
    const QString sData = OutputDataKey(nOutputIndex, nDataIndex);
    return sData.isEmpty() ? s_nSolverUnitRange : GetIVector3D(sData + ".IJKMin", s_nSolverUnitRange);
}

IVector3D CSolver::GetOutputDataIJKMax(int nOutputIndex, int nDataIndex) const
{
    const QString sData = OutputDataKey(nOutputIndex, nDataIndex);
    return sData.isEmpty() ? s_nSolverUnitRange : GetIVector3D(sData + ".IJKMax", s_nSolverUnitRange);
}

QStringList CSolver::GetLogParameterList(int nLogIndex) const
{
    const qint64 nLog = GetLogId(nLogIndex);
    return nLog < 0 ? QStringList() : GetStringList(QString("Log.%1.ParameterList").arg(nLog), QStringList());
}

void CSolver::SetLogParameterList(int nLogIndex, const QStringList& qParameters)
{
    const qint64 nLog = GetLogId(nLogIndex);
    if (nLog >= 0)
        SetStringList(QString("Log.%1.ParameterList").arg(nLog), qParameters, QStringList());
}

QVector<qint64> CSolver::GetLogScopeIdList(int nLogIndex) const
{
    const qint64 nLog = GetLogId(nLogIndex);
    return nLog < 0 ? QVector<qint64>() : GetIntVector(QString("Log.%1.ScopeIdList").arg(nLog), QVector<qint64>());
}

// Replaces the scope ids only. Entry k belongs to entry k of the log's parameter list, so a caller
// that changes their number or order has to set that list to match.
void CSolver::SetLogScopeIdList(int nLogIndex, const QVector<qint64>& qScopeIds)
{
    const qint64 nLog = GetLogId(nLogIndex);
    if (nLog >= 0)
        SetIntVector(QString("Log.%1.ScopeIdList").arg(nLog), qScopeIds, QVector<qint64>());
}

QStringList CSolver::GetOutputParameterList(int nOutputIndex) const
{
    const qint64 nOutput = GetOutputId(nOutputIndex);
    return nOutput < 0 ? QStringList()
                       : GetStringList(QString("Output.%1.ParameterList").arg(nOutput), QStringList());
}

void CSolver::SetOutputParameterList(int nOutputIndex, const QStringList& qParameters)
{
    const qint64 nOutput = GetOutputId(nOutputIndex);
    if (nOutput >= 0)
        SetStringList(QString("Output.%1.ParameterList").arg(nOutput), qParameters, QStringList());
}

// Shared reader of a row's integer settings. nDefault serves twice, for a missing row and for a
// row without the key, and has to equal the one given to SetOutputDataInt for the same name: -1
// for ScopeId, 0 for Type and BCType.
qint64 CSolver::OutputDataInt(int nOutputIndex, int nDataIndex, const char* szName, qint64 nDefault) const
{
    const QString sData = OutputDataKey(nOutputIndex, nDataIndex);
    return sData.isEmpty() ? nDefault : GetInt(QString("%1.%2").arg(sData, QLatin1String(szName)), nDefault);
}

void CSolver::SetOutputDataInt(int nOutputIndex, int nDataIndex, const char* szName, qint64 nValue, qint64 nDefault)
{
    const QString sData = OutputDataKey(nOutputIndex, nDataIndex);
    if (!sData.isEmpty())
        SetInt(QString("%1.%2").arg(sData, QLatin1String(szName)), nValue, nDefault);
}

void CSolver::SetOutputDataScopeId(int nOutputIndex, int nDataIndex, qint64 nScopeId)
{
    SetOutputDataInt(nOutputIndex, nDataIndex, "ScopeId", nScopeId, -1);
}

qint64 CSolver::GetOutputDataType(int nOutputIndex, int nDataIndex) const
{
    return OutputDataInt(nOutputIndex, nDataIndex, "Type", 0);
}

void CSolver::SetOutputDataType(int nOutputIndex, int nDataIndex, qint64 nType)
{
    SetOutputDataInt(nOutputIndex, nDataIndex, "Type", nType, 0);
}

qint64 CSolver::GetOutputDataBCType(int nOutputIndex, int nDataIndex) const
{
    return OutputDataInt(nOutputIndex, nDataIndex, "BCType", 0);
}

void CSolver::SetOutputDataBCType(int nOutputIndex, int nDataIndex, qint64 nFamily)
{
    SetOutputDataInt(nOutputIndex, nDataIndex, "BCType", nFamily, 0);
}

void CSolver::SetOutputDataIJKRange(int nOutputIndex, int nDataIndex, const IVector3D& nMin, const IVector3D& nMax)
{
    const QString sData = OutputDataKey(nOutputIndex, nDataIndex);
    if (sData.isEmpty())
        return;
    SetIVector3D(sData + ".IJKMin", nMin, s_nSolverUnitRange);
    SetIVector3D(sData + ".IJKMax", nMax, s_nSolverUnitRange);
}

// Builds the full list of row keys up front, so callers can remove or rewrite rows while they walk
// it. Within an output the last row comes first: data ids 0, 1 and 2 under output 4 give
// "Output.4.Data.2", then ".1", then ".0".
QStringList CSolver::OutputDataEntries() const
{
    QStringList qEntries;
    for (qint64 nOutput : GetPackKeyIds(s_sSolverOutput)) {
        const QString sGroup = QString("Output.%1.Data").arg(nOutput);
        const QVector<qint64> qData = GetPackKeyIds(sGroup);
        for (int i = qData.size() - 1; i >= 0; --i)
            qEntries << QString("%1.%2").arg(sGroup).arg(qData.at(i));
    }
    return qEntries;
}

void CSolver::RemoveScopeReferences(qint64 nScopeId)
{
    RemoveScopeReferences(QSet<qint64>{nScopeId});
}

// Drops what refers to the given scopes: a data row goes as a whole, while a log loses only the
// matching pairs of scope and parameter and stays even if none is left. Several ids in one call
// need a single walk over the entries.
void CSolver::RemoveScopeReferences(const QSet<qint64>& qScopeIds)
{
    if (qScopeIds.isEmpty())
        return;
    for (const QString& sEntry : OutputDataEntries())
        if (qScopeIds.contains(GetInt(sEntry + ".ScopeId", -1)))
            RemovePack(sEntry);
    for (qint64 nLog : GetPackKeyIds(s_sSolverLog)) {
        const QString sScopes = QString("Log.%1.ScopeIdList").arg(nLog);
        const QString sParameters = QString("Log.%1.ParameterList").arg(nLog);
        QVector<qint64> qScopes = GetIntVector(sScopes, {});
        if (std::none_of(qScopes.begin(), qScopes.end(), [&qScopeIds](qint64 n) { return qScopeIds.contains(n); }))
            continue;
        QStringList qParameters = GetStringList(sParameters, QStringList());
        // Walks backwards, since removing entry k shifts the ones behind it. Scopes 7, 3, 7 with
        // parameters a, b, c and scope 7 removed leave scope 3 and parameter b.
        for (int k = qScopes.size() - 1; k >= 0; --k) {
            if (!qScopeIds.contains(qScopes.at(k)))
                continue;
            qScopes.removeAt(k);
            // The parameter list may be shorter than the scope list; a scope beyond its end has no
            // partner to remove.
            if (k < qParameters.size())
                qParameters.removeAt(k);
        }
        SetIntVector(sScopes, qScopes, {});
        SetStringList(sParameters, qParameters, QStringList());
    }
}

namespace {

// The grid dimensions of an item of the simulation that owns the pack;
// false when the simulation, the item or its grid (a zero dimension) is
// missing, so that ranges of such items are left as the user set them.
bool SolverScopeDimensions(qint64 nSimulationId, qint64 nScopeId, IVector3D& nDimensions)
{
    const ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(nSimulationId);
    const CItem* pItem = pSimulation ? pSimulation->FindItem(nScopeId, -1) : nullptr;
    if (!pItem)
        return false;
    nDimensions = pItem->GetDimensions();
    return nDimensions.i > 0 && nDimensions.j > 0 && nDimensions.k > 0;
}

} // namespace

// Pulls output ranges back into the grid, for instance after a zone has shrunk: on an axis of
// dimension 20 a range of 5 to 33 becomes 5 to 20. Passing -1 covers the rows of every zone.
void CSolver::ClampOutputRangesToZone(qint64 nScopeId)
{
    if (!CSimulationManager::Instance()->GetSimulation(GetSimulationId()))
        return;
    for (const QString& sEntry : OutputDataEntries()) {
        const qint64 nScope = GetInt(sEntry + ".ScopeId", -1);
        IVector3D nDimensions;
        // Negative scopes are special ones such as global, with no grid of their own; they are
        // ruled out before the dimension lookup.
        if ((nScopeId != -1 && nScope != nScopeId) || nScope < 0
            || !SolverScopeDimensions(GetSimulationId(), nScope, nDimensions))
            continue;
        ClampIVector3D(sEntry + ".IJKMin", s_nSolverUnitRange, nDimensions, s_nSolverUnitRange);
        ClampIVector3D(sEntry + ".IJKMax", s_nSolverUnitRange, nDimensions, s_nSolverUnitRange);
    }
}

// Single-axis form of ConvertOutputRanges: axis 1 becomes the mask (0, 1, 0). An axis outside 0 to
// 2 must be refused here because it indexes the vector.
void CSolver::ConvertZoneOutputRanges(qint64 nScopeId, int nAxis)
{
    if (nScopeId < 0 || nAxis < 0 || nAxis > 2)
        return;
    IVector3D nAxes(0, 0, 0);
    nAxes[nAxis] = 1;
    ConvertOutputRanges({{nScopeId, nAxes}});
}

// Mirrors the ranges of rows whose scope is a key of the hash, on the axes with a nonzero
// component. Doing it twice with the same dimensions gives the first range back, so call it once
// per reversal of an axis.
void CSolver::ConvertOutputRanges(const QHash<qint64, IVector3D>& qAxesByScope)
{
    if (qAxesByScope.isEmpty() || !CSimulationManager::Instance()->GetSimulation(GetSimulationId()))
        return;
    for (const QString& sEntry : OutputDataEntries()) {
        const qint64 nScopeId = GetInt(sEntry + ".ScopeId", -1);
        const auto it = qAxesByScope.constFind(nScopeId);
        IVector3D nDimensions;
        if (nScopeId < 0 || it == qAxesByScope.constEnd()
            || !SolverScopeDimensions(GetSimulationId(), nScopeId, nDimensions))
            continue;
        IVector3D nMin = GetIVector3D(sEntry + ".IJKMin", s_nSolverUnitRange);
        IVector3D nMax = GetIVector3D(sEntry + ".IJKMax", s_nSolverUnitRange);
        for (int nAxis = 0; nAxis < 3; ++nAxis) {
            if ((*it)[nAxis] == 0)
                continue;
            const qint64 n = nDimensions[nAxis];
            // Index x becomes n - x + 1, which turns the old maximum into the new minimum. With n
            // = 10, the range 2 to 4 becomes 7 to 9. The old minimum is saved first because the
            // next line overwrites it.
            const qint64 nLow = nMin[nAxis];
            nMin[nAxis] = n - nMax[nAxis] + 1;
            nMax[nAxis] = n - nLow + 1;
        }
        SetIVector3D(sEntry + ".IJKMin", nMin, s_nSolverUnitRange);
        SetIVector3D(sEntry + ".IJKMax", nMax, s_nSolverUnitRange);
    }
}

// Reads the segments in the order in which GetPackKeys lists them; SetCFLList numbers them from 0.
// A segment with a missing field gets growth 0, iteration 100 or CFL 1.0 in its place.
QVector<SCFLSegment> CSolver::GetCFLList(int nKind) const
{
    QVector<SCFLSegment> qSegments;
    const QString sGroup = QString("CFL.List%1").arg(nKind);
    for (const QString& sSegment : GetPackKeys(sGroup)) {
        const QString sKey = QString("%1.%2").arg(sGroup, sSegment);
        SCFLSegment s;
        s.nGrowth = int(GetInt(sKey + ".Growth", 0));
        s.nIteration = GetInt(sKey + ".Iteration", 100);
        s.dCFL = GetDouble(sKey + ".CFL", 1.0);
        qSegments << s;
    }
    return qSegments;
}

void CSolver::SetCFLList(int nKind, const QVector<SCFLSegment>& qSegments)
{
    const QString sGroup = QString("CFL.List%1").arg(nKind);
    // Clears the old list first: writing three segments over five would otherwise leave numbers 3
    // and 4 behind. An empty vector thus just empties the list.
    RemovePack(sGroup);
    for (int i = 0; i < qSegments.size(); ++i) {
        const QString sKey = QString("%1.%2").arg(sGroup).arg(i);
        const SCFLSegment& s = qSegments.at(i);
        // The not-set values are given as defaults, in place of the reader's 0, 100 and 1.0, so a
        // segment with exactly those figures still differs from the defaults it is stored against.
        SetInt(sKey + ".Growth", s.nGrowth, KovraNotSetInt);
        SetInt(sKey + ".Iteration", s.nIteration, KovraNotSetInt);
        SetDouble(sKey + ".CFL", s.dCFL, KovraNotSet);
    }
}

// ---------------------------------------------------------------------------
// Chemistry

QVector<qint64> CSolver::GetMulvActiveIds() const
{
    // The component ids are taken from the keys present under Mulv.Active, without a look at the
    // stored flag. This relies on SetBool holding no key for false, the default that
    // SetMulvComponentActive gives it.
    return GetPackKeyIds(s_sSolverActive);
}

// Switches one component and keeps the dominant one valid: a component activated while there is
// none becomes dominant, and switching the dominant one off passes the role to the first still
// active, or to -1. Indexes outside the component list are ignored.
void CSolver::SetMulvComponentActive(qint64 nComponent, bool bActive)
{
    if (nComponent < 0 || nComponent >= GetMulvComponentList().size())
        return;
    SetBool(QString("Mulv.Active.%1.data").arg(nComponent), bActive, false);
    const qint64 nDominant = GetMulvDominantComponent();
    if (nDominant == -1 && bActive) {
        SetMulvDominantComponent(nComponent);
    } else if (!bActive && nComponent == nDominant) {
        // Read after the flag was changed, so the component just switched off is no longer a
        // candidate.
        const QVector<qint64> qActive = GetMulvActiveIds();
        SetMulvDominantComponent(qActive.isEmpty() ? -1 : qActive.first());
    }
}

// A pack that stores nothing gives 0, the table default, not -1; having no dominant component has
// to be written explicitly.
qint64 CSolver::GetMulvDominantComponent() const
{
    return ReadInt("Mulv.DominantComponent");
}

void CSolver::SetMulvDominantComponent(qint64 nComponent)
{
    WriteInt("Mulv.DominantComponent", nComponent);
}

// The default depends on the component: 22.0 for O2 and 1e-5 otherwise, also for an index outside
// the list. SetMulvComponentFraction repeats the rule, and the two must stay equal.
double CSolver::GetMulvComponentFraction(qint64 nComponent) const
{
    const QStringList& qComponents = GetMulvComponentList();
    const bool bOxygen = nComponent >= 0 && nComponent < qComponents.size()
                         && qComponents.at(int(nComponent)) == QLatin1String("O2");
    return GetDouble(QString("Mulv.ComponentFraction.%1.data").arg(nComponent), bOxygen ? 22.0 : 1e-5);
}

void CSolver::SetMulvComponentFraction(qint64 nComponent, double dFraction)
{
    const QStringList& qComponents = GetMulvComponentList();
    const bool bOxygen = nComponent >= 0 && nComponent < qComponents.size()
                         && qComponents.at(int(nComponent)) == QLatin1String("O2");
    SetDouble(QString("Mulv.ComponentFraction.%1.data").arg(nComponent), dFraction, bOxygen ? 22.0 : 1e-5);
}

// Stores the preset and, unless it is 0, 6 or 7, makes the preset's species the active components.
// Presets 4 and 5 take the Air11 indices, any other value the Air5 ones.
void CSolver::SetMulvMCGPreset(qint64 nPreset)
{
    WriteInt("Mulv.MCGPreset", nPreset);
    if (nPreset == 0 || nPreset == 6 || nPreset == 7)
        return;
    const QVector<qint64>& qPresetSpecies =
        (nPreset == 4 || nPreset == 5) ? GetMulvAir11SpeciesIndices() : GetMulvAir5SpeciesIndices();
    // A preset in force already is left as it stands: rebuilding the group
    // would only move it within the settings.
    if (!qPresetSpecies.isEmpty() && GetMulvActiveIds() == qPresetSpecies
        && GetMulvDominantComponent() == qPresetSpecies.first())
        return;
    // Both steps prepare the loop: the group must be empty so that no earlier component stays
    // active, and the dominant one must be -1 so that the first species switched on takes that
    // role.
    RemovePack(s_sSolverActive);
    SetMulvDominantComponent(-1);
    const QVector<qint64>& qSpecies =
        (nPreset == 4 || nPreset == 5) ? GetMulvAir11SpeciesIndices() : GetMulvAir5SpeciesIndices();
    for (qint64 nComponent : qSpecies)
        SetMulvComponentActive(nComponent, true);
    // Catches a dominant component outside the preset, for instance -1 when no species could be
    // activated because its index is not in the component list.
    if (!qSpecies.isEmpty() && !qSpecies.contains(GetMulvDominantComponent()))
        SetMulvDominantComponent(qSpecies.first());
}

// Sets up the chemistry, then appends two outputs and one log; a second call on the same solver
// would append them again.
void CSolver::SetDefaults()
{
    const int nNitrogen = GetMulvComponentList().indexOf(QStringLiteral("N2"));
    SetMulvDominantComponent(nNitrogen < 0 ? 0 : nNitrogen);
    SetMulvMCGPreset(3);

    const int nCells = AddOutput(true);
    const qint64 nCellsId = GetOutputId(nCells);
    SetOutputName(nCells, QStringLiteral("global_c"));
    SetBool(QString("Output.%1.WriteOnNodes").arg(nCellsId), false, true);
    SetStringList(QString("Output.%1.ParameterList").arg(nCellsId), {QStringLiteral("ORVIK.ERR")}, QStringList());

    const int nNodes = AddOutput(true);
    SetOutputName(nNodes, QStringLiteral("global_n"));
    SetStringList(QString("Output.%1.ParameterList").arg(GetOutputId(nNodes)), {QStringLiteral("xyzb")},
                  QStringList());

    const qint64 nLog = GetLogId(AddLog());
    SetString(QString("Log.%1.Name").arg(nLog), QStringLiteral("global"), QString());
    SetStringList(QString("Log.%1.ParameterList").arg(nLog),
                  {QStringLiteral("default"), QStringLiteral("ITIME"), QStringLiteral("STIME")}, QStringList());
    // One scope id per parameter above, paired by position; -1 is the global scope.
    SetIntVector(QString("Log.%1.ScopeIdList").arg(nLog), {-1, -1, -1}, {});
}

#pragma once
// The solver settings of one Kovra simulation: a property pack of dotted keys
// ("Flow.Mach", "Output.%1.Data.%2.IJKMin") that the settings dock edits, the
// input-file writer turns into solver options and the global-log readers
// rebuild.
//
// Scalar keys hold only what differs from their defaults: every reader
// passes the key's default and every writer stores with the same default,
// so that storing the default removes the key. The defaults live in one
// table (DefaultInt ... DefaultVector); the named accessors and the generic
// Read/Write functions below all go through it. Enumerated keys hold option
// values of the Kovra keyword tables; some defaults follow the option's
// value list ("the first listed value", "4 when listed").
//
// Lists (outputs, logs, CFL schedules, chemistry components) are nested
// packs under numeric keys, the entry ids, kept in creation order; a new
// entry takes the last id + 1. An index outside a list gives the id -1,
// reads defaults and changes nothing.

#include "core/datapack.h"

#include <QPointF>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

class QTextStream;

// One segment of a CFL schedule.
struct SCFLSegment
{
    int nGrowth = 0;         // growth law, a code of GetKovraCFLGrowthTexts
    qint64 nIteration = 100; // iterations of the segment
    double dCFL = 1.0;       // CFL number reached at its end

    bool operator==(const SCFLSegment& o) const
    {
        return nGrowth == o.nGrowth && nIteration == o.nIteration && dCFL == o.dCFL;
    }
};

class CSolver : public CDataPack
{
public:
    CSolver();
    ~CSolver() override;

    // Reads the pack exactly as the base does.
    bool Deserialize(QByteArray& qData, double dVersion) override;

    // The default content of a new simulation: the five-species chemistry
    // selection, the outputs "global_c" and "global_n" and the log "global".
    void SetDefaults();

    // Scalar keys. A key outside the table, or read as another type, is a
    // programming error (asserted in debug builds) and reads as zero or empty.
    enum KeyType_e { TextKey, DoubleKey, IntKey, BoolKey, PairKey, VectorKey };
    static QStringList GetScalarKeys();
    static bool IsScalarKey(const QString& sKey);
    static KeyType_e GetScalarKeyType(const QString& sKey);
    static qint64 DefaultInt(const QString& sKey);
    static double DefaultDouble(const QString& sKey);
    static bool DefaultBool(const QString& sKey);
    static QPointF DefaultPair(const QString& sKey);
    static DVector3D DefaultVector(const QString& sKey);
    qint64 ReadInt(const QString& sKey) const;
    double ReadDouble(const QString& sKey) const;
    bool ReadBool(const QString& sKey) const;
    QString ReadText(const QString& sKey) const;
    QPointF ReadPair(const QString& sKey) const;
    DVector3D ReadVector(const QString& sKey) const;
    void WriteInt(const QString& sKey, qint64 nValue);
    void WriteDouble(const QString& sKey, double dValue);
    void WriteBool(const QString& sKey, bool bValue);
    void WriteText(const QString& sKey, const QString& sValue);
    void WritePair(const QString& sKey, const QPointF& qValue);
    void WriteVector(const QString& sKey, const DVector3D& dValue);

    // The owning simulation ("#SimulationId", -1 when none).
    qint64 GetSimulationId() const;
    void SetSimulationId(qint64 nId);

    // Execution and flow.
    qint64 GetExecWallFunction() const { return ReadInt("Exec.WallFunction"); }
    double GetFlowVelocity() const { return ReadDouble("Flow.Velocity"); }
    double GetFlowGamma() const { return ReadDouble("Flow.Gamma"); }
    double GetFlowR() const { return ReadDouble("Flow.R"); }
    // Component 0 to 2.
    double GetFlowUVW(int nComponent) const;
    double GetFlowHeight() const { return ReadDouble("Flow.Height"); }
    qint64 GetFlowISA() const { return ReadInt("Flow.ISA"); }
    double GetFlowGasFraction() const { return ReadDouble("Flow.GasFraction"); }
    double GetFlowVaporFraction() const { return ReadDouble("Flow.VaporFraction"); }

    // Chemistry.
    double GetMulvVibTemperature() const { return ReadDouble("Mulv.VibTemperature"); }
    bool GetMulvCreateFastEQ() const { return ReadBool("Mulv.CreateFastEQ"); }
    double GetMulvTurbSchmidtValue() const { return ReadDouble("Mulv.TurbSchmidtValue"); }
    QString GetMulvCanteraDBFile() const { return ReadText("Mulv.CanteraDBFile"); }
    void SetMulvCanteraDBFile(const QString& sPath) { WriteText("Mulv.CanteraDBFile", sPath); }
    QString GetMulvFastEQDBPath() const { return ReadText("Mulv.FastEQDBPath"); }
    void SetMulvMassDiffusion(qint64 nValue) { WriteInt("Mulv.MassDiffusion", nValue); }

    // Numerical scheme.
    bool GetNumericalIsRunningZubro() const { return ReadInt("Numerical.IsRunningZubro") != 0; }
    double GetNumericalSpatialOrderEpsilon() const { return ReadDouble("Numerical.SpatialOrderEpsilon"); }
    void SetNumericalSpatialOrderEpsilon(double d) { WriteDouble("Numerical.SpatialOrderEpsilon", d); }
    double GetNumericalLimiterParameter() const { return ReadDouble("Numerical.LimiterParameter"); }
    double GetNumericalHybridSigma0() const { return ReadDouble("Numerical.HybridSigma0"); }
    void SetNumericalHybridSigma0(double d) { WriteDouble("Numerical.HybridSigma0", d); }
    double GetNumericalDeltaQPhi() const { return ReadDouble("Numerical.DeltaQPhi"); }
    qint64 GetNumericalSweepOrder() const { return ReadInt("Numerical.SweepOrder"); }
    qint64 GetNumericalMultigridLevel() const { return ReadInt("Numerical.MultigridLevel"); }
    qint64 GetNumericalMethod() const { return ReadInt("Numerical.Method"); }
    void SetNumericalMethod(qint64 n) { WriteInt("Numerical.Method", n); }
    qint64 GetEquationSet() const { return ReadInt("Numerical.EquationSet"); }
    void SetNumericalSubIterAmount(qint64 n) { WriteInt("Numerical.SubIterAmount", n); }
    void SetNumericalPhysicalModel(qint64 n) { WriteInt("Numerical.PhysicalModel", n); }
    void SetNumericalTimeMarching(qint64 n) { WriteInt("Numerical.TimeMarching", n); }

    // Turbulence.
    qint64 GetTurbConvectionJacobian() const { return ReadInt("Turb.ConvectionJacobian"); }
    qint64 GetTurbTurbRHS() const { return ReadInt("Turb.TurbRHS"); }
    double GetTurbTurbIntensity() const { return ReadDouble("Turb.TurbIntensity"); }
    double GetTurbTurbViscousity() const { return ReadDouble("Turb.TurbViscousity"); }
    qint64 GetTurbGISShield() const { return ReadInt("Turb.GISShield"); }
    void SetTurbGISShield(qint64 n) { WriteInt("Turb.GISShield", n); }
    void SetTurbGISWallDistanceShield(bool b) { WriteBool("Turb.GISWallDistanceShield", b); }
    double GetTurbGISWallDistanceValue() const { return ReadDouble("Turb.GISWallDistanceValue"); }
    void SetTurbGISWallDistanceValue(double d) { WriteDouble("Turb.GISWallDistanceValue", d); }
    qint64 GetTurbRealizeRSM() const { return ReadInt("Turb.RealizeRSM"); }
    qint64 GetTurbHybridModel() const { return ReadInt("Turb.HybridModel"); }
    qint64 GetTurbFkMethod() const { return ReadInt("Turb.FkMethod"); }
    void SetTurbFkMethod(qint64 n) { WriteInt("Turb.FkMethod", n); }
    double GetTurbFkValue() const { return ReadDouble("Turb.FkValue"); }
    void SetTurbFkValue(double d) { WriteDouble("Turb.FkValue", d); }
    qint64 GetTurbSGSLength() const { return ReadInt("Turb.SGSLength"); }
    void SetTurbSGSLength(qint64 n) { WriteInt("Turb.SGSLength", n); }
    void SetTurbMixLayerCorrection(bool b) { WriteBool("Turb.MixLayerCorrection", b); }
    void SetTurbCompressCorrection(bool b) { WriteBool("Turb.CompressCorrection", b); }
    void SetTurbTurbScheme(qint64 n) { WriteInt("Turb.TurbScheme", n); }

    // Steps, CFL and reference values.
    qint64 GetStepsSteps() const { return ReadInt("Steps.Steps"); }
    double GetStepsTimeStep() const { return ReadDouble("Steps.TimeStep"); }
    qint64 GetStepsIterations() const { return ReadInt("Steps.Iterations"); }
    qint64 GetCFLTurbCFL() const { return ReadInt("CFL.TurbCFL"); }
    qint64 GetCFLNeqCFL() const { return ReadInt("CFL.NeqCFL"); }
    double GetReferenceTurbVelocity() const { return ReadDouble("Reference.TurbVelocity"); }

    // Chimera.
    qint64 GetChimeraLayers() const { return ReadInt("Chimera.Layers"); }
    double GetChimeraSurfaceAngleTolerance() const { return ReadDouble("Chimera.SurfaceAngleTolerance"); }
    double GetChimeraSurfaceDistanceTolerance() const { return ReadDouble("Chimera.SurfaceDistanceTolerance"); }
    qint64 GetChimeraSurfacePriority() const { return ReadInt("Chimera.SurfacePriority"); }
    qint64 GetChimeraSurfaceCut() const { return ReadInt("Chimera.SurfaceCut"); }
    QString GetChimeraWallDistanceSave() const { return ReadText("Chimera.WallDistanceSave"); }
    QString GetChimeraWallDistanceLoad() const { return ReadText("Chimera.WallDistanceLoad"); }
    QString GetChimeraChimeraSave() const { return ReadText("Chimera.ChimeraSave"); }
    QString GetChimeraChimeraLoad() const { return ReadText("Chimera.ChimeraLoad"); }

    // Outputs and logs. Counts and ids by index; -1 outside the list.
    int GetOutputCount() const;
    qint64 GetOutputId(int nIndex) const;
    int GetOutputDataCount(int nOutputIndex) const;
    qint64 GetOutputDataId(int nOutputIndex, int nDataIndex) const;
    int GetLogCount() const;
    qint64 GetLogId(int nIndex) const;
    // The index of the new entry; with bWithData the output gets one data
    // entry at its defaults (the global scope). -1 when no entry can be made
    // (an output index outside the list).
    int AddOutput(bool bWithData);
    int AddOutputData(int nOutputIndex);
    int AddLog();
    void SetOutputName(int nOutputIndex, const QString& sName);
    qint64 GetOutputDataScopeId(int nOutputIndex, int nDataIndex) const;
    IVector3D GetOutputDataIJKMin(int nOutputIndex, int nDataIndex) const;
    IVector3D GetOutputDataIJKMax(int nOutputIndex, int nDataIndex) const;
    QStringList GetLogParameterList(int nLogIndex) const;
    void SetLogParameterList(int nLogIndex, const QStringList& qParameters);
    QVector<qint64> GetLogScopeIdList(int nLogIndex) const;
    void SetLogScopeIdList(int nLogIndex, const QVector<qint64>& qScopeIds);
    QStringList GetOutputParameterList(int nOutputIndex) const;
    void SetOutputParameterList(int nOutputIndex, const QStringList& qParameters);
    // A data entry's scope (-1 the global scope), its kind (0 the entire
    // grid, 1 the boundaries of one BC family, 2 an IJK range), the family
    // and the range.
    void SetOutputDataScopeId(int nOutputIndex, int nDataIndex, qint64 nScopeId);
    qint64 GetOutputDataType(int nOutputIndex, int nDataIndex) const;
    void SetOutputDataType(int nOutputIndex, int nDataIndex, qint64 nType);
    qint64 GetOutputDataBCType(int nOutputIndex, int nDataIndex) const;
    void SetOutputDataBCType(int nOutputIndex, int nDataIndex, qint64 nFamily);
    void SetOutputDataIJKRange(int nOutputIndex, int nDataIndex, const IVector3D& nMin, const IVector3D& nMax);

    // Drops every output data entry and log column that names an item.
    void RemoveScopeReferences(qint64 nScopeId);
    // RemoveScopeReferences for every id of the set, in one walk.
    void RemoveScopeReferences(const QSet<qint64>& qScopeIds);
    // Fits the output ranges of a zone (-1 every item) into its grid
    // dimensions: 999999 becomes 1, other components are clamped into 1 .. n.
    virtual void ClampOutputRangesToZone(qint64 nScopeId);
    // Mirrors the output ranges of a zone along an axis (0 I, 1 J, 2 K):
    // a range lo .. hi on n points becomes n - hi + 1 .. n - lo + 1.
    void ConvertZoneOutputRanges(qint64 nScopeId, int nAxis);
    // The same for many zones in one pass over the output entries: zone id
    // -> a flag per axis (non-zero mirrors along that axis).
    void ConvertOutputRanges(const QHash<qint64, IVector3D>& qAxesByScope);

    // CFL schedules: kind 0 mean flow, 1 turbulence, 2 non-equilibrium.
    QVector<SCFLSegment> GetCFLList(int nKind) const;
    // Replaces the schedule; an empty list removes it.
    void SetCFLList(int nKind, const QVector<SCFLSegment>& qSegments);

    // Chemistry components, by index into the Mulv component list.
    QVector<qint64> GetMulvActiveIds() const;
    // Switching the dominant component off hands dominance to the first
    // remaining active component, or -1 when none is left. An index outside
    // the component list changes nothing.
    void SetMulvComponentActive(qint64 nComponent, bool bActive);
    qint64 GetMulvDominantComponent() const;
    void SetMulvDominantComponent(qint64 nComponent);
    // The free-stream fraction of a component (percent); 22 for "O2" and
    // 1e-5 for any other component when not set.
    double GetMulvComponentFraction(qint64 nComponent) const;
    void SetMulvComponentFraction(qint64 nComponent, double dFraction);
    qint64 GetMulvMCGPreset() const { return ReadInt("Mulv.MCGPreset"); }
    // Presets 1 to 5 select the five or eleven air species; 0, 6 and 7 keep
    // the selection.
    void SetMulvMCGPreset(qint64 nPreset);

    // ------------------------------------------------ the input file
    // The solver part of the Kovra input file for an export mode: 0 the
    // whole file, 1 the geometry file (only the output and log sections),
    // 2 the solver file (every section but those). False before writing
    // anything when no simulation owns the pack, and false when a section
    // refuses its settings (the chemistry without a reaction mechanism);
    // what was written stays in the stream. Items and scopes whose ids are
    // in the excluded list are left out.
    bool WriteInputFile(QTextStream& qStream, const QVector<qint64>& qExcludedIds, int nMode) const;
    // The block of one output entry ("-p3d" or "-table") and of one log
    // entry ("-log"), by index; nothing for an index outside the list.
    void WriteOutputLines(int nOutputIndex, QTextStream& qStream, const QVector<qint64>& qExcludedIds) const;
    void WriteLogLines(int nLogIndex, QTextStream& qStream, const QVector<qint64>& qExcludedIds) const;
    qint64 GetMulvChemicalKinetics() const { return ReadInt("Mulv.ChemicalKinetics"); }
    // The first text of the settings that the input file would carry on a
    // line of its own and that holds a line break, named for the user
    // (output and log names, chemistry files and folders, chimera and wall
    // distance folders); empty when there is none.
    QString FindUnsafeInputText() const;

    // Appends a data entry to an output whose last data entry has the id
    // nLastDataId (-1 for none): the new entry's id, or -1. For readers that
    // add many entries in a row without searching the list each time.
    qint64 AppendOutputData(int nOutputIndex, qint64 nLastDataId);

private:
    // The id of an entry of a group by position, -1 outside.
    qint64 GroupId(const QString& sGroup, int nIndex) const;
    // Appends an entry after the entry nLastId (-1: none) of a group; its id
    // or -1.
    qint64 AppendGroupEntry(const QString& sGroup, qint64 nLastId);
    // Appends an entry (its placeholder key) to a group; its index or -1.
    int AddGroupEntry(const QString& sGroup);
    // The "Output.%1.Data.%2" prefix of a data entry; empty outside the lists.
    QString OutputDataKey(int nOutputIndex, int nDataIndex) const;
    // An integer key of a data entry ("Type", "BCType" ...); the default
    // outside the lists, and nothing stored there.
    qint64 OutputDataInt(int nOutputIndex, int nDataIndex, const char* szName, qint64 nDefault) const;
    void SetOutputDataInt(int nOutputIndex, int nDataIndex, const char* szName, qint64 nValue, qint64 nDefault);
    // The prefixes of every data entry: the outputs in order, the data
    // entries of each from the last to the first.
    QStringList OutputDataEntries() const;
};

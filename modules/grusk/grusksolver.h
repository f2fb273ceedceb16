#pragma once
// The solver settings of one Grusk simulation, a property pack of its own
// beside the simulation's pack: every setting a dotted key whose getter
// returns its default when nothing is stored (999999 for a number that is
// not set), and the groups "Material" (with "AblationComponent" groups of
// their own), "Output", "Table" and "Log", whose entries name the
// parameters the solver writes with the scopes where they apply (see
// simulation/unstructured/outputscopes.h; categories as in gruskkeywords.h).

#include "core/datapack.h"

class QTextStream;

class CGruskSolver : public CDataPack
{
public:
    CGruskSolver();
    ~CGruskSolver() override;

    // A new case: the material "Material 1", the output "plot" and the log
    // "convergence" (written to the screen), each with the scopes of the
    // solve and ablation systems and no parameter yet, and the table "table".
    void ApplyDefaults();

    double GetFlowR() const { return GetDouble("Flow.R", 999999); }
    // A heat-transfer property ("HeatTransfer.Kappa", "Rcp", "VolSource"):
    // a physical real, 999999 when not set; a whole number stored by older
    // cases is read as it was stored.
    double GetHeatTransfer(const QString& sKey) const
    {
        const double d = GetDouble(sKey, 999999);
        return d != 999999 ? d : double(GetInt(sKey, 999999));
    }
    double GetFlowGamma() const { return GetDouble("Flow.Gamma", 999999); }
    double GetFlowHeight() const { return GetDouble("Flow.Height", 0); }
    qint64 GetFlowISA() const { return GetInt("Flow.ISA", 0); }
    qint64 GetPhysicalEOS() const { return GetInt("Physical.EOS", 0); }
    bool GetPhysicalSurfaceRecession() const { return GetBool("Physical.SurfaceRecession", true); }
    qint64 GetNumericalTimeMarching() const { return GetInt("Numerical.TimeMarching", 0); }
    double GetNumericalRelaxation() const { return GetDouble("Numerical.Relaxation", 999999); }
    double GetStepsResConverge() const { return GetDouble("Steps.ResConverge", 6); }
    double GetRefLength() const { return GetDouble("Ref.Length", 999999); }
    double GetRefArea() const { return GetDouble("Ref.Area", 999999); }
    double GetRefVelocity() const { return GetDouble("Ref.Velocity", 999999); }
    DVector3D GetRefMomentLength() const;
    DVector3D GetRefMomentPoint() const;

    // The linear-solver options of the four ablation systems.
    QString GetAblationDecompositionKspType() const { return AblationText("decomposition", "KspTyp"); }
    QString GetAblationDecompositionPcType() const { return AblationText("decomposition", "PcType"); }
    double GetAblationDecompositionRtol() const { return AblationNumber("decomposition", "Rtol"); }
    double GetAblationDecompositionMaxIter() const { return AblationNumber("decomposition", "MaxIter"); }
    QString GetAblationEnergyEqKspType() const { return AblationText("energy_eq", "KspTyp"); }
    QString GetAblationEnergyEqPcType() const { return AblationText("energy_eq", "PcType"); }
    double GetAblationEnergyEqRtol() const { return AblationNumber("energy_eq", "Rtol"); }
    double GetAblationEnergyEqMaxIter() const { return AblationNumber("energy_eq", "MaxIter"); }
    QString GetAblationGasTypeIKspType() const { return AblationText("gas_typeI", "KspTyp"); }
    QString GetAblationGasTypeIPcType() const { return AblationText("gas_typeI", "PcType"); }
    double GetAblationGasTypeIRtol() const { return AblationNumber("gas_typeI", "Rtol"); }
    double GetAblationGasTypeIMaxIter() const { return AblationNumber("gas_typeI", "MaxIter"); }
    QString GetAblationGridMovementKspType() const { return AblationText("grid_movement", "KspTyp"); }
    QString GetAblationGridMovementPcType() const { return AblationText("grid_movement", "PcType"); }
    double GetAblationGridMovementRtol() const { return AblationNumber("grid_movement", "Rtol"); }
    double GetAblationGridMovementMaxIter() const { return AblationNumber("grid_movement", "MaxIter"); }

    // Groups by index; an index outside a group has the id -1.
    qint64 GetMaterialId(int nIndex) const;
    qint64 GetOutputId(int nIndex) const;
    qint64 GetTableId(int nIndex) const;
    qint64 GetLogId(int nIndex) const;
    int GetMaterialCount() const;
    int GetOutputCount() const;
    int GetTableCount() const;
    int GetLogCount() const;
    // Append an entry with the last entry's id plus 1; return its index.
    int AddMaterial();
    int AddOutput();
    int AddTable();
    int AddLog();
    int GetMaterialAblationComponentCount(int nMaterial) const;
    // The id of a material's component at the index; -1 outside either.
    qint64 GetAblationComponentId(int nMaterial, int nComponent) const;
    // "Material.<id>.Name" and "Material.<id>.BlockList" (block item ids).
    QString GetMaterialName(int nIndex) const;
    QVector<qint64> GetMaterialBlockList(int nIndex) const;
    // -1 for a material index outside the group.
    int AddAblationComponent(int nMaterial);
    double GetMaterialPermV(int nIndex) const;
    double GetMaterialPermC(int nIndex) const;
    double GetMaterialPorosity(int nIndex) const;
    QString GetOutputName(int nIndex) const;
    QString GetTableName(int nIndex) const;
    QString GetLogName(int nIndex) const;
    qint64 GetTableType(int nIndex) const;
    QString GetTableBCName(int nIndex) const;
    // A file's parameters and their scopes, in list order.
    QStringList GetOutputParameterList(int nIndex) const;
    QStringList GetTableParameterList(int nIndex) const;
    QStringList GetLogParameterList(int nIndex) const;
    QVector<IVector3D> GetOutputScopeInfoList(int nIndex) const;
    QVector<IVector3D> GetTableScopeInfoList(int nIndex) const;
    QVector<IVector3D> GetLogScopeInfoList(int nIndex) const;
    void SetOutputParameterList(int nIndex, const QStringList& qParameters);
    void SetTableParameterList(int nIndex, const QStringList& qParameters);
    void SetTableScopeInfoList(int nIndex, const QVector<IVector3D>& qScopes);
    void SetLogParameterList(int nIndex, const QStringList& qParameters);
    void SetOutputScopeInfoList(int nIndex, const QVector<IVector3D>& qScopes);
    void SetLogScopeInfoList(int nIndex, const QVector<IVector3D>& qScopes);

    QStringList GetOutputParametersInScope(int nIndex, const IVector3D& nScope) const;
    QStringList GetTableParametersInScope(int nIndex, const IVector3D& nScope) const;
    QStringList GetLogParametersInScope(int nIndex, const IVector3D& nScope) const;
    // Remove the matching parameters with their scopes; lists of unequal
    // length are cut to the same length and stored.
    void RemoveOutputScope(int nIndex, const IVector3D& nScope);
    void RemoveLogScope(int nIndex, const IVector3D& nScope);
    // Drops the block and boundary-condition scopes of a removed item from
    // the logs and outputs; tables keep theirs.
    void RemoveItemFromScopes(qint64 nItemId);

    // The body of the input file: equation of state, plot, log and table
    // files, ablation systems, materials, the solve section and, for the
    // implicit method, the Krylov options. False, writing nothing, when the
    // pack's simulation is not found or a text it would write holds a line
    // break (FindUnsafeInputText).
    bool WriteInputBody(QTextStream& qStream) const;
    // "\t-plot", "\t-table" and "\t-log" lines of the entries with parameters
    // in the scope, each kind followed by a blank line when it wrote any.
    void WriteScopedOutputLines(const IVector3D& nScope, QTextStream& qStream) const;
    // The given start and end points of a table, "x y z " each.
    void WriteTablePoints(int nTable, QTextStream& qStream) const;
    // Whether a name, path, option text or component value that the body
    // would write holds a line break; sWhere then names the entry or setting.
    bool FindUnsafeInputText(QString& sWhere) const;

private:
    void WriteFileSections(QTextStream& qStream) const;
    void WriteSystemSections(QTextStream& qStream) const;
    void WriteMaterialSections(QTextStream& qStream) const;
    void WriteSolveSection(QTextStream& qStream) const;
    void WriteKrylovSection(QTextStream& qStream) const;
    // The component lines of a material: the components with at least seven
    // fields, their first seven fields as stored.
    QVector<QStringList> GetWrittenComponents(int nMaterial) const;
    QString AblationText(const char* szSystem, const char* szField) const;
    double AblationNumber(const char* szSystem, const char* szField) const;
    // "<group>.<id of the index>.<key>".
    QString EntryKey(const char* szGroup, int nIndex, const char* szKey) const;
};

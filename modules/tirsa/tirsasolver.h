#pragma once
// The solver settings of one Tirsa simulation, a property pack of its own
// beside the simulation's pack. Every setting is a dotted key whose default
// a getter returns when nothing is stored ("Flow.Mach" 0.4, "Steps.TimeStep"
// 0.1, ...); 999999 marks a number that is not set. Its output, table and
// log entries name the quantities the solver writes, each with the scope
// where it applies (see simulation/unstructured/outputscopes.h).

#include "core/datapack.h"

#include <QObject>

class ISimulation;
class QTextStream;

class CTirsaSolver : public QObject, public CDataPack
{
    Q_OBJECT
public:
    CTirsaSolver();
    CTirsaSolver(const CTirsaSolver&) = delete;
    CTirsaSolver& operator=(const CTirsaSolver&) = delete;
    ~CTirsaSolver() override;

    // A new case's entries: the output "plot", the log "convergence" (also
    // written to the screen) and the table "table", with those of their
    // default parameters that the keyword help text lists.
    void SetDefaults();

    // Typed settings, each with its default.
    double GetFlowAlpha() const { return GetDouble("Flow.Alpha", 0); }
    double GetFlowBeta() const { return GetDouble("Flow.Beta", 0); }
    double GetFlowR() const { return GetDouble("Flow.R", 999999); }
    double GetFlowGamma() const { return GetDouble("Flow.Gamma", 999999); }
    qint64 GetFlowISA() const { return GetInt("Flow.ISA", 0); }
    qint64 GetEOS() const { return GetInt("Physical.EOS", 0); }
    qint64 GetFlowRegime() const { return GetInt("Physical.FlowRegime", 2); }
    qint64 GetTimeMarching() const { return GetInt("Numerical.TimeMarching", 0); }
    qint64 GetExplicitMultiStage() const { return GetInt("Numerical.ExplicitMultiStage", -1); }
    qint64 GetLimiter() const { return GetInt("Numerical.Limiter", 0); }
    // The limiter constant, a real (0.5 is common); 999999 when not set. A
    // whole number stored by older cases is read as it was stored.
    double GetLimiterParameter() const
    {
        const double d = GetDouble("Numerical.LimiterParameter", 999999);
        return d != 999999 ? d : double(GetInt("Numerical.LimiterParameter", 999999));
    }
    qint64 GetStepCount() const { return GetInt("Steps.StepCount", 1000); }
    double GetTimeStep() const { return GetDouble("Steps.TimeStep", 0.1); }
    double GetResConverge() const { return GetDouble("Steps.ResConverge", 6); }
    qint64 GetCFLPreset() const { return GetInt("CFL.Preset", 1); }
    double GetSchmidtValue() const { return GetDouble("Equillibrium.SchmidtValue", 999999); }
    double GetTurbSchmidtValue() const { return GetDouble("Equillibrium.TurbSchmidtValue", 999999); }
    QString GetThermoDatabase() const { return GetString("Equillibrium.ThermoDatabase", QString()); }
    QString GetTransportDatabase() const { return GetString("Equillibrium.TransportDatabase", QString()); }
    QString GetReactionDatabase() const { return GetString("Equillibrium.ReactionDatabase", QString()); }
    QString GetCanteraDatabase() const { return GetString("Equillibrium.CanteraDatabase", QString()); }
    QString GetTablePath() const { return GetString("Equillibrium.TablePath", QString()); }
    bool IsCreateTable() const { return GetBool("Equillibrium.CreateTable", false); }
    bool IsMolar() const { return GetBool("Equillibrium.Molar", false); }
    qint64 GetThermodynamicsModel() const;
    qint64 GetTransportModel() const;
    // The integer sub-pack keys of "Equillibrium.Active", in order.
    QVector<qint64> GetActiveComponents() const { return GetPackKeyIds("Equillibrium.Active"); }
    double GetRefLength() const { return GetDouble("Ref.Length", 999999); }
    double GetRefVelocity() const { return GetDouble("Ref.Velocity", 999999); }
    DVector3D GetRefMomentLength() const;
    DVector3D GetRefMomentPoint() const;

    // The entry groups "Output", "Log" and "Table". An index is a position
    // in the group; an index outside it has the id -1 and the name "NONAME".
    int GetOutputCount() const;
    qint64 GetOutputId(int nIndex) const;
    QString GetOutputName(int nIndex) const;
    // Appends an entry with the last entry's id plus 1; returns its index.
    int AddOutput();
    void SetOutputParameterList(int nIndex, const QStringList& qParameters);
    void SetOutputScopeInfoList(int nIndex, const QVector<IVector3D>& qScopes);
    QStringList GetOutputParameters(int nIndex, const IVector3D& nScope) const;
    // Removes the parameters whose scope matches, with their scopes; lists of
    // unequal length are cut to the same length and stored.
    void RemoveOutputScope(int nIndex, const IVector3D& nScope);

    int GetLogCount() const;
    qint64 GetLogId(int nIndex) const;
    QString GetLogName(int nIndex) const;
    int AddLog();
    void SetLogParameterList(int nIndex, const QStringList& qParameters);
    void SetLogScopeInfoList(int nIndex, const QVector<IVector3D>& qScopes);
    QStringList GetLogParameters(int nIndex, const IVector3D& nScope) const;
    void RemoveLogScope(int nIndex, const IVector3D& nScope);

    int GetTableCount() const;
    qint64 GetTableId(int nIndex) const;
    QString GetTableName(int nIndex) const;
    QString GetTableBCName(int nIndex) const;
    int AddTable();
    QStringList GetTableParameters(int nIndex, const IVector3D& nScope) const;
    void SetTableParameterList(int nIndex, const QStringList& qParameters);
    void SetTableScopeInfoList(int nIndex, const QVector<IVector3D>& qScopes);

    // The whole parameter and scope lists of an entry, as stored; empty for
    // an index outside the group.
    QStringList GetOutputParameterList(int nIndex) const;
    QVector<IVector3D> GetOutputScopeInfoList(int nIndex) const;
    QStringList GetTableParameterList(int nIndex) const;
    QVector<IVector3D> GetTableScopeInfoList(int nIndex) const;
    QStringList GetLogParameterList(int nIndex) const;
    QVector<IVector3D> GetLogScopeInfoList(int nIndex) const;

    // Drops the block and boundary-condition scopes of a removed item from
    // the logs and outputs; tables keep theirs.
    void RemoveItemScopes(qint64 nItemId);

    // The "-plot", "-table" and "-log" lines of one scope: one line per entry
    // with parameters there; a blank line after the table lines and after
    // the log lines when there were any. Nothing when no entry has any.
    void WriteScopedOutputLines(const IVector3D& nScope, QTextStream& qStream) const;

    // The input file's body, from the equation of state to the linear
    // solver's options. False, with nothing written, when "#SimulationId"
    // names no open simulation or a text the body would write holds a line
    // break (FindUnsafeInputText says which).
    bool WriteInputBody(QTextStream& qStream) const;
    // The start and end points of the ray table at the index, each triple
    // only when all three of its coordinates are given, each number followed
    // by a blank.
    void WriteTablePoints(int nIndex, QTextStream& qStream) const;
    // Whether a name, parameter or path the body would write holds a line
    // break; sWhere then names the entry or the setting.
    bool FindUnsafeInputText(QString& sWhere) const;

    // The manual pages of the linear solver library's Krylov-solver and
    // preconditioner types, quoted in the input file's option comments.
    static const char* const KrylovTypesLink;
    static const char* const PreconditionerTypesLink;

private:
    void WriteGasSections(QTextStream& qStream) const;
    void WriteFileSections(QTextStream& qStream) const;
    void WriteSystemSections(QTextStream& qStream) const;
    void WriteSolveSection(QTextStream& qStream) const;
    void WriteKrylovSection(QTextStream& qStream, const ISimulation* pSimulation) const;
};

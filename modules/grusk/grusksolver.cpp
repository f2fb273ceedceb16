/*
 * Turns the indexes that callers use for materials, outputs, tables and logs into dotted keys of
 * this settings pack, and reads or writes the values stored there. An index goes through
 * OutputScopes::GetEntryId to the entry's id, and EntryKey puts that id into the key, so a value
 * stays with its entry when positions shift. Parameter and scope lists go to the OutputScopes
 * helpers with the pack and a group name. An entry has to be added before its fields are set, as
 * in ApplyDefaults. The pack is the sole state; nothing is cached here.
 */
#include "modules/grusk/grusksolver.h"

#include "simulation/unstructured/outputscopes.h"

namespace {

// These names have to match the literals given to EntryKey ("Material", "Output", "Table", "Log"):
// both address the same keys, so changing one side alone would separate an entry from its fields.
const QString GruskMaterialGroup = QStringLiteral("Material");
const QString GruskOutputGroup = QStringLiteral("Output");
const QString GruskTableGroup = QStringLiteral("Table");
const QString GruskLogGroup = QStringLiteral("Log");

} // namespace

CGruskSolver::CGruskSolver() = default;
CGruskSolver::~CGruskSolver() = default;

// Appends its entries without clearing the groups first, so a second call on the same pack adds a
// second set.
void CGruskSolver::ApplyDefaults()
{
    const qint64 nAny = OutputScopes::AnyPlace;
    // The first number of a scope is its category; AnyPlace in the other two leaves the place
    // open.
    const QVector<IVector3D> qScopes{{2, nAny, nAny}, {4, nAny, nAny}, {5, nAny, nAny}, {3, nAny, nAny}, {6, nAny, nAny}};
    const int nMaterial = AddMaterial();
    // The index returned by the add call is used at once to build the key; the entry has to exist
    // by then, or the key would carry the id -1.
    SetString(EntryKey("Material", nMaterial, "Name"), "Material 1", QString());
    const int nOutput = AddOutput();
    SetString(EntryKey("Output", nOutput, "Name"), "plot", QString());
    SetOutputParameterList(nOutput, QStringList());
    SetOutputScopeInfoList(nOutput, qScopes);
    const int nLog = AddLog();
    SetString(EntryKey("Log", nLog, "Name"), "convergence", QString());
    // The default passed here is false, so the stored true differs from what a reader gets for a
    // log without this key.
    SetBool(EntryKey("Log", nLog, "WriteToScreen"), true, false);
    SetLogParameterList(nLog, QStringList());
    SetLogScopeInfoList(nLog, qScopes);
    const int nTable = AddTable();
    SetString(EntryKey("Table", nTable, "Name"), "table", QString());
}

DVector3D CGruskSolver::GetRefMomentLength() const
{
    // All three components carry the not-set number, so a reader can test the vector as it tests a
    // single value.
    return GetDVector3D("Ref.MomentLength", DVector3D(999999, 999999, 999999));
}

DVector3D CGruskSolver::GetRefMomentPoint() const
{
    return GetDVector3D("Ref.MomentPoint", DVector3D(999999, 999999, 999999));
}

QString CGruskSolver::AblationText(const char* szSystem, const char* szField) const
{
    // For "gas_typeI" and "PcType" the key is "Numerical.Ablation_gas_typeI.PcType". The solver
    // dock builds the same keys from the same strings, so a changed spelling, "KspTyp" included,
    // has to change in both places.
    return GetString(QString("Numerical.Ablation_%1.%2").arg(szSystem, szField), QString());
}

double CGruskSolver::AblationNumber(const char* szSystem, const char* szField) const
{
    // Serves "MaxIter" as well as "Rtol": the iteration limit is stored and read as a real too.
    return GetDouble(QString("Numerical.Ablation_%1.%2").arg(szSystem, szField), 999999);
}

// Index and id differ once an entry in the middle is gone: with the ids 1 and 3 left in "Output",
// index 1 and "Name" give "Output.3.Name". An index outside the group gives a key with -1, as in
// "Output.-1.Name", so code that writes through this key needs a valid index.
QString CGruskSolver::EntryKey(const char* szGroup, int nIndex, const char* szKey) const
{
    const QString sGroup = QString::fromLatin1(szGroup);
    return QString("%1.%2.%3").arg(sGroup).arg(OutputScopes::GetEntryId(*this, sGroup, nIndex)).arg(szKey);
}

qint64 CGruskSolver::GetMaterialId(int nIndex) const { return OutputScopes::GetEntryId(*this, GruskMaterialGroup, nIndex); }
qint64 CGruskSolver::GetOutputId(int nIndex) const { return OutputScopes::GetEntryId(*this, GruskOutputGroup, nIndex); }
qint64 CGruskSolver::GetTableId(int nIndex) const { return OutputScopes::GetEntryId(*this, GruskTableGroup, nIndex); }
qint64 CGruskSolver::GetLogId(int nIndex) const { return OutputScopes::GetEntryId(*this, GruskLogGroup, nIndex); }
int CGruskSolver::GetMaterialCount() const { return OutputScopes::GetEntryCount(*this, GruskMaterialGroup); }
int CGruskSolver::GetOutputCount() const { return OutputScopes::GetEntryCount(*this, GruskOutputGroup); }
int CGruskSolver::GetTableCount() const { return OutputScopes::GetEntryCount(*this, GruskTableGroup); }
int CGruskSolver::GetLogCount() const { return OutputScopes::GetEntryCount(*this, GruskLogGroup); }
int CGruskSolver::AddMaterial() { return OutputScopes::AddEntry(*this, GruskMaterialGroup, "junk"); }
int CGruskSolver::AddOutput() { return OutputScopes::AddEntry(*this, GruskOutputGroup, "Junk"); }
int CGruskSolver::AddTable() { return OutputScopes::AddEntry(*this, GruskTableGroup, "Junk"); }
int CGruskSolver::AddLog() { return OutputScopes::AddEntry(*this, GruskLogGroup, "Junk"); }

int CGruskSolver::GetMaterialAblationComponentCount(int nMaterial) const
{
    // The components form a group inside the material, named by the material's id, as in
    // "Material.2.AblationComponent". They therefore stay with their material when its index
    // changes.
    return OutputScopes::GetEntryCount(*this, EntryKey("Material", nMaterial, "AblationComponent"));
}

qint64 CGruskSolver::GetAblationComponentId(int nMaterial, int nComponent) const
{
    // Checked first because EntryKey would otherwise name a group under the id -1 and the lookup
    // would go on there.
    if (GetMaterialId(nMaterial) < 0)
        return -1;
    return OutputScopes::GetEntryId(*this, EntryKey("Material", nMaterial, "AblationComponent"), nComponent);
}

QString CGruskSolver::GetMaterialName(int nIndex) const
{
    return GetMaterialId(nIndex) < 0 ? QString() : GetString(EntryKey("Material", nIndex, "Name"), QString());
}

QVector<qint64> CGruskSolver::GetMaterialBlockList(int nIndex) const
{
    // The ids in this list are block item ids, not positions, and an unknown material gives the
    // same empty list as a material without blocks.
    return GetMaterialId(nIndex) < 0 ? QVector<qint64>()
                                     : GetIntVector(EntryKey("Material", nIndex, "BlockList"), QVector<qint64>());
}

int CGruskSolver::AddAblationComponent(int nMaterial)
{
    // Without this check the new component would be stored under "Material.-1.AblationComponent",
    // where no material owns it.
    if (GetMaterialId(nMaterial) < 0)
        return -1;
    return OutputScopes::AddEntry(*this, EntryKey("Material", nMaterial, "AblationComponent"), "junk");
}

// The three numbers below skip the index check of the name getter: an index outside the group
// reads a key with the id -1 and gets 999999 unless something is stored there.
double CGruskSolver::GetMaterialPermV(int nIndex) const { return GetDouble(EntryKey("Material", nIndex, "PermV"), 999999); }
double CGruskSolver::GetMaterialPermC(int nIndex) const { return GetDouble(EntryKey("Material", nIndex, "PermC"), 999999); }
double CGruskSolver::GetMaterialPorosity(int nIndex) const
{
    return GetDouble(EntryKey("Material", nIndex, "Porosity"), 999999);
}
QString CGruskSolver::GetOutputName(int nIndex) const { return OutputScopes::GetEntryName(*this, GruskOutputGroup, nIndex); }
QString CGruskSolver::GetTableName(int nIndex) const { return OutputScopes::GetEntryName(*this, GruskTableGroup, nIndex); }
QString CGruskSolver::GetLogName(int nIndex) const { return OutputScopes::GetEntryName(*this, GruskLogGroup, nIndex); }
qint64 CGruskSolver::GetTableType(int nIndex) const { return GetInt(EntryKey("Table", nIndex, "Type"), 0); }
QString CGruskSolver::GetTableBCName(int nIndex) const { return GetString(EntryKey("Table", nIndex, "BCName"), QString()); }

void CGruskSolver::SetOutputParameterList(int nIndex, const QStringList& qParameters)
{
    // Parameters and scopes belong together by position but are stored by two separate calls, so a
    // caller that changes the number of parameters has to store the matching scope list as well.
    OutputScopes::SetEntryParameterList(*this, GruskOutputGroup, nIndex, qParameters);
}

QStringList CGruskSolver::GetOutputParameterList(int nIndex) const
{
    return OutputScopes::GetEntryParameterList(*this, GruskOutputGroup, nIndex);
}
QStringList CGruskSolver::GetTableParameterList(int nIndex) const
{
    return OutputScopes::GetEntryParameterList(*this, GruskTableGroup, nIndex);
}
QStringList CGruskSolver::GetLogParameterList(int nIndex) const
{
    return OutputScopes::GetEntryParameterList(*this, GruskLogGroup, nIndex);
}
QVector<IVector3D> CGruskSolver::GetOutputScopeInfoList(int nIndex) const
{
    return OutputScopes::GetEntryScopeInfoList(*this, GruskOutputGroup, nIndex);
}
QVector<IVector3D> CGruskSolver::GetTableScopeInfoList(int nIndex) const
{
    return OutputScopes::GetEntryScopeInfoList(*this, GruskTableGroup, nIndex);
}
QVector<IVector3D> CGruskSolver::GetLogScopeInfoList(int nIndex) const
{
    return OutputScopes::GetEntryScopeInfoList(*this, GruskLogGroup, nIndex);
}

void CGruskSolver::SetTableParameterList(int nIndex, const QStringList& qParameters)
{
    OutputScopes::SetEntryParameterList(*this, GruskTableGroup, nIndex, qParameters);
}

void CGruskSolver::SetTableScopeInfoList(int nIndex, const QVector<IVector3D>& qScopes)
{
    OutputScopes::SetEntryScopeInfoList(*this, GruskTableGroup, nIndex, qScopes);
}

void CGruskSolver::SetLogParameterList(int nIndex, const QStringList& qParameters)
{
    OutputScopes::SetEntryParameterList(*this, GruskLogGroup, nIndex, qParameters);
}

void CGruskSolver::SetOutputScopeInfoList(int nIndex, const QVector<IVector3D>& qScopes)
{
    OutputScopes::SetEntryScopeInfoList(*this, GruskOutputGroup, nIndex, qScopes);
}

void CGruskSolver::SetLogScopeInfoList(int nIndex, const QVector<IVector3D>& qScopes)
{
    OutputScopes::SetEntryScopeInfoList(*this, GruskLogGroup, nIndex, qScopes);
}

QStringList CGruskSolver::GetOutputParametersInScope(int nIndex, const IVector3D& nScope) const
{
    return OutputScopes::GetEntryParameters(*this, GruskOutputGroup, nIndex, nScope);
}

QStringList CGruskSolver::GetTableParametersInScope(int nIndex, const IVector3D& nScope) const
{
    return OutputScopes::GetEntryParameters(*this, GruskTableGroup, nIndex, nScope);
}

QStringList CGruskSolver::GetLogParametersInScope(int nIndex, const IVector3D& nScope) const
{
    return OutputScopes::GetEntryParameters(*this, GruskLogGroup, nIndex, nScope);
}

void CGruskSolver::RemoveOutputScope(int nIndex, const IVector3D& nScope)
{
    OutputScopes::RemoveEntryScope(*this, GruskOutputGroup, nIndex, nScope);
}

void CGruskSolver::RemoveLogScope(int nIndex, const IVector3D& nScope)
{
    OutputScopes::RemoveEntryScope(*this, GruskLogGroup, nIndex, nScope);
}

void CGruskSolver::RemoveItemFromScopes(qint64 nItemId)
{
    // The order of the two groups has no bearing on the result for a caller; "Table" is left out
    // on purpose of the rule that tables keep their scopes.
    OutputScopes::RemoveItemScopes(*this, {GruskLogGroup, GruskOutputGroup}, nItemId);
}

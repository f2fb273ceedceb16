/*
 * Keeps the outputs, logs and tables of a case as numbered entries in the settings pack and writes
 * them as lines of the input file. The three kinds work alike: the methods pass their group name
 * to OutputScopes, which does the shared work on the pack. Callers name an entry by its index,
 * while the stored keys carry its id, so an index is turned into an id before a key is built. The
 * class adds no storage for these entries here; what is set through one method is read back from
 * the pack by the others.
 */
#include "modules/tirsa/tirsasolver.h"

#include "modules/tirsa/tirsakeywords.h"
#include "simulation/unstructured/outputscopes.h"

#include <QTextStream>

namespace {

// The group names are the first part of the stored keys, as in "Output.<id>.Name". Changing one
// would leave entries already stored under the old name unread.
const QString TirsaOutputGroup = QStringLiteral("Output");
const QString TirsaLogGroup = QStringLiteral("Log");
const QString TirsaTableGroup = QStringLiteral("Table");
const QString TirsaEntryPlaceholder = QStringLiteral("Junk");

QStringList TirsaEntryParameterList(const CDataPack& qPack, const QString& sGroup, qint64 nId)
{
    // A negative id means there is no such entry. Without this test a key like
    // "Output.-1.ParameterList" would be looked up.
    if (nId < 0)
        return {};
    return qPack.GetStringList(QString("%1.%2.ParameterList").arg(sGroup).arg(nId), QStringList());
}

QVector<IVector3D> TirsaEntryScopeInfoList(const CDataPack& qPack, const QString& sGroup, qint64 nId)
{
    if (nId < 0)
        return {};
    return qPack.GetIVector3DList(QString("%1.%2.ScopeInfoList").arg(sGroup).arg(nId), QVector<IVector3D>());
}

// Collects one keyword list per category, so the position in the result is the category number:
// entry 3 holds the keywords of category 3. Passing the list function as a pointer lets plot and
// log keywords share the loop.
QVector<QStringList> TirsaKnownKeywords(QStringList& (*fList)(int))
{
    QVector<QStringList> q;
    for (int n = 0; n < TirsaParameterCategoryCount; ++n)
        q << fList(n);
    return q;
}

} // namespace

CTirsaSolver::CTirsaSolver() = default;
CTirsaSolver::~CTirsaSolver() = default;

// Adds one output, one log and one table without looking for existing ones, so it belongs on fresh
// settings, as in the constructor of CTirsaSimulation.
void CTirsaSolver::SetDefaults()
{
    const int nOutput = AddOutput();
    // AddOutput returns an index, but the key needs the id. If the entry at index 0 had id 5, the
    // key would be "Output.5.Name".
    SetString(QString("Output.%1.Name").arg(GetOutputId(nOutput)), "plot", "NONAME");
    // Each pair is a keyword and its category. The known keywords come from the help text, so what
    // is passed here depends on CTirsaModule::PrepareSolverTables having loaded it before the
    // simulation is created.
    OutputScopes::SetDefaultEntryParameters(*this, TirsaOutputGroup, nOutput,
                                            {{"velocity", 3}, {"p", 3}, {"mach", 3}, {"mt", 4}},
                                            TirsaKnownKeywords(GetTirsaPlotParameterKeywords));

    const int nLog = AddLog();
    const QString sLog = QString("Log.%1.").arg(GetLogId(nLog));
    SetString(sLog + "Name", "convergence", "NONAME");
    SetBool(sLog + "WriteToScreen", true, false);
    // "cfl", "residual" and "log.residual" appear under both category 3 and category 4, so a
    // keyword alone does not identify a parameter; the category has to go with it.
    OutputScopes::SetDefaultEntryParameters(*this, TirsaLogGroup, nLog,
                                            {{"cfl", 3},
                                             {"residual", 3},
                                             {"log.residual", 3},
                                             {"iter", 2},
                                             {"exec.time", 2},
                                             {"cfl", 4},
                                             {"residual", 4},
                                             {"log.residual", 4},
                                             {"max(mt)", 4}},
                                            TirsaKnownKeywords(GetTirsaLogParameterKeywords));

    // Unlike the output and the log, the default table gets a name but no parameters here.
    const int nTable = AddTable();
    SetString(QString("Table.%1.Name").arg(GetTableId(nTable)), "table", "NONAME");

    SetString("Equillibrium.ReactionDatabase", QString(), QString());
    SetBool("Kinetics.TimeSplit", false, false);
}

qint64 CTirsaSolver::GetThermodynamicsModel() const
{
    // Without a stored value the first model of the offered list applies. value(0) gives a default
    // value when that list is empty, where an index access would be out of range.
    return GetInt("Equillibrium.ThermodynamicsModel", GetTirsaThermodynamicsModelValues().value(0));
}

qint64 CTirsaSolver::GetTransportModel() const
{
    return GetInt("Equillibrium.TransportModel", GetTirsaTransportModelValues().value(0));
}

DVector3D CTirsaSolver::GetRefMomentLength() const
{
    // With nothing stored, all three components are 999999, and a caller cannot tell this from a
    // stored 999999. GetRefMomentPoint behaves the same way.
    return GetDVector3D("Ref.MomentLength", DVector3D(999999, 999999, 999999));
}

DVector3D CTirsaSolver::GetRefMomentPoint() const
{
    return GetDVector3D("Ref.MomentPoint", DVector3D(999999, 999999, 999999));
}

// ---------------------------------------------------------------------------
// Outputs

int CTirsaSolver::GetOutputCount() const
{
    return OutputScopes::GetEntryCount(*this, TirsaOutputGroup);
}

qint64 CTirsaSolver::GetOutputId(int nIndex) const
{
    // The id is what the stored keys carry; the index is only the entry's place among the outputs.
    return OutputScopes::GetEntryId(*this, TirsaOutputGroup, nIndex);
}

QString CTirsaSolver::GetOutputName(int nIndex) const
{
    return OutputScopes::GetEntryName(*this, TirsaOutputGroup, nIndex);
}

int CTirsaSolver::AddOutput()
{
    return OutputScopes::AddEntry(*this, TirsaOutputGroup, TirsaEntryPlaceholder);
}

void CTirsaSolver::SetOutputParameterList(int nIndex, const QStringList& qParameters)
{
    OutputScopes::SetEntryParameterList(*this, TirsaOutputGroup, nIndex, qParameters);
}

void CTirsaSolver::SetOutputScopeInfoList(int nIndex, const QVector<IVector3D>& qScopes)
{
    OutputScopes::SetEntryScopeInfoList(*this, TirsaOutputGroup, nIndex, qScopes);
}

// Gives the parameters for one scope, whereas GetOutputParameterList gives the entry's whole
// stored list.
QStringList CTirsaSolver::GetOutputParameters(int nIndex, const IVector3D& nScope) const
{
    return OutputScopes::GetEntryParameters(*this, TirsaOutputGroup, nIndex, nScope);
}

void CTirsaSolver::RemoveOutputScope(int nIndex, const IVector3D& nScope)
{
    OutputScopes::RemoveEntryScope(*this, TirsaOutputGroup, nIndex, nScope);
}

// ---------------------------------------------------------------------------
// Logs

int CTirsaSolver::GetLogCount() const
{
    return OutputScopes::GetEntryCount(*this, TirsaLogGroup);
}

qint64 CTirsaSolver::GetLogId(int nIndex) const
{
    return OutputScopes::GetEntryId(*this, TirsaLogGroup, nIndex);
}

QString CTirsaSolver::GetLogName(int nIndex) const
{
    return OutputScopes::GetEntryName(*this, TirsaLogGroup, nIndex);
}

int CTirsaSolver::AddLog()
{
    // Returns the new entry's index, as AddOutput and AddTable do; GetLogId turns it into the id
    // that keys need.
    return OutputScopes::AddEntry(*this, TirsaLogGroup, TirsaEntryPlaceholder);
}

void CTirsaSolver::SetLogParameterList(int nIndex, const QStringList& qParameters)
{
    OutputScopes::SetEntryParameterList(*this, TirsaLogGroup, nIndex, qParameters);
}

void CTirsaSolver::SetLogScopeInfoList(int nIndex, const QVector<IVector3D>& qScopes)
{
    OutputScopes::SetEntryScopeInfoList(*this, TirsaLogGroup, nIndex, qScopes);
}

QStringList CTirsaSolver::GetLogParameters(int nIndex, const IVector3D& nScope) const
{
    return OutputScopes::GetEntryParameters(*this, TirsaLogGroup, nIndex, nScope);
}

void CTirsaSolver::RemoveLogScope(int nIndex, const IVector3D& nScope)
{
    OutputScopes::RemoveEntryScope(*this, TirsaLogGroup, nIndex, nScope);
}

// ---------------------------------------------------------------------------
// Tables

int CTirsaSolver::GetTableCount() const
{
    return OutputScopes::GetEntryCount(*this, TirsaTableGroup);
}

qint64 CTirsaSolver::GetTableId(int nIndex) const
{
    return OutputScopes::GetEntryId(*this, TirsaTableGroup, nIndex);
}

QString CTirsaSolver::GetTableName(int nIndex) const
{
    return OutputScopes::GetEntryName(*this, TirsaTableGroup, nIndex);
}

QString CTirsaSolver::GetTableBCName(int nIndex) const
{
    // Read straight from the pack and empty while no BC name is stored for the table.
    return GetString(QString("Table.%1.BCName").arg(GetTableId(nIndex)), QString());
}

int CTirsaSolver::AddTable()
{
    return OutputScopes::AddEntry(*this, TirsaTableGroup, TirsaEntryPlaceholder);
}

QStringList CTirsaSolver::GetTableParameters(int nIndex, const IVector3D& nScope) const
{
    return OutputScopes::GetEntryParameters(*this, TirsaTableGroup, nIndex, nScope);
}

void CTirsaSolver::SetTableParameterList(int nIndex, const QStringList& qParameters)
{
    OutputScopes::SetEntryParameterList(*this, TirsaTableGroup, nIndex, qParameters);
}

void CTirsaSolver::SetTableScopeInfoList(int nIndex, const QVector<IVector3D>& qScopes)
{
    OutputScopes::SetEntryScopeInfoList(*this, TirsaTableGroup, nIndex, qScopes);
}

QStringList CTirsaSolver::GetOutputParameterList(int nIndex) const
{
    // Goes from index to id and then to the stored list. An index whose id comes back negative
    // gives an empty list, as in the other list getters below.
    return TirsaEntryParameterList(*this, TirsaOutputGroup, GetOutputId(nIndex));
}

QVector<IVector3D> CTirsaSolver::GetOutputScopeInfoList(int nIndex) const
{
    return TirsaEntryScopeInfoList(*this, TirsaOutputGroup, GetOutputId(nIndex));
}

QStringList CTirsaSolver::GetTableParameterList(int nIndex) const
{
    return TirsaEntryParameterList(*this, TirsaTableGroup, GetTableId(nIndex));
}

QVector<IVector3D> CTirsaSolver::GetTableScopeInfoList(int nIndex) const
{
    return TirsaEntryScopeInfoList(*this, TirsaTableGroup, GetTableId(nIndex));
}

QStringList CTirsaSolver::GetLogParameterList(int nIndex) const
{
    return TirsaEntryParameterList(*this, TirsaLogGroup, GetLogId(nIndex));
}

QVector<IVector3D> CTirsaSolver::GetLogScopeInfoList(int nIndex) const
{
    return TirsaEntryScopeInfoList(*this, TirsaLogGroup, GetLogId(nIndex));
}

// Reached through the override of the same name in CTirsaSimulation; one call covers the log and
// output groups for the given item.
void CTirsaSolver::RemoveItemScopes(qint64 nItemId)
{
    OutputScopes::RemoveItemScopes(*this, {TirsaLogGroup, TirsaOutputGroup}, nItemId);
}

// Writes the lines of a single scope: plots first, then tables, then logs. The group stored as
// "Output" appears in the file under the word "plot".
void CTirsaSolver::WriteScopedOutputLines(const IVector3D& nScope, QTextStream& qStream) const
{
    OutputScopes::WriteScopedEntryLines(*this, TirsaOutputGroup, "plot", nScope, qStream);
    // The result tells whether table lines were written, so a scope without tables gets no stray
    // blank line. A scope with plots and one log but no table gives the plot lines, the log lines
    // and one blank line at the end.
    if (OutputScopes::WriteScopedEntryLines(*this, TirsaTableGroup, "table", nScope, qStream))
        qStream << '\n';
    if (OutputScopes::WriteScopedEntryLines(*this, TirsaLogGroup, "log", nScope, qStream))
        qStream << '\n';
}

#include "modules/tirsa/tirsasolver.h"

#include "simulation/outputscopes.h"

#include <QTextStream>

CTirsaSolver::CTirsaSolver() = default;
CTirsaSolver::~CTirsaSolver() = default;

int CTirsaSolver::GetOutputCount() const
{
    return OutputScopes::GetEntryCount(*this, "Output");
}

qint64 CTirsaSolver::GetOutputId(int nIndex) const
{
    return OutputScopes::GetEntryId(*this, "Output", nIndex);
}

QString CTirsaSolver::GetOutputName(int nIndex) const
{
    return OutputScopes::GetEntryName(*this, "Output", nIndex);
}

QStringList CTirsaSolver::GetOutputParameters(int nIndex, const IVector3D& nScope) const
{
    return OutputScopes::GetEntryParameters(*this, "Output", nIndex, nScope);
}

int CTirsaSolver::GetTableCount() const
{
    return OutputScopes::GetEntryCount(*this, "Table");
}

qint64 CTirsaSolver::GetTableId(int nIndex) const
{
    return OutputScopes::GetEntryId(*this, "Table", nIndex);
}

QString CTirsaSolver::GetTableName(int nIndex) const
{
    return OutputScopes::GetEntryName(*this, "Table", nIndex);
}

QStringList CTirsaSolver::GetTableParameters(int nIndex, const IVector3D& nScope) const
{
    return OutputScopes::GetEntryParameters(*this, "Table", nIndex, nScope);
}

int CTirsaSolver::GetLogCount() const
{
    return OutputScopes::GetEntryCount(*this, "Log");
}

qint64 CTirsaSolver::GetLogId(int nIndex) const
{
    return OutputScopes::GetEntryId(*this, "Log", nIndex);
}

QString CTirsaSolver::GetLogName(int nIndex) const
{
    return OutputScopes::GetEntryName(*this, "Log", nIndex);
}

QStringList CTirsaSolver::GetLogParameters(int nIndex, const IVector3D& nScope) const
{
    return OutputScopes::GetEntryParameters(*this, "Log", nIndex, nScope);
}

void CTirsaSolver::WriteScopedOutputLines(const IVector3D& nScope, QTextStream& qStream) const
{
    OutputScopes::WriteScopedEntryLines(*this, "Output", "plot", nScope, qStream);
    if (OutputScopes::WriteScopedEntryLines(*this, "Table", "table", nScope, qStream))
        qStream << '\n';
    if (OutputScopes::WriteScopedEntryLines(*this, "Log", "log", nScope, qStream))
        qStream << '\n';
}

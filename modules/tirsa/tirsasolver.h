#pragma once
// The solver settings of one Tirsa simulation, a property pack of its own
// beside the simulation's pack. Its output, table and log entries name the
// quantities the solver writes, each with the scope where it applies (see
// simulation/outputscopes.h).

#include "core/datapack.h"

#include <QObject>

class QTextStream;

class CTirsaSolver : public QObject, public CDataPack
{
    Q_OBJECT
public:
    CTirsaSolver();
    ~CTirsaSolver() override;

    int GetOutputCount() const;
    qint64 GetOutputId(int nIndex) const;
    QString GetOutputName(int nIndex) const;
    QStringList GetOutputParameters(int nIndex, const IVector3D& nScope) const;
    int GetTableCount() const;
    qint64 GetTableId(int nIndex) const;
    QString GetTableName(int nIndex) const;
    QStringList GetTableParameters(int nIndex, const IVector3D& nScope) const;
    int GetLogCount() const;
    qint64 GetLogId(int nIndex) const;
    QString GetLogName(int nIndex) const;
    QStringList GetLogParameters(int nIndex, const IVector3D& nScope) const;

    // The "-plot", "-table" and "-log" lines of one scope: one line per entry
    // with parameters there; a blank line after the table lines and after
    // the log lines when there were any. Nothing when no entry has any.
    void WriteScopedOutputLines(const IVector3D& nScope, QTextStream& qStream) const;
};

/*
 * Packs the two parts as length-prefixed byte arrays and, on reading, unpacks them in the same
 * order. Both directions prepare the stream through the same call, which keeps their settings
 * equal. Each part is then decoded once as a trial.
 */
#include "modules/kovra/kovradatablock.h"

#include "core/datapack.h"
#include "simulation/simulationformat.h"

#include <QCoreApplication>
#include <QDataStream>

namespace {

QString TrKovraDataBlock(const char* szText)
{
    return QCoreApplication::translate("KovraDataBlock", szText);
}

} // namespace

QByteArray WriteKovraDataBlock(const SKovraDataBlock& sBlock)
{
    QByteArray qData;
    QDataStream s(&qData, QIODevice::WriteOnly);
    SimulationFormat::Prepare(s);
    s << sBlock.qBase << sBlock.qSolver;
    return qData;
}

bool ReadKovraDataBlock(const QByteArray& qBytes, SKovraDataBlock& sBlock, QString& sError)
{
    QDataStream s(qBytes);
    SimulationFormat::Prepare(s);
    // Parts are read into a local block, so the caller's block stays unchanged on every failure.
    SKovraDataBlock sRead;
    s >> sRead.qBase;
    if (s.status() != QDataStream::Ok) {
        sError = TrKovraDataBlock("The simulation data is incomplete.");
        return false;
    }
    s >> sRead.qSolver;
    if (s.status() != QDataStream::Ok) {
        sError = TrKovraDataBlock("The solver settings are incomplete.");
        return false;
    }
    if (!s.atEnd()) {
        sError = TrKovraDataBlock("Unexpected data follows the solver settings.");
        return false;
    }
    // The decoded base is dropped afterwards; what counts is that it can be read. The caller
    // receives the raw bytes.
    SBaseBlock sBase;
    if (!SimulationFormat::ReadBaseBlock(sRead.qBase, sBase, sError))
        return false;
    // The solver settings are a property pack of their own.
    CDataPack qSolver;
    QByteArray qSolverBytes(sRead.qSolver);
    if (!qSolver.Deserialize(qSolverBytes, 1.0)) {
        sError = TrKovraDataBlock("The solver settings are damaged.");
        return false;
    }
    sBlock = sRead;
    return true;
}

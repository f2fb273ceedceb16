/*
 * Joins the two parts of a settings block into one byte array and takes them apart again. The
 * strict reader parses both parts into temporary objects only to prove them readable, then hands
 * over the raw bytes. The splitter checks nothing but the framing.
 */
#include "simulation/settingsdatablock.h"

#include "core/datapack.h"
#include "core/streambytes.h"
#include "simulation/loadprogress.h"
#include "simulation/simulationformat.h"

#include <QCoreApplication>
#include <QDataStream>

namespace {

QString TrSettingsDataBlock(const char* szText)
{
    return QCoreApplication::translate("SettingsDataBlock", szText);
}

} // namespace

QByteArray WriteSettingsDataBlock(const SSettingsDataBlock& sBlock, qint64 nSimulationId)
{
    // As a prepared stream writes them, into an array sized once.
    return CStreamBytes::Write([&sBlock, nSimulationId](CStreamBytes& w) {
        // Step's result is dropped, so a Cancel does not cut the block short.
        w.PutInStretches(sBlock.qBase, [nSimulationId] { CLoadProgress::Step(nSimulationId, 0.9, 0.9, 0, 1); });
        w.Put(sBlock.qSolver);
    });
}

bool ReadSettingsDataBlock(const QByteArray& qBytes, SSettingsDataBlock& sBlock, QString& sError)
{
    QDataStream s(qBytes);
    SimulationFormat::Prepare(s);
    // Filled in place of sBlock, which stays untouched on every failing return.
    SSettingsDataBlock sRead;
    s >> sRead.qBase;
    // The status is checked after each part so that the message names the one that is cut short.
    if (s.status() != QDataStream::Ok) {
        sError = TrSettingsDataBlock("The simulation data is incomplete.");
        return false;
    }
    s >> sRead.qSolver;
    if (s.status() != QDataStream::Ok) {
        sError = TrSettingsDataBlock("The solver settings are incomplete.");
        return false;
    }
    if (!s.atEnd()) {
        sError = TrSettingsDataBlock("Unexpected data follows the solver settings.");
        return false;
    }
    // (Checked in place: the block's records are not kept here.)
    SBaseBlock sBase;
    if (!SimulationFormat::ReadBaseBlock(sRead.qBase, sBase, sError, true))
        return false;
    // The solver settings are a property pack of their own.
    CDataPack qSolver;
    // Deserialize takes a non-const array, so it gets its own copy and sRead.qSolver keeps the
    // bytes that are handed over.
    QByteArray qSolverBytes(sRead.qSolver);
    if (!qSolver.Deserialize(qSolverBytes, 1.0)) {
        sError = TrSettingsDataBlock("The solver settings are damaged.");
        return false;
    }
    sBlock = sRead;
    return true;
}

bool SplitSettingsDataBlock(const QByteArray& qBytes, QByteArray& qBase, QByteArray& qSolver)
{
    CStreamBytesReader r(qBytes);
    r.GetView(qBase);
    r.GetView(qSolver);
    // On false the output views may already have been set, so callers must not use them.
    return r.Ok() && r.Left() == 0;
}

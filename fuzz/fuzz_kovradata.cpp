// Feeds arbitrary bytes to the reader of the Kovra simulation's data block
// (the simulation base block and the solver settings pack), the reading a
// simulation file's Kovra data goes through before anything is applied.
// Whatever reads must write out again and read back to the same bytes.
#include "core/datapack.h"
#include "modules/kovra/simulation/kovradatablock.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    const QByteArray qInput(reinterpret_cast<const char*>(pData), int(nSize));
    SKovraDataBlock sBlock;
    QString sError;
    if (!ReadKovraDataBlock(qInput, sBlock, sError)) {
        if (sError.isEmpty())
            std::abort(); // a refusal always says why
        return 0;
    }
    const QByteArray qFirst = WriteKovraDataBlock(sBlock);
    SKovraDataBlock sAgain;
    if (!ReadKovraDataBlock(qFirst, sAgain, sError) || WriteKovraDataBlock(sAgain) != qFirst)
        std::abort(); // our own output must read back cleanly

    // The solver settings keep what they hold through a write and a read.
    CDataPack qSolver;
    QByteArray qSolverBytes(sBlock.qSolver);
    if (!qSolver.Deserialize(qSolverBytes, 1.0))
        std::abort();
    QByteArray qWritten = qSolver.Serialize();
    CDataPack qAgain;
    if (!qAgain.Deserialize(qWritten, 1.0) || qAgain.Serialize() != qWritten)
        std::abort();
    return 0;
}

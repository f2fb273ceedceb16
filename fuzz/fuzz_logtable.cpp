// Feeds arbitrary text to the solver log table readers: the separator and
// header layout of the unstructured solvers' logs, and the "#!" header
// blocks and rows of the Kovra log. Whatever they read must keep the table's
// shape: one name, one valid flag and one cell per row for every column,
// and a column flagged valid exactly when none of its values is 999999.
#include "modules/kovra/results/kovralog.h"
#include "simulation/logtable.h"

#include <cstdint>
#include <cstdlib>

namespace {

void CheckTable(const SLogFileData& sTable)
{
    if (!sTable.m_bValid) {
        if (!sTable.m_qColumnNames.isEmpty() || !sTable.m_qColumnValid.isEmpty() || !sTable.m_qRowTexts.isEmpty() ||
            !sTable.m_qRowValues.isEmpty())
            std::abort();
        return;
    }
    const int nColumns = sTable.m_qColumnNames.size();
    if (nColumns == 0 || sTable.m_qColumnValid.size() != nColumns ||
        sTable.m_qRowTexts.size() != sTable.m_qRowValues.size())
        std::abort();
    QVector<bool> qValid(nColumns, true);
    for (int r = 0; r < sTable.m_qRowTexts.size(); ++r) {
        if (sTable.m_qRowTexts[r].size() != nColumns || sTable.m_qRowValues[r].size() != nColumns)
            std::abort();
        for (int c = 0; c < nColumns; ++c)
            if (sTable.m_qRowValues[r][c] == LogMissingValue)
                qValid[c] = false;
    }
    if (qValid != sTable.m_qColumnValid)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    const QStringList qLines =
        QString::fromUtf8(reinterpret_cast<const char*>(pData), int(nSize)).split(QLatin1Char('\n'));
    CheckTable(SLogFileData(qLines));

    SLogFileData sKovra;
    if (ReadKovraLogTable(qLines, sKovra) != sKovra.m_bValid)
        std::abort();
    CheckTable(sKovra);

    // Every header position, the edges included.
    for (int n = -2; n <= qLines.size(); ++n) {
        QStringList qNames;
        LogColumnSpans qSpans;
        if (ParseKovraLogHeader(n, qLines, qNames, qSpans) && (qNames.size() != qSpans.size() || qSpans.isEmpty()))
            std::abort();
    }
    return 0;
}

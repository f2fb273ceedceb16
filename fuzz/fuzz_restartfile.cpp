// Feeds arbitrary bytes to the readers of the two restart files. Whatever
// reads must hold no more records than its bytes can carry and must write
// out to bytes that read back to the same records. A file refused as newer
// carries a version above ours that a program could write; random bytes
// that read as a version beyond that are refused as damaged.
#include "mainwindow/restartfile.h"

#include <QtEndian>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Compares two layout trees node by node. The sizes of both lists are compared first, so the loops
// can index b with a's range.
bool SameLayout(const SRestartLayout& a, const SRestartLayout& b)
{
    if (a.m_nOrientation != b.m_nOrientation || a.m_qSizes != b.m_qSizes || a.m_qChildren.size() != b.m_qChildren.size()
        || a.m_qLeaves.size() != b.m_qLeaves.size())
        return false;
    for (int i = 0; i < a.m_qLeaves.size(); ++i) {
        const SRestartLeaf& x = a.m_qLeaves[i];
        const SRestartLeaf& y = b.m_qLeaves[i];
        if (x.m_nKind != y.m_nKind || x.m_nKey != y.m_nKey || x.m_nViewId != y.m_nViewId || x.m_nValue != y.m_nValue)
            return false;
    }
    // Children must match in order; the recursion ends at nodes that have none.
    for (size_t i = 0; i < a.m_qChildren.size(); ++i)
        if (!SameLayout(a.m_qChildren[i], b.m_qChildren[i]))
            return false;
    return true;
}

// Gives a freshly reset object for reads of which only the return code matters. The next call
// resets the same object, so a result must not be kept through the reference.
SCompleteRestart& ScratchCompleteRestart()
{
    static SCompleteRestart s;
    s = SCompleteRestart();
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    const QByteArray qInput(reinterpret_cast<const char*>(pData), int(nSize));

    // Decodes the version independently of the readers: the first eight bytes as a big-endian
    // double, so 3F F0 and six zero bytes give 1.0. Shorter input leaves 0.0, which the checks
    // below do not accept for a file that reads.
    double dVersion = 0.0;
    if (nSize >= 8) {
        const quint64 nBits = qFromBigEndian<quint64>(qInput.constData());
        std::memcpy(&dVersion, &nBits, sizeof dVersion);
    }
    SSimulationRestart sSimulation;
    const RestartFile::Read_e eSimulation = RestartFile::ReadSimulationRestart(qInput, sSimulation);
    if (eSimulation == RestartFile::ReadNewer &&
        !(nSize >= 8 && dVersion > RestartFile::FormatVersion && dVersion <= RestartFile::MaxNewerVersion))
        std::abort();
    // The range is written as a negated condition so that a NaN version, for which each comparison
    // is false, aborts too.
    if (eSimulation == RestartFile::ReadOk && !(dVersion > 0.0 && dVersion <= RestartFile::FormatVersion))
        std::abort();
    // A version that is refused decides the outcome alone: both readers must return that same
    // verdict, whatever bytes follow. An accepted version promises nothing, since the rest may
    // still be damaged.
    if (nSize >= 8 && RestartFile::ClassifyVersion(dVersion) != RestartFile::ReadOk &&
        (eSimulation != RestartFile::ClassifyVersion(dVersion) ||
         RestartFile::ReadCompleteRestart(qInput, ScratchCompleteRestart()) != RestartFile::ClassifyVersion(dVersion)))
        std::abort();
    if (eSimulation == RestartFile::ReadOk) {
        SSimulationRestart sBack;
        if (RestartFile::ReadSimulationRestart(RestartFile::WriteSimulationRestart(sSimulation), sBack)
                != RestartFile::ReadOk
            || sBack.m_nModuleId != sSimulation.m_nModuleId || sBack.m_qIdentity != sSimulation.m_qIdentity
            || sBack.m_qDisplayState != sSimulation.m_qDisplayState || sBack.m_qCamera != sSimulation.m_qCamera)
            std::abort();
    }

    // The same bytes are tried as the other restart file, whether or not they read as the first.
    SCompleteRestart sComplete;
    if (RestartFile::ReadCompleteRestart(qInput, sComplete) != RestartFile::ReadOk)
        return 0;
    const QVector<SRestartLeaf> qLeaves = RestartFile::LayoutLeaves(sComplete.m_sLayout);
    // Each record needs a minimum of input bytes, so a forged count cannot yield more records than
    // the file holds. With 100 bytes, 3 leaves pass (96) and 4 do not (128); 8 view ids pass (96)
    // and 9 do not (108). The products are taken in 64 bits so that a large count cannot wrap.
    if (qLeaves.isEmpty() || qLeaves.size() > RestartFile::MaxViews
        || qint64(qLeaves.size()) * 32 > qint64(nSize)
        || qint64(sComplete.m_qViewIds.size()) * 12 > qint64(nSize)
        || sComplete.m_qViewSimulations.size() != sComplete.m_qViewIds.size()
        || qint64(sComplete.m_qCameras.size() + sComplete.m_qAnalysisKeys.size()) * 4 > qint64(nSize))
        std::abort();
    SCompleteRestart sBack;
    if (RestartFile::ReadCompleteRestart(RestartFile::WriteCompleteRestart(sComplete), sBack) != RestartFile::ReadOk
        || !SameLayout(sBack.m_sLayout, sComplete.m_sLayout) || sBack.m_qViewIds != sComplete.m_qViewIds
        || sBack.m_qCameras != sComplete.m_qCameras || sBack.m_qAnalysisKeys != sComplete.m_qAnalysisKeys
        || sBack.m_nNextKey != sComplete.m_nNextKey || sBack.m_qFilters != sComplete.m_qFilters
        || sBack.m_qItems != sComplete.m_qItems)
        std::abort();
    return 0;
}

// Feeds arbitrary bytes to the readers of the two restart files. Whatever
// reads must hold no more records than its bytes can carry and must write
// out to bytes that read back to the same records.
#include "mainwindow/restartfile.h"

#include <cstdint>
#include <cstdlib>

namespace {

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
    for (size_t i = 0; i < a.m_qChildren.size(); ++i)
        if (!SameLayout(a.m_qChildren[i], b.m_qChildren[i]))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    const QByteArray qInput(reinterpret_cast<const char*>(pData), int(nSize));

    SSimulationRestart sSimulation;
    if (RestartFile::ReadSimulationRestart(qInput, sSimulation) == RestartFile::ReadOk) {
        SSimulationRestart sBack;
        if (RestartFile::ReadSimulationRestart(RestartFile::WriteSimulationRestart(sSimulation), sBack)
                != RestartFile::ReadOk
            || sBack.m_nModuleId != sSimulation.m_nModuleId || sBack.m_qIdentity != sSimulation.m_qIdentity
            || sBack.m_qDisplayState != sSimulation.m_qDisplayState || sBack.m_qCamera != sSimulation.m_qCamera)
            std::abort();
    }

    SCompleteRestart sComplete;
    if (RestartFile::ReadCompleteRestart(qInput, sComplete) != RestartFile::ReadOk)
        return 0;
    const QVector<SRestartLeaf> qLeaves = RestartFile::LayoutLeaves(sComplete.m_sLayout);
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

#include "grid/gridmanager.h"

#include "grid/grid.h"
#include "grid/memorymanager.h"

#include <QMutexLocker>

CGridManager::CGridManager() : QObject(nullptr)
{
}

CGridManager::~CGridManager() = default;

CGridManager* CGridManager::Instance()
{
    static CGridManager s_qManager;
    return &s_qManager;
}

SPlot3DFileFormat CGridManager::getFileFormat(const QString& sFileName)
{
    QMutexLocker qLock(&m_qCacheMutex);
    return m_qGridFileFormats.value(sFileName, SPlot3DFileFormat());
}

void CGridManager::clearFileCaches()
{
    QMutexLocker qLock(&m_qCacheMutex);
    m_qGridFileTypes.clear();
    m_qGridFileDimensions.clear();
    m_qGridFileFormats.clear();
}

qint32 CGridManager::getCachedFileType(const QString& sFileName)
{
    QMutexLocker qLock(&m_qCacheMutex);
    return m_qGridFileTypes.value(sFileName, 0);
}

void CGridManager::setCachedFileType(const QString& sFileName, qint32 nType)
{
    QMutexLocker qLock(&m_qCacheMutex);
    m_qGridFileTypes.insert(sFileName, nType);
}

QVector<IVector3D> CGridManager::getCachedFileDimensions(const QString& sFileName)
{
    QMutexLocker qLock(&m_qCacheMutex);
    return m_qGridFileDimensions.value(sFileName);
}

void CGridManager::setCachedFileDimensions(const QString& sFileName, const QVector<IVector3D>& qDimensions)
{
    QMutexLocker qLock(&m_qCacheMutex);
    m_qGridFileDimensions.insert(sFileName, qDimensions);
}

bool CGridManager::hasCachedFileFormat(const QString& sFileName)
{
    QMutexLocker qLock(&m_qCacheMutex);
    return m_qGridFileFormats.contains(sFileName);
}

void CGridManager::setCachedFileFormat(const QString& sFileName, const SPlot3DFileFormat& sFormat)
{
    QMutexLocker qLock(&m_qCacheMutex);
    m_qGridFileFormats.insert(sFileName, sFormat);
}

void CGridManager::disposeGrid(IGrid* pGrid)
{
    if (pGrid)
        CMemoryManager::Instance()->ReleaseItem(pGrid->GetStorageGrid()->GetMemoryId());
}

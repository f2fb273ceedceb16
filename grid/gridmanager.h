#pragma once
// The process-wide registry of grid blocks. For now it holds the per-file
// caches that the grid file probes fill: file-type code, block dimensions and
// detected binary layout, keyed by the file name exactly as the probes pass it.

#include "core/geometry.h"
#include "modules/plot3d/plot3drecord.h"

#include <QMap>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QVector>

class IGrid;

class CGridManager : public QObject
{
    Q_OBJECT
public:
    CGridManager();
    ~CGridManager() override;

    static CGridManager* Instance();

    // The cached layout of a file, or the default record.
    SPlot3DFileFormat getFileFormat(const QString& sFileName);
    // Takes back a grid handed out by the manager: gives back the use of its
    // storage grid.
    void disposeGrid(IGrid* pGrid);
    // Empties the three file caches.
    void clearFileCaches();

    // Cache access for the probes; the caches are used from any thread that
    // loads a grid, so each access takes the cache lock briefly.
    qint32 getCachedFileType(const QString& sFileName);
    void setCachedFileType(const QString& sFileName, qint32 nType);
    QVector<IVector3D> getCachedFileDimensions(const QString& sFileName);
    void setCachedFileDimensions(const QString& sFileName, const QVector<IVector3D>& qDimensions);
    bool hasCachedFileFormat(const QString& sFileName);
    void setCachedFileFormat(const QString& sFileName, const SPlot3DFileFormat& sFormat);

private:
    QMap<QString, qint32> m_qGridFileTypes;
    QMap<QString, QVector<IVector3D>> m_qGridFileDimensions;
    QMap<QString, SPlot3DFileFormat> m_qGridFileFormats;
    QMutex m_qCacheMutex;
};

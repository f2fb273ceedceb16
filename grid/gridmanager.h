#pragma once
// The process-wide registry of grid blocks. Items register every file block
// they show, once per time level; consumers ask for the grid of (simulation,
// item, sub id, time) and receive one registered grid, a blend of two time
// levels or a pack of several blocks, which they give back with Dispose.
//
// Each registered grid id owns the chain mask -> flipped view -> transform
// view; the flipped view is made when the block is first flipped (until
// then the transform view stands on the mask, whose points a flipped view
// that flips nothing presents as they are). The manager counts the grids it hands out per grid id, so that a
// chain whose grid id is released while a caller still holds one of its
// grids is kept until the last of them is disposed.
//
// It also holds the per-file caches that the grid file probes fill: file-type
// code, block dimensions and detected binary layout, keyed by the file name
// exactly as the probes pass it.
//
// Registration, removal, re-timing, flips and transforms belong to the GUI
// thread. Dispose may come from any thread: the hand-back bookkeeping and the
// file caches take short locks of their own.

#include "core/geometry.h"
#include "grid/plot3drecord.h"
#include "grid/simulationgrid.h"

#include <QHash>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QVector>

#include <memory>

class IGrid;
class CGridMask;
class CFlippedGrid;
class CTransformGrid;

class CGridManager : public QObject
{
    Q_OBJECT
public:
    CGridManager();
    ~CGridManager() override;

    static CGridManager* Instance();

    // Registration; each returns the new grid id (1, 3, 5, ...).
    qint64 addStructuredGrid(const qint64& nSimulationId, const qint64& nItemId, const qint64& nSubId,
                             const QString& sFileName, const qint64& nBlockIndex, const double& dTime,
                             const IVector3D& nDimensions, const IVector3D& nOrigin);
    qint64 addUnstructuredGrid(const qint64& nSimulationId, const qint64& nItemId, const qint64& nSubId,
                               const QString& sFileName, const IVector3D& nFirstKey, const IVector3D& nSecondKey,
                               const double& dTime);
    qint64 addUnstructuredGridIndexed(const qint64& nSimulationId, const qint64& nItemId, const qint64& nSubId,
                                      const QString& sFileName, const qint64& nBlockIndex,
                                      const IVector3D& nFirstKey, const IVector3D& nSecondKey, const double& dTime);

    // Look-ups; every grid returned must be given back with Dispose once.
    IGrid* getGrid(const qint64& nSimulationId, const qint64& nItemId, const qint64& nSubId, const double& dTime);
    IGrid* getGridPack(const qint64& nSimulationId, const qint64& nItemId, const double& dTime);
    STransform getItemTransform(const qint64& nSimulationId, const qint64& nItemId, const double& dTime);
    // The record of what getItemTransform gives, held; null where that is
    // the default transform of no grid.
    std::shared_ptr<const STransform> getItemTransformRecord(const qint64& nSimulationId, const qint64& nItemId,
                                                             const double& dTime);
    // The levels getGrid builds its grid from at that time, one entry per
    // block: the grid ids of the level before and after and the weight of
    // the first (one id twice where a level is taken whole). Grid ids are
    // never given again, so two times with the same levels have the same
    // points (a drawing made at one holds at the other); empty when the
    // simulation or item has none.
    SGridSelection getGridLevels(const qint64& nSimulationId, const qint64& nItemId, const qint64& nSubId,
                                 const double& dTime);
    QStringList getItemFileNames(const qint64& nSimulationId, const qint64& nItemId);
    // A count that any change of what a look-up finds (records, transforms,
    // releases) of any manager moves: what was derived from look-ups under
    // one count holds while it stays.
    static quint64 recordChanges();
    // The files of the simulation's registered grids that changed on disk
    // (size or modification time) since their points were first asked for,
    // each once: a read of the case registers those again.
    QStringList getChangedGridFiles(const qint64& nSimulationId);
    IGrid* getFlippedGrid(const qint64& nGridId);
    IGrid* getTransformedGrid(const qint64& nGridId);
    QString getGridFileName(const qint64& nGridId);
    STransform getGridTransform(const qint64& nGridId);

    // Changes.
    void setItemFlip(const qint64& nSimulationId, const qint64& nItemId, const int& nAxis);
    // Gives the transform to every registered level of the item.
    void setItemTransform(const qint64& nSimulationId, const qint64& nItemId, const STransform& qTransform);
    void removeItemGrids(const qint64& nSimulationId, const qint64& nItemId, const qint64& nSubId);
    void updateGridTimes(const qint64& nSimulationId, const QStringList& qFileNames, const QList<qint64>& qTimeCodes);
    void releaseGrid(const qint64& nGridId);
    // The transform of one grid id; nothing when it is not registered.
    void setGridTransform(const qint64& nGridId, const STransform& qTransform);
    // Reached through Dispose of a grid handed out by the manager.
    void disposeGrid(IGrid* pGrid);

    // The cached layout of a file, or the default record.
    SPlot3DFileFormat getFileFormat(const QString& sFileName);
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

    // Bookkeeping queries: registered grid ids, grids handed out and not yet
    // given back (per id, or in total), and released chains still held.
    int registeredGridCount() const { return m_qChains.size(); }
    bool isGridRegistered(const qint64& nGridId) const { return m_qChains.contains(nGridId); }
    qint64 heldGridCount(const qint64& nGridId);
    qint64 totalHeldGridCount();
    int retiredGridCount();
    int simulationRecordCount() const { return m_qSimulationIds.size(); }
    const CSimulationGrid* simulationRecord(const qint64& nSimulationId) const;

private:
    // One registered file block: its mask and the two views over it (the
    // flipped one null until the block is first flipped), and the number of
    // grids of the chain handed out and not yet disposed.
    struct SGridChain
    {
        CGridMask* m_pMask = nullptr;
        CFlippedGrid* m_pFlipped = nullptr;
        CTransformGrid* m_pTransform = nullptr;
        qint64 m_nHeld = 0;
    };

    qint64 registerGrid(CGridMask* pMask);
    qint64 addGrid(const qint64& nSimulationId, const qint64& nItemId, const qint64& nSubId, CGridMask* pMask,
                   const IVector3D& nFirstKey, const IVector3D& nSecondKey, const double& dTime);
    CSimulationGrid* findSimulation(const qint64& nSimulationId);
    IGrid* handOut(IGrid* pTop, qint64 nGridId);
    void toggleGridFlip(const qint64& nGridId, const int& nAxis);
    bool hasCommonTransform(const SGridSelection& qList);
    IGrid* buildGrid(const SGridSelection& qList, bool bThroughTransforms);
    // The grids of (simulation, item, sub id, time) and whether they share
    // one transform, as the last few look-ups of this thread found them
    // while no record or transform changed since (a view's build asks the
    // same of each of a zone's surfaces several times); null without the
    // simulation.
    struct SSelection
    {
        SGridSelection m_qList;
        // Whether the grids share one transform: found when first asked
        // (-1 until then).
        mutable signed char m_nCommon = -1;
    };
    bool commonTransform(const SSelection& sSelection);
    const SSelection* selection(const qint64& nSimulationId, const qint64& nItemId, const qint64& nSubId,
                                const double& dTime);
    static void DeleteChain(SGridChain& sChain);

    QMap<QString, qint32> m_qGridFileTypes;
    QMap<QString, QVector<IVector3D>> m_qGridFileDimensions;
    QMap<QString, SPlot3DFileFormat> m_qGridFileFormats;
    QList<qint64> m_qSimulationIds;
    QList<CSimulationGrid> m_qSimulationGrids;
    qint64 m_nNextGridId = 1;
    // Per registered grid id: the chain and its hand-out count; chains whose
    // grid id was released while still held wait in m_qRetiredChains.
    // Hashed: every look-up of every drawable's build finds its chain here.
    // Its entries are made and taken out on the thread that registers grids;
    // the counts change under m_qHoldMutex, and the views of a chain are read
    // without it, as from tables of their own before (two table entries a
    // zone less).
    QHash<qint64, SGridChain> m_qChains;
    // The chain's flipped view, or its mask while it has none (what that
    // view would pass on); null for a grid id not registered.
    IGrid* FlippedOf(qint64 nGridId) const;
    CTransformGrid* TransformOf(qint64 nGridId) const
    {
        const auto it = m_qChains.constFind(nGridId);
        return it == m_qChains.cend() ? nullptr : it->m_pTransform;
    }
    QHash<qint64, SGridChain> m_qRetiredChains;
    QMutex m_qHoldMutex;
    QMutex m_qCacheMutex;
};

#pragma once
// CStreamlineSelectable: one set of streamlines of one simulation in one
// view. It keeps the seed points in its pack ("Seed.%1" with its marker
// "Seed.%1.Junk", zone "Seed.%1.ZoneId" and cell "Seed.%1.IJK"), traces a
// line from every seed through the velocity of the view's current time, and
// owns the two drawables that show them: the lines first, the seed markers
// second. Line i belongs to the i-th listed seed.
//
// Tracing runs one job per seed on the global thread pool; the GUI thread
// waits in short slices with the event loop running, shows the lines as they
// come and, after half a second, a progress box with Cancel. An unstructured
// simulation first needs the cell locator, built once in the background and
// awaited by every reader.

#include "render/drawable/multiline.h"
#include "render/selectable/selectable.h"

#include <QFuture>

#include <atomic>
#include <functional>

class CMultiLineDrawable;
class CPointCloudDrawable;
class IGrid;
class ISimulation;
struct SCellLocator;
struct SStructuredIntegrationContext;
struct SUnstructuredIntegrationContext;
struct STraceJob;

class CStreamlineSelectable : public CObjectSelectable
{
    Q_OBJECT
public:
    CStreamlineSelectable(qint64 nMask, qint64 nSimulationId, qint64 nViewId, qint64 nItemId, bool bRegister);
    ~CStreamlineSelectable() override;

    QByteArray SaveDrawableStates() const override;
    bool LoadDrawableStates(const QByteArray& qStates, double dVersion) override;
    QByteArray EncodeItemData() const override;
    bool MatchesItemData(const QByteArray& qData) const override;
    QString GetStatusbarString() const override;
    QString GetColumnText(int nColumn) const override;
    ISelectable* Clone(qint64 nViewId, qint64 nItemId) const override;
    // The lines follow the flag; the seeds only while they are shown.
    void SetVisible(bool bVisible, bool bWithAttached) override;

    // Seeds, in list order.
    QList<int> GetSeedIds() const;
    QVector<DVector3D> GetSeedPoints() const;
    void AddSeed(const DVector3D& dPoint);
    void AddSeedInZone(const DVector3D& dPoint, qint64 nZoneId, const IVector3D& nIJK);
    void AddSeeds(const QVector<DVector3D>& qPoints);
    void MoveSeed(int nSeedId, const DVector3D& dPoint);
    void MoveSeedInZone(int nSeedId, const DVector3D& dPoint, qint64 nZoneId, const IVector3D& nIJK);
    void SetSeedCell(int nSeedId, qint64 nZoneId, const IVector3D& nIJK);
    void RemoveSeed(int nSeedId);

    // Lines.
    bool RecomputeSeedLine(int nSeedId);
    void RecomputeStreamlines();
    // After the grid or solution the lines were traced on was read again:
    // the lines are traced again from their seeds (once, from the event
    // loop), when there are lines.
    void RetraceFromSeeds();
    // A grid read again: the drawables and the lines traced on the former
    // points.
    void OnGridReread() override
    {
        Invalidate();
        RetraceFromSeeds();
    }
    // Retraces once from the event loop, when seeds and velocities still exist.
    void ScheduleRecompute();
    void SetStreamlines(const SLineList& qLines);
    void RefreshSeedDrawable();
    void ApplySeedStyle();
    void SetSeedSphereScale(double dScale);
    void SetAnimSphereScale(double dScale);
    // One line per seed, in seed order; empty when there is nothing to trace
    // or an error was reported.
    SLineList integrateSeedList(int eDirection);
    void StartLocatorBuild();

    CMultiLineDrawable* GetStreamlineDrawable() const { return m_pStreamlineDrawable; }
    CPointCloudDrawable* GetSeedDrawable() const { return m_pSeedDrawable; }
    bool IsShowSeeds() const { return m_bShowSeeds; }
    // Stores the flag; RefreshSeedDrawable applies it.
    void SetShowSeeds(bool bShow) { m_bShowSeeds = bShow; }
    double GetSeedSphereScale() const { return m_dSeedSphereScale; }
    double GetAnimSphereScale() const { return m_dAnimSphereScale; }
    // The locator after any running build has ended; null when none.
    SCellLocator* WaitForLocator();
    // Whether integrateSeedList is tracing this set now (its wait runs the
    // event loop), and whether the last trace was cancelled by the user (its
    // lines then end where the cancel found them).
    bool IsTracing() const { return m_pTraceCancel != nullptr; }
    bool WasLastTraceCancelled() const { return m_bLastTraceCancelled; }

public slots:
    void SlotSelectableDeleted(ISelectable* pSelectable);
    void SlotSelectableChanged(ISelectable* pSelectable);
    void SlotSimulationTimeChanged(qint64 nViewId, qint64 nSimulationId);

private:
    // The common end of every seed edit.
    void FinishSeedEdit();
    // The seeds' drawable takes the seed points and the show flag (no redraw).
    void SyncSeedDrawable();
    // A new seed under nId, or under the id after the last listed one when
    // nId is 0; its id.
    int AppendSeed(const DVector3D& dPoint, int nId = 0);
    // Runs the reads of the grids and values on the pool and waits for
    // their end with the events running; false when the set went meanwhile.
    using FnOffThread = std::function<bool(const std::function<void()>&)>;
    // Readies the contexts of one tracing call; false (with the message when
    // bReport) when the locator cannot be built, or when fnOffThread, which
    // takes the waits for the locator's build and the reads, answers false.
    // Without fnOffThread the GUI thread reads and waits itself.
    bool PrepareIntegrationContexts(ISimulation* pSimulation, const IVector4D& nIds, STraceJob& sJob,
                                    SStructuredIntegrationContext& sStructured,
                                    SUnstructuredIntegrationContext& sUnstructured, bool bReport,
                                    const FnOffThread& fnOffThread = FnOffThread());
    // Waits for the build; false when it threw or was refused.
    bool FinishLocatorBuild();
    // Builds the locator again when the view's time is not the one its
    // cells were located at (a moving grid), on the pool through
    // fnOffThread when given; false when fnOffThread answers false (the set
    // went meanwhile).
    bool LocateCellsAtTime(double dTime, const FnOffThread& fnOffThread = FnOffThread());
    // Whether the grid is the one the locator's cells were located on (the
    // same grid or its node arrays).
    bool IsLocatorGrid(IGrid* pGrid) const;
    void UpdateViews() const;

    CMultiLineDrawable* m_pStreamlineDrawable = nullptr;
    CPointCloudDrawable* m_pSeedDrawable = nullptr;
    bool m_bShowSeeds = true;
    double m_dSeedSphereScale = 1.0;
    double m_dAnimSphereScale = 1.0;
    SCellLocator* m_pLocator = nullptr;
    QFuture<int> m_qLocatorFuture;
    bool m_bLocatorPending = false;
    std::atomic<bool>* m_pTraceCancel = nullptr;
    std::function<void()> m_fnStopTrace;
    bool m_bLastTraceCancelled = false;
    bool m_bRetraceAfterTrace = false;
};

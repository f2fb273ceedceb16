#pragma once
// The streamline dock: edits one streamline set (CStreamlineSelectable) of
// one view. The user binds it by double-clicking the set, adds seeds by
// typing, pasting or picking them in the view, or lays them out on a
// segment, a tube, a rectangle, a grid plane of a zone or a coordinate plane
// through the model, and integrates them. The seeds and the integration
// settings live in the set's pack; the dock keeps only ids and looks the set
// up again for every operation, so a set deleted meanwhile is never reached.
//
// Large counts are confirmed first: more than 62,500 seeds in one operation
// ask, more than 250,000 are refused; more than 1,000 streamlines ask before
// they are integrated. Every question goes through the prompt layer.

#include "core/geometry.h"
#include "mainwindow/dockwidget.h"
#include "mainwindow/mimedatasupplier.h"

#include <QList>
#include <QPair>
#include <QPoint>
#include <QPointer>
#include <QVector>

class CCoordinateSurfaceSelectable;
class CCurveDrawable;
class CItem;
class CMultiLineDrawable;
class CPlaneIntersector;
class CScreenshotDialog;
class CStreamlineSelectable;
class CSurfaceSelectable;
class ISelectable;
class ISimulation;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QMimeData;
class QPointF;
class QSpinBox;
class QTimer;
class QWidget;

namespace Ui {
class CStreamlineDataDock;
}

class CStreamlineDataDock : public CDockWidget, public IMimeDataHandler, public ISelectableChangeFollower
{
    Q_OBJECT
public:
    // The projection of a view as picking reads it: the world-to-view
    // matrix (column-major), the view rectangle, the widget size in pixels
    // and the last mouse position in the widget.
    struct SViewProjection
    {
        float m_fMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        double m_dLeft = -1.0, m_dRight = 1.0, m_dTop = 1.0, m_dBottom = -1.0;
        qint64 m_nWidth = 0, m_nHeight = 0;
        QPoint m_qMouse;
        // The widget whose mouse releases pick rows; null when unknown.
        QWidget* m_pWidget = nullptr;
    };

    explicit CStreamlineDataDock(QWidget* pParent = nullptr);
    ~CStreamlineDataDock() override;

    void CloseDock() override;
    void ReceiveMouseClick(const DVector3D& dPoint) override;
    void DropMimeData(qint64 nTableId, const QMimeData* pData) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

    // The bound set, looked up again; null when none or gone.
    CStreamlineSelectable* GetBoundStreamline() const;
    qint64 GetViewId() const { return m_nViewId; }
    qint64 GetSimulationId() const { return m_nSimulationId; }
    qint64 GetSelectableId() const { return m_nSelectableId; }
    bool IsPickReceiver() const { return m_nPickState == 0; }

    // The questions guarding large operations; true when it may go on.
    bool ConfirmSeedCount(qint64 nCount);
    bool ConfirmStreamlineCount(qint64 nCount);

    // Seed table and zone searches.
    void FillSeedTable();
    bool IsPointInFlow(const DVector3D& dPoint) const;
    static qint64 ZoneSelectableMask(int nModuleId);
    qint64 GetZoneIdByIndex(int nIndex) const;
    bool ValidateSeedIJK(qint64 nZoneId, qint64& i, qint64& j, qint64& k, DVector3D& dPoint);
    bool LocatePointIJK(const DVector3D& dPoint, qint64 nZoneId, IVector3D& nIJK) const;
    void CheckLoadedSeeds();

    // Picking.
    bool ComputePickedSeedPoint(const DVector3D& dClick, DVector3D& dSeed, qint64& nZoneId);
    bool PickStreamlineAt(const QPointF& qPosition, bool bExtend, double dPixelRadius);
    void ToggleSeedRow(int nRow, bool bExtend);
    // The pixel of a world point in a projection; (-1, -1) when it has none.
    static QPointF ScreenPosition(const SViewProjection& s, const DVector3D& dPoint);

    // Refresh.
    void UpdateFromSelectable();
    void UpdateLineStyleWidgets();
    // The line-thickness field shows the bound set's thickness again (after
    // a preference changed it) without writing it back; nothing without one.
    void RefreshLineThickness();
    // The colour list: "None" (-1), then the enabled scalar variables of the
    // bound simulation; writes nothing to the streamline.
    void FillColorVariableList();

    // The drawable of the bound set; null when none.
    CMultiLineDrawable* GetBoundDrawable() const;
    // Puts back the animation of the streamlines a recording drove, the
    // timer when it ran before, and the record button.
    void RestoreRecordingState();
    // The frames of a seamless loop over the cycles of the drawables at a
    // frame skip: lcm of the cycles over gcd(skip, lcm), at least 2;
    // counts beyond 2^62 stop there.
    static qint64 SeamlessFrameCount(const QVector<CMultiLineDrawable*>& qDrawables, qint64 nSkip);

    // The preview shapes, as the tests read them.
    const QVector<DVector3D>& GetSeedCurvePoints() const;
    bool IsSeedCurveVisible() const;
    CSurfaceSelectable* GetCPSurfaceSelectable() const { return m_pCPSurfaceSelectable; }
    CCoordinateSurfaceSelectable* GetSeedingSurfaceSelectable() const { return m_pSeedingSurfaceSelectable; }
    const DVector3D& GetSeedingBoundsMin() const { return m_dSSBoundsMin; }
    const DVector3D& GetSeedingBoundsMax() const { return m_dSSBoundsMax; }

public slots:
    void SlotSelectableDoubleClicked(ISelectable* pSelectable);
    void SlotSelectableDeleted(ISelectable* pSelectable) override;
    // A batch passes at once where it can concern nothing the dock shows.
    void SlotSelectablesDeleted(qint64 nSimulationId, const QVector<ISelectable*>& qSelectables) override;
    void SlotSelectableChanged(ISelectable* pSelectable) override;
    void SlotSelectionChanged(qlonglong nViewId, qlonglong nSimulationId);
    void on_m_pSeedMethodCB_currentIndexChanged(int nIndex);
    void on_m_pCloseB_clicked();
    void switchWidget();

    // Seed table.
    void copySelectedSeeds();
    void pasteSeedsFromClipboard();
    void cutSelectedSeeds();
    void onSeedTableCellChanged(int nRow, int nColumn);
    void onSeedTableSelectionChanged();
    void on_m_pAddSeedB_clicked();
    void on_m_pRemoveSeedB_clicked();

    // Pick toggles.
    void on_m_pChoosePointsB_stateChanged(int nState);
    void on_m_pPickStreamlineB_stateChanged(int nState);

    // Segment, tube and rectangle.
    void on_m_pXStartE_editingFinished();
    void on_m_pYStartE_editingFinished();
    void on_m_pZStartE_editingFinished();
    void on_m_pXEndE_editingFinished();
    void on_m_pYEndE_editingFinished();
    void on_m_pZEndE_editingFinished();
    void on_m_pSegmentAddSeeds_clicked();
    void on_m_pTubePlaneNormalE_editingFinished();
    void on_m_pTubeCenterPointE_editingFinished();
    void on_m_pTubeRadiusE_editingFinished();
    void on_m_pTubeSubTubesE_editingFinished();
    void on_m_pSeedsPerTubeE_editingFinished();
    void on_m_pTubeAddSeedsB_clicked();
    void SlotMMinChanged(double dValue);
    void SlotMMaxChanged(double dValue);
    void SlotNMinChanged(double dValue);
    void SlotNMaxChanged(double dValue);
    void SlotValueChanged(double dValue);
    void on_m_pMDirectionStartE_2_editingFinished();
    void on_m_pMDirectionEndE_2_editingFinished();
    void on_m_pNDirectionStartE_2_editingFinished();
    void on_m_pNDirectionEndE_2_editingFinished();
    void on_m_pConstantDirE_editingFinished();
    void on_m_pRectangeAddSeedsB_clicked();

    // Computational plane.
    void on_m_pCPZoneCB_currentIndexChanged(int nIndex);
    void on_m_pCPConstantDirectionCB_currentIndexChanged(int nIndex);
    void on_m_pCPConstantValueSB_valueChanged(int nValue);
    void on_m_pCPConstantValueS_valueChanged(int nValue);
    void on_m_pCPLimitOneLowerSB_valueChanged(int nValue);
    void on_m_pCPLimitOneUpperSB_valueChanged(int nValue);
    void on_m_pCPLimitTwoLowerSB_valueChanged(int nValue);
    void on_m_pCPLimitTwoUpperSB_valueChanged(int nValue);
    void SlotOneMinLimitChanged(double dValue);
    void SlotOneMaxLimitChanged(double dValue);
    void SlotTwoMinLimitChanged(double dValue);
    void SlotTwoMaxLimitChanged(double dValue);
    void on_m_pCPAddSeedB_clicked();
    void on_m_pShowSeedingSurfaceCB_toggled(bool bChecked);

    // Coordinate surface.
    void on_m_pSSPlaneCB_currentIndexChanged(int nIndex);
    void on_m_pSSPlaneCurE_editingFinished();
    void SlotSSPlaneSliderChanged(double dValue);
    void on_m_pSSAddSeedsB_clicked();

    // Integration.
    void on_m_pIntegrateB_clicked();
    void on_m_pIntegrationDirectionCB_currentIndexChanged(int nIndex);
    void on_m_pMaxStepsSB_valueChanged(int nValue);
    void on_m_pStepsPerCellSB_valueChanged(int nValue);

    // Display.
    void on_m_pShowSeedsCB_toggled(bool bChecked);
    void on_m_pSeedSizeSB_valueChanged(double dValue);
    void on_m_pAnimSphereSizeSB_valueChanged(double dValue);
    void on_m_pLineThicknessStreamLinesE_valueChanged(double dValue);
    void on_m_pLineStyleStreamLinesCB_currentIndexChanged(int nIndex);
    void on_m_pColorVariableCB_currentIndexChanged(int nIndex);
    void on_m_pColormapB_clicked();

    // Animation.
    void on_m_pAnimDisplayTypeCB_currentIndexChanged(int nIndex);
    void on_m_pAnimDivSB_valueChanged(int nValue);
    void on_m_pAnimGapSB_valueChanged(int nValue);
    void on_m_pAnimSpeedSB_valueChanged(int nValue);
    void on_m_pAnimateCB_currentIndexChanged(int nIndex);
    void on_m_pAnimPlayB_clicked();
    void on_m_pAnimPauseB_clicked();
    void on_m_pAnimBackB_clicked();
    void on_m_pAnimForwardB_clicked();
    void on_m_pAnimRecLoopCB_toggled(bool bChecked);
    void on_m_pAnimRecordB_clicked();
    void SlotAnimTimerUpdate();

protected:
    // The projection of the bound view; false when the view is not found.
    // Tests give their own.
    virtual bool GetViewProjection(SViewProjection& s) const;

private:
    void ResetDockState();
    void ConnectEditorSignals();
    void BuildSeedTableGroup();
    void ClearForNoStreamline();
    void UpdateWindowTitle();
    void SetControlsEnabled(bool bEnabled);
    void DeletePreviewSelectables();
    void AskForClicks(bool bAsk);
    void ApplyPickBox(QCheckBox* pBox, QCheckBox* pOther);
    ISimulation* GetBoundSimulation() const;
    QList<ISelectable*> GetZoneSelectables() const;
    QVector<qint64> GetZoneSelectableIds() const;
    // The zone that holds the point and its 0-based linear cell; null when none.
    CItem* FindZoneAtPoint(CItem* pHint, qint64& nCell, const DVector3D& dPoint) const;
    void RedrawSimulation() const;
    // Rows selected in the seed table, in selection order.
    QList<int> SelectedSeedRows() const;
    void ListOffenders(QString& sText, const QStringList& qLines) const;

    // Segment, tube and rectangle pages.
    // The segment's start and end as typed.
    QVector<DVector3D> ReadSegmentEnds() const;
    void UpdateSegmentPreview();
    void UpdateTubePreview();
    void UpdateRectanglePreview();
    bool ParseTubeVector(const QString& sText, DVector3D& dVector) const;
    void SetSeedCurve(const QVector<DVector3D>& qPoints);
    void ComputeRectangleRanges();
    void SetupRectanglePage();
    void ConnectRectangleSliders();
    void UpdateRectangleLabels(int nPlane);
    void FinishRectangleEdit(bool bStart, bool bM);
    // A handle's value into its edit, then the preview; not while the dock
    // writes its own widgets.
    void CopyHandleToEdit(QLineEdit* pEdit, double d);
    void AddSeedsFromPage(const QVector<DVector3D>& qPoints);

    // Computational-plane page.
    void FillCPZoneList();
    void PrepareCPLimitControls();
    void ConfigureCPLimits(const QString& sDirection, const IVector3D& nUpper, const IVector3D& nLower);
    void ReadCPLimits();
    void ReadCPIncrements();
    void UpdateCPSurface();
    void UpdateSeedingSurfaceVisibility();
    void SetCPLimit(int nPair, bool bUpper, int nValue);
    void SetCPLimitFromHandle(QSpinBox* pBox, double d);
    // The constant index into both of its widgets, then the preview.
    void SetCPConstantValue(int v);

    // Coordinate-surface page.
    DVector3D GetSeedingPlaneNormal() const;
    void FitIntersectorToZones(CPlaneIntersector* pIntersector) const;
    bool EnsureSeedingSurfaceSelectable();
    void SetupSeedingSurfacePage();
    void ApplySeedingSurfacePlane();

    // Animation.
    static constexpr int AnimIntervalMs = 2;
    // Makes the next frame rebuild the drawable's geometry.
    static void InvalidateLines(CMultiLineDrawable* pLines);
    void RedrawView() const;
    void StopAnimTimerIfIdle();
    bool IsAnimScopeAll() const;
    CMultiLineDrawable* PrepareBoundAnimation();
    // Shows "Streaklines" for a drawable without animation type, as the
    // dock's own choice that stopping takes back.
    void ChooseStreaklines(CMultiLineDrawable* pLines);
    void ParkAnimateCombo();
    void RedrawAnimatedViews() const;
    void StepAnimation(qint64 nSign);
    // Shows the bound drawable's animation in the animation widgets.
    void ShowAnimationState(CMultiLineDrawable* pLines);
    // The frames of a recording, once the state is saved: an error text for
    // the user, empty when it ended normally, by Cancel or by a frame that
    // could not be made.
    QString RecordFrames(CScreenshotDialog& qDialog, qint64 nFrames, qint64 nSkip);

    Ui::CStreamlineDataDock* m_pUi = nullptr;
    QList<QPair<qint32, qint32>> m_qBindingKeys;
    QList<qint64> m_qBindingSelectableIds;
    ISelectable* m_pSelectable = nullptr;
    qint64 m_nViewId = -1;
    qint64 m_nSimulationId = -1;
    qint64 m_nSelectableId = -1;
    qint64 m_nTableSelectableId = -1;
    qint64 m_nPickState = -1;
    bool m_bUpdatingWidgets = false;
    // Set while the bound set takes new lines: it redraws the views once at
    // the end, so the dock's refresh on the change draws nothing itself.
    bool m_bSetRedrawsViews = false;
    CCurveDrawable* m_pSeedCurve = nullptr;
    CCoordinateSurfaceSelectable* m_pSeedingSurfaceSelectable = nullptr;
    CSurfaceSelectable* m_pCPSurfaceSelectable = nullptr;
    qint64 m_nCPSurfaceZoneId = -1;
    qint64 m_qCPIncrement[3] = {-1, -1, -1};
    IVector3D m_qCPMinIJK{1, 1, 1};
    IVector3D m_qCPMaxIJK{1, 1, 1};
    double m_dRectMMin = 0.0, m_dRectMMax = 0.0, m_dRectNMin = 0.0, m_dRectNMax = 0.0;
    double m_dRectConstMin = 0.0, m_dRectConstMax = 0.0;
    DVector3D m_dSSBoundsMin;
    DVector3D m_dSSBoundsMax;
    qint64 m_nSSSelectableId = -1;
    // Measures the zones' extents for the rectangle and coordinate-surface
    // pages; made for the bound simulation and view.
    CPlaneIntersector* m_pRangeIntersector = nullptr;
    QTimer* m_pAnimTimer = nullptr;
    qint64 m_nLastAnimateIndex = 1;
    bool m_bAnimTypeAutoSet = false;
    // What a recording changed, in recording order, and whether the timer
    // ran at its start.
    struct SRecordingState
    {
        QPointer<CMultiLineDrawable> m_pDrawable;
        bool m_bAnimated = false;
        int m_nAnimationType = 0;
    };
    QVector<SRecordingState> m_qRecordingStates;
    bool m_bRecordingTimerWasActive = false;
};

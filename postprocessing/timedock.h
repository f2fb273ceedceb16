#pragma once
// The "Time" dock: moves one view of a transient simulation through its time
// steps. It shows the play range and the current time in three units at once
// (0 time index, 1 solver time step, 2 physical time), plays and steps
// through the range by a frame skip, switches interpolation between stored
// steps and transient display, and records the range as a movie. The
// simulation converts between the units; the simulation manager keeps the
// time and the transient flag of each view. Unit, skip, interpolation and
// range are kept per (view, simulation) pair for as long as the dock lives.

#include "mainwindow/dockwidget.h"

#include <QPair>
#include <QPointer>
#include <QVector>

class QTimer;
class ISimulation;

namespace Ui {
class CTimeDock;
}

class CTimeDock : public CDockWidget
{
    Q_OBJECT
public:
    // The upper end of a range that follows the last time step.
    static constexpr double LastStep = 999999.0;

    explicit CTimeDock(QWidget* pParent = nullptr);
    ~CTimeDock() override;

    // Binds the dock to the pair; shown and enabled only while the
    // simulation has at least two time steps.
    void SetItem(qint64 nViewId, qint64 nSimulationId) override;
    void CloseDock() override {}
    bool IsItemDock() const override { return false; }

    // One time in the three units: time index, time step, physical time.
    struct STimeTriple
    {
        // Time index, time step and the physical time the user sees.
        double m_aValue[3] = {-1.0, -1.0, -1.0};
        // The simulation's own time there (the time of the views).
        double m_dTime = -1.0;
        double operator[](qint64 nUnit) const { return m_aValue[nUnit]; }
    };
    // The simulation's own time as a unit of ToTimeTriple.
    static constexpr qint64 TableTimeUnit = 3;
    // A value of the unit as a triple; the index is rounded down to a stored
    // step unless interpolation is on.
    STimeTriple ToTimeTriple(double dValue, qint64 nUnit) const;

    // Applied at full precision (the text forms parse and call these).
    void SetCurrentValue(double dValue, qint64 nUnit);
    void SetLowerValue(double dValue, qint64 nUnit);
    void SetUpperValue(double dValue, qint64 nUnit);
    // One step by the signed amount in the current unit; false when none
    // could be made.
    bool StepTime(double dStep);
    // Writes a movie of the play range in steps of the frame skip.
    void RecordMovie();

    qint64 GetViewId() const { return m_nViewId; }
    qint64 GetSimulationId() const { return m_nSimulationId; }
    qint64 GetUnit() const { return m_nUnit; }
    double GetSkip() const { return m_dSkip; }
    double GetLowerIndex() const { return m_dLowerIndex; }
    double GetUpperIndex() const { return m_dUpperIndex; }
    bool IsPlaying() const;

public slots:
    void SlotMinValueChanged(double dValue);
    void SlotMaxValueChanged(double dValue);
    void SlotCurValueChanged(double dValue);
    void SlotHandleReleased(qint64 nHandle);
    void SlotTimerUpdate();
    void SlotSimulationTransientChanged(qint64 nSimulationId);
    void on_m_pTimeCurE_editingFinished();
    void on_m_pTimeMinE_editingFinished();
    void on_m_pTimeMaxE_editingFinished();
    void on_m_pBackB_clicked();
    void on_m_pPauseB_clicked();
    void on_m_pPlayB_clicked();
    void on_m_pForwardB_clicked();
    void on_m_pInterpCB_clicked();
    void on_m_pTransientCB_clicked();
    void on_m_pRecordB_clicked();
    void on_m_pSkipCB_currentIndexChanged(int nUnit);
    void on_m_pIndexMinE_editingFinished();
    void on_m_pIndexCurE_editingFinished();
    void on_m_pIndexMaxE_editingFinished();
    void on_m_pStepMinE_editingFinished();
    void on_m_pStepCurE_editingFinished();
    void on_m_pStepMaxE_editingFinished();
    void on_m_pSkipE_textChanged(const QString& sText);

protected:
    bool eventFilter(QObject* pObject, QEvent* pEvent) override;

private:
    // A release on the Back or Forward button holds the composition that the
    // button's own repaint asks of its window until the step shows its new
    // time, so that the button and the new time are painted in one.
    void HoldComposition(QWidget* pWindow);
    void EndCompositionHold();
    ISimulation* Simulation() const;
    int KeyIndex() const;
    // The effective range ends and the current time as triples.
    STimeTriple LowerTriple() const;
    STimeTriple UpperTriple() const;
    STimeTriple CurrentTriple() const;
    void SetCurrentFromText(const QString& sText, qint64 nUnit);
    void SetLowerFromText(const QString& sText, qint64 nUnit);
    void SetUpperFromText(const QString& sText, qint64 nUnit);
    // Applies the sending edit's text to the lower end (0), the current time
    // (1) or the upper end (2) when the user changed it since the dock last
    // wrote it.
    void ApplyEditedValue(int nEnd, qint64 nUnit);
    void ShowTriple(int nColumn, const STimeTriple& sTriple);
    void FillSlider();
    void EnableTimeWidgets(bool bEnable);

    Ui::CTimeDock* m_pUi = nullptr;
    bool m_bSettingValues = false;
    QVector<QPair<qint64, qint64>> m_qBindingKeys;
    QVector<qint64> m_qUnitPerKey;
    QVector<double> m_qSkipPerKey;
    QVector<bool> m_qInterpolationPerKey;
    QVector<QPair<double, double>> m_qRangePerKey;
    qint64 m_nViewId = -1;
    qint64 m_nSimulationId = -1;
    qint64 m_nUnit = 0;
    double m_dSkip = 1.0;
    double m_dLowerIndex = 1.0;
    double m_dUpperIndex = LastStep;
    double m_dPendingTime = -1.0;
    QTimer* m_pPlayTimer = nullptr;
    QPointer<QWidget> m_pHeldWindow;
    bool m_bCompositionHeld = false;
};

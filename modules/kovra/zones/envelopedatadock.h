#pragma once
// The property dock of a chimera envelope: the index box of the envelope in
// its zone (spin boxes and range sliders), whether it acts as a kill or a
// revive region, and the items it cuts holes in (dropped from the item
// panel, deleted with the Delete key, edited in a check list, selected in
// the active view).
//
// The dock keeps ids only: per Kovra simulation the (zone, envelope) last
// double-clicked there, and the shown simulation, zone and envelope, looked
// up again at every use. Every edit is one undoable action.

#include "mainwindow/dockwidget.h"
#include "mainwindow/mimedatasupplier.h"

#include <QList>
#include <QVector>

namespace Ui {
class CEnvelopeDataDock;
}

class CRangeSlider;
class CZone;
class ISimulation;
class QSpinBox;
class QTableWidgetItem;

class CEnvelopeDataDock : public CDockWidget, public IMimeDataHandler
{
    Q_OBJECT
public:
    explicit CEnvelopeDataDock(QWidget* pParent = nullptr);
    ~CEnvelopeDataDock() override;

    // Forgets the envelope of the shown simulation and hides.
    void CloseDock() override;
    // Shows the envelope kept for the simulation (hidden or not); another
    // kind of simulation makes the dock read-only and closes it.
    void SetItem(qint64 nViewId, qint64 nSimulationId) override;
    // Zones, bodies and formations dropped from the item panel join the cut list.
    void DropMimeData(qint64 nTag, const QMimeData* pMime) override;

    qint64 GetZoneId() const { return m_nZoneId; }
    qint64 GetEnvelopeId() const { return m_nEnvelopeId; }

public slots:
    void SlotSelectableDoubleClicked(ISelectable* pSelectable);
    void SlotSelectableDeleted(ISelectable* pSelectable) override;
    // A batch passes at once where it can concern nothing the dock shows.
    void SlotSelectablesDeleted(qint64 nSimulationId, const QVector<ISelectable*>& qSelectables) override;
    void SlotDeleteCutItem(QList<QTableWidgetItem*> qItems, qlonglong nTag);
    void SlotRefreshRelativeLists();
    void SlotMouseRelease(Qt::MouseButton eButton, qlonglong nTag);
    void SlotRefreshAll() override;
    void SlotIMinChanged(double dValue);
    void SlotIMaxChanged(double dValue);
    void SlotJMinChanged(double dValue);
    void SlotJMaxChanged(double dValue);
    void SlotKMinChanged(double dValue);
    void SlotKMaxChanged(double dValue);

private slots:
    void on_m_pCloseB_clicked();
    void on_m_pISE_valueChanged(int nValue);
    void on_m_pIEE_valueChanged(int nValue);
    void on_m_pJSE_valueChanged(int nValue);
    void on_m_pJEE_valueChanged(int nValue);
    void on_m_pKSE_valueChanged(int nValue);
    void on_m_pKEE_valueChanged(int nValue);
    void on_m_pKillRegionCB_clicked(bool bChecked);
    void on_m_pReviveRegionCB_clicked(bool bChecked);
    void on_actionSelect_Items_triggered();
    void on_actionModify_Cutted_Items_triggered();

private:
    void RefreshAll();
    void Clear();
    // Ranges and values of the spin boxes and sliders from the stored box;
    // pExcept (the box being edited) keeps its own.
    void RefreshRanges(QWidget* pExcept);
    // Stores one corner value of the box (a start above the end is not taken).
    void SetRangeValue(int nAxis, bool bStart, int nValue);
    void SetUsage(int nUsage);
    // The shown zone when it still has the shown envelope.
    CZone* FindZone() const;
    ISimulation* FindSimulation() const;
    QSpinBox* RangeBox(int nAxis, bool bStart) const;
    CRangeSlider* RangeSlider(int nAxis) const;
    QString SubjectKey(qint64 nItemId) const;

    Ui::CEnvelopeDataDock* m_pUi = nullptr;
    QVector<qint64> m_qSimulationIds;
    QVector<qint64> m_qZoneIds;
    QVector<qint64> m_qEnvelopeIds;
    qint64 m_nSimulationId = -1;
    qint64 m_nZoneId = -1;
    qint64 m_nEnvelopeId = -1;
    QList<QTableWidgetItem*> m_qTableItems;
    QVector<qint64> m_qSubjectIds;
    bool m_bUpdating = false;
};

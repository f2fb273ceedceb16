#pragma once
// The property panel of forcings. It shows one forcing in full, or the
// values several forcings of one simulation share ("-Multiple-" where they
// differ): priority, overlap method, Logi and Lmax for all of them; zones,
// faces and index windows of both sides (side 0 the zone to keep, side 1 the
// zone to remove) only for a single forcing. Every change is one undo step
// of the simulation; a simulation opened for analysis is shown read-only.

#include "docks/itemdatadock.h"

#include <QVector>

class CForcing;
class CKovraSimulation;
class QAction;

namespace Ui {
class CForcingDataDock;
}

class CForcingDataDock : public CItemDataDock
{
    Q_OBJECT
public:
    // Rows of a side's index window and their bounds.
    enum Row_e { MRow = 0, NRow = 1 };
    enum Bound_e { StartBound = 0, EndBound = 1 };

    explicit CForcingDataDock(QWidget* pParent = nullptr);
    ~CForcingDataDock() override;

    // Also forgets the shown zones.
    void CloseDock() override;

    qint64 GetKeepZoneId() const { return m_nKeepZoneId; }
    qint64 GetRemoveZoneId() const { return m_nRemoveZoneId; }

    // The values the shown forcings share; see the class comment.
    qint64 GetCommonPriority() const;
    qint64 GetCommonOverlapMethod() const;
    qint64 GetCommonLogi() const;
    QString GetLmaxText() const;

    // Side operations on the single shown forcing.
    void SetRangeValue(int nSide, int nRow, int nBound, qint64 nValue);
    void SetSideFace(int nSide, qint64 nFace);
    void ApplyDisplayType(int nSide, int nDisplayType);
    void ChooseZone(int nSide);
    void ChooseColor(int nSide);

public slots:
    void SlotRefreshZones();
    void SlotMMin1Changed(double dValue);
    void SlotMMax1Changed(double dValue);
    void SlotNMin1Changed(double dValue);
    void SlotNMax1Changed(double dValue);
    void SlotMMin2Changed(double dValue);
    void SlotMMax2Changed(double dValue);
    void SlotNMin2Changed(double dValue);
    void SlotNMax2Changed(double dValue);
    void on_m_pLogiE_valueChanged(int nValue);
    void on_m_pFace1CB_currentIndexChanged(int nIndex);
    void on_m_pFace2CB_currentIndexChanged(int nIndex);
    void on_m_pMDirectionStart1E_valueChanged(int nValue);
    void on_m_pMDirectionEnd1E_valueChanged(int nValue);
    void on_m_pNDirectionStart1E_valueChanged(int nValue);
    void on_m_pNDirectionEnd1E_valueChanged(int nValue);
    void on_m_pMDirectionStart2E_valueChanged(int nValue);
    void on_m_pMDirectionEnd2E_valueChanged(int nValue);
    void on_m_pNDirectionStart2E_valueChanged(int nValue);
    void on_m_pNDirectionEnd2E_valueChanged(int nValue);
    void on_m_pCloseB_clicked();
    void on_actionChoose1_triggered();
    void on_actionChoose2_triggered();
    void on_m_pOverlapMethodCB_currentIndexChanged(int nIndex);
    void on_m_pColor1B_clicked();
    void on_m_pColor2B_clicked();
    void on_m_pSwapB_clicked();
    void on_actionOutline1_triggered();
    void on_actionOutline2_triggered();
    void on_actionWireframe1_triggered();
    void on_actionWireframe2_triggered();
    void on_actionShaded1_triggered();
    void on_actionShaded2_triggered();
    void on_actionShadedWireframe1_triggered();
    void on_actionShadedWireframe2_triggered();
    void on_m_pDisplay1B_triggered(QAction* pAction);
    void on_m_pDisplay2B_triggered(QAction* pAction);
    // Writes the priority; "-Multiple-" (several forcings that differ)
    // writes nothing.
    void on_m_pPriorityE_editingFinished();
    void on_m_pForceOverlap_clicked() {}
    // Writes Lmax only when the text was edited: an empty text removes it,
    // a text that is not a number writes nothing.
    void on_m_pLmaxE_editingFinished();

protected:
    void RefreshAll() override;
    // A deleted zone of either side refreshes the names and ranges.
    void OnSelectableDeleted(ISelectable* pSelectable) override;
    bool FollowsDeletionsOf(qint64) const override { return m_nKeepZoneId != -1 || m_nRemoveZoneId != -1; }
    // The view whose forcing selectable the display and colour edits change:
    // the main window's active view.
    virtual qint64 GetActiveViewId() const;

private:
    // How the shown forcings agree on one value.
    enum Agreement_e { Agree, Differ, Missing };
    template <typename T, typename Read>
    Agreement_e ScanCommon(T& tValue, Read fRead) const;

    CKovraSimulation* FindKovraSimulation() const;
    CForcing* FindForcing() const;
    QVector<CForcing*> FindForcings() const;
    bool IsAnalysis() const;
    void RefreshSide(int nSide);
    void ClearZoneNames();
    void SetControlsEnabled(bool bEnable, bool bAnalysis);
    void ShowPriority();

    Ui::CForcingDataDock* m_pUi = nullptr;
    qint64 m_nKeepZoneId = -1;
    qint64 m_nRemoveZoneId = -1;
};

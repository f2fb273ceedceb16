#pragma once
// The dock that edits one iso-surface: its iso variable and value (with a
// slider over the variable's range), its colour variable, transparency and
// colormap, and the items whose zones it runs through (dropped from the item
// panel, removed with the Delete key as one undoable step).

#include "docks/deriveddatadock.h"

namespace Ui {
class CISOSurfaceDataDock;
}

class CISOSurfaceSelectable;

class CISOSurfaceDataDock : public CDerivedDataDock
{
    Q_OBJECT
public:
    explicit CISOSurfaceDataDock(QWidget* pParent = nullptr);
    ~CISOSurfaceDataDock() override;

    void DropMimeData(qint64 nTableId, const QMimeData* pMime) override;
    // The iso value clamped into the iso variable's range, written back and
    // shown on the slider and the three value fields.
    void UpdateValueControls();

public slots:
    void SlotDeleteItem(QList<QTableWidgetItem*> qItems, qlonglong nTableId);
    void SlotRefreshRelativeLists();
    void SlotMouseRelease(Qt::MouseButton eButton, qlonglong nTableId);
    void SlotValueChanged(double dValue);

private slots:
    void on_m_pValueCurE_editingFinished();
    void on_m_pValueMinE_editingFinished();
    void on_m_pValueMaxE_editingFinished();
    void on_m_pVariableB_clicked();
    void on_m_pColorVariableB_clicked();
    void on_actionModify_Items_triggered() {}

protected:
    void RefreshDock() override;
    // Every update of any selectable refreshes this dock, except while it
    // shows that no iso-surface is bound (an import updates thousands).
    bool RefreshesOn(ISelectable*) const override { return !m_bShowsNone || IsoSurface(); }
    // Its rows list items: a deleted selectable of a listed item refreshes them.
    bool IsSubjectRow(ISelectable* pSelectable) const override;
    void SubjectDeleted(ISelectable*) override { SlotRefreshRelativeLists(); }

private:
    CISOSurfaceSelectable* IsoSurface() const;
    // A range end typed into its field (read-only; Return or leaving it).
    void ApplyRangeEnd(bool bMinimum);
    void ClearDisplay();

    Ui::CISOSurfaceDataDock* m_pUi;
    bool m_bRefreshing = false;
    // The last refresh found no iso-surface and cleared the dock.
    bool m_bShowsNone = false;
};

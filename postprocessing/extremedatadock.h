#pragma once
// The dock that edits one extreme point: its variable, where the minimum and
// the maximum lie (item, position, grid index, value), the markers' size,
// colours and visibility, and the selectables it searches (dropped from the
// item panel, removed with the Delete key as one undoable step). "Add Point"
// makes a new extreme point in the view, one undoable step, and the dock
// takes it up.

#include "docks/deriveddatadock.h"

namespace Ui {
class CExtremeDataDock;
}

class CExtremePointSelectable;
class QPushButton;

class CExtremeDataDock : public CDerivedDataDock
{
    Q_OBJECT
public:
    explicit CExtremeDataDock(QWidget* pParent = nullptr);
    ~CExtremeDataDock() override;

    void DropMimeData(qint64 nTableId, const QMimeData* pMime) override;
    void RefreshDock() override;
    // The variable and both result groups from the bound extreme point.
    void UpdateExtremeDisplay();

    // "background-color: <#rrggbb>; border: 1px solid gray;"
    static void SetColorButtonStyle(QPushButton* pButton, const QColor& qColor);

public slots:
    void SlotDeleteItem(QList<QTableWidgetItem*> qItems, qlonglong nTableId);
    void SlotRefreshRelativeLists();
    void SlotMouseRelease(Qt::MouseButton eButton, qlonglong nTableId);

private slots:
    void on_m_pVariableB_clicked();
    void on_m_pAddPointB_clicked();
    void on_m_pMinColorB_clicked();
    void on_m_pMaxColorB_clicked();
    void on_m_pSizeSB_valueChanged(double dValue);
    void on_m_pShowLabelCB_toggled(bool bChecked);
    void on_m_pShowMinCB_toggled(bool bChecked);
    void on_m_pShowMaxCB_toggled(bool bChecked);

protected:
    // A searched selectable that goes refreshes the results and the list only.
    void SubjectDeleted(ISelectable* pSelectable) override;

private:
    CExtremePointSelectable* ExtremePoint() const;
    void ClearDisplay();
    void SetControlsEnabled(bool bEnabled);
    void ShowExtreme(int nWhich, bool bShowIndex);
    void ChooseColor(bool bMin);
    // A marker setting on the bound point, then a redraw; nothing while
    // the dock fills itself or without a point.
    void ApplyToPoint(const std::function<void(CExtremePointSelectable*)>& fnApply);

    Ui::CExtremeDataDock* m_pUi;
};

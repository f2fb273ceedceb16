#pragma once
// Edits the colormap (table, value range, contour count) of the items
// selected in one 3-D view of one simulation, and the colour legends that
// belong to them or to the simulation. Every change is applied at once and
// the view is redrawn; OK keeps what was applied, Cancel puts back the
// colormaps and legends as they were at the last set-up. The dialog only
// borrows the selectables and legends: one that goes away while the dialog
// stays open is skipped from then on.

#include "render/colormap/colormap.h"
#include "render/viewer/annotationcolormap.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QVector>

#include <functional>

class ISelectable;
class QAbstractButton;

namespace Ui {
class CColormapDialog;
}

class CColormapDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CColormapDialog(QWidget* pParent = nullptr);
    ~CColormapDialog() override;

    // Shows the record: its table as if it had been chosen and its range in
    // force in the two fields. Setup shows the selection's own afterwards.
    void SetColormap(const SColormap& sColormap);
    // Fills the dialog from the selection of the view and simulation; with
    // bDeselect the selected items are deselected while the dialog is open.
    // Nothing happens for a simulation that is not open.
    void Setup(qint64 nViewId, qint64 nSimulationId, bool bDeselect);
    void ShowLegendTab();
    // Makes the selectable the only selected one of its view and simulation
    // and runs the dialog over it, modal, through the prompt layer.
    static void EditSelectable(qint64 nViewId, qint64 nSimulationId, ISelectable* pSelectable);

    // The selectables and legends the dialog edits (those still alive).
    QList<ISelectable*> GetSelectables() const;
    QList<CAnnotationColormap*> GetLegends() const;
    double GetGlobalMin() const { return m_dGlobalMin; }
    double GetGlobalMax() const { return m_dGlobalMax; }
    const SColormap& GetColormap() const { return m_colormap; }

public slots:
    void SlotMinValueChanged(double dValue);
    void SlotMaxValueChanged(double dValue);
    void on_m_pColormapCB_currentIndexChanged(int nIndex);
    void on_m_pOKB_clicked();
    void on_m_pCancelB_clicked();
    void on_m_pRangeCB_activated(int nIndex);
    void on_m_pMaxE_editingFinished();
    void on_m_pMinE_editingFinished();
    void on_m_pContourAmountE_valueChanged(int nValue);
    void on_m_pTitleE_textChanged(const QString& sText);
    void on_m_pTitleColorB_clicked();
    void on_m_pTitleFontB_clicked();
    void on_m_pTitleVisibleB_clicked();
    void on_m_pSubTitleE_textChanged(const QString& sText);
    void on_m_pSubTitleColorB_clicked();
    void on_m_pSubTitleFontB_clicked();
    void on_m_pSubTitleVisibleB_clicked();
    void on_m_pLabelE_valueChanged(int nValue);
    void on_m_pLabelColorB_clicked();
    void on_m_pLabelFontB_clicked();
    void on_m_pLabelVisibleB_clicked();
    void on_m_pNumericalFormatCB_currentIndexChanged(int nIndex);
    void on_m_pFloatingPointE_valueChanged(int nValue);
    void on_m_pColorbarWidthE_valueChanged(int nValue);
    void on_m_pColorbarHeightE_valueChanged(int nValue);
    void on_m_pBackgroundCB_currentIndexChanged(int nIndex);
    void on_m_pBackgroundColorB_clicked();
    void on_m_pShowLegendCB_clicked(bool bChecked);

private:
    void ApplyRange(double dMin, double dMax);
    void ApplySliderRange();
    void FillLegendPage();
    // Calls fn on every legend that still exists, in list order, on a copy
    // of the list.
    void ForEachLegend(const std::function<void(CAnnotationColormap*)>& fn);
    // The legend the page shows: the first one while it exists, else the
    // first that still does; null when none is left.
    CAnnotationColormap* CurrentLegend() const;
    bool IsLegendAlive(int nIndex) const;
    void Redraw() const;
    void ShowPreview();
    // The colour and font pickers of the legend page: the first legend's
    // value preselected, the answer written into every legend.
    void PickColor(QColor CAnnotationColormap::*pColor);
    void PickFont(QFont CAnnotationColormap::*pFont);
    void ToggleVisible(bool CAnnotationColormap::*pVisible, QAbstractButton* pButton);
    // Writes a value into every legend, then lays each out again when asked
    // and redraws; nothing while the dialog fills its widgets.
    void SetOnLegends(const std::function<void(CAnnotationColormap*)>& fn, bool bLayout);
    void ForgetSelectable(ISelectable* pSelectable);

    Ui::CColormapDialog* m_pUi = nullptr;
    qint64 m_nViewId = -1;
    qint64 m_nSimulationId = -1;
    bool m_bUpdating = false;
    SColormap m_colormap;
    double m_dGlobalMin = 0.0;
    double m_dGlobalMax = 0.0;
    double m_dSelectionMin = 0.0;
    double m_dSelectionMax = 0.0;
    // The selected selectables edited, each at its place in the list; one
    // unregistered meanwhile is null in the list and out of the hash.
    QVector<ISelectable*> m_qSelectables;
    QHash<ISelectable*, int> m_qSelectableAt;
    CAnnotationColormap* m_pCurrentLegend = nullptr;
    QList<CAnnotationColormap*> m_qLegends;
    // Per legend, the drawable that embeds it; -1 for the simulation's view
    // legend. A legend is used only while its owner still holds it.
    QVector<qint64> m_qLegendOwners;
    QList<CAnnotationColormap> m_qSavedLegends;
};

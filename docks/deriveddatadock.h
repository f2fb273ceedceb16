#pragma once
// The common part of the docks that edit one derived selectable of a view
// (grid surfaces, coordinate surfaces, iso-surfaces, extreme points).
//
// Binding: the dock holds the ids of the selectable it shows, never a
// pointer, and looks it up again at every use; a selectable that has gone
// leaves the dock unbound. For every (view, simulation) pair it keeps the
// selectable last taken up there, so that switching back to that view and
// simulation shows it again; closing forgets the current pair only.
//
// Subjects: docks with a list of subjects (the items a surface cuts, the
// zones an iso-surface runs through, the selectables an extreme point
// searches) keep one row id per table row, take subjects dropped from the
// item panel of their own simulation and remove the rows deleted with the
// Delete key as one undoable action.
//
// Transparency: a dragged transparency slider is held back and applied once
// on release; typed values and clicks apply at once.

#include "mainwindow/dockwidget.h"
#include "mainwindow/mimedatasupplier.h"

#include <QIcon>
#include <QPair>
#include <QString>
#include <QVector>

#include <functional>

class CTableWidget;
class ISelectable;
class ISimulation;
class QAbstractButton;
class QDoubleSpinBox;
class QLineEdit;
class QMimeData;
class QSlider;
class QSpinBox;
class QTableWidgetItem;
struct SItemPanelDrag;

class CDerivedDataDock : public CDockWidget, public IMimeDataHandler, public ISelectableChangeFollower
{
    Q_OBJECT
public:
    // nDockKind: the "BaseDataDockMask" of the selectables this dock edits.
    CDerivedDataDock(qint64 nDockKind, QWidget* pParent);
    ~CDerivedDataDock() override;

    // Rebinds to the selectable kept for the pair (or none) and refreshes;
    // a simulation that is not open closes the dock.
    void SetItem(qint64 nViewId, qint64 nSimulationId) override;
    // Forgets the current pair and hides the dock.
    void CloseDock() override;

    qint64 GetViewId() const { return m_nViewId; }
    qint64 GetSimulationId() const { return m_nSimulationId; }
    qint64 GetSelectableId() const { return m_nSelectableId; }
    // The bound selectable looked up again; null when unbound or gone.
    ISelectable* GetBoundSelectable() const;
    // The simulation of the binding; null when it is not open.
    ISimulation* GetBoundSimulation() const;
    // How many (view, simulation) pairs keep a selectable.
    int GetBindingCount() const { return m_qBindingKeys.size(); }

public slots:
    void SlotSelectableDoubleClicked(ISelectable* pSelectable);
    void SlotSelectableDeleted(ISelectable* pSelectable) override;
    // A batch of a simulation the dock binds nothing of passes at once
    // while it lists no subject rows.
    void SlotSelectablesDeleted(qint64 nSimulationId, const QVector<ISelectable*>& qSelectables) override;
    void SlotSelectableChanged(ISelectable* pSelectable) override;
    // The slider's value change: copied to the spin box; held back while
    // the handle is dragged, else applied at once.
    void SlotTransparencyChanged(int nValue);
    void SlotTransparencySliderReleased();

protected:
    // Fills the widgets from the bound selectable, or empties and disables
    // them when there is none.
    virtual void RefreshDock() = 0;
    // A selectable listed as a subject went away.
    virtual bool IsSubjectRow(ISelectable* pSelectable) const;
    virtual void SubjectDeleted(ISelectable* pSelectable) { Q_UNUSED(pSelectable); }
    // The bound selectable went away; the binding is already cleared.
    virtual void BoundSelectableDeleted();
    // Whether an update of this selectable refreshes the dock; the bound one by default.
    virtual bool RefreshesOn(ISelectable* pSelectable) const;
    // A double-click took the selectable up; bChanged when the binding moved.
    virtual void TakenUp(bool bChanged) { Q_UNUSED(bChanged); }

    void Bind(qint64 nViewId, qint64 nSimulationId, qint64 nSelectableId);
    // The selectable manager's lookup, except that a selectable being
    // deleted right now counts as gone.
    ISelectable* FindSelectable(qint64 nViewId, qint64 nSimulationId, qint64 nSelectableId) const;
    // The redraw of the dock's own view after a display change.
    void RedrawView() const;

    // Transparency t in percent of the first drawable's opacity a:
    // floor(100 (1 - a) + 0.5); 0 without drawables.
    static int TransparencyOf(ISelectable* pSelectable);
    // The controls most of the docks have, each null where a dock has none:
    // transparency slider and box, colormap and close buttons, line
    // thickness and contour count (display settings, no undo).
    void ConnectCommonWidgets(QSlider* pTransparencySlider, QSpinBox* pTransparencySpinBox,
                              QAbstractButton* pColormapButton, QAbstractButton* pCloseButton,
                              QDoubleSpinBox* pLineThickness, QSpinBox* pContours);
    // Shows t on the transparency slider and, without its signals, on the box.
    void ShowTransparency(int nTransparency);
    // The first drawable's colormap as an 18 x 18 icon of the button.
    static void ShowColormapIcon(QAbstractButton* pButton, ISelectable* pSelectable);
    // Makes the bound selectable the only selected one and runs the colormap
    // dialog for its view and simulation; then refreshes and redraws.
    void RunColormapDialog();

    // One row of a subject list.
    struct SSubjectRow
    {
        qint64 m_nId = -1;
        QString m_sText;
        QIcon m_qIcon;
    };
    // Replaces the table's rows; the row ids follow m_qRowItems.
    void FillSubjectRows(CTableWidget* pTable, const QVector<SSubjectRow>& qRows, bool bApplyFont);
    void ClearSubjectRows(CTableWidget* pTable);
    // The row id of each given table item, once each, in the given order;
    // items of no row are skipped.
    QVector<qint64> RowIdsOf(const QList<QTableWidgetItem*>& qItems) const;
    // The number of a field; false for empty or unreadable text.
    static bool ReadEditNumber(const QLineEdit* pEdit, double& dValue);
    // Number texts of the docks: 'g' with 6 significant digits.
    static QString NumberText(double dValue) { return QString::number(dValue, 'g', 6); }
    // A scalar variable of the bound simulation chosen in the variable
    // dialog: its id, -1 for none, -2 when the dialog was cancelled.
    qint64 ChooseScalarVariable() const;
    // The icon the simulation's module gives a type mask; none without module.
    QIcon TypeIcon(qint64 nMask) const;
    // "%1 %2" of a selectable's first two column texts.
    static QString SubjectText(ISelectable* pSelectable);
    // A drop of the item panel for the bound simulation: false (and nothing
    // read) when unbound, for foreign or malformed data, another simulation
    // or an empty list.
    bool ReadSubjectDrop(const QMimeData* pMime, SItemPanelDrag& sDrag) const;
    // Deleting rows: clears the table's selection, then runs fnRemove with
    // the rows' ids inside one undoable action of the bound selectable's
    // simulation. False when unbound.
    bool RemoveSubjectRows(CTableWidget* pTable, const QList<QTableWidgetItem*>& qItems,
                           const std::function<void(ISelectable*, const QVector<qint64>&)>& fnRemove);

    const qint64 m_nDockKind;
    QVector<QPair<int, int>> m_qBindingKeys;
    QVector<qint64> m_qBindingSelectableIds;
    qint64 m_nViewId = -1;
    qint64 m_nSimulationId = -1;
    qint64 m_nSelectableId = -1;
    QList<QTableWidgetItem*> m_qRowItems;
    QList<qint64> m_qRowSubjectIds;
    bool m_bUpdatingWidgets = false;
    // Set while the dock writes a value the user typed or dragged: the
    // selectable's echo of that write does not refresh the dock, which
    // would put the value back into the range shown.
    bool m_bWritingValue = false;
    qint64 m_nPendingTransparency = 0;
    bool m_bTransparencyPending = false;
    QSlider* m_pTransparencySlider = nullptr;
    QSpinBox* m_pTransparencySpinBox = nullptr;
    // Double-clicks are taken only while the dock is editable.
    bool m_bBindOnlyWhenEditable = false;

private:
    // The selectable whose deletion is being answered.
    ISelectable* m_pDeleting = nullptr;
    int FindKey(qint64 nViewId, qint64 nSimulationId) const;
};

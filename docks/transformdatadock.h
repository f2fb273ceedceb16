#pragma once
// What the translate, rotate, scale and mirror docks share: the selection
// handed in by the main window (selectables are dropped as the selectable
// manager reports them deleted, so a deleted one is never touched), the
// preview through the selectables' mirror copies, the transform applied to
// the owning items as one undo step, and the inputs kept in the dock value
// store between openings.
#include "mainwindow/dockwidget.h"

#include <QByteArray>
#include <QVector>

class ISelectable;
class ISimulation;
struct STransform;

class CTransformDataDock : public CDockWidget
{
    Q_OBJECT
public:
    // bUsesPicks: the dock asks for picked points, and gives picking up
    // when it closes.
    explicit CTransformDataDock(QWidget* pParent = nullptr, bool bUsesPicks = true);
    ~CTransformDataDock() override;

    // The transform docks act on a selection, not on one item.
    bool IsItemDock() const override { return false; }
    // Ends the preview, forgets the selection, gives picking up, keeps the
    // inputs and hides; nothing when the dock is not shown.
    void CloseDock() override;
    // A change of the active simulation closes the dock, whatever the ids.
    void SetItem(qint64 nViewId, qint64 nSimulationId) override;

    const QVector<ISelectable*>& GetSelectables() const { return m_qSelectables; }

public slots:
    // Drops the first listed entry equal to the pointer; the pointer itself
    // is never used.
    void SlotSelectableDeleted(ISelectable* pSelectable) override;

protected slots:
    void on_m_pCancelB_clicked();

protected:
    // The dock's own preview of its current inputs, on or off.
    virtual void ShowPreview(bool bShow) = 0;
    // Keeps the inputs in the dock value store for the next opening.
    virtual void SaveInputs() = 0;

    void SetSelectableList(const QVector<ISelectable*>& qSelectables) { m_qSelectables = qSelectables; }
    void ClearSelectableList() { m_qSelectables.clear(); }

    // Draws every listed selectable a second time under the transform while
    // bShow is set (the transform is handed over either way), then redraws
    // the views of the first selectable's simulation. Nothing for an empty
    // list.
    void ShowTransformPreview(const STransform& sTransform, bool bShow);
    // The simulation of the first listed selectable; null when there is none.
    ISimulation* FindListSimulation() const;
    // Applies the transform after each owning item's current one, as one
    // undo step, under the wait cursor. False when no simulation is found.
    bool ApplyTransformToItems(const STransform& sTransform);

    // Writes a number as the docks show them: general format, the given
    // number of significant digits.
    static QString NumberText(double dValue, int nDigits);

private:
    QVector<ISelectable*> m_qSelectables; // not owned
    bool m_bUsesPicks;
};

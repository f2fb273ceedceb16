#pragma once
// A modal chooser of a subset: the selectables of a simulation in one view,
// grouped by type under rows that count their ticks, or a plain list of
// texts. Rows are ticked (checkable mode) or selected (otherwise). The opener
// fills it once, runs it through the prompt layer and, after Accepted, reads
// the ids of the picked rows from m_qCheckedIdList: selectable ids, or the
// row indexes of a text list. The dialog changes nothing outside itself.
// Its window geometry and column widths carry over to the next one.

#include <QDialog>
#include <QStringList>
#include <QVector>

class CPlaneIntersector;
class ISelectable;
class QTreeWidgetItem;

namespace Ui {
class CCheckList;
}

class CCheckList : public QDialog
{
    Q_OBJECT
public:
    explicit CCheckList(QWidget* pParent = nullptr);
    ~CCheckList() override;

    // One group per mask, in the given order, of the selectables the
    // selectable manager lists for (view, simulation, mask).
    void SetupBySelectableMask(bool bCheckable, qint64 nSimulationId, qint64 nViewId, const QString& sHeadline,
                               const QVector<qint64>& qMasks, const QVector<qint64>& qCheckedIds,
                               const QVector<qint64>& qDisabledIds);
    // One group per distinct mask of the given selectables, masks ascending;
    // a selectable appears under every group whose mask holds all its bits.
    void SetupByItemList(bool bCheckable, qint64 nSimulationId, qint64 nViewId, const QString& sHeadline,
                         const QVector<ISelectable*>& qSelectables, const QVector<qint64>& qCheckedIds,
                         const QVector<qint64>& qDisabledIds);
    // The selectables whose base mask lies within each mask, gathered in
    // mask order, then grouped as SetupByItemList does.
    void SetupByBaseMask(bool bCheckable, qint64 nSimulationId, qint64 nViewId, const QString& sHeadline,
                         const QVector<qint64>& qMasks, const QVector<qint64>& qCheckedIds,
                         const QVector<qint64>& qDisabledIds);
    // The items a coordinate surface cuts: every creatable kind of the
    // surface's module, the selectables that can be cut, the ones the
    // surface's intersector holds ticked.
    void SetupForCoordinateSurface(const ISelectable* pSurface, const CPlaneIntersector& qIntersector);
    // One row per text; a row without an initial state starts ticked.
    void SetupByTextList(bool bCheckable, const QStringList& qTexts, const QVector<bool>& qStates,
                         const QString& sHeadline);

    // The ids of the picked rows, filled by OK.
    QVector<qint64> m_qCheckedIdList;

private slots:
    void on_m_pFilterE_textChanged(const QString& sText);
    void on_m_pOKB_clicked();
    void on_m_pCancelB_clicked();
    void on_m_pTreeWidget_itemChanged(QTreeWidgetItem* pItem, int nColumn);
    void on_m_pCheckB_clicked();
    void on_m_pUncheckB_clicked();

private:
    void BeginFill(bool bCheckable, const QString& sHeadline);
    void AddGroup(qint64 nMask, QList<ISelectable*> qSelectables, const QVector<qint64>& qCheckedIds,
                  const QVector<qint64>& qDisabledIds);
    void SetSelectedRowsChecked(bool bChecked);
    void UpdateGroupItem(qint64 nMask);

    Ui::CCheckList* m_pUi = nullptr;
    qint64 m_nSimulationId = -1;
    qint64 m_nViewId = -1;
    QVector<qint64> m_qItemIdList;
    QVector<QTreeWidgetItem*> m_qItemList;
    QVector<qint64> m_qGroupKeyList;
    QVector<QTreeWidgetItem*> m_qGroupItemList;
    bool m_bCheckable = true;
    bool m_bUpdating = false;
};

#pragma once
// Resolves the grid issues of a simulation's items after it was read: a grid
// file or block that cannot be found, or a block whose dimensions no longer
// match the item. The items with an issue are grouped by grid file and shown
// one file at a time (missing files before mismatches, files in the order of
// their first item); the user updates the dimensions from the file, points
// the items to another grid file, discards them, or keeps them without a grid
// display. The dialog accepts itself once no item has an issue left. It keeps
// the simulation's id only and looks it up at every use.

#include "core/geometry.h"

#include <QDialog>
#include <QHash>
#include <QStringList>
#include <QVector>

class CItem;
class QLabel;

namespace Ui {
class CIssuesDialog;
}

class CIssuesDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CIssuesDialog(QWidget* pParent = nullptr);
    ~CIssuesDialog() override;

    void SetSimulation(qint64 nSimulationId);
    void ShowDiscardDisplayButton();
    // The distinct grid files of the items with the issue (-1: any), in the
    // order of their first item.
    QStringList CollectIssues(int nIssue) const;
    QVector<qint64> CollectIssueItems(const QString& sFile, int nIssue) const;
    void Refresh();
    void ShowItemDetails();
    void ShowItemTable();

    // What the opener of a freshly read simulation does: shows the dialog
    // until no issue is left (a window closed by the user opens again), with
    // the display button for the solvers that can do without grids. Returns
    // false when issues remain because no dialog could be shown.
    static bool ResolveIssues(qint64 nSimulationId, bool bOfferDiscardDisplay);

    QVector<qint64> m_qItemIdList;

private slots:
    void on_m_pDetailsCB_clicked(bool bChecked);
    void on_m_pUpdateDimensionsB_clicked();
    void on_m_pBrowseB_clicked();
    void on_m_pDiscardB_clicked();
    void on_m_pDecideB_clicked();
    void on_m_pDiscardDisplayB_clicked();

private:
    // The items with the issue (-1: any) by their grid file, in one walk of
    // the items: the files in the order of their first item into qFiles,
    // each file's ids in item order.
    QHash<QString, QVector<qint64>> CollectIssueItemsByFile(int nIssue, QStringList& qFiles) const;
    CItem* FindItem(qint64 nId) const;
    QString DimensionText(const CItem* pItem, const IVector3D& nDimensions) const;

    Ui::CIssuesDialog* m_pUi = nullptr;
    qint64 m_nSimulationId = -1;
    QString m_sFileName;
    bool m_bDecideEach = false;
    // The items' table is filled when the details are shown: a case moved
    // from its grids lists tens of thousands of items, a row each.
    bool m_bTableLeft = false;
    QLabel* m_pMissingT = nullptr; // every grid not found, with its file
};

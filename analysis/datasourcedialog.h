#pragma once
// Picks an ordered list of column ids (a selection set) from a flat list of
// candidates. The position of a pick gives its role ("X", "Y" ...), shown
// beside the picked name; the number of picks is kept between a smallest and
// a largest count (-1: no limit). The list can be filtered by text and the
// last pick undone. Several sets are walked one after the other by OK.
// The opener reads GetSelections after an Accepted run.

#include <QDialog>
#include <QIcon>
#include <QList>
#include <QStringList>

class QTreeWidgetItem;

namespace Ui {
class CDataSourceDialog;
}

class CDataSourceDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CDataSourceDialog(QWidget* pParent = nullptr);
    ~CDataSourceDialog() override;

    void SetTitle(const QString& sTitle);
    void SetSources(const QList<qint64>& qIds, const QStringList& qNames, const QList<QIcon>& qIcons,
                    const QStringList& qRoleNames, int nMinCount, int nMaxCount, const QList<qint64>& qSelection);
    // Trailing ids that are no candidates are dropped.
    void SetSelection(const QList<qint64>& qIds, int nSet);
    void SetSelectionSetCount(int nCount);
    QList<QList<qint64>> GetSelections() const { return m_Selections; }

private slots:
    void on_m_pDataTree_itemChanged(QTreeWidgetItem* pNode, int nColumn);
    void on_m_pUndoB_clicked();
    void on_m_pCancelB_clicked();
    void on_m_pOKB_clicked();
    void on_m_pFilterE_textChanged(const QString& sText);

private:
    void RebuildList();
    void UpdateCheckStates();
    void ApplyCheckState(QTreeWidgetItem* pNode, Qt::CheckState eState);
    void SetCurrentSet(qint64 nSet);
    bool MatchesFilter(const QTreeWidgetItem* pNode) const;
    QString RoleName(int nPosition) const;

    Ui::CDataSourceDialog* m_pUi = nullptr;
    bool m_bUpdating = false;
    QString m_sTitle;
    qint64 m_nCurrentSet = 0;
    QList<qint64> m_CandidateIds;
    QStringList m_CandidateNames;
    QList<QIcon> m_CandidateIcons;
    QList<QList<qint64>> m_Selections;
    QStringList m_RoleNames;
    qint64 m_nMinCount = 1;
    qint64 m_nMaxCount = -1;
    QList<QTreeWidgetItem*> m_Nodes;
    QList<qint64> m_NodeIds;
};

#pragma once
// The chooser of an output, table or log entry's parameters per scope: a
// tree of check boxes with the scope categories first, then the blocks or
// the boundary conditions of each block where the category has them, then
// the parameters of the category with their descriptions. The entry's
// present parameters start ticked; OK hands back the ticked ones with their
// scope triples. The dialog changes nothing in the simulation.

#include "core/geometry.h"

#include <QDialog>
#include <QStringList>
#include <QVector>

class QTreeWidgetItem;
class Ui_CTirsaScopeDialog;

class CTirsaScopeDialog : public QDialog
{
    Q_OBJECT
public:
    // Entry kinds of the solver settings.
    static constexpr int OutputKind = 1;
    static constexpr int LogKind = 3;
    static constexpr int TableKind = 5;

    explicit CTirsaScopeDialog(QWidget* pParent = nullptr);
    ~CTirsaScopeDialog() override;

    // Builds the tree for the entry at nIndex of the kind in the simulation;
    // nothing for a simulation that is not an open Tirsa simulation.
    void Fill(qint64 nSimulationId, int nIndex, int nKind);

    // The ticked parameters, from the last leaf of the tree to the first,
    // and their scopes; filled by OK.
    const QStringList& GetSelectedParameters() const { return m_qSelectedParameters; }
    const QVector<IVector3D>& GetSelectedScopes() const { return m_qSelectedScopes; }

    // The parameter leaves in the order they were made, with their scopes.
    const QVector<QTreeWidgetItem*>& GetEntryItems() const { return m_qEntryItems; }
    const QVector<IVector3D>& GetEntryScopes() const { return m_qEntryScopes; }

    // Sets the state of the item and of everything below it.
    void SetCheckStateRecursive(QTreeWidgetItem* pItem, Qt::CheckState eState);
    // Gives a group the common state of its children, partly checked when
    // they differ; children first. A leaf keeps its state.
    void UpdateCheckStateFromChildren(QTreeWidgetItem* pItem);

public slots:
    void on_m_pDataTree_itemClicked(QTreeWidgetItem* pItem, int nColumn);
    void on_m_pFilterE_textChanged(const QString& sText);
    void on_m_pCheckB_clicked();
    void on_m_pUncheckB_clicked();
    void on_m_pOKB_clicked();
    void on_m_pCancelB_clicked();

private:
    QTreeWidgetItem* NewGroupItem(const QString& sText) const;
    // One leaf per keyword under the parent, ticked when among qStored.
    void AddParameterItems(QTreeWidgetItem* pParent, const QStringList& qKeywords, const QStringList& qTexts,
                           const QStringList& qStored, const IVector3D& nScope);
    void SetSelectedCheckState(Qt::CheckState eState);
    // Shows the item when it or one of its descendants matches; true then.
    bool ApplyFilter(QTreeWidgetItem* pItem, const QString& sText);

    Ui_CTirsaScopeDialog* m_pUi;
    bool m_bUpdating = false;
    QVector<QTreeWidgetItem*> m_qEntryItems;
    QVector<IVector3D> m_qEntryScopes;
    QStringList m_qSelectedParameters;
    QVector<IVector3D> m_qSelectedScopes;
};

#pragma once
// The chooser of an output, table or log file's parameters per scope, for
// the unstructured solvers: a tree of check boxes with the scope categories
// first, then the blocks or the boundary conditions of each block where the
// category has them, then the parameters of the category with their
// descriptions. The file's present parameters start ticked; OK hands back
// the ticked ones with their scope triples. The dialog changes nothing in
// the simulation.

#include "core/geometry.h"

#include <QDialog>
#include <QStringList>
#include <QVector>

class QIcon;
class QTreeWidgetItem;
class Ui_CUnsScopeDialog;

// The parameter vocabulary of one solver: its scope categories with their
// names in the scope tree and in the parameters tables (from category 2 on;
// blocks and boundary conditions are named by the simulation), their icons,
// and the help file's plot and log keyword lists with their descriptions.
struct SUnsParameterVocabulary
{
    SUnsParameterVocabulary(int nCount, const QStringList& qCategories, const QStringList& qScopes,
                            QIcon (*fnCategoryIcon)(int), QStringList& (*fnPlotK)(int), QStringList& (*fnPlotT)(int),
                            QStringList& (*fnLogK)(int), QStringList& (*fnLogT)(int));

    int nCategoryCount = 0;
    QStringList qCategoryTexts;
    QStringList qScopeTexts;
    QIcon (*fnIcon)(int nCategory) = nullptr;
    QStringList& (*fnPlotKeywords)(int nCategory) = nullptr;
    QStringList& (*fnPlotTexts)(int nCategory) = nullptr;
    QStringList& (*fnLogKeywords)(int nCategory) = nullptr;
    QStringList& (*fnLogTexts)(int nCategory) = nullptr;

    // The log lists for log files, the plot lists for the others.
    QStringList GetKeywords(bool bLog, int nCategory) const;
    QStringList GetTexts(bool bLog, int nCategory) const;
    QIcon GetIcon(int nCategory) const;
};

class CUnsScopeDialog : public QDialog
{
    Q_OBJECT
public:
    // File kinds, as the ids of their parameters tables.
    static constexpr int OutputKind = 1;
    static constexpr int LogKind = 3;
    static constexpr int TableKind = 5;

    ~CUnsScopeDialog() override;

    // Builds the tree for the file at nIndex of the kind in the simulation;
    // nothing for a simulation that is not an open simulation of the module.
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

protected:
    // sObjectName names the dialog (and its form); the vocabulary is the
    // module's and outlives the dialog.
    CUnsScopeDialog(const QString& sObjectName, qint64 nModuleId, const SUnsParameterVocabulary& sVocabulary,
                    QWidget* pParent);

private:
    QTreeWidgetItem* NewGroupItem(const QString& sText) const;
    // One leaf per keyword under the parent, ticked when among qStored.
    void AddParameterItems(QTreeWidgetItem* pParent, const QStringList& qKeywords, const QStringList& qTexts,
                           const QStringList& qStored, const IVector3D& nScope);
    void SetSelectedCheckState(Qt::CheckState eState);
    // Shows the item when it or one of its descendants matches; true then.
    bool ApplyFilter(QTreeWidgetItem* pItem, const QString& sText);

    Ui_CUnsScopeDialog* m_pUi;
    qint64 m_nModuleId;
    const SUnsParameterVocabulary& m_sVocabulary;
    bool m_bUpdating = false;
    QVector<QTreeWidgetItem*> m_qEntryItems;
    QVector<IVector3D> m_qEntryScopes;
    QStringList m_qSelectedParameters;
    QVector<IVector3D> m_qSelectedScopes;
};

#pragma once
// The table item: one block of rows per data source, one row per sample of
// the source's filter, and as many value columns as the longest column list
// of the sources (entry c of a source's first column list is the variable of
// its column c; 999999 is no variable). Column titles come from the item's
// "Column<c>" rows when set, else from the first source that names a variable
// there. The item also holds the display rows its widgets read (colours,
// font, number format and digits, auto-scroll). The work table and the
// integration tables derive from it.

#include "analysis/analyzeitem.h"

class CTableItem : public CAnalyzeItem
{
    Q_OBJECT
public:
    static constexpr int MaxColumnCount = 50;

    // With bRegister the item registers itself and gets a new id.
    explicit CTableItem(bool bRegister, int nType = 0);
    ~CTableItem() override;

    void CreateProperties() override;
    CAnalyzeItemWidget* GetWidget(int nIndex) override;
    QPair<int, int> GetColumnCountRange() const override;
    bool IsChart() const override;
    bool UsesPlottableColumnsOnly() const override;
    void OnDataSourcesChanged() override;
    bool CreateDataSourceProperties(CDataSource& qSource) override;

    // The number of value columns.
    qint64 GetColumnCount() const;
    QString GetColumnTitle(qint64 nColumn) const;
    // The column rows of the item and its sources follow the column lists,
    // and the widgets set their headers again.
    void UpdateColumnProperties();

protected:
    // The name of entry nColumn of the source's first column list; empty
    // when the entry is missing or 999999, or the filter is gone.
    static QString SourceColumnName(const CDataSource& qSource, qint64 nColumn);
    void SelectData(int nIndex) override;
    void UnifyData(int nIndex) override;
};

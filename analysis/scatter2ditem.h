#pragma once
// The scatter item ("Custom 2D"): for each data source, one column of the
// source's filter against a second one, drawn as a cloud of points by a
// scatter chart in the item's widgets. The item holds the chart's settings
// (labels, both axes, theme, selection colour) as property rows and, per data
// source, the two chosen columns and the marker size. "SelectData" picks a
// source's columns in the column dialog; "UnifyData" gives them to every
// source on a filter of the same kind and simulation.

#include "analysis/analyzeitem.h"

class CScatter2DItem : public CAnalyzeItem
{
    Q_OBJECT
public:
    // With bRegister the item registers itself and gets a new id.
    explicit CScatter2DItem(bool bRegister);
    ~CScatter2DItem() override;

    void CreateProperties() override;
    CAnalyzeItemWidget* GetWidget(int nIndex) override;
    void ShowContextMenu() override;
    QStringList GetColumnRoleNames() const override;
    QPair<int, int> GetColumnCountRange() const override;
    void OnDataSourcesChanged() override;
    bool CreateDataSourceProperties(CDataSource& qSource) override;
    void TriggerPropertyAction(const QString& sName) override;

private:
    // The names of the first two columns of the list in the filter; empty
    // where the filter is gone or the list is short.
    static QPair<QString, QString> ColumnNames(qint64 nFilterId, const QVector<qint64>& qColumns);
    void SelectData(int nIndex) override;
    void UnifyData(int nIndex) override;
};

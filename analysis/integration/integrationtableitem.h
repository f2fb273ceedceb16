#pragma once
// The integration tables: the flux table (type code 1), the force and moment
// integration table (2) and the force and moment distribution table (3).
// They are one table kind that differs only in the capability it asks of a
// surface and the filter it keeps. Surfaces dropped on the table, or added
// through the item, are grouped by view and simulation: one integration
// filter and one data source per pair, the source always showing every
// column of its filter. The user neither picks columns nor filters, so the
// item's and its sources' column rows stay off the property page.

#include "analysis/tables/tableitem.h"

class ISelectable;

class CIntegrationTableItem : public CTableItem
{
    Q_OBJECT
public:
    // A table of code 1, 2 or 3, registered.
    explicit CIntegrationTableItem(int nType);
    ~CIntegrationTableItem() override;

    void CreateProperties() override;
    // Adds each capable surface to the filter of its view and simulation,
    // making that filter (and its data source) when the item has none yet;
    // then every filter touched calculates once. The kind argument is not used.
    void AddDataFromSelectables(const QVector<qint64>& qSelectableIds, int nFilterType) override;
    // A source always draws every column of its filter.
    bool CreateDataSourceProperties(CDataSource& qSource) override;
    // The dragged surfaces of one view and simulation that have the item's
    // capability, in payload order.
    QVector<qint64> DecodeMimeData(const QMimeData* pMime) override;

    // The filter kind of the item's sources: 3 flux, 5 force integration, 4
    // force distribution.
    int GetFilterType() const { return m_nFilterType; }
    // Whether a surface may join the table.
    bool IsCapable(const ISelectable* pSelectable) const;

private:
    int m_nFilterType;
};

#pragma once
// The force and moment distribution chart (item code 5): the scatter chart
// with one force-distribution filter per dropped or added surface, each
// plotting two of its filter's columns against each other. It differs from
// the scatter item only in how sources come: from surfaces that can
// integrate forces. The first surface of a view and simulation asks for the
// two columns; later surfaces of that pair take the columns and the
// coordinate variables of the pair's latest source.

#include "analysis/scatter2ditem.h"

class CForceDistributionChartItem : public CScatter2DItem
{
    Q_OBJECT
public:
    // Registered, with a new id.
    CForceDistributionChartItem();
    ~CForceDistributionChartItem() override;

    // One source (and filter) per force-capable surface; the kind argument
    // is not used.
    void AddDataFromSelectables(const QVector<qint64>& qSelectableIds, int nFilterType) override;
    // The force-capable surfaces of an item-panel drag, in payload order.
    QVector<qint64> DecodeMimeData(const QMimeData* pMime) override;
};

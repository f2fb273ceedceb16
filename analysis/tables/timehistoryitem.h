#pragma once
// The time-history item: how solution values at probe points on one surface
// of a transient simulation evolve over its stored times. It holds at most
// one data source, fed by a time-history filter made when a surface is
// dropped on it; a later drop replaces source and filter as a whole. The
// item holds the chart's settings as property rows (titles, axes, display);
// its widgets draw the curves and drive the filter.

#include "analysis/analyzeitem.h"

class CTimeHistoryItem : public CAnalyzeItem
{
    Q_OBJECT
public:
    // With bRegister the item registers itself and gets a new id.
    explicit CTimeHistoryItem(bool bRegister);
    ~CTimeHistoryItem() override;

    void CreateProperties() override;
    CAnalyzeItemWidget* GetWidget(int nIndex) override;
    // No context menu.
    void ShowContextMenu() override;
    // Replaces the data source by a new time-history filter over the first
    // selectable; a simulation with fewer than two stored times is refused
    // with a warning and the item keeps its source.
    void AddDataFromSelectables(const QVector<qint64>& qSelectableIds, int nFilterType) override;
    QStringList GetColumnRoleNames() const override;
    QPair<int, int> GetColumnCountRange() const override;
    bool IsSingleDataSource() const override;
    void OnDataSourcesChanged() override;
    // The base rows; a time-history source hides them and shows its filter
    // in the 3-D view in the item's colour.
    bool CreateDataSourceProperties(CDataSource& qSource) override;
    // The item's own action rows do nothing.
    void TriggerPropertyAction(const QString& sName) override;
    // Several surfaces may be dropped at once; the first one is taken.
    bool CanDropMimeData(const QMimeData* pMime) override;
    void DropMimeData(const QMimeData* pMime) override;
    // The dragged selectables of a transient simulation that can be probed:
    // a coordinate surface with a cut, anything else with something to
    // draw; never a Kovra zone.
    QVector<qint64> DecodeMimeData(const QMimeData* pMime) override;

    // "Time History - <c0> - <type>", or without the type when it has none.
    static QString ItemName(const QString& sColumn0, const QString& sTypeText);
};

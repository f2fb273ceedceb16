#pragma once
// The work table of a chart: a table item that mirrors the data sources and
// column lists of one linked item (a scatter chart, a force-distribution
// chart or a time history), names itself after it, copies its number format
// and digits, and goes when the linked item goes. No data can be added to it
// or dropped on it; it is found again after a restore by the linked item's key.

#include "analysis/tables/tableitem.h"

class CWorkTableItem : public CTableItem
{
    Q_OBJECT
public:
    explicit CWorkTableItem(qint64 nLinkedItemId);
    ~CWorkTableItem() override;

    void CreateProperties() override;
    // qint64 type 7, then the linked item's key number (-1 when it is gone).
    QByteArray SaveToByteArray() const override;
    bool MatchesKey(const QByteArray& qKey) const override;
    qint64 GetLinkedItemId() const override;
    // Goes with its linked item: no menu of its own.
    void ShowContextMenu() override;
    bool IsLinkedWorkTable() const override;

public slots:
    void SlotAnalyzeItemDeleted(qlonglong nItemId);
    void SlotAnalyzeItemNameChanged(qlonglong nItemId);
    void SlotAnalyzeItemDataSourceCountChanged(qlonglong nItemId);
    void SlotDataSourceDataIdChanged(qlonglong nItemId, qlonglong nIndex);
    void SlotAnalyzeItemPropertyParameterChanged(qlonglong nItemId, QString sName, QString sKey);
    void SlotDataSourcePropertyParameterChanged(qlonglong nItemId, qlonglong nIndex, QString sName, QString sKey);

private:
    // The integer value of a row of the linked item, nDefault when the row
    // or its value is missing.
    static qint64 LinkedRowValue(const CAnalyzeItem* pLinked, const QString& sName, qint64 nDefault);
    void RedrawAllSources();
    // The number format and digits of the linked item, where it has them.
    void TakeLinkedFormat();

    qint64 m_nLinkedItemId;
};

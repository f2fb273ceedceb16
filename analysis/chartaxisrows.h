#pragma once
// The property rows that the chart items share: the three label rows with
// their placeholders, and per axis its range, label format and digits.

class CDataPropertyPack;
class QString;

namespace ChartAxisRows {

// "Title", "XLabel" and "YLabel" under "Labels", empty, any text.
void AddLabelRows(CDataPropertyPack& qPack, const QString& sTitleHolder, const QString& sXHolder,
                  const QString& sYHolder);
// Under "<axis> Axis": "<axis>Min" 0, "<axis>Max" 1 (one number each),
// "<axis>Format" (Concise, Numerical, Scientific) and "<axis>Digits" 0 .. 10, 3.
void AddRangeRows(CDataPropertyPack& qPack, const QString& sAxis);

} // namespace ChartAxisRows

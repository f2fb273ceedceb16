/*
 * Writes the rows that charts have in common into the caller's pack and keeps nothing itself, so
 * neither function relies on the other having run.
 */
#include "analysis/chartaxisrows.h"

#include "core/dataproperty.h"

#include <QPoint>
#include <QStringList>

void ChartAxisRows::AddLabelRows(CDataPropertyPack& qPack, const QString& sTitleHolder, const QString& sXHolder,
                                 const QString& sYHolder)
{
    qPack.SetProperty(CDataProperty("Labels", "Title", "Title", false, sTitleHolder, QString(), 0));
    qPack.SetProperty(CDataProperty("Labels", "XLabel", "X Label", false, sXHolder, QString(), 0));
    qPack.SetProperty(CDataProperty("Labels", "YLabel", "Y Label", false, sYHolder, QString(), 0));
}

void ChartAxisRows::AddRangeRows(CDataPropertyPack& qPack, const QString& sAxis)
{
    // The axis name is the prefix of its rows too: "X" gives "XMin", "XMax", "XFormat" and
    // "XDigits" under "X Axis", so several axes fit in one pack without a clash.
    const QString sCategory = QString("%1 Axis").arg(sAxis);
    qPack.SetProperty(CDataProperty(sCategory, sAxis + "Min", sAxis + "[min]", false, QString(), "0", 1));
    qPack.SetProperty(CDataProperty(sCategory, sAxis + "Max", sAxis + "[max]", false, QString(), "1", 1));
    qPack.SetProperty(CDataProperty(sCategory, sAxis + "Format", "Format",
                                    QStringList{"Concise", "Numerical", "Scientific"}, "0"));
    qPack.SetProperty(CDataProperty(sCategory, sAxis + "Digits", "# Of Digits", QPoint(0, 10), QString(), "3", false));
}

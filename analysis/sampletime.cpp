/*
 * Works on a property page and the open simulation, and keeps no state of its own. Three rows
 * carry the choice of time: a switch for the view's current time and two 1-based indices whose
 * "Range" points limit each other. AddRows has to run first, because the other functions look the
 * rows up by name. ApplyRowChange answers an edit and FollowTimeCount a changed number of levels;
 * after either, Levels turns the rows into physical times. HasColumns and ColumnValue use the
 * simulation alone.
 */
#include "analysis/sampletime.h"

#include "core/dataproperty.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"

#include <QPoint>

#include <climits>

void SampleTime::AddRows(CDataPropertyPack& qPage, qint64 nTimeCount)
{
    const QString sCategory("Sample Time");
    qPage.RegisterCategory(sCategory, ":/Icons/time.png");
    qPage.SetProperty(CDataProperty(sCategory, "BindToCurrentTime", "Current Time Step", 7, "1"));
    // QPoint holds ints, so the 64-bit count is clamped before the cast; a count of 0 gives the
    // range 1 to 1 rather than an inverted one.
    const QPoint qRange(1, int(qBound<qint64>(1, nTimeCount, INT_MAX)));
    qPage.SetProperty(CDataProperty(sCategory, "TimeIndexMin", "Start Index", qRange, QString(), "1", false));
    qPage.SetProperty(CDataProperty(sCategory, "TimeIndexMax", "End Index", qRange, QString(),
                                    QString::number(nTimeCount), false));
    for (const char* szName : {"BindToCurrentTime", "TimeIndexMin", "TimeIndexMax"})
        qPage.GetProperty(szName).SetBool("IsHiddenData", nTimeCount <= 1, false);
    // Matches the switch's initial value "1": while the current time is followed the index rows do
    // not show. ApplyRowChange flips this when the switch changes.
    qPage.GetProperty("TimeIndexMin").SetBool("IsVisible", false, true);
    qPage.GetProperty("TimeIndexMax").SetBool("IsVisible", false, true);
}

QVector<double> SampleTime::Levels(const CDataPropertyPack& qPage, qint64 nViewId, qint64 nSimulationId)
{
    QVector<double> qLevels;
    if (qPage.GetPropertyBool("BindToCurrentTime", true)) {
        qLevels.append(CSimulationManager::Instance()->GetTime(nViewId, nSimulationId, false));
        return qLevels;
    }
    const ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(nSimulationId);
    if (!pSimulation)
        return qLevels;
    qint64 nFirst = qPage.GetPropertyInt("TimeIndexMin", 999999);
    qint64 nLast = qPage.GetPropertyInt("TimeIndexMax", 999999);
    // Tested on the indices as stored, before clamping. With 10 levels, 5 to 3 gives nothing,
    // while 12 to 15 passes and is clamped to 10 to 10, which samples the last level once.
    if (nFirst > nLast)
        return qLevels;
    // Indices from a stored page that the editors would not allow stay
    // within the simulation's levels.
    const qint64 nCount = qMax(1, pSimulation->GetTimeCount());
    nFirst = qBound<qint64>(1, nFirst, nCount);
    nLast = qBound<qint64>(1, nLast, nCount);
    for (qint64 t = nFirst; t <= nLast; ++t)
        qLevels.append(pSimulation->GetPhysicalTimeAt(double(t)));
    return qLevels;
}

bool SampleTime::ApplyRowChange(CDataPropertyPack& qPage, const QString& sName)
{
    if (sName == QLatin1String("BindToCurrentTime")) {
        const bool bBound = qPage.GetPropertyBool("BindToCurrentTime", true);
        qPage.SetPropertyVisible("TimeIndexMin", !bBound);
        qPage.SetPropertyVisible("TimeIndexMax", !bBound);
        return true;
    }
    if (sName != QLatin1String("TimeIndexMin") && sName != QLatin1String("TimeIndexMax"))
        return false;
    const bool bMin = sName == QLatin1String("TimeIndexMin");
    const QString sPartner = bMin ? QStringLiteral("TimeIndexMax") : QStringLiteral("TimeIndexMin");
    const QPoint qUnset(999999, 999999);
    CDataProperty& qPartner = qPage.GetProperty(sPartner);
    const QPoint qOld = qPartner.GetPoint("Range", qUnset);
    const int nValue = int(qBound<qint64>(INT_MIN, qPage.GetPropertyInt(sName, 999999), INT_MAX));
    // Only the bound facing the edited row moves. With an End Index range of 1 to 10, setting
    // Start Index to 4 makes that range 4 to 10; setting End Index to 7 makes the Start Index
    // range end at 7.
    qPartner.SetPoint("Range", bMin ? QPoint(nValue, qOld.y()) : QPoint(qOld.x(), nValue), qUnset);
    if (qPartner.IsChanged())
        qPage.SetPropertyParameter(sPartner, "Range");
    return true;
}

bool SampleTime::FollowTimeCount(CDataPropertyPack& qPage, qint64 nSimulationId)
{
    const ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(nSimulationId);
    if (!pSimulation)
        return false;
    const int nCount = int(qBound<qint64>(1, pSimulation->GetTimeCount(), INT_MAX));
    const QPoint qUnset(999999, 999999);
    CDataProperty& qMax = qPage.GetProperty("TimeIndexMax");
    CDataProperty& qMin = qPage.GetProperty("TimeIndexMin");
    const QPoint qMaxRange = qMax.GetPoint("Range", qUnset);
    if (qMaxRange == qUnset || qMaxRange.y() == nCount)
        return false;
    // The old last level and the old End Index are both read before the range is overwritten,
    // since comparing them shows whether End Index stood at the end. From 10 to 12 levels, an end
    // of 10 becomes 12 and an end of 7 stays; from 10 down to 5, an end of 7 becomes 5.
    const int nOldLast = qMaxRange.y();
    const qint64 nEnd = qPage.GetPropertyInt("TimeIndexMax", 999999);
    qMax.SetPoint("Range", QPoint(qMaxRange.x(), nCount), qUnset);
    // The value is set here, not through the page's change hook: the caller
    // samples once for both rows.
    if (nEnd == nOldLast || nEnd > nCount)
        qMax.SetString("Value", QString::number(nCount), QString());
    // Read again because the value may just have been replaced: Start Index may go up to the new
    // End Index, not merely to the level count.
    const qint64 nNewEnd = qPage.GetPropertyInt("TimeIndexMax", 999999);
    const QPoint qMinRange = qMin.GetPoint("Range", qUnset);
    if (qMinRange != qUnset)
        qMin.SetPoint("Range", QPoint(qMinRange.x(), int(qBound<qint64>(1, nNewEnd, nCount))), qUnset);
    // Both rows shown as they are now; a hidden page (one level before)
    // offers them once there are two.
    for (const char* szName : {"BindToCurrentTime", "TimeIndexMin", "TimeIndexMax"})
        qPage.GetProperty(szName).SetBool("IsHiddenData", nCount <= 1, false);
    // Announced only after both rows hold their final ranges, so that a hook run by the first call
    // does not see the second row half updated.
    qPage.SetPropertyParameter("TimeIndexMax", "Range");
    qPage.SetPropertyParameter("TimeIndexMin", "Range");
    return true;
}

bool SampleTime::HasColumns(qint64 nSimulationId)
{
    const ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(nSimulationId);
    return pSimulation && pSimulation->GetTimeCount() > 1;
}

double SampleTime::ColumnValue(qint64 nSimulationId, qint64 nColumnId, double dTime)
{
    const ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(nSimulationId);
    // The physical time needs no open simulation, as dTime itself is the answer then. Of the other
    // ids, -8 gives the time index and whatever remains is treated as the time step.
    if (nColumnId == -10)
        return pSimulation ? pSimulation->GetShownPhysicalTime(dTime) : dTime;
    if (!pSimulation)
        return 999999.0;
    return nColumnId == -8 ? pSimulation->GetTimeIndexOfPhysicalTime(dTime)
                           : pSimulation->GetTimeStepOfPhysicalTime(dTime);
}

/*
 * Keeps what every filter needs besides its samples: the common rows, the selected and visible
 * flags, the included samples and the value ranges. A derived filter reports a new sample list
 * through FinishResample, and changes to inclusion or ranges run ApplyFilters too, where a derived
 * filter can call FilterPass to settle which samples are visible. Column values come from the
 * derived GetValuesInRange, and signals carry the results out under the filter's id. The range
 * columns and ranges are parallel lists and must change together. Removing a filter through the
 * manager deletes it, so nothing may touch it afterwards.
 */
#include "analysis/datafilter.h"

#include "analysis/analysisdialogs.h"
#include "analysis/analysisservices.h"
#include "analysis/analysisstream.h"
#include "analysis/analyzeitem.h"
#include "analysis/analyzeitemmanager.h"
#include "analysis/datafiltermanager.h"
#include "analysis/itemkey.h"
#include "core/datasource.h"
#include "core/nametables.h"

#include <QColor>
#include <QDataStream>

#include <cfloat>
#include <climits>
#include <cmath>

namespace {

const QColor g_qDataFilterDefaultColor(0, 170, 255);

CDataProperty HiddenFilterRow(const QString& sName, int nCode, const QString& sValue)
{
    CDataProperty qRow("Hidden", sName, sName, nCode, sValue);
    qRow.SetBool("IsHiddenData", true, false);
    return qRow;
}

} // namespace

QString CDataFilter::TypeName(int nType)
{
    const QStringList qNames = GetDataFilterTypeNames();
    return nType >= 0 && nType < qNames.size() ? qNames[nType] : QStringLiteral("-");
}

QString CDataFilter::SpecialColumnName(qint64 nColumnId)
{
    switch (nColumnId) {
    case FilterTypeColumn: return QStringLiteral("Filter Type");
    case -2: return QStringLiteral("I");
    case -3: return QStringLiteral("J");
    case -4: return QStringLiteral("K");
    case -5: return QStringLiteral("X");
    case -6: return QStringLiteral("Y");
    case -7: return QStringLiteral("Z");
    case -8: return QStringLiteral("Time Index");
    case -9: return QStringLiteral("Time Step");
    case -10: return QStringLiteral("Physical Time");
    case -18: return QStringLiteral("R (arc length)");
    default: return QString();
    }
}

QString CDataFilter::SpecialColumnIconPath(qint64 nColumnId)
{
    switch (nColumnId) {
    case FilterTypeColumn: return QStringLiteral(":/Icons/Filter.png");
    case -8:
    case -9:
    case -10: return QStringLiteral(":/Icons/time.png");
    default: return QString();
    }
}

// Compares with a relative tolerance of 1e-12: for 1000 and 1000.0000000001 the scaled difference
// is about 100, below 1000, so they are equal. Zero gets an absolute tolerance, because a relative
// one would accept only an exact zero.
bool CDataFilter::RangeEndsEqual(double a, double b)
{
    if (a == 0.0 || b == 0.0)
        return std::fabs(a - b) <= 1e-12;
    return std::fabs(a - b) * 1e12 <= qMin(std::fabs(a), std::fabs(b));
}

CDataFilter::CDataFilter(int nType, qint64 nSimulationId, bool bRegister)
    : m_nKey(ItemKey::Draw())
    , m_nSimulationId(nSimulationId)
    , m_nType(nType)
{
    // Named with its class because a virtual call in a constructor does not reach a derived
    // override; a derived filter adds its own rows from its own constructor.
    CDataFilter::CreateProperties();
    if (QObject* pMainWindow = AnalysisServices::MainWindow())
        connect(this, SIGNAL(SignalMouseClickReceiver(IMouseClickReceiver*)), pMainWindow,
                SLOT(SlotMouseClickReceiver(IMouseClickReceiver*)));
    if (QObject* pNotifier = AnalysisServices::SelectableNotifier())
        connect(pNotifier, SIGNAL(SignalSelectableDeleted(ISelectable*)), this,
                SLOT(SlotSelectableDeleted(ISelectable*)));
    // The common rows exist by now, but the derived part of the object is not yet built, so
    // registering must not depend on derived overrides.
    if (bRegister)
        CDataFilterManager::Instance()->Register(this);
}

CDataFilter::~CDataFilter() = default;

namespace {

// The common rows of every filter, in their order, the type text left empty.
CDataPropertyPack CommonFilterRows()
{
    CDataPropertyPack qRows;
    qRows.RegisterCategory("General Information", ":/Icons/Info.png");
    const QString sInfo("General Information");
    qRows.SetProperty(CDataProperty(sInfo, "TypeText", "Type", true, QString(), QString(), 0));
    qRows.SetProperty(CDataProperty(sInfo, "TotalSamples", "Total Samples", true, QString(), QString(), 0));
    qRows.SetProperty(CDataProperty(sInfo, "FilteredSamples", "Filtered Samples", true, QString(), QString(), 0));
    qRows.SetProperty(CDataProperty(sInfo, "RemainingSamples", "Remaining Samples", true, QString(), QString(), 0));
    qRows.SetProperty(CDataProperty(sInfo, "SelectedSamples", "Selected Samples", true, QString(), QString(), 0));
    qRows.SetProperty(CDataProperty("Filter", "ExcludedSamples", "Excluded Samples", QString(), ":/Icons/Delete.png",
                                    "0", true, 0));
    qRows.SetProperty(CDataProperty("Filter", "RangeFiltering", "Range Filtering", QString(),
                                    ":/Icons/preferences.png", "0", true, 0));
    const QString sColor = g_qDataFilterDefaultColor.name();
    qRows.SetProperty(HiddenFilterRow("Name", 0, QString()));
    qRows.SetProperty(HiddenFilterRow("Color", 2, sColor));
    qRows.SetProperty(HiddenFilterRow("IsVisible", 7, "0"));
    qRows.SetProperty(HiddenFilterRow("SeriesCount", 0, "1"));
    // Names and colours for series 0 to 99: 200 rows on top of the 11 above.
    for (int i = 0; i < 100; ++i) {
        qRows.SetProperty(HiddenFilterRow(QString("SeriesName%1").arg(i), 0, QString()));
        qRows.SetProperty(HiddenFilterRow(QString("SeriesColor%1").arg(i), 2, sColor));
    }
    return qRows;
}

} // namespace

void CDataFilter::CreateProperties()
{
    // A filter's page holds over two hundred rows, the same for every filter
    // but the type text: they are built once and shared until a filter
    // changes one.
    static const CDataPropertyPack s_qRows = CommonFilterRows();
    // An empty pack takes over the shared rows as a whole. One that already has rows gets the
    // common ones set one by one, which leaves its other rows in place.
    if (GetPropertyCount() == 0) {
        CopyPropertiesFrom(s_qRows);
    } else {
        for (const QString& sCategory : s_qRows.GetCategories())
            RegisterCategory(sCategory, s_qRows.GetCategoryIcon(sCategory));
        for (int i = 0; i < s_qRows.GetPropertyCount(); ++i)
            SetProperty(s_qRows.GetPropertyAt(i));
    }
    // The one common row that differs between filters, so it is set after the shared ones, whose
    // type text is empty.
    SetProperty(CDataProperty("General Information", "TypeText", "Type", true, QString(), TypeName(m_nType), 0));
}

// The order of the fields is the stored format, and RestoreState reads them in the same order. The
// number of ranges is written ahead of their pairs of ends.
QByteArray CDataFilter::SaveState() const
{
    QByteArray qState;
    QDataStream s(&qState, QIODevice::WriteOnly);
    s << CDataPropertyPack::Serialize() << m_nSaveIndex << m_nKey << m_nSampleCount << m_qSelected << m_qVisible
      << m_qTags << m_qIncludedSamples << m_qRangeColumnIds << quint32(m_qRanges.size());
    for (const QPair<double, double>& qRange : m_qRanges)
        s << qRange.first << qRange.second;
    return qState;
}

bool CDataFilter::RestoreState(const QByteArray& qState, double dVersion)
{
    QDataStream s(qState);
    QByteArray qPack;
    s >> qPack;
    if (s.status() != QDataStream::Ok || !CDataPropertyPack::Deserialize(qPack, dVersion))
        return false;
    // The users of a filter are not part of its state; they have to register again through AddUse.
    m_nUseCount = 0;
    qint64 nSaveIndex = -1;
    qint64 nKey = 0;
    qint64 nSampleCount = 0;
    s >> nSaveIndex >> nKey >> nSampleCount;
    // The flags are held in vectors indexed by int, so a larger or negative count cannot be
    // accepted.
    if (s.status() != QDataStream::Ok || nSampleCount < 0 || nSampleCount > INT_MAX)
        return false;
    m_nSaveIndex = nSaveIndex;
    // The stored key replaces the one drawn in the constructor, so a byte array made by
    // SaveToByteArray before the save matches this filter again.
    m_nKey = nKey;
    m_nSampleCount = nSampleCount;
    QVector<QPair<double, double>> qRanges;
    // The reads stop at the first failure. The sizes are checked as well: one range per range
    // column, and one selected and one visible flag per sample.
    const bool bRead = AnalysisStream::ReadVector(s, m_qSelected) && AnalysisStream::ReadVector(s, m_qVisible) &&
                       AnalysisStream::ReadVector(s, m_qTags) && AnalysisStream::ReadVector(s, m_qIncludedSamples) &&
                       AnalysisStream::ReadVector(s, m_qRangeColumnIds) && AnalysisStream::ReadRanges(s, qRanges) &&
                       qRanges.size() == m_qRangeColumnIds.size() && m_qSelected.size() == nSampleCount &&
                       m_qVisible.size() == nSampleCount;
    // Some lists may have been read already. They are emptied along with the count so that the
    // flags and ranges cannot disagree with each other.
    if (!bRead) {
        m_nSampleCount = 0;
        m_qSelected.clear();
        m_qVisible.clear();
        m_qRangeColumnIds.clear();
        m_qRanges.clear();
        return false;
    }
    // A range whose ends are out of order (or not numbers) is no range.
    m_qRanges.clear();
    // Ids go from the back so that the remaining positions stay valid, and the next loop keeps the
    // ranges that pass the same test. Ids 4, 7, 9 with ranges (0, 1), (5, 2), (3, 3) leave 4 and 9
    // with (0, 1) and (3, 3). The negated test also catches NaN.
    for (int i = qRanges.size() - 1; i >= 0; --i)
        if (!(qRanges[i].first <= qRanges[i].second))
            m_qRangeColumnIds.remove(i);
    for (const QPair<double, double>& qRange : qRanges)
        if (qRange.first <= qRange.second)
            m_qRanges.append(qRange);
    return true;
}

QByteArray CDataFilter::SaveToByteArray() const
{
    return ItemKey::Save(m_nType, m_nKey);
}

bool CDataFilter::MatchesKey(const QByteArray& qKey) const
{
    return ItemKey::Matches(qKey, m_nType, m_nKey);
}

bool CDataFilter::CanToggleVisible() const
{
    return false;
}

int CDataFilter::GetTagCount() const
{
    return 1;
}

// An index without a stored tag gives 0.
qint64 CDataFilter::GetTag(int nIndex) const
{
    return nIndex >= 0 && nIndex < m_qTags.size() ? m_qTags[nIndex] : 0;
}

QList<qint64> CDataFilter::GetPlottableColumnIds() const
{
    QList<qint64> qIds;
    for (qint64 nId : GetColumnIds())
        if (IsPlottableColumn(nId))
            qIds.append(nId);
    return qIds;
}

QList<qint64> CDataFilter::GetTextColumnIds() const
{
    QList<qint64> qIds;
    for (qint64 nId : GetColumnIds())
        if (!IsPlottableColumn(nId))
            qIds.append(nId);
    return qIds;
}

// Splits the columns in two: the filter type and the selectable are shown as text, and the rest
// can be plotted. GetPlottableColumnIds and GetTextColumnIds both ask here, so each column is in
// exactly one of their lists.
bool CDataFilter::IsPlottableColumn(qint64 nColumnId) const
{
    return nColumnId != FilterTypeColumn && nColumnId != SelectableColumn;
}

QStringList CDataFilter::GetColumnNames() const
{
    QStringList qNames;
    for (qint64 nId : GetColumnIds())
        qNames.append(GetColumnName(nId));
    return qNames;
}

QList<QIcon> CDataFilter::GetColumnIcons() const
{
    QList<QIcon> qIcons;
    for (qint64 nId : GetColumnIds())
        qIcons.append(GetColumnIcon(nId));
    return qIcons;
}

QVector<double> CDataFilter::GetValues(qint64 nColumnId, bool bVisibleOnly) const
{
    // With no samples this is -1, which asks for an empty range.
    const qint64 nLast = qMin<qint64>(m_nSampleCount, INT_MAX) - 1;
    return GetValuesInRange(nColumnId, qMakePair(0, int(nLast)), bVisibleOnly);
}

// Ignores missing values, DBL_MAX and NaN: 3, a missing value and -2 give (-2, 3). Without a
// usable value the range is (0, 1), so a caller always gets ends in order.
QPair<double, double> CDataFilter::GetValueRange(qint64 nColumnId, bool bVisibleOnly) const
{
    bool bFound = false;
    double dMin = 0.0;
    double dMax = 1.0;
    for (double d : GetValues(nColumnId, bVisibleOnly)) {
        if (d == double(MissingValue) || d == DBL_MAX || std::isnan(d))
            continue;
        if (!bFound) {
            dMin = dMax = d;
            bFound = true;
        } else {
            dMin = qMin(dMin, d);
            dMax = qMax(dMax, d);
        }
    }
    return qMakePair(dMin, dMax);
}

namespace {

QString SelectableValueText(qint64 nViewId, qint64 nSimulationId, double dValue)
{
    // The column stores a selectable's id as a number. It is turned back into an id to look up the
    // text, and one that is not found shows as "-".
    AnalysisServices::SSelectableFacts sSelectable;
    return AnalysisServices::FindSelectable(nViewId, nSimulationId, qint64(dValue), sSelectable) ? sSelectable.m_sText
                                                                                                  : QStringLiteral("-");
}

QString NumberValueText(double dValue)
{
    // Six significant digits, so 1234567 reads "1.23457e+06".
    return dValue == double(CDataFilter::MissingValue) ? QStringLiteral("-") : QString::number(dValue, 'g', 6);
}

} // namespace

QString CDataFilter::GetValueText(int nSample, qint64 nColumnId) const
{
    if (nColumnId == FilterTypeColumn)
        return TypeName(m_nType);
    const double dValue = GetValue(nSample, nColumnId);
    if (nColumnId == SelectableColumn)
        return SelectableValueText(m_nViewId, m_nSimulationId, dValue);
    return NumberValueText(dValue);
}

QStringList CDataFilter::GetValueTextsInRange(qint64 nColumnId, QPair<int, int> qSamples, bool bVisibleOnly) const
{
    QStringList qTexts;
    for (double d : GetValuesInRange(nColumnId, qSamples, bVisibleOnly))
        qTexts.append(nColumnId == SelectableColumn ? SelectableValueText(m_nViewId, m_nSimulationId, d)
                                                    : NumberValueText(d));
    return qTexts;
}

QStringList CDataFilter::GetValueTexts(qint64 nColumnId, bool bVisibleOnly) const
{
    const qint64 nLast = qMin<qint64>(m_nSampleCount, INT_MAX) - 1;
    return GetValueTextsInRange(nColumnId, qMakePair(0, int(nLast)), bVisibleOnly);
}

void CDataFilter::TriggerPropertyAction(const QString& sName)
{
    if (sName == QLatin1String("ExcludedSamples")) {
        if (m_qIncludedSamples.isEmpty())
            return;
        // An empty list means that every sample is included, so clearing it brings back all the
        // excluded ones.
        m_qIncludedSamples.clear();
        ApplyFilters(-1, true);
        return;
    }
    if (sName != QLatin1String("RangeFiltering"))
        return;
    // The dialog edits copies, so the filter keeps its ranges if the edit is turned down or the
    // two lists come back with different lengths.
    QVector<qint64> qIds = m_qRangeColumnIds;
    QVector<QPointF> qRanges;
    for (const QPair<double, double>& q : m_qRanges)
        qRanges.append(QPointF(q.first, q.second));
    if (!AnalysisDialogs()->EditRangeFilters(m_nId, qIds, qRanges) || qIds.size() != qRanges.size())
        return;
    bool bEqual = qIds.size() == m_qRangeColumnIds.size();
    for (int i = m_qRangeColumnIds.size() - 1; bEqual && i >= 0; --i) {
        const int nAt = qIds.indexOf(m_qRangeColumnIds[i]);
        // Ranges are matched by column, so a mere change of order counts as equal. A column that
        // is gone gives (1, 0), which no stored range can equal, as their ends are in order.
        const QPointF qNew = nAt >= 0 ? qRanges[nAt] : QPointF(1, 0);
        bEqual = RangeEndsEqual(qNew.x(), m_qRanges[i].first) && RangeEndsEqual(qNew.y(), m_qRanges[i].second);
    }
    if (!bEqual)
        SetRangeFilters(qIds, qRanges);
}

void CDataFilter::SetPropertyParameter(const QString& sName, const QString& sKey)
{
    if (sName == QLatin1String("Color")) {
        const QString sColor =
            GetProperty("Color").GetColor("Value", g_qDataFilterDefaultColor).name();
        for (CDataSource* pSource : GetUsingDataSources())
            pSource->SetPropertyString("Color", sColor);
    } else if (sName == QLatin1String("Name")) {
        // Uses GetName rather than the row's text, so clearing the name gives the data sources the
        // default one.
        const QString sFilterName = GetName();
        for (CDataSource* pSource : GetUsingDataSources())
            pSource->SetPropertyString("Name", sFilterName);
    }
    emit SignalPropertyParameterChanged(m_nId, sName, sKey);
}

void CDataFilter::ReceiveMouseClick(const DVector3D& dPoint)
{
    const QString sProperty = m_sPickProperty;
    // The row is looked up again because it may have gone since RequestPick stored its name.
    if (!sProperty.isEmpty() && IndexOfProperty(sProperty) >= 0) {
        CDataProperty& qRow = GetProperty(sProperty);
        // A component of -1 takes the whole point; otherwise the row gets one coordinate, so 2
        // stores z.
        if (m_nPickComponent == -1)
            qRow.SetDVector3D("Value", dPoint, DVector3D(999999, 999999, 999999));
        else
            qRow.SetDouble("Value", dPoint[int(qBound<qint64>(0, m_nPickComponent, 2))], 999999);
        // A click that gives the value already held causes no reaction.
        if (qRow.IsChanged())
            SetPropertyParameter(sProperty, "Value");
    }
    // A null receiver ends the pick, so each request takes a single click.
    emit SignalMouseClickReceiver(nullptr);
    m_sPickProperty.clear();
}

void CDataFilter::RequestPick(const QString& sProperty, qint64 nComponent)
{
    // Stored before the signal goes out, so that the target is known when a click arrives.
    m_sPickProperty = sProperty;
    m_nPickComponent = nComponent;
    emit SignalMouseClickReceiver(this);
}

// Falls back to the type and simulation, as "type: simulation", when no name is set. The result is
// empty if the simulation is not found either.
QString CDataFilter::GetName() const
{
    const QString sName = GetPropertyString("Name", QString());
    if (!sName.isEmpty())
        return sName;
    QString sSimulation;
    if (AnalysisServices::SimulationName(m_nSimulationId, sSimulation))
        return QString("%1: %2").arg(TypeName(m_nType), sSimulation);
    return QString();
}

void CDataFilter::AddUse()
{
    ++m_nUseCount;
}

// Balances AddUse. The release that brings the count to 0 deletes the filter, so the caller must
// not use its pointer afterwards.
void CDataFilter::ReleaseUse()
{
    if (--m_nUseCount == 0)
        CDataFilterManager::Instance()->RemoveFilter(m_nId); // deletes this filter
}

qint64 CDataFilter::CountSelectedVisible() const
{
    qint64 nCount = 0;
    for (qint64 i = 0; i < m_nSampleCount; ++i)
        if (IsSampleSelected(i) && IsSampleVisible(i))
            ++nCount;
    return nCount;
}

void CDataFilter::SetSelectedSamplesProperty(qint64 nCount)
{
    SetPropertyInt("SelectedSamples", nCount);
}

// Replaces the whole selection with the listed samples. Numbers out of range are ignored and
// duplicates do no harm. If nothing changes no signal is sent, so a listener that answers with the
// same selection does not start a loop.
void CDataFilter::SelectSamples(const QVector<qint64>& qSamples, qint64 nSenderId)
{
    if (m_nSampleCount == 0)
        return;
    QVector<bool> qWanted(int(m_nSampleCount), false);
    for (qint64 n : qSamples)
        if (n >= 0 && n < m_nSampleCount)
            qWanted[int(n)] = true;
    bool bSame = true;
    for (qint64 i = 0; bSame && i < m_nSampleCount; ++i)
        bSame = IsSampleSelected(i) == qWanted[int(i)];
    if (bSame)
        return;
    m_qSelected = qWanted;
    // Hidden samples may be flagged here, but the row counts only the visible ones.
    SetSelectedSamplesProperty(CountSelectedVisible());
    emit SignalSampleSelected(m_nId, qSamples, nSenderId);
}

void CDataFilter::SetSampleSelected(qint64 nSample, bool bSelected, qint64 nSenderId)
{
    // Sample -1 stands for all samples, and the signal below passes it on in that sense.
    if (nSample == -1) {
        bool bDiffers = false;
        for (qint64 i = 0; !bDiffers && i < m_nSampleCount; ++i)
            bDiffers = IsSampleSelected(i) != bSelected;
        if (!bDiffers)
            return;
        m_qSelected = QVector<bool>(int(m_nSampleCount), bSelected);
        qint64 nVisible = 0;
        for (qint64 i = 0; i < m_nSampleCount; ++i)
            nVisible += IsSampleVisible(i) ? 1 : 0;
        SetSelectedSamplesProperty(bSelected && m_nSampleCount > 0 ? nVisible : 0);
        emit SignalSampleSelectionChanged(m_nId, -1, nSenderId);
        return;
    }
    if (nSample < 0 || nSample >= m_nSampleCount || IsSampleSelected(nSample) == bSelected)
        return;
    // The flags can be shorter than the sample list, where an absent flag counts as unselected, so
    // they are extended before one is written.
    if (m_qSelected.size() < m_nSampleCount)
        m_qSelected.resize(int(m_nSampleCount));
    m_qSelected[int(nSample)] = bSelected;
    // The row counts visible samples only, so a hidden one must not change it. Adjusting by one
    // saves a full recount.
    if (IsSampleVisible(nSample))
        SetSelectedSamplesProperty(GetPropertyInt("SelectedSamples", 0) + (bSelected ? 1 : -1));
    emit SignalSampleSelectionChanged(m_nId, nSample, nSenderId);
}

QVector<qint64> CDataFilter::GetSelectedSamples() const
{
    QVector<qint64> qSamples;
    for (qint64 i = 0; i < m_nSampleCount; ++i)
        if (IsSampleSelected(i) && IsSampleVisible(i))
            qSamples.append(i);
    return qSamples;
}

// An empty list includes every sample, and a list that contains -1 includes none. Appending
// samples to an empty list therefore narrows the filter from all samples to just those.
void CDataFilter::SetIncludedSamples(const QVector<qint64>& qSamples, bool bAppend)
{
    if (bAppend)
        m_qIncludedSamples += qSamples;
    else
        m_qIncludedSamples = qSamples;
    ApplyFilters(-1, true);
}

QVector<QPointF> CDataFilter::GetRangeFilterRanges() const
{
    QVector<QPointF> qRanges;
    qRanges.reserve(m_qRanges.size());
    for (const QPair<double, double>& q : m_qRanges)
        qRanges.append(QPointF(q.first, q.second));
    return qRanges;
}

QPair<double, double> CDataFilter::GetRangeFilter(qint64 nColumnId) const
{
    const int nAt = m_qRangeColumnIds.indexOf(nColumnId);
    // A minimum above the maximum stands for "no range". SetRangeFilter reads the same pair as a
    // request to remove one.
    return nAt >= 0 ? m_qRanges[nAt] : qMakePair(1.0, 0.0);
}

void CDataFilter::SetRangeFilter(qint64 nColumnId, double dMin, double dMax)
{
    // Setting (1, 0) on a column without a range also ends here, so removing what is not there
    // causes no filter pass.
    const QPair<double, double> qCurrent = GetRangeFilter(nColumnId);
    if (RangeEndsEqual(dMin, qCurrent.first) && RangeEndsEqual(dMax, qCurrent.second))
        return;
    const int nAt = m_qRangeColumnIds.indexOf(nColumnId);
    if (nAt >= 0) {
        if (dMin > dMax) {
            // Both lists lose the same position, which keeps every range paired with its column.
            m_qRangeColumnIds.remove(nAt);
            m_qRanges.remove(nAt);
        } else {
            m_qRanges[nAt] = qMakePair(dMin, dMax);
        }
    } else if (dMin <= dMax) {
        m_qRangeColumnIds.append(nColumnId);
        m_qRanges.append(qMakePair(dMin, dMax));
    }
    ApplyFilters(-1, true);
}

void CDataFilter::SetRangeFilters(const QVector<qint64>& qColumnIds, const QVector<QPointF>& qRanges)
{
    m_qRangeColumnIds.clear();
    m_qRanges.clear();
    for (int i = 0; i < qColumnIds.size() && i < qRanges.size(); ++i) {
        // Reversed ranges are dropped, and the first range given for a column wins over later
        // ones. The loop stops at the end of the shorter list.
        if (qRanges[i].x() > qRanges[i].y() || m_qRangeColumnIds.contains(qColumnIds[i]))
            continue;
        m_qRangeColumnIds.append(qColumnIds[i]);
        m_qRanges.append(qMakePair(qRanges[i].x(), qRanges[i].y()));
    }
    ApplyFilters(-1, true);
}

// Searches all analysis items on every call rather than keeping a list, so the result follows the
// current use of the filter.
QList<CDataSource*> CDataFilter::GetUsingDataSources() const
{
    QList<CDataSource*> qSources;
    for (CAnalyzeItem* pItem : CAnalyzeItemManager::Instance()->GetItems())
        for (int i = 0; i < pItem->GetDataSourceCount(); ++i)
            if (pItem->GetDataSourceFilterId(i) == m_nId)
                qSources.append(pItem->GetDataSource(i));
    return qSources;
}

void CDataFilter::SlotSelectableDeleted(ISelectable* pSelectable)
{
    if (m_nItemId == -1 || !pSelectable)
        return;
    const AnalysisServices::SSelectableFacts s = AnalysisServices::DescribeSelectable(pSelectable);
    // Only the main selectable of the filter's own item, in the same view and simulation, takes
    // the filter with it; others may go without effect.
    if (s.m_nSimulationId == m_nSimulationId && s.m_nViewId == m_nViewId && s.m_nItemId == m_nItemId &&
        s.m_bMainSelectable)
        CDataFilterManager::Instance()->RemoveFilter(m_nId); // deletes this filter
}

// Drops nothing by default. A derived filter overrides it to remove samples from the list before
// the ranges are tested.
void CDataFilter::ExcludeSamples(QVector<qint64>&) const
{
}

// Narrows the samples in three steps, by inclusion, by ExcludeSamples and by ranges, then updates
// the count rows and flags. Nothing is emitted until all flags are final.
void CDataFilter::FilterPass(qint64 nReportCount, bool bNotify)
{
    SetPropertyInt("RangeFiltering", m_qRangeColumnIds.size());
    if (m_nSampleCount <= 0)
        return;
    // Limits only what the signal reports, not what is filtered: -1 reports every change and 0
    // reports none.
    const qint64 nLimit = nReportCount == -1 ? m_nSampleCount : nReportCount;
    const int nCount = int(m_nSampleCount);

    // The included samples: every one, none, or the listed ones that exist
    // (each once).
    QVector<qint64> qRemaining;
    if (m_qIncludedSamples.isEmpty()) {
        qRemaining.reserve(nCount);
        for (int i = 0; i < nCount; ++i)
            qRemaining.append(i);
    } else if (!m_qIncludedSamples.contains(-1)) {
        QVector<bool> qListed(nCount, false);
        for (qint64 n : m_qIncludedSamples) {
            if (n >= 0 && n < nCount && !qListed[int(n)]) {
                qListed[int(n)] = true;
                qRemaining.append(n);
            }
        }
    }
    // With 10 samples and a list of 2, 2, 5 and 12, samples 2 and 5 stay and 8 are excluded.
    SetPropertyInt("ExcludedSamples", m_nSampleCount - qRemaining.size());

    ExcludeSamples(qRemaining);

    for (int r = 0; r < m_qRangeColumnIds.size(); ++r) {
        // Values of all samples are needed, not just the visible ones, because they are looked up
        // by sample number and the visible flags are still those of the previous pass.
        const QVector<double> qValues = GetValues(m_qRangeColumnIds[r], false);
        const double dMin = m_qRanges[r].first;
        const double dMax = m_qRanges[r].second;
        // Runs backwards because a removal shifts the entries behind it.
        for (int i = qRemaining.size() - 1; i >= 0; --i) {
            const qint64 n = qRemaining[i];
            // A missing value is dropped even if the range would cover it. NaN fails both
            // comparisons and is dropped too.
            const bool bKeep = n < qValues.size() && qValues[int(n)] != double(MissingValue) &&
                               qValues[int(n)] >= dMin && qValues[int(n)] <= dMax;
            if (!bKeep)
                qRemaining.remove(i);
        }
    }
    SetPropertyInt("RemainingSamples", qRemaining.size());
    // Includes the samples already counted as excluded: if a range then drops sample 5 from the
    // example above, 1 remains and 9 are filtered.
    SetPropertyInt("FilteredSamples", m_nSampleCount - qRemaining.size());

    m_qSelected.resize(nCount);
    m_qVisible.resize(nCount);
    QVector<bool> qIsRemaining(nCount, false);
    qint64 nSelected = 0;
    for (qint64 n : qRemaining) {
        if (n >= 0 && n < nCount) {
            qIsRemaining[int(n)] = true;
            nSelected += m_qSelected[int(n)] ? 1 : 0;
        }
    }
    SetSelectedSamplesProperty(nSelected);

    QVector<qint64> qChanged;
    for (int i = 0; i < nCount; ++i) {
        const bool bVisible = qIsRemaining[i];
        // Compared before the old flag is overwritten, so that the list holds only real changes.
        if (bVisible != m_qVisible[i] && i < nLimit)
            qChanged.append(i);
        m_qVisible[i] = bVisible;
        // A sample that gets hidden loses its selection, and showing it again later does not bring
        // the selection back.
        m_qSelected[i] = bVisible && m_qSelected[i];
    }
    if (!qChanged.isEmpty() && bNotify)
        emit SignalSampleVisibleChanged(m_nId, qChanged);
}

// The last step of a rebuild. The count and flag sizes are set first because the filter pass works
// from them, and the data signal goes out once visibility is settled.
void CDataFilter::FinishResample(qint64 nSampleCount)
{
    m_nSampleCount = qMax<qint64>(0, nSampleCount);
    m_qSelected.resize(int(m_nSampleCount));
    m_qVisible.resize(int(m_nSampleCount));
    SetPropertyInt("TotalSamples", m_nSampleCount);
    // A report count of 0 keeps the pass from listing single visibility changes, since the signal
    // below announces the whole list as new.
    ApplyFilters(0, true);
    emit SignalSampleDataChanged(m_nId);
}

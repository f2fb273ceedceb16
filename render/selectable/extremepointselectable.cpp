/*
 * Searches each subject for the extremes of one variable and puts two point markers at the overall
 * minimum and maximum. Subject ids, valid flags and results sit in three lists that share one
 * index, so they must grow and shrink together. A change of subjects, variable or grid clears or
 * drops the affected flags, ComputeAll searches what is unflagged, and RefreshDrawable then picks
 * the winners and moves the markers. Signals from the selectable manager lead into the same steps
 * when a subject changes or is deleted.
 */
#include "render/selectable/extremepointselectable.h"

#include "render/drawable/drawableservices.h"
#include "render/drawable/pointdrawable.h"
#include "render/selectable/selectablemanager.h"
#include "render/selectable/selectableservices.h"

#include <QDataStream>

#include <cfloat>

namespace {

// A value of the columns: 'g' with 6 digits, "-" for none.
QString ExtremeValueText(const QVector<SScalarExtreme>& qResults, int nIndex, bool bMinimum)
{
    // FindExtremeIndex answers -1 when no subject has a usable result, and that index arrives here
    // unchecked.
    if (nIndex < 0 || nIndex >= qResults.size())
        return QString("-");
    const double d = bMinimum ? qResults[nIndex].minValue : qResults[nIndex].maxValue;
    if (d == DBL_MAX || d == -DBL_MAX)
        return QString("-");
    // Six significant digits, so 1234567 reads as 1.23457e+06.
    return QString::number(d, 'g', 6);
}

} // namespace

// The base is told not to register. Registration waits until both markers exist and have their
// colours, so that nobody is handed a half-built selectable.
CExtremePointSelectable::CExtremePointSelectable(qint64 nMask, qint64 nSimulationId, qint64 nViewId, qint64 nItemId,
                                                 bool bRegisterNow)
    : CObjectSelectable(nMask, nSimulationId, nViewId, nItemId, false)
{
    SetColumnCount(2);
    StoreMask(nMask);
    SetBaseMask(4);
    SetBaseDataDockMask(4);
    m_pMinMarker = new CPointDrawable(nSimulationId, nViewId, nItemId);
    AddDrawable(m_pMinMarker);
    m_pMaxMarker = new CPointDrawable(nSimulationId, nViewId, nItemId);
    AddDrawable(m_pMaxMarker);
    m_pMinMarker->SetWireframeColor(m_qMinColor);
    m_pMaxMarker->SetWireframeColor(m_qMaxColor);
    ComputeAll();
    // With no subjects yet, FindExtremeIndex gives -1 for both extremes, so this hides both
    // markers.
    RefreshDrawable();
    if (bRegisterNow)
        CSelectableManager::Instance()->RegisterSelectable(this);
    CSelectableManager* pManager = CSelectableManager::Instance();
    connect(pManager, &CSelectableManager::SignalSelectableDeleted, this,
            &CExtremePointSelectable::SlotSelectableDeleted);
    connect(pManager, &CSelectableManager::SignalUpdateSelectable, this,
            &CExtremePointSelectable::SlotSelectableChanged);
}

CExtremePointSelectable::~CExtremePointSelectable()
{
    // The base destructor announces the deletion; nothing of this kind may
    // answer it any more.
    disconnect(CSelectableManager::Instance(), nullptr, this, nullptr);
    // The markers were handed over through AddDrawable and are not deleted here. Null pointers
    // make RefreshDrawable and both slots do nothing if they are still called.
    m_pMinMarker = nullptr;
    m_pMaxMarker = nullptr;
}

// ------------------------------------------------------------------ subjects

void CExtremePointSelectable::SetSubjects(const QVector<qint64>& qIds)
{
    m_qSubjects.clear();
    // Keeps the first place of each id: {5, 7, 5} becomes {5, 7}, and this selectable's own id is
    // dropped.
    for (qint64 nId : qIds)
        if (nId != GetId() && !m_qSubjects.contains(nId))
            m_qSubjects.append(nId);
    // Filling with a size also resizes, which brings both lists back in step with the subjects.
    m_qValid.fill(false, m_qSubjects.size());
    m_qResults.fill(SScalarExtreme(), m_qSubjects.size());
    ComputeAll();
    RefreshDrawable();
}

void CExtremePointSelectable::AddSubject(qint64 nId)
{
    if (nId == GetId() || m_qSubjects.contains(nId))
        return;
    m_qSubjects.append(nId);
    m_qValid.append(false);
    m_qResults.append(SScalarExtreme());
    ComputeSubject(nId);
    RefreshDrawable();
}

// Takes the entry out of all three lists; the index must be valid. It does not refresh, so that
// RemoveSubjects can take out many and refresh once at the end.
void CExtremePointSelectable::RemoveSubjectAt(int nIndex)
{
    m_qSubjects.removeAt(nIndex);
    m_qValid.removeAt(nIndex);
    m_qResults.removeAt(nIndex);
}

void CExtremePointSelectable::RemoveSubject(qint64 nId)
{
    const int nIndex = m_qSubjects.indexOf(nId);
    if (nIndex < 0)
        return;
    RemoveSubjectAt(nIndex);
    RefreshDrawable();
}

void CExtremePointSelectable::RemoveSubjects(const QVector<qint64>& qIds)
{
    for (qint64 nId : qIds) {
        const int nIndex = m_qSubjects.indexOf(nId);
        if (nIndex >= 0)
            RemoveSubjectAt(nIndex);
    }
    RefreshDrawable();
}

// Searches one subject whether or not its flag is set, which SlotSelectableChanged relies on. An
// id that is not a subject is ignored.
void CExtremePointSelectable::ComputeSubject(qint64 nId)
{
    const int nIndex = m_qSubjects.indexOf(nId);
    if (nIndex < 0)
        return;
    ISelectable* p = CSelectableManager::Instance()->GetSelectable(OwnViewId(), OwnSimulationId(), nId);
    // The flag means "searched", not "has values": a subject the manager cannot find is flagged
    // too and gets a default result, so ComputeAll does not look it up again.
    m_qValid[nIndex] = true;
    m_qResults[nIndex] = p ? p->CalculateScalarExtreme(m_nVariableId) : SScalarExtreme();
}

void CExtremePointSelectable::ComputeAll()
{
    for (int n = 0; n < m_qSubjects.size(); ++n)
        if (!m_qValid[n])
            ComputeSubject(m_qSubjects[n]);
}

void CExtremePointSelectable::OnGridReread()
{
    // Without a size, fill keeps the length and only clears the flags, so the lists stay in step
    // and ComputeAll searches every subject.
    m_qValid.fill(false);
    ComputeAll();
    RefreshDrawable();
    CSelectable::Invalidate();
}

// Any nWhich other than 0 asks for the maximum. For results 2..9, 1..5 and 1..9 the minimum is at
// index 1 and the maximum at index 0: the third subject only equals the best so far, and the
// strict comparison keeps the earlier one.
int CExtremePointSelectable::FindExtremeIndex(int nWhich) const
{
    if (m_qSubjects.isEmpty())
        return -1;
    const bool bMinimum = nWhich == 0;
    double dBest = bMinimum ? DBL_MAX : -DBL_MAX;
    int nBest = -1;
    for (int n = 0; n < m_qSubjects.size(); ++n) {
        const SScalarExtreme& s = m_qResults[n];
        // An empty result (max not at least min, NaN included) never wins.
        if (!m_qValid[n] || !(s.maxValue >= s.minValue))
            continue;
        if (bMinimum ? s.minValue < dBest : s.maxValue > dBest) {
            dBest = bMinimum ? s.minValue : s.maxValue;
            nBest = n;
        }
    }
    return nBest;
}

void CExtremePointSelectable::RefreshDrawable()
{
    if (m_pMinMarker && m_pMaxMarker)
        UpdatePointDrawable();
}

// Picks both winners from the stored results without searching again. A marker shows only when its
// extreme exists and its switch is on.
void CExtremePointSelectable::UpdatePointDrawable()
{
    const int m = FindExtremeIndex(0);
    const int M = FindExtremeIndex(1);
    m_pMinMarker->SetForceInvisible(m == -1 || !m_bShowMin);
    // The position is set even while the switch hides the marker, so SetShowMin and SetShowMax can
    // bring it back without moving it. With no extreme the old position stays, unseen.
    if (m != -1)
        m_pMinMarker->SetPosition(m_qResults[m].minPoint);
    m_pMaxMarker->SetForceInvisible(M == -1 || !m_bShowMax);
    if (M != -1)
        m_pMaxMarker->SetPosition(m_qResults[M].maxPoint);
    CSelectableManager::Instance()->UpdateSelectable(this);
}

void CExtremePointSelectable::SetVariable(qint64 nVariableId)
{
    if (nVariableId == m_nVariableId)
        return;
    // The stored results belong to the previous variable, so the new id must be in place before
    // the flags are cleared and the subjects searched.
    m_nVariableId = nVariableId;
    m_qValid.fill(false);
    ComputeAll();
    RefreshDrawable();
}

void CExtremePointSelectable::SetOperator(int nOperator)
{
    if (nOperator == m_nOperator)
        return;
    m_nOperator = nOperator;
    // No search is needed, because neither the search nor the choice of winners reads the
    // operator.
    RefreshDrawable();
}

// ------------------------------------------------------------------ handlers

void CExtremePointSelectable::SetPointSize(double dSize)
{
    m_dPointSize = dSize;
    m_pMinMarker->SetPointSize(dSize);
    m_pMaxMarker->SetPointSize(dSize);
    CSelectableManager::Instance()->UpdateSelectable(this);
}

void CExtremePointSelectable::SetMinColor(const QColor& qColor)
{
    m_qMinColor = qColor;
    m_pMinMarker->SetWireframeColor(qColor);
    CSelectableManager::Instance()->UpdateSelectable(this);
}

void CExtremePointSelectable::SetMaxColor(const QColor& qColor)
{
    m_qMaxColor = qColor;
    m_pMaxMarker->SetWireframeColor(qColor);
    CSelectableManager::Instance()->UpdateSelectable(this);
}

void CExtremePointSelectable::SetShowLabel(bool bShow)
{
    m_bShowLabel = bShow;
    CSelectableManager::Instance()->UpdateSelectable(this);
}

void CExtremePointSelectable::SetShowMin(bool bShow)
{
    m_bShowMin = bShow;
    // Switching on is not enough to show the marker: without a minimum it would appear at a place
    // that means nothing.
    m_pMinMarker->SetForceInvisible(!bShow || FindExtremeIndex(0) == -1);
    CSelectableManager::Instance()->UpdateSelectable(this);
}

void CExtremePointSelectable::SetShowMax(bool bShow)
{
    m_bShowMax = bShow;
    m_pMaxMarker->SetForceInvisible(!bShow || FindExtremeIndex(1) == -1);
    CSelectableManager::Instance()->UpdateSelectable(this);
}

void CExtremePointSelectable::SetVisible(bool bVisible, bool bWithAttached)
{
    m_bShown = bVisible;
    CSelectable::SetVisible(bVisible, bWithAttached);
}

// ------------------------------------------------------------------ texts

QString CExtremePointSelectable::GetColumnText(int nColumn) const
{
    switch (nColumn) {
    case 0: {
        // The id is checked before its name is asked for, so an unset or vanished variable gives
        // "MIN+MAX(Not Set)".
        const bool bKnown = m_nVariableId != -1 && SelectableServices().VariableExists(m_nVariableId);
        return QString("MIN+MAX(%1)").arg(bKnown ? DrawableServices().VariableName(m_nVariableId) : QString("Not Set"));
    }
    // The two values can come from different subjects, for example "1.5 / 20", and a missing one
    // reads "-".
    case 1:
        return QString("%1 / %2")
            .arg(ExtremeValueText(m_qResults, FindExtremeIndex(0), true),
                 ExtremeValueText(m_qResults, FindExtremeIndex(1), false));
    default:
        return QString();
    }
}

QString CExtremePointSelectable::GetStatusbarString() const
{
    // Both texts go into a single arg call, which replaces the markers in one pass. With chained
    // calls, a variable name containing "%2" would be taken for a marker.
    return QString("%1 %2").arg(GetColumnText(0), GetColumnText(1));
}

// ------------------------------------------------------------------ state

QByteArray CExtremePointSelectable::SaveDrawableStates() const
{
    QByteArray qStates;
    QDataStream s(&qStates, QIODevice::WriteOnly);
    // LoadDrawableStates reads these fields in exactly this order, so a new field belongs at the
    // end. The subjects and the variable are written in encoded form and turned back into ids on
    // loading, and the operator is written as qint32 to fix its width.
    s << CSelectable::SaveDrawableStates() << CSelectableManager::Instance()->EncodeSelectables(m_qSubjects)
      << DrawableServices().VariableKey(m_nVariableId) << qint32(m_nOperator) << m_dPointSize << m_qMinColor
      << m_qMaxColor << m_bShowLabel << m_bShowMin << m_bShowMax;
    return qStates;
}

// Looks at the switches only, not at whether an extreme exists, so a RefreshDrawable has to
// follow, as it does in LoadDrawableStates.
void CExtremePointSelectable::ApplyMarkerSettings()
{
    m_pMinMarker->SetForceInvisible(!m_bShowMin);
    m_pMaxMarker->SetForceInvisible(!m_bShowMax);
    m_pMinMarker->SetWireframeColor(m_qMinColor);
    m_pMaxMarker->SetWireframeColor(m_qMaxColor);
    m_pMinMarker->SetPointSize(m_dPointSize);
    m_pMaxMarker->SetPointSize(m_dPointSize);
}

bool CExtremePointSelectable::LoadDrawableStates(const QByteArray& qStates, double dVersion)
{
    // A state equal to the present one changes nothing, which saves searching all subjects again.
    if (qStates == SaveDrawableStates())
        return true;
    QDataStream s(qStates);
    QByteArray qBase;
    s >> qBase;
    // This is the only failure reported, and it comes before any field of this class has been
    // changed.
    if (s.status() != QDataStream::Ok || !CSelectable::LoadDrawableStates(qBase, dVersion))
        return false;
    QByteArray qSubjects;
    QByteArray qVariableKey;
    s >> qSubjects >> qVariableKey;
    m_qSubjects.clear();
    m_qValid.clear();
    m_qResults.clear();
    for (qint64 nId : CSelectableManager::Instance()->DecodeSelectables(qSubjects, OwnViewId(), OwnSimulationId())) {
        // The rules of SetSubjects are applied again, since decoded ids may repeat or name this
        // selectable.
        if (nId == GetId() || m_qSubjects.contains(nId))
            continue;
        m_qSubjects.append(nId);
        m_qValid.append(false);
        m_qResults.append(SScalarExtreme());
    }
    // The variable must be known before ComputeAll runs below, because every search uses it.
    m_nVariableId = DrawableServices().ResolveVariableKey(qVariableKey);
    qint32 nOperator = 0;
    s >> nOperator;
    // If the data ends before the operator, it falls back to 0 and the marker settings below keep
    // their present values.
    m_nOperator = s.status() == QDataStream::Ok ? nOperator : 0;
    if (s.status() == QDataStream::Ok) {
        // Older states end early: what the stream cannot supply reads as
        // 0, false or an invalid colour.
        double dSize = 0.0;
        QColor qMin;
        QColor qMax;
        bool bLabel = false;
        s >> dSize >> qMin >> qMax >> bLabel;
        m_dPointSize = dSize;
        m_qMinColor = qMin;
        m_qMaxColor = qMax;
        m_bShowLabel = bLabel;
        bool bShowMin = false;
        if (s.status() == QDataStream::Ok)
            s >> bShowMin;
        m_bShowMin = s.status() == QDataStream::Ok && bShowMin;
        bool bShowMax = false;
        if (s.status() == QDataStream::Ok)
            s >> bShowMax;
        m_bShowMax = s.status() == QDataStream::Ok && bShowMax;
        ApplyMarkerSettings();
    }
    m_qValid.fill(false);
    ComputeAll();
    // The markers follow the new results at once: a marker without its
    // extreme is not left showing at an old place.
    RefreshDrawable();
    return true;
}

// The item id argument is not used: the clone gets -1. It registers inside its constructor, before
// FinishClone runs, so its results and markers are brought up to date afterwards.
ISelectable* CExtremePointSelectable::Clone(qint64 nViewId, qint64) const
{
    auto* pClone = new CExtremePointSelectable(GetMask(), OwnSimulationId(), nViewId, -1, true);
    FinishClone(pClone);
    pClone->ComputeAll();
    pClone->RefreshDrawable();
    return pClone;
}

// ------------------------------------------------------------------ slots

void CExtremePointSelectable::SlotSelectableDeleted(ISelectable* pSelectable)
{
    // Every deletion in the manager arrives here; RemoveSubject ignores ids that are not subjects.
    // The results of the other subjects stay valid, so only the winners are picked again.
    if (pSelectable && m_pMinMarker)
        RemoveSubject(pSelectable->GetId());
}

void CExtremePointSelectable::SlotSelectableChanged(ISelectable* pSelectable)
{
    if (!pSelectable || !m_pMinMarker || m_bRefreshing || !m_qSubjects.contains(pSelectable->GetId()))
        return;
    // RefreshDrawable ends in UpdateSelectable, which can lead back to this slot through another
    // selectable. The flag has to be up before that call and down again after it, or later changes
    // would be ignored.
    m_bRefreshing = true;
    ComputeSubject(pSelectable->GetId());
    RefreshDrawable();
    m_bRefreshing = false;
}

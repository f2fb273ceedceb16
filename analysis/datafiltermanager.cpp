/*
 * Keeps the program's data filters in one list, in registration order, and runs id and key
 * look-ups, removal, saving and loading over that list. A filter enters through Register, which
 * numbers it and relays its signals, and leaves through RemoveFilter, which cuts the relay and
 * deletes it. While the manager lives, four hooks in DataSourceServices let data series ask for
 * filter and column keys. SaveFilters and LoadFilters must keep the same field order; loading
 * matches records by key, not by filter id.
 */
#include "analysis/datafiltermanager.h"

#include "analysis/analysiskinds.h"
#include "analysis/analysisservices.h"
#include "analysis/analysisstream.h"
#include "analysis/datafilter.h"
#include "analysis/samplesignals.h"
#include "core/datasourceservices.h"

#include <QDataStream>
#include <QSet>

#include <climits>

namespace {

// Whether a saved filter of the type can be made again over what its record
// resolved to: a grid line and a table of a log item need their item, the
// other kinds their simulation and view; the rest are never made from bytes.
// A reload deletes the log items, and with them their tabular filters, before
// it restores the filters: made again here, a table keeps its rows.
bool CanRebuildFilter(qint64 nType, qint64 nViewId, qint64 nSimulationId, qint64 nItemId)
{
    switch (nType) {
    case 0:
    case 6: return nItemId != -1;
    // Codes 3 and 4 are the flux and force-distribution filters; their factories use the view and
    // the simulation and ignore the item id.
    case 1:
    case 3:
    case 4:
    case 5:
    case 7:
    case 8: return nSimulationId != -1 && nViewId != -1;
    // Takes code 2 and any other number read from the bytes, so the narrowing to int in
    // LoadFilters meets only codes 0 to 8.
    default: return false;
    }
}

} // namespace

CDataFilterManager* CDataFilterManager::Instance()
{
    static CDataFilterManager s_qManager;
    return &s_qManager;
}

CDataFilterManager::CDataFilterManager()
{
    // The hooks capture this, so the destructor has to clear them. An unknown filter id answers
    // with an empty key or -1, not with an error.
    SDataSourceServices& s = DataSourceServices();
    s.m_fnFilterKey = [this](qint64 nId) {
        const CDataFilter* p = GetFilter(nId);
        return p ? p->SaveToByteArray() : QByteArray();
    };
    s.m_fnColumnKey = [this](qint64 nId, qint64 nColumnId) {
        const CDataFilter* p = GetFilter(nId);
        return p ? p->GetColumnKey(nColumnId) : QByteArray();
    };
    s.m_fnFindFilterByKey = [this](const QByteArray& qKey) {
        const CDataFilter* p = FindFilterByKey(qKey);
        return p ? p->GetId() : qint64(-1);
    };
    s.m_fnFindColumnByKey = [this](qint64 nId, const QByteArray& qKey) {
        const CDataFilter* p = GetFilter(nId);
        return p ? p->FindColumnByKey(qKey) : qint64(-1);
    };
    // Lets signals that carry a list of ids travel over queued connections, which need the
    // argument type registered.
    qRegisterMetaType<QVector<qint64>>("QVector<qint64>");
}

CDataFilterManager::~CDataFilterManager()
{
    // The first filter goes on each pass until the list is empty. The hooks stay set meanwhile, so
    // code run by a filter's destructor can still ask them.
    while (!m_qFilters.isEmpty())
        RemoveFilter(m_qFilters.first()->GetId());
    SDataSourceServices& s = DataSourceServices();
    s.m_fnFilterKey = nullptr;
    s.m_fnColumnKey = nullptr;
    s.m_fnFindFilterByKey = nullptr;
    s.m_fnFindColumnByKey = nullptr;
}

void CDataFilterManager::Register(CDataFilter* pFilter)
{
    if (!pFilter || m_qFilters.contains(pFilter))
        return;
    // With ids 1, 2, 3 and filter 2 removed, the next id is 4; with filter 3 removed instead, the
    // next filter gets 3 again, so an id kept after a removal may later name another filter.
    pFilter->SetId(m_qFilters.isEmpty() ? 1 : m_qFilters.last()->GetId() + 1);
    m_qFilters.append(pFilter);
    ConnectFilter(pFilter, true);
}

CDataFilter* CDataFilterManager::GetFilter(qint64 nId) const
{
    for (CDataFilter* p : m_qFilters)
        if (p->GetId() == nId)
            return p;
    return nullptr;
}

CDataFilter* CDataFilterManager::FindFilterByKey(const QByteArray& qKey) const
{
    for (CDataFilter* p : m_qFilters)
        if (p->MatchesKey(qKey))
            return p;
    return nullptr;
}

void CDataFilterManager::RemoveFilter(qint64 nId)
{
    for (int i = 0; i < m_qFilters.size(); ++i) {
        if (m_qFilters[i]->GetId() == nId) {
            // Out of the list before it is deleted: a look-up made from the filter's destructor no
            // longer finds it, and its last signals are not relayed.
            CDataFilter* pFilter = m_qFilters.takeAt(i);
            ConnectFilter(pFilter, false);
            delete pFilter;
            break;
        }
    }
    emit SignalDataFilterDeleted(nId);
}

void CDataFilterManager::ConnectFilter(CDataFilter* pFilter, bool bConnect)
{
    if (!pFilter)
        return;
    if (!bConnect) {
        // The null signal and null slot cut all connections from this filter to the manager at
        // once, whatever was connected below.
        disconnect(pFilter, nullptr, this, nullptr);
        return;
    }
    using OwnCountSignal = void (CDataFilterManager::*)(qint64, qint64);
    using OwnListSignal = void (CDataFilterManager::*)(qint64, QVector<qint64>);
    // SignalSampleVisibleChanged has a one-sample and a list form; the casts choose which overload
    // each argument means.
    ConnectSampleSignals(pFilter, this, &CDataFilterManager::SignalSampleCountChanged,
                         &CDataFilterManager::SignalSampleDataChanged, &CDataFilterManager::SignalSampleSelectionChanged,
                         &CDataFilterManager::SignalSampleSelected,
                         static_cast<OwnCountSignal>(&CDataFilterManager::SignalSampleVisibleChanged),
                         static_cast<OwnListSignal>(&CDataFilterManager::SignalSampleVisibleChanged));
    connect(pFilter, &CDataFilter::SignalPropertyParameterChanged, this,
            &CDataFilterManager::SignalPropertyParameterChanged, Qt::UniqueConnection);
}

QByteArray CDataFilterManager::SaveFilters()
{
    QByteArray qBytes;
    QDataStream s(&qBytes, QIODevice::WriteOnly);
    s << qint64(m_qFilters.size());
    for (int i = 0; i < m_qFilters.size(); ++i) {
        CDataFilter* pFilter = m_qFilters[i];
        // Simulation and item go out as identity and key, which LoadFilters looks up again; the
        // view goes out as its plain id and is translated by position.
        s << qint64(pFilter->GetType()) << pFilter->GetViewId()
          << AnalysisServices::SimulationIdentity(pFilter->GetSimulationId())
          << AnalysisServices::ItemKey(pFilter->GetSimulationId(), pFilter->GetItemId());
        // Set before the filter writes its key and state, so that neither can see the index of an
        // earlier save.
        pFilter->SetSaveIndex(i);
        s << pFilter->SaveToByteArray() << pFilter->SaveState();
    }
    return qBytes;
}

bool CDataFilterManager::LoadFilters(const QByteArray& qBytes, const QVector<qint64>& qSavedViewIds,
                                     const QVector<qint64>& qCurrentViewIds, double dVersion)
{
    QDataStream s(qBytes);
    qint64 nRecords = 0;
    if (!AnalysisStream::ReadRecordCount(s, nRecords))
        return false;
    QSet<qint64> qLoaded;
    for (qint64 r = 0; r < nRecords; ++r) {
        qint64 nType = -1;
        qint64 nSavedViewId = -1;
        QByteArray qIdentity;
        QByteArray qItemKey;
        QByteArray qKey;
        QByteArray qState;
        s >> nType >> nSavedViewId >> qIdentity >> qItemKey >> qKey >> qState;
        if (s.status() != QDataStream::Ok)
            return false;

        // The two id lists run in parallel. With saved views {4, 9} and current views {1, 2}, a
        // record of view 9 goes to view 2; a view with no partner becomes -1, and then simulation
        // and item are not looked up either.
        const int nSaved = qSavedViewIds.indexOf(nSavedViewId);
        const qint64 nViewId = nSaved >= 0 && nSaved < qCurrentViewIds.size() ? qCurrentViewIds[nSaved] : -1;
        const qint64 nSimulationId = nViewId == -1 ? -1 : AnalysisServices::FindSimulationByIdentity(qIdentity);
        const qint64 nItemId =
            nSimulationId != -1 && !qItemKey.isEmpty() ? AnalysisServices::FindItemIdByKey(nSimulationId, qItemKey) : -1;

        // A filter that is already registered is taken even when the view or simulation was not
        // found; those matter only for making a new one.
        CDataFilter* pFilter = FindFilterByKey(qKey);
        if (!pFilter && CanRebuildFilter(nType, nViewId, nSimulationId, nItemId)) {
            pFilter = AnalysisKinds::CreateRestoredFilter(int(nType), nViewId, nSimulationId, nItemId);
            // Does nothing for null or for a filter that its constructor has registered already.
            Register(pFilter);
        }
        if (!pFilter)
            continue;
        AnalysisStream::RestoreRecord(pFilter, qState, dVersion, qLoaded, [this](qint64 nId) { RemoveFilter(nId); });
    }
    // Reached only when all records were read. An early return leaves out this sweep, because
    // filters of the unread records would count as not restored.
    AnalysisStream::RemoveUnloaded(m_qFilters, qLoaded, [this](qint64 nId) { RemoveFilter(nId); });
    return true;
}

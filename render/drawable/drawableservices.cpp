#include "render/drawable/drawableservices.h"

#include <atomic>
#include <deque>
#include <mutex>

namespace {
std::atomic<quint64> g_nHighlightEpoch{1};

thread_local CKeptBoundsBuilt* t_pKeptBoundsBuilt = nullptr;

// The last changes of one selectable's flags, each with the count it moved
// to, and the count the last other change moved to. Selectables are made
// and deleted on worker threads too.
struct SHighlightJournal
{
    static constexpr size_t Kept = 1024;
    std::mutex qMutex;
    std::deque<std::pair<quint64, const ISelectable*>> qChanges;
    quint64 nLastWhole = 1;
};

SHighlightJournal& Journal()
{
    // Never destroyed: selectables deleted as the process ends note their
    // deletion after the statics made later than this one are gone.
    static SHighlightJournal* s = new SHighlightJournal;
    return *s;
}
} // namespace

quint64 HighlightEpoch()
{
    return g_nHighlightEpoch.load(std::memory_order_relaxed);
}

void NoteHighlightChange()
{
    SHighlightJournal& j = Journal();
    const std::lock_guard<std::mutex> qLock(j.qMutex);
    j.nLastWhole = g_nHighlightEpoch.fetch_add(1, std::memory_order_relaxed) + 1;
    j.qChanges.clear();
}

void NoteHighlightChangeOf(const ISelectable* pSelectable)
{
    SHighlightJournal& j = Journal();
    const std::lock_guard<std::mutex> qLock(j.qMutex);
    const quint64 nEpoch = g_nHighlightEpoch.fetch_add(1, std::memory_order_relaxed) + 1;
    if (j.qChanges.size() >= SHighlightJournal::Kept)
        j.qChanges.pop_front();
    j.qChanges.emplace_back(nEpoch, pSelectable);
}

bool HighlightChangesSince(quint64 nSince, std::vector<const ISelectable*>& qChanged)
{
    qChanged.clear();
    SHighlightJournal& j = Journal();
    const std::lock_guard<std::mutex> qLock(j.qMutex);
    const quint64 nNow = g_nHighlightEpoch.load(std::memory_order_relaxed);
    if (nSince >= nNow)
        return nSince == nNow;
    // Every count after nSince moved by one selectable's flags, each kept.
    if (j.nLastWhole > nSince || j.qChanges.empty() || j.qChanges.front().first > nSince + 1)
        return false;
    for (const auto& e : j.qChanges)
        if (e.first > nSince)
            qChanged.push_back(e.second);
    return true;
}

SDrawableServices& DrawableServices()
{
    static SDrawableServices s_qServices;
    return s_qServices;
}

namespace {

QStringList& MissingVariables()
{
    static QStringList s_qNames;
    return s_qNames;
}

} // namespace

qint64 SDrawableServices::ResolveVariableKey(const QByteArray& qKey) const
{
    const qint64 nId = FindVariableIdByKey(qKey);
    if (nId == -1 && !qKey.isEmpty()) {
        const QString sName = m_fnVariableNameOfKey ? m_fnVariableNameOfKey(qKey) : QString();
        // A key that does not even give its name is named as what it is.
        NoteMissingVariable(sName.isEmpty() ? QStringLiteral("(a damaged variable key)") : sName);
    }
    return nId;
}

qint64 SDrawableServices::ResolveVariableName(qint64 nSimulationId, const QString& sName) const
{
    if (sName.isEmpty())
        return -1;
    for (int nIndex = 0; nIndex <= 2; ++nIndex) {
        const qint64 nId = FindVariableId(nSimulationId, sName, nIndex);
        if (nId != -1)
            return nId;
    }
    NoteMissingVariable(sName);
    return -1;
}

void NoteMissingVariable(const QString& sName)
{
    if (!MissingVariables().contains(sName))
        MissingVariables().append(sName);
}

QStringList TakeMissingVariables()
{
    QStringList qNames;
    qNames.swap(MissingVariables());
    return qNames;
}

void SDrawableServices::BoundsBuilt(ISelectable* p) const
{
    if (!p)
        return;
    if (t_pKeptBoundsBuilt) {
        // (Told once for the faces of one owner built one after another.)
        std::vector<ISelectable*>& q = t_pKeptBoundsBuilt->m_qKept;
        if (q.empty() || q.back() != p)
            q.push_back(p);
    }
    else if (m_fnBoundsBuilt)
        m_fnBoundsBuilt(p);
}

CKeptBoundsBuilt::CKeptBoundsBuilt(std::vector<ISelectable*>& qKept) : m_qKept(qKept), m_pOuter(t_pKeptBoundsBuilt)
{
    t_pKeptBoundsBuilt = this;
}

CKeptBoundsBuilt::~CKeptBoundsBuilt()
{
    t_pKeptBoundsBuilt = m_pOuter;
}

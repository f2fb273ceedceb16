/*
 * While a recorder lives, Qt's add and remove hooks point at two functions here that keep a global
 * set of object addresses, guarded by a mutex. Hooks found at the start are still called, and are
 * put back at the end.
 */
#include "support/liveobjects.h"

#include <QMutex>
#include <QObject>

#include <unordered_set>

// Qt's hook table (qhooks_p.h, not installed): version, size, Qt version,
// then the callbacks for each QObject made and deleted.
extern quintptr Q_CORE_EXPORT qtHookData[];

namespace {

enum LiveObjectHook_e { LiveHookVersion = 0, LiveHookSize = 1, LiveHookAdd = 3, LiveHookRemove = 4 };
using LiveObjectCallback_t = void (*)(QObject*);

QMutex g_qLiveMutex;
std::unordered_set<QObject*> g_qLiveMade;
bool g_bLiveRecording = false;
quintptr g_nLivePreviousAdd = 0;
quintptr g_nLivePreviousRemove = 0;

void LiveObjectAdded(QObject* p)
{
    {
        // The lock ends before the earlier hook runs, since a hook that makes or deletes a QObject
        // would come back here and block on the mutex.
        QMutexLocker qLock(&g_qLiveMutex);
        g_qLiveMade.insert(p);
    }
    if (g_nLivePreviousAdd)
        reinterpret_cast<LiveObjectCallback_t>(g_nLivePreviousAdd)(p);
}

void LiveObjectRemoved(QObject* p)
{
    {
        QMutexLocker qLock(&g_qLiveMutex);
        // Erasing does nothing for an object made before recording began.
        g_qLiveMade.erase(p);
    }
    if (g_nLivePreviousRemove)
        reinterpret_cast<LiveObjectCallback_t>(g_nLivePreviousRemove)(p);
}

} // namespace

bool CLiveObjects::Available()
{
    // The remove hook is entry 4, so the table needs at least 5 entries.
    return qtHookData[LiveHookVersion] >= 1 && qtHookData[LiveHookSize] > LiveHookRemove;
}

CLiveObjects::CLiveObjects()
{
    // A second recorder leaves m_bRecording false, so its destructor does not touch the first
    // one's hooks.
    if (!Available() || g_bLiveRecording)
        return;
    g_bLiveRecording = m_bRecording = true;
    g_qLiveMade.clear();
    g_nLivePreviousAdd = qtHookData[LiveHookAdd];
    g_nLivePreviousRemove = qtHookData[LiveHookRemove];
    qtHookData[LiveHookAdd] = reinterpret_cast<quintptr>(&LiveObjectAdded);
    qtHookData[LiveHookRemove] = reinterpret_cast<quintptr>(&LiveObjectRemoved);
}

CLiveObjects::~CLiveObjects()
{
    if (!m_bRecording)
        return;
    qtHookData[LiveHookAdd] = g_nLivePreviousAdd;
    qtHookData[LiveHookRemove] = g_nLivePreviousRemove;
    g_bLiveRecording = false;
    QMutexLocker qLock(&g_qLiveMutex);
    g_qLiveMade.clear();
}

QList<QObject*> CLiveObjects::Alive() const
{
    // The result is a snapshot in no particular order; its pointers stay valid only until the
    // objects are deleted.
    QMutexLocker qLock(&g_qLiveMutex);
    QList<QObject*> q;
    for (QObject* p : g_qLiveMade)
        q << p;
    return q;
}

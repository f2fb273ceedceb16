/*
 * Keeps the tasks in one list, which is read and changed only under the mutex.
 */
#include "core/taskmanager.h"

#include "core/task.h"

#include <QMutexLocker>

CTaskManager::CTaskManager() = default;

CTaskManager::~CTaskManager()
{
    QMutexLocker qLock(&m_qMutex);
    for (CTask* pTask : m_qTasks)
        delete pTask;
    m_qTasks.clear();
}

CTaskManager* CTaskManager::Instance()
{
    static CTaskManager s_qManager;
    return &s_qManager;
}

void CTaskManager::AddTask(CTask* pTask)
{
    QMutexLocker qLock(&m_qMutex);
    m_qTasks.append(pTask);
}

void CTaskManager::RemoveTask(CTask* pTask)
{
    QMutexLocker qLock(&m_qMutex);
    const int n = m_qTasks.indexOf(pTask);
    if (n < 0)
        return;
    m_qTasks.remove(n);
    // Deleted with the non-recursive mutex held: a task's destructor must not call the manager, or
    // it would deadlock.
    delete pTask;
}

int CTaskManager::GetTaskCount()
{
    QMutexLocker qLock(&m_qMutex);
    return m_qTasks.size();
}

#pragma once
// The process-wide list of tasks. It owns the listed tasks. Its mutex also
// serialises formula evaluation, whose bound variables are shared.

#include <QMutex>
#include <QVector>

class CTask;

class CTaskManager
{
public:
    CTaskManager();
    virtual ~CTaskManager();

    static CTaskManager* Instance();

    void AddTask(CTask* pTask);
    // Removes and deletes a listed task; a task that is not listed is left alone.
    void RemoveTask(CTask* pTask);
    // Number of listed tasks.
    int GetTaskCount();

    QMutex& GetMutex() { return m_qMutex; }

private:
    QMutex m_qMutex;
    QVector<CTask*> m_qTasks;
};

#pragma once
// Background tasks: a task carries one piece of file work for the object that
// created it. Every task enters the task manager when it is built and leaves
// it, and is destroyed, through CTaskManager::RemoveTask.

#include <QObject>
#include <QtGlobal>

enum TaskStatus_e : qint32
{
    TaskSucceeded = 0,
    TaskAborted = 1,
    TaskOutOfMemory = 2,
    TaskFailed = 3,
    TaskWrongKind = 5, // the object is of the wrong kind for its file
    NotLoaded = 6      // no result yet
};

class CTaskCreator : public QObject
{
    Q_OBJECT
public:
    CTaskCreator() : QObject(nullptr) {}

public slots:
    virtual void TaskFinished(qlonglong nTaskId, TaskStatus_e eStatus) = 0;
};

class CTask : public CTaskCreator
{
    Q_OBJECT
public:
    explicit CTask(CTaskCreator* pCreator);
    ~CTask() override;

    CTaskCreator* GetCreator() const { return m_pCreator; }
    qint64 GetId() const { return m_nId; }
    bool IsAborted() const { return m_bAbort; }
    bool GetWaitForFinish() const { return m_bWaitForFinish; }

public slots:
    void TaskFinished(qlonglong nTaskId, TaskStatus_e eStatus) override;
    void SetWaitForFinish(bool bWait) { m_bWaitForFinish = bWait; }
    void Abort() { m_bAbort = true; }

protected:
    CTaskCreator* m_pCreator = nullptr;
    qint64 m_nId = 0;
    bool m_bWaitForFinish = false;
    volatile bool m_bAbort = false;
};

/*
 * Numbers tasks from 1 with an atomic counter, so tasks built on several threads get different
 * ids.
 */
#include "core/task.h"

#include "core/taskmanager.h"

#include <atomic>

namespace {
std::atomic<qint64> s_nNextTaskId{1};
}

CTask::CTask(CTaskCreator* pCreator) : m_pCreator(pCreator), m_nId(s_nNextTaskId.fetch_add(1))
{
    CTaskManager::Instance()->AddTask(this);
}

CTask::~CTask() = default;

void CTask::TaskFinished(qlonglong, TaskStatus_e)
{
}

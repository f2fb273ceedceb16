#pragma once
// Reads and writes grid files for one job: callers create one on the stack.
// It is a task creator, so that it can own tasks and receive their results.

#include "core/task.h"

class IGrid;

class CGridIO : public CTaskCreator
{
    Q_OBJECT
public:
    CGridIO();
    ~CGridIO() override;

    // Fills a structured storage grid from its PLOT3D file: 0 loaded,
    // 2 the point arrays could not be allocated, 3 failed for good.
    TaskStatus_e ReadPlot3DBlock(IGrid* pGrid);

    TaskStatus_e GetTaskStatus() const { return m_eTaskStatus; }

public slots:
    void TaskFinished(qlonglong nTaskId, TaskStatus_e eStatus) override;

private:
    TaskStatus_e m_eTaskStatus = NotLoaded;
};

#pragma once
// Reads and writes grid files for one job: callers create one on the stack.
// It is a task creator, so that it can own tasks and receive their results.

#include "core/geometry.h"
#include "core/task.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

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

    // Loads an unstructured grid by its file kind: STAR-CD vertex files and
    // CGNS files (5 when the grid is not an unstructured grid); 3 for any
    // other kind, or a file that is missing.
    TaskStatus_e LoadUnstructuredGrid(IGrid* pGrid);
    // The boundary patch names of a CGNS grid file; other kinds leave the set.
    void LoadGridInfo(const QString& sFileName, QSet<QString>& qPatchNames);
    // The solution field names of a CGNS file.
    QStringList LoadScalarNames(const QString& sFileName);

    // Writes the grids, or boxes of them (corner lists may be shorter than the
    // grid list, or empty), into one multi-block 3-D PLOT3D file with the real
    // width and record framing of the grid file type code. A pack is written
    // as its blocks, one after another, each with the pack's box clipped to
    // it. The file is replaced only when the whole save succeeded. True when
    // written.
    bool SaveGrid(const QString& sFileName, qint32 nType, const QList<IGrid*>& qGrids,
                  const QVector<IVector3D>& qFirstCorners, const QVector<IVector3D>& qLastCorners);
    // Writes the whole grids of items as SaveGrid does: each item's grid
    // fetched from the grid manager at the time (with bAsPack every sub-grid
    // of the item, else the item's grid of any inner id), the items without
    // a grid left out, every fetched grid disposed afterwards. False, with
    // the reason in GetErrorText, when nothing was written.
    bool SaveItemGrids(const QString& sFileName, qint32 nType, qint64 nSimulationId, const QVector<qint64>& qItemIds,
                       bool bAsPack, double dTime);
    // Why the last save failed; empty after a success.
    const QString& GetErrorText() const { return m_sErrorText; }

    TaskStatus_e GetTaskStatus() const { return m_eTaskStatus; }

public slots:
    void TaskFinished(qlonglong nTaskId, TaskStatus_e eStatus) override;

private:
    TaskStatus_e m_eTaskStatus = NotLoaded;
    QString m_sErrorText;
};

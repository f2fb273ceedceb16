#pragma once
// Writes structured grid blocks, or boxes of them, into one multi-block 3-D
// PLOT3D grid file with 4-byte integers in the machine's byte order. Only two
// properties of the type code apply: the real width and whether records are
// framed by 4-byte markers.

#include "core/geometry.h"
#include "core/task.h"

#include <QString>
#include <QVector>

class IGrid;

class CSaveGridTask : public CTask
{
    Q_OBJECT
public:
    CSaveGridTask(CTaskCreator* pCreator, const QString& sFileName, qint32 nType, const QVector<IGrid*>& qGrids,
                  const QVector<IVector3D>& qFirstCorners, const QVector<IVector3D>& qLastCorners);
    ~CSaveGridTask() override;

    // Writes the file on the calling thread: 0 written, 3 failed (the file
    // that was there before is left untouched), 1 stopped by Abort.
    TaskStatus_e Run();
    // Why the last run failed, for the user; empty after a success or abort.
    const QString& GetErrorText() const { return m_sErrorText; }

private:
    // Keeps and logs the reason; the failed status.
    TaskStatus_e Refuse(const QString& sText);

    QString m_sErrorText;
    QString m_sFileName;
    qint32 m_nType = 2;
    QVector<IGrid*> m_qGrids;
    QVector<IVector3D> m_qFirstCorners;
    QVector<IVector3D> m_qLastCorners;
};

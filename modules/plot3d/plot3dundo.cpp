// Undo and redo of a PLOT3D simulation. Its data are the files it names,
// which undo never reads again; what the user changes in place (the views'
// display states and the blocks' transforms) is what a snapshot keeps.
#include "core/geometry.h"
#include "core/item.h"
#include "modules/plot3d/plot3dsimulation.h"
#include "simulation/simulationformat.h"

#include <QDataStream>
#include <QVector>

namespace {

struct SBlockTransform
{
    qint64 nItemId = -1;
    qint64 nFileIndex = -1;
    DMatrix4x4 dMatrix;
};

// Bytes of one entry: item id, file index and sixteen doubles.
constexpr quint32 EntryBytes = 8 + 8 + 16 * 8;

bool ReadBlockTransforms(const QByteArray& qRecord, QVector<SBlockTransform>& qEntries)
{
    QDataStream s(qRecord);
    SimulationFormat::Prepare(s);
    quint32 nCount = 0;
    s >> nCount;
    if (s.status() != QDataStream::Ok || nCount > quint32(qRecord.size()) / EntryBytes)
        return false;
    qEntries.resize(int(nCount));
    for (SBlockTransform& e : qEntries)
        s >> e.nItemId >> e.nFileIndex >> e.dMatrix;
    return s.status() == QDataStream::Ok && s.atEnd();
}

// A snapshot of this simulation: the base snapshot, then the transforms.
bool SplitState(const QByteArray& qState, QByteArray& qBase, QByteArray& qTransforms)
{
    QDataStream s(qState);
    SimulationFormat::Prepare(s);
    s >> qBase >> qTransforms;
    return s.status() == QDataStream::Ok && s.atEnd();
}

} // namespace

QByteArray CPlot3DSimulation::BlockTransformRecord() const
{
    const QVector<CItem*> qBlocks = GetBlockItems();
    QByteArray qRecord;
    QDataStream s(&qRecord, QIODevice::WriteOnly);
    SimulationFormat::Prepare(s);
    s << quint32(qBlocks.size());
    for (const CItem* pBlock : qBlocks)
        s << pBlock->GetId() << GetGridFileIndex(*pBlock) << pBlock->GetGridTransform();
    return qRecord;
}

bool CPlot3DSimulation::ApplyBlockTransformRecord(const QByteArray& qRecord)
{
    QVector<SBlockTransform> qEntries;
    if (!ReadBlockTransforms(qRecord, qEntries))
        return false;
    for (const SBlockTransform& e : qEntries) {
        CItem* pBlock = FindItem(e.nItemId, -1);
        if (!pBlock || pBlock->GetType() != 0 || GetGridFileIndex(*pBlock) != e.nFileIndex)
            continue;
        if (pBlock->GetGridTransform() == e.dMatrix)
            continue;
        STransform sTransform;
        sTransform.m_dMatrix = e.dMatrix;
        sTransform.Refresh();
        pBlock->SetTransform(sTransform, false);
    }
    return true;
}

QByteArray CPlot3DSimulation::SaveState()
{
    // No snapshot when the views' part could not be taken (too large).
    const QByteArray qBase = ISimulation::SaveState();
    if (qBase.isEmpty())
        return QByteArray();
    QByteArray qState;
    QDataStream s(&qState, QIODevice::WriteOnly);
    SimulationFormat::Prepare(s);
    s << qBase << BlockTransformRecord();
    return qState;
}

bool CPlot3DSimulation::RestoreState(const QByteArray& qState)
{
    QByteArray qBase;
    QByteArray qTransforms;
    if (!SplitState(qState, qBase, qTransforms) || !ApplyBlockTransformRecord(qTransforms))
        return false;
    return ISimulation::RestoreState(qBase);
}

bool CPlot3DSimulation::IsStateEqual(const QByteArray& qState)
{
    QByteArray qBase;
    QByteArray qTransforms;
    if (!SplitState(qState, qBase, qTransforms))
        return false;
    return BlockTransformRecord() == qTransforms && ISimulation::IsStateEqual(qBase);
}

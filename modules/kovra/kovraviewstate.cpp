// How a Kovra simulation keeps what each view shows: the view-state bytes of
// the simulation file and of undo, the display object of ".disp" files, the
// automatic display file of a view and the choice among a case's files.
#include "modules/kovra/kovrasimulation.h"

#include "modules/kovra/kovraviewkinds.h"
#include "simulation/displaystatefile.h"

namespace {

// The layout of the Kovra view-state bytes and the items they list.
SBlockViewKinds KovraViewStateKinds(CKovraSimulation* pSimulation)
{
    SBlockViewKinds s = KovraViewKinds(pSimulation);
    s.fnBlocks = [pSimulation]() { return pSimulation->GetDisplayItems(); };
    s.bStreamlinesAfterPlanes = true;
    // A stored range clamps the plane value into it, a reversed one to its
    // minimum; a range that was never set ((0, 0)) keeps the value.
    s.bClampReversedRange = true;
    return s;
}

} // namespace

QVector<CItem*> CKovraSimulation::GetDisplayItems() const
{
    QVector<CItem*> qItems;
    for (qint64 nKind : {0, 3, 5, 8})
        qItems += GetItems(nKind);
    return qItems;
}

QByteArray CKovraSimulation::SaveViewState(qint64 nViewId)
{
    if (nViewId == -1)
        return GetDisplayState();
    return CBlockView::SaveViewState(this, nViewId, KovraViewStateKinds(this));
}

bool CKovraSimulation::RestoreViewState(const QByteArray& qState, qint64 nViewId, double dVersion)
{
    return CBlockView::RestoreViewState(this, qState, nViewId, dVersion, KovraViewStateKinds(this));
}

QJsonObject CKovraSimulation::BuildDisplayJson(qint64 nViewId)
{
    return CBlockView::BuildDisplayJson(this, nViewId, KovraViewStateKinds(this));
}

bool CKovraSimulation::SaveDisplayFile(qint64 nViewId)
{
    if (m_nBatch != 0)
        return false;
    return !CDisplayStateFile::WriteAutomaticFile(this, nViewId).isEmpty();
}

bool CKovraSimulation::LoadDisplayFile(const QString& sFileName, qint64 nViewId)
{
    return CDisplayStateFile::LoadFile(this, sFileName, nViewId, [this, nViewId](const SDisplayDocument& s) {
        return ReadDisplayObject(s.qDisplay, nViewId, s.dVersion);
    });
}

bool CKovraSimulation::LoadDisplayFileDialog(qint64 nViewId)
{
    return CDisplayStateFile::LoadFileDialog(this, nViewId, [this, nViewId](const SDisplayDocument& s) {
        return ReadDisplayObject(s.qDisplay, nViewId, s.dVersion);
    });
}

// How a Kovra simulation keeps what each view shows: the view-state bytes of
// the simulation file and of undo, the display object of ".disp" files, the
// automatic display file of a view and the choice among a case's files.
#include "modules/kovra/simulation/kovrasimulation.h"

#include "modules/kovra/simulation/kovraviewkinds.h"
#include "simulation/displaystatefile.h"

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
    return CBlockView::SaveViewState(this, nViewId, KovraViewKinds(this));
}

bool CKovraSimulation::IsViewStateEqual(qint64 nViewId, const QByteArray& qState)
{
    if (nViewId == -1)
        return GetDisplayState() == qState;
    return CBlockView::IsViewStateEqual(this, qState, nViewId, KovraViewKinds(this));
}

bool CKovraSimulation::RestoreViewState(const QByteArray& qState, qint64 nViewId, double dVersion)
{
    return CBlockView::RestoreViewState(this, qState, nViewId, dVersion, KovraViewKinds(this));
}

QJsonObject CKovraSimulation::BuildDisplayJson(qint64 nViewId)
{
    return CBlockView::BuildDisplayJson(this, nViewId, KovraViewKinds(this));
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

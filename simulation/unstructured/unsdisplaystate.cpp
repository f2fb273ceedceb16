// How a Tirsa or Grusk simulation keeps what each view shows: the view-state
// record of the simulation file and of undo, the display object of ".disp"
// files, and those files.
#include "simulation/unstructured/unssimulation.h"

#include "core/item.h"
#include "simulation/blockview.h"
#include "simulation/displaystatefile.h"
#include "simulation/unstructured/unsblock.h"

#include <QJsonObject>

// Builds the description afresh on each call. Saving, comparing, restoring and both display-object
// methods all pass this same description to CBlockView, so a change here reaches every one of
// them. The lambdas capture this, so a copy must not outlive the simulation.
SBlockViewKinds CUnsSimulation::GetBlockViewKinds()
{
    SBlockViewKinds s;
    s.nBlockMask = CUnsBlock::BlockMask;
    // The masks are single bits joined by OR: 1 | 2 | 4 gives 7, so block and BC selectables both
    // count as subjects.
    s.nExtremeSubjectMask = CUnsBlock::BlockMask | CUnsBlock::BCMask | 4;
    s.sDerived = SDerivedSelectableMasks::ForModule(m_nModuleId);
    s.sDerived.fnCreate = [this](DerivedSelectableKind_e eKind, qint64 nViewId) -> qint64 {
        switch (eKind) {
        case DerivedCoordinateSurface:
            return CreateCoordinateSurface(nViewId, false);
        case DerivedStreamline:
            return CreateStreamline(nViewId, false);
        case DerivedIsoSurface:
            return CreateISOSurface(nViewId, false);
        case DerivedExtremePoint:
            return CreateExtremePoint(nViewId, false);
        }
        // A kind without a case above creates nothing and yields -1 in place of an id.
        return -1;
    };
    // The items of kind 0 are fetched when the function is called, so blocks added or removed
    // after this point are seen.
    s.fnBlocks = [this]() { return GetItems(0); };
    CBlockView::SetBlockHooks<CUnsBlock>(s);
    // The record keeps no streamlines; a range whose minimum lies above its
    // maximum clamps to the minimum.
    s.bClampReversedRange = true;
    return s;
}

// ---------------------------------------------------------------- record and display object

QByteArray CUnsSimulation::SaveViewState(qint64 nViewId)
{
    // View -1 names no single view, so the state comes from GetDisplayState instead of the
    // per-view record.
    if (nViewId == -1)
        return GetDisplayState();
    return CBlockView::SaveViewState(this, nViewId, GetBlockViewKinds());
}

bool CUnsSimulation::IsViewStateEqual(qint64 nViewId, const QByteArray& qState)
{
    // Takes the same branch as SaveViewState, so a state saved for -1 is compared with
    // GetDisplayState and not with a per-view record.
    if (nViewId == -1)
        return GetDisplayState() == qState;
    return CBlockView::IsViewStateEqual(this, qState, nViewId, GetBlockViewKinds());
}

bool CUnsSimulation::RestoreViewState(const QByteArray& qState, qint64 nViewId, double dVersion)
{
    return CBlockView::RestoreViewState(this, qState, nViewId, dVersion, GetBlockViewKinds());
}

QJsonObject CUnsSimulation::BuildDisplayJson(qint64 nViewId)
{
    return CBlockView::BuildDisplayJson(this, nViewId, GetBlockViewKinds());
}

bool CUnsSimulation::ApplyDisplayJson(const QJsonObject& qDisplay, qint64 nViewId, double dVersion)
{
    return CBlockView::ApplyDisplayJson(this, qDisplay, nViewId, dVersion, GetBlockViewKinds());
}

// ---------------------------------------------------------------- files

bool CUnsSimulation::SaveDisplayFile(qint64 nViewId)
{
    // An empty result from the writer counts as failure.
    return !CDisplayStateFile::WriteAutomaticFile(this, nViewId).isEmpty();
}

bool CUnsSimulation::LoadDisplayFile(const QString& sFileName, qint64 nViewId)
{
    // The loader hands over the parsed document; its own version, not the program's current one,
    // goes to ApplyDisplayJson, whose answer is returned to the loader.
    return CDisplayStateFile::LoadFile(this, sFileName, nViewId, [this, nViewId](const SDisplayDocument& s) {
        return ApplyDisplayJson(s.qDisplay, nViewId, s.dVersion);
    });
}

bool CUnsSimulation::LoadDisplayFileDialog(qint64 nViewId)
{
    return CDisplayStateFile::LoadFileDialog(this, nViewId, [this, nViewId](const SDisplayDocument& s) {
        return ApplyDisplayJson(s.qDisplay, nViewId, s.dVersion);
    });
}

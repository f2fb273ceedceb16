// The streamline dock's seed table: typed, pasted, copied, cut, edited and
// removed seeds, each anchored to the zone cell that holds it, and the
// application-wide event filter of the table and the view.
#include "postprocessing/streamlinedatadock.h"

#include "core/item.h"
#include "core/userprompt.h"
#include "grid/grid.h"
#include "grid/gridmanager.h"
#include "postprocessing/streamlineseeding.h"
#include "render/drawable/multiline.h"
#include "render/selectable/selectablemanager.h"
#include "render/selectable/streamlineselectable.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"
#include "ui_streamlinedatadock.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <cfloat>

using namespace StreamlineSeeding;

namespace {

// Fallback position for a seed that has no stored one. It is an ordinary coordinate triple, so
// code that reads it goes on to search or print it like any other point.
const DVector3D s_dNoSeedPoint(999999, 999999, 999999);
// Means "no cell". Real cells count from 1, so -1 cannot collide with one. It is both the default
// when a stored cell is read and the value written to clear an anchor.
const IVector3D s_nNoSeedCell(-1, -1, -1);

// A seed's position is stored under this key itself, and its anchor under the same key with
// ".ZoneId" and ".IJK" appended: seed 7 uses Seed.7, Seed.7.ZoneId and Seed.7.IJK.
QString SeedTableKey(int nSeedId)
{
    return QString("Seed.%1").arg(nSeedId);
}

// The 1-based cell of a 0-based linear index in a zone of those dimensions.
IVector3D SeedTableCellOf(qint64 nLinear, const IVector3D& n)
{
    return IVector3D(nLinear % n.i + 1, (nLinear % (n.i * n.j)) / n.i + 1, nLinear / (n.i * n.j) + 1);
}

// A stored anchor names a zone of the simulation and a cell inside it; one
// read from an older display may name neither, and is searched again.
bool IsStoredCellValid(ISimulation* pSimulation, qint64 nZone, const IVector3D& nIJK)
{
    const CItem* pZone = pSimulation->FindItem(nZone, -1);
    if (!pZone)
        return false;
    // The upper limit in each direction is the dimension less one, but at least 1, so a zone that
    // is one layer thick still accepts index 1. Dimensions (5, 4, 1) allow I 1..4, J 1..3 and K 1
    // only.
    const IVector3D n = pZone->GetDimensions();
    return nIJK.i >= 1 && nIJK.j >= 1 && nIJK.k >= 1 && nIJK.i <= qMax<qint64>(1, n.i - 1)
           && nIJK.j <= qMax<qint64>(1, n.j - 1) && nIJK.k <= qMax<qint64>(1, n.k - 1);
}

QTableWidgetItem* SeedTableCell(const QString& sText)
{
    auto* pItem = new QTableWidgetItem(sText);
    pItem->setTextAlignment(Qt::AlignCenter);
    pItem->setToolTip(sText);
    return pItem;
}

} // namespace

// Rebuilds the whole table from the bound streamline; the handlers call it after a change and also
// after a refused edit, to put the stored text back. It is not purely a display step: it looks up
// missing cell anchors, stores them on the streamline, and clears the ones that no longer hold.
void CStreamlineDataDock::FillSeedTable()
{
    QTableWidget* pTable = m_pUi->m_pSeedTable;
    // Without the blocker each setItem below would emit the table's change signals, as if the user
    // had edited the cell.
    const QSignalBlocker qBlock(pTable);
    pTable->clearContents();
    pTable->setRowCount(0);
    CStreamlineSelectable* pStreamline = GetBoundStreamline();
    ISimulation* pSimulation = GetBoundSimulation();
    // The zone list, the (I,J,K) entry and the second table column exist only for these two module
    // ids; any other simulation is handled by coordinates alone.
    const bool bStructured =
        pStreamline && pSimulation && (pSimulation->GetModuleId() == 0 || pSimulation->GetModuleId() == 1);
    for (QWidget* p : std::initializer_list<QWidget*>{m_pUi->m_pAddPointZone_T, m_pUi->m_pAddPointZoneCB,
                                                      m_pUi->m_pAddPointIJK_T, m_pUi->m_pAddPointIJK_E})
        p->setVisible(bStructured);
    m_pUi->m_pAddPointT->setText(bStructured ? "(X,Y,Z)" : "Enter point coordinates");
    if (!pStreamline) {
        pTable->setColumnCount(1);
        pTable->setHorizontalHeaderLabels({"Seed (X,Y,Z)"});
        return;
    }
    if (bStructured) {
        pTable->setColumnCount(2);
        pTable->setHorizontalHeaderLabels({"Seed (X,Y,Z)", "Seed (I,J,K)"});
        QComboBox* pZones = m_pUi->m_pAddPointZoneCB;
        const QSignalBlocker qZoneBlock(pZones);
        // Clearing the list loses the current entry, so its position is noted first and put back
        // if the new list is long enough. The position is kept, not the zone id.
        const int nNoted = pZones->currentIndex();
        pZones->clear();
        for (ISelectable* p : GetZoneSelectables())
            pZones->addItem(p->GetColumnText(0) + " " + p->GetColumnText(1));
        if (nNoted >= 0 && nNoted < pZones->count())
            pZones->setCurrentIndex(nNoted);
    } else {
        pTable->setColumnCount(1);
        pTable->setHorizontalHeaderLabels({"Seed (X,Y,Z)"});
    }
    pTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    const QVector<DVector3D> qPoints = pStreamline->GetSeedPoints();
    const QList<int> qIds = pStreamline->GetSeedIds();
    pTable->setRowCount(qPoints.size());
    // The zone found for one seed is handed to the search for the next one. Rows that still have a
    // valid stored anchor do not change it.
    CItem* pHint = nullptr;
    for (int r = 0; r < qPoints.size(); ++r) {
        pTable->setItem(r, 0, SeedTableCell(PointText(qPoints[r])));
        if (!bStructured)
            continue;
        // The dash stays when no zone holds the seed. Nothing is stored in that case, so the
        // search runs again at the next fill.
        QString sCell = QStringLiteral("—");
        // A row without a matching id still shows its position, but its anchor can be neither read
        // nor stored; -1 marks that case in the tests below.
        const int nSeedId = r < qIds.size() ? qIds[r] : -1;
        const qint64 nZone = nSeedId >= 0 ? pStreamline->GetInt(SeedTableKey(nSeedId) + ".ZoneId", -1) : -1;
        const IVector3D nIJK =
            nSeedId >= 0 ? pStreamline->GetIVector3D(SeedTableKey(nSeedId) + ".IJK", s_nNoSeedCell) : s_nNoSeedCell;
        // A valid stored anchor is shown as it is, without a search by position. This keeps the
        // cell the user chose by (I,J,K), even where another zone also contains the point.
        if (nZone >= 0 && nIJK.i >= 0 && IsStoredCellValid(pSimulation, nZone, nIJK)) {
            sCell = QString("(%1, %2, %3)").arg(nIJK.i).arg(nIJK.j).arg(nIJK.k);
        } else {
            // An anchor that is stale or only half present is cleared before the search, so it
            // does not survive if the search finds nothing.
            if (nSeedId >= 0 && (nZone >= 0 || nIJK.i >= 0))
                pStreamline->SetSeedCell(nSeedId, -1, s_nNoSeedCell);
            qint64 nCell = -1;
            CItem* pZone = FindZoneAtPoint(pHint, nCell, qPoints[r]);
            const IVector3D n = pZone ? pZone->GetDimensions() : IVector3D(0, 0, 0);
            // The checks on n.i and n.j protect the divisions in SeedTableCellOf.
            if (pZone && nCell >= 0 && n.i > 0 && n.j > 0) {
                const IVector3D c = SeedTableCellOf(nCell, n);
                pHint = pZone;
                // Storing the result lets the next fill take the short path above, and lets the
                // selection and cell edit handlers read the seed's zone.
                if (nSeedId >= 0)
                    pStreamline->SetSeedCell(nSeedId, pZone->GetId(), c);
                sCell = QString("(%1, %2, %3)").arg(c.i).arg(c.j).arg(c.k);
            }
        }
        pTable->setItem(r, 1, SeedTableCell(sCell));
    }
}

// Turns a cell of a zone into the seed point at its centre, asking the user when the cell is out
// of range or its centre lies in no flow cell. The indices are in-out: they may come back clamped,
// so callers must store the returned values and not the typed ones. dPoint is set only when the
// result is true.
bool CStreamlineDataDock::ValidateSeedIJK(qint64 nZoneId, qint64& i, qint64& j, qint64& k, DVector3D& dPoint)
{
    if (nZoneId == -1)
        return false;
    // The grid has to be given back with Dispose on every path from here on, including the one
    // where the user cancels.
    IGrid* pGrid = CGridManager::Instance()->getGrid(m_nSimulationId, nZoneId, -1, -1.0);
    if (!pGrid)
        return false;
    const IVector3D o = pGrid->GetOrigin();
    const IVector3D c = pGrid->GetCellCounts();
    const qint64 lo[3] = {o.i, o.j, o.k};
    // The range is inclusive and starts at the grid's origin: origin 1 with 40 cells gives 1..40.
    const qint64 hi[3] = {o.i + c.i - 1, o.j + c.j - 1, o.k + c.k - 1};
    qint64* p[3] = {&i, &j, &k};
    bool bOutside = false;
    for (int a = 0; a < 3; ++a)
        bOutside = bOutside || *p[a] < lo[a] || *p[a] > hi[a];
    if (bOutside) {
        // Each index is clamped by itself. With ranges 1..40, 1..20 and 1..10, the entry (55, 7,
        // 0) becomes (40, 7, 1).
        const IVector3D n(qBound(lo[0], i, hi[0]), qBound(lo[1], j, hi[1]), qBound(lo[2], k, hi[2]));
        const QString sText = QString("(%1, %2, %3) is outside the selected zone.").arg(i).arg(j).arg(k);
        const QString sDetail =
            QString("Valid range:  I [%1..%2]   J [%3..%4]   K [%5..%6].\n\n")
                .arg(lo[0]).arg(hi[0]).arg(lo[1]).arg(hi[1]).arg(lo[2]).arg(hi[2])
            + QString("Use the nearest in-range cell (%1, %2, %3) instead?").arg(n.i).arg(n.j).arg(n.k);
        if (!UserPrompt()->WarningYesCancel("Invalid (I,J,K)", sText, sDetail)) {
            pGrid->Dispose();
            return false;
        }
        i = n.i, j = n.j, k = n.k;
    }
    DVector3D dCentre;
    pGrid->GetCellCenter(i, j, k, dCentre);
    pGrid->Dispose();
    // DBL_MAX in x is taken to mean that the cell has no centre; the call then fails without a
    // message.
    if (dCentre.x == DBL_MAX)
        return false;
    qint64 nCell = -1;
    // The search covers the simulation and not just the chosen zone, and the zone it finds is not
    // compared with nZoneId. It only answers whether some cell holds the centre; the anchor stays
    // with the zone the caller passed.
    if (FindZoneAtPoint(nullptr, nCell, dCentre) && nCell != -1) {
        dPoint = dCentre;
        return true;
    }
    const QString sText =
        QString("Cell (%1, %2, %3) of the selected zone maps to %4, which doesn't lie inside any flow cell of the "
                "simulation.")
            .arg(i).arg(j).arg(k).arg(PointText(dCentre));
    const QString sDetail = "This usually means the selected zone is a body/wall surface rather than a flow grid, so "
                            "the streamline won't integrate from this seed.\n\nUse it anyway?";
    if (!UserPrompt()->WarningYesCancel("Point not inside any flow cell", sText, sDetail))
        return false;
    // Reached only after the user insisted, so a seed given by cell may lie outside the flow,
    // while a typed or pasted position there is refused.
    dPoint = dCentre;
    return true;
}

// A filled (I,J,K) entry takes precedence over the coordinate entry, which is then not read but is
// still emptied on success. When a seed is refused, both texts stay so that the user can correct
// them.
void CStreamlineDataDock::on_m_pAddSeedB_clicked()
{
    CStreamlineSelectable* pStreamline = GetBoundStreamline();
    if (!pStreamline || m_bUpdatingWidgets)
        return;
    // Text left in the entry from a structured simulation must not count once the entry is hidden.
    // isVisibleTo asks about the entry's own state within the dock, so the answer does not depend
    // on the dock itself being on screen.
    const QString sIJK = m_pUi->m_pAddPointIJK_E->isVisibleTo(this) ? m_pUi->m_pAddPointIJK_E->text().trimmed()
                                                                     : QString();
    DVector3D d;
    if (!sIJK.isEmpty()) {
        if (!ParsePoint(sIJK, false, d))
            return;
        const qint64 nZone = GetZoneIdByIndex(m_pUi->m_pAddPointZoneCB->currentIndex());
        // The conversion drops any fraction: 3.9 becomes 3.
        qint64 i = qint64(d.x), j = qint64(d.y), k = qint64(d.z);
        DVector3D dPoint;
        // ValidateSeedIJK may open a prompt, and the binding can change while it is open, so the
        // streamline is fetched again before it is used.
        if (!ValidateSeedIJK(nZone, i, j, k, dPoint) || !(pStreamline = GetBoundStreamline()))
            return;
        // The flag marks a change made by the dock itself; a click on the add button is ignored
        // while it is set.
        m_bUpdatingWidgets = true;
        pStreamline->AddSeedInZone(dPoint, nZone, IVector3D(i, j, k));
        m_bUpdatingWidgets = false;
        m_pUi->m_pAddPointIJK_E->clear();
        m_pUi->m_pAddPointE->clear();
        FillSeedTable();
        return;
    }
    if (!ParsePoint(m_pUi->m_pAddPointE->text(), false, d))
        return;
    if (!IsPointInFlow(d)) {
        UserPrompt()->Warning("Seed not added", QString("%1 is outside every zone — no cell contains this point, so "
                                                        "it can't be integrated. Seed not added.")
                                                    .arg(PointText(d)));
        return;
    }
    m_bUpdatingWidgets = true;
    pStreamline->AddSeed(d);
    m_bUpdatingWidgets = false;
    m_pUi->m_pAddPointIJK_E->clear();
    m_pUi->m_pAddPointE->clear();
    FillSeedTable();
}

// Column 0 holds the position and the other column the cell. Every path that gets as far as
// reading the text ends in a refill, so the table shows what is stored and not what was typed.
void CStreamlineDataDock::onSeedTableCellChanged(int nRow, int nColumn)
{
    CStreamlineSelectable* pStreamline = GetBoundStreamline();
    if (!pStreamline)
        return;
    const QList<int> qIds = pStreamline->GetSeedIds();
    QTableWidgetItem* pItem = m_pUi->m_pSeedTable->item(nRow, nColumn);
    if (nRow < 0 || nRow >= qIds.size() || !pItem)
        return;
    const int nSeedId = qIds[nRow];
    QString sText = pItem->text();
    // The table shows cells as "(3, 2, 2)"; removing the brackets lets the user edit that text in
    // place.
    sText.remove('(').remove(')');
    DVector3D d;
    if (!ParsePoint(sText, true, d)) {
        FillSeedTable();
        return;
    }
    m_bUpdatingWidgets = true;
    if (nColumn == 0) {
        pStreamline->MoveSeed(nSeedId, d);
        pStreamline->RecomputeSeedLine(nSeedId);
        m_bUpdatingWidgets = false;
        FillSeedTable();
        return;
    }
    // The cell branch may open prompts, so the flag is lowered first and raised again only around
    // the move itself.
    m_bUpdatingWidgets = false;
    if (!GetBoundSimulation()) {
        FillSeedTable();
        return;
    }
    // The edit stays in the zone the seed is anchored to. Only a seed without an anchor is located
    // by its position, and if that fails too there is no grid to read the indices against.
    qint64 nZone = pStreamline->GetInt(SeedTableKey(nSeedId) + ".ZoneId", -1);
    if (nZone < 0) {
        qint64 nCell = -1;
        CItem* pZone =
            FindZoneAtPoint(nullptr, nCell, pStreamline->GetDVector3D(SeedTableKey(nSeedId), s_dNoSeedPoint));
        nZone = pZone ? pZone->GetId() : -1;
    }
    if (nZone < 0) {
        UserPrompt()->Warning("Cannot edit (I,J,K)",
                              "This seed isn't located in any zone of the current simulation, so there's no grid to "
                              "anchor an IJK edit to. Edit the XYZ column instead, or remove and re-add the seed using "
                              "the (I,J,K) entry above.");
        FillSeedTable();
        return;
    }
    qint64 i = qint64(d.x), j = qint64(d.y), k = qint64(d.z);
    DVector3D dPoint;
    if (ValidateSeedIJK(nZone, i, j, k, dPoint) && (pStreamline = GetBoundStreamline())) {
        m_bUpdatingWidgets = true;
        pStreamline->MoveSeedInZone(nSeedId, dPoint, nZone, IVector3D(i, j, k));
        pStreamline->RecomputeSeedLine(nSeedId);
        m_bUpdatingWidgets = false;
    }
    FillSeedTable();
}

// selectedRows returns only rows selected across all columns, and in no promised order, so callers
// that care about order must sort.
QList<int> CStreamlineDataDock::SelectedSeedRows() const
{
    QList<int> qRows;
    for (const QModelIndex& q : m_pUi->m_pSeedTable->selectionModel()->selectedRows(0))
        qRows.append(q.row());
    return qRows;
}

void CStreamlineDataDock::on_m_pRemoveSeedB_clicked()
{
    const QList<int> qRows = SelectedSeedRows();
    CStreamlineSelectable* pStreamline = GetBoundStreamline();
    if (qRows.isEmpty() || !pStreamline)
        return;
    // All ids are collected before the first removal, because rows shift as seeds go. With ids 4,
    // 7, 9 and rows 0 and 1 selected, removing 4 first would make row 1 mean 9 instead of 7.
    QList<int> qSeedIds;
    for (int nRow : qRows) {
        const QList<int> qIds = pStreamline->GetSeedIds();
        if (nRow < qIds.size())
            qSeedIds.append(qIds[nRow]);
    }
    m_bUpdatingWidgets = true;
    for (int nId : qSeedIds)
        pStreamline->RemoveSeed(nId);
    m_bUpdatingWidgets = false;
    FillSeedTable();
}

void CStreamlineDataDock::copySelectedSeeds()
{
    QList<int> qRows = SelectedSeedRows();
    if (qRows.isEmpty())
        return;
    // Puts the lines in table order, whatever order the rows were selected in.
    std::sort(qRows.begin(), qRows.end());
    CStreamlineSelectable* pStreamline = GetBoundStreamline();
    const QList<int> qIds = pStreamline ? pStreamline->GetSeedIds() : QList<int>();
    QStringList qLines;
    for (int nRow : qRows) {
        DVector3D d;
        IVector3D n = s_nNoSeedCell;
        if (nRow < qIds.size()) {
            d = pStreamline->GetDVector3D(SeedTableKey(qIds[nRow]), s_dNoSeedPoint);
            n = pStreamline->GetIVector3D(SeedTableKey(qIds[nRow]) + ".IJK", s_nNoSeedCell);
        }
        qLines << SeedClipboardLine(d, n);
    }
    QApplication::clipboard()->setText(qLines.join("\n"), QClipboard::Clipboard);
}

void CStreamlineDataDock::cutSelectedSeeds()
{
    if (SelectedSeedRows().isEmpty())
        return;
    // The copy must come first: removal refills the table, and with that both the selection and
    // the seeds are gone.
    copySelectedSeeds();
    on_m_pRemoveSeedB_clicked();
}

void CStreamlineDataDock::pasteSeedsFromClipboard()
{
    if (!GetBoundStreamline())
        return;
    const QString sText = QApplication::clipboard()->text(QClipboard::Clipboard);
    if (sText.isEmpty())
        return;
    // Collecting stops past the refusal limit, so text of any size costs no
    // more than that many points.
    bool bMore = false;
    const QVector<DVector3D> qPoints = ParsePastedPoints(sText, RefuseSeedsAbove, &bMore);
    if (qPoints.isEmpty())
        return;
    // When the parser stopped early the true number is unknown, so one more than was collected is
    // reported to the check.
    if (!ConfirmSeedCount(bMore ? qint64(qPoints.size()) + 1 : qint64(qPoints.size())))
        return;
    QVector<DVector3D> qAdd;
    QStringList qRejected;
    // Points outside the flow are sorted out and listed without stopping the rest. The entry
    // number counts the parsed points from 1, not the lines of the pasted text.
    for (int k = 0; k < qPoints.size(); ++k) {
        if (IsPointInFlow(qPoints[k]))
            qAdd.append(qPoints[k]);
        else
            qRejected << QString("  • Pasted entry %1: %2").arg(k + 1).arg(PointText(qPoints[k]));
    }
    if (!qRejected.isEmpty()) {
        QString sMessage = QString("%1 of %2 pasted seeds were outside every zone and not added (no cell contains "
                                   "them, so they can't be integrated):\n\n")
                               .arg(qRejected.size())
                               .arg(qPoints.size());
        ListOffenders(sMessage, qRejected);
        UserPrompt()->Information("Some seeds skipped", sMessage);
    }
    // Fetched only now, because the prompts above may have been open while the binding changed.
    CStreamlineSelectable* pStreamline = GetBoundStreamline();
    if (qAdd.isEmpty() || !pStreamline)
        return;
    m_bUpdatingWidgets = true;
    pStreamline->AddSeeds(qAdd);
    m_bUpdatingWidgets = false;
    FillSeedTable();
}

// Carries the selection over to the zone list and to the highlighted lines in the view. The row
// numbers themselves are used as line numbers.
void CStreamlineDataDock::onSeedTableSelectionChanged()
{
    CStreamlineSelectable* pStreamline = GetBoundStreamline();
    if (!pStreamline || !pStreamline->GetStreamlineDrawable())
        return;
    const QList<int> qRows = SelectedSeedRows();
    QSet<qint64> qSet;
    for (int n : qRows)
        qSet.insert(n);
    // The zone list follows a single selected seed; with none or several selected it keeps its
    // entry. A seed without an anchor empties the choice.
    if (qRows.size() == 1) {
        const QList<int> qIds = pStreamline->GetSeedIds();
        const int nSeedId = qRows[0] < qIds.size() ? qIds[qRows[0]] : -1;
        QComboBox* pZones = m_pUi->m_pAddPointZoneCB;
        const QSignalBlocker qBlock(pZones);
        const qint64 nZone = nSeedId < 0 ? -1 : pStreamline->GetInt(SeedTableKey(nSeedId) + ".ZoneId", -1);
        if (nZone < 0) {
            pZones->setCurrentIndex(-1);
        } else {
            for (int i = 0; i < pZones->count(); ++i)
                if (GetZoneIdByIndex(i) == nZone) {
                    pZones->setCurrentIndex(i);
                    break;
                }
        }
    }
    CMultiLineDrawable* pLines = pStreamline->GetStreamlineDrawable();
    // Geometry is rebuilt and the view redrawn only when the set really differs, so repeated
    // selection signals cost nothing.
    if (qSet != pLines->m_qHighlightedLines) {
        pLines->m_qHighlightedLines = qSet;
        pLines->InvalidateGeometry();
        RedrawSimulation();
    }
}

// Sees the events of the whole application, so each case checks the receiver or the focus before
// acting. Returning true consumes the event; false lets it go on to its receiver.
bool CStreamlineDataDock::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    const QEvent::Type eType = pEvent->type();
    if (eType != QEvent::MouseButtonRelease && eType != QEvent::MouseButtonPress && eType != QEvent::ShortcutOverride
        && eType != QEvent::KeyPress)
        return false;
    QTableWidget* pTable = m_pUi->m_pSeedTable;
    if (eType == QEvent::MouseButtonRelease && m_pUi->m_pPickStreamlineB->isChecked()) {
        auto* pMouse = static_cast<QMouseEvent*>(pEvent);
        const Qt::KeyboardModifiers eKeys = pMouse->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier
                                                                   | Qt::MetaModifier);
        SViewProjection s;
        // Picking by this path needs Shift, Ctrl or Meta held and the release to land on the
        // view's own widget. A plain click passes through.
        if (pMouse->button() == Qt::LeftButton && eKeys && GetViewProjection(s) && s.m_pWidget == pWatched) {
            PickStreamlineAt(QPointF(pMouse->localPos().toPoint()), true, 20.0);
            return true;
        }
        return false;
    }
    if (eType == QEvent::MouseButtonPress && pWatched == pTable->viewport()) {
        auto* pMouse = static_cast<QMouseEvent*>(pEvent);
        if (pMouse->button() != Qt::LeftButton || pMouse->modifiers() != Qt::NoModifier)
            return false;
        const QModelIndex q = pTable->indexAt(pMouse->localPos().toPoint());
        // A plain left click on a selected row deselects it. The press is consumed, since the
        // table would otherwise select the row again.
        if (q.isValid() && pTable->selectionModel()->isRowSelected(q.row(), QModelIndex())) {
            ToggleSeedRow(q.row(), true);
            return true;
        }
        return false;
    }
    QWidget* pFocus = QApplication::focusWidget();
    if (eType == QEvent::ShortcutOverride) {
        auto* pKey = static_cast<QKeyEvent*>(pEvent);
        // Accepting the override makes Qt deliver the keys to the focused widget as a normal key
        // press instead of triggering a shortcut, so Select All reaches the seed table.
        if (pKey->matches(QKeySequence::SelectAll) && pFocus && (pFocus == pTable || pTable->isAncestorOf(pFocus))) {
            pEvent->accept();
            return true;
        }
        return false;
    }
    // Mouse events that none of the cases above took end here.
    if (eType != QEvent::KeyPress)
        return false;
    auto* pKey = static_cast<QKeyEvent*>(pEvent);
    // Delete and Backspace work while the dock is visible, wherever the focus is, except in text
    // and number fields. That exception also covers a table cell being edited, whose editor is a
    // line edit.
    if ((pKey->key() == Qt::Key_Backspace || pKey->key() == Qt::Key_Delete) && isVisible()
        && !SelectedSeedRows().isEmpty() && !qobject_cast<QLineEdit*>(pFocus)
        && !qobject_cast<QAbstractSpinBox*>(pFocus) && !qobject_cast<QTextEdit*>(pFocus)
        && !qobject_cast<QPlainTextEdit*>(pFocus)) {
        // Seen once, by the object the key is sent to first.
        if (pWatched != pFocus && pFocus)
            return false;
        on_m_pRemoveSeedB_clicked();
        return true;
    }
    return false;
}

// A selected row is deselected whatever bExtend says. With rows 2 and 4 selected, toggling 4
// leaves 2; toggling 5 gives 2, 4 and 5 with bExtend, and only 5 without.
void CStreamlineDataDock::ToggleSeedRow(int nRow, bool bExtend)
{
    QTableWidget* pTable = m_pUi->m_pSeedTable;
    if (nRow < 0 || nRow >= pTable->rowCount())
        return;
    QItemSelectionModel* pSelection = pTable->selectionModel();
    // The range spans all columns, because isRowSelected and SelectedSeedRows count a row only
    // when it is selected in full.
    const QItemSelection qRow(pTable->model()->index(nRow, 0),
                              pTable->model()->index(nRow, pTable->columnCount() - 1));
    if (pSelection->isRowSelected(nRow, QModelIndex()))
        pSelection->select(qRow, QItemSelectionModel::Deselect);
    else if (bExtend)
        pSelection->select(qRow, QItemSelectionModel::Select);
    else
        pSelection->select(qRow, QItemSelectionModel::ClearAndSelect);
}

/*
 * Implements the binding, deletion, transparency and subject-list logic that concrete docks
 * complete with their own RefreshDock. A double-click or SetItem sets the three current ids and
 * then refreshes; a deletion clears them first, so the refresh finds nothing bound. Two parallel
 * vectors remember the selectable of each view and simulation, and two more pair table items with
 * subject ids; the vectors of a pair must change together. Widget signals write display settings
 * to the bound selectable and redraw its view, while m_bUpdatingWidgets marks values that the dock
 * itself puts into its widgets.
 */
#include "docks/deriveddatadock.h"

#include "core/preferences.h"
#include "core/userprompt.h"
#include "mainwindow/itempaneldrag.h"
#include "mainwindow/tablewidget.h"
#include "mainwindow/widgetmanager.h"
#include "render/colormap/colormap.h"
#include "render/colormap/colormapdialog.h"
#include "render/drawable/drawable.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/moduleinterface.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"
#include "solution/variabledialog.h"

#include <QAbstractButton>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>

#include <cmath>

CDerivedDataDock::CDerivedDataDock(qint64 nDockKind, QWidget* pParent) : CDockWidget(pParent), m_nDockKind(nDockKind)
{
}

CDerivedDataDock::~CDerivedDataDock() = default;

int CDerivedDataDock::FindKey(qint64 nViewId, qint64 nSimulationId) const
{
    // The result indexes m_qBindingSelectableIds as well, and is -1 for an unknown pair. Ids are
    // narrowed to int here just as they are when a key is stored, so both sides compare alike.
    return m_qBindingKeys.indexOf(qMakePair(int(nViewId), int(nSimulationId)));
}

ISelectable* CDerivedDataDock::FindSelectable(qint64 nViewId, qint64 nSimulationId, qint64 nSelectableId) const
{
    if (nSelectableId == -1)
        return nullptr;
    ISelectable* p = CSelectableManager::Instance()->GetSelectable(nViewId, nSimulationId, nSelectableId);
    return p == m_pDeleting ? nullptr : p;
}

ISelectable* CDerivedDataDock::GetBoundSelectable() const
{
    if (m_nViewId == -1 || m_nSimulationId == -1)
        return nullptr;
    return FindSelectable(m_nViewId, m_nSimulationId, m_nSelectableId);
}

ISimulation* CDerivedDataDock::GetBoundSimulation() const
{
    return CSimulationManager::Instance()->GetSimulation(m_nSimulationId);
}

void CDerivedDataDock::Bind(qint64 nViewId, qint64 nSimulationId, qint64 nSelectableId)
{
    m_nViewId = nViewId;
    m_nSimulationId = nSimulationId;
    m_nSelectableId = nSelectableId;
}

void CDerivedDataDock::SetItem(qint64 nViewId, qint64 nSimulationId)
{
    const int nKey = FindKey(nViewId, nSimulationId);
    if (nKey >= 0)
        Bind(nViewId, nSimulationId, m_qBindingSelectableIds[nKey]);
    else
        Bind(-1, -1, -1);
    RefreshDock();
    // Asks for the simulation passed in, since m_nSimulationId is already -1 when no selectable
    // was kept for the pair.
    SetEditable(CSimulationManager::Instance()->GetSimulation(nSimulationId) != nullptr);
    if (!IsEditable())
        CloseDock();
}

void CDerivedDataDock::CloseDock()
{
    // The key must be looked up before the ids below are reset, or the pair would stay remembered.
    // The view id is kept, yet the dock counts as unbound because the simulation id becomes -1.
    const int nKey = FindKey(m_nViewId, m_nSimulationId);
    if (nKey >= 0) {
        m_qBindingKeys.remove(nKey);
        m_qBindingSelectableIds.remove(nKey);
    }
    m_nSimulationId = -1;
    m_nSelectableId = -1;
    // A held-back slider value belongs to the selectable being left; dropping it keeps a later
    // release from applying it to the next one.
    m_bTransparencyPending = false;
    hide();
}

void CDerivedDataDock::SlotSelectableDoubleClicked(ISelectable* pSelectable)
{
    if (!pSelectable || pSelectable->GetBaseDataDockMask() != m_nDockKind)
        return;
    if (m_bBindOnlyWhenEditable && !IsEditable())
        return;
    // Sent before the new ids are stored and before this dock is shown.
    emit SignalCloseExcept(this);
    const qint64 nViewId = pSelectable->GetViewId();
    const qint64 nSimulationId = pSelectable->GetSimulationId();
    const qint64 nId = pSelectable->GetId();
    const int nKey = FindKey(nViewId, nSimulationId);
    if (nKey >= 0) {
        m_qBindingSelectableIds[nKey] = nId;
    } else {
        m_qBindingKeys.append(qMakePair(int(nViewId), int(nSimulationId)));
        m_qBindingSelectableIds.append(nId);
    }
    // Compared before Bind overwrites the old ids. A double-click on the selectable already bound
    // skips the refresh but still shows the dock and calls TakenUp.
    const bool bChanged = nViewId != m_nViewId || nSimulationId != m_nSimulationId || nId != m_nSelectableId;
    if (bChanged) {
        Bind(nViewId, nSimulationId, nId);
        RefreshDock();
    }
    show();
    TakenUp(bChanged);
}

bool CDerivedDataDock::IsSubjectRow(ISelectable* pSelectable) const
{
    // Matches by id alone, without regard to view or simulation.
    return m_qRowSubjectIds.contains(pSelectable->GetId());
}

void CDerivedDataDock::BoundSelectableDeleted()
{
    RefreshDock();
}

void CDerivedDataDock::SlotSelectablesDeleted(qint64 nSimulationId, const QVector<ISelectable*>& qSelectables)
{
    // The current simulation and the remembered pairs are both checked, because a deleted
    // selectable may be one kept for a view that is not shown now. Listed subject rows let any
    // batch through.
    bool bBinds = nSimulationId == m_nSimulationId;
    for (const auto& qKey : qAsConst(m_qBindingKeys))
        bBinds = bBinds || qKey.second == int(nSimulationId);
    if (!bBinds && m_qRowSubjectIds.isEmpty())
        return;
    ForEachListed(qSelectables, [this](ISelectable* p) { SlotSelectableDeleted(p); });
}

void CDerivedDataDock::SlotSelectableDeleted(ISelectable* pSelectable)
{
    if (!pSelectable)
        return;
    // The selectable is still listed while its deletion is announced.
    const QScopedValueRollback<ISelectable*> qGuard(m_pDeleting, pSelectable);
    if (IsSubjectRow(pSelectable))
        SubjectDeleted(pSelectable);
    // The ids first: the dock kind is read from the selectable's data, and
    // a restore or a closed simulation announces every selectable to each
    // derived dock.
    const qint64 nId = pSelectable->GetId();
    const qint64 nViewId = pSelectable->GetViewId();
    const qint64 nSimulationId = pSelectable->GetSimulationId();
    const int nKey = FindKey(nViewId, nSimulationId);
    // The remembered and the shown selectable are tested separately. One kept for another view is
    // only forgotten, and the shown binding stays as it is.
    const bool bBinding = nKey >= 0 && m_qBindingSelectableIds[nKey] == nId;
    const bool bBound = nId == m_nSelectableId && nViewId == m_nViewId && nSimulationId == m_nSimulationId;
    if ((!bBinding && !bBound) || pSelectable->GetBaseDataDockMask() != m_nDockKind)
        return;
    if (bBinding) {
        m_qBindingKeys.remove(nKey);
        m_qBindingSelectableIds.remove(nKey);
    }
    if (bBound) {
        // Unbinding comes first, so that the refresh in BoundSelectableDeleted no longer finds the
        // selectable. The dock is not hidden here.
        Bind(-1, -1, -1);
        BoundSelectableDeleted();
    }
}

bool CDerivedDataDock::RefreshesOn(ISelectable* pSelectable) const
{
    return pSelectable && pSelectable->GetId() == m_nSelectableId;
}

void CDerivedDataDock::SlotSelectableChanged(ISelectable* pSelectable)
{
    if (!m_bWritingValue && RefreshesOn(pSelectable))
        RefreshDock();
}

void CDerivedDataDock::RedrawView() const
{
    CWidgetManager::Instance()->RedrawViewers(m_nViewId, false, true);
}

int CDerivedDataDock::TransparencyOf(ISelectable* pSelectable)
{
    const QList<IDrawable*> qDrawables = pSelectable ? pSelectable->GetDrawables(false) : QList<IDrawable*>();
    if (qDrawables.isEmpty() || !qDrawables.first())
        return 0;
    // Adding 0.5 before floor rounds to the nearest percent: an alpha of 0.333 gives 66.7, then
    // 67.2, then 67.
    return int(std::floor(100.0 * (1.0 - qDrawables.first()->GetAlpha()) + 0.5));
}

void CDerivedDataDock::ConnectCommonWidgets(QSlider* pTransparencySlider, QSpinBox* pTransparencySpinBox,
                                            QAbstractButton* pColormapButton, QAbstractButton* pCloseButton,
                                            QDoubleSpinBox* pLineThickness, QSpinBox* pContours)
{
    m_pTransparencySlider = pTransparencySlider;
    m_pTransparencySpinBox = pTransparencySpinBox;
    if (pTransparencySlider && pTransparencySpinBox) {
        connect(pTransparencySlider, &QSlider::valueChanged, this, &CDerivedDataDock::SlotTransparencyChanged);
        connect(pTransparencySlider, &QSlider::sliderReleased, this, &CDerivedDataDock::SlotTransparencySliderReleased);
        // A typed value moves the slider, which applies it.
        connect(pTransparencySpinBox, QOverload<int>::of(&QSpinBox::valueChanged), pTransparencySlider,
                &QSlider::setValue);
    }
    if (pColormapButton)
        connect(pColormapButton, &QAbstractButton::clicked, this, [this] { RunColormapDialog(); });
    if (pCloseButton)
        connect(pCloseButton, &QAbstractButton::clicked, this, [this] { CloseDock(); });
    if (pLineThickness)
        connect(pLineThickness, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, [this](double dValue) {
            if (ISelectable* pSelectable = GetBoundSelectable()) {
                pSelectable->SetLineThickness(dValue, false);
                RedrawView();
            }
        });
    if (pContours)
        connect(pContours, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int nValue) {
            ISelectable* pSelectable = GetBoundSelectable();
            // Filling the box from code also emits valueChanged; the flag keeps such a value from
            // being written back to the selectable.
            if (m_bUpdatingWidgets || !pSelectable)
                return;
            pSelectable->SetContourCount(nValue, false);
            RedrawView();
        });
}

void CDerivedDataDock::ShowTransparency(int nTransparency)
{
    if (!m_pTransparencySlider || !m_pTransparencySpinBox)
        return;
    const QScopedValueRollback<bool> qGuard(m_bUpdatingWidgets, true);
    // The slider's signals stay on: SlotTransparencyChanged copies the value to the box and then
    // stops at m_bUpdatingWidgets, before it touches the selectable.
    m_pTransparencySlider->setValue(nTransparency);
    const QSignalBlocker qBlock(m_pTransparencySpinBox);
    // Needed when the slider already stood at this value, since it then emits nothing and the box
    // would keep its old number.
    m_pTransparencySpinBox->setValue(nTransparency);
}

void CDerivedDataDock::SlotTransparencyChanged(int nValue)
{
    if (!m_pTransparencySlider || !m_pTransparencySpinBox)
        return;
    {
        const QSignalBlocker qBlock(m_pTransparencySpinBox);
        m_pTransparencySpinBox->setValue(nValue);
    }
    if (m_bUpdatingWidgets)
        return;
    // During a drag only the latest value is kept, so the view is not redrawn at every step.
    // Values from the keyboard or the box arrive with the handle up and go straight on.
    if (m_pTransparencySlider->isSliderDown()) {
        m_nPendingTransparency = nValue;
        m_bTransparencyPending = true;
        return;
    }
    if (ISelectable* pSelectable = GetBoundSelectable()) {
        // SetAlpha is given opacity in percent, the complement of the value shown: a transparency
        // of 30 is passed as 70.
        pSelectable->SetAlpha(100 - nValue, false);
        RedrawView();
    }
}

void CDerivedDataDock::SlotTransparencySliderReleased()
{
    // Pressing and releasing the handle without moving it leaves nothing pending, so nothing is
    // written or redrawn.
    if (m_bUpdatingWidgets || !m_bTransparencyPending)
        return;
    m_bTransparencyPending = false;
    if (ISelectable* pSelectable = GetBoundSelectable()) {
        pSelectable->SetAlpha(int(100 - m_nPendingTransparency), false);
        RedrawView();
    }
}

void CDerivedDataDock::ShowColormapIcon(QAbstractButton* pButton, ISelectable* pSelectable)
{
    const QList<IDrawable*> qDrawables = pSelectable ? pSelectable->GetDrawables(false) : QList<IDrawable*>();
    // Without a drawable the button keeps the icon it had.
    if (qDrawables.isEmpty() || !qDrawables.first())
        return;
    const QPixmap qPixmap = qDrawables.first()->GetColormap().CreatePixmap(18);
    pButton->setIcon(QIcon(qPixmap.scaled(18, 18, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    pButton->setIconSize(QSize(18, 18));
}

void CDerivedDataDock::RunColormapDialog()
{
    ISelectable* pSelectable = GetBoundSelectable();
    if (!pSelectable)
        return;
    CSelectableManager::Instance()->SelectSingle(m_nViewId, m_nSimulationId, pSelectable);
    {
        CColormapDialog qDialog;
        qDialog.Setup(m_nViewId, m_nSimulationId, true);
        UserPrompt()->RunDialog(qDialog);
    }
    RefreshDock();
    RedrawView();
}

void CDerivedDataDock::ClearSubjectRows(CTableWidget* pTable)
{
    // Both lists are emptied before the table, because setRowCount(0) deletes the items and
    // m_qRowItems would be left with dangling pointers.
    m_qRowItems.clear();
    m_qRowSubjectIds.clear();
    pTable->setRowCount(0);
}

void CDerivedDataDock::FillSubjectRows(CTableWidget* pTable, const QVector<SSubjectRow>& qRows, bool bApplyFont)
{
    ClearSubjectRows(pTable);
    const bool bSorting = pTable->isSortingEnabled();
    // With sorting on, the table could move a row as soon as its item is set, and the next nRow
    // would then hit the wrong row. Ids are tied to item pointers instead of row numbers, so they
    // stay right when sorting is turned on again.
    pTable->setSortingEnabled(false);
    pTable->setRowCount(qRows.size());
    int nRow = 0;
    for (const SSubjectRow& sRow : qRows) {
        auto* pItem = new QTableWidgetItem(sRow.m_sText);
        pItem->setIcon(sRow.m_qIcon);
        pItem->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        if (bApplyFont)
            CPreferences::Instance().ApplyFontIncToTableItem(pItem, false);
        pTable->setItem(nRow++, 0, pItem);
        m_qRowItems.append(pItem);
        m_qRowSubjectIds.append(sRow.m_nId);
    }
    pTable->setSortingEnabled(bSorting);
    pTable->setRowCount(nRow);
}

// Rows with id -1 stand for no subject and are left out, and repeats keep their first place: items
// with the ids 7, -1, 7, 9 give 7, 9.
QVector<qint64> CDerivedDataDock::RowIdsOf(const QList<QTableWidgetItem*>& qItems) const
{
    QVector<qint64> qIds;
    for (QTableWidgetItem* pItem : qItems) {
        const int nRow = m_qRowItems.indexOf(pItem);
        if (nRow < 0)
            continue;
        const qint64 nId = m_qRowSubjectIds[nRow];
        if (nId != -1 && !qIds.contains(nId))
            qIds.append(nId);
    }
    return qIds;
}

bool CDerivedDataDock::ReadEditNumber(const QLineEdit* pEdit, double& dValue)
{
    bool bOk = false;
    const double d = pEdit->text().trimmed().toDouble(&bOk);
    if (!bOk || !std::isfinite(d))
        return false;
    dValue = d;
    return true;
}

qint64 CDerivedDataDock::ChooseScalarVariable() const
{
    return CVariableDialog::ChooseVariable(m_nSimulationId, 0, false);
}

QIcon CDerivedDataDock::TypeIcon(qint64 nMask) const
{
    ISimulation* pSimulation = GetBoundSimulation();
    IModuleInterface* pModule =
        pSimulation ? CModuleInterface::FindModuleById(CModuleInterface::GetModuleList(), pSimulation->GetModuleId())
                    : nullptr;
    return pModule ? pModule->GetItemTypeIcon(nMask) : QIcon();
}

QString CDerivedDataDock::SubjectText(ISelectable* pSelectable)
{
    // Both texts go into a single arg call, so a "%2" inside the first text is not taken for a
    // place marker.
    return QString("%1 %2").arg(pSelectable->GetColumnText(0), pSelectable->GetColumnText(1));
}

bool CDerivedDataDock::ReadSubjectDrop(const QMimeData* pMime, SItemPanelDrag& sDrag) const
{
    if (!GetBoundSelectable())
        return false;
    if (!ReadItemPanelDrag(pMime, sDrag))
        return false;
    // The drag has already been read at this point, so sDrag may be filled although the result is
    // false; use it only after true.
    return sDrag.m_nSimulationId == m_nSimulationId && !sDrag.m_qItemIds.isEmpty();
}

bool CDerivedDataDock::RemoveSubjectRows(CTableWidget* pTable, const QList<QTableWidgetItem*>& qItems,
                                         const std::function<void(ISelectable*, const QVector<qint64>&)>& fnRemove)
{
    // The ids are collected first, since the items may be deleted once fnRemove causes the table
    // to be refilled.
    const QVector<qint64> qIds = RowIdsOf(qItems);
    pTable->clearSelection();
    ISelectable* pSelectable = GetBoundSelectable();
    if (!pSelectable)
        return false;
    ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(pSelectable->GetSimulationId());
    if (pSimulation)
        pSimulation->startAction();
    // Runs even with an empty id list, so fnRemove must cope with that. If the simulation is not
    // open, it runs without an enclosing action.
    fnRemove(pSelectable, qIds);
    if (pSimulation)
        pSimulation->endAction(false);
    return true;
}

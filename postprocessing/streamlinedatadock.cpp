// The streamline dock: its construction, binding to a streamline set, the
// full refresh, closing, the pick toggles and the integration controls.
#include "postprocessing/streamlinedatadock.h"

#include "mainwindow/widgetmanager.h"

#include "analysis/planeintersector.h"
#include "core/item.h"
#include "core/preferences.h"
#include "core/userprompt.h"
#include "docks/multiplehandleslider.h"
#include "postprocessing/streamlineseeding.h"
#include "render/colormap/colormap.h"
#include "render/drawable/drawable.h"
#include "render/drawable/drawablemanager.h"
#include "render/drawable/linedrawable.h"
#include "render/drawable/multiline.h"
#include "render/selectable/coordinatesurfaceselectable.h"
#include "render/selectable/selectablemanager.h"
#include "render/selectable/streamlineselectable.h"
#include "render/selectable/surfaceselectable.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"
#include "simulation/zonesearch.h"
#include "ui_streamlinedatadock.h"

#include <QApplication>
#include <QGridLayout>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QStandardItemModel>
#include <QTimer>

using namespace StreamlineSeeding;

// Ties the dock's widgets to one streamline set, which it knows by a view, simulation and
// selectable id and looks up again for its operations. A double-click on a set stores the ids,
// rebuilds the helpers made for that view and copies the set's values into the widgets; edits
// travel back through the slots, and integration replaces the set's lines. The flag
// m_bUpdatingWidgets separates the dock's own writes from the user's edits, and m_nPickState tells
// whether the dock receives clicks from the view. Closing clears the simulation and selectable
// ids, after which lookups find no set until the next double-click.
CStreamlineDataDock::CStreamlineDataDock(QWidget* pParent)
    : CDockWidget(pParent), m_pUi(new Ui::CStreamlineDataDock)
{
    // setupUi also connects the slots named on_<object>_<signal>, which is how
    // on_m_pCloseB_clicked and its like are reached without a connect call. Renaming a widget or
    // such a slot breaks the link without a compile error.
    m_pUi->setupUi(this);
    setWindowTitle("Streamlines: Not Selected");
    CPreferences::Instance().ApplyFontIncToWidget(this, false);
    // Needs the widgets from setupUi, and creates the preview curve that later refreshes show and
    // hide.
    ResetDockState();
    ConnectEditorSignals();

    m_pUi->m_pSeedTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pUi->m_pSeedTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pUi->m_pSeedTable->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    connect(m_pUi->m_pSeedTable, &QTableWidget::cellChanged, this, &CStreamlineDataDock::onSeedTableCellChanged);
    connect(m_pUi->m_pSeedTable, &QTableWidget::itemSelectionChanged, this,
            &CStreamlineDataDock::onSeedTableSelectionChanged);
    BuildSeedTableGroup();

    QStackedWidget* pStack = m_pUi->stackedWidget;
    // Caps the page stack at the height of the page in front plus 12 pixels, so a short page
    // leaves its room to the seed table. The lambda copies the local pointer because it runs long
    // after the constructor has returned.
    const auto fnFitPage = [pStack](int) {
        if (QWidget* pPage = pStack->currentWidget())
            pStack->setMaximumHeight(pPage->sizeHint().height() + 12);
    };
    connect(pStack, &QStackedWidget::currentChanged, this, fnFitPage);
    // The first page was chosen before the connection existed, so its height is fitted by hand.
    fnFitPage(pStack->currentIndex());

    m_pAnimTimer = new QTimer(this);
    m_pAnimTimer->setObjectName("m_pAnimTimer");
    connect(m_pAnimTimer, &QTimer::timeout, this, &CStreamlineDataDock::SlotAnimTimerUpdate);
    // A check box signals only changes, so the state it starts with is applied by a direct call.
    on_m_pAnimRecLoopCB_toggled(m_pUi->m_pAnimRecLoopCB->isChecked());
    connect(CSelectableManager::Instance(), &CSelectableManager::SignalSelectionChanged, this,
            &CStreamlineDataDock::SlotSelectionChanged);
}

CStreamlineDataDock::~CStreamlineDataDock()
{
    // The filter was installed on the whole application. It goes first, so that no event reaches
    // the dock while its members are being deleted.
    qApp->removeEventFilter(this);
    m_pAnimTimer->stop();
    DeletePreviewSelectables();
    delete m_pRangeIntersector;
    // The preview curve is the dock's own; it leaves the drawable lists with it.
    delete m_pSeedCurve;
    // This frees only the struct of pointers; the widgets are children of the dock and go with it,
    // as does the timer.
    delete m_pUi;
}

void CStreamlineDataDock::BuildSeedTableGroup()
{
    // The group is the form's own widget: it moves from the empty first page
    // to the row below the pages, where it takes any extra height.
    QWidget* pGroup = m_pUi->m_pSeedGroupForm;
    pGroup->layout()->setContentsMargins(0, 6, 0, 0);
    pGroup->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_pUi->m_pSeedTable->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* pGrid = qobject_cast<QGridLayout*>(m_pUi->m_pSeedsScrollContents->layout());
    if (pGrid) {
        // The row is looked up rather than assumed: with the page stack in row 2, row 2 gets
        // stretch 0 and row 3 gets stretch 1, so all the spare height goes to row 3.
        int nRow = 0, nColumn = 0, nRowSpan = 0, nColumnSpan = 0;
        pGrid->getItemPosition(pGrid->indexOf(m_pUi->stackedWidget), &nRow, &nColumn, &nRowSpan, &nColumnSpan);
        pGrid->setRowStretch(nRow, 0);
        pGrid->setRowStretch(nRow + 1, 1);
    }
    m_pUi->stackedWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_pUi->m_pAddPointZoneCB->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_pUi->m_pSeedTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
}

// Belongs to construction and runs once: it allocates the preview curve and adds connections, so a
// second call would leak the first curve and make each plane change run its slots twice.
void CStreamlineDataDock::ResetDockState()
{
    m_pUi->stackedWidget->setCurrentIndex(0);
    m_pUi->m_pChoosePlaneCB->setCurrentIndex(0);
    m_pUi->m_pCPZoneCB->setCurrentIndex(0);
    m_pUi->m_pCPConstantDirectionCB->setCurrentIndex(0);
    // The two lists run in parallel, the key at an index belonging to the selectable id at the
    // same index, so they are cleared, extended and shortened together.
    m_qBindingKeys.clear();
    m_qBindingSelectableIds.clear();
    m_nViewId = m_nSimulationId = m_nSelectableId = -1;

    // The curve starts hidden and without a view; binding a set registers it for that set's view
    // and simulation.
    m_pSeedCurve = new CCurveDrawable(QVector<DVector3D>(), -1, -1, -1);
    m_pSeedCurve->SetVisible(false);
    m_pSeedCurve->SetWireframeColor(QColor(255, 255, 0));
    m_pSeedCurve->SetLineThickness(double(float(CPreferences::Instance().GetDouble("Display.LineThickness", 2.0))));

    m_pSeedingSurfaceSelectable = nullptr;
    m_pCPSurfaceSelectable = nullptr;
    m_nCPSurfaceZoneId = -1;
    m_dSSBoundsMin = m_dSSBoundsMax = DVector3D();
    ClearForNoStreamline();
    m_dRectMMin = m_dRectMMax = m_dRectNMin = m_dRectNMax = m_dRectConstMin = m_dRectConstMax = 0.0;
    m_qCPIncrement[0] = m_qCPIncrement[1] = m_qCPIncrement[2] = -1;
    m_qCPMinIJK = m_qCPMaxIJK = IVector3D(1, 1, 1);

    QComboBox* pPlane = m_pUi->m_pChoosePlaneCB;
    // Qt calls slots in the order of their connection, so a plane change updates the labels, then
    // the page, then the preview. The connections come after the combo boxes were reset above, so
    // that reset runs none of them.
    connect(pPlane, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &CStreamlineDataDock::UpdateRectangleLabels, Qt::DirectConnection);
    connect(pPlane, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int) { SetupRectanglePage(); });
    connect(pPlane, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int) { UpdateRectanglePreview(); });
}

void CStreamlineDataDock::ConnectEditorSignals()
{
    // The click slots were connected by name in setupUi and therefore run before this one: the
    // seeds are added first, then the dock returns to the first page.
    for (QPushButton* p : {m_pUi->m_pSegmentAddSeeds, m_pUi->m_pTubeAddSeedsB, m_pUi->m_pRectangeAddSeedsB})
        connect(p, &QPushButton::clicked, this, &CStreamlineDataDock::switchWidget);
    // Pairs an edit field of each page with that page's add slot, so that Return in the field acts
    // like the button. Here the page is switched first and the seeds are added after it.
    const struct
    {
        QLineEdit* pEdit;
        void (CStreamlineDataDock::*fnAdd)();
    } qLast[] = {{m_pUi->m_pRectangleNColsE, &CStreamlineDataDock::on_m_pRectangeAddSeedsB_clicked},
                 {m_pUi->m_pSegment_SeedingCountE, &CStreamlineDataDock::on_m_pSegmentAddSeeds_clicked},
                 {m_pUi->m_pSeedsPerTubeE, &CStreamlineDataDock::on_m_pTubeAddSeedsB_clicked}};
    for (const auto& s : qLast) {
        connect(s.pEdit, &QLineEdit::returnPressed, this, &CStreamlineDataDock::switchWidget);
        connect(s.pEdit, &QLineEdit::returnPressed, this, s.fnAdd);
    }
    for (QLineEdit* p : {m_pUi->m_pAddPointE, m_pUi->m_pAddPointIJK_E})
        connect(p, &QLineEdit::returnPressed, this, &CStreamlineDataDock::on_m_pAddSeedB_clicked);
    const struct
    {
        QKeySequence::StandardKey eKey;
        void (CStreamlineDataDock::*fnSlot)();
    } qKeys[] = {{QKeySequence::Copy, &CStreamlineDataDock::copySelectedSeeds},
                 {QKeySequence::Paste, &CStreamlineDataDock::pasteSeedsFromClipboard},
                 {QKeySequence::Cut, &CStreamlineDataDock::cutSelectedSeeds}};
    for (const auto& s : qKeys) {
        auto* pShortcut = new QShortcut(QKeySequence(s.eKey), m_pUi->m_pSeedTable);
        // The shortcut works only while the table itself has the focus. Copy, paste and cut in a
        // text field or in an open cell editor keep their usual meaning.
        pShortcut->setContext(Qt::WidgetShortcut);
        connect(pShortcut, &QShortcut::activated, this, s.fnSlot);
    }
    // From here on eventFilter sees the events of every object in the application thread, so it
    // must pass on quickly whatever does not concern the dock.
    qApp->installEventFilter(this);
}

// ---------------------------------------------------------------- lookups

CStreamlineSelectable* CStreamlineDataDock::GetBoundStreamline() const
{
    // The result is null without a binding, when the lookup finds nothing, and when the id belongs
    // to another kind of selectable. Callers test it, and ask again after anything that may have
    // let the user act, such as a question or an integration.
    if (m_nSelectableId == -1)
        return nullptr;
    return dynamic_cast<CStreamlineSelectable*>(
        CSelectableManager::Instance()->GetSelectable(m_nViewId, m_nSimulationId, m_nSelectableId));
}

ISimulation* CStreamlineDataDock::GetBoundSimulation() const
{
    return CSimulationManager::Instance()->GetSimulation(m_nSimulationId);
}

// Modules 2 and 3 share one mask. The -1 for other modules is a marker that must be tested before
// use, because as a bit mask it would have every bit set.
qint64 CStreamlineDataDock::ZoneSelectableMask(int nModuleId)
{
    switch (nModuleId) {
    case 0:
        return 128;
    case 1:
        return 16;
    case 2:
    case 3:
        return 1;
    default:
        return -1;
    }
}

QList<ISelectable*> CStreamlineDataDock::GetZoneSelectables() const
{
    ISimulation* pSimulation = GetBoundSimulation();
    if (!pSimulation)
        return {};
    const qint64 nMask = ZoneSelectableMask(pSimulation->GetModuleId());
    if (nMask == -1)
        return {};
    return CSelectableManager::Instance()->GetSelectablesByMask(m_nViewId, m_nSimulationId, nMask, false);
}

QVector<qint64> CStreamlineDataDock::GetZoneSelectableIds() const
{
    return CSelectableManager::Instance()->GetIdList(GetZoneSelectables());
}

// A negative index, as a combo box without a selection gives, counts as 0. With three zones, -1
// and 0 give the first zone, 2 the last, and 3 gives -1. The index is a position in the list as it
// stands at the call.
qint64 CStreamlineDataDock::GetZoneIdByIndex(int nIndex) const
{
    const QList<ISelectable*> qZones = GetZoneSelectables();
    nIndex = qMax(nIndex, 0);
    if (nIndex >= qZones.size() || !qZones[nIndex])
        return -1;
    return qZones[nIndex]->GetItemId();
}

// Whenever no zone is returned nCell is -1, whether the point lies outside or the simulation
// cannot be searched. Callers that must tell these cases apart use IsPointInFlow.
CItem* CStreamlineDataDock::FindZoneAtPoint(CItem* pHint, qint64& nCell, const DVector3D& dPoint) const
{
    nCell = -1;
    ISimulation* pSimulation = GetBoundSimulation();
    if (!pSimulation || (pSimulation->GetModuleId() != 0 && pSimulation->GetModuleId() != 1))
        return nullptr;
    auto* pSearch = dynamic_cast<IZoneSearch*>(pSimulation);
    if (!pSearch)
        return nullptr;
    // The zones are searched at the time currently set for the bound view and simulation, so the
    // same point can give another answer at another time.
    const double dTime = CSimulationManager::Instance()->GetTime(m_nViewId, m_nSimulationId, false);
    CItem* pZone = pSearch->FindZoneAtPoint(5, pHint, nCell, dPoint, dTime);
    if (!pZone)
        nCell = -1;
    return pZone;
}

bool CStreamlineDataDock::IsPointInFlow(const DVector3D& dPoint) const
{
    // Cases that cannot be judged count as inside, the opposite of FindZoneAtPoint: in module 2
    // that method returns null for a point while this one returns true, so its seeds are not
    // refused.
    ISimulation* pSimulation = GetBoundSimulation();
    if (!pSimulation || pSimulation->GetModuleId() == 2 || pSimulation->GetModuleId() == 3)
        return true;
    // A simulation that cannot search its zones cannot refuse a point.
    if (!dynamic_cast<IZoneSearch*>(pSimulation))
        return true;
    qint64 nCell = -1;
    return FindZoneAtPoint(nullptr, nCell, dPoint) != nullptr;
}

void CStreamlineDataDock::RedrawSimulation() const
{
    if (m_bSetRedrawsViews)
        return;
    if (ISimulation* pSimulation = GetBoundSimulation())
        pSimulation->UpdateViews();
}

void CStreamlineDataDock::ListOffenders(QString& sText, const QStringList& qLines) const
{
    // At most 20 lines are written out, which keeps the message box readable: 23 offenders give 20
    // lines and "and 3 more", exactly 20 give no closing line.
    for (int n = 0; n < qMin(qLines.size(), 20); ++n)
        sText += qLines[n] + "\n";
    if (qLines.size() > 20)
        sText += QString("  … and %1 more\n").arg(qLines.size() - 20);
}

// ---------------------------------------------------------------- binding

void CStreamlineDataDock::AskForClicks(bool bAsk)
{
    // 0 means that the dock receives the clicks, -1 that it does not. The state is stored before
    // the signal, so a directly connected slot that asks IsPickReceiver gets the new answer; a
    // null receiver gives the clicks up.
    m_nPickState = bAsk ? 0 : -1;
    emit SignalMouseClickReceiver(bAsk ? static_cast<IMouseClickReceiver*>(this) : nullptr);
}

void CStreamlineDataDock::SlotSelectableDoubleClicked(ISelectable* pSelectable)
{
    if (!pSelectable || pSelectable->GetBaseDataDockMask() != 5)
        return;
    const qint64 nViewId = pSelectable->GetViewId();
    const qint64 nSimulationId = pSelectable->GetSimulationId();
    const qint64 nSelectableId = pSelectable->GetId();
    emit SignalCloseExcept(this);

    CDrawableManager::Instance()->Unregister(m_pSeedCurve);
    CDrawableManager::Instance()->Register(nViewId, nSimulationId, m_pSeedCurve);

    // One entry is kept for each pair of view and simulation, and binding another set there
    // replaces its id. The ids are narrowed to 32 bits in the same way as in CloseDock, or the
    // entry would not be found again.
    const QPair<qint32, qint32> qKey{qint32(nViewId), qint32(nSimulationId)};
    const int nKey = m_qBindingKeys.indexOf(qKey);
    if (nKey >= 0) {
        m_qBindingSelectableIds[nKey] = nSelectableId;
    } else {
        m_qBindingKeys.append(qKey);
        m_qBindingSelectableIds.append(nSelectableId);
    }
    const bool bPicking = m_pUi->m_pChoosePointsB->isChecked() || m_pUi->m_pPickStreamlineB->isChecked();

    // The set is still bound, so nothing is rebuilt. After CloseDock the stored ids no longer
    // match, and reopening the same set takes the full path below.
    if (nViewId == m_nViewId && nSimulationId == m_nSimulationId && nSelectableId == m_nSelectableId) {
        if (bPicking)
            AskForClicks(true);
        show();
        return;
    }
    // This has to come before the new ids are stored: both the lookup and RedrawSimulation still
    // refer to the old set here, whose highlighted lines would otherwise stay highlighted.
    if (CStreamlineSelectable* pOld = GetBoundStreamline()) {
        CMultiLineDrawable* pLines = pOld->GetStreamlineDrawable();
        if (pLines && !pLines->m_qHighlightedLines.isEmpty()) {
            pLines->m_qHighlightedLines.clear();
            pLines->InvalidateGeometry();
            RedrawSimulation();
        }
    }
    m_nViewId = nViewId;
    m_nSimulationId = nSimulationId;
    m_nSelectableId = nSelectableId;
    m_pSelectable = pSelectable;
    DeletePreviewSelectables();
    delete m_pRangeIntersector;
    // The intersector is made for one simulation and view, so it is replaced with the binding, and
    // before the refresh, which sets up the rectangle page.
    m_pRangeIntersector = new CPlaneIntersector(m_nSimulationId, m_nViewId, -1);
    UpdateFromSelectable();
    // CloseDock leaves m_nTableSelectableId as it is, so closing and reopening the same set does
    // not repeat the warning about its seeds.
    if (m_nSelectableId != m_nTableSelectableId) {
        CheckLoadedSeeds();
        m_nTableSelectableId = m_nSelectableId;
    }
    UpdateLineStyleWidgets();
    AskForClicks(bPicking);
    show();
}

void CStreamlineDataDock::SlotSelectablesDeleted(qint64, const QVector<ISelectable*>& qSelectables)
{
    // Only the selectable the dock edits can go.
    if (m_pSelectable && qSelectables.contains(m_pSelectable))
        SlotSelectableDeleted(m_pSelectable);
}

// The argument is only compared with the stored pointer and not dereferenced, so the object behind
// it need not be intact any more.
void CStreamlineDataDock::SlotSelectableDeleted(ISelectable* pSelectable)
{
    if (!pSelectable || pSelectable != m_pSelectable)
        return;
    DeletePreviewSelectables();
    m_pSelectable = nullptr;
    // With the signals blocked, emptying the table is not taken for edits or selection changes by
    // the user.
    m_pUi->m_pSeedTable->blockSignals(true);
    m_pUi->m_pSeedTable->clearContents();
    m_pUi->m_pSeedTable->setRowCount(0);
    m_pUi->m_pSeedTable->blockSignals(false);
    m_nSSSelectableId = -1;
    SetControlsEnabled(false);
    CloseDock();
}

void CStreamlineDataDock::SlotSelectableChanged(ISelectable* pSelectable)
{
    if (pSelectable && pSelectable == m_pSelectable)
        UpdateFromSelectable();
}

// The clicks are given up once the bound set is no longer selected. The pick boxes stay ticked, so
// a later double-click on a set takes the clicks again.
void CStreamlineDataDock::SlotSelectionChanged(qlonglong nViewId, qlonglong nSimulationId)
{
    if (nViewId != m_nViewId || nSimulationId != m_nSimulationId || m_nSelectableId == -1 || m_nPickState == -1)
        return;
    CStreamlineSelectable* pStreamline = GetBoundStreamline();
    if (!pStreamline || !pStreamline->IsSelected())
        AskForClicks(false);
}

// The pointers are set to null at once, since this runs on binding, on deletion and in the
// destructor, and deleting null does nothing. The zone id describes the surface and is reset with
// it.
void CStreamlineDataDock::DeletePreviewSelectables()
{
    delete m_pSeedingSurfaceSelectable;
    m_pSeedingSurfaceSelectable = nullptr;
    delete m_pCPSurfaceSelectable;
    m_pCPSurfaceSelectable = nullptr;
    m_nCPSurfaceZoneId = -1;
}

void CStreamlineDataDock::CloseDock()
{
    // The set is looked up while the ids are still valid; they are cleared further down.
    CStreamlineSelectable* pStreamline = GetBoundStreamline();
    if (!m_pUi->m_pKeepAnimOnCloseCB->isChecked() && pStreamline && pStreamline->GetStreamlineDrawable())
        pStreamline->GetStreamlineDrawable()->SetAnimated(false);
    // One timer drives all the animated drawables, so it stops only when none is left, which is
    // asked after this set's own animation may have ended.
    if (CMultiLineDrawable::GetAnimatedDrawables().isEmpty())
        m_pAnimTimer->stop();
    const int nKey = m_qBindingKeys.indexOf(QPair<qint32, qint32>(qint32(m_nViewId), qint32(m_nSimulationId)));
    if (nKey >= 0) {
        m_qBindingKeys.removeAt(nKey);
        m_qBindingSelectableIds.removeAt(nKey);
    }
    if (m_nPickState != -1)
        AskForClicks(false);
    // The view id is kept: a selectable id of -1 is enough for GetBoundStreamline to return null.
    // The previews below are only hidden; the next binding deletes the surfaces.
    m_nSimulationId = -1;
    m_nSelectableId = -1;
    m_pSelectable = nullptr;
    m_pSeedCurve->SetVisible(false);
    if (m_pSeedingSurfaceSelectable)
        m_pSeedingSurfaceSelectable->SetVisible(false, false);
    if (m_pCPSurfaceSelectable)
        m_pCPSurfaceSelectable->SetVisible(false, false);
    hide();
}

void CStreamlineDataDock::on_m_pCloseB_clicked()
{
    CloseDock();
}

void CStreamlineDataDock::DropMimeData(qint64, const QMimeData*)
{
}

void CStreamlineDataDock::switchWidget()
{
    // Changing the combo box also switches the page, but it sends no signal when it is at 0
    // already, so the page is set directly as well.
    m_pUi->stackedWidget->setCurrentIndex(0);
    m_pUi->m_pSeedMethodCB->setCurrentIndex(0);
}

// ---------------------------------------------------------------- refresh

void CStreamlineDataDock::UpdateWindowTitle()
{
    if (GetBoundStreamline())
        setWindowTitle("Modify Streamline");
}

void CStreamlineDataDock::ClearForNoStreamline()
{
    // The flag ends as false whatever it was before, so UpdateFromSelectable calls this before
    // raising the flag for its own work.
    m_bUpdatingWidgets = true;
    m_pUi->m_pSeedTable->blockSignals(true);
    m_pUi->m_pSeedTable->clearContents();
    m_pUi->m_pSeedTable->setRowCount(0);
    m_pUi->m_pSeedTable->blockSignals(false);
    setWindowTitle("Streamlines: Not Selected");
    m_bUpdatingWidgets = false;
    update();
}

void CStreamlineDataDock::SetControlsEnabled(bool bEnabled)
{
    // The list's type is spelled out because the widgets are of different classes, from which the
    // compiler could not deduce a common pointer type.
    for (QWidget* p : std::initializer_list<QWidget*>{m_pUi->m_pCloseB, m_pUi->m_pSeedMethodCB, m_pUi->m_pShowSeedsCB,
                                                      m_pUi->m_pChoosePlaneCB, m_pUi->m_pCPZoneCB,
                                                      m_pUi->m_pCPConstantDirectionCB})
        p->setEnabled(bEnabled);
}

void CStreamlineDataDock::UpdateFromSelectable()
{
    CStreamlineSelectable* pStreamline = GetBoundStreamline();
    UpdateWindowTitle();
    if (!pStreamline) {
        ClearForNoStreamline();
        SetControlsEnabled(false);
        return;
    }
    SetControlsEnabled(true);
    // A refresh that is triggered by the refresh itself ends here; only the title and the enabled
    // state are brought up to date. The same flag lets slots such as the one for the integration
    // direction ignore values written below.
    if (m_bUpdatingWidgets)
        return;
    m_bUpdatingWidgets = true;
    const int nMethod = m_pUi->m_pSeedMethodCB->currentIndex();
    switch (nMethod) {
    case 1:
        UpdateSegmentPreview();
        break;
    case 2:
        UpdateTubePreview();
        break;
    case 3:
        UpdateRectanglePreview();
        break;
    case 4:
        PrepareCPLimitControls();
        FillCPZoneList();
        UpdateCPSurface();
        break;
    case 5:
        SetupSeedingSurfacePage();
        ApplySeedingSurfacePlane();
        break;
    default:
        break;
    }
    // The curve serves the segment, tube and rectangle, methods 1 to 3. Methods 4 and 5 show
    // surfaces instead, and 0 has no preview.
    m_pSeedCurve->SetVisible(nMethod >= 1 && nMethod <= 3);
    RedrawSimulation();
    SetupRectanglePage();
    m_pUi->m_pShowSeedsCB->setChecked(pStreamline->IsShowSeeds());
    m_pUi->m_pSeedSizeSB->setValue(pStreamline->GetSeedSphereScale());
    m_pUi->m_pAnimSphereSizeSB->setValue(pStreamline->GetAnimSphereScale());

    ISimulation* pSimulation = GetBoundSimulation();
    // Without a simulation the entry stays available; only modules 2 and 3 lose it.
    const bool bPlanes = !pSimulation || (pSimulation->GetModuleId() != 2 && pSimulation->GetModuleId() != 3);
    if (auto* pModel = qobject_cast<QStandardItemModel*>(m_pUi->m_pSeedMethodCB->model()))
        if (QStandardItem* pItem = pModel->item(4)) {
            const Qt::ItemFlags eFlags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
            // Both flags are cleared so that the entry can be neither highlighted nor chosen, and
            // set again when a simulation that allows it is bound.
            pItem->setFlags(bPlanes ? pItem->flags() | eFlags : pItem->flags() & ~eFlags);
        }
    m_pUi->m_pShowSeedingSurfaceCB->setEnabled(nMethod == 4 || nMethod == 5);
    UpdateSeedingSurfaceVisibility();

    // The fallbacks 0, 20000 and 5 are also passed by the slots that store these settings.
    // Changing one means changing it in both places.
    m_pUi->m_pIntegrationDirectionCB->setCurrentIndex(int(pStreamline->GetInt("IntegratorDirection", 0)));
    m_pUi->m_pMaxStepsSB->setValue(int(pStreamline->GetInt("MaxSteps", 20000)));
    m_pUi->m_pStepsPerCellSB->setValue(int(pStreamline->GetInt("StepsPerCell", 5)));
    FillColorVariableList();
    if (CMultiLineDrawable* pLines = pStreamline->GetStreamlineDrawable())
        ShowAnimationState(pLines);
    FillSeedTable();
    const QList<IDrawable*> qDrawables = pStreamline->GetDrawables(false);
    // The button shows the colormap of the first drawable; a set without drawables leaves the
    // previous icon in place.
    if (!qDrawables.isEmpty()) {
        const QPixmap qPixmap = qDrawables.first()->GetColormap().CreatePixmap(18).scaled(18, 18);
        m_pUi->m_pColormapB->setIcon(QIcon(qPixmap));
        m_pUi->m_pColormapB->setIconSize(QSize(18, 18));
    }
    m_bUpdatingWidgets = false;
    update();
}

void CStreamlineDataDock::UpdateLineStyleWidgets()
{
    CStreamlineSelectable* pStreamline = GetBoundStreamline();
    if (pStreamline)
        m_pUi->m_pLineThicknessStreamLinesE->setValue(pStreamline->GetLineThickness());
    if (pStreamline && pStreamline->GetStreamlineDrawable()) {
        // Showing the stored style must not run the slot for a style chosen by the user. Index 1
        // stands for tubes, 0 for lines.
        const QSignalBlocker qBlock(m_pUi->m_pLineStyleStreamLinesCB);
        m_pUi->m_pLineStyleStreamLinesCB->setCurrentIndex(pStreamline->GetStreamlineDrawable()->m_bTubes ? 1 : 0);
    }
}

void CStreamlineDataDock::CheckLoadedSeeds()
{
    CStreamlineSelectable* pStreamline = GetBoundStreamline();
    if (!pStreamline)
        return;
    const QList<int> qIds = pStreamline->GetSeedIds();
    QStringList qLines;
    // The message gives the position in the list, while the point is stored under the seed's id:
    // for ids 3 and 8 the second seed is read from "Seed.8" and reported as seed 2.
    for (int p = 0; p < qIds.size(); ++p) {
        // A seed without a stored point gets these far coordinates, so it is listed as outside
        // unless a zone reaches that far.
        const DVector3D d = pStreamline->GetDVector3D(QString("Seed.%1").arg(qIds[p]), DVector3D(999999, 999999, 999999));
        if (!IsPointInFlow(d))
            qLines << QString("  • Seed %1: %2").arg(p + 1).arg(PointText(d));
    }
    if (qLines.isEmpty())
        return;
    QString sText = QString("%1 of %2 seeds are outside every zone — no cell contains them, so they can't be "
                            "integrated. They appear with no IJK in the seed table. Remove them or move them into "
                            "the grid before integrating:\n\n")
                        .arg(qLines.size())
                        .arg(qIds.size());
    ListOffenders(sText, qLines);
    UserPrompt()->Warning("Invalid seeds in loaded display", sText);
}

void CStreamlineDataDock::on_m_pSeedMethodCB_currentIndexChanged(int nIndex)
{
    m_pUi->stackedWidget->setCurrentIndex(nIndex);
    if (nIndex == 4 || nIndex == 5) {
        {
            const QSignalBlocker qBlock(m_pUi->m_pShowSeedingSurfaceCB);
            m_pUi->m_pShowSeedingSurfaceCB->setEnabled(true);
            m_pUi->m_pShowSeedingSurfaceCB->setChecked(true);
        }
        {
            // Ticked without a signal, so the pick slot does not run halfway through; the clicks
            // are requested at the end, when the page is ready.
            const QSignalBlocker qBlock(m_pUi->m_pChoosePointsB);
            m_pUi->m_pChoosePointsB->setChecked(true);
        }
        if (nIndex == 4) {
            FillCPZoneList();
            // Called directly because a combo box that already stands at 0 would send no signal
            // for the newly filled list.
            on_m_pCPZoneCB_currentIndexChanged(0);
            UpdateCPSurface();
        } else {
            SetupSeedingSurfacePage();
            ApplySeedingSurfacePlane();
        }
    } else {
        m_pUi->m_pShowSeedingSurfaceCB->setEnabled(false);
        if (nIndex == 1)
            UpdateSegmentPreview();
        else if (nIndex == 2)
            UpdateTubePreview();
        else if (nIndex == 3) {
            ConnectRectangleSliders();
            SetupRectanglePage();
            UpdateRectanglePreview();
        }
    }
    UpdateSeedingSurfaceVisibility();
    UpdateFromSelectable();
    // Clicks are taken only with a set bound, since a picked point would have no set to go to.
    if (m_pUi->m_pChoosePointsB->isChecked() && GetBoundStreamline())
        AskForClicks(true);
}

// ---------------------------------------------------------------- pick toggles

void CStreamlineDataDock::ApplyPickBox(QCheckBox* pBox, QCheckBox* pOther)
{
    // The other box gives the clicks up first; one ticked box holds them.
    if (pBox->isChecked() && pOther->isChecked())
        pOther->setChecked(false);
    // Unticking the other box runs this method for that box first, which gives the clicks up; this
    // call then takes them. In the reverse order the dock would end with a ticked box and no
    // clicks.
    AskForClicks(pBox->isChecked());
}

void CStreamlineDataDock::on_m_pChoosePointsB_stateChanged(int)
{
    ApplyPickBox(m_pUi->m_pChoosePointsB, m_pUi->m_pPickStreamlineB);
}

void CStreamlineDataDock::on_m_pPickStreamlineB_stateChanged(int)
{
    ApplyPickBox(m_pUi->m_pPickStreamlineB, m_pUi->m_pChoosePointsB);
}

// ---------------------------------------------------------------- integration

bool CStreamlineDataDock::ConfirmSeedCount(qint64 nCount)
{
    // A refused count only informs the user and leaves no choice, the middle range returns the
    // user's answer, and a small count passes without a prompt.
    switch (JudgeSeedCount(nCount)) {
    case SeedCountRefuse:
        UserPrompt()->Warning("Too many seeds", QString("Refusing to create %1 seeds — exceeds the per-operation "
                                                        "limit of %2. Reduce the count and try again.")
                                                    .arg(nCount)
                                                    .arg(RefuseSeedsAbove));
        return false;
    case SeedCountAsk:
        return UserPrompt()->Question("Many seeds", QString("You are about to create %1 seeds. This may take a "
                                                            "while and could slow the application. Continue?")
                                                        .arg(nCount));
    default:
        return true;
    }
}

bool CStreamlineDataDock::ConfirmStreamlineCount(qint64 nCount)
{
    // A count equal to the limit still passes without a question.
    if (nCount <= AskStreamlinesAbove)
        return true;
    return UserPrompt()->Question("Many streamlines", QString("You are about to integrate %1 streamlines. This may "
                                                              "take a while and freeze the application. Continue?")
                                                          .arg(nCount));
}

void CStreamlineDataDock::on_m_pIntegrateB_clicked()
{
    CStreamlineSelectable* pStreamline = GetBoundStreamline();
    if (!pStreamline)
        return;
    // A set that is already being traced is not started a second time; the click only leaves a
    // message in the status bar.
    if (pStreamline->IsTracing()) {
        CWidgetManager::Instance()->ShowStatusMessage(tr("These streamlines are being traced."));
        return;
    }
    if (!ConfirmStreamlineCount(pStreamline->GetSeedIds().size()))
        return;
    // Override cursors form a stack, so each set needs its restore, or the wait cursor would stay
    // on the whole application.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const SLineList qLines = pStreamline->integrateSeedList(int(pStreamline->GetInt("IntegratorDirection", 0)));
    QApplication::restoreOverrideCursor();
    // The set may have gone while the questions of the integration were open.
    if ((pStreamline = GetBoundStreamline())) {
        // The flag returns to its former value when the block is left, by an exception too, so
        // later refreshes draw again.
        const QScopedValueRollback<bool> qOnce(m_bSetRedrawsViews, true);
        pStreamline->SetStreamlines(qLines);
        if (pStreamline->WasLastTraceCancelled())
            CWidgetManager::Instance()->ShowStatusMessage(
                tr("Integration cancelled: each streamline is kept as far as it was traced."));
    }
}

void CStreamlineDataDock::on_m_pIntegrationDirectionCB_currentIndexChanged(int nIndex)
{
    if (m_bUpdatingWidgets)
        return;
    CStreamlineSelectable* pStreamline = GetBoundStreamline();
    ISimulation* pSimulation =
        pStreamline ? CSimulationManager::Instance()->GetSimulation(pStreamline->GetSimulationId()) : nullptr;
    // Without a set the simulation is null as well, so the first test also protects the use of
    // pStreamline after it. An unchanged direction opens no action on the simulation.
    if (!pSimulation || pStreamline->GetInt("IntegratorDirection", 0) == nIndex)
        return;
    pSimulation->startAction();
    pStreamline->SetInt("IntegratorDirection", nIndex, 0);
    pSimulation->endAction(false);
}

void CStreamlineDataDock::on_m_pMaxStepsSB_valueChanged(int nValue)
{
    // Only the setting is written here; the dock starts a trace from on_m_pIntegrateB_clicked.
    if (CStreamlineSelectable* pStreamline = GetBoundStreamline())
        pStreamline->SetInt("MaxSteps", nValue, 20000);
}

void CStreamlineDataDock::on_m_pStepsPerCellSB_valueChanged(int nValue)
{
    if (CStreamlineSelectable* pStreamline = GetBoundStreamline())
        pStreamline->SetInt("StepsPerCell", nValue, 5);
}

/*
 * Shows a settings panel beside a chart and keeps both in step with the time-history filter of one
 * item. User input goes through the slots into the filter, and the refresh methods then read the
 * filter back into controls, point table and chart. The filter is looked up from the item id at
 * each use and is not kept in a member here. While m_bUpdating is set, the slots that test it
 * return at once, so controls filled by code do not write back. Changed chart settings of the item
 * go straight to the chart.
 */
#include "analysis/tables/timehistorywidget.h"

#include "analysis/analyzeitem.h"
#include "analysis/analyzeitemmanager.h"
#include "analysis/datafiltermanager.h"
#include "analysis/tables/timehistorychart.h"
#include "analysis/tables/timehistorydatafilter.h"
#include "analysis/tables/timehistoryitem.h"
#include "solution/variable.h"
#include "solution/variablemanager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The constructor gives the area this name and RefreshScalarControls finds it again by it.
const char* const g_pScalarAreaName = "ScalarCheckboxScrollArea";

// Gives an empty string for -1 and for an id the manager does not list. The IndexOf test comes
// first, so GetVariable is asked only for listed ids.
QString HistoryWidgetVariableName(qint64 nId)
{
    const CVariableManager* pVariables = CVariableManager::Instance();
    return nId != -1 && pVariables->IndexOf(nId) >= 0 ? pVariables->GetVariable(nId)->GetName() : QString();
}

// A group box holding one vertical box.
QVBoxLayout* AddGroup(QVBoxLayout* pPanel, const QString& sTitle, int nStretch = 0)
{
    // The group needs no parent here: pPanel is already the layout of a widget, which adopts it in
    // addWidget. A stretch above 0 lets the group take spare height; the point group uses that.
    auto* pGroup = new QGroupBox(sTitle);
    auto* pBox = new QVBoxLayout(pGroup);
    pPanel->addWidget(pGroup, nStretch);
    return pBox;
}

} // namespace

CTimeHistoryWidget::CTimeHistoryWidget(qint64 nItemId, QWidget* pParent) : CAnalyzeItemWidget(nItemId, pParent)
{
    if (objectName().isEmpty())
        setObjectName("CTimeHistoryWidget");
    auto* pMain = new QVBoxLayout(this);
    pMain->setContentsMargins(2, 2, 2, 2);
    pMain->setSpacing(2);
    auto* pSplitter = new QSplitter(Qt::Horizontal);
    pMain->addWidget(pSplitter);

    auto* pScroll = new QScrollArea;
    pScroll->setFrameShape(QFrame::NoFrame);
    pScroll->setWidgetResizable(true);
    auto* pPanelWidget = new QWidget;
    auto* pPanel = new QVBoxLayout(pPanelWidget);
    pPanel->setContentsMargins(4, 4, 4, 4);

    m_pPlotModeCB = new QComboBox;
    // The index is the filter's plot mode and is passed to SetPlotMode as it is, so the order of
    // the entries matters.
    m_pPlotModeCB->addItems({"Multiple Surface Points - One Scalar", "One Surface Point - Multiple Scalars"});
    AddGroup(pPanel, "Plot Mode")->addWidget(m_pPlotModeCB);

    QVBoxLayout* pScalarBox = AddGroup(pPanel, "Scalar Variable");
    m_pScalarCB = new QComboBox;
    pScalarBox->addWidget(m_pScalarCB);
    auto* pArea = new QScrollArea;
    pArea->setObjectName(g_pScalarAreaName);
    pArea->setWidgetResizable(true);
    pArea->setMaximumHeight(150);
    auto* pBoxes = new QWidget;
    auto* pBoxesLayout = new QVBoxLayout(pBoxes);
    pBoxesLayout->setContentsMargins(0, 0, 0, 0);
    pArea->setWidget(pBoxes);
    // Hidden at first because plot mode 0 uses the combo box; RefreshScalarControls swaps the two
    // by mode.
    pArea->hide();
    pScalarBox->addWidget(pArea);
    m_pScalarArea = pArea;

    m_pTimeVariableCB = new QComboBox;
    // Here too the index is the stored value: 0 time index, 1 time step, 2 physical time. The
    // preset 2 equals the filter's own default.
    m_pTimeVariableCB->addItems({"Time Index", "Time Step", "Physical Time"});
    m_pTimeVariableCB->setCurrentIndex(2);
    AddGroup(pPanel, "Time Variable")->addWidget(m_pTimeVariableCB);

    QVBoxLayout* pPointBox = AddGroup(pPanel, "Picked Points", 1);
    auto* pButtons = new QHBoxLayout;
    m_pAddPointB = new QPushButton(QIcon(":/Icons/pick.png"), "Add Point");
    m_pRemovePointB = new QPushButton(QIcon(":/Icons/Delete.png"), "Remove");
    m_pClearPointsB = new QPushButton("Clear All");
    pButtons->addWidget(m_pAddPointB);
    pButtons->addWidget(m_pRemovePointB);
    pButtons->addWidget(m_pClearPointsB);
    pPointBox->addLayout(pButtons);
    m_pPointTable = new QTableWidget(0, 4);
    m_pPointTable->setHorizontalHeaderLabels({"#", "X", "Y", "Z"});
    m_pPointTable->horizontalHeader()->setStretchLastSection(true);
    m_pPointTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pPointTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pPointTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pPointTable->setMinimumHeight(100);
    pPointBox->addWidget(m_pPointTable);

    pPanelWidget->setMaximumWidth(300);
    pScroll->setMaximumWidth(300);
    pScroll->setWidget(pPanelWidget);
    pSplitter->addWidget(pScroll);

    m_pChartView = new CTimeHistoryChart;
    m_pChartView->SetAnalyzeItemId(nItemId);
    pSplitter->addWidget(m_pChartView);
    pSplitter->setSizes({250, 550});

    // The controls are connected after they are filled, so their first entries and the preset time
    // variable do not reach the slots.
    connect(m_pPlotModeCB, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CTimeHistoryWidget::SlotPlotModeChanged);
    connect(m_pScalarCB, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CTimeHistoryWidget::SlotScalarChanged);
    connect(m_pTimeVariableCB, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CTimeHistoryWidget::SlotTimeVariableChanged);
    connect(m_pAddPointB, &QPushButton::clicked, this, &CTimeHistoryWidget::SlotAddPointClicked);
    connect(m_pRemovePointB, &QPushButton::clicked, this, &CTimeHistoryWidget::SlotRemovePointClicked);
    connect(m_pClearPointsB, &QPushButton::clicked, this, &CTimeHistoryWidget::SlotClearPointsClicked);
    connect(m_pPointTable, &QTableWidget::itemSelectionChanged, this,
            &CTimeHistoryWidget::SlotPointTableSelectionChanged);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &CTimeHistoryWidget::SlotCustomContextMenuRequested);
    // The manager's signals cover more than this item, so both slots compare the item id before
    // they act.
    CAnalyzeItemManager* pManager = CAnalyzeItemManager::Instance();
    connect(pManager, &CAnalyzeItemManager::SignalAnalyzeItemPropertyParameterChanged, this,
            &CTimeHistoryWidget::SlotAnalyzeItemPropertyParameterChanged);
    connect(pManager, &CAnalyzeItemManager::SignalDataSourcePropertyParameterChanged, this,
            &CTimeHistoryWidget::SlotDataSourcePropertyParameterChanged);
    // Comes last because it fills controls and chart, which must all exist by then.
    Rebuild();
}

CTimeHistoryWidget::~CTimeHistoryWidget()
{
    DeleteScalarCheckBoxes(false);
}

// Deletes the boxes at once or, with bDeferred, when control returns to the event loop. The list
// is emptied either way. Deferred boxes stay children of the area for a moment, but hidden and out
// of the list.
void CTimeHistoryWidget::DeleteScalarCheckBoxes(bool bDeferred)
{
    for (QCheckBox* pBox : m_qScalarCheckBoxes) {
        if (bDeferred) {
            // The box may be the sender of the signal being handled.
            pBox->hide();
            pBox->deleteLater();
        } else {
            delete pBox;
        }
    }
    m_qScalarCheckBoxes.clear();
}

void CTimeHistoryWidget::SetItemId(qint64 nItemId)
{
    CAnalyzeItemWidget::SetItemId(nItemId);
    m_pChartView->SetAnalyzeItemId(nItemId);
    // Runs after both id changes, so settings and curves are read from the new item.
    Rebuild();
}

// Null when the item is gone, has no source, or its filter is missing or of another kind; callers
// must test for it. Source 0 is enough, as the item holds at most one.
CTimeHistoryDataFilter* CTimeHistoryWidget::GetTimeHistoryDataFilter() const
{
    const CAnalyzeItem* pItem = CAnalyzeItemManager::Instance()->GetItem(m_nItemId);
    if (!pItem || pItem->GetDataSourceCount() == 0)
        return nullptr;
    return qobject_cast<CTimeHistoryDataFilter*>(
        CDataFilterManager::Instance()->GetFilter(pItem->GetDataSourceFilterId(0)));
}

// Brings the whole widget up to date: first the chart settings from the item's rows, then the
// controls and curves from its filter. Nothing changes when the item does not exist.
void CTimeHistoryWidget::Rebuild()
{
    const CAnalyzeItem* pItem = CAnalyzeItemManager::Instance()->GetItem(m_nItemId);
    if (!pItem)
        return;
    m_bUpdating = true;
    if (qobject_cast<const CTimeHistoryItem*>(pItem)) {
        // An empty label shows what its row offers as placeholder.
        const auto fnText = [pItem](const char* pName, const QString& sDefault) {
            const QString s = pItem->GetPropertyString(pName, sDefault);
            return s.isEmpty() ? sDefault : s;
        };
        m_pChartView->SetTheme(pItem->GetPropertyInt("Theme", 0));
        m_pChartView->SetTitle(fnText("Title", "Time History"));
        m_pChartView->SetXTitle(fnText("XLabel", "Time"));
        m_pChartView->SetYTitle(fnText("YLabel", "Value"));
        m_pChartView->SetXFormat(pItem->GetPropertyInt("XFormat", 0), pItem->GetPropertyInt("XDigits", 3));
        m_pChartView->SetYFormat(pItem->GetPropertyInt("YFormat", 0), pItem->GetPropertyInt("YDigits", 3));
        m_pChartView->SetLockX(pItem->GetPropertyBool("LockX", true));
        m_pChartView->SetLockY(pItem->GetPropertyBool("LockY", true));
        m_pChartView->SetShowLegend(pItem->GetPropertyBool("ShowLegend", true));
        m_pChartView->SetShowGrid(pItem->GetPropertyBool("ShowGrid", true));
        m_pChartView->SetLineWidth(pItem->GetPropertyInt("LineWidth", 2));
    }
    if (pItem->GetDataSourceCount() > 0)
        OnDataSourceChanged(0);
    m_bUpdating = false;
}

// The order matters: RefreshScalarControls may choose a first scalar for a new filter, and
// RefreshChart then uses that choice for the axis label and the columns.
void CTimeHistoryWidget::FullRefresh()
{
    RefreshScalarControls();
    RefreshPointTable();
    RefreshChart();
}

void CTimeHistoryWidget::OnDataSourceAdded(qint64)
{
    FullRefresh();
}

void CTimeHistoryWidget::OnDataSourceRemoved(qint64)
{
    // The filter goes after this call; the chart lets go of it first.
    m_pChartView->SetDataFilter(nullptr);
    m_pChartView->ClearSeries();
    m_pPointTable->setRowCount(0);
    // Clearing the combo box changes its index to -1 and emits a signal; the flag keeps the slot
    // from taking that for a choice of the user.
    m_bUpdating = true;
    m_pScalarCB->clear();
    DeleteScalarCheckBoxes(false);
    m_bUpdating = false;
}

void CTimeHistoryWidget::OnDataSourceChanged(qint64)
{
    FullRefresh();
}

// A new number of samples leaves variables and points as they are, so the chart alone is
// refreshed.
void CTimeHistoryWidget::OnSampleCountChanged(qint64, qint64)
{
    RefreshChart();
}

void CTimeHistoryWidget::OnSampleDataChanged(qint64 nIndex)
{
    OnDataSourceChanged(nIndex);
}

void CTimeHistoryWidget::OnSampleSelectionChanged(qint64, qint64, qint64) {}

void CTimeHistoryWidget::OnSamplesSelected(qint64, QVector<qint64>, qint64) {}

void CTimeHistoryWidget::OnSampleVisibleChanged(qint64, qint64)
{
    RefreshChart();
}

void CTimeHistoryWidget::OnSamplesVisibleChanged(qint64, QVector<qint64>)
{
    RefreshChart();
}

// Fills the scalar controls from the filter. It also writes to it: a filter without a chosen
// scalar gets the first variable, and its "SelectedScalar" row is set to match. Without a filter
// the controls stay as they are.
void CTimeHistoryWidget::RefreshScalarControls()
{
    CTimeHistoryDataFilter* pFilter = GetTimeHistoryDataFilter();
    if (!pFilter)
        return;
    m_bUpdating = true;
    m_pPlotModeCB->setCurrentIndex(pFilter->GetPlotMode());
    m_pScalarCB->clear();
    const QList<qint64> qIds = pFilter->ScalarVariableIds();
    // Entry k belongs to qIds[k]. SlotScalarChanged relies on this when it turns the index back
    // into an id.
    for (qint64 nId : qIds)
        m_pScalarCB->addItem(HistoryWidgetVariableName(nId));
    const int nFound = qIds.indexOf(pFilter->GetSelectedScalar());
    m_pScalarCB->setCurrentIndex(nFound >= 0 ? nFound : 0);
    // The row counts from 1, the list from 0: a scalar at index 2 gives 3, and one that is not
    // found gives 0.
    qint64 nPosition = nFound + 1;
    // An id of 0 or less counts as not chosen yet. The first variable is then selected, its name
    // becomes the Y title in chart and item, and the row gets 1.
    if (pFilter->GetSelectedScalar() <= 0 && !qIds.isEmpty()) {
        pFilter->SetSelectedScalar(qIds.first());
        const QString sName = HistoryWidgetVariableName(qIds.first());
        m_pChartView->SetYTitle(sName);
        if (CAnalyzeItem* pItem = CAnalyzeItemManager::Instance()->GetItem(m_nItemId))
            pItem->SetPropertyString("YLabel", sName);
        nPosition = 1;
    }
    pFilter->SetPropertyInt("SelectedScalar", nPosition);

    // Deferred because SlotScalarCheckboxToggled calls this method while the toggled box is still
    // sending its signal.
    DeleteScalarCheckBoxes(true);
    auto* pArea = findChild<QScrollArea*>(g_pScalarAreaName);
    if (pArea && pArea->widget() && pArea->widget()->layout()) {
        const QVector<qint64> qChosen = pFilter->GetScalarIds();
        for (qint64 nId : qIds) {
            auto* pBox = new QCheckBox(HistoryWidgetVariableName(nId));
            // The box carries its variable id, so the slot does not depend on the order of the
            // boxes or on their text.
            pBox->setProperty("VariableId", nId);
            const bool bTicked = qChosen.contains(nId);
            // Set before the signal is connected, so restoring a tick does not call the slot.
            pBox->setChecked(bTicked);
            // At most two scalars are allowed. With two ticked the others are disabled, while the
            // ticked ones stay enabled so that one can be given up.
            pBox->setEnabled(bTicked || qChosen.size() < 2);
            connect(pBox, &QCheckBox::toggled, this, &CTimeHistoryWidget::SlotScalarCheckboxToggled);
            pArea->widget()->layout()->addWidget(pBox);
            m_qScalarCheckBoxes.append(pBox);
        }
    }
    // Mode 0 shows the combo box for its one scalar, mode 1 the check boxes.
    const bool bModeZero = pFilter->GetPlotMode() == 0;
    m_pScalarCB->setVisible(bModeZero);
    m_pScalarArea->setVisible(!bModeZero);
    m_pTimeVariableCB->setCurrentIndex(pFilter->GetTimeVariable());
    m_bUpdating = false;
}

void CTimeHistoryWidget::RefreshPointTable()
{
    const CTimeHistoryDataFilter* pFilter = GetTimeHistoryDataFilter();
    // Without a filter the table is emptied and the add button stays enabled; a click on it then
    // does nothing, as its slot tests the filter too.
    if (!pFilter) {
        m_pPointTable->setRowCount(0);
        m_pAddPointB->setEnabled(true);
        return;
    }
    const QVector<DVector3D> qPoints = pFilter->GetPoints();
    m_pPointTable->setRowCount(qPoints.size());
    for (int i = 0; i < qPoints.size(); ++i) {
        // Row i has a lighter shade of series colour i, which links a point to its curve when each
        // point has one. Row 0 is numbered 1, and a coordinate of 1.23456 shows as 1.2346.
        const QBrush qBrush(CTimeHistoryDataFilter::GetSeriesColor(i).lighter(180));
        const QStringList qTexts{QString::number(i + 1), QString::number(qPoints[i].x, 'f', 4),
                                 QString::number(qPoints[i].y, 'f', 4), QString::number(qPoints[i].z, 'f', 4)};
        for (int c = 0; c < qTexts.size(); ++c) {
            auto* pCell = new QTableWidgetItem(qTexts[c]);
            pCell->setBackground(qBrush);
            // The table takes ownership of the cell and deletes the one it replaces.
            m_pPointTable->setItem(i, c, pCell);
        }
    }
    m_pPointTable->resizeColumnsToContents();
    // Mode 1 works with a single point, so adding is possible there only while the list is empty.
    // Mode 0 sets no limit.
    m_pAddPointB->setEnabled(pFilter->GetPlotMode() != 1 || qPoints.isEmpty());
}

// Hands the filter to the chart, then brings the item's axis labels and the source's column list
// in line with it. A missing filter is handed over too, so the chart does not keep the old one.
void CTimeHistoryWidget::RefreshChart()
{
    CTimeHistoryDataFilter* pFilter = GetTimeHistoryDataFilter();
    m_pChartView->SetDataFilter(pFilter);
    CAnalyzeItem* pItem = CAnalyzeItemManager::Instance()->GetItem(m_nItemId);
    if (!pFilter || !pItem)
        return;
    const QString sTime = pFilter->GetTimeVariableName();
    // Written only when different, so a refresh that changes nothing sets off no property change.
    // The Y label below is handled alike, but an unnamed or unselected scalar leaves it alone.
    if (pItem->GetPropertyString("XLabel", "Physical Time") != sTime)
        pItem->SetPropertyString("XLabel", sTime);
    const QString sScalar = HistoryWidgetVariableName(pFilter->GetSelectedScalar());
    if (pFilter->GetSelectedScalar() >= 0 && !sScalar.isEmpty() && pItem->GetPropertyString("YLabel", "Value") != sScalar)
        pItem->SetPropertyString("YLabel", sScalar);
    // The property hooks above may have run code that removed the source.
    CDataSource* pSource = pItem->GetDataSource(0);
    if (!pSource)
        return;
    QVector<qint64> qColumns = pFilter->GetColumnIds().toVector();
    if (!qColumns.isEmpty() && qColumns.last() == CDataFilter::FilterTypeColumn)
        qColumns.removeLast();
    // The new ids are stored before the notification, so a refresh that it sets off finds them
    // equal and does not notify again.
    if (qColumns != pSource->m_qVariableIds.value(0)) {
        pSource->SetVariableIds(qColumns, 0);
        pItem->NotifyDataSourceDataIdChanged(0);
    }
}

void CTimeHistoryWidget::SlotPlotModeChanged(int nIndex)
{
    CTimeHistoryDataFilter* pFilter = GetTimeHistoryDataFilter();
    if (m_bUpdating || !pFilter)
        return;
    m_bUpdating = true;
    pFilter->SetPlotMode(nIndex);
    // Removes from the end until one point is left: of three points, 2 and then 1 go and point 0
    // stays. The flag keeps the guarded slots quiet meanwhile, and one full refresh follows.
    if (nIndex == 1)
        while (pFilter->GetPoints().size() > 1)
            pFilter->RemovePoint(pFilter->GetPoints().size() - 1);
    m_bUpdating = false;
    FullRefresh();
}

void CTimeHistoryWidget::SlotScalarChanged(int nIndex)
{
    CTimeHistoryDataFilter* pFilter = GetTimeHistoryDataFilter();
    if (m_bUpdating || !pFilter)
        return;
    // The same list that filled the combo box, read again. The range test covers index -1 of an
    // empty box and a list that has become shorter since.
    const QList<qint64> qIds = pFilter->ScalarVariableIds();
    if (nIndex < 0 || nIndex >= qIds.size())
        return;
    m_bUpdating = true;
    pFilter->SetSelectedScalar(qIds[nIndex]);
    pFilter->SetPropertyInt("SelectedScalar", nIndex + 1);
    m_bUpdating = false;
    const QString sName = HistoryWidgetVariableName(qIds[nIndex]);
    // Set on the chart directly, since RefreshChart writes the name only to the item's "YLabel"
    // row.
    if (!sName.isEmpty())
        m_pChartView->SetYTitle(sName);
    RefreshChart();
    CAnalyzeItem* pItem = CAnalyzeItemManager::Instance()->GetItem(m_nItemId);
    // Notified here as well because curve ids name point and scalar slot, not the variable. Point
    // 0 in slot 0 is -10000 for either scalar, so RefreshChart may see equal columns although the
    // values differ.
    if (pItem && pItem->GetDataSourceCount() > 0)
        pItem->NotifyDataSourceDataIdChanged(0);
}

void CTimeHistoryWidget::SlotTimeVariableChanged(int nIndex)
{
    CTimeHistoryDataFilter* pFilter = GetTimeHistoryDataFilter();
    if (m_bUpdating || !pFilter)
        return;
    // The time column keeps its id -100 for each choice; RefreshChart puts the matching name on
    // the X axis.
    pFilter->SetTimeVariable(nIndex);
    RefreshChart();
}

void CTimeHistoryWidget::SlotScalarCheckboxToggled(bool bChecked)
{
    // sender() gives the box only while its signal is being handled; called in another way, the
    // slot returns.
    auto* pBox = qobject_cast<QCheckBox*>(sender());
    CTimeHistoryDataFilter* pFilter = GetTimeHistoryDataFilter();
    if (m_bUpdating || !pBox || !pFilter)
        return;
    const qint64 nId = pBox->property("VariableId").toLongLong();
    m_bUpdating = true;
    // The flag is already set, so the toggled signal sent by clearing the box returns at the guard
    // and does not remove a scalar.
    if (bChecked && pFilter->GetScalarIds().size() >= 2) {
        // A third scalar is refused: the box is cleared again.
        pBox->setChecked(false);
        m_bUpdating = false;
        return;
    }
    if (bChecked)
        pFilter->AddScalar(nId);
    else
        pFilter->RemoveScalar(nId);
    m_bUpdating = false;
    // Builds the boxes anew, because the number of chosen scalars decides which of them are
    // enabled.
    RefreshScalarControls();
    RefreshChart();
}

void CTimeHistoryWidget::SlotAddPointClicked()
{
    CTimeHistoryDataFilter* pFilter = GetTimeHistoryDataFilter();
    // The same limit as for the button's state in RefreshPointTable: one point in mode 1.
    if (!pFilter || (pFilter->GetPlotMode() == 1 && !pFilter->GetPoints().isEmpty()))
        return;
    // This only starts picking. The point comes later with a click in the view, so there is
    // nothing to refresh yet.
    pFilter->TriggerPropertyAction("AddPoint");
}

void CTimeHistoryWidget::SlotRemovePointClicked()
{
    CTimeHistoryDataFilter* pFilter = GetTimeHistoryDataFilter();
    const QList<QTableWidgetSelectionRange> qRanges = m_pPointTable->selectedRanges();
    if (!pFilter || qRanges.isEmpty())
        return;
    // Rows and points share their index, and the table allows one selected row, so the top row of
    // the first range is the point to remove.
    pFilter->RemovePoint(qRanges.first().topRow());
    RefreshPointTable();
    RefreshChart();
}

void CTimeHistoryWidget::SlotClearPointsClicked()
{
    CTimeHistoryDataFilter* pFilter = GetTimeHistoryDataFilter();
    if (!pFilter)
        return;
    pFilter->ClearPoints();
    RefreshPointTable();
    RefreshChart();
}

void CTimeHistoryWidget::SlotPointTableSelectionChanged()
{
    // Removing needs a selected row, so the button follows the selection.
    m_pRemovePointB->setEnabled(!m_pPointTable->selectedRanges().isEmpty());
}

void CTimeHistoryWidget::SlotCustomContextMenuRequested(const QPoint&) {}

void CTimeHistoryWidget::SlotAnalyzeItemPropertyParameterChanged(qlonglong nItemId, QString sName, QString sKey)
{
    const CAnalyzeItem* pItem = CAnalyzeItemManager::Instance()->GetItem(m_nItemId);
    // Changes to other parameters of a row, such as a hidden flag, have a different key and do not
    // concern the chart.
    if (nItemId != m_nItemId || m_bUpdating || !pItem || sKey != QLatin1String("Value"))
        return;
    if (sName == QLatin1String("Theme")) {
        m_pChartView->SetTheme(pItem->GetPropertyInt("Theme", 0));
    } else if (sName == QLatin1String("XFormat") || sName == QLatin1String("XDigits")) {
        // Format and digits are set by one call, so a change to either reads both rows again.
        m_pChartView->SetXFormat(pItem->GetPropertyInt("XFormat", 0), pItem->GetPropertyInt("XDigits", 3));
    } else if (sName == QLatin1String("YFormat") || sName == QLatin1String("YDigits")) {
        m_pChartView->SetYFormat(pItem->GetPropertyInt("YFormat", 0), pItem->GetPropertyInt("YDigits", 3));
    } else if (sName == QLatin1String("XMin") || sName == QLatin1String("XMax") || sName == QLatin1String("YMin") ||
               sName == QLatin1String("YMax")) {
        // The four limits share one call without values, whichever of them has changed.
        m_pChartView->RestoreAxisRanges();
    } else if (sName == QLatin1String("LockX")) {
        m_pChartView->SetLockX(pItem->GetPropertyBool("LockX", true));
    } else if (sName == QLatin1String("LockY")) {
        m_pChartView->SetLockY(pItem->GetPropertyBool("LockY", true));
    } else if (sName == QLatin1String("ShowLegend")) {
        m_pChartView->SetShowLegend(pItem->GetPropertyBool("ShowLegend", true));
    } else if (sName == QLatin1String("ShowGrid")) {
        m_pChartView->SetShowGrid(pItem->GetPropertyBool("ShowGrid", true));
    } else if (sName == QLatin1String("LineWidth")) {
        m_pChartView->SetLineWidth(pItem->GetPropertyInt("LineWidth", 2));
    }
}

void CTimeHistoryWidget::SlotDataSourcePropertyParameterChanged(qlonglong nItemId, qlonglong, QString, QString)
{
    // Which row of the source changed is not looked at; controls, point table and chart are all
    // read again from the filter.
    if (nItemId == m_nItemId)
        OnDataSourceChanged(0);
}

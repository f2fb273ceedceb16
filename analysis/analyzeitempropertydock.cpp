/*
 * Rebuilds one property editor per shown property of the active item, and of the filter and data
 * source of its current row, and carries values both ways. An edit arrives with the point stored
 * in its editor, which leads through the parallel name and row lists to the owning pack, where
 * "Value" is written and the pack's hook called if it changed. Announcements from the managers
 * come back by name and refresh the matching row. m_nItemId and m_nDataSourceIndex select what is
 * shown, and -1 means none. m_bUpdating marks the dock's own changes to its widgets, so that they
 * are not taken for edits.
 */
#include "analysis/analyzeitempropertydock.h"

#include "analysis/analyzeitem.h"
#include "analysis/analyzeitemmanager.h"
#include "analysis/datafilter.h"
#include "analysis/datafiltermanager.h"
#include "core/datasource.h"
#include "core/nametables.h"
#include "docks/customdatawidget.h"
#include "mainwindow/validatevaluetext.h"
#include "ui_analyzeitempropertydock.h"

#include <QPainter>
#include <QTreeWidget>

#include <cfloat>

namespace {

const QColor g_qPropertyDockBlack = QColor::fromRgb(0, 0, 0);
const int g_nPropertyDockRowHeight = 26;

// The categories of a pack's shown properties, in order of first appearance.
QStringList GetPropertyCategories(const CDataPropertyPack& qPack)
{
    // An empty category is an entry like any other. Properties with the categories A, empty, A, B
    // give the list A, empty, B.
    QStringList qCategories;
    for (int i = 0; i < qPack.GetPropertyCount(); ++i) {
        const CDataProperty& q = qPack.GetPropertyAt(i);
        if (q.GetBool("IsHiddenData", false))
            continue;
        const QString sCategory = q.GetString("Category", QString());
        if (!qCategories.contains(sCategory))
            qCategories << sCategory;
    }
    return qCategories;
}

// The hidden-data test must match the one in GetPropertyCategories: together they put each shown
// property into exactly one group, in pack order. The result holds copies, so writing to them does
// not reach the pack.
QVector<CDataProperty> GetPropertiesOfCategory(const CDataPropertyPack& qPack, const QString& sCategory)
{
    QVector<CDataProperty> qProperties;
    for (int i = 0; i < qPack.GetPropertyCount(); ++i) {
        const CDataProperty& q = qPack.GetPropertyAt(i);
        if (!q.GetBool("IsHiddenData", false) && q.GetString("Category", QString()) == sCategory)
            qProperties << q;
    }
    return qProperties;
}

// The dock keeps an id instead of a pointer and looks the item up at each use, so an item that has
// gone shows up as null here and not as a stale pointer.
CAnalyzeItem* DockItem(qint64 nItemId)
{
    return CAnalyzeItemManager::Instance()->GetItem(nItemId);
}

} // namespace

// ------------------------------------------------------------ delegate

CDelegate::CDelegate(QAbstractItemView* pView, int nRowHeight)
    : QStyledItemDelegate(pView)
    , m_pView(pView)
    , m_nRowHeight(nRowHeight)
{
}

void CDelegate::paint(QPainter* pPainter, const QStyleOptionViewItem& qOption, const QModelIndex& qIndex) const
{
    // The pen set for the frame must not leak into the painting that follows, hence the save and
    // restore around it. The frame is drawn first and so lies beneath whatever the base class
    // paints.
    pPainter->save();
    if (m_pView && m_pView->model() && m_pView->model()->data(qIndex, RowKindRole).toInt() == 1) {
        QPen qPen{QColor(Qt::lightGray)};
        qPen.setWidthF(0.5);
        pPainter->setPen(qPen);
        pPainter->drawRect(qOption.rect);
    }
    pPainter->restore();
    QStyledItemDelegate::paint(pPainter, qOption, qIndex);
}

QSize CDelegate::sizeHint(const QStyleOptionViewItem& qOption, const QModelIndex& qIndex) const
{
    QSize qSize = QStyledItemDelegate::sizeHint(qOption, qIndex);
    // A height of -1 keeps the height the style asks for; the width is the style's in either case.
    if (m_nRowHeight != -1)
        qSize.setHeight(m_nRowHeight);
    return qSize;
}

// ------------------------------------------------------------ dock

CAnalyzeItemPropertyDock::CAnalyzeItemPropertyDock(QWidget* pParent)
    : CDockWidget(pParent)
    , m_pUi(new Ui::CAnalyzeItemPropertyDock)
{
    // This comes first because it creates the trees used below. It also connects the slots named
    // on_object_signal by object name, so renaming a widget in the form silently cuts off its
    // slot.
    m_pUi->setupUi(this);
    CAnalyzeItemManager* pItems = CAnalyzeItemManager::Instance();
    connect(pItems, &CAnalyzeItemManager::SignalAnalyzeItemDeleted, this,
            &CAnalyzeItemPropertyDock::SlotAnalyzeItemDeleted);
    connect(pItems, &CAnalyzeItemManager::SignalAnalyzeItemDataSourceCountChanged, this,
            &CAnalyzeItemPropertyDock::SlotAnalyzeItemDataSourceCountChanged);
    connect(pItems, &CAnalyzeItemManager::SignalAnalyzeItemPropertyParameterChanged, this,
            &CAnalyzeItemPropertyDock::SlotAnalyzeItemPropertyParameterChanged);
    connect(pItems, &CAnalyzeItemManager::SignalDataSourcePropertyParameterChanged, this,
            &CAnalyzeItemPropertyDock::SlotDataSourcePropertyParameterChanged);
    connect(CDataFilterManager::Instance(), &CDataFilterManager::SignalPropertyParameterChanged, this,
            &CAnalyzeItemPropertyDock::SlotFilterPropertyParameterChanged);
    // A view does not take ownership of its delegate; these are deleted because the constructor
    // hands the tree to the base class as their parent.
    m_pUi->m_pDataTree->setItemDelegate(new CDelegate(m_pUi->m_pDataTree, g_nPropertyDockRowHeight));
    m_pUi->m_pItemTree->setItemDelegate(new CDelegate(m_pUi->m_pItemTree, g_nPropertyDockRowHeight));
}

CAnalyzeItemPropertyDock::~CAnalyzeItemPropertyDock()
{
    // Frees only the struct of pointers. The widgets themselves are children of the dock and go
    // with it.
    delete m_pUi;
}

void CAnalyzeItemPropertyDock::CloseDock()
{
    emit SignalMouseClickReceiver(nullptr);
    // Forgetting the id lets the same item be activated again later, since
    // SlotAnalyzeItemActivated ignores the id it already holds. The rows stay as they are until
    // that activation rebuilds them.
    m_nItemId = -1;
    hide();
}

QStringList CAnalyzeItemPropertyDock::GetPropertyNames(int nKind) const
{
    switch (nKind) {
    case ItemProperty:
        return m_ItemPropertyNames;
    case FilterProperty:
        return m_FilterPropertyNames;
    case SourceProperty:
        return m_SourcePropertyNames;
    default:
        return QStringList();
    }
}

// Relies on the name list and the row list of a kind being filled and cleared together, so that
// one index serves both. If a name occurs twice, the first row is found. An unknown kind has no
// names, so it gives null even though the expression below then picks the source rows.
QTreeWidgetItem* CAnalyzeItemPropertyDock::FindPropertyRow(int nKind, const QString& sName) const
{
    const int nRow = GetPropertyNames(nKind).indexOf(sName);
    const QVector<QTreeWidgetItem*>& qRows =
        nKind == ItemProperty ? m_ItemPropertyRows : (nKind == FilterProperty ? m_FilterPropertyRows : m_SourcePropertyRows);
    return nRow >= 0 && nRow < qRows.size() ? qRows[nRow] : nullptr;
}

CCustomDataWidget* CAnalyzeItemPropertyDock::FindPropertyEditor(int nKind, const QString& sName) const
{
    QTreeWidgetItem* pRow = FindPropertyRow(nKind, sName);
    // Filter rows and source rows share the data tree; only item rows live in the other one.
    QTreeWidget* pTree = nKind == ItemProperty ? m_pUi->m_pItemTree : m_pUi->m_pDataTree;
    return pRow ? qobject_cast<CCustomDataWidget*>(pTree->itemWidget(pRow, 0)) : nullptr;
}

// Returns the live pack, so writes through it reach the owner. Filter and source are those of the
// current data source and change with m_nDataSourceIndex, which is why the result should be
// fetched for each edit and not kept.
CDataPropertyPack* CAnalyzeItemPropertyDock::GetPropertyPack(int nKind)
{
    CAnalyzeItem* pItem = DockItem(m_nItemId);
    if (!pItem)
        return nullptr;
    switch (nKind) {
    case ItemProperty:
        return pItem;
    case FilterProperty:
        return CDataFilterManager::Instance()->GetFilter(GetCurrentFilterId());
    case SourceProperty:
        return pItem->GetDataSource(int(m_nDataSourceIndex));
    default:
        return nullptr;
    }
}

qint64 CAnalyzeItemPropertyDock::GetCurrentFilterId() const
{
    const CAnalyzeItem* pItem = DockItem(m_nItemId);
    return pItem ? pItem->GetDataSourceFilterId(int(m_nDataSourceIndex)) : -1;
}

// Each signal goes to the slot for its value type; combo boxes and spin boxes share the
// whole-number one. One set of slots serves every row, because the point passed along tells which
// row is meant.
void CAnalyzeItemPropertyDock::ConnectEditor(CCustomDataWidget* pEditor)
{
    connect(pEditor, &CCustomDataWidget::SignalFontChanged, this, &CAnalyzeItemPropertyDock::SlotFontChanged);
    connect(pEditor, &CCustomDataWidget::SignalColorChanged, this, &CAnalyzeItemPropertyDock::SlotColorChanged);
    connect(pEditor, &CCustomDataWidget::SignalTextChanged, this, &CAnalyzeItemPropertyDock::SlotTextChanged);
    connect(pEditor, &CCustomDataWidget::SignalComboBoxChanged, this, &CAnalyzeItemPropertyDock::SlotIntChanged);
    connect(pEditor, &CCustomDataWidget::SignalSpinBoxChanged, this, &CAnalyzeItemPropertyDock::SlotIntChanged);
    connect(pEditor, &CCustomDataWidget::SignalSliderChanged, this, &CAnalyzeItemPropertyDock::SlotDoubleChanged);
    connect(pEditor, &CCustomDataWidget::SignalMinMaxChanged, this, &CAnalyzeItemPropertyDock::SlotQPointFChanged);
    connect(pEditor, &CCustomDataWidget::SignalCheckboxChanged, this, &CAnalyzeItemPropertyDock::SlotCheckboxChanged);
    connect(pEditor, &CCustomDataWidget::SignalButtonPressed, this, &CAnalyzeItemPropertyDock::SlotButtonPressed);
}

// ------------------------------------------------------------ rebuilding

void CAnalyzeItemPropertyDock::SlotRefreshAll()
{
    CAnalyzeItem* pItem = DockItem(m_nItemId);
    if (!pItem) {
        // Passing the dock's own id makes the test in that slot succeed, so the dock hides and
        // empties itself, also when the id is already -1.
        SlotAnalyzeItemDeleted(m_nItemId);
        return;
    }
    // Without this flag, selectRow below would run the selection slot, which drops a pending pick
    // and rebuilds the data tree in the middle of this refresh.
    m_bUpdating = true;
    const int nCategory = int(GetAnalyzeItemTypeCategory(pItem->GetType()));
    const bool bSupportsNone = pItem->GetSupportedDataFilterTypeList().isEmpty();
    const bool bSingle = pItem->IsSingleDataSource();
    const bool bLinked = pItem->IsLinkedWorkTable();
    m_pUi->m_pDataSourceTable->setVisible(!bSingle);
    // Adding needs an item that supports at least one filter type, takes several sources and is
    // not linked to a work table. Removing does not depend on the supported types.
    m_pUi->m_pAddDataB->setVisible(!(bSupportsNone || bSingle || bLinked));
    m_pUi->m_pRemoveDataB->setVisible(!(bSingle || bLinked));
    RefreshDataSourceTable();
    const int nTab = m_pUi->m_pTabWidget->indexOf(m_pUi->m_pAnalyzeItemTab);
    m_pUi->m_pTabWidget->setTabText(nTab, GetChartTypeNames().value(nCategory));
    m_pUi->m_pTabWidget->setTabIcon(nTab, GetChartTypeIcon(nCategory));
    // A rebuild of the item shown (the host's refresh, which any redraw of
    // the views with their docks asks for) keeps the current data source,
    // so that the page and the highlighted row stay that source's; a newly
    // activated item starts at its first.
    const int nSources = pItem->GetDataSourceCount();
    // An index out of range falls back to the first source: index 2 with two sources becomes 0,
    // and with no source it becomes -1. This has to be settled before RefreshDataTree, which would
    // move index 2 to the last source instead.
    if (m_nDataSourceIndex < 0 || m_nDataSourceIndex >= nSources)
        m_nDataSourceIndex = nSources > 0 ? 0 : -1;
    if (m_nDataSourceIndex >= 0)
        m_pUi->m_pDataSourceTable->selectRow(int(m_nDataSourceIndex));
    else
        m_pUi->m_pDataSourceTable->clearSelection();
    RefreshDataTree();
    RefreshItemTree();
    m_bUpdating = false;
}

void CAnalyzeItemPropertyDock::AddPackRows(QTreeWidget* pTree, const CDataPropertyPack& qPack, int nKind)
{
    // These are references to the dock's own lists, so the appends below fill the lists that later
    // edits and announcements search.
    QStringList& qNames = nKind == ItemProperty ? m_ItemPropertyNames
                                                : (nKind == FilterProperty ? m_FilterPropertyNames : m_SourcePropertyNames);
    QVector<QTreeWidgetItem*>& qRows =
        nKind == ItemProperty ? m_ItemPropertyRows : (nKind == FilterProperty ? m_FilterPropertyRows : m_SourcePropertyRows);
    for (const QString& sCategory : GetPropertyCategories(qPack)) {
        QTreeWidgetItem* pHeader = nullptr;
        // Properties without a category get no header and become top-level rows themselves.
        if (!sCategory.isEmpty()) {
            pHeader = new QTreeWidgetItem(pTree, QStringList(sCategory));
            QFont qFont = pTree->font();
            qFont.setWeight(75);
            pHeader->setData(0, Qt::FontRole, qFont);
            // Enabled only: a header can be expanded but neither selected nor edited.
            pHeader->setFlags(Qt::ItemIsEnabled);
            pHeader->setData(0, CDelegate::RowKindRole, 0);
        }
        for (const CDataProperty& qProperty : GetPropertiesOfCategory(qPack, sCategory)) {
            auto* pRow = pHeader ? new QTreeWidgetItem(pHeader) : new QTreeWidgetItem(pTree);
            pRow->setData(0, CDelegate::RowKindRole, 1);
            pRow->setFlags(Qt::ItemIsEnabled);
            auto* pEditor = new CCustomDataWidget;
            // The editor gets its property before its signals are connected, so filling it in
            // cannot be taken for an edit by the user.
            pEditor->AddProperty(qProperty);
            // The tree takes ownership of the editor, so clearing the tree also disposes of it.
            pTree->setItemWidget(pRow, 0, pEditor);
            ConnectEditor(pEditor);
            // The size before the append is the index this row is about to get. The third filter
            // row gets (1, 2), and PackOfEditor later reads entry 2 of the filter names. Filter
            // and source rows each count from 0 although they share a tree.
            pEditor->m_qPosition = QPoint(nKind, qRows.size());
            qRows.append(pRow);
            qNames.append(qProperty.GetString("Name", QString()));
            // An invisible property still has its row and its place in the lists, so a later
            // "IsVisible" announcement can show it. A property marked "IsHiddenData" has no row at
            // all.
            pRow->setHidden(!qProperty.GetBool("IsVisible", true));
        }
    }
}

void CAnalyzeItemPropertyDock::RefreshItemTree()
{
    // The expanded state lives in the rows, so it must be read before they are cleared.
    SaveCollapsedCategories(m_pUi->m_pItemTree);
    m_pUi->m_pItemTree->clear();
    // The lists point at rows that clear has just deleted, so they are emptied before anything can
    // look a row up.
    m_ItemPropertyNames.clear();
    m_ItemPropertyRows.clear();
    const CAnalyzeItem* pItem = DockItem(m_nItemId);
    if (!pItem)
        return;
    AddPackRows(m_pUi->m_pItemTree, *pItem, ItemProperty);
    RestoreExpandedCategories(m_pUi->m_pItemTree);
}

void CAnalyzeItemPropertyDock::RefreshDataTree()
{
    SaveCollapsedCategories(m_pUi->m_pDataTree);
    m_pUi->m_pDataTree->clear();
    m_FilterPropertyNames.clear();
    m_FilterPropertyRows.clear();
    m_SourcePropertyNames.clear();
    m_SourcePropertyRows.clear();
    CAnalyzeItem* pItem = DockItem(m_nItemId);
    if (!pItem) {
        m_nDataSourceIndex = -1;
        return;
    }
    const int nSources = pItem->GetDataSourceCount();
    // Keeps the index inside the sources that are left: 2 with two sources becomes 1, 0 with none
    // becomes -1, and -1 with at least one becomes 0.
    if (nSources > 0 && m_nDataSourceIndex < 0)
        m_nDataSourceIndex = 0;
    else if (m_nDataSourceIndex >= nSources)
        m_nDataSourceIndex = nSources - 1;
    if (nSources == 0)
        return;
    const CDataSource* pSource = pItem->GetDataSource(int(m_nDataSourceIndex));
    const CDataFilter* pFilter = pSource ? CDataFilterManager::Instance()->GetFilter(pSource->m_nFilterId) : nullptr;
    // Without its filter a data source shows no rows, not even its own.
    if (!pFilter)
        return;
    const CDataSource qSource(*pSource);
    // Filter rows come first, then the source's own. A category used by both gets two headers of
    // the same text.
    AddPackRows(m_pUi->m_pDataTree, *pFilter, FilterProperty);
    AddPackRows(m_pUi->m_pDataTree, qSource, SourceProperty);
    RestoreExpandedCategories(m_pUi->m_pDataTree);
}

// Remembers categories by text in one list shared by both trees and by all items, so a category
// collapsed for one item is collapsed for the next one too. Categories absent from this tree keep
// their entry. When two headers have the same text, the lower one decides for both.
void CAnalyzeItemPropertyDock::SaveCollapsedCategories(QTreeWidget* pTree)
{
    for (int i = 0; i < pTree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* pRow = pTree->topLevelItem(i);
        const QString sText = pRow->text(0);
        if (!pRow->isExpanded() && !m_CollapsedCategories.contains(sText))
            m_CollapsedCategories << sText;
        else if (pRow->isExpanded())
            m_CollapsedCategories.removeAll(sText);
    }
}

// New rows start collapsed, so this must follow each fill; otherwise the next save would record
// every category as collapsed. A category that was never collapsed opens.
void CAnalyzeItemPropertyDock::RestoreExpandedCategories(QTreeWidget* pTree)
{
    for (int i = 0; i < pTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* pRow = pTree->topLevelItem(i);
        pRow->setExpanded(!m_CollapsedCategories.contains(pRow->text(0)));
    }
}

// ------------------------------------------------------------ edits

CDataPropertyPack* CAnalyzeItemPropertyDock::PackOfEditor(const QPoint& qId, QString& sName)
{
    // An index beyond the list yields an empty name and thus a null pack, so an unknown kind or
    // row writes nothing. The same holds for a property that has no "Name".
    sName = GetPropertyNames(qId.x()).value(qId.y());
    return sName.isEmpty() ? nullptr : GetPropertyPack(qId.x());
}

// Called after the write. A write that leaves the value as it was is not announced, which keeps
// managers and views from reacting to it.
void CAnalyzeItemPropertyDock::Announce(CDataPropertyPack* pPack, const QString& sName)
{
    if (pPack->GetProperty(sName).IsChanged())
        pPack->SetPropertyParameter(sName, "Value");
}

void CAnalyzeItemPropertyDock::WriteEditorValue(const QPoint& qId, bool bAlways,
                                                const std::function<bool(CDataProperty&)>& fWrite)
{
    QString sName;
    // During a refresh the pack stays null and the edit is dropped. Otherwise a point (1, 2) leads
    // to the third filter name and the filter of the current source, and fWrite then works on the
    // pack's own property.
    CDataPropertyPack* pPack = m_bUpdating && !bAlways ? nullptr : PackOfEditor(qId, sName);
    if (pPack && fWrite(pPack->GetProperty(sName)))
        Announce(pPack, sName);
}

void CAnalyzeItemPropertyDock::StoreRowValue(CDataProperty& qRow, const QString& sText)
{
    // Rows are text-mode packs: a non-empty text is always stored, and the
    // typed getters read it back.
    qRow.SetString("Value", sText, QString());
}

// Wraps a write that cannot be refused into one that reports success, so that WriteEditorValue
// goes on to the announcement.
void CAnalyzeItemPropertyDock::SetEditorValue(const QPoint& qId, bool bAlways,
                                              const std::function<void(CDataProperty&)>& fWrite)
{
    WriteEditorValue(qId, bAlways, [&](CDataProperty& q) {
        fWrite(q);
        return true;
    });
}

void CAnalyzeItemPropertyDock::SlotFontChanged(QPoint qId, QFont qFont)
{
    SetEditorValue(qId, false, [&](CDataProperty& q) { StoreRowValue(q, qFont.toString()); });
}

void CAnalyzeItemPropertyDock::SlotColorChanged(QPoint qId, QColor qColor)
{
    // The name has the form #rrggbb, so red is stored as #ff0000 and the alpha value is not kept.
    SetEditorValue(qId, false, [&](CDataProperty& q) { StoreRowValue(q, qColor.name()); });
}

void CAnalyzeItemPropertyDock::SlotTextChanged(QPoint qId, QString sText)
{
    WriteEditorValue(qId, false, [&](CDataProperty& q) {
        // The row's validator code says what it holds: free text, one number
        // or three numbers.
        const int nType = ValidatorValueType(q.GetInt("Validator", 0));
        // The limits span the whole range of double, so only the form of the text is tested.
        // Refused text leaves the property unchanged and announces nothing.
        if (!ValidateValueText(sText, nType, -DBL_MAX, DBL_MAX))
            return false;
        q.SetString("Value", sText, QString());
        return true;
    });
}

void CAnalyzeItemPropertyDock::SlotIntChanged(QPoint qId, qlonglong nValue)
{
    SetEditorValue(qId, false, [&](CDataProperty& q) { q.SetInt("Value", nValue, 999999); });
}

void CAnalyzeItemPropertyDock::SlotDoubleChanged(QPoint qId, double dValue)
{
    SetEditorValue(qId, false, [&](CDataProperty& q) { q.SetDouble("Value", dValue, 999999.0); });
}

void CAnalyzeItemPropertyDock::SlotQPointFChanged(QPoint qId, QPointF qValue)
{
    WriteEditorValue(qId, false, [&](CDataProperty& q) {
        const QPointF qUnset(999999, 999999);
        // When no range was stored yet, both old ends read as 999999, and the end that did not
        // move stays unset.
        const QPointF qOld = q.GetPointF("Value", qUnset);
        // 999999 marks the end that did not move.
        const double x = qValue.x() == 999999 ? qOld.x() : qValue.x();
        // With a stored (2, 8), a report of (999999, 5) gives (2, 5).
        const double y = qValue.y() == 999999 ? qOld.y() : qValue.y();
        q.SetPointF("Value", QPointF(x, y), qUnset);
        return true;
    });
}

void CAnalyzeItemPropertyDock::SlotCheckboxChanged(QPoint qId, bool bChecked)
{
    // Passes true for bAlways, so a check box is written even while m_bUpdating is set, unlike the
    // other editors.
    SetEditorValue(qId, true, [&](CDataProperty& q) { StoreRowValue(q, bChecked ? "1" : "0"); });
}

void CAnalyzeItemPropertyDock::SlotButtonPressed(QPoint qId)
{
    QString sName;
    // A button holds no value: the pack runs the action under the row's name, and nothing is
    // written or announced here. This works during a refresh as well.
    if (CDataPropertyPack* pPack = PackOfEditor(qId, sName))
        pPack->TriggerPropertyAction(sName);
}

// ------------------------------------------------------------ announcements

void CAnalyzeItemPropertyDock::RefreshRow(QTreeWidgetItem* pRow, QTreeWidget* pTree, const CDataPropertyPack& qPack,
                                          const QString& sName, const QString& sKey, bool bGuardEditor)
{
    auto* pEditor = qobject_cast<CCustomDataWidget*>(pTree->itemWidget(pRow, 0));
    const CDataProperty qProperty = qPack.GetProperty(sName);
    // sKey names the parameter of the property that changed, not the property. Any key but
    // "IsVisible" refreshes the editor and leaves the row shown or hidden as it was.
    if (sKey != QLatin1String("IsVisible")) {
        if (pEditor)
            pEditor->UpdateProperty(qProperty);
        return;
    }
    const bool bVisible = qProperty.GetBool("IsVisible", true);
    pRow->setHidden(!bVisible);
    // A row that becomes visible is also given the current property, but only where the caller
    // asks for it, as the filter slot does. Resetting the flag to false is correct because the
    // callers return early when it is already set.
    if (bVisible && bGuardEditor && pEditor) {
        m_bUpdating = true;
        pEditor->UpdateProperty(qProperty);
        m_bUpdating = false;
    }
}

void CAnalyzeItemPropertyDock::SlotAnalyzeItemPropertyParameterChanged(qlonglong nItemId, QString sName, QString sKey)
{
    if (m_bUpdating || nItemId != m_nItemId)
        return;
    const CAnalyzeItem* pItem = DockItem(m_nItemId);
    const int nRow = m_ItemPropertyNames.indexOf(sName);
    // Properties without a row, such as hidden data, are announced too and end here with index -1.
    if (!pItem || nRow < 0 || nRow >= m_ItemPropertyRows.size())
        return;
    RefreshRow(m_ItemPropertyRows[nRow], m_pUi->m_pItemTree, *pItem, sName, sKey, false);
}

void CAnalyzeItemPropertyDock::SlotDataSourcePropertyParameterChanged(qlonglong nItemId, qlonglong nIndex,
                                                                      QString sName, QString sKey)
{
    // Only the current data source has rows, so changes to the item's other sources are left until
    // one of them is selected.
    if (m_bUpdating || nItemId != m_nItemId || nIndex != m_nDataSourceIndex)
        return;
    CAnalyzeItem* pItem = DockItem(m_nItemId);
    const CDataSource* pSource = pItem ? pItem->GetDataSource(int(nIndex)) : nullptr;
    const int nRow = m_SourcePropertyNames.indexOf(sName);
    if (!pSource || nRow < 0 || nRow >= m_SourcePropertyRows.size())
        return;
    const CDataSource qSource(*pSource);
    RefreshRow(m_SourcePropertyRows[nRow], m_pUi->m_pDataTree, qSource, sName, sKey, false);
}

void CAnalyzeItemPropertyDock::SlotFilterPropertyParameterChanged(qlonglong nFilterId, QString sName, QString sKey)
{
    if (m_bUpdating)
        return;
    CDataFilter* pFilter = CDataFilterManager::Instance()->GetFilter(nFilterId);
    // Here sName is compared, the property itself. These three appear in the data source table, so
    // they are handled for every source that uses the filter, current or not, and the slot ends
    // without going on to the tree rows.
    if (sName == QLatin1String("IsVisible") || sName == QLatin1String("Name") || sName == QLatin1String("Color")) {
        if (!pFilter)
            return;
        const QIcon qIcon(pFilter->GetPropertyBool("IsVisible", true) ? ":/Icons/visible.png" : ":/Icons/novisible.ico");
        const QString sText = pFilter->GetName();
        const QColor qColor = pFilter->GetProperty("Color").GetColor("Value", g_qPropertyDockBlack);
        CAnalyzeItem* pItem = DockItem(m_nItemId);
        // The table can still have its old row count when this arrives, so the smaller of the two
        // counts bounds the loop. Without an item it is 0, which also protects pItem inside the
        // loop.
        const int nRows = qMin(pItem ? pItem->GetDataSourceCount() : 0, m_pUi->m_pDataSourceTable->rowCount());
        // Changing a cell emits itemChanged; without the flag, the new text would come back as a
        // rename by the user.
        m_bUpdating = true;
        for (int i = 0; i < nRows; ++i) {
            if (pItem->GetDataSourceFilterId(i) != nFilterId)
                continue;
            // Keeps the data source's own "Name" equal to that of its filter.
            pItem->GetDataSource(i)->SetString("Name", sText, QString());
            if (QTableWidgetItem* p = m_pUi->m_pDataSourceTable->item(i, 0))
                p->setBackground(qColor);
            if (QTableWidgetItem* p = m_pUi->m_pDataSourceTable->item(i, 1))
                p->setIcon(qIcon);
            if (QTableWidgetItem* p = m_pUi->m_pDataSourceTable->item(i, 2))
                p->setText(sText);
        }
        m_bUpdating = false;
        return;
    }
    const int nRow = m_FilterPropertyNames.indexOf(sName);
    // A filter may belong to another row or another item; only the current source's filter has
    // rows in the tree.
    if (!pFilter || nFilterId != GetCurrentFilterId() || nRow < 0 || nRow >= m_FilterPropertyRows.size())
        return;
    RefreshRow(m_FilterPropertyRows[nRow], m_pUi->m_pDataTree, *pFilter, sName, sKey, true);
}

// ------------------------------------------------------------ life cycle

void CAnalyzeItemPropertyDock::SlotAnalyzeItemActivated(qlonglong nItemId)
{
    // Activating the item already shown does nothing, so its current data source and its rows
    // stay.
    if (nItemId == m_nItemId || !DockItem(nItemId))
        return;
    emit SignalCloseExcept(this);
    show();
    m_nItemId = nItemId;
    // Makes the refresh start at the first source. A kept index, say 1, would otherwise carry over
    // from the previous item whenever the new one has enough sources.
    m_nDataSourceIndex = -1;
    SlotRefreshAll();
}

void CAnalyzeItemPropertyDock::SlotAnalyzeItemDeleted(qlonglong nItemId)
{
    if (nItemId != m_nItemId)
        return;
    // Cleared before the two refreshes below, which then find no item and leave both trees and
    // their lists empty.
    m_nItemId = -1;
    m_pUi->m_pDataSourceTable->hide();
    m_pUi->m_pAddDataB->hide();
    m_pUi->m_pRemoveDataB->hide();
    hide();
    RefreshDataTree();
    RefreshItemTree();
    m_nDataSourceIndex = -1;
}

void CAnalyzeItemPropertyDock::on_m_pCloseB_clicked()
{
    // If the id were kept, activating the same item again would be ignored and the dock would stay
    // hidden.
    m_nItemId = -1;
    hide();
}

void CAnalyzeItemPropertyDock::on_CAnalyzeItemPropertyDock_featuresChanged(QDockWidget::DockWidgetFeatures)
{
    // Any change of the dock's features counts as closing it.
    on_m_pCloseB_clicked();
}

// Deliberately without effect on the item: a dock also turns invisible when another one is tabbed
// in front of it, and must keep its rows then.
void CAnalyzeItemPropertyDock::on_CAnalyzeItemPropertyDock_visibilityChanged(bool)
{
}

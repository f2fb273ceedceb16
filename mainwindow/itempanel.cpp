#include "mainwindow/itempanel.h"

#include "core/packrelease.h"
#include "core/preferences.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/treewidget.h"
#include "mainwindow/widgetmanager.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/moduleinterface.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"
#include "ui_itempanel.h"

#include <QApplication>
#include <QDataStream>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QSet>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <utility>

namespace {

// The epochs of the panels' rows: each panel's rows carry the epoch it had
// when they were made, and every row let go of together (LetGoOfAllRows, a
// cleared or closed panel) leaves with its epoch, the panel taking a new one.
// Epochs are unique among the live panels; a row reads its owner's texts
// only while its epoch is live. (A row kept a pointer to its panel's count
// besides: 16 bytes more a row, each of the 13 rows of a zone a step of the
// allocator larger.)
class CRowEpochs
{
public:
    static constexpr quint32 Bits = 23;
    static constexpr quint32 Mask = (1u << Bits) - 1;
    // A fresh live epoch in place of nOld (0: none), which is no longer live.
    static quint32 Renew(quint32 nOld)
    {
        Retire(nOld);
        std::vector<quint32>& qLive = Live();
        // (The count wraps after 8 million epochs: the ones still live are
        // passed over.)
        do
            s_nLast = (s_nLast + 1) & Mask;
        while (s_nLast == 0 || std::find(qLive.cbegin(), qLive.cend(), s_nLast) != qLive.cend());
        qLive.push_back(s_nLast);
        return s_nLast;
    }
    // The epoch is no longer live: its rows have no owner.
    static void Retire(quint32 n)
    {
        std::vector<quint32>& qLive = Live();
        const auto it = std::find(qLive.begin(), qLive.end(), n);
        if (it != qLive.end())
            qLive.erase(it);
    }
    static bool IsLive(quint32 n)
    {
        const std::vector<quint32>& qLive = Live();
        return std::find(qLive.cbegin(), qLive.cend(), n) != qLive.cend();
    }

private:
    // One a panel.
    static std::vector<quint32>& Live()
    {
        static std::vector<quint32> s_qLive;
        return s_qLive;
    }
    static inline quint32 s_nLast = 0;
};

// A selectable's row in either tree: a tree row that keeps its owner.
class CPanelRow : public QTreeWidgetItem
{
public:
    static constexpr int RowType = QTreeWidgetItem::UserType + 1;
    // With the columns, fonts and flags of the template (a plain row). Its
    // texts are its owner's, read when the row is shown (nEpoch is the
    // panel's epoch of rows, nTextColumns the trees' columns): an import of
    // many zones made tens of thousands of rows whose texts no one read
    // before they were scrolled to or filtered.
    CPanelRow(const QTreeWidgetItem& qTemplate, ISelectable* pOwner, quint32 nEpoch, int nTextColumns)
        : QTreeWidgetItem(RowType)
        , m_nEpoch(nEpoch & CRowEpochs::Mask)
        , m_nTextColumns(quint32(qBound(0, nTextColumns, 255)))
        , m_bReadsTexts(1)
        , m_pOwner(pOwner)
    {
        QTreeWidgetItem::operator=(qTemplate);
    }
    // With texts set on it.
    CPanelRow(ISelectable* pOwner, quint32 nEpoch)
        : QTreeWidgetItem(RowType)
        , m_nEpoch(nEpoch & CRowEpochs::Mask)
        , m_nTextColumns(0)
        , m_bReadsTexts(0)
        , m_pOwner(pOwner)
    {
    }
    static CPanelRow* Of(QTreeWidgetItem* pRow)
    {
        return pRow && pRow->type() == RowType ? static_cast<CPanelRow*>(pRow) : nullptr;
    }
    static const CPanelRow* Of(const QTreeWidgetItem* pRow)
    {
        return pRow && pRow->type() == RowType ? static_cast<const CPanelRow*>(pRow) : nullptr;
    }
    // Its owner gone: the row has none.
    static void Forget(QTreeWidgetItem* pRow)
    {
        if (CPanelRow* p = Of(pRow))
            p->m_pOwner = nullptr;
    }
    // Whether the row reads the column's text from its owner (a text set on
    // it stands in place of its owner's).
    static bool ReadsText(const QTreeWidgetItem* pRow, int nColumn)
    {
        const CPanelRow* p = Of(pRow);
        return p && p->m_bReadsTexts && !p->QTreeWidgetItem::data(nColumn, Qt::DisplayRole).isValid();
    }

    // Keeps on the row the texts it reads from its owner, an equal text of
    // an earlier row shared: a filter reads every row's texts at each key,
    // and read from their owners each key over 32,000 zones took twice as
    // long. What the row shows stays the same, so the tree is not told.
    static void KeepTexts(QTreeWidgetItem* pRow, QSet<QString>& qShared)
    {
        CPanelRow* p = Of(pRow);
        if (!p || !p->m_bReadsTexts)
            return;
        for (int c = 0; c < int(p->m_nTextColumns); ++c) {
            if (!ReadsText(p, c))
                continue;
            const QVariant q = p->data(c, Qt::DisplayRole);
            if (!q.isValid())
                continue;
            QString sText = q.toString();
            const auto it = qShared.constFind(sText);
            if (it != qShared.constEnd())
                sText = *it;
            else
                qShared.insert(sText);
            const QSignalBlocker qQuiet(p->treeWidget() ? p->treeWidget()->model() : nullptr);
            p->setText(c, sText);
        }
    }

    QVariant data(int nColumn, int nRole) const override
    {
        QVariant q = QTreeWidgetItem::data(nColumn, nRole);
        if (!m_bReadsTexts || q.isValid() || (nRole != Qt::DisplayRole && nRole != Qt::EditRole) || nColumn < 0 ||
            nColumn >= int(m_nTextColumns))
            return q;
        // An owner let go of, or no longer listed (gone without the panel
        // hearing of it yet), has no texts to give: the row is on its way out.
        if (!m_pOwner || !CRowEpochs::IsLive(m_nEpoch) || !CSelectableManager::Instance()->IsRegistered(m_pOwner) ||
            nColumn >= m_pOwner->GetColumnCount())
            return q;
        return m_pOwner->GetColumnText(nColumn);
    }

    // Whether the row is of the panel's rows of this epoch.
    bool OfEpoch(quint32 nEpoch) const { return m_nEpoch == (nEpoch & CRowEpochs::Mask); }

    // (In the tree row's tail padding: the row is one pointer larger than a
    // plain tree row.)
    quint32 m_nEpoch : CRowEpochs::Bits;
    quint32 m_nTextColumns : 8;
    quint32 m_bReadsTexts : 1;
    ISelectable* m_pOwner;
};
static_assert(sizeof(CPanelRow) <= sizeof(QTreeWidgetItem) + sizeof(void*),
              "a panel row's own fields fit its tree row's tail padding and one pointer");

} // namespace

ISelectable* CItemPanel::SelectableOfRow(const QTreeWidgetItem* pRow) const
{
    const CPanelRow* p = CPanelRow::Of(pRow);
    return p && p->OfEpoch(m_nRowsLetGo) ? p->m_pOwner : nullptr;
}

namespace {

// Hides or shows the row, and leaves it when it already is so: the tree
// lays itself out again after every row's change, a few microseconds for
// each of the rows a restore of a large case refreshes.
void SetRowHidden(QTreeWidgetItem* pRow, bool bHide)
{
    if (pRow->isHidden() != bHide)
        pRow->setHidden(bHide);
}

// Puts the rows after pParent's children, a few at a time, each few asked for
// its place while it is last. A row remembers the place it was last found
// at; one never asked, or moved since, is searched for among all its
// siblings, from the last, each time the tree asks where it is. The tree
// asks for the place of a row's parent for each range of a selection under
// it, and a select all in a hierarchy of 100,000 zones searched the zones
// for each zone.
void AppendRows(QTreeWidgetItem* pParent, const QList<QTreeWidgetItem*>& qRows)
{
    auto* pTree = qobject_cast<CTreeWidget*>(pParent->treeWidget());
    constexpr int Few = 64;
    if (!pTree || qRows.size() <= Few) {
        pParent->addChildren(qRows);
        if (pTree)
            for (int i = qRows.size() - 1; i >= 0; --i)
                pTree->IndexOfItem(qRows[i]);
        return;
    }
    for (int n = 0; n < qRows.size(); n += Few) {
        const QList<QTreeWidgetItem*> qFew = qRows.mid(n, Few);
        pParent->addChildren(qFew);
        for (int i = qFew.size() - 1; i >= 0; --i)
            pTree->IndexOfItem(qFew[i]);
    }
}

// The rows of panels gone, deleted by the event loop about ten milliseconds
// at a time (a panel of a case of tens of thousands of zones held the window
// for half a second deleting its rows); what is left when the application
// ends goes then.
class CRowRelease : public QObject
{
public:
    static void Take(const QList<QTreeWidgetItem*>& qRows)
    {
        if (qRows.isEmpty())
            return;
        CRowRelease& qRelease = Instance();
        qRelease.m_qRows += qRows;
        qRelease.Post();
    }
    static bool HasRows() { return !Instance().m_qRows.isEmpty(); }

private:
    static CRowRelease& Instance()
    {
        static CRowRelease* s_pRelease = nullptr;
        if (!s_pRelease) {
            s_pRelease = new CRowRelease;
            if (QCoreApplication* pApplication = QCoreApplication::instance()) {
                connect(pApplication, &QCoreApplication::aboutToQuit, s_pRelease, [] { s_pRelease->Finish(); });
                // An application that ends without its loop's quit (a test,
                // a batch run) deletes them while its objects still live.
                qAddPostRoutine([] { s_pRelease->Finish(); });
            }
        }
        return *s_pRelease;
    }

    bool event(QEvent* pEvent) override
    {
        if (pEvent->type() != QEvent::User)
            return QObject::event(pEvent);
        m_bPosted = false;
        Run(10);
        Post();
        return true;
    }

    void Post()
    {
        if (m_bPosted || m_qRows.isEmpty() || !QCoreApplication::instance())
            return;
        m_bPosted = true;
        QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::LowEventPriority);
    }

    // Deletes rows for about nMilliseconds (all when negative): a row with
    // children hands them to the queue first, so that no slice deletes a
    // whole header of rows.
    void Run(qint64 nMilliseconds)
    {
        QElapsedTimer qClock;
        qClock.start();
        int n = 0;
        while (!m_qRows.isEmpty()) {
            QTreeWidgetItem* pRow = m_qRows.takeLast();
            if (pRow->childCount() > 0)
                m_qRows += pRow->takeChildren();
            delete pRow;
            if (nMilliseconds >= 0 && (++n & 255) == 0 && qClock.elapsed() >= nMilliseconds)
                break;
        }
    }

    void Finish() { Run(-1); }

    QList<QTreeWidgetItem*> m_qRows;
    bool m_bPosted = false;
};

// Deletes a row of the tree: taken out at its place first, which the
// model's index finds from the row's last known place or from the end (a
// row deleted in its tree looks for itself from the first of its siblings,
// and rows mostly go last first: n rows cost n squared).
void DeleteTreeRow(CTreeWidget* pTree, QTreeWidgetItem* pRow)
{
    const int nRow = pTree->IndexOfItem(pRow).row();
    QTreeWidgetItem* pParent = pRow->parent();
    if (nRow >= 0 && pParent && pParent->child(nRow) == pRow)
        pParent->takeChild(nRow);
    else if (nRow >= 0 && !pParent && pTree->topLevelItem(nRow) == pRow)
        pTree->takeTopLevelItem(nRow);
    delete pRow;
}

const char* const g_szDragFormat = "application/x-qabstractitemmodeldatalist";

// Sets the panel's busy flag for a scope and puts the previous value back.
class CBusyScope
{
public:
    explicit CBusyScope(bool& bBusy) : m_bBusy(bBusy), m_bWas(bBusy) { m_bBusy = true; }
    ~CBusyScope() { m_bBusy = m_bWas; }

private:
    bool& m_bBusy;
    bool m_bWas;
};

bool IsWithin(const QTreeWidgetItem* pItem, const QTreeWidgetItem* pRoot)
{
    for (; pItem; pItem = pItem->parent())
        if (pItem == pRoot)
            return true;
    return false;
}

bool IsEnabledRow(const QTreeWidgetItem* pRow)
{
    return pRow->flags() & Qt::ItemIsEnabled;
}

// The row's texts in the weight (bold while its selectable is in preview).
void SetRowWeight(QTreeWidgetItem* pRow, int nColumns, int nWeight)
{
    for (int c = 0; c < nColumns; ++c) {
        const QVariant qFont = pRow->data(c, Qt::FontRole);
        QFont qNew = qFont.isValid() ? qFont.value<QFont>() : QFont();
        qNew.setWeight(nWeight);
        pRow->setData(c, Qt::FontRole, qNew);
    }
}

CMainWindow* MainWindow()
{
    return qobject_cast<CMainWindow*>(CWidgetManager::Instance()->GetWidget(1));
}

} // namespace

CItemPanel::CItemPanel(QWidget* pParent)
    : QWidget(pParent)
    , m_pUi(new Ui::CItemPanel)
{
    m_nRowsLetGo = CRowEpochs::Renew(0);
    // Made before the form so that the form's connection by name reaches
    // its clicked slot as well.
    m_pDispFilesB = new QPushButton(this);
    m_pDispFilesB->setObjectName("m_pDispFilesB");
    m_pUi->setupUi(this);

    m_pDispFilesT = new QLabel(tr("Display Files"), this);
    m_pDispFilesT->setFont(m_pUi->m_pRefreshSimulationT->font());
    m_pDispFilesB->setFlat(true);
    m_pDispFilesB->setIcon(QIcon(":/Icons/display.png"));
    m_pDispFilesB->setToolTip(tr("Load display file"));
    m_pDispFilesB->setMinimumWidth(29);
    m_pDispFilesB->setMaximumWidth(29);

    m_pTopRow = new QWidget(this);
    auto* pRowLayout = new QHBoxLayout(m_pTopRow);
    pRowLayout->setContentsMargins(0, 0, 0, 0);
    pRowLayout->setSpacing(4);
    m_pUi->gridLayout->removeWidget(m_pUi->m_pRefreshSimulationT);
    m_pUi->gridLayout->removeWidget(m_pUi->m_pRefreshSimulationB);
    pRowLayout->addWidget(m_pUi->m_pRefreshSimulationT);
    pRowLayout->addWidget(m_pUi->m_pRefreshSimulationB);
    pRowLayout->addWidget(m_pDispFilesT);
    pRowLayout->addWidget(m_pDispFilesB);
    pRowLayout->addStretch();
    m_pUi->gridLayout->addWidget(m_pTopRow, 0, 0, 1, 3);

    m_pUi->m_pRefreshSimulationT->hide();
    m_pUi->m_pRefreshSimulationB->hide();
    m_pDispFilesT->hide();
    m_pDispFilesB->hide();

    CPreferences::Instance().ApplyFontIncToWidget(this, true);
    // A header whose rows were left aside gets them as it opens.
    connect(m_pUi->m_pCategoryTreeList, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem*) {
        if (HasHeldRows())
            FlushRows();
    });
    m_nViewId = -1;
    m_nSimulationId = -1;
    if (CMainWindow* pWindow = MainWindow())
        connect(this, &CItemPanel::SignalPopupMenu, pWindow, &CMainWindow::SlotPopupMenu);
}

CItemPanel::~CItemPanel()
{
    DeleteHeldRows();
    m_qSelectables.clear();
    m_qRows.clear();
    m_qFiledCounts.clear();
    CRowEpochs::Retire(m_nRowsLetGo);
    m_nRowsLetGo = 0;
    m_qCategoryHeaders.clear();
    m_qCategoryTypes.clear();
    if (CMainWindow* pWindow = MainWindow())
        disconnect(this, &CItemPanel::SignalPopupMenu, pWindow, &CMainWindow::SlotPopupMenu);
    emit SignalDeleted(m_nViewId, m_nSimulationId);
    // The form's widgets go after this body: none of their last signals may
    // reach the panel.
    m_bBusy = true;
    for (QObject* pChild : findChildren<QObject*>())
        disconnect(pChild, nullptr, this, nullptr);
    // The trees let go of their rows, which the event loop deletes in slices.
    for (QTreeWidget* pTree : {static_cast<QTreeWidget*>(m_pUi->m_pCategoryTreeList),
                               static_cast<QTreeWidget*>(m_pUi->m_pHierarchyTreeList)})
        if (QCoreApplication::instance() && !QCoreApplication::closingDown()) {
            const QSignalBlocker qBlocker(pTree);
            CRowRelease::Take(pTree->invisibleRootItem()->takeChildren());
        }
    delete m_pUi;
}

ISimulation* CItemPanel::Simulation() const
{
    return CSimulationManager::Instance()->GetSimulation(m_nSimulationId);
}

IModuleInterface* CItemPanel::Module() const
{
    const ISimulation* pSimulation = Simulation();
    return pSimulation ? CModuleInterface::FindModuleById(CModuleInterface::GetModuleList(), pSimulation->GetModuleId())
                       : nullptr;
}

void CItemPanel::SetSimulationId(qint64 nSimulationId)
{
    m_nSimulationId = nSimulationId;
    IModuleInterface* pModule = Module();
    const bool bAnalysis = pModule && pModule->IsAnalysisSimulation(nSimulationId);
    m_pUi->m_pRefreshSimulationT->setVisible(bAnalysis);
    m_pUi->m_pRefreshSimulationB->setVisible(bAnalysis);
    m_pDispFilesT->setVisible(bAnalysis);
    m_pDispFilesB->setVisible(bAnalysis);
}

void CItemPanel::Initialise()
{
    // The filter slot still sees the old rows.
    m_pUi->m_pFilterE->clear();
    ClearRows();
    m_pUi->m_pCategoryTreeList->m_nId = CategoryTreeId;
    m_pUi->m_pHierarchyTreeList->m_nId = HierarchyTreeId;
    {
        const QScopedValueRollback<bool> qApplying(m_bApplyingRows, true);
        BuildCategoryTree();
        BuildHierarchyTree();
    }
    // Trees of headers alone show no selection.
    m_bRowSelectionKept = true;
    m_nRowSelectionEpoch = CSelectable::SelectionChanges();
    m_bBusy = false;
    SetViewMode(0);
}

void CItemPanel::ClearRows()
{
    CBusyScope qBusy(m_bBusy);
    m_bRowSelectionKept = false;
    m_qSelectables.clear();
    m_qRows.clear();
    m_qFiledCounts.clear();
    m_nRowsLetGo = CRowEpochs::Renew(m_nRowsLetGo);
    m_qCategoryHeaders.clear();
    m_qCategoryTypes.clear();
    m_qHeaderCounts.clear();
    // Rows taken from their owners are still in the trees, which delete them.
    DeleteHeldRows();
    m_qHeld.clear();
    m_qHeldRuns.clear();
    m_qPending.clear();
    m_nParked = m_nParkedFrom = 0;
    m_qPendingIndex.clear();
    m_qSelectedAside.clear();
    m_qPreviewAside.clear();
    m_qDoomedCategory.clear();
    m_qDoomedHierarchy.clear();
    m_qDoomedAt.clear();
    m_qRefreshLater.clear();
    m_qRefreshLaterSet.clear();
    m_bHierarchyRows = false;
    m_bChildrenWaiting = false;
    m_pUi->m_pCategoryTreeList->clear();
    m_pUi->m_pHierarchyTreeList->clear();
}

void CItemPanel::ConnectTree(CTreeWidget* pTree)
{
    pTree->m_pMimeSupplier = this;
    connect(pTree, &CTreeWidget::SignalDeleteItem, this, &CItemPanel::SlotDeleteItem, Qt::UniqueConnection);
    connect(pTree, &CTreeWidget::SignalMouseRelease, this, &CItemPanel::SlotMouseRelease, Qt::UniqueConnection);
    connect(pTree, &CTreeWidget::SignalEnterPressed, this, &CItemPanel::SlotEnterPressed, Qt::UniqueConnection);
    QAbstractItemModel* pModel = pTree->model();
    connect(pModel, &QAbstractItemModel::rowsInserted, this, &CItemPanel::ForgetRowSelection, Qt::UniqueConnection);
    connect(pModel, &QAbstractItemModel::rowsRemoved, this, &CItemPanel::ForgetRowSelection, Qt::UniqueConnection);
    connect(pModel, &QAbstractItemModel::rowsMoved, this, &CItemPanel::ForgetRowSelection, Qt::UniqueConnection);
    connect(pModel, &QAbstractItemModel::modelReset, this, &CItemPanel::ForgetRowSelection, Qt::UniqueConnection);
    connect(pModel, &QAbstractItemModel::layoutChanged, this, &CItemPanel::ForgetRowSelection, Qt::UniqueConnection);
    connect(pTree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CItemPanel::ForgetRowSelection, Qt::UniqueConnection);
    // Rows that come, go or move change the headers' totals (once each:
    // the trees are connected again when the panel is set up again).
    connect(pModel, &QAbstractItemModel::rowsInserted, this, &CItemPanel::ForgetHeaderTotals, Qt::UniqueConnection);
    connect(pModel, &QAbstractItemModel::rowsRemoved, this, &CItemPanel::ForgetHeaderTotals, Qt::UniqueConnection);
    connect(pModel, &QAbstractItemModel::rowsMoved, this, &CItemPanel::ForgetHeaderTotals, Qt::UniqueConnection);
    connect(pModel, &QAbstractItemModel::modelReset, this, &CItemPanel::ForgetHeaderTotals, Qt::UniqueConnection);
    connect(pModel, &QAbstractItemModel::layoutChanged, this, &CItemPanel::ForgetHeaderTotals, Qt::UniqueConnection);
}

void CItemPanel::BuildCategoryTree()
{
    CBusyScope qBusy(m_bBusy);
    CTreeWidget* pTree = m_pUi->m_pCategoryTreeList;
    pTree->clear();
    pTree->setHeaderLabels(QStringList() << tr("Simulation Items"));
    pTree->setHeaderHidden(false);
    const CPreferences& qPreferences = CPreferences::Instance();
    qPreferences.ApplyFontIncToTree(pTree, true);

    IModuleInterface* pModule = Module();
    if (!Simulation() || !pModule)
        return;
    m_qCategoryTypes = pModule->GetCreatableItemTypes(m_nSimulationId);
    for (qint64 nType : m_qCategoryTypes) {
        auto* pHeader = new QTreeWidgetItem(pTree);
        qPreferences.ApplyFontIncToTreeItem(pHeader, true);
        pHeader->setText(0, pModule->GetItemTypeText(nType));
        pHeader->setIcon(0, pModule->GetItemTypeIcon(nType));
        pHeader->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        m_qCategoryHeaders.append(pHeader);
    }
    m_qHeaderCounts.fill(SHeaderCount(), m_qCategoryHeaders.size());
    m_qHeld.resize(m_qCategoryHeaders.size());
    m_qHeldRuns.resize(m_qCategoryHeaders.size());
    ConnectTree(pTree);
}

void CItemPanel::BuildHierarchyTree()
{
    CBusyScope qBusy(m_bBusy);
    CTreeWidget* pTree = m_pUi->m_pHierarchyTreeList;
    pTree->clear();
    pTree->setHeaderLabels(QStringList() << tr("Simulation Items"));
    pTree->setHeaderHidden(false);
    CPreferences::Instance().ApplyFontIncToTree(pTree, true);
    if (!Simulation())
        return;
    pTree->setDragDropMode(QAbstractItemView::NoDragDrop);
    ConnectTree(pTree);
}

QStringList CItemPanel::ColumnTexts(ISelectable* pSelectable) const
{
    const qint64 nCount = qMin<qint64>(pSelectable->GetColumnCount(), m_pUi->m_pCategoryTreeList->columnCount());
    QStringList qTexts;
    for (int c = 0; c < nCount; ++c)
        qTexts.append(pSelectable->GetColumnText(c));
    return qTexts;
}

namespace {
Qt::ItemFlags RowFlagsOf(qint64 nMask, qint64 nToggleMask)
{
    Qt::ItemFlags eFlags = Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    if ((nMask & nToggleMask) == nMask)
        eFlags |= Qt::ItemIsEnabled;
    return eFlags;
}

// What new rows of a tree copy: its columns with the tree's font and the
// flags of an enabled row (their font entries shared), and that with each
// mask's icon.
class CRowTemplates
{
public:
    CRowTemplates(const CTreeWidget* pTree, IModuleInterface* pModule) : m_pModule(pModule)
    {
        // The font every new row gets in each column (from the default font).
        QTreeWidgetItem qFonts;
        CPreferences::Instance().ApplyFontIncToTreeItem(&qFonts, true);
        const QVariant qFont = qFonts.data(0, Qt::FontRole);
        for (int c = 0; c < pTree->columnCount(); ++c)
            m_qPlain.setData(c, Qt::FontRole, qFont);
        m_qPlain.setFlags(RowFlagsOf(0, 0));
    }
    const QTreeWidgetItem& Plain() const { return m_qPlain; }
    const QTreeWidgetItem& WithIcon(qint64 nMask)
    {
        std::unique_ptr<QTreeWidgetItem>& pRow = m_qWithIcon[nMask];
        if (!pRow) {
            pRow = std::make_unique<QTreeWidgetItem>(m_qPlain);
            pRow->setIcon(0, m_pModule->GetItemTypeIcon(nMask));
        }
        return *pRow;
    }

private:
    IModuleInterface* m_pModule;
    QTreeWidgetItem m_qPlain;
    std::map<qint64, std::unique_ptr<QTreeWidgetItem>> m_qWithIcon;
};
} // namespace

bool CItemPanel::RowFlagsChange(const QTreeWidgetItem* pRow, qint64 nMask, qint64 nToggleMask) const
{
    // An enabled row that is so already is left: setting its flags changes
    // nothing but tells the model, which looks for the row among its
    // siblings (rows put in together have no place remembered: the toggles'
    // refresh of every row of a case opened with 48,000 conditions under
    // one header took a second). A row to disable is always set (it may be
    // disabled through its parent only).
    const Qt::ItemFlags eFlags = RowFlagsOf(nMask, nToggleMask);
    return !(eFlags.testFlag(Qt::ItemIsEnabled) && pRow->flags() == eFlags);
}

void CItemPanel::SetRowFlags(QTreeWidgetItem* pRow, qint64 nMask, qint64 nToggleMask) const
{
    if (RowFlagsChange(pRow, nMask, nToggleMask))
        pRow->setFlags(RowFlagsOf(nMask, nToggleMask));
}

QTreeWidgetItem* CItemPanel::NewRow(const QTreeWidgetItem& qTemplate, qint64 nMask, qint64 nToggleMask,
                                    ISelectable* pOwner) const
{
    auto* pRow = new CPanelRow(qTemplate, pOwner, m_nRowsLetGo, m_pUi->m_pCategoryTreeList->columnCount());
    if ((nMask & nToggleMask) != nMask)
        SetRowFlags(pRow, nMask, nToggleMask);
    return pRow;
}

void CItemPanel::SlotSelectableCreated(ISelectable* pSelectable)
{
    if (!pSelectable || pSelectable->GetViewId() != m_nViewId || pSelectable->GetSimulationId() != m_nSimulationId)
        return;
    const qint64 nMask = pSelectable->GetMask();
    const int nType = m_qCategoryTypes.indexOf(nMask);
    if (nType < 0)
        return;
    // Both tables' places are fetched together (each look-up of a new
    // selectable misses the cache).
    m_qPendingIndex.prefetch(pSelectable);
    m_qRows.prefetch(pSelectable);
    if (m_qPendingIndex.contains(pSelectable) || m_qRows.contains(pSelectable))
        return;
    if (AreRowsDeferred()) {
        // The header and place are those of the mask and order it came
        // with, as when its rows are made at once. The flush makes rows
        // only while the simulation and its module exist.
        m_qPendingIndex.insert(pSelectable) = m_qPending.size();
        m_qPending.append({pSelectable, pSelectable->GetItemOrder(), nType});
        return;
    }
    IModuleInterface* pModule = Module();
    if (!Simulation() || !pModule)
        return;
    FlushRows();
    // A row that takes the rows of children that came first moves them:
    // the hierarchy's rows are made before it joins them.
    if (!m_bHierarchyRows && AdoptsRows(pSelectable))
        BuildHierarchyRows();
    CBusyScope qBusy(m_bBusy);
    const CPreferences& qPreferences = CPreferences::Instance();
    const QStringList qTexts = ColumnTexts(pSelectable);
    const qint64 nToggleMask = ToggleMask();
    m_qSelectables.append(pSelectable);
    // (Its rows come unselected: see MakePendingRows.)
    if (pSelectable->IsSelected())
        m_bRowSelectionKept = false;
    // Its entry is there while its rows go in; each is filed by a look-up of
    // its own (an insertion elsewhere may move the flat table's entries).
    m_qRows.insert(pSelectable);

    // Under the type's header, before the first row of a greater item order.
    QTreeWidgetItem* pHeader = m_qCategoryHeaders[nType];
    const qint64 nOrder = pSelectable->GetItemOrder();
    const int nPosition = PlaceInHeader(pHeader, nOrder);
    auto* pCategoryRow = new CPanelRow(pSelectable, m_nRowsLetGo);
    pHeader->insertChild(nPosition, pCategoryRow);
    qPreferences.ApplyFontIncToTreeItem(pCategoryRow, true);
    SetRowFlags(pCategoryRow, nMask, nToggleMask);
    m_qRows.insert(pSelectable).m_pCategory = pCategoryRow;
    for (int c = 0; c < qTexts.size(); ++c)
        pCategoryRow->setText(c, qTexts[c]);
    SetRowHidden(pCategoryRow, !MatchesFilter(CategoryTreeId, pSelectable));
    // A new row is not selected: the header's count grows by one without a
    // recount, which would make building n rows cost n squared.
    if (CSelectableManager::Instance()->IsRegistered(pSelectable))
        ++m_qHeaderCounts[nType].m_nRegistered;
    ShowCategoryText(nType);

    if (!m_bHierarchyRows) {
        FileRow(pSelectable);
        return;
    }

    // Under the parent's row when the parent has one; then the children
    // that came first move under the new row.
    ISelectable* pParent = pSelectable->GetParent();
    QTreeWidgetItem* pParentRow = pParent ? RowsOf(pParent).Hierarchy() : nullptr;
    auto* pHierarchyRow = new CPanelRow(pSelectable, m_nRowsLetGo);
    if (pParentRow)
        pParentRow->addChild(pHierarchyRow);
    else
        m_pUi->m_pHierarchyTreeList->addTopLevelItem(pHierarchyRow);
    qPreferences.ApplyFontIncToTreeItem(pHierarchyRow, true);
    SetRowFlags(pHierarchyRow, nMask, nToggleMask);
    pHierarchyRow->setIcon(0, pModule->GetItemTypeIcon(nMask));
    m_qRows.insert(pSelectable).SetHierarchy(pHierarchyRow);
    const QList<ISelectable*> qChildren = pSelectable->GetChildren();
    for (ISelectable* pChild : qChildren)
        if (QTreeWidgetItem* pChildRow = RowsOf(pChild).Hierarchy())
            MoveHierarchyRow(pChildRow, pHierarchyRow);
    for (int c = 0; c < qTexts.size(); ++c)
        pHierarchyRow->setText(c, qTexts[c]);
    SetRowHidden(pHierarchyRow, !MatchesFilter(HierarchyTreeId, pSelectable));
    RefreshAncestorVisibility(pHierarchyRow);
}

void CItemPanel::FileRow(ISelectable* pSelectable)
{
    // Under the parent's row when the parent has rows, as a row made at
    // once stands.
    ISelectable* pParent = pSelectable->GetParent();
    if (pParent == pSelectable || !m_qRows.contains(pParent)) {
        m_bChildrenWaiting = m_bChildrenWaiting || (pParent && pParent != pSelectable);
        pParent = nullptr;
    }
    m_qRows.insert(pSelectable).SetFiled(pParent);
    if (pParent)
        ++m_qFiledCounts.insert(pParent);
}

bool CItemPanel::ForgetFiledRow(ISelectable* pSelectable)
{
    if (m_bHierarchyRows)
        return true;
    const SRows sRows = RowsOf(pSelectable);
    // The rows filed under it would go to its parent's row, last first:
    // the hierarchy's rows are made for that.
    const int* pFiled = m_qFiledCounts.find(pSelectable);
    if (pFiled && *pFiled > 0) {
        MakeHierarchyRows();
        return m_qRows.contains(pSelectable);
    }
    if (sRows.Filed() && m_qRows.contains(sRows.Filed())) {
        int& nFiled = m_qFiledCounts.insert(sRows.Filed());
        if (--nFiled == 0)
            m_qFiledCounts.remove(sRows.Filed());
    }
    return true;
}

bool CItemPanel::AdoptsRows(ISelectable* pSelectable) const
{
    if (!m_bChildrenWaiting)
        return false;
    // (Read from a const list: a loop over the list returned copied it,
    // here and wherever the children are walked.)
    const QList<ISelectable*> qChildren = pSelectable->GetChildren();
    for (ISelectable* pChild : qChildren)
        if (pChild != pSelectable && m_qRows.contains(pChild))
            return true;
    return false;
}

void CItemPanel::MakeHierarchyRows()
{
    if (m_bHierarchyRows)
        return;
    // The rows noted meanwhile are made first, in the category tree alone.
    FlushRows();
    BuildHierarchyRows();
}

void CItemPanel::BuildHierarchyRows()
{
    if (m_bHierarchyRows)
        return;
    m_bHierarchyRows = true;
    // (Nothing is filed from here on.)
    m_qFiledCounts = decltype(m_qFiledCounts)();
    IModuleInterface* pModule = Module();
    if (!Simulation() || !pModule || m_qSelectables.isEmpty())
        return;
    CBusyScope qBusy(m_bBusy);
    const QScopedValueRollback<bool> qApplying(m_bApplyingRows, true);
    CTreeWidget* pTree = m_pUi->m_pHierarchyTreeList;
    const qint64 nToggleMask = ToggleMask();
    // Rows copy a row of the mask's icon, as new rows of an import do;
    // their texts are their category rows' (shared).
    CRowTemplates qTemplates(pTree, pModule);
    const int nTextColumns = m_pUi->m_pCategoryTreeList->columnCount();
    // What each row was filed under, read before the hierarchy rows take
    // its place in the table.
    QVector<ISelectable*> qFiled;
    qFiled.reserve(m_qSelectables.size());
    for (ISelectable* p : qAsConst(m_qSelectables))
        qFiled.append(RowsOf(p).Filed());
    for (ISelectable* p : qAsConst(m_qSelectables)) {
        const SRows* pRows = m_qRows.find(p);
        if (!pRows || !pRows->m_pCategory || pRows->Hierarchy())
            continue;
        const QTreeWidgetItem* pCategoryRow = pRows->m_pCategory;
        const qint64 nMask = p->GetMask();
        QTreeWidgetItem* pRow = NewRow(qTemplates.WithIcon(nMask), nMask, nToggleMask, p);
        const int nColumns = int(qBound<qint64>(0, p->GetColumnCount(), nTextColumns));
        // A text the category row reads from its owner this row reads too.
        for (int c = 0; c < nColumns; ++c)
            if (!CPanelRow::ReadsText(pCategoryRow, c))
                pRow->setText(c, pCategoryRow->text(c));
        if (p->IsPreview())
            SetRowWeight(pRow, nColumns, QFont::Bold);
        m_qRows.insert(p).SetHierarchy(pRow);
    }
    // Each row under the row it was filed under, outside the tree (a
    // parent row below the row already, which no filing makes, would leave
    // it at the top). The tree takes the top rows at once.
    QList<QTreeWidgetItem*> qTop;
    for (int i = 0; i < m_qSelectables.size(); ++i) {
        const SRows sRows = RowsOf(m_qSelectables[i]);
        QTreeWidgetItem* pRow = sRows.Hierarchy();
        if (!pRow)
            continue;
        ISelectable* pFiled = qFiled[i];
        QTreeWidgetItem* pParentRow = pFiled ? RowsOf(pFiled).Hierarchy() : nullptr;
        if (pParentRow && !IsWithin(pParentRow, pRow))
            pParentRow->addChild(pRow);
        else
            qTop.append(pRow);
    }
    AppendRows(pTree->invisibleRootItem(), qTop);
    // The filter, and the selection from the selectables' flags.
    if (!m_pUi->m_pFilterE->text().isEmpty())
        FilterRows(pTree, HierarchyTreeId);
    m_bSelectionLeft[1] = false;
    ApplyFlagsSelection(pTree);
}

void CItemPanel::PutRowUnder(QTreeWidgetItem* pRow, QTreeWidgetItem* pParentRow)
{
    if (pParentRow)
        pParentRow->addChild(pRow);
    else
        m_pUi->m_pHierarchyTreeList->addTopLevelItem(pRow);
    // Taken out, the row lost its selection.
    if (const ISelectable* p = SelectableOfRow(pRow); p && p->IsSelected())
        pRow->setSelected(true);
}

namespace {

// Rows mostly arrive in order: a last row of no greater order (the rows
// stand sorted) means the end without a search. Otherwise the first row of a
// greater order is found by halving (conditions arrive zone by zone but
// stand sorted by family first: a walk made n rows cost n squared).
template <typename Order>
int PlaceByOrder(int nCount, qint64 nOrder, const Order& fOrder)
{
    if (nCount == 0 || fOrder(nCount - 1) <= nOrder)
        return nCount;
    int nLow = 0;
    int nHigh = nCount - 1;
    while (nLow < nHigh) {
        const int nMiddle = nLow + (nHigh - nLow) / 2;
        if (fOrder(nMiddle) > nOrder)
            nHigh = nMiddle;
        else
            nLow = nMiddle + 1;
    }
    return nLow;
}

// Merges runs of q as a round's rows join them, so that run lengths grow
// at least as fast as the Fibonacci numbers from the last run to the first
// (each row is merged about log(rows) times in all, whatever the rounds'
// sizes), or all of them with bAll. qRuns: where the runs after the first
// begin. Rows of one order stay in the order they came.
template <class Row>
void MergeRuns(QVector<Row>& q, QVector<int>& qRuns, bool bAll)
{
    const auto fBefore = [](const Row& a, const Row& b) { return a.m_nOrder < b.m_nOrder; };
    const auto fStart = [&qRuns](int i) { return i == 0 ? 0 : qRuns[i - 1]; };
    const auto fLength = [&](int i) { return (i < qRuns.size() ? qRuns[i] : q.size()) - fStart(i); };
    // Runs i and i + 1 become one.
    const auto fMerge = [&](int i) {
        const int nEnd = i + 1 < qRuns.size() ? qRuns[i + 1] : q.size();
        std::inplace_merge(q.begin() + fStart(i), q.begin() + qRuns[i], q.begin() + nEnd, fBefore);
        qRuns.remove(i);
    };
    while (!qRuns.isEmpty()) {
        const int n = qRuns.size() + 1;
        if (bAll) {
            fMerge(n - 2);
            continue;
        }
        const int c = fLength(n - 1);
        const int b = fLength(n - 2);
        if (n >= 3 && fLength(n - 3) <= b + c)
            fMerge(fLength(n - 3) < c ? n - 3 : n - 2);
        else if (b <= c)
            fMerge(n - 2);
        else
            break;
    }
}

// Puts the sorted rows qNew after the runs of q: they extend its last run
// when none of them goes before its last row, else make a run of their own.
template <class Row>
void AppendRun(QVector<Row>& q, QVector<int>& qRuns, const QVector<Row>& qNew)
{
    if (qNew.isEmpty())
        return;
    if (q.isEmpty()) {
        q = qNew;
        qRuns.clear();
        return;
    }
    if (q.last().m_nOrder > qNew.first().m_nOrder)
        qRuns.append(q.size());
    q += qNew;
    MergeRuns(q, qRuns, false);
}

// The least order of the runs of q (not empty).
template <class Row>
qint64 LeastOrder(const QVector<Row>& q, const QVector<int>& qRuns)
{
    qint64 nLeast = q.first().m_nOrder;
    for (int nStart : qRuns)
        nLeast = std::min(nLeast, q[nStart].m_nOrder);
    return nLeast;
}

} // namespace

void CItemPanel::MergeHeldRuns(int nType)
{
    if (nType < m_qHeldRuns.size())
        MergeRuns(m_qHeld[nType], m_qHeldRuns[nType], true);
}

qint64 CItemPanel::HeaderRowOrder(const QTreeWidgetItem* pHeader, int i) const
{
    const ISelectable* pOther = SelectableOfRow(pHeader->child(i));
    return pOther ? pOther->GetItemOrder() : 0;
}

int CItemPanel::PlaceInHeader(const QTreeWidgetItem* pHeader, qint64 nOrder) const
{
    return PlaceByOrder(pHeader->childCount(), nOrder, [this, pHeader](int i) { return HeaderRowOrder(pHeader, i); });
}

void CItemPanel::MoveHierarchyRow(QTreeWidgetItem* pRow, QTreeWidgetItem* pNewParent)
{
    if (!pRow || pRow == pNewParent || pRow->parent() == pNewParent)
        return;
    CBusyScope qBusy(m_bBusy);
    CTreeWidget* pTree = m_pUi->m_pHierarchyTreeList;
    // Taking rows out of the tree drops their selection: it is put back from
    // the selectables afterwards.
    QList<QTreeWidgetItem*> qMoved;
    if (pNewParent && IsWithin(pNewParent, pRow)) {
        // The relation turned round: the new parent row leaves the row's
        // subtree for the row's own place first.
        qMoved.append(pNewParent);
        pTree->MoveItem(pNewParent, pRow->parent());
    }
    qMoved.append(pRow);
    pTree->MoveItem(pRow, pNewParent);
    for (int n = 0; n < qMoved.size(); ++n) {
        QTreeWidgetItem* pItem = qMoved[n];
        if (const ISelectable* p = SelectableOfRow(pItem); p && p->IsSelected())
            pItem->setSelected(true);
        for (int i = 0; i < pItem->childCount(); ++i)
            if (!qMoved.contains(pItem->child(i)))
                qMoved.append(pItem->child(i));
    }
}

void CItemPanel::UpdateRow(ISelectable* pSelectable)
{
    // A selectable whose rows are not made yet gets them from what it is then.
    // (Most selectables told of here in an import were just made: a child
    // joining its parent, the last one noted or one without rows, a face.
    // Both tables' places are fetched together, as each look-up missed the
    // cache.)
    if (pSelectable && !m_qPending.isEmpty() && m_qPending.constLast().m_pSelectable == pSelectable)
        return;
    m_qPendingIndex.prefetch(pSelectable);
    m_qRows.prefetch(pSelectable);
    if (m_qPendingIndex.contains(pSelectable))
        return;
    const SRows* pRows = m_qRows.find(pSelectable);
    if (!pRows || !CSelectableManager::Instance()->IsRegistered(pSelectable) || !Simulation())
        return;
    // The filter reads other rows, a move the tree: both want every row made.
    ISelectable* pNewParent = pSelectable->GetParent();
    const bool bFilter = !m_pUi->m_pFilterE->text().isEmpty();
    const bool bParentPending = pNewParent && m_qPendingIndex.contains(pNewParent);
    if (!m_bHierarchyRows) {
        // A row that would move makes the hierarchy's rows first.
        if (bParentPending)
            FlushRows();
        ISelectable* pUnder = pNewParent != pSelectable && m_qRows.contains(pNewParent) ? pNewParent : nullptr;
        m_bChildrenWaiting = m_bChildrenWaiting || (pNewParent && pNewParent != pSelectable && !pUnder);
        if (RowsOf(pSelectable).Filed() != pUnder)
            MakeHierarchyRows();
        pRows = m_qRows.find(pSelectable);
        if (!pRows)
            return;
    }
    const bool bMoves = !bFilter && !bParentPending && pRows->Hierarchy() &&
                        pRows->Hierarchy()->parent() != (pNewParent ? RowsOf(pNewParent).Hierarchy() : nullptr);
    if (bMoves && AreRowsDeferred()) {
        // The row moves with the flush, with the others moved meanwhile
        // (zones put into a body one by one moved their rows one by one,
        // each move a walk of the tree's selection and of its rows).
        if (m_qMoveLaterSet.insert(pSelectable))
            m_qMoveLater.append(pSelectable);
        if (m_qRefreshLaterSet.insert(pSelectable))
            m_qRefreshLater.append(pSelectable);
        return;
    }
    if (bFilter || bParentPending || bMoves) {
        FlushRows();
        pRows = m_qRows.find(pSelectable);
    } else if (AreRowsDeferred()) {
        // Nothing moves: the texts and flags go in with the flush, once.
        if (m_qRefreshLaterSet.insert(pSelectable))
            m_qRefreshLater.append(pSelectable);
        return;
    }
    const SRows sRows = *pRows;
    RefreshRowTexts(pSelectable, sRows);
    ISelectable* pParent = pSelectable->GetParent();
    MoveHierarchyRow(sRows.Hierarchy(), pParent ? RowsOf(pParent).Hierarchy() : nullptr);
    RefreshAncestorVisibility(sRows.Hierarchy());
}

void CItemPanel::RefreshRowTexts(ISelectable* pSelectable, const SRows& sRows)
{
    // A text a row reads from its owner shows at the row's next paint; the
    // texts are read from the selectable only for rows that hold theirs (a
    // refresh of each zone's row in an import's rounds read them for none).
    const int nColumns =
        int(qBound<qint64>(0, pSelectable->GetColumnCount(), m_pUi->m_pCategoryTreeList->columnCount()));
    QStringList qTexts;
    for (QTreeWidgetItem* pRow : {sRows.m_pCategory, sRows.Hierarchy()}) {
        if (!pRow)
            continue;
        bool bRead = false;
        for (int c = 0; c < nColumns; ++c) {
            if (CPanelRow::ReadsText(pRow, c)) {
                bRead = true;
                continue;
            }
            if (qTexts.isEmpty())
                qTexts = ColumnTexts(pSelectable);
            pRow->setText(c, qTexts.value(c));
        }
        if (bRead && pRow->treeWidget())
            pRow->treeWidget()->viewport()->update();
    }
    if (sRows.m_pCategory)
        SetRowHidden(sRows.m_pCategory, !MatchesFilter(CategoryTreeId, pSelectable));
    if (sRows.Hierarchy())
        SetRowHidden(sRows.Hierarchy(), !MatchesFilter(HierarchyTreeId, pSelectable));
}

void CItemPanel::UpdateRowPreview(ISelectable* pSelectable)
{
    if (const int* pPending = m_qPendingIndex.find(pSelectable)) {
        // A row waiting unmade after an import takes its weight when made
        // (the pointer over a zone made every waiting row at once).
        if (*pPending >= m_nParkedFrom && *pPending < m_nParked) {
            m_qPreviewAside.insert(pSelectable);
            return;
        }
        FlushRows();
    }
    const SRows* pRows = m_qRows.find(pSelectable);
    if (!pRows)
        return;
    const SRows sRows = *pRows;
    const int nWeight = pSelectable->IsPreview() ? QFont::Bold : QFont::Normal;
    const int nColumns = ColumnTexts(pSelectable).size();
    for (QTreeWidgetItem* pRow : {sRows.m_pCategory, sRows.Hierarchy()})
        if (pRow)
            SetRowWeight(pRow, nColumns, nWeight);
}

bool CItemPanel::LetGoOfAllRows()
{
    if (!AreRowsDeferred())
        return false;
    m_bRowSelectionKept = false;
    m_qRefreshLater.clear();
    m_qRefreshLaterSet.clear();
    m_qMoveLater.clear();
    m_qMoveLaterSet.clear();
    for (SPendingRow& sRow : m_qPending)
        sRow = SPendingRow();
    m_nParked = m_nParkedFrom = 0;
    // Every made row leaves with the next flush, the trees emptied whole
    // (TakeOutAllRows) instead of searched for each row.
    m_bAllRowsGo = true;
    m_qSelectables.clear();
    // The made rows have no owner from now on. The tables of pointers are
    // freed by a worker.
    m_nRowsLetGo = CRowEpochs::Renew(m_nRowsLetGo);
    CPackRelease::FreeLater(std::move(m_qPendingIndex));
    CPackRelease::FreeLater(std::move(m_qRows));
    CPackRelease::FreeLater(std::move(m_qFiledCounts));
    m_qPendingIndex = decltype(m_qPendingIndex)();
    m_qRows = decltype(m_qRows)();
    m_qFiledCounts = decltype(m_qFiledCounts)();
    return true;
}

void CItemPanel::SlotSelectableDeleted(ISelectable* pSelectable)
{
    if (AreRowsDeferred()) {
        // Rows not made yet are never made; made rows lose their owner now
        // and leave the trees with the next flush (a recount of their header).
        const int nCountedSelected = m_qSelectedAside.contains(pSelectable) ? m_qSelectedAside.take(pSelectable) : -1;
        m_qPreviewAside.remove(pSelectable);
        if (const int* pPending = m_qPendingIndex.find(pSelectable)) {
            SPendingRow& sRow = m_qPending[*pPending];
            if (sRow.m_bCounted) {
                --m_qHeaderCounts[sRow.m_nType].m_nRegistered;
                if (nCountedSelected == sRow.m_nType)
                    --m_qHeaderCounts[sRow.m_nType].m_nSelected;
                ShowCategoryText(sRow.m_nType);
            }
            sRow = SPendingRow();
            m_qPendingIndex.remove(pSelectable);
            return;
        }
        if (!m_qRows.contains(pSelectable) || !ForgetFiledRow(pSelectable))
            return;
        const SRows sRows = RowsOf(pSelectable);
        m_qRows.remove(pSelectable);
        m_qFiledCounts.remove(pSelectable);
        CPanelRow::Forget(sRows.m_pCategory);
        CPanelRow::Forget(sRows.Hierarchy());
        m_qDoomedCategory.append(sRows.m_pCategory);
        if (sRows.Hierarchy()) {
            m_qDoomedHierarchy.append(sRows.Hierarchy());
            m_qDoomedAt.append(m_qPending.size());
        }
        return;
    }
    FlushRows();
    if (!m_qRows.contains(pSelectable) || !ForgetFiledRow(pSelectable))
        return;
    CBusyScope qBusy(m_bBusy);
    const SRows sRows = RowsOf(pSelectable);
    m_qRows.remove(pSelectable);
    m_qFiledCounts.remove(pSelectable);
    // Selectables mostly go last first (a restore, a closed simulation).
    const int nAt = m_qSelectables.lastIndexOf(pSelectable);
    if (nAt >= 0)
        m_qSelectables.removeAt(nAt);
    CPanelRow::Forget(sRows.m_pCategory);
    CPanelRow::Forget(sRows.Hierarchy());

    // The header the row stood under loses it (the mask may have moved on):
    // its counts lose what a recount would no longer find (the manager
    // still holds the selectable while it tells), without the recount,
    // which made taking n rows out cost n squared.
    const int nType = m_qCategoryHeaders.indexOf(sRows.m_pCategory->parent());
    if (nType >= 0 && CSelectableManager::Instance()->IsRegistered(pSelectable)) {
        SHeaderCount& sCount = m_qHeaderCounts[nType];
        --sCount.m_nRegistered;
        // From the selection model, as the recount reads it (disabled rows
        // are selected there too).
        const CTreeWidget* pCategories = m_pUi->m_pCategoryTreeList;
        sCount.m_nSelected -= pCategories->selectionModel()->isSelected(pCategories->IndexOfItem(sRows.m_pCategory)) ? 1 : 0;
    }
    DeleteTreeRow(m_pUi->m_pCategoryTreeList, sRows.m_pCategory);
    if (nType >= 0) {
        const SHeaderCount& sCount = m_qHeaderCounts[nType];
        if (sCount.m_nRegistered < 0 || sCount.m_nSelected < 0 || sCount.m_nSelected > sCount.m_nRegistered)
            UpdateCategoryText(m_qCategoryTypes[nType]);
        else
            ShowCategoryText(nType);
    }
    if (!sRows.Hierarchy())
        return;

    RefreshAncestorVisibility(sRows.Hierarchy());
    CTreeWidget* pTree = m_pUi->m_pHierarchyTreeList;
    QTreeWidgetItem* pParentRow = sRows.Hierarchy()->parent();
    for (int i = sRows.Hierarchy()->childCount() - 1; i >= 0; --i) {
        PutRowUnder(sRows.Hierarchy()->takeChild(i), pParentRow);
    }
    DeleteTreeRow(pTree, sRows.Hierarchy());
}

namespace {

// The deferral depth of each simulation whose panel rows are deferred.
QHash<qint64, int>& DeferredSimulations()
{
    static QHash<qint64, int> s_qDepths;
    return s_qDepths;
}

} // namespace

bool CItemPanel::AreRowsDeferred() const
{
    const QHash<qint64, int>& qDepths = DeferredSimulations();
    return !qDepths.isEmpty() && qDepths.value(m_nSimulationId) > 0;
}

void CItemPanel::DeferSimulationRows(qint64 nSimulationId, bool bDefer)
{
    QHash<qint64, int>& qDepths = DeferredSimulations();
    if (bDefer) {
        ++qDepths[nSimulationId];
        return;
    }
    const auto it = qDepths.find(nSimulationId);
    if (it == qDepths.end() || --*it > 0)
        return;
    qDepths.erase(it);
    // A panel out of reach now flushes with the next thing it is told.
    CSimulationManager* pManager = CSimulationManager::Instance();
    for (qint64 nView : pManager->GetViewerIdsOfSimulation(nSimulationId))
        if (CItemPanel* pPanel = pManager->GetItemPanel(nView, nSimulationId))
            pPanel->Flush(s_nRounds > 0);
}

int CItemPanel::s_nRounds = 0;

bool CItemPanel::HasRowsToRelease()
{
    return CRowRelease::HasRows();
}

bool CItemPanel::HasRowsToPut(qint64 nSimulationId)
{
    CSimulationManager* pManager = CSimulationManager::Instance();
    for (qint64 nView : pManager->GetViewerIdsOfSimulation(nSimulationId))
        if (CItemPanel* pPanel = pManager->GetItemPanel(nView, nSimulationId))
            if (pPanel->HasHeldRows())
                return true;
    return false;
}

void CItemPanel::FlushRowsInRound(qint64 nSimulationId)
{
    CSimulationManager* pManager = CSimulationManager::Instance();
    for (qint64 nView : pManager->GetViewerIdsOfSimulation(nSimulationId))
        if (CItemPanel* pPanel = pManager->GetItemPanel(nView, nSimulationId))
            if (pPanel->AreRowsDeferred())
                pPanel->Flush(true);
}

qint64 CItemPanel::ToggleMask() const
{
    // Its own module's, not the active case's: rows made while another case
    // (or none) was active came disabled and were all enabled again once
    // theirs became active (0.6 s in one piece for a case of 32,000 zones
    // opened into an empty window).
    IModuleInterface* pModule = Module();
    return Simulation() && pModule ? pModule->GetToggleMask(m_nSimulationId) : 0;
}

void CItemPanel::FlushRows()
{
    Flush(false);
}

bool CItemPanel::HasHeldRows() const
{
    return HasParkedRows() || std::any_of(m_qHeld.cbegin(), m_qHeld.cend(), [](const QVector<SNewRow>& q) { return !q.isEmpty(); });
}

void CItemPanel::DeleteHeldRows()
{
    for (QVector<SNewRow>& qRows : m_qHeld) {
        for (const SNewRow& sRow : qAsConst(qRows))
            delete sRow.m_pRow;
        qRows.clear();
    }
    for (QVector<int>& qRuns : m_qHeldRuns)
        qRuns.clear();
}

void CItemPanel::PutHeldRowsInSlices(qint64 nSimulationId)
{
    CSimulationManager* pManager = CSimulationManager::Instance();
    for (qint64 nView : pManager->GetViewerIdsOfSimulation(nSimulationId)) {
        CItemPanel* pPanel = pManager->GetItemPanel(nView, nSimulationId);
        if (!pPanel || pPanel->m_bSlicing || !pPanel->HasHeldRows())
            continue;
        pPanel->m_bSlicing = true;
        // The first slice as a posted event, which the loop hands over
        // before the window's composition (asked for at a lower priority):
        // the rows it takes out of the tree and lays out again repaint the
        // tree, a composition of the whole window of its own a turn later;
        // now the composition asked for paints them. Later slices, appended
        // to closed headers, repaint nothing.
        QMetaObject::invokeMethod(pPanel, [pPanel] { pPanel->PutHeldRowsSlice(); }, Qt::QueuedConnection);
    }
}

bool CItemPanel::TakeOutRowsAfterHeld(int nType)
{
    QTreeWidgetItem* pHeader = m_qCategoryHeaders[nType];
    MergeHeldRuns(nType);
    QVector<SNewRow>& qHeld = m_qHeld[nType];
    const int nCount = pHeader->childCount();
    // Mostly every row left aside goes after the last one (after the first slice).
    const auto fOrderOf = [this, pHeader](int i) { return HeaderRowOrder(pHeader, i); };
    if (nCount == 0 || fOrderOf(nCount - 1) <= qHeld.first().m_nOrder)
        return true;
    QVector<qint64> qOrders(nCount);
    for (int i = 0; i < nCount; ++i)
        qOrders[i] = fOrderOf(i);
    const auto fOrder = [&qOrders](int i) { return qOrders[i]; };
    const int nFirst = PlaceByOrder(nCount, qHeld.first().m_nOrder, fOrder);
    if (nFirst == nCount)
        return true;
    const CTreeWidget* pCategories = m_pUi->m_pCategoryTreeList;
    const QTreeWidgetItem* pCurrent = pCategories->currentItem();
    const QItemSelectionModel* pSelection = pCategories->selectionModel();
    for (int i = nFirst; i < nCount; ++i) {
        const QTreeWidgetItem* pRow = pHeader->child(i);
        if (pRow == pCurrent || pSelection->isSelected(pCategories->IndexOfItem(pRow)))
            return false;
    }
    // The header's rows from nFirst on join the held rows (sorted, those of
    // one order in the order they came) where a flush finds their places:
    // after the held rows before them, before those of their order. Merged
    // from the back in place: a few hundred rows of the header went among
    // hundreds of thousands held, and a fresh copy of them all took 15 ms.
    const int nFromTree = nCount - nFirst;
    int nHeld = qHeld.size();
    qHeld.resize(nHeld + nFromTree);
    SNewRow* pRows = qHeld.data();
    for (int nTree = nFromTree, nTo = nHeld + nFromTree; nTree > 0;) {
        if (nHeld > 0 && pRows[nHeld - 1].m_nOrder >= qOrders[nFirst + nTree - 1]) {
            pRows[--nTo] = pRows[--nHeld];
        } else {
            --nTree;
            QTreeWidgetItem* pRow = pHeader->child(nFirst + nTree);
            pRows[--nTo] = {qOrders[nFirst + nTree], pRow};
        }
    }
    // Out of the tree from the end, row by row, or all out and the first
    // ones back, whichever moves fewer rows.
    if (nCount - nFirst <= nFirst) {
        for (int i = nCount - 1; i >= nFirst; --i)
            pHeader->takeChild(i);
    } else {
        QList<QTreeWidgetItem*> qHead;
        qHead.reserve(nFirst);
        for (int i = 0; i < nFirst; ++i)
            qHead.append(pHeader->child(i));
        ReplaceChildRows(m_pUi->m_pCategoryTreeList, pHeader, qHead, {}, SelectedRows(pCategories));
    }
    return true;
}

void CItemPanel::PutHeldRowsSlice()
{
    m_bSlicing = false;
    // A deferral now running puts them in (or leaves them aside again) as it ends.
    if (!HasHeldRows() || AreRowsDeferred())
        return;
    if (m_bBusy) {
        m_bSlicing = true;
        QTimer::singleShot(0, this, [this] { PutHeldRowsSlice(); });
        return;
    }
    CBusyScope qBusy(m_bBusy);
    // The rows taken out and put in change no row's selection (none taken
    // out is selected, those that stay keep theirs, the rows put in come
    // unselected but those counted selected while they waited): the kept
    // selection holds unless a row put in is of another selected selectable.
    const QScopedValueRollback<bool> qApplying(m_bApplyingRows, true);
    const bool bFilterEmpty = m_pUi->m_pFilterE->text().isEmpty();
    if (HasParkedRows()) {
        // The rows that waited unmade go under closed headers, which show
        // only their counts: the views' whole frame goes first (its fit and
        // builds), then a slice a turn. A view that does not draw is waited
        // for a while at most.
        constexpr qint64 ParkedWaitMs = 2000;
        constexpr int ParkedRetryMs = 5;
        if (!m_qParkedWait.isValid())
            m_qParkedWait.start();
        const bool bWait = m_qParkedWait.elapsed() < ParkedWaitMs
            && CWidgetManager::Instance()->AreSimulationViewsBuilding(m_nSimulationId);
        if (!bWait) {
            if (!bFilterEmpty || m_bHierarchyRows || m_bChildrenWaiting || m_bAllRowsGo
                || !m_qDoomedHierarchy.isEmpty() || !m_qDoomedCategory.isEmpty()) {
                Flush(false);
                return;
            }
            // Once half of the list is made, the made entries leave it in
            // a turn of their own.
            if (m_nParkedFrom >= HeldRowsSlice && m_nParkedFrom >= m_qPending.size() / 2 && m_qDoomedAt.isEmpty()) {
                DropMadePendingRows();
            } else {
                MakeParkedSlice(HeldRowsSlice);
                m_pUi->m_pCategoryTreeList->SettleLayout();
            }
        }
        m_bSlicing = true;
        QTimer::singleShot(bWait ? ParkedRetryMs : 0, this, [this] { PutHeldRowsSlice(); });
        return;
    }
    m_qParkedWait.invalidate();
    // At most a slice of rows, in parts, and no part begun once the round
    // has taken its time (rows cost more as the trees and models grow).
    constexpr int RowsPerPart = 1024;
    constexpr qint64 RoundNanoseconds = 20000000;
    QElapsedTimer qRound;
    qRound.start();
    int nLeft = HeldRowsSlice;
    for (int nType = 0; nType < m_qHeld.size() && nLeft > 0 && qRound.nsecsElapsed() < RoundNanoseconds; ++nType) {
        QVector<SNewRow>& qHeld = m_qHeld[nType];
        if (qHeld.isEmpty())
            continue;
        QTreeWidgetItem* pHeader = m_qCategoryHeaders[nType];
        if (!bFilterEmpty || pHeader->isExpanded() || !TakeOutRowsAfterHeld(nType)) {
            Flush(false);
            return;
        }
        // Every row of the header now goes after those in the tree.
        int nTaken = 0;
        while (nTaken < qHeld.size() && nLeft > 0 && (nTaken == 0 || qRound.nsecsElapsed() < RoundNanoseconds)) {
            const int nPart = qMin(qMin(nLeft, RowsPerPart), int(qHeld.size()) - nTaken);
            QList<QTreeWidgetItem*> qRows;
            qRows.reserve(nPart);
            for (int i = nTaken; i < nTaken + nPart; ++i) {
                qRows.append(qHeld[i].m_pRow);
                const ISelectable* p = SelectableOfRow(qHeld[i].m_pRow);
                if (p && p->IsSelected() && !m_qSelectedAside.contains(p))
                    m_bRowSelectionKept = false;
            }
            AppendRows(pHeader, qRows);
            CatchUpWaitedRows();
            nTaken += nPart;
            nLeft -= nPart;
        }
        qHeld.remove(0, nTaken);
        // (A list left empty lets go of its room: the rows of a large
        // import's header held aside, megabytes.)
        if (qHeld.isEmpty())
            qHeld = QVector<SNewRow>();
    }
    // The tree's layout of the rows taken out and put in, now: one repaint
    // of the tree and its header, where the loop's next turns made two,
    // each a composition of the whole window.
    m_pUi->m_pCategoryTreeList->SettleLayout();
    if (HasHeldRows()) {
        m_bSlicing = true;
        QTimer::singleShot(0, this, [this] { PutHeldRowsSlice(); });
    }
}

void CItemPanel::Flush(bool bMayHold)
{
    if (m_qPending.isEmpty() && m_qDoomedCategory.isEmpty() && m_qDoomedHierarchy.isEmpty() && !m_bAllRowsGo &&
        m_qRefreshLater.isEmpty() && m_qMoveLater.isEmpty() && (bMayHold || !HasHeldRows()))
        return;
    CBusyScope qBusy(m_bBusy);
    const QScopedValueRollback<bool> qApplying(m_bApplyingRows, true);
    QSet<int> qHeaders;
    // Rows of selectables gone first: the rows made next stand under
    // parents that exist.
    if (m_bAllRowsGo)
        TakeOutAllRows(qHeaders);
    TakeOutDoomedRows(qHeaders);
    // The arrival list loses the selectables gone meanwhile (before any
    // new one joins: one may stand where a gone one stood).
    if (m_qSelectables.size() > m_qRows.size()) {
        QList<ISelectable*> qKept;
        qKept.reserve(m_qRows.size());
        for (ISelectable* p : qAsConst(m_qSelectables))
            if (m_qRows.contains(p))
                qKept.append(p);
        m_qSelectables = qKept;
    }
    MakePendingRows(qHeaders, bMayHold);
    MakePendingMoves();
    // One recount for each header whose rows came or went.
    for (int nType : qAsConst(qHeaders))
        UpdateCategoryText(m_qCategoryTypes[nType]);
    // The refreshes asked for meanwhile, of the selectables that still have
    // their rows.
    const QVector<ISelectable*> qRefresh = std::exchange(m_qRefreshLater, QVector<ISelectable*>());
    m_qRefreshLaterSet.clear();
    CSelectableManager* pManager = CSelectableManager::Instance();
    for (ISelectable* p : qRefresh) {
        const SRows* pRows = m_qRows.find(p);
        if (!pRows || !pRows->m_pCategory || !pManager->IsRegistered(p))
            continue;
        const SRows sRows = *pRows;
        RefreshRowTexts(p, sRows);
        RefreshAncestorVisibility(sRows.Hierarchy());
    }
}

void CItemPanel::MakePendingMoves()
{
    if (m_qMoveLater.isEmpty())
        return;
    const QVector<ISelectable*> qAsked = std::exchange(m_qMoveLater, QVector<ISelectable*>());
    m_qMoveLaterSet.clear();
    // Each row to its selectable's parent's row as it is now, in the order
    // the moves were asked.
    const CSelectableManager* pManager = CSelectableManager::Instance();
    QVector<QPair<QTreeWidgetItem*, QTreeWidgetItem*>> qMoves;
    bool bTurned = false;
    for (ISelectable* p : qAsked) {
        const SRows* pRows = m_qRows.find(p);
        if (!pRows || !pRows->Hierarchy() || !pManager->IsRegistered(p))
            continue;
        ISelectable* pParent = p->GetParent();
        QTreeWidgetItem* pNewParent = pParent ? RowsOf(pParent).Hierarchy() : nullptr;
        QTreeWidgetItem* pRow = pRows->Hierarchy();
        if (pRow == pNewParent || pRow->parent() == pNewParent)
            continue;
        bTurned = bTurned || (pNewParent && IsWithin(pNewParent, pRow));
        qMoves.append(qMakePair(pRow, pNewParent));
    }
    // A few rows, or a relation turned round (a row into its own subtree),
    // move one by one.
    constexpr int FewMoves = 8;
    if (qMoves.size() <= FewMoves || bTurned) {
        for (const auto& qMove : qAsConst(qMoves))
            MoveHierarchyRow(qMove.first, qMove.second);
        return;
    }
    CTreeWidget* pTree = m_pUi->m_pHierarchyTreeList;
    QTreeWidgetItem* pRoot = pTree->invisibleRootItem();
    // The selection goes first and comes back in one change; the rows that
    // stay keep theirs, the moved ones and their subtrees take their
    // selectables', as a move of one row does.
    const QSet<const QTreeWidgetItem*> qSelected = SelectedRows(pTree);
    if (!qSelected.isEmpty())
        pTree->selectionModel()->select(QItemSelection(), QItemSelectionModel::Clear);
    RowSet qMoving;
    qMoving.reserve(qMoves.size());
    QHash<QTreeWidgetItem*, RowSet> qLeaving;
    for (const auto& qMove : qAsConst(qMoves)) {
        qMoving.insert(qMove.first);
        QTreeWidgetItem* pOld = qMove.first->parent() ? qMove.first->parent() : pRoot;
        qLeaving[pOld].insert(qMove.first);
    }
    // Out of their parents, one removal each, deeper parents first (a
    // parent that moves itself is still in the tree when its rows leave).
    QVector<QPair<int, QTreeWidgetItem*>> qParents;
    for (auto it = qLeaving.cbegin(); it != qLeaving.cend(); ++it) {
        int nDepth = 0;
        for (const QTreeWidgetItem* p = it.key(); p && p != pRoot; p = p->parent())
            ++nDepth;
        qParents.append({nDepth, it.key()});
    }
    std::sort(qParents.begin(), qParents.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& qParent : qAsConst(qParents)) {
        QTreeWidgetItem* pParent = qParent.second;
        const RowSet& qGoing = qLeaving[pParent];
        QList<QTreeWidgetItem*> qStaying;
        qStaying.reserve(pParent->childCount());
        for (int i = 0, n = pParent->childCount(); i < n; ++i)
            if (QTreeWidgetItem* pChild = pParent->child(i); !qGoing.contains(pChild))
                qStaying.append(pChild);
        // Nothing is doomed: the rows taken out are kept.
        ReplaceChildRows(pTree, pParent, qStaying, {}, {});
    }
    // Into their new parents at the end, in the order asked, one insertion each.
    QHash<QTreeWidgetItem*, QList<QTreeWidgetItem*>> qAppends;
    QVector<QTreeWidgetItem*> qAppendOrder;
    for (const auto& qMove : qAsConst(qMoves)) {
        QTreeWidgetItem* pNew = qMove.second ? qMove.second : pRoot;
        auto it = qAppends.find(pNew);
        if (it == qAppends.end()) {
            it = qAppends.insert(pNew, {});
            qAppendOrder.append(pNew);
        }
        it->append(qMove.first);
    }
    for (QTreeWidgetItem* pNew : qAsConst(qAppendOrder))
        AppendRows(pNew, qAppends.value(pNew));
    const auto fMoved = [&qMoving](const QTreeWidgetItem* pRow) {
        for (const QTreeWidgetItem* p = pRow; p; p = p->parent())
            if (qMoving.contains(const_cast<QTreeWidgetItem*>(p)))
                return true;
        return false;
    };
    ApplyRowSelection(pTree, [&](const QTreeWidgetItem* pRow) {
        if (!fMoved(pRow))
            return qSelected.contains(pRow);
        const ISelectable* p = SelectableOfRow(pRow);
        return p && p->IsSelected();
    });
}

CItemPanel::RowSet CItemPanel::MakeRowSet(const QVector<QTreeWidgetItem*>& qRows)
{
    RowSet qSet;
    qSet.reserve(qRows.size());
    for (QTreeWidgetItem* pRow : qRows)
        qSet.insert(pRow);
    return qSet;
}

void CItemPanel::ReplaceChildRows(CTreeWidget* pTree, QTreeWidgetItem* pParent, const QList<QTreeWidgetItem*>& qChildren,
                                  const RowSet& qDoomed, const QSet<const QTreeWidgetItem*>& qSelected,
                                  const std::function<void()>& fnWhileOut)
{
    // All children leave the tree in one removal and the new list comes in
    // one insertion: a removal or insertion row by row costs the model a
    // search for the row's place and a shift of the rows after it.
    // The view's states read and set by row (an item's own look-up of its
    // place may search its siblings).
    const QAbstractItemModel* pModel = pTree->model();
    const QModelIndex qParent = pParent == pTree->invisibleRootItem() ? QModelIndex() : pTree->IndexOfItem(pParent);
    QSet<const QTreeWidgetItem*> qHidden;
    QSet<const QTreeWidgetItem*> qExpanded;
    // Flat: every child of a header goes in (a merge per frame round of an import).
    RowSet qStaying;
    qStaying.reserve(pParent->childCount());
    for (int i = 0, n = pParent->childCount(); i < n; ++i) {
        QTreeWidgetItem* pChild = pParent->child(i);
        if (qDoomed.contains(pChild))
            continue;
        qStaying.insert(pChild);
        if (pTree->isRowHidden(i, qParent))
            qHidden.insert(pChild);
        if (pTree->isExpanded(pModel->index(i, 0, qParent)))
            qExpanded.insert(pChild);
    }
    QTreeWidgetItem* pCurrent = pTree->currentItem();
    const bool bCurrentStays = pCurrent && qStaying.contains(pCurrent);
    // The rows gone are deleted by the event loop, in slices.
    QList<QTreeWidgetItem*> qTaken = pParent->takeChildren();
    qTaken.erase(std::remove_if(qTaken.begin(), qTaken.end(),
                                [&qDoomed](QTreeWidgetItem* pChild) { return !qDoomed.contains(pChild); }),
                 qTaken.end());
    CRowRelease::Take(qTaken);
    if (fnWhileOut)
        fnWhileOut();
    if (qChildren.isEmpty())
        return;
    AppendRows(pParent, qChildren);
    if (!qHidden.isEmpty() || !qExpanded.isEmpty())
        for (int i = 0; i < qChildren.size(); ++i) {
            if (qHidden.contains(qChildren[i]))
                SetRowHidden(qChildren[i], true);
            if (qExpanded.contains(qChildren[i]))
                pTree->setExpanded(pModel->index(i, 0, qParent), true);
        }
    // The rows that stay keep their selection (their descendants kept
    // theirs: their indexes only follow their ancestor); new rows come
    // unselected.
    QItemSelection qSelect;
    QItemSelection qDeselect;
    const int nLastColumn = pTree->columnCount() - 1;
    const auto fSelected = [&](QTreeWidgetItem* pChild) {
        return qSelected.contains(pChild) && qStaying.contains(pChild);
    };
    for (int i = 0; i < qChildren.size();) {
        const bool bSelected = fSelected(qChildren[i]);
        int j = i + 1;
        while (j < qChildren.size() && fSelected(qChildren[j]) == bSelected)
            ++j;
        (bSelected ? qSelect : qDeselect).select(pModel->index(i, 0, qParent), pModel->index(j - 1, nLastColumn, qParent));
        i = j;
    }
    QItemSelectionModel* pSelection = pTree->selectionModel();
    // (The ranges span whole rows: not widened by the model, range by range.)
    if (!qDeselect.isEmpty())
        pSelection->select(qDeselect, QItemSelectionModel::Deselect);
    if (!qSelect.isEmpty())
        pSelection->select(qSelect, QItemSelectionModel::Select);
    if (bCurrentStays)
        pSelection->setCurrentIndex(pTree->IndexOfItem(pCurrent, 0), QItemSelectionModel::NoUpdate);
}

void CItemPanel::RemoveChildRows(CTreeWidget* pTree, QTreeWidgetItem* pParent, const RowSet& qDoomed,
                                 const QSet<const QTreeWidgetItem*>& qSelected)
{
    QList<QTreeWidgetItem*> qStaying;
    for (int i = 0, n = pParent->childCount(); i < n; ++i)
        if (QTreeWidgetItem* pChild = pParent->child(i); !qDoomed.contains(pChild))
            qStaying.append(pChild);
    ReplaceChildRows(pTree, pParent, qStaying, qDoomed, qSelected);
}

void CItemPanel::TakeOutAllRows(QSet<int>& qHeaders)
{
    // The trees hold the rows of this simulation's selectables only (under
    // the category headers, which stay): all leave them in one removal per
    // header, and the event loop deletes them in slices.
    m_bAllRowsGo = false;
    m_qSelectedAside.clear();
    m_qPreviewAside.clear();
    m_qDoomedCategory.clear();
    m_qDoomedHierarchy.clear();
    m_qDoomedAt.clear();
    for (int nType = 0; nType < m_qCategoryHeaders.size(); ++nType) {
        QTreeWidgetItem* pHeader = m_qCategoryHeaders[nType];
        if (pHeader->childCount() > 0) {
            qHeaders.insert(nType);
            CRowRelease::Take(pHeader->takeChildren());
        }
    }
    for (int nType = 0; nType < m_qHeld.size(); ++nType) {
        if (m_qHeld[nType].isEmpty())
            continue;
        QList<QTreeWidgetItem*> qRows;
        qRows.reserve(m_qHeld[nType].size());
        for (const SNewRow& sRow : qAsConst(m_qHeld[nType]))
            qRows.append(sRow.m_pRow);
        m_qHeld[nType].clear();
        m_qHeldRuns[nType].clear();
        qHeaders.insert(nType);
        CRowRelease::Take(qRows);
    }
    CRowRelease::Take(m_pUi->m_pHierarchyTreeList->invisibleRootItem()->takeChildren());
}

void CItemPanel::TakeOutDoomedRows(QSet<int>& qHeaders)
{
    // The category rows' places follow their order alone: the rows gone
    // leave before the new ones come.
    if (m_qDoomedCategory.isEmpty())
        return;
    // What was selected, read once per tree for the survivors.
    CTreeWidget* pCategories = m_pUi->m_pCategoryTreeList;
    const RowSet qDoomedCategory = MakeRowSet(m_qDoomedCategory);
    QSet<QTreeWidgetItem*> qCategoryParents;
    for (QTreeWidgetItem* pRow : qAsConst(m_qDoomedCategory))
        if (QTreeWidgetItem* pHeader = pRow->parent())
            qCategoryParents.insert(pHeader);
    if (!qCategoryParents.isEmpty()) {
        const QSet<const QTreeWidgetItem*> qSelected = SelectedRows(pCategories);
        for (QTreeWidgetItem* pHeader : qAsConst(qCategoryParents)) {
            const int nType = m_qCategoryHeaders.indexOf(pHeader);
            if (nType >= 0)
                qHeaders.insert(nType);
            RemoveChildRows(pCategories, pHeader, qDoomedCategory, qSelected);
        }
    }
    // Rows left aside (outside the tree) go from their lists last: their
    // header is recounted.
    for (int nType = 0; nType < m_qHeld.size(); ++nType) {
        QVector<SNewRow>& qHeld = m_qHeld[nType];
        // (The runs' places move with the removal.)
        if (!qHeld.isEmpty())
            MergeHeldRuns(nType);
        const auto itEnd = std::remove_if(qHeld.begin(), qHeld.end(), [&](const SNewRow& sRow) {
            if (!qDoomedCategory.contains(sRow.m_pRow))
                return false;
            delete sRow.m_pRow;
            return true;
        });
        if (itEnd != qHeld.end()) {
            qHeld.erase(itEnd, qHeld.end());
            qHeaders.insert(nType);
        }
    }
    m_qDoomedCategory.clear();
}

bool CItemPanel::ParkPendingRows(const QSet<int>& qHeaders)
{
    // Only new rows that would all go under closed headers showing rows
    // already (their expand mark), nothing taken out or moved, no filter
    // and no hierarchy rows: those want the rows made. And only in an
    // import's rounds, whose end puts them in by slices
    // (PutHeldRowsInSlices): the rounds of a case opened end with a flush at
    // once, which would make all the rows that waited in one piece.
    if (s_nRounds == 0 || m_bMakingParked || !qHeaders.isEmpty() || !m_qDoomedHierarchy.isEmpty() || m_bAllRowsGo
        || m_bHierarchyRows || m_bChildrenWaiting || !m_pUi->m_pFilterE->text().isEmpty() || !Simulation() || !Module())
        return false;
    for (int n = m_nParked; n < m_qPending.size(); ++n) {
        const SPendingRow& sPending = m_qPending[n];
        if (!sPending.m_pSelectable)
            continue;
        const int nType = sPending.m_nType;
        if (nType < 0 || nType >= m_qCategoryHeaders.size() || nType >= m_qHeld.size()
            || m_qHeaderCounts[nType].m_nSelected < 0)
            return false;
        const QTreeWidgetItem* pHeader = m_qCategoryHeaders[nType];
        if (pHeader->isExpanded() || pHeader->childCount() == 0)
            return false;
    }
    // Counted as the rows made would be (they come unselected).
    const CSelectableManager* pManager = CSelectableManager::Instance();
    QVector<bool> qTouched(m_qCategoryHeaders.size(), false);
    for (int n = m_nParked; n < m_qPending.size(); ++n) {
        SPendingRow& sPending = m_qPending[n];
        if (!sPending.m_pSelectable || !pManager->IsRegistered(sPending.m_pSelectable))
            continue;
        ++m_qHeaderCounts[sPending.m_nType].m_nRegistered;
        sPending.m_bCounted = true;
        qTouched[sPending.m_nType] = true;
    }
    m_nParked = m_qPending.size();
    for (int nType = 0; nType < qTouched.size(); ++nType)
        if (qTouched[nType])
            ShowCategoryText(nType);
    return true;
}

void CItemPanel::MakeParkedSlice(int nRows)
{
    // The slice's entries leave the list (emptied where they stood, so the
    // index of the others holds), and are made as a round makes rows.
    QVector<SPendingRow> qSlice;
    qSlice.reserve(qMin(nRows, m_nParked - m_nParkedFrom));
    int n = m_nParkedFrom;
    for (; n < m_nParked && qSlice.size() < nRows; ++n) {
        SPendingRow& sPending = m_qPending[n];
        if (sPending.m_pSelectable) {
            qSlice.append(sPending);
            m_qPendingIndex.remove(sPending.m_pSelectable);
        }
        sPending = SPendingRow();
    }
    const int nParked = m_nParked;
    QVector<SPendingRow> qRest;
    qRest.swap(m_qPending);
    TPointerMap<ISelectable*, int> qRestIndex = std::move(m_qPendingIndex);
    m_qPendingIndex = decltype(m_qPendingIndex)();
    m_qPending = std::move(qSlice);
    {
        const QScopedValueRollback<bool> qMaking(m_bMakingParked, true);
        QSet<int> qHeaders;
        MakePendingRows(qHeaders, true);
        for (int nType : qAsConst(qHeaders))
            UpdateCategoryText(m_qCategoryTypes[nType]);
    }
    m_qPending.swap(qRest);
    m_qPendingIndex = std::move(qRestIndex);
    m_nParked = nParked;
    m_nParkedFrom = n;
    if (m_nParkedFrom >= m_nParked) {
        // The list and table that held the rows of a large import are let
        // go of (a list cleared keeps its room).
        if (m_nParked == m_qPending.size()) {
            m_qPending = QVector<SPendingRow>();
            m_qPendingIndex.clear();
        }
        m_nParked = m_nParkedFrom = 0;
    }
}

void CItemPanel::DropMadePendingRows()
{
    // The entries emptied before m_nParkedFrom leave the list, and the rest
    // are indexed anew in a table of their size (every entry not emptied
    // is indexed at its place): the list and its table of a large import
    // held their room until the last slice, about 60 bytes a row while
    // every row was being made (the memory's peak). Once half of the list
    // is made at most, so that the entries moved over all the slices are
    // fewer than the list's (about 60 ns each: 17 ms for the first of
    // 50,000 zones).
    const int nDrop = m_nParkedFrom;
    QVector<SPendingRow> qKept;
    qKept.reserve(m_qPending.size() - nDrop);
    TPointerMap<ISelectable*, int> qIndex;
    qIndex.reserve(m_qPendingIndex.size());
    for (int n = nDrop; n < m_qPending.size(); ++n) {
        const SPendingRow& sPending = m_qPending[n];
        if (sPending.m_pSelectable)
            qIndex.insert(sPending.m_pSelectable) = qKept.size();
        qKept.append(sPending);
    }
    m_qPending = std::move(qKept);
    m_qPendingIndex = std::move(qIndex);
    m_nParked -= nDrop;
    m_nParkedFrom = 0;
}

void CItemPanel::MakePendingRows(QSet<int>& qHeaders, bool bMayHold)
{
    if (m_qPending.isEmpty() && m_qDoomedHierarchy.isEmpty() && (bMayHold || !HasHeldRows()))
        return;
    if (bMayHold && ParkPendingRows(qHeaders))
        return;
    // The list taken keeps its room for the next round's (grown from
    // nothing each round, it was copied a dozen times over fresh pages).
    QVector<SPendingRow> qPending;
    qPending.swap(m_qPending);
    m_qPending.swap(m_qPendingSpare);
    m_qPending.clear();
    m_qPendingIndex.clear();
    m_nParked = m_nParkedFrom = 0;
    // Rows that waited were counted then: they count again as they are made.
    for (SPendingRow& sPending : qPending)
        if (sPending.m_pSelectable && sPending.m_bCounted) {
            --m_qHeaderCounts[sPending.m_nType].m_nRegistered;
            sPending.m_bCounted = false;
        }
    const QVector<QTreeWidgetItem*> qDoomedRows = std::move(m_qDoomedHierarchy);
    const QVector<int> qDoomedAt = std::move(m_qDoomedAt);
    m_qDoomedHierarchy.clear();
    m_qDoomedAt.clear();
    IModuleInterface* pModule = Module();
    const bool bMake = !qPending.isEmpty() && Simulation() && pModule;
    CTreeWidget* pCategories = m_pUi->m_pCategoryTreeList;
    CTreeWidget* pTree = m_pUi->m_pHierarchyTreeList;
    const qint64 nToggleMask = ToggleMask();
    // A row of each tree's columns with their fonts and the flags of an
    // enabled row, which new rows copy (sharing its font entries) rather
    // than set column by column; the hierarchy rows of each mask copy a
    // row that has its icon too.
    CRowTemplates qCategoryTemplates(pCategories, pModule);
    CRowTemplates qHierarchyTemplates(pTree, pModule);

    // Rows are made whole outside the trees; the category rows of each
    // header then go in at their places, one insertion per place, and the
    // hierarchy rows in one insertion per parent row.
    QVector<QVector<SNewRow>> qNewRows(m_qCategoryHeaders.size());
    QHash<QTreeWidgetItem*, QList<QTreeWidgetItem*>> qAppends;
    QVector<QTreeWidgetItem*> qAppendOrder;
    // The last parent's list, as the rows of one parent mostly come
    // together.
    ISelectable* pLastParent = nullptr;
    QList<QTreeWidgetItem*>* pLastAppends = nullptr;
    const auto fCommitAppends = [&] {
        // Later parents first: a new parent row takes its children before
        // it joins its own parent, outside the tree (a row's first parent
        // came before it), and the tree hears of each new subtree once.
        for (int i = qAppendOrder.size() - 1; i >= 0; --i) {
            QTreeWidgetItem* pParentRow = qAppendOrder[i];
            const QList<QTreeWidgetItem*> qRows = qAppends.take(pParentRow);
            AppendRows(pParentRow ? pParentRow : pTree->invisibleRootItem(), qRows);
        }
        qAppendOrder.clear();
        pLastParent = nullptr;
        pLastAppends = nullptr;
    };

    // A hierarchy row gone gives its surviving children to its parent row
    // as at its deletion (the last first, to the end), between the rows
    // made before and after it; the parent is the nearest ancestor not gone
    // before it. The rows gone leave their parents together afterwards.
    const RowSet qDoomed = MakeRowSet(qDoomedRows);
    RowSet qGone;
    qGone.reserve(qDoomedRows.size());
    const bool bFilter = !m_pUi->m_pFilterE->text().isEmpty();
    QVector<QTreeWidgetItem*> qRefresh;
    int nDoomed = 0;
    const auto fGoneBefore = [&](int nPending) {
        for (; nDoomed < qDoomedRows.size() && qDoomedAt[nDoomed] <= nPending; ++nDoomed) {
            QTreeWidgetItem* pRow = qDoomedRows[nDoomed];
            QTreeWidgetItem* pParentRow = pRow->parent();
            while (pParentRow && qGone.contains(pParentRow))
                pParentRow = pParentRow->parent();
            bool bCommitted = false;
            for (int i = pRow->childCount() - 1; i >= 0; --i) {
                QTreeWidgetItem* pChild = pRow->child(i);
                if (qDoomed.contains(pChild))
                    continue;
                if (!bCommitted) {
                    fCommitAppends();
                    bCommitted = true;
                }
                PutRowUnder(pRow->takeChild(i), pParentRow);
            }
            qGone.insert(pRow);
            if (bFilter && pParentRow)
                qRefresh.append(pParentRow);
        }
    };

    QVector<ISelectable*> qMade;
    qMade.reserve(qPending.size());
    if (bMake) {
        // Room made ahead only for a table that is not still moving its
        // entries from a growth (room made there moves all of them at
        // once; each insert moves a few). The arrival list grows by its
        // own steps: room for exactly this round's rows was a copy of all
        // of it each round. Room ahead for the rows of all the selectables the manager made
        // room for (an import of many zones), as many as the share of the
        // selectables listed so far that have rows: a table grown by steps
        // in the import's rounds had every page of its larger array come in
        // within a round (its moves and inserts land all over it), which
        // held that round for a while.
        int nRowsAhead = 0;
        const int nReserved = CSelectableManager::Instance()->GetReserved(m_nViewId, m_nSimulationId);
        const int nListed = CSelectableManager::Instance()->GetSelectables(m_nViewId, m_nSimulationId).size();
        if (nListed > 0 && nListed < nReserved)
            nRowsAhead = int(std::min<qint64>(nReserved, qint64(nReserved) * (m_qRows.size() + qPending.size()) / nListed));
        if (!m_qRows.isGrowing())
            m_qRows.reserve(std::max(m_qRows.size() + qPending.size(), nRowsAhead));
        QVector<int> qPerType(qNewRows.size(), 0);
        for (const SPendingRow& sPending : qPending)
            if (sPending.m_pSelectable)
                ++qPerType[sPending.m_nType];
        for (int nType = 0; nType < qNewRows.size(); ++nType)
            qNewRows[nType].reserve(qPerType[nType]);
    }
    // The selectables and their rows' places a few ahead are fetched into
    // the cache while the rows before them are made (each missed it).
    constexpr int PrefetchAhead = 8;
    const auto fnPrefetch = [&](int n) {
        if (n >= qPending.size())
            return;
        if (ISelectable* p = qPending[n].m_pSelectable) {
            m_qRows.prefetch(p);
            CSelectable::Prefetch(p);
        }
    };
    for (int n = 0; bMake && n < PrefetchAhead; ++n)
        fnPrefetch(n);
    for (int nPending = 0; bMake && nPending < qPending.size(); ++nPending) {
        fnPrefetch(nPending + PrefetchAhead);
        fGoneBefore(nPending);
        const SPendingRow& sPending = qPending[nPending];
        ISelectable* pSelectable = sPending.m_pSelectable;
        if (!pSelectable)
            continue;
        // One look-up both finds a made row and makes room for a new one
        // (filled below by a second, while the entry is at hand).
        bool bNew = false;
        m_qRows.insert(pSelectable, &bNew);
        if (!bNew)
            continue;
        // Its row takes the rows of children that came first: the
        // hierarchy's rows are made for the rows so far, and this flush
        // makes theirs from here on.
        if (!m_bHierarchyRows && AdoptsRows(pSelectable))
            BuildHierarchyRows();
        m_qSelectables.append(pSelectable);
        qMade.append(pSelectable);
        // New rows come unselected: a selectable selected before it had
        // rows (its change already read) is put right by the next whole
        // update, not by the changed ones (one counted while its row
        // waited goes in selected).
        if (pSelectable->IsSelected() && !m_qSelectedAside.contains(pSelectable))
            m_bRowSelectionKept = false;
        // (Its texts are read from the selectable when shown.)
        const qint64 nMask = m_qCategoryTypes[sPending.m_nType];
        QTreeWidgetItem* pCategoryRow = NewRow(qCategoryTemplates.Plain(), nMask, nToggleMask, pSelectable);
        qNewRows[sPending.m_nType].append({sPending.m_nOrder, pCategoryRow});
        if (!m_bHierarchyRows) {
            m_qRows.insert(pSelectable).m_pCategory = pCategoryRow;
            FileRow(pSelectable);
            continue;
        }

        QTreeWidgetItem* pRow =
            NewRow(qHierarchyTemplates.WithIcon(nMask), nMask, nToggleMask, pSelectable);
        m_qRows.insert(pSelectable) = {pCategoryRow, pRow};
        ISelectable* pParent = pSelectable->GetParent();
        if (!pLastAppends || pParent != pLastParent) {
            QTreeWidgetItem* pParentRow = pParent ? RowsOf(pParent).Hierarchy() : nullptr;
            auto itAppend = qAppends.find(pParentRow);
            if (itAppend == qAppends.end()) {
                itAppend = qAppends.insert(pParentRow, {});
                qAppendOrder.append(pParentRow);
            }
            pLastParent = pParent;
            pLastAppends = &*itAppend;
        }
        pLastAppends->append(pRow);
        // Children whose rows came first move under the new row.
        bool bCommitted = false;
        const QList<ISelectable*> qChildren = pSelectable->GetChildren();
        for (ISelectable* pChild : qChildren) {
            QTreeWidgetItem* pChildRow = RowsOf(pChild).Hierarchy();
            if (!pChildRow || pChildRow->parent() == pRow)
                continue;
            if (!bCommitted) {
                fCommitAppends();
                bCommitted = true;
            }
            MoveHierarchyRow(pChildRow, pRow);
        }
    }
    fGoneBefore(std::numeric_limits<int>::max());
    fCommitAppends();

    QHash<QTreeWidgetItem*, int> qParents;
    for (QTreeWidgetItem* pRow : qDoomedRows) {
        QTreeWidgetItem* pParentRow = pRow->parent();
        if (!pParentRow || !qDoomed.contains(pParentRow))
            ++qParents[pParentRow ? pParentRow : pTree->invisibleRootItem()];
    }
    if (!qParents.isEmpty()) {
        const QSet<const QTreeWidgetItem*> qSelected = SelectedRows(pTree);
        // Rows taken from many parents: the selection goes first and comes
        // back in one change (the model walks every range of it at each
        // removal, and the conditions of many zones selected and deleted
        // made that n squared).
        const bool bClear = qParents.size() > 1 && !qSelected.isEmpty();
        if (bClear)
            pTree->selectionModel()->select(QItemSelection(), QItemSelectionModel::Clear);
        for (auto it = qParents.cbegin(); it != qParents.cend(); ++it)
            RemoveChildRows(pTree, it.key(), qDoomed, bClear ? QSet<const QTreeWidgetItem*>() : qSelected);
        if (bClear)
            ApplyRowSelection(pTree, [&qSelected](const QTreeWidgetItem* pRow) { return qSelected.contains(pRow); });
    }
    for (QTreeWidgetItem* pRow : qAsConst(qRefresh))
        if (ISelectable* p = SelectableOfRow(pRow)) {
            SetRowHidden(pRow, !MatchesFilter(HierarchyTreeId, p));
            RefreshAncestorVisibility(pRow);
        }

    QSet<const QTreeWidgetItem*> qCategorySelected;
    bool bSelectedRead = false;
    QVector<int> qCounted;
    const bool bFilterEmpty = m_pUi->m_pFilterE->text().isEmpty();
    for (int nType = 0; nType < qNewRows.size(); ++nType) {
        QVector<SNewRow>& qRows = qNewRows[nType];
        QVector<SNewRow> qHeld;
        QVector<int> qHeldRuns;
        if (nType < m_qHeld.size()) {
            qHeld.swap(m_qHeld[nType]);
            qHeldRuns.swap(m_qHeldRuns[nType]);
        }
        if (qRows.isEmpty() && qHeld.isEmpty())
            continue;
        // A header that lost no rows counts the new ones (unselected) in
        // place of a recount of all its rows, which made n rows made in
        // rounds cost n squared; rows left aside were counted then.
        if (!qHeaders.contains(nType) && !qRows.isEmpty()) {
            SHeaderCount& sCount = m_qHeaderCounts[nType];
            const CSelectableManager* pManager = CSelectableManager::Instance();
            for (const SNewRow& sRow : qAsConst(qRows))
                sCount.m_nRegistered += pManager->IsRegistered(CPanelRow::Of(sRow.m_pRow)->m_pOwner) ? 1 : 0;
            qCounted.append(nType);
        }
        // Before the first row of a greater order, rows of one order in
        // the order they came (rows left aside came first). The rows left
        // aside are runs in that order: the new ones, sorted, join them
        // (a sort of all of them each round cost the rows left aside so
        // far), and they merge when they go in.
        const auto fBefore = [](const SNewRow& a, const SNewRow& b) { return a.m_nOrder < b.m_nOrder; };
        std::stable_sort(qRows.begin(), qRows.end(), fBefore);
        if (!qHeld.isEmpty()) {
            AppendRun(qHeld, qHeldRuns, qRows);
            qRows.swap(qHeld);
        } else {
            qHeldRuns.clear();
        }
        const qint64 nLeast = LeastOrder(qRows, qHeldRuns);
        QTreeWidgetItem* pHeader = m_qCategoryHeaders[nType];
        const int nCount = pHeader->childCount();
        const auto fOrderOf = [this, pHeader](int i) { return HeaderRowOrder(pHeader, i); };
        // All rows go after the header's rows when the first of them does
        // (a row goes there when its order is not below the last row's).
        // That is the common case of an import's rounds: nothing sized by
        // the header's rows is made for it (a cache of their orders, made
        // and cleared each round, cost the rows so far every round).
        if (nCount == 0 || fOrderOf(nCount - 1) <= nLeast) {
            MergeRuns(qRows, qHeldRuns, true);
            QList<QTreeWidgetItem*> qAppended;
            qAppended.reserve(qRows.size());
            for (const SNewRow& sRow : qAsConst(qRows))
                qAppended.append(sRow.m_pRow);
            AppendRows(pHeader, qAppended);
            continue;
        }
        // In a round, rows going in among others of a collapsed header wait
        // (their hidden state and the header's recount need them in the tree).
        if (bMayHold && bFilterEmpty && !qHeaders.contains(nType) && !pHeader->isExpanded() &&
            nType < m_qHeld.size()) {
            m_qHeld[nType] = std::move(qRows);
            m_qHeldRuns[nType] = std::move(qHeldRuns);
            continue;
        }
        MergeRuns(qRows, qHeldRuns, true);
        // Places found before any row goes in, as PlaceInHeader finds them,
        // each row's order read once at most (a read asks its selectable's
        // data).
        QVector<qint64> qOrders(nCount);
        QVector<bool> qOrderRead(nCount, false);
        const auto fOrder = [&](int i) {
            if (!qOrderRead[i]) {
                qOrders[i] = fOrderOf(i);
                qOrderRead[i] = true;
            }
            return qOrders[i];
        };
        QVector<QPair<int, QList<QTreeWidgetItem*>>> qRuns;
        for (const SNewRow& sRow : qAsConst(qRows)) {
            const int nPlace = PlaceByOrder(nCount, sRow.m_nOrder, fOrder);
            if (qRuns.isEmpty() || qRuns.last().first != nPlace)
                qRuns.append(qMakePair(nPlace, QList<QTreeWidgetItem*>()));
            qRuns.last().second.append(sRow.m_pRow);
        }
        // Rows going in among others: the header's list is made anew (an
        // insertion in the middle shifts the rows after it once per row).
        if (!bSelectedRead) {
            qCategorySelected = SelectedRows(pCategories);
            bSelectedRead = true;
        }
        QList<QTreeWidgetItem*> qChildren;
        qChildren.reserve(nCount + qRows.size());
        int nNext = 0;
        for (const auto& qRun : qAsConst(qRuns)) {
            for (; nNext < qRun.first; ++nNext)
                qChildren.append(pHeader->child(nNext));
            qChildren.append(qRun.second);
        }
        for (; nNext < nCount; ++nNext)
            qChildren.append(pHeader->child(nNext));
        ReplaceChildRows(pCategories, pHeader, qChildren, {}, qCategorySelected);
    }
    for (int nType : qAsConst(qCounted)) {
        const SHeaderCount& sCount = m_qHeaderCounts[nType];
        if (sCount.m_nSelected < 0 || sCount.m_nSelected > sCount.m_nRegistered)
            qHeaders.insert(nType);
        else
            ShowCategoryText(nType);
    }

    if (!m_pUi->m_pFilterE->text().isEmpty())
        for (ISelectable* p : qAsConst(qMade)) {
            const SRows sRows = RowsOf(p);
            SetRowHidden(sRows.m_pCategory, !MatchesFilter(CategoryTreeId, p));
            if (sRows.Hierarchy()) {
                SetRowHidden(sRows.Hierarchy(), !MatchesFilter(HierarchyTreeId, p));
                RefreshAncestorVisibility(sRows.Hierarchy());
            }
        }
    // (The room of a list far longer than a slice is not kept.)
    qPending.clear();
    if (qPending.capacity() <= 2 * HeldRowsSlice)
        m_qPendingSpare.swap(qPending);
    CatchUpWaitedRows();
}

void CItemPanel::UpdateCategoryText(qint64 nType)
{
    if (!Simulation() || !Module())
        return;
    const CSelectableManager* pManager = CSelectableManager::Instance();
    const QSet<const QTreeWidgetItem*> qSelected = SelectedRows(m_pUi->m_pCategoryTreeList);
    if (nType == -1 && m_bHeaderTotalsKept && m_qHeaderCounts.size() == m_qCategoryTypes.size()) {
        // The totals stand: the rows selected are counted as the whole
        // count counts them (a look-up of every row's owner at each click
        // took a third of a click in a case of 100,000 zones).
        QVector<int> qSelectedOf(m_qCategoryTypes.size(), 0);
        for (const QTreeWidgetItem* pRow : qSelected) {
            const int n = m_qCategoryHeaders.indexOf(pRow->parent());
            ISelectable* p = n >= 0 ? SelectableOfRow(pRow) : nullptr;
            if (p && pManager->IsRegistered(p))
                ++qSelectedOf[n];
        }
        for (int n = 0; n < m_qCategoryTypes.size(); ++n) {
            m_qHeaderCounts[n].m_nSelected = qSelectedOf[n];
            ShowCategoryText(n);
        }
        return;
    }
    for (int n = 0; n < m_qCategoryTypes.size(); ++n) {
        if (nType != -1 && m_qCategoryTypes[n] != nType)
            continue;
        const QTreeWidgetItem* pHeader = m_qCategoryHeaders[n];
        SHeaderCount& sCount = m_qHeaderCounts[n];
        sCount = SHeaderCount();
        for (int i = 0; i < pHeader->childCount(); ++i) {
            const QTreeWidgetItem* pRow = pHeader->child(i);
            ISelectable* p = SelectableOfRow(pRow);
            if (!p || !pManager->IsRegistered(p))
                continue;
            ++sCount.m_nRegistered;
            if (qSelected.contains(pRow))
                ++sCount.m_nSelected;
        }
        ShowCategoryText(n);
    }
    if (nType == -1)
        m_bHeaderTotalsKept = m_qHeaderCounts.size() == m_qCategoryTypes.size();
}

void CItemPanel::ShowCategoryText(int nIndex)
{
    IModuleInterface* pModule = Module();
    if (!pModule)
        return;
    QTreeWidgetItem* pHeader = m_qCategoryHeaders[nIndex];
    const QString sText = pModule->GetItemTypeText(m_qCategoryTypes[nIndex]);
    const SHeaderCount& sCount = m_qHeaderCounts[nIndex];
    if (pHeader->childCount() == 0)
        pHeader->setText(0, sText);
    else
        pHeader->setText(0, QString("%1 (%2 / %3)").arg(sText).arg(sCount.m_nSelected).arg(sCount.m_nRegistered));
}

bool CItemPanel::MatchesFilter(qint64 nTreeId, ISelectable* pSelectable) const
{
    const QString sFilter = m_pUi->m_pFilterE->text();
    if (sFilter.isEmpty())
        return true;
    if (nTreeId != CategoryTreeId) {
        SHierarchyMatches sMatches;
        return MatchesHierarchy(pSelectable, sFilter, sMatches);
    }
    return CategoryRowMatches(RowsOf(pSelectable).m_pCategory, sFilter);
}

bool CItemPanel::CategoryRowMatches(const QTreeWidgetItem* pRow, const QString& sFilter) const
{
    if (!pRow)
        return false;
    for (int c = 0; c < m_pUi->m_pCategoryTreeList->columnCount(); ++c) {
        const QString sText = pRow->text(c);
        if (!sText.isEmpty() && sText.contains(sFilter, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool CItemPanel::MatchesHierarchy(ISelectable* pSelectable, const QString& sFilter, SHierarchyMatches& sMatches) const
{
    // A row shows while its own texts or a descendant's match. Each
    // selectable's answer is kept for the walk it was asked in: a filter of
    // the whole tree asked each zone's conditions again for the zone, and
    // each of them again for itself. A selectable met again while its own
    // answer is being made (a loop) answers no, and what depended on that
    // is not kept.
    if (const SHierarchyMatches::EAnswer* pKept = sMatches.m_qAnswers.find(pSelectable))
        return *pKept == SHierarchyMatches::Yes;
    const QTreeWidgetItem* pRow = RowsOf(pSelectable).Hierarchy();
    if (!pRow)
        return false;
    sMatches.m_qAnswers.insert(pSelectable) = SHierarchyMatches::Asking;
    const int nLoopsBefore = sMatches.m_nLoops;
    // A row without any text does not ask its children.
    bool bMatch = false;
    bool bText = false;
    for (int c = 0; c < m_pUi->m_pHierarchyTreeList->columnCount() && !bMatch; ++c) {
        const QString sText = pRow->text(c);
        bText = bText || !sText.isEmpty();
        bMatch = !sText.isEmpty() && sText.contains(sFilter, Qt::CaseInsensitive);
    }
    if (!bMatch && bText) {
        const QList<ISelectable*> qChildren = pSelectable->GetChildren();
        for (ISelectable* pChild : qChildren) {
            const SHierarchyMatches::EAnswer* pChildAnswer = sMatches.m_qAnswers.find(pChild);
            if (pChildAnswer && *pChildAnswer == SHierarchyMatches::Asking) {
                ++sMatches.m_nLoops;
                continue;
            }
            if (MatchesHierarchy(pChild, sFilter, sMatches)) {
                bMatch = true;
                break;
            }
        }
    }
    if (bMatch || sMatches.m_nLoops == nLoopsBefore)
        sMatches.m_qAnswers.insert(pSelectable) = bMatch ? SHierarchyMatches::Yes : SHierarchyMatches::No;
    else
        sMatches.m_qAnswers.remove(pSelectable);
    return bMatch;
}

void CItemPanel::RefreshAncestorVisibility(QTreeWidgetItem* pRow)
{
    if (!pRow || pRow->isHidden() || !Simulation())
        return;
    for (QTreeWidgetItem* pParent = pRow->parent(); pParent; pParent = pParent->parent()) {
        ISelectable* p = SelectableOfRow(pParent);
        if (!p)
            break;
        SetRowHidden(pParent, !MatchesFilter(HierarchyTreeId, p));
    }
}

void CItemPanel::on_m_pFilterE_textChanged(QString)
{
    FlushRows();
    // The tree shown is filtered at once, the other when it is shown: each
    // key typed over a case of 32,000 zones filtered both trees for a third
    // of a second. (Rows made or changed meanwhile take the filter in
    // either tree.)
    if (m_nViewMode != 1)
        FilterRows(m_pUi->m_pCategoryTreeList, CategoryTreeId);
    if (m_nViewMode != 0)
        FilterRows(m_pUi->m_pHierarchyTreeList, HierarchyTreeId);
}

void CItemPanel::FilterRows(CTreeWidget* pTree, qint64 nTreeId)
{
    // Row by row under each parent, told to the view by the row's place: a
    // row asked for its own hidden state (or hidden itself) searched its
    // siblings for its place, and a key in the filter over 30,000 zones
    // held the window for five seconds.
    const QAbstractItemModel* pModel = pTree->model();
    const QString sFilter = m_pUi->m_pFilterE->text();
    m_qFilteredWith[nTreeId == CategoryTreeId ? 0 : 1] = sFilter;
    SHierarchyMatches sMatches;
    if (nTreeId != CategoryTreeId && !sFilter.isEmpty())
        sMatches.m_qAnswers.reserve(m_qSelectables.size());
    QVector<QPair<QTreeWidgetItem*, QModelIndex>> qParents{{pTree->invisibleRootItem(), QModelIndex()}};
    QSet<QString> qTextsKept;
    while (!qParents.isEmpty()) {
        const QPair<QTreeWidgetItem*, QModelIndex> qParent = qParents.takeLast();
        for (int i = 0, n = qParent.first->childCount(); i < n; ++i) {
            QTreeWidgetItem* pRow = qParent.first->child(i);
            if (pRow->childCount() > 0)
                qParents.append({pRow, pModel->index(i, 0, qParent.second)});
            if (!sFilter.isEmpty())
                CPanelRow::KeepTexts(pRow, qTextsKept);
            // The category tree's headers hold the rows of selectables; a
            // row of a selectable is its row of this tree.
            bool bHide = false;
            if (nTreeId == CategoryTreeId) {
                if (!qParent.second.isValid())
                    continue;
                bHide = !sFilter.isEmpty() && !CategoryRowMatches(pRow, sFilter);
            } else {
                ISelectable* p = SelectableOfRow(pRow);
                if (!p)
                    continue;
                bHide = !sFilter.isEmpty() && !MatchesHierarchy(p, sFilter, sMatches);
            }
            if (pTree->isRowHidden(i, qParent.second) != bHide)
                pTree->setRowHidden(i, qParent.second, bHide);
        }
    }
}

QSet<const QTreeWidgetItem*> CItemPanel::SelectedRows(const CTreeWidget* pTree) const
{
    // Read from the selection model: it also holds disabled rows.
    QSet<const QTreeWidgetItem*> qRows;
    const QAbstractItemModel* pModel = pTree->model();
    const QItemSelection qSelection = pTree->selectionModel()->selection();
    for (const QItemSelectionRange& qRange : qSelection)
        for (int i = qRange.top(); i <= qRange.bottom(); ++i)
            if (const QTreeWidgetItem* pRow = pTree->ItemOfIndex(pModel->index(i, 0, qRange.parent())))
                qRows.insert(pRow);
    return qRows;
}

void CItemPanel::ApplyRowSelection(CTreeWidget* pTree, const std::function<bool(const QTreeWidgetItem*)>& fPick)
{
    // One selection change for the whole tree, runs of sibling rows as one
    // range: selecting row by row costs the selection model a comparison of
    // all its ranges each time.
    QItemSelection qSelection;
    const int nLastColumn = pTree->columnCount() - 1;
    QVector<QTreeWidgetItem*> qParents{pTree->invisibleRootItem()};
    while (!qParents.isEmpty()) {
        QTreeWidgetItem* pParent = qParents.takeLast();
        const int nCount = pParent->childCount();
        int nStart = -1;
        for (int i = 0; i <= nCount; ++i) {
            QTreeWidgetItem* pChild = i < nCount ? pParent->child(i) : nullptr;
            const bool bPick = pChild && fPick(pChild);
            if (pChild && pChild->childCount() > 0)
                qParents.append(pChild);
            if (bPick && nStart < 0)
                nStart = i;
            if (!bPick && nStart >= 0) {
                qSelection.select(pTree->IndexOfItem(pParent->child(nStart), 0),
                                  pTree->IndexOfItem(pParent->child(i - 1), nLastColumn));
                nStart = -1;
            }
        }
    }
    // The ranges span whole rows already: the model is not asked to widen
    // them to rows (it merges each into those widened before, a walk of all
    // of them per range), and the old selection goes first (it compares an
    // old and a new selection range by range). Either held a select all of
    // many zones for seconds.
    QItemSelectionModel* pModel = pTree->selectionModel();
    pModel->select(QItemSelection(), QItemSelectionModel::Clear);
    if (!qSelection.isEmpty())
        pModel->select(qSelection, QItemSelectionModel::Select);
}

void CItemPanel::ApplyFlagsSelection(CTreeWidget* pTree)
{
    ApplyRowSelection(pTree, [this](const QTreeWidgetItem* pRow) {
        const ISelectable* p = SelectableOfRow(pRow);
        return p && p->IsSelected();
    });
}

QList<ISelectable*> CItemPanel::SelectionCandidates(bool bControl) const
{
    return bControl ? m_qSelectables : CSelectableManager::Instance()->GetSelectables(m_nViewId, m_nSimulationId);
}

void CItemPanel::FinishUserSelection()
{
    CWidgetManager::Instance()->RedrawViewers(m_nViewId, false, true);
    UpdateCategoryText(-1);
    m_bBusy = false;
    emit CSelectableManager::Instance()->SignalSelectionChanged(m_nViewId, m_nSimulationId);
}

void CItemPanel::on_m_pCategoryTreeList_itemSelectionChanged()
{
    if (m_bBusy)
        return;
    const bool bControl = QApplication::keyboardModifiers() & Qt::ControlModifier;
    FlushRowsForUserSelection(bControl);
    m_bBusy = true;
    const QSet<const QTreeWidgetItem*> qSelected = SelectedRows(m_pUi->m_pCategoryTreeList);
    // The rows of a header selected, and the rows selected, are chosen when
    // enabled (or with Ctrl). What is chosen is gathered from the rows
    // selected, and the trees' rows then only ask whether they are among
    // it: a look-up of every row's selectable and of its decision, at each
    // click, took most of a click in a case of 30,000 zones.
    SChosenRows sChosen;
    const auto fnConsider = [&](const QTreeWidgetItem* pRow) {
        ISelectable* p = SelectableOfRow(pRow);
        if (p && RowsOf(p).m_pCategory == pRow && (bControl || IsEnabledRow(pRow)))
            sChosen.Add(p, RowsOf(p));
    };
    for (const QTreeWidgetItem* pRow : qSelected) {
        if (m_qCategoryHeaders.contains(const_cast<QTreeWidgetItem*>(pRow))) {
            for (int i = 0; i < pRow->childCount(); ++i)
                fnConsider(pRow->child(i));
        } else {
            fnConsider(pRow);
        }
    }
    // Headers end deselected; the hierarchy tree keeps only what was decided.
    ApplyChosen(sChosen, bControl);
}

void CItemPanel::on_m_pHierarchyTreeList_itemSelectionChanged()
{
    if (m_bBusy)
        return;
    const bool bControl = QApplication::keyboardModifiers() & Qt::ControlModifier;
    FlushRowsForUserSelection(bControl);
    m_bBusy = true;
    const QSet<const QTreeWidgetItem*> qSelected = SelectedRows(m_pUi->m_pHierarchyTreeList);
    // (Gathered from the rows selected: see the category tree's.)
    SChosenRows sChosen;
    for (const QTreeWidgetItem* pRow : qSelected) {
        ISelectable* p = SelectableOfRow(pRow);
        if (p && RowsOf(p).Hierarchy() == pRow && (bControl || IsEnabledRow(pRow)))
            sChosen.Add(p, RowsOf(p));
    }
    ApplyChosen(sChosen, bControl);
}

void CItemPanel::ApplyChosen(const SChosenRows& sChosen, bool bControl)
{
    for (ISelectable* p : SelectionCandidates(bControl))
        p->SetSelected(sChosen.m_qSelectables.contains(p));
    if (!LeaveSelectionOfHiddenTree(0))
        ApplyRowSelection(m_pUi->m_pCategoryTreeList,
                          [&](const QTreeWidgetItem* pRow) { return sChosen.m_qCategory.contains(pRow); });
    if (!LeaveSelectionOfHiddenTree(1))
        ApplyRowSelection(m_pUi->m_pHierarchyTreeList,
                          [&](const QTreeWidgetItem* pRow) { return sChosen.m_qHierarchy.contains(pRow); });
    FinishUserSelection();
}

void CItemPanel::on_m_pCategoryTreeList_itemClicked(QTreeWidgetItem* pItem, int)
{
    const int nIndex = m_qCategoryHeaders.indexOf(pItem);
    if (nIndex < 0)
        return;
    const qint64 nType = m_qCategoryTypes[nIndex];
    IModuleInterface* pModule = Module();
    if (Simulation() && pModule) {
        if ((nType & pModule->GetToggleMask(m_nSimulationId)) != nType)
            return;
    } else if (nType != 0) {
        return;
    }
    FlushRows();
    m_bBusy = true;
    const QSet<const QTreeWidgetItem*> qSelected = SelectedRows(m_pUi->m_pCategoryTreeList);
    const bool bControl = QApplication::keyboardModifiers() & Qt::ControlModifier;
    // (Decided from the selectable's kind and its category row: see the
    // selection change's.)
    const auto fnDecided = [&](const ISelectable* p, const QTreeWidgetItem* pRow) {
        return p->GetMask() == nType || (qSelected.contains(pRow) && (bControl || IsEnabledRow(pRow)));
    };
    for (ISelectable* p : SelectionCandidates(bControl)) {
        const QTreeWidgetItem* pRow = RowsOf(p).m_pCategory;
        p->SetSelected(pRow ? fnDecided(p, pRow) : p->GetMask() == nType);
    }
    // Headers keep their selection here.
    ApplyRowSelection(m_pUi->m_pCategoryTreeList, [&](const QTreeWidgetItem* pRow) {
        ISelectable* p = SelectableOfRow(pRow);
        const QTreeWidgetItem* pCategory = p ? RowsOf(p).m_pCategory : nullptr;
        return pCategory ? fnDecided(p, pCategory) : qSelected.contains(pRow);
    });
    if (!LeaveSelectionOfHiddenTree(1))
        ApplyRowSelection(m_pUi->m_pHierarchyTreeList, [&](const QTreeWidgetItem* pRow) {
            ISelectable* p = SelectableOfRow(pRow);
            const QTreeWidgetItem* pCategory = p ? RowsOf(p).m_pCategory : nullptr;
            return pCategory && fnDecided(p, pCategory);
        });
    FinishUserSelection();
}

void CItemPanel::FlushRowsForUserSelection(bool bControl)
{
    // The tree changed its selection over the rows it holds: without Ctrl
    // the rows it did not hold lose theirs too (a click selects its row
    // alone), with Ctrl they keep it.
    if (!bControl) {
        for (auto it = m_qSelectedAside.cbegin(); it != m_qSelectedAside.cend(); ++it)
            if (it.value() >= 0)
                --m_qHeaderCounts[it.value()].m_nSelected;
        m_qSelectedAside.clear();
    }
    FlushRows();
}

bool CItemPanel::LeaveSelectionOfHiddenTree(int nTree)
{
    // The rows' selection of a tree not shown is applied when it is shown
    // (SetViewMode): QTreeWidget reads every index of a selection's change
    // for its rows' flags, and a select all of 32,000 zones spent a seventh
    // of its time on the tree not shown.
    if (m_nViewMode != 0 && m_nViewMode != 1)
        return false;
    if (m_nViewMode != nTree)
        m_bSelectionLeft[nTree] = true;
    return m_bSelectionLeft[nTree];
}

bool CItemPanel::OnlyHeldRowsLeft() const
{
    return HasHeldRows() && !AreRowsDeferred() && m_nViewMode == 0 && m_nParked == m_qPending.size()
        && m_qDoomedCategory.isEmpty() && m_qDoomedHierarchy.isEmpty() && !m_bAllRowsGo && m_qRefreshLater.isEmpty()
        && m_qMoveLater.isEmpty() && m_pUi->m_pFilterE->text().isEmpty();
}

void CItemPanel::CatchUpWaitedRows()
{
    if (!m_qPreviewAside.isEmpty()) {
        for (auto it = m_qPreviewAside.begin(); it != m_qPreviewAside.end();) {
            if (!m_qRows.contains(*it)) {
                ++it;
                continue;
            }
            ISelectable* p = *it;
            it = m_qPreviewAside.erase(it);
            UpdateRowPreview(p);
        }
    }
    if (m_qSelectedAside.isEmpty())
        return;
    CBusyScope qBusy(m_bBusy);
    const QScopedValueRollback<bool> qApplying(m_bApplyingRows, true);
    CTreeWidget* pCategories = m_pUi->m_pCategoryTreeList;
    QItemSelectionModel* pSelection = pCategories->selectionModel();
    for (auto it = m_qSelectedAside.begin(); it != m_qSelectedAside.end();) {
        ISelectable* p = const_cast<ISelectable*>(it.key());
        QTreeWidgetItem* pRow = RowsOf(p).m_pCategory;
        QTreeWidgetItem* pHeader = pRow ? pRow->parent() : nullptr;
        if (!pHeader) {
            ++it;
            continue;
        }
        const int nHeader = m_qCategoryHeaders.indexOf(pHeader);
        if (it.value() != nHeader) {
            if (it.value() >= 0) {
                --m_qHeaderCounts[it.value()].m_nSelected;
                ShowCategoryText(it.value());
            }
            if (nHeader >= 0 && CSelectableManager::Instance()->IsRegistered(p)) {
                ++m_qHeaderCounts[nHeader].m_nSelected;
                ShowCategoryText(nHeader);
            }
        }
        if (!m_bSelectionLeft[0] && SelectableOfRow(pRow) == p)
            pSelection->select(pCategories->IndexOfItem(pRow, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        it = m_qSelectedAside.erase(it);
    }
}

void CItemPanel::UpdateSelection()
{
    // Rows still to go in after an import stay aside for a change of a few
    // selectables: those whose rows wait are counted in their headers, and
    // their rows go in selected.
    if (OnlyHeldRowsLeft()) {
        CBusyScope qBusy(m_bBusy);
        if (UpdateChangedRowSelection(true))
            return;
    }
    FlushRows();
    CBusyScope qBusy(m_bBusy);
    if (UpdateChangedRowSelection())
        return;
    const quint64 nEpoch = CSelectable::SelectionChanges();
    {
        const QScopedValueRollback<bool> qApplying(m_bApplyingRows, true);
        if (!LeaveSelectionOfHiddenTree(0))
            ApplyFlagsSelection(m_pUi->m_pCategoryTreeList);
        if (!LeaveSelectionOfHiddenTree(1))
            ApplyFlagsSelection(m_pUi->m_pHierarchyTreeList);
    }
    UpdateCategoryText(-1);
    m_bRowSelectionKept = Simulation() && Module();
    m_nRowSelectionEpoch = nEpoch;
}

bool CItemPanel::UpdateChangedRowSelection(bool bAside)
{
    // A click in a view of a hundred thousand zones walked every row of
    // both trees, and counted every header's, for the one that changed.
    std::vector<const ISelectable*> qChanged;
    const quint64 nEpoch = CSelectable::SelectionChanges();
    if (!m_bRowSelectionKept || !CSelectable::SelectionChangesSince(m_nRowSelectionEpoch, qChanged)
        || qChanged.size() > 256)
        return false;
    const QScopedValueRollback<bool> qApplying(m_bApplyingRows, true);
    const CSelectableManager* pManager = CSelectableManager::Instance();
    std::sort(qChanged.begin(), qChanged.end());
    qChanged.erase(std::unique(qChanged.begin(), qChanged.end()), qChanged.end());
    QSet<int> qHeaders;
    for (const ISelectable* pChanged : qChanged) {
        // (Not followed unless it has rows: rows go with their selectable.)
        ISelectable* p = const_cast<ISelectable*>(pChanged);
        const SRows sRows = RowsOf(p);
        const bool bSelected = p->IsSelected();
        const bool bCategoryAside = bAside && (!sRows.m_pCategory || !sRows.m_pCategory->parent());
        if (bCategoryAside) {
            // Its category row waits: made and left aside (its header that
            // of its mask, as it came), or not made yet (counted then).
            int nHeader = -1;
            bool bCounted = false;
            if (sRows.m_pCategory) {
                nHeader = m_qCategoryTypes.indexOf(p->GetMask());
                bCounted = nHeader >= 0 && pManager->IsRegistered(p);
            } else if (const int* pPending = m_qPendingIndex.find(p)) {
                const SPendingRow& sPending = m_qPending[*pPending];
                if (sPending.m_pSelectable != p)
                    continue;
                nHeader = sPending.m_nType;
                bCounted = sPending.m_bCounted;
            } else {
                continue;
            }
            const auto it = m_qSelectedAside.find(p);
            if ((it != m_qSelectedAside.end()) != bSelected) {
                const int nCountedIn = bSelected ? (bCounted ? nHeader : -1) : it.value();
                if (bSelected)
                    m_qSelectedAside.insert(p, nCountedIn);
                else
                    m_qSelectedAside.erase(it);
                if (nCountedIn >= 0) {
                    m_qHeaderCounts[nCountedIn].m_nSelected += bSelected ? 1 : -1;
                    qHeaders << nCountedIn;
                }
            }
        }
        if (!sRows.m_pCategory && !sRows.Hierarchy())
            continue;
        for (int nTree = bCategoryAside ? 1 : 0; nTree < 2; ++nTree) {
            CTreeWidget* pTree = nTree == 0 ? m_pUi->m_pCategoryTreeList : m_pUi->m_pHierarchyTreeList;
            QTreeWidgetItem* pRow = nTree == 0 ? sRows.m_pCategory : sRows.Hierarchy();
            if (!pRow || SelectableOfRow(pRow) != p || m_bSelectionLeft[nTree])
                continue;
            const QModelIndex qIndex = pTree->IndexOfItem(pRow, 0);
            QItemSelectionModel* pSelection = pTree->selectionModel();
            if (pSelection->isSelected(qIndex) == bSelected)
                continue;
            pSelection->select(qIndex, (bSelected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect)
                                           | QItemSelectionModel::Rows);
            // The header's count, as UpdateCategoryText counts it.
            const int nHeader = nTree == 0 ? m_qCategoryHeaders.indexOf(pRow->parent()) : -1;
            if (nHeader >= 0 && pManager->IsRegistered(p)) {
                m_qHeaderCounts[nHeader].m_nSelected += bSelected ? 1 : -1;
                qHeaders << nHeader;
            }
        }
    }
    for (int n : qAsConst(qHeaders))
        ShowCategoryText(n);
    m_nRowSelectionEpoch = nEpoch;
    return true;
}

void CItemPanel::UpdateToggleStates()
{
    FlushRows();
    const qint64 nToggleMask = ToggleMask();
    // The rows whose flags change, by parent row in the order first met.
    // Each row told to the model is looked for among its siblings (rows
    // put in together have no place remembered): many siblings at once
    // leave their parent together, take their flags outside the tree and
    // go back in one insertion, with their selection, hidden and expanded
    // state. Rows made while no case of the module was active come
    // disabled, and a case opened with 48,000 conditions under one header
    // took seconds to enable them one by one.
    constexpr int RowsOneByOne = 64;
    CTreeWidget* const aTrees[2] = {m_pUi->m_pCategoryTreeList, m_pUi->m_pHierarchyTreeList};
    QHash<QTreeWidgetItem*, QVector<QPair<QTreeWidgetItem*, qint64>>> qChanges[2];
    QVector<QTreeWidgetItem*> qParents[2];
    for (ISelectable* p : qAsConst(m_qSelectables)) {
        const SRows sRows = RowsOf(p);
        QTreeWidgetItem* const aRows[2] = {sRows.m_pCategory, sRows.Hierarchy()};
        const qint64 nMask = p->GetMask();
        for (int t = 0; t < 2; ++t) {
            QTreeWidgetItem* pRow = aRows[t];
            if (!pRow || !RowFlagsChange(pRow, nMask, nToggleMask))
                continue;
            QTreeWidgetItem* pParent = pRow->parent() ? pRow->parent() : aTrees[t]->invisibleRootItem();
            auto it = qChanges[t].find(pParent);
            if (it == qChanges[t].end()) {
                it = qChanges[t].insert(pParent, {});
                qParents[t].append(pParent);
            }
            it->append(qMakePair(pRow, nMask));
        }
    }
    for (int t = 0; t < 2; ++t)
        for (QTreeWidgetItem* pParent : qAsConst(qParents[t])) {
            const QVector<QPair<QTreeWidgetItem*, qint64>> qRows = qChanges[t].take(pParent);
            // (Only rows without rows of their own: those of a category
            // header. The states of their descendants would go with them.)
            QList<QTreeWidgetItem*> qChildren;
            if (qRows.size() > RowsOneByOne) {
                qChildren.reserve(pParent->childCount());
                for (int i = 0, n = pParent->childCount(); i < n && qChildren.size() == i; ++i)
                    if (pParent->child(i)->childCount() == 0)
                        qChildren.append(pParent->child(i));
            }
            if (qChildren.isEmpty() || qChildren.size() != pParent->childCount()) {
                for (const auto& q : qRows)
                    SetRowFlags(q.first, q.second, nToggleMask);
                continue;
            }
            // The rows keep their selection: it is no change of the user's,
            // and the kept selection holds. A selected row to disable that
            // is enabled now is disabled in the tree: one disabled out of it
            // would not show selected (the selection put back tells the
            // rows enabled then alone), as one disabled in it does.
            CBusyScope qBusy(m_bBusy);
            const QScopedValueRollback<bool> qApplying(m_bApplyingRows, true);
            const QSet<const QTreeWidgetItem*> qSelected = SelectedRows(aTrees[t]);
            QVector<QPair<QTreeWidgetItem*, qint64>> qOut, qInTree;
            for (const auto& q : qRows)
                (qSelected.contains(q.first) && IsEnabledRow(q.first)
                         && !RowFlagsOf(q.second, nToggleMask).testFlag(Qt::ItemIsEnabled)
                     ? qInTree
                     : qOut)
                    .append(q);
            ReplaceChildRows(aTrees[t], pParent, qChildren, {}, qSelected, [&] {
                for (const auto& q : qAsConst(qOut))
                    SetRowFlags(q.first, q.second, nToggleMask);
            });
            for (const auto& q : qAsConst(qInTree))
                SetRowFlags(q.first, q.second, nToggleMask);
        }
}

void CItemPanel::on_m_pCategoryTreeList_itemDoubleClicked(QTreeWidgetItem* pItem, int)
{
    ISelectable* p = SelectableOfRow(pItem);
    if (p && pItem == RowsOf(p).m_pCategory && IsEnabledRow(pItem))
        p->NotifyDoubleClicked();
}

void CItemPanel::on_m_pHierarchyTreeList_itemDoubleClicked(QTreeWidgetItem* pItem, int)
{
    ISelectable* p = SelectableOfRow(pItem);
    if (p && pItem == RowsOf(p).Hierarchy() && IsEnabledRow(pItem))
        p->NotifyDoubleClicked();
}

void CItemPanel::SlotMouseRelease(Qt::MouseButton eButton, qlonglong)
{
    if (eButton == Qt::RightButton)
        emit SignalPopupMenu();
}

void CItemPanel::SlotEnterPressed()
{
    ISimulation* pSimulation = Simulation();
    if (pSimulation && pSimulation->IsSelectionCompatible(m_nViewId))
        pSimulation->UpdateSelection(m_nViewId);
}

void CItemPanel::SlotDeleteItem(QList<QTreeWidgetItem*>, qlonglong)
{
    ISimulation* pSimulation = Simulation();
    if (pSimulation && pSimulation->IsSelectionSameKind(m_nViewId))
        pSimulation->DeleteSelectedItems(m_nViewId);
}

void CItemPanel::on_m_pRefreshSimulationB_clicked()
{
    IModuleInterface* pModule = Module();
    if (Simulation() && pModule)
        pModule->ReloadSimulationData(m_nSimulationId);
    if (CMainWindow* pWindow = MainWindow())
        emit pWindow->SignalRefreshDockWidgets();
}

void CItemPanel::SetViewMode(int nMode)
{
    m_nViewMode = nMode;
    if (nMode == 1 || nMode == 2)
        MakeHierarchyRows();
    if (nMode == 0 || nMode == 1)
        m_pUi->m_pTreeStack->setCurrentIndex(nMode);
    // The tree shown takes a filter typed while the other was.
    if (nMode == 0 || nMode == 1) {
        CTreeWidget* pTree = nMode == 0 ? m_pUi->m_pCategoryTreeList : m_pUi->m_pHierarchyTreeList;
        // (Rows not made yet are not made for it: they come as rows made
        // after a filter or a selection always come.)
        if (m_qFilteredWith[nMode] != m_pUi->m_pFilterE->text())
            FilterRows(pTree, nMode == 0 ? CategoryTreeId : HierarchyTreeId);
        // And the selection made while the other was (from the selectables'
        // flags, as a whole update applies it).
        if (m_bSelectionLeft[nMode]) {
            CBusyScope qBusy(m_bBusy);
            const QScopedValueRollback<bool> qApplying(m_bApplyingRows, true);
            m_bSelectionLeft[nMode] = false;
            ApplyFlagsSelection(pTree);
            if (nMode == 0)
                UpdateCategoryText(-1);
        }
    }
    // Exclusive radio buttons refuse to uncheck the checked one.
    m_pUi->m_pCategoryViewCB->setAutoExclusive(false);
    m_pUi->m_pHierarchyViewCB->setAutoExclusive(false);
    m_pUi->m_pCategoryViewCB->setChecked(nMode == 0);
    m_pUi->m_pHierarchyViewCB->setChecked(nMode == 1);
    m_pUi->m_pCategoryViewCB->setAutoExclusive(true);
    m_pUi->m_pHierarchyViewCB->setAutoExclusive(true);
}

void CItemPanel::on_actionCategory_View_triggered()
{
    SetViewMode(0);
}

void CItemPanel::on_actionHierarchy_View_triggered()
{
    SetViewMode(1);
}

void CItemPanel::on_m_pCategoryViewCB_clicked()
{
    SetViewMode(0);
}

void CItemPanel::on_m_pHierarchyViewCB_clicked()
{
    SetViewMode(1);
}

QMimeData* CItemPanel::CreateMimeData(qint64 nTreeId, const QList<QTreeWidgetItem*>& qItems)
{
    QList<qint64> qItemIds;
    QList<qint64> qMasks;
    QList<qint64> qSelectableIds;
    for (const QTreeWidgetItem* pItem : qItems) {
        ISelectable* p = SelectableOfRow(pItem);
        if (!p)
            continue;
        const SRows sRows = RowsOf(p);
        if (pItem != (nTreeId == CategoryTreeId ? sRows.m_pCategory : sRows.Hierarchy()))
            continue;
        qItemIds.append(p->GetItemId());
        qMasks.append(p->GetMask());
        qSelectableIds.append(p->GetId());
    }
    QByteArray qData;
    QDataStream qStream(&qData, QIODevice::WriteOnly);
    qStream << DragSourceTag << qint64(m_nViewId) << qint64(m_nSimulationId) << qItemIds << qMasks << qSelectableIds;
    auto* pMime = new QMimeData;
    pMime->setData(g_szDragFormat, qData);
    return pMime;
}

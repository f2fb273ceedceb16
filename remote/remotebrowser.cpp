/*
 * Shows the folders of a remote computer in a modal dialog and returns the paths the user picks.
 * RunChooser sets the mode, Initialise connects and shows the first folder, and the slots then run
 * their actions through Act, which admits one at a time. The location is the last entry of the
 * back history, kept in two parallel lists of paths and computer ids; moving means changing that
 * history and then calling UpdateList, which asks the computer for the listing. Select checks the
 * chosen names remotely before it accepts the dialog.
 */
#include "remote/remotebrowser.h"

#include "core/datapack.h"
#include "core/preferences.h"
#include "core/modaldialog.h"
#include "core/userprompt.h"
#include "remote/botanconnection.h"
#include "ui_remotebrowser.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QIcon>
#include <QKeyEvent>

#include <algorithm>

namespace {

// The hook lives in a function-local static, built at its first use, so setting it does not depend
// on the initialisation order of other globals. While it is empty, Run opens the real dialog.
CRemoteBrowser::RunHook& RemoteBrowserRunHook()
{
    static CRemoteBrowser::RunHook s_fHook;
    return s_fHook;
}

// Plain UTF-16 code-unit order: case matters, upper case first.
QStringList RemoteBrowserSortedNames(QStringList qNames)
{
    // The list came by value, so the caller's stays as it was. "Zeta" is placed before "alpha".
    std::sort(qNames.begin(), qNames.end());
    return qNames;
}

bool RemoteBrowserIsListed(const QString& sName)
{
    // The leading dot rules out "." and ".." as well as hidden entries, so the parent folder is
    // reached through Up and not through the list.
    return !sName.isEmpty() && !sName.startsWith('.');
}

} // namespace

// Marks a remote call in progress for its scope.
class CRemoteBrowser::CBusy
{
public:
    explicit CBusy(int& nBusy) : m_nBusy(nBusy) { ++m_nBusy; }
    ~CBusy() { --m_nBusy; }
    // A copy would count down a second time without having counted up, and the counter would no
    // longer return to zero.
    CBusy(const CBusy&) = delete;
    CBusy& operator=(const CBusy&) = delete;

private:
    int& m_nBusy;
};

CRemoteBrowser::CRemoteBrowser(QWidget* pParent)
    : QDialog(pParent)
    , m_pUi(new Ui::CRemoteBrowser)
{
    m_pUi->setupUi(this);
    // Return anywhere in the dialog changes the path through the default
    // button; no other button takes it over when it has the focus.
    for (QPushButton* pButton : {m_pUi->m_pBackB, m_pUi->m_pForwardB, m_pUi->m_pUpB, m_pUi->m_pRefreshB,
                                 m_pUi->m_pNewB, m_pUi->m_pDeleteB})
        pButton->setAutoDefault(false);
    // Return in the path field changes the path once: the field takes the
    // key itself instead of passing it on to the default button as well.
    m_pUi->m_pPathE->installEventFilter(this);
    // These defaults fit opening one existing file; RunChooser overwrites them for the other
    // kinds. SetMultiSelection must come after setupUi, as it touches the list widget.
    m_nServerId = -1;
    m_sStartDirectory.clear();
    m_bMustExist = true;
    m_bConfirmOverwrite = false;
    SetMultiSelection(false);
}

CRemoteBrowser::~CRemoteBrowser()
{
    // The connection goes while the widgets still exist. The Ui object is a plain struct of
    // pointers that no parent owns, so it is deleted by hand; the widgets themselves belong to the
    // dialog.
    m_pConnection.reset();
    delete m_pUi;
}

void CRemoteBrowser::SetRunHook(const RunHook& fHook)
{
    RemoteBrowserRunHook() = fHook;
}

int CRemoteBrowser::Run()
{
    // A hook's return value stands in for the dialog's result code, so it must be
    // QDialog::Accepted for RunChooser to hand out paths.
    return RemoteBrowserRunHook() ? RemoteBrowserRunHook()(*this) : RunModalDialog(*this);
}

bool CRemoteBrowser::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched == m_pUi->m_pPathE && pEvent->type() == QEvent::KeyPress) {
        const int nKey = static_cast<QKeyEvent*>(pEvent)->key();
        if (nKey == Qt::Key_Return || nKey == Qt::Key_Enter) {
            // The filter sees the key before the line edit does, and returning true keeps it from
            // going further. The signal is therefore emitted here, once, and leads to ChangePath.
            // Key_Enter is the key of the numeric pad.
            emit m_pUi->m_pPathE->returnPressed();
            return true;
        }
    }
    return QDialog::eventFilter(pWatched, pEvent);
}

// ---------------------------------------------------------------- settings

void CRemoteBrowser::SetMultiSelection(bool bMultiSelection)
{
    // The flag also decides how NamesToSelect reads the name field: as one whole name, or as
    // several separated by blanks.
    m_bMultiSelection = bMultiSelection;
    m_pUi->m_pList->setSelectionMode(bMultiSelection ? QAbstractItemView::ExtendedSelection
                                                     : QAbstractItemView::SingleSelection);
}

void CRemoteBrowser::SetSelectButtonText(const QString& sText)
{
    m_pUi->m_pSelectB->setText(sText);
}

void CRemoteBrowser::SetFilter(const QString& sFilter)
{
    Q_UNUSED(sFilter);
}

void CRemoteBrowser::SetFilters(const QStringList& qFilters)
{
    m_pUi->m_pFileTypeCB->clear();
    if (qFilters.isEmpty())
        return;
    m_pUi->m_pFileTypeCB->addItems(qFilters);
    m_qFilters = qFilters;
    m_pUi->m_pFileTypeCB->setCurrentIndex(0);
}

// ---------------------------------------------------------------- locations

QString CRemoteBrowser::DirectoryText(const QStringList& qComponents)
{
    // The result starts and ends with a slash, so callers can append a name directly: no
    // components give "/", and home, me give "/home/me/".
    QString s = "/";
    for (const QString& sComponent : qComponents)
        s += sComponent + "/";
    return s;
}

QStringList CRemoteBrowser::CurrentComponents() const
{
    // The root and an empty history both give an empty list here. Code that must tell them apart
    // also looks at m_qBackPaths.
    return m_qBackPaths.isEmpty() ? QStringList() : m_qBackPaths.last();
}

qint64 CRemoteBrowser::CurrentServerId() const
{
    return m_qBackServerIds.isEmpty() ? -1 : m_qBackServerIds.last();
}

QString CRemoteBrowser::GetCurrentPath() const
{
    return DirectoryText(CurrentComponents());
}

QStringList CRemoteBrowser::GetBackHistory() const
{
    QStringList q;
    // An entry reads like "3:/home/me/". They run from the oldest to the current location, which
    // comes last.
    for (int i = 0; i < m_qBackPaths.size(); ++i)
        q << QString("%1:%2").arg(m_qBackServerIds[i]).arg(DirectoryText(m_qBackPaths[i]));
    return q;
}

QStringList CRemoteBrowser::GetForwardHistory() const
{
    QStringList q;
    // The last entry is the one that Forward opens next.
    for (int i = 0; i < m_qForwardPaths.size(); ++i)
        q << QString("%1:%2").arg(m_qForwardServerIds[i]).arg(DirectoryText(m_qForwardPaths[i]));
    return q;
}

bool CRemoteBrowser::IsConnected() const
{
    return m_pConnection && m_pConnection->isConnected();
}

bool CRemoteBrowser::IsDirectoryEntry(const QListWidgetItem* pItem)
{
    // The bold font that UpdateList gives to folders is the sole mark of a folder in the list. A
    // change to the fonts there changes what gets opened, selected and deleted. A null item counts
    // as no folder.
    return pItem && pItem->font().weight() > QFont::Medium;
}

void CRemoteBrowser::Push(const QStringList& qPath, qint64 nServerId)
{
    // Paths and computer ids must grow and shrink together, since one index is used for both
    // lists.
    m_qBackPaths << qPath;
    m_qBackServerIds << nServerId;
}

void CRemoteBrowser::ClearForward()
{
    m_qForwardPaths.clear();
    m_qForwardServerIds.clear();
}

void CRemoteBrowser::UpdateList()
{
    // Clearing deletes the items, so callers must have copied what they need from them. It also
    // happens without a connection, which leaves an empty list and disabled buttons instead of a
    // listing that no longer holds.
    m_pUi->m_pList->clear();
    const bool bConnected = IsConnected();
    // The last back entry is the current location, so going back needs at least two.
    m_pUi->m_pBackB->setEnabled(m_qBackPaths.size() > 1);
    m_pUi->m_pForwardB->setEnabled(!m_qForwardPaths.isEmpty());
    // At the root the components are empty and there is nowhere further up.
    m_pUi->m_pUpB->setEnabled(!m_qBackPaths.isEmpty() && !CurrentComponents().isEmpty());
    m_pUi->m_pRefreshB->setEnabled(bConnected);
    m_pUi->m_pNewB->setEnabled(bConnected);
    if (!bConnected)
        return;

    const QString sDirectory = GetCurrentPath();
    m_pUi->m_pPathE->setText(sDirectory);
    const CDataPack qListing = m_pConnection->listDirectory(sDirectory);

    QListWidget* pList = m_pUi->m_pList;
    // Sorting is off while items go in, so that they keep the order in which they are added:
    // folders first, then files, both already sorted.
    pList->setSortingEnabled(false);
    const QFileIconProvider qIcons;
    const QIcon qFolderIcon = qIcons.icon(QFileIconProvider::Folder);
    QFont qBold = pList->font();
    qBold.setWeight(QFont::Bold);
    for (const QString& sName : RemoteBrowserSortedNames(qListing.GetStringList("DirectoryList", QStringList()))) {
        if (!RemoteBrowserIsListed(sName))
            continue;
        auto* pItem = new QListWidgetItem(qFolderIcon, sName, pList);
        pItem->setFont(qBold);
    }
    const QIcon qPlainFileIcon = qIcons.icon(QFileIconProvider::File);
    for (const QString& sName : RemoteBrowserSortedNames(qListing.GetStringList("FileList", QStringList()))) {
        if (!RemoteBrowserIsListed(sName))
            continue;
        // The file is not on this computer, so its bare name is all the icon provider has to go
        // by; the plain file icon covers a null result.
        const QIcon qIcon = qIcons.icon(QFileInfo(sName));
        new QListWidgetItem(qIcon.isNull() ? qPlainFileIcon : qIcon, sName, pList);
    }
    pList->setSortingEnabled(true);
}

void CRemoteBrowser::SwitchComputer(QTreeWidgetItem* pItem)
{
    // The position links the tree item to its id in the parallel list. An item that is not in the
    // list is ignored.
    const int nPosition = m_qLocationItems.indexOf(pItem);
    if (nPosition < 0)
        return;
    const qint64 nId = m_qLocationIds.value(nPosition, -1);
    if (nId == -1)
        return;
    // Choosing the computer already shown would add the same place to the history and drop the
    // forward entries.
    if (!m_qBackPaths.isEmpty() && CurrentServerId() == nId)
        return;
    // The connect comes before the history is touched, so a failure leaves both histories as they
    // were.
    if (!m_pConnection || !m_pConnection->connectToServer(nId))
        return;
    // A computer visited before opens at its most recent folder.
    QStringList qPath;
    // With back ids 1, 2, 1 and computer 2 chosen, the index is 1 and the folder of that entry
    // opens again. Without an earlier visit the path stays empty, which is the root.
    const int nLast = m_qBackServerIds.lastIndexOf(nId);
    if (nLast >= 0)
        qPath = m_qBackPaths[nLast];
    Push(qPath, nId);
    ClearForward();
    UpdateList();
}

void CRemoteBrowser::ChangePath()
{
    if (!IsConnected())
        return;
    const QString sTyped = m_pUi->m_pPathE->text().trimmed();
    // Empty parts are dropped, so "//home//me" and "/home/me/" both become home, me and compare
    // equal to the current folder. An unchanged path then adds no history entry.
    QStringList qComponents = sTyped.split('/', Qt::SkipEmptyParts);
    if (DirectoryText(qComponents) == GetCurrentPath())
        return;
    // The path is checked as it will be opened: from the root, so that a
    // relative text cannot pass the check at one place and open another.
    const QString sChecked = "/" + qComponents.join('/');
    const CDataPack qPathInfo = m_pConnection->pathInfo(sChecked);
    // A lost connection also yields no "IsExist", so the message is shown only while the computer
    // can still answer.
    if (!qPathInfo.GetBool("IsExist", false)) {
        if (IsConnected())
            UserPrompt()->Critical("Invalid Path", "The entered path is not valid");
        return;
    }
    if (qPathInfo.GetBool("IsFile", false)) {
        // A typed file opens its folder: "/home/me/a.dat" puts a.dat into the name field, and
        // takeLast leaves home, me as the folder to push.
        m_pUi->m_pFileNameE->setText(qComponents.takeLast());
    } else {
        m_pUi->m_pFileNameE->clear();
    }
    Push(qComponents, CurrentServerId());
    ClearForward();
    UpdateList();
}

// ---------------------------------------------------------------- selecting

void CRemoteBrowser::NameFromSelection()
{
    QStringList qNames;
    for (const QListWidgetItem* pItem : m_pUi->m_pList->selectedItems()) {
        // Only entries that fit the mode count: folders when choosing a directory, files
        // otherwise.
        if (IsDirectoryEntry(pItem) == m_bDirectoryMode)
            qNames << pItem->text();
    }
    QString sText;
    if (qNames.size() == 1) {
        sText = qNames.first();
    } else if (qNames.size() > 1) {
        // Several names are shown quoted and separated by blanks, as in "a.dat" "b c.dat".
        QStringList qQuoted;
        for (const QString& sName : qNames)
            qQuoted << "\"" + sName + "\"";
        sText = qQuoted.join(' ');
    }
    // The selection also becomes empty when the list is cleared or only unfitting entries are
    // picked; the name already in the field then stays.
    if (sText.isEmpty())
        return;
    m_pUi->m_pFileNameE->setText(sText);
    // The names are kept beside the text made from them, so NamesToSelect can recognise an
    // unedited text and use the names themselves.
    m_qNamesFromSelection = qNames;
    m_sTextFromSelection = sText;
}

QStringList CRemoteBrowser::NamesToSelect() const
{
    const QString sText = m_pUi->m_pFileNameE->text();
    // The whole text is one name, blanks included. An empty field gives one empty name, which
    // Select turns into the current folder itself; that is how a directory chooser picks the
    // folder it shows.
    if (!m_bMultiSelection)
        return {sText};
    // Names the selection filled in are taken whole: a name may hold blanks
    // and quotation marks that the typed form below would split or strip.
    if (!m_sTextFromSelection.isEmpty() && sText == m_sTextFromSelection)
        return m_qNamesFromSelection;
    // Quotation marks are removed and blanks separate, so a typed "a.dat" b.dat gives two names.
    // An empty field gives none, and Select stops there.
    QString sTyped = sText.trimmed();
    sTyped.remove('"');
    return sTyped.split(' ', Qt::SkipEmptyParts);
}

void CRemoteBrowser::Select()
{
    const QString sDirectory = GetCurrentPath();
    // Filled before the checks run, so it may hold paths after a refused selection. RunChooser
    // reads it only when the dialog was accepted.
    m_qSelectedPaths.clear();
    for (const QString& sName : NamesToSelect())
        m_qSelectedPaths << sDirectory + sName;
    if (m_qSelectedPaths.isEmpty())
        return;
    if ((m_bConfirmOverwrite || m_bMustExist) && !IsConnected()) {
        // Without an answer from the computer nothing can be confirmed.
        UserPrompt()->Critical("Connection Failed", "The connection to the remote computer is lost.");
        return;
    }
    if (m_bConfirmOverwrite) {
        for (const QString& sPath : m_qSelectedPaths) {
            const CDataPack qPathInfo = m_pConnection->pathInfo(sPath);
            // Asked after each answer, because an answer without "IsExist" from a lost connection
            // would look like a free name and skip the question.
            if (!IsConnected())
                return;
            if (qPathInfo.GetBool("IsDirectory", false))
                return;
            if (qPathInfo.GetBool("IsExist", false)
                && !UserPrompt()->Question("Overwrite File",
                                           QString("'%1' already exists. Would you like to replace it?").arg(sPath)))
                return;
        }
    }
    if (m_bMustExist) {
        for (const QString& sPath : m_qSelectedPaths) {
            const CDataPack qPathInfo = m_pConnection->pathInfo(sPath);
            if (!IsConnected())
                return;
            if (!qPathInfo.GetBool("IsExist", false)) {
                UserPrompt()->Critical("Invalid Path", QString("'%1' could not be found.").arg(sPath));
                return;
            }
            // The kind must fit the mode: a file is refused when a directory is wanted, and a
            // directory when a file is. The dialog simply stays open.
            if (m_bDirectoryMode ? qPathInfo.GetBool("IsFile", false) : qPathInfo.GetBool("IsDirectory", false))
                return;
        }
    }
    accept();
}

// ---------------------------------------------------------------- actions

void CRemoteBrowser::Act(const std::function<void()>& fAction)
{
    // Remote calls wait in a local event loop, where further clicks can arrive. Turning them away
    // keeps the history and the list from changing under an action that is still running. It also
    // means that the actions can use m_pConnection without testing it.
    if (m_nBusy || !m_pConnection)
        return;
    CBusy qBusy(m_nBusy);
    fAction();
}

void CRemoteBrowser::OpenEntry(QListWidgetItem* pItem)
{
    if (!pItem)
        return;
    if (!IsDirectoryEntry(pItem)) {
        if (m_bDirectoryMode)
            return;
        // The name field is filled from the selection first, since Select reads the field and not
        // the item.
        NameFromSelection();
        Select();
        return;
    }
    QStringList qPath = CurrentComponents();
    // The text is copied before UpdateList deletes the item.
    qPath << pItem->text();
    Push(qPath, CurrentServerId());
    ClearForward();
    // A name left over from the previous folder would otherwise be joined to the new one.
    m_pUi->m_pFileNameE->clear();
    UpdateList();
}

void CRemoteBrowser::Back()
{
    if (m_qBackPaths.size() <= 1)
        return;
    // The current place moves from the back lists to the forward lists. With back A, B and an
    // empty forward list, this leaves back A and forward B.
    const qint64 nLeft = m_qBackServerIds.takeLast();
    m_qForwardPaths << m_qBackPaths.takeLast();
    m_qForwardServerIds << nLeft;
    // There is one connection for all computers, so it is redirected only when the step leads to
    // another one.
    if (CurrentServerId() != nLeft)
        m_pConnection->connectToServer(CurrentServerId());
    UpdateList();
}

void CRemoteBrowser::Forward()
{
    if (m_qForwardPaths.isEmpty())
        return;
    const qint64 nBefore = CurrentServerId();
    // The two arguments may be evaluated in either order; they come from different lists, so the
    // pair still matches.
    Push(m_qForwardPaths.takeLast(), m_qForwardServerIds.takeLast());
    if (CurrentServerId() != nBefore)
        m_pConnection->connectToServer(CurrentServerId());
    UpdateList();
}

void CRemoteBrowser::Up()
{
    if (m_qBackPaths.isEmpty() || CurrentComponents().isEmpty())
        return;
    QStringList qPath = CurrentComponents();
    qPath.removeLast();
    // The parent is pushed as a new place and the child stays in the history, so Back returns to
    // it.
    Push(qPath, CurrentServerId());
    ClearForward();
    UpdateList();
}

void CRemoteBrowser::Refresh()
{
    // A link that dropped since the last listing is set up again first. If that fails, the old
    // listing stays on screen.
    if (!m_qBackPaths.isEmpty() && CurrentServerId() != -1 && !IsConnected())
        m_pConnection->connectToServer(CurrentServerId());
    if (IsConnected())
        UpdateList();
}

void CRemoteBrowser::NewDirectory()
{
    QString sName;
    if (!UserPrompt()->GetText("New Directory", "Directory Name", sName, false) || sName.isEmpty())
        return;
    const QString sPath = GetCurrentPath() + sName;
    // With true the levels are made one by one, so a name such as a/b can create both folders.
    const bool bCreated = m_pConnection->createDirectory(sPath, true);
    if (!bCreated && IsConnected())
        UserPrompt()->Critical("New Directory", QString("'%1' could not be created.").arg(sPath));
    // Listed either way: a refusal part way down a nested name may have
    // made some levels.
    UpdateList();
}

void CRemoteBrowser::DeleteSelected()
{
    const QList<QListWidgetItem*> qSelected = m_pUi->m_pList->selectedItems();
    if (qSelected.isEmpty())
        return;
    if (!UserPrompt()->Question("Delete", "Would you like to delete the selected items?"))
        return;
    // The entries go with the list below; take what is needed first.
    QList<QPair<QString, bool>> qEntries;
    for (const QListWidgetItem* pItem : qSelected)
        qEntries << qMakePair(GetCurrentPath() + pItem->text(), IsDirectoryEntry(pItem));
    for (const auto& qEntry : qEntries) {
        // Folders and files need different calls; the flag was taken from the item's font while
        // the item still existed.
        if (qEntry.second)
            m_pConnection->removeDirectory(qEntry.first);
        else
            m_pConnection->removeFile(qEntry.first);
    }
    // The new listing shows what is really left, whatever the single removals achieved.
    UpdateList();
}

// ---------------------------------------------------------------- slots

void CRemoteBrowser::on_m_pPathE_returnPressed() { Act([this] { ChangePath(); }); }
// setupUi connects these slots by their names, on_<object>_<signal>. Renaming a widget or a slot
// breaks the link without a compile error.
void CRemoteBrowser::on_m_pChangePathB_clicked() { Act([this] { ChangePath(); }); }
void CRemoteBrowser::on_m_pList_itemActivated(QListWidgetItem* pItem) { Act([this, pItem] { OpenEntry(pItem); }); }
void CRemoteBrowser::on_m_pSelectB_clicked() { Act([this] { Select(); }); }
// Cancel does not go through Act, so it is not turned away while an action is running.
void CRemoteBrowser::on_m_pCancelB_clicked() { reject(); }

void CRemoteBrowser::on_m_pLocationTree_itemClicked(QTreeWidgetItem* pItem, int nColumn)
{
    Q_UNUSED(nColumn);
    Act([this, pItem] { SwitchComputer(pItem); });
}

void CRemoteBrowser::on_m_pList_itemClicked(QListWidgetItem* pItem) { Q_UNUSED(pItem); }
// This makes no remote call, so it needs no Act, and it must also work while UpdateList runs under
// the busy counter.
void CRemoteBrowser::on_m_pList_itemSelectionChanged() { NameFromSelection(); }
void CRemoteBrowser::on_m_pBackB_clicked() { Act([this] { Back(); }); }
void CRemoteBrowser::on_m_pForwardB_clicked() { Act([this] { Forward(); }); }
void CRemoteBrowser::on_m_pUpB_clicked() { Act([this] { Up(); }); }
void CRemoteBrowser::on_m_pRefreshB_clicked() { Act([this] { Refresh(); }); }
void CRemoteBrowser::on_m_pNewB_clicked() { Act([this] { NewDirectory(); }); }
void CRemoteBrowser::on_m_pDeleteB_clicked() { Act([this] { DeleteSelected(); }); }
void CRemoteBrowser::on_m_pFileTypeCB_currentIndexChanged(int nIndex) { Q_UNUSED(nIndex); }

// ---------------------------------------------------------------- choosers

bool CRemoteBrowser::Initialise()
{
    // Held for the whole setup, because connecting lets events in and a click on the tree would
    // start a second switch. SwitchComputer and ChangePath are called directly below, as Act would
    // turn them away now.
    CBusy qBusy(m_nBusy);
    m_pConnection = std::make_unique<CBotanConnection>();
    const CPreferences& qPreferences = CPreferences::Instance();
    const QVector<qint64> qIds = qPreferences.GetPackKeyIds("Remote");

    m_pUi->m_pLocationTree->clear();
    // Clearing the tree deletes its items, so the pointers to them must go too. Items and ids are
    // refilled in step.
    m_qLocationItems.clear();
    m_qLocationIds.clear();
    const QIcon qComputerIcon(":/Icons/computer.png");
    for (qint64 nId : qIds) {
        auto* pItem = new QTreeWidgetItem(m_pUi->m_pLocationTree);
        // Enabled without being selectable: the item can be clicked but is never highlighted as a
        // selection.
        pItem->setFlags(Qt::ItemIsEnabled);
        pItem->setText(0, qPreferences.GetString(QString("Remote.%1.Name").arg(nId), QString()));
        pItem->setIcon(0, qComputerIcon);
        m_qLocationItems << pItem;
        m_qLocationIds << nId;
    }
    for (QPushButton* pButton : {m_pUi->m_pBackB, m_pUi->m_pForwardB, m_pUi->m_pUpB, m_pUi->m_pRefreshB,
                                 m_pUi->m_pNewB})
        pButton->setEnabled(false);
    m_pUi->m_pLocationTree->setVisible(m_nServerId == -1);

    // With id -1 the computers are tried in order until one connects; otherwise only the given one
    // is tried. An id that is not in the preferences connects nothing, and the function returns
    // false.
    for (int i = 0; i < m_qLocationIds.size() && !IsConnected(); ++i) {
        if (m_nServerId == -1 || m_qLocationIds[i] == m_nServerId)
            SwitchComputer(m_qLocationItems[i]);
    }
    if (!m_sStartDirectory.isEmpty()) {
        m_pUi->m_pPathE->setText(m_sStartDirectory);
        // An unusable start directory leaves the folder that SwitchComputer opened. A path to a
        // file also puts its name into the name field.
        ChangePath();
    }
    return IsConnected();
}

QStringList CRemoteBrowser::RunChooser(ChooserKind_e eKind, qint64 nServerId, QWidget* pParent,
                                       const QString& sCaption, const QString& sStartDirectory,
                                       const QString& sFilter)
{
    CRemoteBrowser qBrowser(pParent);
    qBrowser.m_nServerId = nServerId;
    qBrowser.setWindowTitle(sCaption);
    qBrowser.m_sStartDirectory = sStartDirectory;
    if (eKind != ChooseDirectory_e)
        qBrowser.SetFilter(sFilter);
    // Saving asks before it replaces a file and accepts a new name; the other kinds need an
    // existing path. So just one of the two checks in Select runs.
    qBrowser.m_bMustExist = eKind != ChooseSaveFile_e;
    qBrowser.m_bConfirmOverwrite = eKind == ChooseSaveFile_e;
    qBrowser.m_bDirectoryMode = eKind == ChooseDirectory_e;
    qBrowser.SetMultiSelection(eKind == ChooseOpenFiles_e);
    if (eKind == ChooseSaveFile_e)
        qBrowser.SetSelectButtonText("Save");
    // The settings above must be in place by now, since Initialise reads the computer id and the
    // start directory. A failed connect and a cancelled dialog both give an empty list.
    if (!qBrowser.Initialise())
        return QStringList();
    if (qBrowser.Run() != QDialog::Accepted)
        return QStringList();
    return qBrowser.m_qSelectedPaths;
}

QString CRemoteBrowser::GetOpenFileName(qint64 nServerId, QWidget* pParent, const QString& sCaption,
                                        const QString& sStartDirectory, const QString& sFilter)
{
    // value(0) turns the empty list of a cancelled dialog into a null string, where indexing would
    // be out of range.
    return RunChooser(ChooseOpenFile_e, nServerId, pParent, sCaption, sStartDirectory, sFilter).value(0);
}

QStringList CRemoteBrowser::GetOpenFileNames(qint64 nServerId, QWidget* pParent, const QString& sCaption,
                                             const QString& sStartDirectory, const QString& sFilter)
{
    return RunChooser(ChooseOpenFiles_e, nServerId, pParent, sCaption, sStartDirectory, sFilter);
}

QString CRemoteBrowser::GetSaveFileName(qint64 nServerId, QWidget* pParent, const QString& sCaption,
                                        const QString& sStartDirectory, const QString& sFilter)
{
    return RunChooser(ChooseSaveFile_e, nServerId, pParent, sCaption, sStartDirectory, sFilter).value(0);
}

QString CRemoteBrowser::GetExistingDirectory(qint64 nServerId, QWidget* pParent, const QString& sCaption,
                                             const QString& sStartDirectory)
{
    // An empty filter is passed just to fill the parameter, as RunChooser does not use it for
    // directories.
    return RunChooser(ChooseDirectory_e, nServerId, pParent, sCaption, sStartDirectory, QString()).value(0);
}

/*
 * Lets the user put together grid, Q and function files, a FieldView restart and a display file,
 * and hands the result back through Choose. The file packs are the real state; the tree rows are
 * rebuilt from them, and each row carries an id that its buttons send to SlotPushButtonClicked.
 * Grid and Q packs are parallel lists, so entry i of both belongs to one set and every change has
 * to keep their lengths equal. The pickers test a file before they store anything, and OK checks
 * the sets as a whole before accepting. File selection and the modal run can both be replaced by
 * hooks shared by all dialogs.
 */
#include "modules/plot3d/plot3ddialog.h"

#include "core/checkeddecode.h"
#include "core/jsonkeys.h"
#include "core/preferences.h"
#include "core/modaldialog.h"
#include "core/userprompt.h"
#include "docks/listdialog.h"
#include "grid/plot3dfileset.h"
#include "modules/plot3d/plot3dfilecheck.h"
#include "simulation/datafileplace.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QTreeWidget>

#include <algorithm>

namespace {

// The function-local static is built on first use, so the hook can be set before any dialog
// exists. While it is empty, ChooseFile asks UserPrompt instead.
CPlot3DDialog::FileChooser& FileChooserHook()
{
    static CPlot3DDialog::FileChooser s_fChooser;
    return s_fChooser;
}

CPlot3DDialog::RunHook& Plot3DDialogRunHook()
{
    static CPlot3DDialog::RunHook s_fHook;
    return s_fHook;
}

// Turns a row id into the key of m_qEdits: (3, 0) becomes "3,0". RebuildRows tells the kinds of
// row apart by the text before the comma, so the kind has to come first.
QString Key(const QPoint& q)
{
    return QString("%1,%2").arg(q.x()).arg(q.y());
}

const char* const s_szInvalidTitle = "Invalid file";
const char* const s_szInvalidText = "The selected file could not be identified";

} // namespace

// Applies to every dialog from the next file selection on; an empty chooser brings back the normal
// prompt.
void CPlot3DDialog::SetFileChooser(const FileChooser& fChooser)
{
    FileChooserHook() = fChooser;
}

void CPlot3DDialog::SetRunHook(const RunHook& fHook)
{
    Plot3DDialogRunHook() = fHook;
}

// The hook receives the dialog itself and its return value stands in for the dialog result, so it
// must return QDialog::Accepted for Choose to take over the data.
int CPlot3DDialog::Run()
{
    return Plot3DDialogRunHook() ? Plot3DDialogRunHook()(*this) : RunModalDialog(*this);
}

// Fills a dialog from the request, runs it and copies its state out while it still exists. On any
// result but Accepted the choice goes back as constructed, without anything the user changed.
SPlot3DDataChoice CPlot3DDialog::Choose(const SPlot3DDataRequest& sRequest)
{
    CPlot3DDialog qDialog;
    // value(0) gives an empty name for an empty list, which SetFileSet treats as no file. Two or
    // more files on either side take the list form.
    if (sRequest.m_qGridFiles.size() < 2 && sRequest.m_qQFiles.size() < 2)
        qDialog.SetFileSet(sRequest.m_qGridFiles.value(0), sRequest.m_qGridFileIndexList, sRequest.m_qQFiles.value(0),
                           sRequest.m_qFunctionFiles, sRequest.m_qFunctionVariableNames, sRequest.m_bReadTransient);
    else
        qDialog.SetFiles(sRequest.m_qGridFiles, sRequest.m_qGridFileIndexList, sRequest.m_qQFiles,
                         sRequest.m_qFunctionFiles, sRequest.m_qFunctionVariableNames, sRequest.m_bReadTransient);
    // This only fills the texts of the two rows. m_sDisplayFile and the restart members stay as
    // they are, so a file applied earlier is not reported as a new choice unless the user picks it
    // again.
    qDialog.ShowAppliedFiles(sRequest.m_sDisplayFile, sRequest.m_sFieldViewRestartFile);
    SPlot3DDataChoice sChoice;
    if (qDialog.Run() != QDialog::Accepted)
        return sChoice;
    sChoice.m_bAccepted = true;
    sChoice.m_qGridFilePacks = qDialog.m_qGridFilePacks;
    sChoice.m_qQFilePacks = qDialog.m_qQFilePacks;
    sChoice.m_qFunctionFilePacks = qDialog.m_qFunctionFilePacks;
    sChoice.m_bReadTransient = qDialog.m_bReadTransient;
    sChoice.m_sDisplayFile = qDialog.m_sDisplayFile;
    sChoice.m_bFieldViewRestartLoaded = qDialog.m_bFieldViewRestartLoaded;
    sChoice.m_sFieldViewRestartFile = qDialog.m_sFieldViewRestartFile;
    sChoice.m_qFieldViewRestart = qDialog.m_qFieldViewRestart;
    sChoice.m_bNoDataRead = qDialog.IsNoDataRead();
    return sChoice;
}

CPlot3DDialog::CPlot3DDialog(QWidget* pParent)
    : QDialog(pParent)
{
    setObjectName("CPlot3DDialog");
    setWindowTitle(tr("Simulation Files"));
    setWindowIcon(QIcon(":/Icons/multiblock.png"));
    resize(566, 471);
    auto* pLayout = new QGridLayout(this);
    pLayout->setObjectName("gridLayout_3");
    m_pTreeWidget = new QTreeWidget(this);
    m_pTreeWidget->setObjectName("m_pTreeWidget");
    m_pTreeWidget->setHeaderLabel(tr("Simulation Files"));
    m_pTreeWidget->header()->setDefaultSectionSize(200);
    m_pTransientCB = new QCheckBox(this);
    m_pTransientCB->setObjectName("m_pTransientCB");
    // Stays hidden until UpdateTransient finds a pack with at least two time codes.
    m_pTransientCB->hide();
    auto* pButtons = new QGridLayout();
    pButtons->setObjectName("gridLayout");
    m_pCancelB = new QPushButton(tr("Cancel"), this);
    m_pCancelB->setObjectName("m_pCancelB");
    m_pOKB = new QPushButton(tr("OK"), this);
    m_pOKB->setObjectName("m_pOKB");
    m_pOKB->setDefault(true);
    pButtons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 0);
    pButtons->addWidget(m_pCancelB, 0, 1);
    pButtons->addWidget(m_pOKB, 0, 2);
    pLayout->addWidget(m_pTreeWidget, 0, 0);
    pLayout->addWidget(m_pTransientCB, 1, 0);
    pLayout->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Fixed), 2, 0);
    pLayout->addLayout(pButtons, 3, 0);
    // Connects on_m_pOKB_clicked and on_m_pCancelB_clicked by object name, so the buttons must
    // already exist as children of the dialog and carry exactly those names. Buttons in the rows
    // are connected one by one in AddRow.
    QMetaObject::connectSlotsByName(this);

    // In a row id, x is the kind (0 grid, 1 Q, 2 function, 3 restart, 4 display file) and y the
    // entry; y = -1 marks a heading, whose button adds or picks a file.
    m_pFilesRow = AddRow(nullptr, QPoint(0, -1), tr("Grid, Solution, and Function Files"), true, false, QString(),
                         {":/Icons/200-add.png"});
    QTreeWidgetItem* pRestart =
        AddRow(nullptr, QPoint(3, -1), tr("FieldView Restart"), true, false, QString(), {":/Icons/Browse.png"});
    AddRow(pRestart, QPoint(3, 0), QString(), false, true, QString(), {});
    QTreeWidgetItem* pDisplay =
        AddRow(nullptr, QPoint(4, -1), tr("Display File"), true, false, QString(), {":/Icons/Browse.png"});
    AddRow(pDisplay, QPoint(4, 0), QString(), false, true, QString(), {});
    // This row has no id and no entry in m_qEdits; its state is read straight from the check box
    // by IsNoDataRead.
    auto* pNoData = new QTreeWidgetItem(m_pTreeWidget);
    m_pNoDataReadCB = new QCheckBox(tr("No Data Read"));
    m_pNoDataReadCB->setToolTip(tr("Apply the FieldView Restart or Display File on top of the simulation's existing "
                                   "data, without re-reading grid/Q files"));
    m_pTreeWidget->setItemWidget(pNoData, 0, m_pNoDataReadCB);
    m_pTreeWidget->expandAll();
    m_pTreeWidget->header()->hide();
}

CPlot3DDialog::~CPlot3DDialog() = default;

// Builds one tree row from a label, an optional read-only edit and icon buttons, where a button's
// position in qButtons is the number its click reports. Reordering the icons therefore changes
// what the clicks do.
QTreeWidgetItem* CPlot3DDialog::AddRow(QTreeWidgetItem* pParent, const QPoint& qId, const QString& sLabel, bool bBold,
                                       bool bEdit, const QString& sText, const QStringList& qButtons)
{
    auto* pItem = pParent ? new QTreeWidgetItem(pParent) : new QTreeWidgetItem(m_pTreeWidget);
    auto* pWidget = new QWidget();
    auto* pLayout = new QHBoxLayout(pWidget);
    pLayout->setContentsMargins(0, 0, 0, 0);
    if (!sLabel.isEmpty()) {
        auto* pLabel = new QLabel(sLabel);
        if (bBold) {
            QFont qFont = pLabel->font();
            qFont.setBold(true);
            pLabel->setFont(qFont);
        }
        pLayout->addWidget(pLabel);
    }
    if (bEdit) {
        auto* pEdit = new QLineEdit(sText);
        pEdit->setReadOnly(true);
        pLayout->addWidget(pEdit, 1);
        // A repeated id replaces the earlier entry. Function rows appear under every grid set with
        // the same id, so the map keeps the edit of the last set only.
        m_qEdits[Key(qId)] = pEdit;
    } else {
        pLayout->addStretch(1);
    }
    for (int n = 0; n < qButtons.size(); ++n) {
        auto* pButton = new QPushButton(QIcon(qButtons[n]), QString());
        pButton->setObjectName(QString("button%1").arg(n));
        // The id and number are captured by value because the click comes long after this call and
        // its loop variable are gone.
        connect(pButton, &QPushButton::clicked, this, [this, qId, n]() { SlotPushButtonClicked(qId, n); });
        pLayout->addWidget(pButton);
    }
    m_pTreeWidget->setItemWidget(pItem, 0, pWidget);
    return pItem;
}

// Gives null for an id without an edit, such as a heading, so callers test the result before using
// it.
QLineEdit* CPlot3DDialog::RowEdit(const QPoint& qId) const
{
    return m_qEdits.value(Key(qId));
}

// Makes the row text from a pack; role 0 also shows how many blocks are selected. Two of five
// blocks with three transient files read as the name, a tab and "(2 / 5 grids, 3 transient
// files)". A pack without a name or marked invalid gives an empty text.
QString CPlot3DDialog::RowText(const CDataPack& qPack, int nRole)
{
    const QString sFile = qPack.GetString("FileName", QString());
    if (sFile.isEmpty() || !qPack.GetBool("IsValid", true))
        return QString();
    const int nDims = qPack.GetIVector3DList("GridDimList", {}).size();
    const QString sCount = nRole == 0 ? QString("%1 / %2 grids").arg(qPack.GetIntVector("FileIndexList", {}).size()).arg(nDims)
                                      : QString("%1 grids").arg(nDims);
    const int nSeries = qPack.GetStringList("TransientFileList", QStringList()).size();
    const QString sSeries = nSeries ? QString(", %1 transient files").arg(nSeries) : QString();
    return QString("%1\t(%2%3)").arg(sFile, sCount, sSeries);
}

// Recreates all rows below the files heading from the packs and renumbers their ids from 1. An id
// is thus good only until the next rebuild, and must be turned into a list position before one is
// started.
void CPlot3DDialog::RebuildRows()
{
    // The edits of the rows about to be deleted leave the map first, so RowEdit cannot return a
    // deleted widget. Restart and display rows are not rebuilt and keep theirs. keys() returns a
    // separate list, so removing inside the loop does not disturb it.
    for (const QString& sKey : m_qEdits.keys())
        if (!sKey.startsWith("3,") && !sKey.startsWith("4,"))
            m_qEdits.remove(sKey);
    qDeleteAll(m_pFilesRow->takeChildren());
    m_qSetIds.clear();
    m_qFunctionIds.clear();
    for (int i = 0; i < m_qGridFilePacks.size(); ++i) {
        const qint64 nSet = m_qSetIds.isEmpty() ? 1 : m_qSetIds.last() + 1;
        m_qSetIds << nSet;
        QTreeWidgetItem* pSet = AddRow(m_pFilesRow, QPoint(0, int(nSet)), tr("Grid:"), false, true,
                                       RowText(m_qGridFilePacks[i], 0), {":/Icons/Delete.png", ":/Icons/Browse.png"});
        AddRow(pSet, QPoint(1, int(nSet)), tr("Q:"), false, true, RowText(m_qQFilePacks.value(i), 1),
               {":/Icons/Delete.png", ":/Icons/Browse.png"});
        QTreeWidgetItem* pFunctions =
            AddRow(pSet, QPoint(2, -1), tr("Function Files"), false, false, QString(), {":/Icons/200-add.png"});
        for (int f = 0; f < m_qFunctionFilePacks.size(); ++f) {
            // Ids are handed out during the first set only, and later sets look them up by
            // position. With two files, set 0 stores 1 and 2; in set 1 nFunction is 3, but
            // value(0) still gives 1. Deleting a function file under one set therefore removes it
            // from all. Without a grid set, function packs have no row.
            const qint64 nFunction = m_qFunctionIds.isEmpty() ? 1 : m_qFunctionIds.last() + 1;
            if (i == 0)
                m_qFunctionIds << nFunction;
            AddRow(pFunctions, QPoint(2, int(m_qFunctionIds.value(f, nFunction))), tr("F:"), false, true,
                   RowText(m_qFunctionFilePacks[f], 2), {":/Icons/Delete.png", ":/Icons/Browse.png"});
        }
    }
    m_pTreeWidget->expandAll();
    UpdateTransient();
}

// Collects the distinct time codes of all usable packs; a pack with fewer than two codes is no
// series. Grid codes 1, 2, 3 and Q codes 2, 3, 4 give a count of 4, not 6. The check mark is left
// alone, so it survives while the box is hidden.
void CPlot3DDialog::UpdateTransient()
{
    QVector<qint64> qCodes;
    for (const QVector<CDataPack>* pPacks : {&m_qGridFilePacks, &m_qQFilePacks, &m_qFunctionFilePacks})
        for (const CDataPack& q : *pPacks) {
            const QVector<qint64> qList = q.GetIntVector("TransientTimeCodeList", {});
            if (!q.GetBool("IsValid", true) || q.GetString("FileName", QString()).isEmpty() || qList.size() < 2)
                continue;
            for (qint64 n : qList)
                if (!qCodes.contains(n))
                    qCodes << n;
        }
    m_pTransientCB->setVisible(!qCodes.isEmpty());
    m_pTransientCB->setText(tr("Read transient data (%1 files)").arg(qCodes.size()));
}

// Stores the outcome of the validity test in the pack, where RowText and UpdateTransient read it.
// They take a missing flag as valid.
CDataPack CPlot3DDialog::GridPack(const QString& sFile) const
{
    CDataPack q = ReadPlot3DFileSetInfo(sFile);
    q.SetBool("IsValid", IsValidGridPack(q), true);
    return q;
}

// Replaces all packs with the given files and rebuilds the rows. Unusable grid and Q files stay in
// the lists, flagged invalid, so positions are kept; unusable function files are dropped.
void CPlot3DDialog::SetFiles(const QStringList& qGridFiles, const QVector<qint64>& qBlocks, const QStringList& qQFiles,
                             const QStringList& qFunctionFiles, const QVector<QStringList>& qNames, bool bReadTransient)
{
    m_qGridFilePacks.clear();
    m_qQFilePacks.clear();
    m_qSetIds.clear();
    for (int i = 0; i < qGridFiles.size(); ++i) {
        CDataPack qGrid = GridPack(qGridFiles[i]);
        // The block selection belongs to the first grid file; further grids keep the index list
        // their own pack came with.
        if (i == 0)
            qGrid.SetIntVector("FileIndexList", qBlocks, {});
        m_qGridFilePacks << qGrid;
        // An empty pack is stored for a set without a Q file, which keeps the Q list as long as
        // the grid list. Q files beyond the last grid file are ignored.
        CDataPack qQ;
        if (i < qQFiles.size() && !qQFiles[i].isEmpty()) {
            qQ = ReadPlot3DFileSetInfo(qQFiles[i]);
            qQ.SetBool("IsValid", IsValidQPack(qQ), true);
        }
        m_qQFilePacks << qQ;
    }
    m_qFunctionIds.clear();
    m_qFunctionFilePacks.clear();
    for (int i = 0; i < qFunctionFiles.size(); ++i) {
        CDataPack qF = ReadPlot3DFileSetInfo(qFunctionFiles[i]);
        if (!IsValidFunctionPack(qF))
            continue;
        // The names are looked up by the input position i, not by the number of packs accepted so
        // far, so a skipped file does not shift the names of those after it. An empty answer drops
        // the file.
        const QStringList qFinal = SetFunctionFileVariableNames(qF.GetString("FileName", QString()), qNames.value(i));
        if (qFinal.isEmpty())
            continue;
        qF.SetStringList("VariableNameList", qFinal, QStringList());
        m_qFunctionFilePacks << qF;
    }
    m_bReadTransient = bReadTransient;
    // The mark is set before RebuildRows, which decides through UpdateTransient whether the box is
    // shown at all.
    m_pTransientCB->setChecked(bReadTransient);
    RebuildRows();
}

void CPlot3DDialog::SetFileSet(const QString& sGridFile, const QVector<qint64>& qBlocks, const QString& sQFile,
                               const QStringList& qFunctionFiles, const QVector<QStringList>& qNames,
                               bool bReadTransient)
{
    // An empty name becomes an empty list; a list holding one empty string would make SetFiles
    // create a grid set without a file.
    SetFiles(sGridFile.isEmpty() ? QStringList() : QStringList{sGridFile}, qBlocks,
             sQFile.isEmpty() ? QStringList() : QStringList{sQFile}, qFunctionFiles, qNames, bReadTransient);
}

// Shows the bare file name and keeps the full path in the tooltip. An empty argument leaves its
// row as it was.
void CPlot3DDialog::ShowAppliedFiles(const QString& sDisplayFile, const QString& sRestartFile)
{
    const QList<QPair<QPoint, QString>> qRows{{QPoint(4, 0), sDisplayFile}, {QPoint(3, 0), sRestartFile}};
    for (const auto& q : qRows)
        if (!q.second.isEmpty() && RowEdit(q.first)) {
            RowEdit(q.first)->setText(QFileInfo(q.second).fileName());
            RowEdit(q.first)->setToolTip(q.second);
        }
}

// Describes all grid files in one pack: the first set's pack, extended by the list of every name
// once there are two or more sets. Without sets it is an empty pack.
CDataPack CPlot3DDialog::GetGridFileInfo() const
{
    CDataPack q = m_qGridFilePacks.value(0);
    if (m_qGridFilePacks.size() >= 2) {
        QStringList qNames;
        for (const CDataPack& p : m_qGridFilePacks)
            qNames << p.GetString("FileName", QString());
        q.SetStringList("FileNameList", qNames, QStringList());
    }
    return q;
}

CDataPack CPlot3DDialog::GetQFileInfo() const
{
    CDataPack q = m_qQFilePacks.value(0);
    if (m_qQFilePacks.size() >= 2) {
        // Sets without a Q file add an empty name, so entry i of the list still belongs to grid i.
        QStringList qNames;
        for (const CDataPack& p : m_qQFilePacks)
            qNames << p.GetString("FileName", QString());
        q.SetStringList("FileNameList", qNames, QStringList());
    }
    return q;
}

bool CPlot3DDialog::IsNoDataRead() const
{
    return m_pNoDataReadCB->isChecked();
}

// Returns an empty string when nothing was chosen, which the callers take as a cancel. The recent
// directory is updated only by a real choice, before the caller has tested the file.
QString CPlot3DDialog::ChooseFile(const QString& sCaption, const QString& sFilter)
{
    const QString sStart = FirstDialogDirectory(CPreferences::Instance().GetString("IO.RecentDirectory", QString()));
    const QString sFile = FileChooserHook() ? FileChooserHook()(sCaption, sStart, sFilter)
                                    : UserPrompt()->GetOpenFileName(sCaption, sStart, sFilter);
    if (!sFile.isEmpty())
        CPreferences::Instance().SetRecentDirectory(QFileInfo(sFile).absolutePath());
    return sFile;
}

// Routes a click by row kind and button number. Headings and the restart and display rows are
// handled first; what remains are entries whose id has to be turned into a list position.
void CPlot3DDialog::SlotPushButtonClicked(QPoint qId, qint64 nButton)
{
    const int nKind = qId.x();
    const int nIndex = qId.y();
    if (nKind == 4) {
        ChooseDisplayFile();
        return;
    }
    if (nKind == 3) {
        ChooseRestart();
        return;
    }
    if (nKind == 2 && nIndex == -1) {
        if (nButton == 0)
            AddOrReplaceFunction(-1);
        return;
    }
    if (nKind == 0 && nIndex == -1) {
        if (nButton == 0)
            AddOrReplaceSet(-1);
        return;
    }
    // A Q row carries the id of its grid set, so kinds 0 and 1 both search m_qSetIds.
    const QVector<qint64>& qIds = nKind == 2 ? m_qFunctionIds : m_qSetIds;
    // The position is taken by value before any branch calls RebuildRows, which clears the list
    // that qIds refers to. An id no longer listed is ignored.
    const int nPosition = qIds.indexOf(nIndex);
    if (nPosition < 0)
        return;
    if (nKind == 0) {
        if (nButton == 0) {
            // Both lists lose the same position; removing from one alone would pair later grids
            // with the wrong Q files.
            m_qGridFilePacks.removeAt(nPosition);
            m_qQFilePacks.removeAt(nPosition);
            RebuildRows();
        } else {
            AddOrReplaceSet(nPosition);
        }
    } else if (nKind == 1) {
        if (nButton == 0) {
            // The Q pack is emptied rather than removed, to hold its place beside the grid. No ids
            // change, so clearing the edit and refreshing the transient box is enough.
            m_qQFilePacks[nPosition] = CDataPack();
            if (QLineEdit* pEdit = RowEdit(qId))
                pEdit->clear();
            UpdateTransient();
        } else {
            ChooseQFile(nPosition);
        }
    } else if (nKind == 2) {
        if (nButton == 0) {
            m_qFunctionFilePacks.removeAt(nPosition);
            RebuildRows();
        } else if (nButton == 1) {
            AddOrReplaceFunction(nPosition);
        }
    }
}

// A negative index appends a set, any other replaces the grid at that position and leaves its Q
// pack in place. Nothing is changed until the file has passed the test and blocks were selected,
// so each early return keeps the old state.
void CPlot3DDialog::AddOrReplaceSet(int nIndex)
{
    const QString sFile = ChooseFile(tr("Select Grid File"), tr("Grid Files (*.x *.xyz *.xyzb);; All Files (*)"));
    if (sFile.isEmpty())
        return;
    CDataPack qGrid = GridPack(sFile);
    if (!IsValidGridPack(qGrid)) {
        UserPrompt()->Critical(tr(s_szInvalidTitle), tr(s_szInvalidText));
        return;
    }
    const QVector<qint64> qBlocks = SelectGridFromFile(sFile);
    if (qBlocks.isEmpty())
        return;
    qGrid.SetIntVector("FileIndexList", qBlocks, {});
    if (nIndex < 0) {
        m_qGridFilePacks << qGrid;
        // A new set starts with an empty Q pack, which keeps the two lists equally long.
        m_qQFilePacks << CDataPack();
    } else {
        m_qGridFilePacks[nIndex] = qGrid;
    }
    RebuildRows();
}

// nIndex is a list position, so the row's edit is found through m_qSetIds. The number of rows
// stays the same, which is why one text is updated instead of rebuilding the tree.
void CPlot3DDialog::ChooseQFile(int nIndex)
{
    const QString sFile = ChooseFile(tr("Select Q File"), tr("Q Files (*.q);; All Files(*)"));
    if (sFile.isEmpty())
        return;
    CDataPack qQ = ReadPlot3DFileSetInfo(sFile);
    if (!IsValidQPack(qQ)) {
        UserPrompt()->Critical(tr(s_szInvalidTitle), tr(s_szInvalidText));
        return;
    }
    m_qQFilePacks[nIndex] = qQ;
    if (QLineEdit* pEdit = RowEdit(QPoint(1, int(m_qSetIds[nIndex]))))
        pEdit->setText(RowText(qQ, 1));
    UpdateTransient();
}

void CPlot3DDialog::AddOrReplaceFunction(int nIndex)
{
    const QString sFile = ChooseFile(tr("Select file"), tr("Function Files (*.f);; All Files(*)"));
    if (sFile.isEmpty())
        return;
    CDataPack qF = ReadPlot3DFileSetInfo(sFile);
    if (!IsValidFunctionPack(qF)) {
        UserPrompt()->Critical(tr(s_szInvalidTitle), tr(s_szInvalidText));
        return;
    }
    // When adding, files are compared by the name recorded in their packs, not by the path picked
    // in the file selection.
    if (nIndex < 0)
        for (const CDataPack& q : m_qFunctionFilePacks)
            if (q.GetString("FileName", QString()) == qF.GetString("FileName", QString())) {
                UserPrompt()->Critical(tr("Function Exists"), tr("The selected function file was already selected"));
                return;
            }
    // The empty list passes no names in advance. An empty result ends the call before the packs
    // are touched.
    const QStringList qNames = SetFunctionFileVariableNames(qF.GetString("FileName", QString()), QStringList());
    if (qNames.isEmpty())
        return;
    qF.SetStringList("VariableNameList", qNames, QStringList());
    if (nIndex < 0)
        m_qFunctionFilePacks << qF;
    else
        m_qFunctionFilePacks[nIndex] = qF;
    RebuildRows();
}

// Reads a restart set and, if the dialog has no usable grid yet, also takes over the grid and
// solution files the set names.
void CPlot3DDialog::ChooseRestart()
{
    const QString sFile =
        ChooseFile(tr("Select FieldView Restart File"), tr("FieldView Restart (*.dat);;All Files (*)"));
    if (sFile.isEmpty())
        return;
    if (!CFieldViewRestartImporter::IsRestartDataFile(sFile)) {
        UserPrompt()->Warning(tr("FieldView Import"),
                              tr("This file is not a valid FieldView restart .dat file:\n%1").arg(sFile));
        return;
    }
    // Reading into a local importer keeps a restart loaded earlier intact when this one fails.
    CFieldViewRestartImporter qImporter;
    if (!qImporter.ReadRestartSet(sFile)) {
        UserPrompt()->Warning(tr("FieldView Import"), qImporter.GetLastError());
        return;
    }
    // Has to follow ReadRestartSet, since the seeds and the grid file used to place them come from
    // the set.
    qImporter.ResolveSeedCoordinates();
    // Only the first set is looked at: it must be valid and have a file name. If so, or with No
    // Data Read checked, the restart adds no files.
    const bool bHaveGrid = !m_qGridFilePacks.isEmpty() && IsValidGridPack(m_qGridFilePacks[0]) &&
                           !m_qGridFilePacks[0].GetString("FileName", QString()).isEmpty();
    if (!bHaveGrid && !IsNoDataRead()) {
        // The longer list decides the number of sets, and a missing or nonexistent file leaves an
        // empty pack on its side. One grid and three solutions give three sets, the last two
        // without a grid.
        const int n = std::max(qImporter.m_qGridFiles.size(), qImporter.m_qSolutionFiles.size());
        for (int i = 0; i < n; ++i) {
            CDataPack qGrid;
            const QString sGrid = qImporter.m_qGridFiles.value(i);
            if (!sGrid.isEmpty() && QFileInfo::exists(sGrid)) {
                qGrid = GridPack(sGrid);
                if (IsValidGridPack(qGrid)) {
                    QVector<qint64> qAll;
                    // Selects every block by its 0-based index, so a grid of three blocks gets 0,
                    // 1, 2.
                    for (int b = 0; b < qGrid.GetIVector3DList("GridDimList", {}).size(); ++b)
                        qAll << b;
                    qGrid.SetIntVector("FileIndexList", qAll, {});
                }
            }
            CDataPack qQ;
            const QString sQ = qImporter.m_qSolutionFiles.value(i);
            if (!sQ.isEmpty() && QFileInfo::exists(sQ)) {
                qQ = ReadPlot3DFileSetInfo(sQ);
                qQ.SetBool("IsValid", IsValidQPack(qQ), true);
            }
            m_qGridFilePacks << qGrid;
            m_qQFilePacks << qQ;
        }
    }
    m_qFieldViewRestart = qImporter;
    m_bFieldViewRestartLoaded = true;
    m_sFieldViewRestartFile = sFile;
    if (QLineEdit* pEdit = RowEdit(QPoint(3, 0)))
        pEdit->setText(QFileInfo(sFile).fileName());
    RebuildRows();
}

// Takes the data files named by a JSON display file into the dialog. Each test returns before any
// member is changed, so a rejected file leaves the former choice standing.
void CPlot3DDialog::ChooseDisplayFile()
{
    const QString sFile = ChooseFile(tr("Select Display File"), tr("Display Files (*.disp);;All Files (*)"));
    if (sFile.isEmpty())
        return;
    const QString sTitle = tr("Display File");
    QFile qFile(sFile);
    if (!qFile.open(QIODevice::ReadOnly)) {
        UserPrompt()->Warning(sTitle, tr("Could not open:\n%1").arg(sFile));
        return;
    }
    const QByteArray qContent = qFile.readAll().trimmed();
    if (!qContent.startsWith('{')) {
        UserPrompt()->Warning(sTitle, tr("%1 is no JSON display file: only JSON .disp files are supported here.")
                                          .arg(QDir::toNativeSeparators(sFile)));
        return;
    }
    const QJsonDocument qDocument = ParseJsonOfUniqueKeys(qContent);
    if (!qDocument.isObject()) {
        UserPrompt()->Warning(sTitle, tr("Invalid display file format:\n%1").arg(QDir::toNativeSeparators(sFile)));
        return;
    }
    // The keys below, such as "dataFiles.gridFiles", are single names containing a dot, not nested
    // objects. A missing or mistyped entry turns into an empty value, so a document without
    // settings ends at the grid file warning further down.
    const QJsonObject qSettings = qDocument.object().value("userCustomSettings").toObject();
    auto Strings = [&](const char* szKey) {
        QStringList q;
        for (const QJsonValue& v : qSettings.value(szKey).toArray())
            q << v.toString();
        return q;
    };
    QStringList qGrids = Strings("dataFiles.gridFiles");
    QStringList qQs = Strings("dataFiles.qFiles");
    QStringList qFunctions = Strings("dataFiles.functionFiles");
    // The single-file keys count only when the list form gave nothing, so a file present under
    // both is not added twice.
    if (qGrids.isEmpty() && !qSettings.value("dataFiles.gridFile").toString().isEmpty())
        qGrids << qSettings.value("dataFiles.gridFile").toString();
    if (qQs.isEmpty() && !qSettings.value("dataFiles.qFile").toString().isEmpty())
        qQs << qSettings.value("dataFiles.qFile").toString();
    // Data files that moved with the display file are taken from beside it.
    const QStringList qBeside{QFileInfo(sFile).absolutePath()};
    // Looping over pointers to the lists lets the paths be replaced in place, before the existence
    // test below uses them.
    for (QStringList* pList : {&qGrids, &qQs, &qFunctions})
        for (QString& sPath : *pList)
            sPath = DataFilePlace::Locate(sPath, qBeside);
    // The first grid file must exist even when No Data Read is checked; later grid files are not
    // tested here.
    if (qGrids.isEmpty() || !QFileInfo::exists(qGrids.first())) {
        const QString sGrid = qGrids.isEmpty() ? tr("it names none") : tr("%1 was not found").arg(qGrids.first());
        UserPrompt()->Warning(sTitle, tr("Display file %1 does not reference an accessible grid file: %2.")
                                          .arg(QDir::toNativeSeparators(sFile), sGrid));
        return;
    }
    QVector<qint64> qBlocks;
    for (const QJsonValue& v : qSettings.value("dataFiles.gridFileIndexList").toArray())
        qBlocks << ReadJsonIndex(v);
    // Without a stored selection, all blocks of the first grid are taken.
    if (qBlocks.isEmpty())
        for (int b = 0; b < ReadPlot3DFileSetInfo(qGrids.first()).GetIVector3DList("GridDimList", {}).size(); ++b)
            qBlocks << b;
    // With No Data Read checked, the sets already in the dialog stay and only the display file is
    // recorded. Otherwise they are all replaced, and transient reading is switched off.
    if (!IsNoDataRead())
        SetFiles(qGrids, qBlocks, qQs, qFunctions, {}, false);
    m_sDisplayFile = sFile;
    if (QLineEdit* pEdit = RowEdit(QPoint(4, 0))) {
        pEdit->setText(QFileInfo(sFile).fileName());
        pEdit->setToolTip(sFile);
    }
}

void CPlot3DDialog::on_m_pOKB_clicked()
{
    // With No Data Read checked and a restart or display file picked, there are no file sets to
    // check. The check box alone is not enough: without either file the normal check still runs.
    if (IsNoDataRead() && (m_bFieldViewRestartLoaded || !m_sDisplayFile.isEmpty())) {
        accept();
        return;
    }
    const SPlot3DCheckFailure sFailure = CheckPlot3DFileSets(m_qGridFilePacks, m_qQFilePacks);
    if (!sFailure.m_sTitle.isEmpty()) {
        UserPrompt()->Critical(sFailure.m_sTitle, sFailure.m_sText);
        return;
    }
    // A check mark left over from a removed series does not count while the box is hidden.
    // isHidden reflects the box's own state, whereas isVisible would also be false whenever the
    // dialog itself is not on screen, as a run hook may leave it.
    m_bReadTransient = !m_pTransientCB->isHidden() && m_pTransientCB->isChecked();
    accept();
}

// After a reject, Choose copies nothing, so changes made to the packs are lost with the dialog.
void CPlot3DDialog::on_m_pCancelB_clicked()
{
    reject();
}

#pragma once
// A modal dialog for picking files, a file name to save under, or a folder on
// a remote computer of the preferences. Everything it shows and checks comes
// over its own SSH connection; it never looks at the local file system. The
// static choosers are the way in: each builds a browser, opens its
// connection, runs it and returns the chosen remote paths.

#include <QDialog>
#include <QList>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

class IRemoteConnection;
class QListWidgetItem;
class QTreeWidgetItem;

namespace Ui {
class CRemoteBrowser;
}

class CRemoteBrowser : public QDialog
{
    Q_OBJECT
public:
    explicit CRemoteBrowser(QWidget* pParent = nullptr);
    ~CRemoteBrowser() override;

    // The choosers. nServerId -1 offers every computer of the preferences;
    // another id binds the browser to that computer. The results are
    // absolute remote paths; empty when nothing connects or the user cancels.
    static QString GetOpenFileName(qint64 nServerId, QWidget* pParent, const QString& sCaption,
                                   const QString& sStartDirectory, const QString& sFilter);
    static QStringList GetOpenFileNames(qint64 nServerId, QWidget* pParent, const QString& sCaption,
                                        const QString& sStartDirectory, const QString& sFilter);
    static QString GetSaveFileName(qint64 nServerId, QWidget* pParent, const QString& sCaption,
                                   const QString& sStartDirectory, const QString& sFilter);
    static QString GetExistingDirectory(qint64 nServerId, QWidget* pParent, const QString& sCaption,
                                        const QString& sStartDirectory);

    void SetMultiSelection(bool bMultiSelection);
    void SetSelectButtonText(const QString& sText);
    // Accepted for the choosers' sake; the list is never filtered.
    void SetFilter(const QString& sFilter);
    void SetFilters(const QStringList& qFilters);

    // Creates the connection, fills the computer list and connects to the
    // first computer that accepts (only the bound one when a server id is
    // set), then opens the start directory. True when connected.
    bool Initialise();

    // The current directory as "/a/b/" ("/" at the root).
    QString GetCurrentPath() const;
    // Lists the current directory (directories first, hidden names left out).
    void UpdateList();

    // The paths made by the last Select; the result once accepted.
    QStringList GetSelectedPaths() const { return m_qSelectedPaths; }
    // The history, oldest first, as "<computer id>:<directory text>"; the
    // last back entry is the current location, the last forward entry the
    // next one forward.
    QStringList GetBackHistory() const;
    QStringList GetForwardHistory() const;

    // Runs the dialog modally and returns QDialog::Accepted or Rejected.
    // Tests install a hook that plays the user instead of the prompt layer.
    int Run();
    using RunHook = std::function<int(CRemoteBrowser&)>;
    static void SetRunHook(const RunHook& fHook);

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private slots:
    void on_m_pPathE_returnPressed();
    void on_m_pList_itemActivated(QListWidgetItem* pItem);
    void on_m_pSelectB_clicked();
    void on_m_pCancelB_clicked();
    void on_m_pLocationTree_itemClicked(QTreeWidgetItem* pItem, int nColumn);
    void on_m_pList_itemClicked(QListWidgetItem* pItem);
    void on_m_pList_itemSelectionChanged();
    void on_m_pBackB_clicked();
    void on_m_pForwardB_clicked();
    void on_m_pUpB_clicked();
    void on_m_pRefreshB_clicked();
    void on_m_pNewB_clicked();
    void on_m_pDeleteB_clicked();
    void on_m_pFileTypeCB_currentIndexChanged(int nIndex);
    void on_m_pChangePathB_clicked();

private:
    class CBusy;
    enum ChooserKind_e { ChooseOpenFile_e, ChooseOpenFiles_e, ChooseSaveFile_e, ChooseDirectory_e };

    static QStringList RunChooser(ChooserKind_e eKind, qint64 nServerId, QWidget* pParent, const QString& sCaption,
                                  const QString& sStartDirectory, const QString& sFilter);

    bool IsConnected() const;
    QStringList CurrentComponents() const;
    qint64 CurrentServerId() const;
    static QString DirectoryText(const QStringList& qComponents);
    static bool IsDirectoryEntry(const QListWidgetItem* pItem);
    void Push(const QStringList& qPath, qint64 nServerId);
    void ClearForward();
    void SwitchComputer(QTreeWidgetItem* pItem);
    void ChangePath();
    void NameFromSelection();
    void Select();
    QStringList NamesToSelect() const;
    // Runs a user action unless a remote call is still waiting.
    void Act(const std::function<void()>& fAction);
    void OpenEntry(QListWidgetItem* pItem);
    void Back();
    void Forward();
    void Up();
    void Refresh();
    void NewDirectory();
    void DeleteSelected();

    Ui::CRemoteBrowser* m_pUi = nullptr;
    std::unique_ptr<IRemoteConnection> m_pConnection;
    QList<QTreeWidgetItem*> m_qLocationItems;
    QVector<qint64> m_qLocationIds;
    QList<QStringList> m_qBackPaths;
    QVector<qint64> m_qBackServerIds;
    QList<QStringList> m_qForwardPaths;
    QVector<qint64> m_qForwardServerIds;
    qint64 m_nServerId = -1;
    QString m_sStartDirectory;
    QStringList m_qFilters;
    bool m_bMultiSelection = false;
    bool m_bMustExist = true;
    bool m_bConfirmOverwrite = false;
    bool m_bDirectoryMode = false;
    QStringList m_qSelectedPaths;

    // The names the selection last put into the name field, and that text:
    // while the field still holds it, Select takes these names as they are.
    QStringList m_qNamesFromSelection;
    QString m_sTextFromSelection;
    // Above 0 while a remote call waits; user actions arriving meanwhile are
    // ignored, so that the one connection never gets a second call.
    int m_nBusy = 0;
};

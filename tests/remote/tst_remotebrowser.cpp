// The remote file browser and its choosers against two real OpenSSH servers
// that stand for two remote computers of the preferences, both serving a
// fixture tree built here. The user is played by a run hook that works the
// browser's widgets; every message and question is answered by the scripted
// prompt.
#include "core/preferences.h"
#include "remote/remotebrowser.h"
#include "remote/sshtypes.h"
#include "support/memorycredentialstore.h"
#include "support/scriptedprompt.h"
#include "support/testenv.h"
#include "support/testsshcomputers.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QtTest>

#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Set in main before the first test runs. It points at an object on main's stack, so it stays
// valid for the whole run.
STestSshComputers* g_pComputers = nullptr;
QString g_sParent; // directory text of the folder that holds the fixture tree
QString g_sTree;   // directory text of the fixture tree

// Names are written as UTF-8 bytes, whatever the test's locale.
bool MakeFile(const QString& sPath)
{
    const int n = ::open(sPath.toUtf8().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (n < 0)
        return false;
    // A short write counts as a failure, and the descriptor is closed either way.
    const bool bOk = ::write(n, "x\n", 2) == 2;
    ::close(n);
    return bOk;
}

bool MakeFolder(const QString& sPath)
{
    // mkdir fails when the folder already exists or its parent is missing, so a true result means
    // that the folder is new.
    return ::mkdir(sPath.toUtf8().constData(), 0755) == 0;
}

bool OnDisk(const QString& sPath)
{
    // lstat does not follow links, so a link whose target is gone would still count as present.
    struct stat qStat;
    return ::lstat(sPath.toUtf8().constData(), &qStat) == 0;
}

// Directories first, then files, each in UTF-16 code-unit order; hidden
// names never show. Folders carry a trailing "/" here.
const QStringList g_qTreeEntries{"Beta/", "alpha/", "nested/", "with blank/", QString::fromUtf8("ñandú/"),
                                 "-x", "Zeta.txt", "apple.txt", "my case.cgns", "quote\"d.dat",
                                 QString::fromUtf8("Ölfeld.dat")};

bool MakeTree(const QString& sRoot)
{
    // The root must not exist yet. After the first failure the && chain creates nothing further
    // and the result stays false.
    bool bOk = MakeFolder(sRoot);
    // A parent has to come before its child, as "nested" does before "nested/deep". ".config" and
    // ".hidden" are there to be left out of the listings.
    for (const char* sz : {"Beta", "alpha", "nested", "nested/deep", "with blank", "ñandú", ".config"})
        bOk = bOk && MakeFolder(sRoot + "/" + QString::fromUtf8(sz));
    for (const char* sz : {"-x", "Zeta.txt", "apple.txt", "my case.cgns", "quote\"d.dat", "Ölfeld.dat",
                           ".hidden", "alpha/inner.txt", ".config/settings"})
        bOk = bOk && MakeFile(sRoot + "/" + QString::fromUtf8(sz));
    return bOk;
}

// "%T" and "%P" stand for the fixture tree and its parent folder.
QString Expand(QString s)
{
    // Both texts end in "/", so a name follows the placeholder directly: with g_sTree
    // "/tmp/x/tree/", "%Tapple.txt" becomes "/tmp/x/tree/apple.txt".
    return s.replace("%T", g_sTree).replace("%P", g_sParent);
}

QStringList Expand(const QStringList& q)
{
    QStringList qOut;
    for (const QString& s : q)
        qOut << Expand(s);
    return qOut;
}

// The computers of the preferences, by kind, in the order given; the ids
// in the same order.
QVector<qint64> SetComputers(const QStringList& qKinds)
{
    CPreferences& qPreferences = CPreferences::Instance();
    // Starting from an empty list makes a position in qKinds the position in the browser's tree
    // and in the returned ids. SetComputers({}) therefore leaves no computers at all.
    qPreferences.RemovePack("Remote");
    const STestSshComputers& q = *g_pComputers;
    const QString sKeyUser = STestSshComputers::KeyUser();
    const QString sTestUser = QString::fromLatin1(STestSshComputers::TestUserName());
    QVector<qint64> qIds;
    for (const QString& sKind : qKinds) {
        // The kind doubles as the computer's name, which firstComputerRefuses() looks for in the
        // tree. A kind that matches no branch adds nothing and would shift the ids after it.
        if (sKind == "A password")
            qIds << qPreferences.AddRemoteComputer(sKind, "127.0.0.1", q.qServerA.Port(), sTestUser, 0,
                                                   STestSshComputers::TestPassword, QString());
        else if (sKind == "A wrong password")
            qIds << qPreferences.AddRemoteComputer(sKind, "127.0.0.1", q.qServerA.Port(), sTestUser, 0, "wrong",
                                                   QString());
        else if (sKind == "A key")
            qIds << qPreferences.AddRemoteComputer(sKind, "127.0.0.1", q.qServerA.Port(), sKeyUser, 1, QString(),
                                                   q.sPlainKey);
        else if (sKind == "B key")
            qIds << qPreferences.AddRemoteComputer(sKind, "127.0.0.1", q.qServerB.Port(), sKeyUser, 1, QString(),
                                                   q.sPlainKey);
        else if (sKind == "closed port")
            qIds << qPreferences.AddRemoteComputer(sKind, "127.0.0.1", CTestSshServer::FreePort(), sKeyUser, 1,
                                                   QString(), q.sPlainKey);
    }
    return qIds;
}

// The computer on server A: by password when this machine has the test
// user, else by key.
QString ComputerA()
{
    // Both kinds lead to qServerA, so the login counts expected of that server hold either way.
    return g_pComputers->bTestUser ? "A password" : "A key";
}

// Plays the user of the next browsers while it lives; a browser's result is
// Accepted when a Select went through.
class CPlayer
{
public:
    explicit CPlayer(const std::function<void(CRemoteBrowser&)>& fPlay)
    {
        // The hook captures this player and a copy of fPlay. It is called in place of running the
        // dialog, so the chooser call returns as soon as fPlay has finished.
        CRemoteBrowser::SetRunHook([this, fPlay](CRemoteBrowser& q) {
            ++m_nRuns;
            fPlay(q);
            // A dialog's result is Rejected until something accepts it, so a play that gets no
            // Select through makes the chooser return nothing.
            return q.result();
        });
    }
    // An empty hook replaces the one that captured this object. Otherwise a later browser would
    // call into a destroyed player.
    ~CPlayer() { CRemoteBrowser::SetRunHook(CRemoteBrowser::RunHook()); }
    int m_nRuns = 0;
};

// Finds a child at any depth by its object name, so renaming a widget in the dialog breaks these
// tests at run time and not at compile time. A missing widget ends the whole program, since no
// later step could work without it.
template <class T>
T* Widget(CRemoteBrowser& q, const char* szName)
{
    T* p = q.findChild<T*>(szName);
    if (!p)
        qFatal("no widget %s", szName);
    return p;
}

QListWidget* List(CRemoteBrowser& q) { return Widget<QListWidget>(q, "m_pList"); }
QLineEdit* PathEdit(CRemoteBrowser& q) { return Widget<QLineEdit>(q, "m_pPathE"); }
QLineEdit* NameEdit(CRemoteBrowser& q) { return Widget<QLineEdit>(q, "m_pFileNameE"); }
QTreeWidget* Tree(CRemoteBrowser& q) { return Widget<QTreeWidget>(q, "m_pLocationTree"); }

// Clicks a button as the user does: nothing happens while it is disabled.
void Click(CRemoteBrowser& q, const char* szButton)
{
    Widget<QPushButton>(q, szButton)->click();
}

QStringList Entries(CRemoteBrowser& q)
{
    QStringList qEntries;
    for (int i = 0; i < List(q)->count(); ++i) {
        const QListWidgetItem* p = List(q)->item(i);
        // Folders are recognised by their bold font: a bold "alpha" is returned as "alpha/", a
        // plain "-x" stays as it is.
        qEntries << p->text() + (p->font().weight() > QFont::Medium ? "/" : "");
    }
    return qEntries;
}

// Back, Forward, Up, Refresh and New: the letter when enabled, "-" when not.
QString Buttons(CRemoteBrowser& q)
{
    QString s;
    const char* szNames[] = {"m_pBackB", "m_pForwardB", "m_pUpB", "m_pRefreshB", "m_pNewB"};
    // The letters stand in the same order as szNames. "B-URN" thus means that everything but
    // Forward is enabled.
    for (int i = 0; i < 5; ++i)
        s += Widget<QPushButton>(q, szNames[i])->isEnabled() ? QString("BFURN")[i] : QChar('-');
    return s;
}

// Takes the bare name, without the "/" that Entries() adds to folders. A missing or a doubled
// entry ends the program.
QListWidgetItem* Entry(CRemoteBrowser& q, const QString& sName)
{
    const QList<QListWidgetItem*> qFound = List(q)->findItems(sName, Qt::MatchExactly);
    if (qFound.size() != 1)
        qFatal("no single entry %s", qPrintable(sName));
    return qFound.first();
}

void SelectEntries(CRemoteBrowser& q, const QStringList& qNames)
{
    // The entries are then selected one at a time in the order of qNames, and the names in the
    // name field are expected in that order, not in the order of the list. More than one name
    // needs a chooser with extended selection.
    List(q)->clearSelection();
    for (const QString& s : qNames)
        Entry(q, s)->setSelected(true);
}

// A double click on an entry.
void Activate(CRemoteBrowser& q, const QString& sName)
{
    QListWidgetItem* p = Entry(q, sName);
    List(q)->setCurrentItem(p);
    // The signal is emitted directly instead of simulating the mouse. Opening a folder fills the
    // list anew, so the item must not be used after this line.
    emit List(q)->itemActivated(p);
}

// Types a path and presses Return in the path field.
void TypePath(CRemoteBrowser& q, const QString& sPath)
{
    PathEdit(q)->setText(sPath);
    QTest::keyClick(PathEdit(q), Qt::Key_Return);
}

void ClickComputer(CRemoteBrowser& q, int nPosition)
{
    // Positions are those of the list given to SetComputers(), counted from 0.
    emit Tree(q)->itemClicked(Tree(q)->topLevelItem(nPosition), 0);
}

// "<letter>:<path>" history entries with the computers' ids put in.
QStringList History(const QStringList& qEntries, const QVector<qint64>& qIds)
{
    QStringList qOut;
    for (const QString& s : qEntries)
        qOut << QString("%1:%2").arg(qIds[s[0].toLatin1() - 'A']).arg(Expand(s.mid(2)));
    return qOut;
}

} // namespace

// Each test sets up its own computers, prompt and player, then calls a static chooser. The checks
// on the browser run inside that call, and those on the returned paths and the recorded messages
// come after it.
class TestRemoteBrowser : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanupTestCase();
    void listing_data();
    void listing();
    void history_data();
    void history();
    void select_data();
    void select();
    void newAndDelete();
    void firstComputerRefuses();
    void boundToOneComputer();
    void nothingToConnectTo();
    void startDirectory_data();
    void startDirectory();
    void returnInThePathField();
    void droppedConnection();

private:
    // Lives as long as the test object, from before the first test until after the last.
    CMemoryCredentialStore m_qStore;
};

void TestRemoteBrowser::init()
{
    // Qt Test calls this before every test and every data row, so each browser checks host keys
    // against the fixture's own file and not the user's.
    SSshConnectionParameters::SetDefaultKnownHostsFile(g_pComputers->sKnownHosts);
}

void TestRemoteBrowser::cleanupTestCase()
{
    // Removes the computers that the last SetComputers() call left in the preferences.
    CPreferences::Instance().RemovePack("Remote");
}

// ---------------------------------------------------------------- listing

void TestRemoteBrowser::listing_data()
{
    QTest::addColumn<QString>("sComputer");
    QTest::newRow("password login") << "A password";
    QTest::newRow("key file") << "B key";
}

void TestRemoteBrowser::listing()
{
    QFETCH(QString, sComputer);
    // Only the password row needs the test user; the key row still runs on a machine without one.
    if (sComputer == "A password" && !g_pComputers->bTestUser)
        QSKIP(qPrintable(g_pComputers->sNoUserReason));
    // The chooser is bound to the second computer, so a browser that simply took the first would
    // connect to the wrong entry. In the "key file" row both entries are of the same kind and
    // differ only by id.
    const QVector<qint64> qIds = SetComputers({"B key", sComputer});
    CScriptedPrompt qPrompt;
    // A failing QCOMPARE or QVERIFY in here returns from the lambda alone. The failure is
    // recorded, but the chooser still returns and the checks after it still run.
    CPlayer qPlayer([&](CRemoteBrowser& q) {
        QCOMPARE(q.windowTitle(), QString("Open Case"));
        QVERIFY(Tree(q)->isHidden());
        QCOMPARE(q.GetCurrentPath(), g_sTree);
        QCOMPARE(PathEdit(q)->text(), g_sTree);
        QCOMPARE(Entries(q), g_qTreeEntries);
        for (int i = 0; i < List(q)->count(); ++i)
            QVERIFY(!List(q)->item(i)->icon().isNull());
        // Back is already enabled because opening the start directory leaves the root in the
        // history before it.
        QCOMPARE(Buttons(q), QString("B-URN"));

        // The root: "/" and no Up.
        TypePath(q, "/");
        QCOMPARE(q.GetCurrentPath(), QString("/"));
        QCOMPARE(Buttons(q), QString("B--RN"));
        QVERIFY(Entries(q).contains("tmp/"));
        // Up is disabled at the root, so this click must change nothing.
        Click(q, "m_pUpB");
        QCOMPARE(q.GetCurrentPath(), QString("/"));
        NameEdit(q)->setText("etc");
        Click(q, "m_pSelectB"); // a folder in a file chooser: refused silently
        // The path is put together from the folder and the name field even though Select was
        // refused; only the result tells that nothing was chosen.
        QCOMPARE(q.GetSelectedPaths(), QStringList{"/etc"});
        QCOMPARE(q.result(), int(QDialog::Rejected));
    });
    // Empty because the only Select was refused and the dialog was never accepted.
    QCOMPARE(CRemoteBrowser::GetOpenFileName(qIds[1], nullptr, "Open Case", g_sTree, QString()), QString());
    QCOMPARE(qPlayer.m_nRuns, 1);
    QVERIFY2(qPrompt.m_qMessages.isEmpty(), qPrintable(qPrompt.m_qMessages.join('\n')));
}

// ---------------------------------------------------------------- history

void TestRemoteBrowser::history_data()
{
    // Every row starts at the fixture tree of computer A, reached through the
    // start directory: the history is then A:/ and A:%T.
    QTest::addColumn<QStringList>("qActions");
    // The last entry is the location on show, not one before it, which is why a fresh browser at
    // the root has one entry and Back disabled.
    QTest::addColumn<QStringList>("qBack");
    QTest::addColumn<QStringList>("qForward");
    QTest::addColumn<QString>("sButtons");
    QTest::addColumn<int>("nLoginsA"); // logins each server accepted during the actions
    QTest::addColumn<int>("nLoginsB");
    QTest::addColumn<QString>("sName");      // the name field afterwards
    QTest::addColumn<QStringList>("qMessages");

    const QStringList qStart{"A:/", "A:%T"};
    QTest::newRow("start") << QStringList() << qStart << QStringList() << "B-URN" << 0 << 0 << "" << QStringList();
    QTest::newRow("first visit opens the root")
        << QStringList{"click:B"} << (qStart + QStringList{"B:/"}) << QStringList() << "B--RN" << 0 << 1 << ""
        << QStringList();
    // Leaving a computer gives up its connection, so the return to A costs A another login. The
    // browser goes to the folder last shown there, not to the root.
    QTest::newRow("return opens the last folder")
        << QStringList{"click:B", "click:A"} << (qStart + QStringList{"B:/", "A:%T"}) << QStringList() << "B-URN"
        << 1 << 1 << "" << QStringList();
    QTest::newRow("clicking the current computer")
        << QStringList{"click:A"} << qStart << QStringList() << "B-URN" << 0 << 0 << "" << QStringList();
    // Back crosses computers: B's root moves to the forward list and A is logged in to again,
    // giving one login on each server.
    QTest::newRow("back to another computer")
        << QStringList{"click:B", "back"} << qStart << QStringList{"B:/"} << "BFURN" << 1 << 1 << ""
        << QStringList();
    // B is logged in to by the click and again by Forward, A once by Back, hence 1 and 2.
    QTest::newRow("forward to another computer")
        << QStringList{"click:B", "back", "forward"} << (qStart + QStringList{"B:/"}) << QStringList() << "B--RN"
        << 1 << 2 << "" << QStringList();
    // Opening alpha gives /, tree, alpha. Two steps back reach the root and one forward the tree,
    // so alpha alone is left ahead.
    QTest::newRow("back and forward on one computer")
        << QStringList{"open:alpha", "back", "back", "forward"} << qStart << QStringList{"A:%Talpha/"} << "BFURN"
        << 0 << 0 << "" << QStringList();
    // The first Back reaches the root and disables the button, so the second click has no effect.
    QTest::newRow("first location: no back")
        << QStringList{"back", "back"} << QStringList{"A:/"} << QStringList{"A:%T"} << "-F-RN" << 0 << 0 << ""
        << QStringList();
    // Up is a new visit: the parent is added after the tree, and alpha, which was ahead, is
    // dropped.
    QTest::newRow("up clears forward")
        << QStringList{"open:alpha", "back", "up"} << (qStart + QStringList{"A:%P"}) << QStringList() << "B-URN"
        << 0 << 0 << "" << QStringList();
    QTest::newRow("refresh keeps forward")
        << QStringList{"open:alpha", "back", "refresh"} << qStart << QStringList{"A:%Talpha/"} << "BFURN" << 0 << 0
        << "" << QStringList();
    // Four spellings of the current folder: plain, with blanks around it, with an extra slash at
    // the end and with every slash doubled. None of them may add an entry.
    QTest::newRow("typed current folder")
        << QStringList{"path:%T", "path:  %T  ", "path:%T/", "path:doubled"} << qStart << QStringList() << "B-URN"
        << 0 << 0 << "" << QStringList();
    QTest::newRow("typed folder")
        << QStringList{"open:alpha", "back", "path:%Tnested/deep"} << (qStart + QStringList{"A:%Tnested/deep/"})
        << QStringList() << "B-URN" << 0 << 0 << "" << QStringList();
    // Typing a file's path opens its folder and puts the file's name into the name field. The
    // current folder is alpha, so going to the tree adds an entry.
    QTest::newRow("typed file")
        << QStringList{"open:alpha", "path:%Tapple.txt"} << (qStart + QStringList{"A:%Talpha/", "A:%T"})
        << QStringList() << "B-URN" << 0 << 0 << "apple.txt" << QStringList();
    // The error leaves both the location and the history untouched.
    QTest::newRow("typed path that does not exist")
        << QStringList{"path:%Tnothing/here"} << qStart << QStringList() << "B-URN" << 0 << 0 << ""
        << QStringList{"C:Invalid Path:The entered path is not valid"};
    QTest::newRow("typed relative path is taken from the root")
        << QStringList{"path:/", "path:relative-alpha"} << (qStart + QStringList{"A:/", "A:%Talpha/"})
        << QStringList() << "B-URN" << 0 << 0 << "" << QStringList();
}

void TestRemoteBrowser::history()
{
    QFETCH(QStringList, qActions);
    QFETCH(QStringList, qBack);
    QFETCH(QStringList, qForward);
    QFETCH(QString, sButtons);
    QFETCH(int, nLoginsA);
    QFETCH(int, nLoginsB);
    QFETCH(QString, sName);
    QFETCH(QStringList, qMessages);
    // A must be first and B second: ClickComputer() and the letters in History() both rely on that
    // order.
    const QVector<qint64> qIds = SetComputers({ComputerA(), "B key"});
    const CTestSshServer& qA = g_pComputers->qServerA;
    const CTestSshServer& qB = g_pComputers->qServerB;
    const int nBeforeA = qA.AcceptedLogins();
    CScriptedPrompt qPrompt;
    CPlayer qPlayer([&](CRemoteBrowser& q) {
        // The count may lag behind the login itself, so wait until the opening login shows. Taken
        // too early, the baselines below would charge it to the actions.
        QTRY_COMPARE(qA.AcceptedLogins(), nBeforeA + 1);
        const int nStartA = qA.AcceptedLogins();
        const int nStartB = qB.AcceptedLogins();
        int nBeforeLast = 0;
        for (const QString& sAction : qActions) {
            // Overwritten on every pass, so after the loop it holds the history size before the
            // last action. If that action typed a path and the size equals the expected one, the
            // check of the path field is skipped. In the "typed current folder" row it is 2 both
            // before and after.
            nBeforeLast = q.GetBackHistory().size();
            const QString sVerb = sAction.section(':', 0, 0);
            // Takes everything after the first colon, so a colon within a path would survive.
            // Actions without an argument, such as "back", give an empty text.
            const QString sArgument = Expand(sAction.section(':', 1));
            if (sVerb == "click") {
                ClickComputer(q, sArgument == "A" ? 0 : 1);
            } else if (sVerb == "back" || sVerb == "forward" || sVerb == "up" || sVerb == "refresh") {
                const QString sButton = sVerb == "back" ? "m_pBackB" : sVerb == "forward" ? "m_pForwardB"
                                      : sVerb == "up" ? "m_pUpB" : "m_pRefreshB";
                Click(q, qPrintable(sButton));
            } else if (sVerb == "open") {
                Activate(q, sArgument);
            } else if (sArgument == "doubled") {
                // Turns "/tmp/x/tree/" into "/tmp//x//tree//", which names the same folder.
                TypePath(q, "/" + g_sTree.split('/', Qt::SkipEmptyParts).join("//") + "//");
            } else if (sArgument.startsWith("relative-")) {
                // mid(1) drops the leading slash and mid(9) the nine characters of "relative-":
                // with the tree at "/tmp/x/tree/", "relative-alpha" is typed as
                // "tmp/x/tree/alpha".
                TypePath(q, g_sTree.mid(1) + sArgument.mid(9));
            } else {
                TypePath(q, sArgument);
            }
        }
        QCOMPARE(q.GetBackHistory(), History(qBack, qIds));
        QCOMPARE(q.GetForwardHistory(), History(qForward, qIds));
        // A typed path that changes nothing stays in the field as typed.
        if (!qActions.value(qActions.size() - 1).startsWith("path:") || nBeforeLast != qBack.size())
            QCOMPARE(PathEdit(q)->text(), History(qBack, qIds).last().section(':', 1));
        QCOMPARE(Buttons(q), sButtons);
        QCOMPARE(NameEdit(q)->text(), sName);
        // The full listing is known only for the fixture tree; rows that end elsewhere are checked
        // by path and history alone.
        if (q.GetCurrentPath() == g_sTree)
            QCOMPARE(Entries(q), g_qTreeEntries);
        QTest::qWait(300); // a login that should not happen would show by now
        QTRY_COMPARE(qA.AcceptedLogins() - nStartA, nLoginsA);
        QTRY_COMPARE(qB.AcceptedLogins() - nStartB, nLoginsB);
    });
    // An id of -1 binds the browser to no computer, so it offers the whole tree and starts with
    // the first one that accepts a connection. Nothing is selected, so the result is empty.
    QCOMPARE(CRemoteBrowser::GetOpenFileName(-1, nullptr, "Open", g_sTree, QString()), QString());
    QCOMPARE(qPlayer.m_nRuns, 1);
    QCOMPARE(qPrompt.m_qMessages, qMessages);
}

// ---------------------------------------------------------------- select

void TestRemoteBrowser::select_data()
{
    QTest::addColumn<QString>("sChooser");      // open, opens, save, dir
    QTest::addColumn<QString>("sFilter");
    QTest::addColumn<QStringList>("qSelect");   // entries selected, in order
    QTest::addColumn<QString>("sTyped");        // then typed into the name field; null: left alone
    QTest::addColumn<QString>("sField");        // the name field before Select; null: not checked
    QTest::addColumn<QString>("sActivate");     // an entry opened instead of pressing Select
    QTest::addColumn<bool>("bAnswerYes");
    QTest::addColumn<QStringList>("qResult");
    QTest::addColumn<QStringList>("qMessages");

    // select() tells null from empty with isNull(): a null sTyped leaves the name field alone,
    // while an empty one is still set as its text.
    const QString sNull;
    const QStringList qNone;
    QTest::newRow("open: selected file")
        << "open" << "" << QStringList{"apple.txt"} << sNull << "apple.txt" << "" << false
        << QStringList{"%Tapple.txt"} << qNone;
    // The leading blank is kept as part of the name, so the existing "my case.cgns" does not
    // match.
    QTest::newRow("open: typed name with blanks")
        << "open" << "" << qNone << " my case.cgns" << sNull << "" << false << qNone
        << QStringList{"C:Invalid Path:'%T my case.cgns' could not be found."};
    // Opening a file accepts the dialog at once, without Select.
    QTest::newRow("open: opened file")
        << "open" << "" << qNone << sNull << sNull << "quote\"d.dat" << false << QStringList{"%Tquote\"d.dat"}
        << qNone;
    QTest::newRow("open: missing file")
        << "open" << "" << qNone << "nope.txt" << sNull << "" << false << qNone
        << QStringList{"C:Invalid Path:'%Tnope.txt' could not be found."};
    // A folder is turned down without a message, unlike a missing file.
    QTest::newRow("open: folder refused")
        << "open" << "" << qNone << "alpha" << sNull << "" << false << qNone << qNone;
    QTest::newRow("open: empty name refused")
        << "open" << "" << qNone << "" << sNull << "" << false << qNone << qNone;
    QTest::newRow("open: selecting a folder leaves the name")
        << "open" << "" << QStringList{"alpha"} << sNull << "" << "" << false << qNone << qNone;
    // Every entry is still listed in spite of the filter, and a file that does not match it can be
    // chosen. The leading dash of "-x" must come through as part of the name.
    QTest::newRow("open: the filter changes nothing")
        << "open" << "*.cgns" << QStringList{"-x"} << sNull << "-x" << "" << false << QStringList{"%T-x"}
        << qNone;
    QTest::newRow("open: opened folder is entered")
        << "open" << "" << qNone << sNull << sNull << "alpha" << false << qNone << qNone;
    QTest::newRow("open files: two selected")
        << "opens" << "" << QStringList{"Zeta.txt", "my case.cgns"} << sNull << "\"Zeta.txt\" \"my case.cgns\""
        << "" << false << QStringList{"%TZeta.txt", "%Tmy case.cgns"} << qNone;
    // A quote inside a name is not escaped in the field, yet the selected names have to come back
    // whole.
    QTest::newRow("open files: names with quotes and blanks")
        << "opens" << "" << QStringList{"quote\"d.dat", "-x", QString::fromUtf8("Ölfeld.dat")} << sNull
        << QString::fromUtf8("\"quote\"d.dat\" \"-x\" \"Ölfeld.dat\"") << "" << false
        << QStringList{"%Tquote\"d.dat", "%T-x", QString::fromUtf8("%TÖlfeld.dat")} << qNone;
    // A single selected name is shown without quotes, and its blank does not split it.
    QTest::newRow("open files: one selected name with a blank")
        << "opens" << "" << QStringList{"my case.cgns"} << sNull << "my case.cgns" << "" << false
        << QStringList{"%Tmy case.cgns"} << qNone;
    // Blanks around and between the names are dropped, as are the quotes; the results keep the
    // typed order.
    QTest::newRow("open files: typed names in order")
        << "opens" << "" << qNone << " \"apple.txt\"  Zeta.txt " << sNull << "" << false
        << QStringList{"%Tapple.txt", "%TZeta.txt"} << qNone;
    // Quotes do not hold a typed name together: it falls apart into "my" and "case.cgns". Only the
    // first missing name is reported.
    QTest::newRow("open files: typed names split at blanks")
        << "opens" << "" << qNone << "\"my case.cgns\"" << sNull << "" << false << qNone
        << QStringList{"C:Invalid Path:'%Tmy' could not be found."};
    QTest::newRow("save: new name")
        << "save" << "" << qNone << "new.dat" << sNull << "" << false << QStringList{"%Tnew.dat"} << qNone;
    // Selecting the file fills the name field, and answering No to the question leaves the dialog
    // without a result.
    QTest::newRow("save: replacing refused")
        << "save" << "" << QStringList{"apple.txt"} << sNull << "apple.txt" << "" << false << qNone
        << QStringList{"Q:Overwrite File:'%Tapple.txt' already exists. Would you like to replace it?"};
    QTest::newRow("save: replacing confirmed")
        << "save" << "" << qNone << "apple.txt" << sNull << "" << true << QStringList{"%Tapple.txt"}
        << QStringList{"Q:Overwrite File:'%Tapple.txt' already exists. Would you like to replace it?"};
    // The prompt would answer yes, but no question is asked: a folder is never offered for
    // replacement.
    QTest::newRow("save: folder refused")
        << "save" << "" << qNone << "alpha" << sNull << "" << true << qNone << qNone;
    // An empty name stands for the folder on show, returned with its trailing slash.
    QTest::newRow("folder: the current one")
        << "dir" << "" << qNone << "" << sNull << "" << false << QStringList{"%T"} << qNone;
    // A selected folder is returned without a trailing slash, unlike the current one.
    QTest::newRow("folder: a selected one")
        << "dir" << "" << QStringList{"with blank"} << sNull << "with blank" << "" << false
        << QStringList{"%Twith blank"} << qNone;
    // A file's name does not enter the field of a folder chooser, so Select still returns the
    // current folder.
    QTest::newRow("folder: selecting a file leaves the name")
        << "dir" << "" << QStringList{"apple.txt"} << sNull << "" << "" << false << QStringList{"%T"} << qNone;
    QTest::newRow("folder: typed file refused")
        << "dir" << "" << qNone << "apple.txt" << sNull << "" << false << qNone << qNone;
    QTest::newRow("folder: opened file does nothing")
        << "dir" << "" << qNone << sNull << sNull << "apple.txt" << false << qNone << qNone;
}

void TestRemoteBrowser::select()
{
    QFETCH(QString, sChooser);
    QFETCH(QString, sFilter);
    QFETCH(QStringList, qSelect);
    QFETCH(QString, sTyped);
    QFETCH(QString, sField);
    QFETCH(QString, sActivate);
    QFETCH(bool, bAnswerYes);
    QFETCH(QStringList, qResult);
    QFETCH(QStringList, qMessages);
    const QVector<qint64> qIds = SetComputers({"B key"});
    CScriptedPrompt qPrompt;
    // Has to be set before the chooser is called, since the question comes up while the browser
    // runs.
    qPrompt.m_bAnswerYes = bAnswerYes;
    CPlayer qPlayer([&](CRemoteBrowser& q) {
        QCOMPARE(Widget<QPushButton>(q, "m_pSelectB")->text(), QString(sChooser == "save" ? "Save" : "Select"));
        QCOMPARE(List(q)->selectionMode(), sChooser == "opens" ? QAbstractItemView::ExtendedSelection
                                                               : QAbstractItemView::SingleSelection);
        QCOMPARE(Entries(q), g_qTreeEntries);
        // An empty list still clears the selection. Typing comes afterwards, so a typed name
        // replaces whatever the selection put into the field.
        SelectEntries(q, qSelect);
        if (!sTyped.isNull())
            NameEdit(q)->setText(sTyped);
        if (!sField.isNull())
            QCOMPARE(NameEdit(q)->text(), sField);
        if (sActivate.isEmpty())
            Click(q, "m_pSelectB");
        else
            Activate(q, sActivate);
    });
    QStringList qGot;
    if (sChooser == "open")
        qGot << CRemoteBrowser::GetOpenFileName(qIds[0], nullptr, "Open", g_sTree, sFilter);
    else if (sChooser == "opens")
        qGot = CRemoteBrowser::GetOpenFileNames(qIds[0], nullptr, "Open", g_sTree, sFilter);
    else if (sChooser == "save")
        qGot << CRemoteBrowser::GetSaveFileName(qIds[0], nullptr, "Save", g_sTree, sFilter);
    else
        qGot << CRemoteBrowser::GetExistingDirectory(qIds[0], nullptr, "Folder", g_sTree);
    // The single-path choosers return an empty string when nothing was chosen. Removing it makes
    // that case an empty list, as the rows expect and as GetOpenFileNames() returns it.
    qGot.removeAll(QString());
    QCOMPARE(qPlayer.m_nRuns, 1);
    QCOMPARE(qGot, Expand(qResult));
    QCOMPARE(qPrompt.m_qMessages, Expand(qMessages));
}

// ---------------------------------------------------------------- new and delete

void TestRemoteBrowser::newAndDelete()
{
    // A folder of its own beside the tree, because the test changes its contents and the other
    // tests compare the tree with a fixed list.
    const QString sFolder = g_pComputers->qRoot.filePath("scratch");
    QVERIFY(MakeFolder(sFolder));
    for (const char* sz : {"empty", "full"})
        QVERIFY(MakeFolder(sFolder + "/" + sz));
    for (const char* sz : {"full/inner", "f.txt", "-x", "it's \"q\" $HOME.dat"})
        QVERIFY(MakeFile(sFolder + "/" + sz));
    // Every special character here must reach the disk literally. If the name were interpreted by
    // a shell on the way, the check on disk would not find it.
    const QString sWeird = "a;b $(false) `c` 'd'";
    const QVector<qint64> qIds = SetComputers({"B key"});
    CScriptedPrompt qPrompt;
    CPlayer qPlayer([&](CRemoteBrowser& q) {
        const QString sDirectory = q.GetCurrentPath();
        QCOMPARE(Entries(q), (QStringList{"empty/", "full/", "-x", "f.txt", "it's \"q\" $HOME.dat"}));

        // Three answers for four clicks on New: they are used up in order, and the fourth click
        // finds none left, which counts as a cancel.
        qPrompt.m_qTexts = QStringList{"new folder", sWeird, "f.txt"};
        Click(q, "m_pNewB");
        Click(q, "m_pNewB");
        QVERIFY(OnDisk(sFolder + "/new folder") && OnDisk(sFolder + "/" + sWeird));
        // The new names are sorted in among the old ones: "a;b ..." comes before "empty", and "new
        // folder" after "full".
        QCOMPARE(Entries(q), (QStringList{sWeird + "/", "empty/", "full/", "new folder/", "-x", "f.txt",
                                          "it's \"q\" $HOME.dat"}));
        Click(q, "m_pNewB"); // a file of that name is there: refused, and the list still shows it
        QCOMPARE(Entries(q).filter("f.txt"), QStringList{"f.txt"});
        Click(q, "m_pNewB"); // cancelled
        // "T" marks a request for text and "C" an error. The third request is followed by its
        // error, the cancelled fourth by nothing.
        QCOMPARE(qPrompt.m_qMessages,
                 (QStringList{"T:New Directory:Directory Name", "T:New Directory:Directory Name",
                              "T:New Directory:Directory Name",
                              "C:New Directory:'" + sDirectory + "f.txt' could not be created.",
                              "T:New Directory:Directory Name"}));
        qPrompt.m_qMessages.clear();

        // Without a selection not even the question appears.
        Click(q, "m_pDeleteB"); // nothing selected
        QVERIFY(qPrompt.m_qMessages.isEmpty());
        const QStringList qDoomed{"empty", "full", "new folder", sWeird, "-x", "f.txt", "it's \"q\" $HOME.dat"};
        // Selected once for both attempts: refusing the deletion has to keep the selection, as the
        // second click on Delete depends on it.
        SelectEntries(q, qDoomed);
        qPrompt.m_bAnswerYes = false;
        Click(q, "m_pDeleteB");
        for (const QString& s : qDoomed)
            QVERIFY(OnDisk(sFolder + "/" + s));
        qPrompt.m_bAnswerYes = true;
        // Counts how often the list is rebuilt. Seven entries are deleted, but the list may be
        // filled anew only once, not after each of them.
        QSignalSpy qListings(List(q)->model(), &QAbstractItemModel::modelReset);
        Click(q, "m_pDeleteB");
        QCOMPARE(qListings.count(), 1);
        // The folder with a file in it stays, and stays listed.
        QCOMPARE(Entries(q), QStringList{"full/"});
        // Looks at the disk itself, hidden names included, so the check does not rest on the
        // browser's own listing.
        QCOMPARE(QDir(sFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{"full"});
        QCOMPARE(qPrompt.m_qMessages, (QStringList{"Q:Delete:Would you like to delete the selected items?",
                                                   "Q:Delete:Would you like to delete the selected items?"}));
    });
    QVERIFY(CRemoteBrowser::GetOpenFileNames(qIds[0], nullptr, "Open", sFolder, QString()).isEmpty());
    QCOMPARE(qPlayer.m_nRuns, 1);
}

// ---------------------------------------------------------------- choosers

void TestRemoteBrowser::firstComputerRefuses()
{
    QStringList qRefused{"closed port"};
    // A wrong password can only be tested against an account that exists.
    if (g_pComputers->bTestUser)
        qRefused << "A wrong password";
    for (const QString& sRefused : qRefused) {
        const QVector<qint64> qIds = SetComputers({sRefused, "B key"});
        CScriptedPrompt qPrompt;
        CPlayer qPlayer([&](CRemoteBrowser& q) {
            QVERIFY(!Tree(q)->isHidden());
            QCOMPARE(Tree(q)->topLevelItemCount(), 2);
            QCOMPARE(Tree(q)->topLevelItem(0)->text(0), sRefused);
            QCOMPARE(Tree(q)->topLevelItem(1)->text(0), QString("B key"));
            // Enabled and nothing else: the computer can be clicked but not selected, dragged or
            // edited.
            QCOMPARE(Tree(q)->topLevelItem(1)->flags(), Qt::ItemIsEnabled);
            // The first computer failed, so the browser opened on the second. With no start
            // directory the root is the only entry.
            QCOMPARE(q.GetBackHistory(), QStringList{QString("%1:/").arg(qIds[1])});
            QCOMPARE(Buttons(q), QString("---RN"));
            // A switch that fails leaves the location as it was.
            ClickComputer(q, 0);
            QCOMPARE(q.GetBackHistory(), QStringList{QString("%1:/").arg(qIds[1])});
            // The root of the working computer must still be listed after the failed switch.
            QVERIFY(Entries(q).contains("tmp/"));
        });
        QCOMPARE(CRemoteBrowser::GetExistingDirectory(-1, nullptr, "Folder", QString()), QString());
        QCOMPARE(qPlayer.m_nRuns, 1);
        // One failure from opening the browser and one from the click on the refusing computer.
        QCOMPARE(qPrompt.m_qMessages.filter(QRegularExpression("^C:Connection Failed:")).size(), 2);
    }
}

void TestRemoteBrowser::boundToOneComputer()
{
    // The refusing computer stands first, so any attempt to go through the list would leave a
    // message, and a login on A would show in its count.
    const QVector<qint64> qIds = SetComputers({"closed port", "A key", "B key"});
    const int nBeforeA = g_pComputers->qServerA.AcceptedLogins();
    CScriptedPrompt qPrompt;
    CPlayer qPlayer([&](CRemoteBrowser& q) {
        QVERIFY(Tree(q)->isHidden());
        QCOMPARE(q.GetBackHistory(), QStringList{QString("%1:/").arg(qIds[2])});
        Click(q, "m_pSelectB"); // the root itself
    });
    QCOMPARE(CRemoteBrowser::GetExistingDirectory(qIds[2], nullptr, "Folder", QString()), QString("/"));
    QCOMPARE(qPlayer.m_nRuns, 1);
    QVERIFY(qPrompt.m_qMessages.isEmpty()); // the refusing computer was never tried
    // Gives a login that should not happen time to reach the server's count.
    QTest::qWait(300);
    QCOMPARE(g_pComputers->qServerA.AcceptedLogins(), nBeforeA);
}

void TestRemoteBrowser::nothingToConnectTo()
{
    CScriptedPrompt qPrompt;
    // Would press Select if a browser ever opened; the run count of 0 below proves that none did.
    CPlayer qPlayer([](CRemoteBrowser& q) { Click(q, "m_pSelectB"); });
    SetComputers({});
    QCOMPARE(CRemoteBrowser::GetOpenFileName(-1, nullptr, "Open", g_sTree, QString()), QString());
    const QVector<qint64> qIds = SetComputers({"B key"});
    // The list holds a single computer, so the next higher id belongs to none. This returns
    // nothing and gives no message.
    QVERIFY(CRemoteBrowser::GetOpenFileNames(qIds[0] + 1, nullptr, "Open", g_sTree, QString()).isEmpty());
    SetComputers({"closed port"});
    QCOMPARE(CRemoteBrowser::GetSaveFileName(-1, nullptr, "Save", g_sTree, QString()), QString());
    QCOMPARE(qPlayer.m_nRuns, 0);
    // Of the three calls, only the one that tried to connect reports anything.
    QCOMPARE(qPrompt.m_qMessages.size(), 1); // the closed port's own report
}

void TestRemoteBrowser::startDirectory_data()
{
    QTest::addColumn<QString>("sStart");
    QTest::addColumn<QString>("sCurrent");
    QTest::addColumn<QString>("sName");
    QTest::addColumn<QStringList>("qMessages");
    QTest::newRow("none") << "" << "/" << "" << QStringList();
    // The error comes first, and the browser then opens at the root.
    QTest::newRow("missing") << "%Tnothing" << "/" << ""
                             << QStringList{"C:Invalid Path:The entered path is not valid"};
    // A start path that names a file opens its folder with the name filled in, so Select returns
    // that file at once.
    QTest::newRow("a file") << "%Talpha/inner.txt" << "%Talpha/" << "inner.txt" << QStringList();
    // Hidden folders are left out of listings but can still be opened by path.
    QTest::newRow("hidden folder") << "%T.config" << "%T.config/" << "" << QStringList();
}

void TestRemoteBrowser::startDirectory()
{
    QFETCH(QString, sStart);
    QFETCH(QString, sCurrent);
    QFETCH(QString, sName);
    QFETCH(QStringList, qMessages);
    const QVector<qint64> qIds = SetComputers({"B key"});
    CScriptedPrompt qPrompt;
    CPlayer qPlayer([&](CRemoteBrowser& q) {
        QCOMPARE(qPrompt.m_qMessages, qMessages); // shown before the browser
        QCOMPARE(q.GetCurrentPath(), Expand(sCurrent));
        QCOMPARE(NameEdit(q)->text(), sName);
        Click(q, "m_pSelectB");
    });
    const QString sResult = CRemoteBrowser::GetOpenFileName(qIds[0], nullptr, "Open", Expand(sStart), QString());
    // With a name the result is folder plus name, "%Talpha/" and "inner.txt" for instance. Without
    // one, Select is refused and the result is empty.
    QCOMPARE(sResult, sName.isEmpty() ? QString() : Expand(sCurrent) + sName);
    QCOMPARE(qPlayer.m_nRuns, 1);
}

void TestRemoteBrowser::returnInThePathField()
{
    // Return in the path field changes the path once, not once more through
    // the dialog's default button.
    const QVector<qint64> qIds = SetComputers({"B key"});
    CScriptedPrompt qPrompt;
    CPlayer qPlayer([&](CRemoteBrowser& q) {
        q.show();
        // The Return key has to travel through a visible dialog, or its default button would not
        // come into play.
        QVERIFY(QTest::qWaitForWindowExposed(&q));
        TypePath(q, g_sTree + "nothing");
        // Exactly one message: had Return reached the default button as well, the invalid path
        // would be reported twice.
        QCOMPARE(qPrompt.m_qMessages, QStringList{"C:Invalid Path:The entered path is not valid"});
        TypePath(q, g_sTree + "alpha");
        // The root, the tree and alpha. The failed path has added nothing, and alpha was entered
        // once.
        QCOMPARE(q.GetBackHistory().size(), 3);
        QCOMPARE(q.GetCurrentPath(), g_sTree + "alpha/");
        // Return elsewhere goes to the default button, which changes the path.
        PathEdit(q)->setText(g_sTree);
        QTest::keyClick(List(q), Qt::Key_Return);
        QCOMPARE(q.GetCurrentPath(), g_sTree);
        q.hide();
    });
    CRemoteBrowser::GetOpenFileName(qIds[0], nullptr, "Open", g_sTree, QString());
    QCOMPARE(qPlayer.m_nRuns, 1);
}

void TestRemoteBrowser::droppedConnection()
{
    const QVector<qint64> qIds = SetComputers({"B key"});
    CScriptedPrompt qPrompt;
    CPlayer qPlayer([&](CRemoteBrowser& q) {
        QCOMPARE(Entries(q), g_qTreeEntries);
        // Cuts the connection behind the browser's back, so the next request is the first to meet
        // the loss.
        g_pComputers->qServerB.DropSessions();
        QElapsedTimer qTimer;
        qTimer.start();
        Activate(q, "alpha");
        // The loss must be noticed within 20 seconds and not leave the user waiting without end.
        QVERIFY2(qTimer.elapsed() < 20000, QByteArray::number(qTimer.elapsed()));
        // The browser has still moved to alpha, only with nothing listed. That is why Up leads
        // back to the tree afterwards.
        QCOMPARE(Entries(q), QStringList());
        QCOMPARE(qPrompt.m_qMessages.filter(QRegularExpression("^C:Connection Failed:")).size(), 1);
        Click(q, "m_pUpB"); // listed without a connection
        QCOMPARE(Entries(q), QStringList());
        // Without a connection Refresh and New are disabled. A click on Refresh would therefore do
        // nothing, so its slot is called directly below.
        QCOMPARE(Buttons(q), QString("B-U--"));
        // Refresh connects again and lists what is there.
        QVERIFY(QMetaObject::invokeMethod(&q, "on_m_pRefreshB_clicked"));
        QCOMPARE(Buttons(q), QString("B-URN"));
        QCOMPARE(q.GetCurrentPath(), g_sTree);
        QCOMPARE(Entries(q), g_qTreeEntries);
    });
    CRemoteBrowser::GetOpenFileName(qIds[0], nullptr, "Open", g_sTree, QString());
    QCOMPARE(qPlayer.m_nRuns, 1);
}

// The servers and the tree must be ready before the tests start. qComputers is declared before the
// test object and so outlives it.
int main(int argc, char* argv[])
{
    QApplication qApplication(argc, argv);
    STestSshComputers qComputers;
    g_pComputers = &qComputers;
    QString sError;
    if (!qComputers.SetUp(sError)) {
        qWarning("Skipped: the test OpenSSH servers cannot start: %s", qPrintable(sError));
        // A machine that cannot run the servers gives the skip code, which keeps it apart from a
        // failed test.
        return TestEnv::SkipExitCode;
    }
    const QString sParent = qComputers.qRoot.path();
    // Splitting and joining removes doubled slashes and gives exactly one at each end, so
    // "/tmp//x" becomes "/tmp/x/". The tests compare this text with the browser's paths character
    // by character.
    g_sParent = "/" + sParent.split('/', Qt::SkipEmptyParts).join('/') + "/";
    g_sTree = g_sParent + "tree/";
    if (!MakeTree(sParent + "/tree")) {
        qWarning("Skipped: the fixture tree cannot be written");
        return TestEnv::SkipExitCode;
    }
    TestRemoteBrowser qTest;
    return QTest::qExec(&qTest, argc, argv);
}

#include "tst_remotebrowser.moc"

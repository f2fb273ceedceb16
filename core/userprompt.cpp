/*
 * Messages, questions and progress reports go through UserPrompt(), which yields the installed
 * prompt or else a static one built on Qt widgets. That default asks CanShowWidgets() before it
 * creates a widget, so batch runs and worker threads get a log line or the cancelling answer
 * instead. The three progress reports keep their state in function statics between calls: a call
 * with nDone below nTotal opens or updates, one with nDone at or above nTotal tears down. A piece
 * of work must therefore end with such a closing call, which CPromptProgress makes from its
 * destructor.
 */
#include "core/userprompt.h"

#include "core/modaldialog.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>

#include <atomic>

namespace {

// Built on first use, so it can be set or read at any point of the start-up. The reference lets
// SetNamesDialog() assign through it and EditNames() call it.
std::function<bool(const QString&, const QString&, QStringList&)>& NamesDialog()
{
    static std::function<bool(const QString&, const QString&, QStringList&)> s_fnDialog;
    return s_fnDialog;
}

// The cast gives null without an application and also for a plain QCoreApplication or
// QGuiApplication. The && then stops, so instance()->thread() is reached only with a live
// application.
bool CanShowWidgets()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr
        && QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Holds no state of its own. Where a method returns a value through a reference argument, it works
// on a local copy and assigns only after the user accepts, so a cancel leaves the caller's value
// as it was.
class CWidgetPrompt final : public IUserPrompt
{
public:
    void Information(const QString& sTitle, const QString& sText) override
    {
        if (CanShowWidgets())
            QMessageBox::information(QApplication::activeWindow(), sTitle, sText);
        else
            qInfo().noquote() << sTitle + ":" << sText;
    }
    void Warning(const QString& sTitle, const QString& sText) override
    {
        if (CanShowWidgets())
            QMessageBox::warning(QApplication::activeWindow(), sTitle, sText);
        else
            qWarning().noquote() << sTitle + ":" << sText;
    }
    void Critical(const QString& sTitle, const QString& sText) override
    {
        if (CanShowWidgets())
            QMessageBox::critical(QApplication::activeWindow(), sTitle, sText);
        else
            qCritical().noquote() << sTitle + ":" << sText;
    }
    bool Question(const QString& sTitle, const QString& sText) override
    {
        if (!CanShowWidgets()) {
            qWarning().noquote() << sTitle + ":" << sText << "(answered No)";
            return false;
        }
        // No is the default button, so a Return pressed by reflex declines.
        return QMessageBox::question(QApplication::activeWindow(), sTitle, sText,
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            == QMessageBox::Yes;
    }
    bool WarningYesCancel(const QString& sTitle, const QString& sText, const QString& sDetail) override
    {
        // The base version joins text and detail and calls the virtual Question(), which comes
        // back to this class, logs the whole message and answers No.
        if (!CanShowWidgets())
            return IUserPrompt::WarningYesCancel(sTitle, sText, sDetail);
        QMessageBox qBox(QMessageBox::Warning, sTitle, sText, QMessageBox::Yes | QMessageBox::Cancel,
                         QApplication::activeWindow());
        qBox.setInformativeText(sDetail);
        qBox.setDefaultButton(QMessageBox::Cancel);
        qBox.setEscapeButton(QMessageBox::Cancel);
        return qBox.exec() == QMessageBox::Yes;
    }
    bool GetText(const QString& sTitle, const QString& sLabel, QString& sText, bool bMasked) override
    {
        if (!CanShowWidgets())
            return false;
        bool bOk = false;
        // A masked field starts empty, so a secret already in sText is not put on the screen, not
        // even as a row of dots.
        const QString s = QInputDialog::getText(QApplication::activeWindow(), sTitle, sLabel,
                                                bMasked ? QLineEdit::Password : QLineEdit::Normal,
                                                bMasked ? QString() : sText, &bOk);
        // bOk tells an accepted empty text from a cancel; the returned string is empty in both
        // cases.
        if (bOk)
            sText = s;
        return bOk;
    }
    int Choose(const QString& sTitle, const QString& sText, const QStringList& qButtons) override
    {
        if (!CanShowWidgets()) {
            qWarning().noquote() << sTitle + ":" << sText << "(cancelled)";
            return -1;
        }
        QMessageBox qBox(QMessageBox::Question, sTitle, sText);
        // Holds the caller's buttons only, in the caller's order, because the box may lay them out
        // differently by role. With {"Save", "Discard"}, a click on Discard gives 1; the Cancel
        // button added below is not in the list, so indexOf() gives -1 for it and for Escape.
        QList<QAbstractButton*> qAdded;
        for (int i = 0; i < qButtons.size(); ++i)
            qAdded << qBox.addButton(qButtons[i], i == 0 ? QMessageBox::AcceptRole : QMessageBox::DestructiveRole);
        qBox.addButton(QMessageBox::Cancel);
        qBox.exec();
        return int(qAdded.indexOf(qBox.clickedButton()));
    }
    QString GetOpenFileName(const QString& sCaption, const QString& sDirectory, const QString& sFilter) override
    {
        return CanShowWidgets() ? QFileDialog::getOpenFileName(nullptr, sCaption, sDirectory, sFilter) : QString();
    }
    QString GetSaveFileName(const QString& sCaption, const QString& sDirectory, const QString& sFilter) override
    {
        return CanShowWidgets() ? QFileDialog::getSaveFileName(nullptr, sCaption, sDirectory, sFilter) : QString();
    }
    QString GetSaveFileNameWithFilter(const QString& sCaption, const QString& sDirectory, const QString& sFilter,
                                      QString& sSelectedFilter) override
    {
        if (!CanShowWidgets())
            return QString();
        // The dialog writes the filter into this copy, so a filter switched before a cancel does
        // not reach the caller.
        QString sChosen = sSelectedFilter;
        const QString sFile = QFileDialog::getSaveFileName(nullptr, sCaption, sDirectory, sFilter, &sChosen);
        if (!sFile.isEmpty())
            sSelectedFilter = sChosen;
        return sFile;
    }
    QStringList GetOpenFileNames(const QString& sCaption, const QString& sDirectory, const QString& sFilter) override
    {
        return CanShowWidgets() ? QFileDialog::getOpenFileNames(nullptr, sCaption, sDirectory, sFilter) : QStringList();
    }
    QString GetExistingDirectory(const QString& sCaption, const QString& sDirectory) override
    {
        return CanShowWidgets() ? QFileDialog::getExistingDirectory(nullptr, sCaption, sDirectory) : QString();
    }
    bool GetDouble(const QString& sTitle, const QString& sLabel, double& dValue, double dMin, double dMax,
                   int nDecimals) override
    {
        if (!CanShowWidgets())
            return false;
        bool bOk = false;
        const double d = QInputDialog::getDouble(QApplication::activeWindow(), sTitle, sLabel, dValue, dMin, dMax,
                                                 nDecimals, &bOk);
        // On cancel getDouble() hands back the starting value, so bOk is the only sign of a
        // cancel.
        if (bOk)
            dValue = d;
        return bOk;
    }
    bool GetInteger(const QString& sTitle, const QString& sLabel, int& nValue, int nMin, int nMax) override
    {
        if (!CanShowWidgets())
            return false;
        bool bOk = false;
        const int n = QInputDialog::getInt(QApplication::activeWindow(), sTitle, sLabel, nValue, nMin, nMax, 1, &bOk);
        if (bOk)
            nValue = n;
        return bOk;
    }
    bool GetColor(const QString& sTitle, QColor& qColor) override
    {
        if (!CanShowWidgets())
            return false;
        // The toolkit's own dialog, the same on every desktop.
        const QColor q = QColorDialog::getColor(qColor, QApplication::activeWindow(), sTitle,
                                                QColorDialog::DontUseNativeDialog);
        // getColor() has no ok flag; an invalid colour is its sign of a cancel.
        if (!q.isValid())
            return false;
        qColor = q;
        return true;
    }
    bool GetFont(const QString& sTitle, QFont& qFont) override
    {
        if (!CanShowWidgets())
            return false;
        bool bOk = false;
        const QFont q = QFontDialog::getFont(&bOk, qFont, QApplication::activeWindow(), sTitle,
                                             QFontDialog::DontUseNativeDialog);
        if (bOk)
            qFont = q;
        return bOk;
    }
    int ChooseFromMenu(const QStringList& qEntries, const QPoint& qGlobalPosition) override
    {
        if (!CanShowWidgets())
            return -1;
        // The menu owns the actions made here and deletes them on return, which is why an index
        // and not an action is handed out.
        QMenu qMenu;
        QList<QAction*> qActions;
        // Separators go into the list too, so positions match qEntries: with {"Open", "",
        // "Close"}, Close gives 2.
        for (const QString& sEntry : qEntries)
            qActions << (sEntry.isEmpty() ? qMenu.addSeparator() : qMenu.addAction(sEntry));
        QAction* pChosen = qMenu.exec(qGlobalPosition);
        return pChosen && !pChosen->isSeparator() ? int(qActions.indexOf(pChosen)) : -1;
    }
    QAction* RunActionMenu(const QList<QAction*>& qActions, const QPoint& qGlobalPosition) override
    {
        if (!CanShowWidgets())
            return nullptr;
        // The menu shows the actions but does not own them; it triggers the
        // one chosen.
        QMenu qMenu;
        for (QAction* pAction : qActions) {
            if (pAction)
                qMenu.addAction(pAction);
            else
                qMenu.addSeparator();
        }
        QAction* pChosen = qMenu.exec(qGlobalPosition);
        // Only an action the caller passed in is returned. The separators belong to qMenu and are
        // gone once this method ends.
        return pChosen && qActions.contains(pChosen) ? pChosen : nullptr;
    }
    bool EditNames(const QString& sTitle, const QString& sHeadline, QStringList& qNames) override
    {
        // An empty std::function tests false here; calling it would throw.
        if (!CanShowWidgets() || !NamesDialog()) {
            qWarning().noquote() << sTitle + ":" << sHeadline << "(cancelled)";
            return false;
        }
        return NamesDialog()(sTitle, sHeadline, qNames);
    }
    int RunDialog(QDialog& qDialog) override
    {
        // -1 stays apart from QDialog::Rejected, which is 0, so a caller can tell a dialog that
        // was not shown from one the user dismissed.
        if (!CanShowWidgets()) {
            qWarning().noquote() << qDialog.windowTitle() + ":" << "(not shown)";
            return -1;
        }
        return qDialog.exec();
    }
};

CWidgetPrompt g_qDefaultPrompt;
// Null stands for g_qDefaultPrompt. The pointer is not owned, so whoever installs a prompt must
// reset it before destroying that prompt.
std::atomic<IUserPrompt*> g_pPrompt{nullptr};

// The one progress box of the default ReportProgress (work on the GUI
// thread runs one piece at a time).
QPointer<QProgressDialog>& ProgressBox()
{
    // A QPointer turns null by itself when the box is destroyed with its parent window, so the
    // next report makes a new box instead of using a dangling one.
    static QPointer<QProgressDialog> s_pBox;
    return s_pBox;
}

} // namespace

// Asks through the virtual Question(), so a prompt that overrides only that one decides this
// question as well.
bool IUserPrompt::WarningYesCancel(const QString& sTitle, const QString& sText, const QString& sDetail)
{
    return Question(sTitle, sDetail.isEmpty() ? sText : sText + "\n\n" + sDetail);
}

// One box serves all callers. The title is taken only when the box is made, the label on each call
// that does not close it.
bool IUserPrompt::ReportProgress(const QString& sTitle, const QString& sLabel, qint64 nDone, qint64 nTotal)
{
    if (!CanShowWidgets())
        return true;
    QPointer<QProgressDialog>& pBox = ProgressBox();
    // Also covers a total of 0 with nothing done. The closing call answers true even after a
    // cancel, so a caller must heed the answers of its earlier calls. Deleting the box drops its
    // cancelled state, and the next piece of work starts afresh.
    if (nDone >= nTotal) {
        delete pBox.data();
        return true;
    }
    if (!pBox) {
        pBox = new QProgressDialog(sLabel, QCoreApplication::translate("IUserPrompt", "Cancel"), 0, 1000,
                                   QApplication::activeWindow());
        pBox->setWindowTitle(sTitle);
        pBox->setWindowModality(Qt::WindowModal);
        pBox->setMinimumDuration(500);
        // Without these two the box would reset and hide itself on reaching its maximum; here only
        // the closing call ends it.
        pBox->setAutoReset(false);
        pBox->setAutoClose(false);
    }
    pBox->setLabelText(sLabel);
    // Thousandths: any 64-bit count fits the bar.
    const double dShare = nTotal > 0 ? double(qMax<qint64>(nDone, 0)) / double(nTotal) : 0.0;
    // 250 of 2000 gives 0.125 and so 125 on the bar; a negative nDone counts as 0.
    pBox->setValue(int(dShare * 1000.0));
    // The window repaints; until the box shows (and, window-modal, keeps
    // the user's clicks from the window) no input reaches the window
    // while the work is half done.
    QCoreApplication::processEvents(pBox->isVisible() ? QEventLoop::AllEvents
                                                      : QEventLoop::ExcludeUserInputEvents);
    // The events just processed may have destroyed the box, so the pointer is tested again; a box
    // that is gone counts as no cancel.
    return !pBox || !pBox->wasCanceled();
}

// Keeps a box apart from the one of ReportProgress(), since the two differ in modality and in when
// they show. There is no processEvents() call here: the event loop of the wait itself has to
// deliver the click on Cancel.
bool IUserPrompt::ReportWait(const QString& sTitle, const QString& sLabel, qint64 nDone, qint64 nTotal)
{
    if (!CanShowWidgets())
        return true;
    static QPointer<QProgressDialog> s_pBox;
    if (nDone >= nTotal) {
        delete s_pBox.data();
        return true;
    }
    if (!s_pBox) {
        s_pBox = new QProgressDialog(sLabel, QCoreApplication::translate("IUserPrompt", "Cancel"), 0, 1000,
                                     QApplication::activeWindow());
        s_pBox->setWindowTitle(sTitle);
        // Modal from its first moment: the windows are blocked before the
        // wait takes its first event.
        s_pBox->setWindowModality(Qt::ApplicationModal);
        s_pBox->setMinimumDuration(0);
        s_pBox->setAutoReset(false);
        s_pBox->setAutoClose(false);
        s_pBox->show();
    }
    if (s_pBox->windowTitle() != sTitle)
        s_pBox->setWindowTitle(sTitle);
    if (s_pBox->labelText() != sLabel)
        s_pBox->setLabelText(sLabel);
    // A wait of unknown length shows a busy bar.
    if (nTotal <= 1) {
        // A range of 0 to 0 is what makes Qt draw the busy bar. A caller that knows only start and
        // end reports 0 of 1, then 1 of 1 to close.
        s_pBox->setRange(0, 0);
    } else {
        // Set on each call, because an earlier call may have left the busy range. 3 of 8 then
        // shows as 375.
        s_pBox->setRange(0, 1000);
        s_pBox->setValue(int(double(qMax<qint64>(nDone, 0)) / double(nTotal) * 1000.0));
    }
    // Cancel hides the box; it stays up, modal, until the wait has ended.
    if (s_pBox->wasCanceled() && !s_pBox->isVisible())
        s_pBox->show();
    return !s_pBox->wasCanceled();
}

namespace {

// Takes the user's input away from every window while a pool wait runs
// before its box shows.
class CInputRefusal final : public QObject
{
protected:
    // Installed on the application object, so it sees events before their receivers do. Returning
    // true drops an event for good; it is not queued for later.
    bool eventFilter(QObject* pObject, QEvent* pEvent) override
    {
        // Native input reaches the QWindow first and a widget after it, so both kinds are
        // filtered. Other objects, such as timers, keep their events.
        if (!pObject->isWidgetType() && !pObject->isWindowType())
            return false;
        switch (pEvent->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        default:
            return false;
        }
    }
};

} // namespace

// Moves through three states: idle (timer invalid), refusing input (timer running), box shown.
// With calls at 0, 200 and 520 ms, the first installs the filter, the second just answers true,
// and the third removes the filter and opens the box. The switch happens only inside a call, so
// the caller has to keep reporting during the wait.
bool IUserPrompt::ReportPoolWait(const QString& sTitle, const QString& sLabel, qint64 nDone, qint64 nTotal)
{
    if (!CanShowWidgets())
        return true;
    static QPointer<CInputRefusal> s_pRefusal;
    static QElapsedTimer s_qSince;
    static bool s_bShown = false;
    if (nDone >= nTotal) {
        // Destroying the filter object also removes it from the application. It has no parent, so
        // this and the takeover below are what free it.
        delete s_pRefusal.data();
        s_qSince.invalidate();
        // Saved before the reset; ReportWait() needs its closing call only if the box was opened.
        const bool bShown = s_bShown;
        s_bShown = false;
        return bShown ? ReportWait(sTitle, sLabel, nDone, nTotal) : true;
    }
    if (s_bShown)
        return ReportWait(sTitle, sLabel, nDone, nTotal);
    if (!s_qSince.isValid()) {
        s_qSince.start();
        s_pRefusal = new CInputRefusal;
        QCoreApplication::instance()->installEventFilter(s_pRefusal);
    }
    if (s_qSince.elapsed() < 500)
        return true;
    // The box takes over: application-modal from the moment it shows.
    delete s_pRefusal.data();
    s_bShown = true;
    return ReportWait(sTitle, sLabel, nDone, nTotal);
}

// nDone is held below the total because a report at the total would close the box: with a total of
// 10, Step(10) reports 9. With a total of 0 it reports -1 of 0, which still counts as open and
// shows an empty bar.
bool CPromptProgress::Step(qint64 nDone)
{
    // Set before the report, so that the Close() after a cancel really sends the closing call.
    m_bOpen = true;
    const bool bGoOn = UserPrompt()->ReportProgress(m_sTitle, m_sLabel, qMin(nDone, m_nTotal - 1), m_nTotal);
    if (!bGoOn)
        Close();
    return bGoOn;
}

// Does nothing before the first Step() and may be called repeatedly. It asks UserPrompt() anew, so
// the prompt must not be swapped between Step() and Close(), or the box of the old one stays open.
void CPromptProgress::Close()
{
    if (m_bOpen)
        UserPrompt()->ReportProgress(m_sTitle, m_sLabel, m_nTotal, m_nTotal);
    m_bOpen = false;
}

int RunModalDialog(QDialog& qDialog)
{
    const int nResult = UserPrompt()->RunDialog(qDialog);
    // Folds -1 and any custom result code into Rejected, so callers have just two outcomes to
    // handle.
    return nResult == QDialog::Accepted ? nResult : int(QDialog::Rejected);
}

IUserPrompt* UserPrompt()
{
    // Loaded once, so the pointer tested is the one returned even if another thread installs a
    // prompt in between.
    IUserPrompt* p = g_pPrompt.load();
    return p ? p : &g_qDefaultPrompt;
}

void SetUserPrompt(IUserPrompt* pPrompt)
{
    g_pPrompt.store(pPrompt);
}

void SetNamesDialog(const std::function<bool(const QString&, const QString&, QStringList&)>& fnDialog)
{
    NamesDialog() = fnDialog;
}

QString FirstDialogDirectory(const QString& sDirectory)
{
    static std::atomic<bool> s_bFirst{true};
    // exchange() lets exactly one caller see true, even across threads. The first call uses up the
    // rule whatever it is given: after a first call with "/data", a later empty directory comes
    // back empty.
    const bool bFirst = s_bFirst.exchange(false);
    return bFirst && sDirectory.isEmpty() ? QDir::currentPath() : sDirectory;
}

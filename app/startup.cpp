/*
 * Builds the process-wide managers, joins the subsystems through installed functions, and runs
 * work so that an uncaught exception becomes a message on standard error and exit code 70.
 * Exceptions are caught at two levels: RunGuarded takes what leaves the given function directly,
 * and CApplication::notify takes what an event handler throws while guarding is on. The two meet
 * in m_sFailure, which Fail sets during the run and RunGuarded reads after it. RunBatch and
 * ReleaseModules share one module list, held by CModuleInterface and reached by reference.
 */
#include "app/startup.h"

#include "analysis/analyzeitemmanager.h"
#include "analysis/datafiltermanager.h"
#include "app/solutionservices.h"
#include "core/debuglog.h"
#include "core/nametables.h"
#include "core/preferences.h"
#include "core/taskmanager.h"
#include "core/threadpool.h"
#include "core/userprompt.h"
#include "docks/choosedialog.h"
#include "docks/issuesdialog.h"
#include "docks/multiplerenamingdialog.h"
#include "grid/gridblockaccess.h"
#include "grid/gridmanager.h"
#include "grid/memorymanager.h"
#include "mainwindow/widgetmanager.h"
#include "mainwindow/windowservices.h"
#include "render/drawable/drawablemanager.h"
#include "render/selectable/selectablemanager.h"
#include "render/selectable/selectableservices.h"
#include "render/viewer/shadermanager.h"
#include "simulation/gridissues.h"
#include "simulation/moduleinterface.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"
#include "simulation/simulationservices.h"
#include "solution/solutionmanager.h"

#include <QFont>
#include <QIcon>

#include <cstdio>
#include <exception>

namespace {

void PrintFailure(const QString& sText)
{
    const QByteArray qLine = QString("Orvik stopped after an unexpected error: %1\n").arg(sText).toUtf8();
    std::fputs(qLine.constData(), stderr);
    std::fflush(stderr);
}

} // namespace

void Startup::BuildProcessObjects()
{
    // The order of construction; each is destroyed in the reverse order.
    CAnalyzeItemManager::Instance();
    CDataFilterManager::Instance();
    CDebugLog::Instance();
    CDrawableManager::Instance();
    CGridManager::Instance();
    CMemoryManager::Instance();
    CModuleInterface::GetModuleList();
    CPreferences::Instance();
    GetStyleSheetPaths();
    CSelectableManager::Instance();
    CShaderManager::Instance();
    CSimulationManager::Instance();
    CSolutionManager::Instance();
    CTaskManager::Instance();
    CWidgetManager::Instance();
    // The global pool takes as many threads as the process may use CPUs.
    GlobalThreadPool();
    InstallServices();
}

namespace {

// The question asked when the data of linked items differ: one option per
// way of settling them, in the program's choice dialog.
int AskLinkQuestion(const QString& sTitle, const QString& sIcon, const QString& sText, const QStringList& qOptions)
{
    CChooseDialog qDialog;
    qDialog.setWindowTitle(sTitle);
    if (!sIcon.isEmpty())
        qDialog.setWindowIcon(QIcon(sIcon));
    qDialog.SetTitle(sText);
    qDialog.SetOptions(qOptions);
    // The index is read only after an accepted dialog; closing it any other way gives -1, which is
    // no option's index.
    return UserPrompt()->RunDialog(qDialog) == QDialog::Accepted ? int(qDialog.GetChosenIndex()) : -1;
}

} // namespace

void Startup::InstallServices()
{
    InstallGridServices();
    InstallSolutionServices();
    InstallSimulationServices();
    InstallSelectableServices();
    InstallWindowServices();
    SetNamesDialog(&CMultipleRenamingDialog::EditNames);
    SetGridIssuesResolver(&CIssuesDialog::ResolveIssues);
    ISimulation::SetLinkQuestion(&AskLinkQuestion);
}

QSurfaceFormat Startup::DefaultSurfaceFormat()
{
    // The constructor takes option flags, and setOption below adds the debug flag to them instead
    // of replacing them. The values are a request: the context and surface actually created may
    // differ, for example in the number of samples.
    QSurfaceFormat qFormat(QSurfaceFormat::DeprecatedFunctions);
    qFormat.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    qFormat.setRenderableType(QSurfaceFormat::OpenGL);
    qFormat.setDepthBufferSize(24);
    qFormat.setStencilBufferSize(8);
    qFormat.setOption(QSurfaceFormat::DebugContext, true);
    qFormat.setProfile(QSurfaceFormat::CompatibilityProfile);
    qFormat.setSamples(8);
    return qFormat;
}

void Startup::SetOpenGLDefaults()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true);
    QCoreApplication::setAttribute(Qt::AA_UseDesktopOpenGL, true);
    QSurfaceFormat::setDefaultFormat(DefaultSurfaceFormat());
}

void Startup::RoundApplicationFont()
{
    QFont qFont = QApplication::font();
    // Qt reports a point size of -1 for a font sized in pixels, and such a font keeps its size.
    // Otherwise 8.25 becomes 8 and 9.5 becomes 10.
    if (qFont.pointSizeF() > 0)
        qFont.setPointSize(qRound(qFont.pointSizeF()));
    QApplication::setFont(qFont);
}

int Startup::RunGuarded(const std::function<int()>& fRun)
{
    // Null when the application is a plain QApplication or does not exist yet; then only
    // exceptions that leave fRun itself are caught here.
    auto* pApplication = dynamic_cast<CApplication*>(QCoreApplication::instance());
    if (pApplication)
        pApplication->SetGuarding(true);
    int nResult = FailureExitCode;
    try {
        nResult = fRun();
    } catch (const std::exception& e) {
        PrintFailure(QString::fromLocal8Bit(e.what()));
        nResult = FailureExitCode;
    } catch (...) {
        PrintFailure("unknown exception");
        nResult = FailureExitCode;
    }
    if (pApplication) {
        pApplication->SetGuarding(false);
        // fRun can return normally although a handler threw, since notify has swallowed the
        // exception. If fRun returns 0 but a failure text is stored, the result is still 70.
        // Switching guarding off leaves the text in place, so it can be read here.
        if (!pApplication->GetFailure().isEmpty())
            nResult = FailureExitCode;
    }
    return nResult;
}

int Startup::RunBatch(QApplication* pApplication, int nArgc, char** pArgv)
{
    QVector<IModuleInterface*>& qModules = CModuleInterface::GetModuleList();
    CModuleInterface::RegisterModules(qModules);
    CModuleInterface::InitialiseModules(qModules);
    const QString sName = nArgc > 1 ? QString::fromUtf8(pArgv[1]) : QString();
    IModuleInterface* pModule = CModuleInterface::FindModuleByName(qModules, sName);
    if (!pModule) {
        std::fputs("Failed to locate the given module\n", stderr);
        std::fflush(stderr);
        return 1;
    }
    // The module gets the arguments unshifted: the program name at 0 and its own name at 1.
    return RunGuarded([&] { return pModule->RunBatchMode(pApplication, nArgc, pArgv); });
}

void Startup::ReleaseModules()
{
    QVector<IModuleInterface*>& qModules = CModuleInterface::GetModuleList();
    // The copy keeps the pointers while the registry is emptied before the first delete, so a
    // module's destructor that looks there finds no deleted neighbour. A second call finds an
    // empty list and deletes nothing.
    const QVector<IModuleInterface*> qCopy = qModules;
    qModules.clear();
    for (IModuleInterface* pModule : qCopy)
        delete pModule;
}

// QApplication keeps the reference to nArgc, so the variable and pArgv must outlive this object.
CApplication::CApplication(int& nArgc, char** pArgv)
    : QApplication(nArgc, pArgv)
{
}

bool CApplication::notify(QObject* pReceiver, QEvent* pEvent)
{
    if (!m_bGuarding)
        return QApplication::notify(pReceiver, pEvent);
    try {
        return QApplication::notify(pReceiver, pEvent);
    } catch (const std::exception& e) {
        Fail(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        Fail("unknown exception");
    }
    // Reached only after a failure: the event counts as not handled, and control returns normally
    // to Qt.
    return false;
}

void CApplication::Fail(const QString& sText)
{
    // Only the first failure is kept and printed, as handlers may throw again before the loop
    // ends. An empty text is replaced because an empty m_sFailure means that nothing failed.
    if (m_sFailure.isEmpty()) {
        m_sFailure = sText.isEmpty() ? QString("unknown exception") : sText;
        PrintFailure(m_sFailure);
    }
    // This is QCoreApplication::exit, not the C function: it tells the running event loop to stop
    // and returns. With no loop running it does nothing, and the stored text alone carries the
    // failure to RunGuarded.
    exit(Startup::FailureExitCode);
}

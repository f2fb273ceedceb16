/*
 * Drives the real main window for tests and turns what it draws into colours a test can compare.
 * Most functions find a widget, action or drawer by its name or place, act on it as a user would,
 * and report a missing piece through their return value. Questions that block inside a triggered
 * action are answered by hooks or prompt entries set up beforehand, so the answer has to be in
 * place before the trigger. Rendering and projection share the active drawer, and the colour
 * functions rebuild the expected value from the same tables the views use. Simulations, modules
 * and preferences are process-wide, so starting a new run must empty them explicitly.
 */
#include "support/windowpixels.h"

#include "app/startup.h"
#include "core/preferences.h"
#include "docks/listdialog.h"
#include "mainwindow/mainwindow.h"
#include "modules/plot3d/plot3ddialog.h"
#include "modules/plot3d/plot3dmodule.h"
#include "modules/plot3d/plot3dsimulation.h"
#include "render/colormap/colormaptables.h"
#include "render/drawable/drawable.h"
#include "render/drawable/drawablemanager.h"
#include "render/selectable/selectablemanager.h"
#include "render/viewer/annotationcolormap.h"
#include "render/viewer/oglviewer.h"
#include "render/viewer/opengldrawer.h"
#include "render/viewer/viewerservices.h"
#include "simulation/moduleinterface.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"
#include "support/actionsweep.h"
#include "support/pixelmatch.h"
#include "support/plot3danswers.h"
#include "support/plot3drecords.h"
#include "support/plot3dwindow.h"
#include "support/scriptedprompt.h"
#include "support/testenv.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <algorithm>
#include <cmath>

namespace WindowPixels {

std::unique_ptr<CMainWindow> StartTest(const QTemporaryDir& qData, const QTemporaryDir& qSettings,
                                       const char* szProgramBody)
{
    // qFail only records the failure and returns, so each failing path also has to return null for
    // the caller to stop on.
    if (!qData.isValid() || !qSettings.isValid()) {
        QTest::qFail("no temporary folder", __FILE__, __LINE__);
        return nullptr;
    }
    // On Linux this variable decides where user settings live. It has to be set before the store
    // on the next line is opened, or clear() would empty the user's own settings.
    qputenv("XDG_CONFIG_HOME", qSettings.path().toUtf8());
    QSettings(QSettings::UserScope, "Tamrel", "Orvik").clear();
    // The return inside QFAIL leaves only this lambda: the test is marked as failed, but the code
    // that asked for the exit carries on.
    ViewerServices().m_fnExit = [](int nCode) { QFAIL(qPrintable(QString("exit %1").arg(nCode))); };
    QString sError;
    // A null body skips the Fortran step altogether, for tests that need no generated files.
    if (szProgramBody &&
        !TestEnv::RunFortran(qData.path(), Plot3DRecords::WithQWriter(szProgramBody).constData(), &sError)) {
        QTest::qFail(qPrintable(sError), __FILE__, __LINE__);
        return nullptr;
    }
    return NewWindow();
}

std::unique_ptr<CMainWindow> NewWindow(int nWidth, int nHeight)
{
    // The plain scene is set before the window exists, so the first frame already has the known
    // background that the pixel comparisons rely on.
    PixelMatch::PlainScene(Plot3DWindow::Background());
    auto pWindow = std::make_unique<CMainWindow>();
    pWindow->resize(nWidth, nHeight);
    pWindow->show();
    // Showing a window is asynchronous. Without this wait a caller could render or click before
    // the window is on the screen. On failure the unique_ptr destroys the window on return.
    if (!QTest::qWaitForWindowExposed(pWindow.get())) {
        QTest::qFail("the main window is never exposed", __FILE__, __LINE__);
        return nullptr;
    }
    return pWindow;
}

void DiscardSimulations()
{
    for (qint64 nId : CSimulationManager::Instance()->GetSimulationIds())
        CSimulationManager::Instance()->DiscardSimulation(nId);
    // deleteLater() normally waits for an event loop, which a test function may not reach. This
    // delivers the pending deletions of every object at once.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool NewRun(std::unique_ptr<CMainWindow>& pWindow)
{
    // The shader programs and colour tables the process keeps were made in
    // the first window's context: a new window draws with them only in the
    // program's shared contexts (the test's main is RunStartupGlTest).
    if (!QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts)) {
        QTest::qFail("a new run needs the program's shared GL contexts: start the test with RunStartupGlTest",
                     __FILE__, __LINE__);
        return false;
    }
    // The window goes first, while the simulations it shows still exist, then the simulations, and
    // the modules last. An empty pointer is accepted here. If the new window fails below, pWindow
    // stays empty.
    pWindow.reset();
    DiscardSimulations();
    Startup::ReleaseModules();
    // What a new process would not have: the formula variables come back
    // only from the settings store, which the new window reads.
    CPreferences& qPreferences = CPreferences::Instance();
    // The five containers describe the same variables, so they are cleared together; emptying only
    // some would leave ids without their names or formulas.
    qPreferences.m_qUserVariableIds.clear();
    qPreferences.m_qUserVariableNames.clear();
    qPreferences.m_qUserVariableFormulas.clear();
    qPreferences.m_qUserVariablePositions.clear();
    qPreferences.m_qUserVariableUsedVariables.clear();
    pWindow = NewWindow();
    return pWindow != nullptr;
}

bool QuitAndRunAgain(std::unique_ptr<CMainWindow>& pWindow, CScriptedPrompt& qPrompt)
{
    // Counted before close(), because the answers must be waiting when the questions come. Three
    // open simulations queue three answers of 1.
    const int nSimulations = CSimulationManager::Instance()->GetSimulationIds().size();
    for (int n = 0; n < nSimulations; ++n)
        qPrompt.m_qChoices << 1;
    // close() returns false when the window ignores the close event. The window then still exists
    // and pWindow still owns it, with no new run started.
    if (!pWindow->close()) {
        QTest::qFail(qPrintable("the window did not close:\n" + qPrompt.m_qMessages.join('\n')), __FILE__, __LINE__);
        return false;
    }
    return NewRun(pWindow);
}

bool SaveAs(CMainWindow& qWindow, CScriptedPrompt& qPrompt, const QString& sPath)
{
    // The path is queued before the slot is called, since the file question is asked while the
    // slot runs.
    qPrompt.m_qFiles << sPath;
    qWindow.SlotSaveSimulation();
    const ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(qWindow.GetActiveSimulationId());
    // A file left at this path earlier would pass the first test alone, so the simulation must
    // also have taken the path as its name.
    return QFile::exists(sPath) && pSimulation && pSimulation->GetFileName() == sPath;
}

bool ExportCompleteRestart(CMainWindow& qWindow, CScriptedPrompt& qPrompt, const QString& sPath)
{
    qPrompt.m_qFiles << sPath;
    return Command(qWindow, "File > Export > Restart > Complete") && QFile::exists(sPath);
}

bool ImportCompleteRestart(CMainWindow& qWindow, CScriptedPrompt& qPrompt, const QString& sPath)
{
    qPrompt.m_qFiles << sPath;
    const bool bDone = Command(qWindow, "File > Import > Restart > Complete (Data and Display)");
    // Runs even when the command was not found, so pending deletions never outlast this call.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return bDone;
}

SListAnswers::SListAnswers(const QList<int>& qRowsToTake) : qRows(qRowsToTake)
{
    // The hook holds a pointer to this object, which is why the struct cannot be copied and must
    // outlive each dialog it is to answer.
    CListDialog::SetRunHook([this](CListDialog& qDialog) {
        qTitles << qDialog.windowTitle();
        // Each dialog uses up one row, so qRows holds what is still unused. With {2, -1} the first
        // dialog takes row 2, the second is skipped by the -1, and a third is skipped because the
        // list is empty.
        const int nRow = qRows.isEmpty() ? -1 : qRows.takeFirst();
        if (nRow < 0)
            return int(QDialog::Rejected);
        qDialog.SetSelectedRows({nRow});
        qDialog.on_m_pOKB_clicked();
        return int(QDialog::Accepted);
    });
}

SListAnswers::~SListAnswers()
{
    // Clears the hook and does not put back one that was set before this object was made, so two
    // of these should not overlap.
    CListDialog::SetRunHook(nullptr);
}

CPlot3DSimulation* OpenPlot3D(CMainWindow& qWindow, const QStringList& qFiles, bool bTransient)
{
    QAction* pAction = Plot3DWindow::Plot3DAction(qWindow);
    if (!pAction)
        return nullptr;
    const qint64 nBefore = qWindow.GetActiveSimulationId();
    {
        // The inner scope limits the answers to this one trigger; later data dialogs are not
        // answered by them.
        CPlot3DDialogAnswers qAnswers(qFiles, bTransient);
        pAction->trigger();
    }
    const qint64 nId = qWindow.GetActiveSimulationId();
    // Success is judged by the active simulation changing. An unchanged id means that the dialog
    // made nothing, even though the action ran.
    if (nId == nBefore)
        return nullptr;
    CPlot3DSimulation* p = CPlot3DModule::FindPlot3DSimulation(nId);
    if (p)
        Fit(qWindow);
    return p;
}

CPlot3DSimulation* ReadPlot3DAgain(CMainWindow& qWindow, const QString& sQFile, const QStringList& qMessages)
{
    auto* pModule = CModuleInterface::FindModuleById(CModuleInterface::GetModuleList(), CPlot3DSimulation::ModuleId);
    QAction* pAction = nullptr;
    for (QAction* p : pModule ? pModule->GetImportActions() : QVector<QAction*>())
        if (p->text() == "Plot3D...")
            pAction = p;
    if (!pAction)
        return nullptr;
    // Failure is detected by this list growing during the trigger. The caller must therefore pass
    // the prompt's live message list; a copy would never grow, and every failure would look like a
    // success.
    const int nMessages = qMessages.size();
    CPlot3DDialog::SetFileChooser([sQFile](const QString&, const QString&, const QString&) { return sQFile; });
    CPlot3DDialog::SetRunHook([sQFile](CPlot3DDialog& qDialog) {
        // The button number selects the operation: 1 replaces the Q file, with the chooser set
        // above supplying the path, and 0 removes it.
        qDialog.SlotPushButtonClicked(QPoint(1, 1), sQFile.isEmpty() ? 0 : 1);
        qDialog.on_m_pOKB_clicked();
        return qDialog.result();
    });
    pAction->trigger();
    // The hooks are static and stay set until cleared, so they are removed before the result is
    // examined.
    CPlot3DDialog::SetRunHook({});
    CPlot3DDialog::SetFileChooser({});
    return qMessages.size() == nMessages ? CPlot3DModule::FindPlot3DSimulation(qWindow.GetActiveSimulationId())
                                         : nullptr;
}

void Fit(CMainWindow& qWindow)
{
    if (COpenGLDrawer* pDrawer = ActiveDrawer(qWindow)) {
        // The image is thrown away; the call is made for its redraw, which brings the geometry up
        // to date before the fit measures it.
        Render(qWindow);
        pDrawer->FitScene(false);
    }
}

void Select(CMainWindow& qWindow, const QList<ISelectable*>& qSelectables)
{
    const qint64 nViewId = qWindow.GetActiveViewerId();
    CSelectableManager::Instance()->SetSelection(nViewId, qWindow.GetActiveSimulationId(nViewId), qSelectables);
    qWindow.RedrawViewers(nViewId, false, true);
}

bool ShadeBy(CMainWindow& qWindow, ISelectable* pSelectable, const QString& sScalar)
{
    if (!pSelectable)
        return false;
    Select(qWindow, {pSelectable});
    // The command acts on the selection made above. The scalar is typed only if the command ran,
    // and the selection is cleared in either case.
    const bool bDone = Command(qWindow, "Display > Shaded") && ChooseScalar(qWindow, sScalar);
    Select(qWindow, {});
    return bDone;
}

namespace {

bool EnterInField(CMainWindow& qWindow, const char* szField, const QString& sName)
{
    auto* pEdit = qWindow.findChild<QLineEdit*>(szField);
    if (!pEdit || !pEdit->isEnabled())
        return false;
    pEdit->setText(sName);
    // setText() does not emit returnPressed or editingFinished, so the key press is what makes the
    // field act on the name. The true returned below means that the name was entered, not that the
    // window knew it.
    QTest::keyClick(pEdit, Qt::Key_Return);
    return true;
}

} // namespace

bool ChooseScalar(CMainWindow& qWindow, const QString& sName)
{
    return EnterInField(qWindow, "m_pScalarFunctionE", sName);
}

bool ChooseVector(CMainWindow& qWindow, const QString& sName)
{
    return EnterInField(qWindow, "m_pVectorFunctionE", sName);
}

std::function<int(QDialog&)> PickVariable(const QString& sName)
{
    // The name is captured by value because the function runs later, when the dialog opens and the
    // caller's string may be gone.
    return [sName](QDialog& qDialog) {
        auto* pTree = qDialog.findChild<QTreeWidget*>("m_pVariableTree");
        auto* pOK = qDialog.findChild<QPushButton*>("m_pOKB");
        // The search covers nested rows and compares the whole text of column 0. If several rows
        // carry the name, the first one is picked.
        const QList<QTreeWidgetItem*> qRows =
            pTree ? pTree->findItems(sName, Qt::MatchExactly | Qt::MatchRecursive, 0) : QList<QTreeWidgetItem*>();
        if (qRows.isEmpty() || !pOK)
            return int(QDialog::Rejected);
        pTree->clearSelection();
        pTree->setCurrentItem(qRows.first());
        qRows.first()->setSelected(true);
        pOK->click();
        // Returns what the click left in the dialog instead of assuming acceptance; clicking a
        // disabled OK button does nothing.
        return qDialog.result();
    };
}

bool Command(CMainWindow& qWindow, const QString& sKey)
{
    QAction* pAction = ActionSweep::Find(qWindow, sKey);
    if (!pAction || !pAction->isEnabled())
        return false;
    // trigger() runs the connected slots before it returns, so any dialog they open must already
    // have its answer queued. True means triggered, not that the command achieved anything.
    pAction->trigger();
    return true;
}

QWidget* NewIsoSurface(CMainWindow& qWindow, CScriptedPrompt& qPrompt, const QString& sVariable)
{
    if (!Command(qWindow, "Create > ISO Surface"))
        return nullptr;
    auto* pDock = qWindow.findChild<QWidget*>("CISOSurfaceDataDock");
    auto* pButton = pDock ? pDock->findChild<QPushButton*>("m_pVariableB") : nullptr;
    if (!pButton)
        return nullptr;
    // Queued only once the button is known to exist, so a failed call leaves no unused runner in
    // the prompt. The click below then opens the dialog that takes it. The dock is returned even
    // if the variable was not found.
    qPrompt.m_qDialogRunners << PickVariable(sVariable);
    pButton->click();
    return pDock;
}

bool Translate(CMainWindow& qWindow, ISelectable* pSelectable, const QString& sOffset)
{
    if (!pSelectable)
        return false;
    Select(qWindow, {pSelectable});
    if (!Command(qWindow, "Edit > Transform > Translate..."))
        return false;
    auto* pDock = qWindow.findChild<QWidget*>("CTranslateDataDock");
    auto* pOffset = pDock ? pDock->findChild<QLineEdit*>("m_pOffsetE") : nullptr;
    auto* pApply = pDock ? pDock->findChild<QPushButton*>("m_pApplyB") : nullptr;
    if (!pOffset || !pApply)
        return false;
    pOffset->setFocus();
    pOffset->setText(sOffset);
    QTest::keyClick(pOffset, Qt::Key_Return);
    pApply->click();
    Select(qWindow, {});
    return true;
}

QAction* TimeHistoryAction(CMainWindow& qWindow)
{
    COglViewer* pViewer = qWindow.GetActiveViewer();
    // The entry is found by its position, so it depends on the order in which the viewer builds
    // this menu. value() gives null when the list has fewer than seven entries.
    QAction* pAction = pViewer ? pViewer->GetPlotterActions(Qt::Horizontal).value(6) : nullptr;
    if (!pAction)
        return nullptr;
    // The slot is looked up by name at run time. Renaming it would still compile, but the enabled
    // state read below would no longer be refreshed.
    QMetaObject::invokeMethod(pViewer, "SlotUpdateTimeHistoryEnabled");
    return pAction->isEnabled() ? pAction : nullptr;
}

QString StatusText(CMainWindow& qWindow)
{
    auto* pBar = qWindow.findChild<QStatusBar*>();
    return pBar ? pBar->currentMessage() : QString();
}

COpenGLDrawer* ActiveDrawer(CMainWindow& qWindow)
{
    COglViewer* pViewer = qWindow.GetActiveViewer();
    return pViewer ? pViewer->GetDrawer() : nullptr;
}

QImage Render(CMainWindow& qWindow)
{
    COpenGLDrawer* pDrawer = ActiveDrawer(qWindow);
    if (!pDrawer)
        return QImage();
    pDrawer->Redraw(false);
    return pDrawer->grabFramebuffer();
}

QImage RenderBox(CMainWindow& qWindow, const DVector3D& dLow, const DVector3D& dHigh)
{
    COpenGLDrawer* pDrawer = ActiveDrawer(qWindow);
    if (!pDrawer)
        return QImage();
    // Dropping the earlier rotation first makes the fit independent of how the view was turned
    // before.
    pDrawer->SetViewMatrix(QMatrix4x4());
    pDrawer->FitBox(dLow, dHigh);
    return Render(qWindow);
}

QImage Shown(CMainWindow& qWindow)
{
    COpenGLDrawer* pDrawer = ActiveDrawer(qWindow);
    // The context does not exist until the widget has been initialised, so a view that was never
    // shown gives a null image.
    if (!pDrawer || !pDrawer->context())
        return QImage();
    pDrawer->makeCurrent();
    // The frame buffer is measured in device pixels: a view 300 wide at a ratio of 1.5 has 450
    // columns.
    const int w = int(pDrawer->width() * pDrawer->devicePixelRatioF());
    const int h = int(pDrawer->height() * pDrawer->devicePixelRatioF());
    // The view's frame buffer may be multisampled: resolved into a plain one
    // of the same size, then read.
    QOpenGLFramebufferObject qResolved(w, h);
    QOpenGLExtraFunctions* f = pDrawer->context()->extraFunctions();
    f->glBindFramebuffer(GL_READ_FRAMEBUFFER, pDrawer->defaultFramebufferObject());
    f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, qResolved.handle());
    // Resolving a multisampled buffer requires source and target rectangles of the same size,
    // hence the identical coordinates.
    f->glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    f->glBindFramebuffer(GL_FRAMEBUFFER, pDrawer->defaultFramebufferObject());
    // Reading the image back needs the current context, so it happens before doneCurrent().
    const QImage q = qResolved.toImage();
    pDrawer->doneCurrent();
    return q.convertToFormat(QImage::Format_RGB32);
}

void ClickAt(CMainWindow& qWindow, const QPoint& qPixel)
{
    COpenGLDrawer* p = ActiveDrawer(qWindow);
    if (!p)
        return;
    const QPoint g = p->mapToGlobal(qPixel);
    QCursor::setPos(g);
    // The move is sent directly, so the view has handled it before the press, without waiting for
    // the window system to report the new cursor position. It carries no button and so counts as
    // hovering, not dragging.
    QMouseEvent e(QEvent::MouseMove, qPixel, g, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(p, &e);
    QTest::mousePress(p, Qt::LeftButton, Qt::NoModifier, qPixel);
    QTest::mouseRelease(p, Qt::LeftButton, Qt::NoModifier, qPixel);
}

QString AltClickAt(CMainWindow& qWindow, const QPoint& qPixel)
{
    COpenGLDrawer* p = ActiveDrawer(qWindow);
    const qint64 nSimulation = qWindow.GetActiveSimulationId();
    if (!p || nSimulation < 0)
        return QString();
    // The output is cumulative, so its length before the click tells a new line from an old one.
    // If the click adds several lines, the last is returned.
    const int nBefore = CSimulationManager::Instance()->GetProcessOutput(nSimulation).size();
    const QPoint g = p->mapToGlobal(qPixel);
    QCursor::setPos(g);
    QMouseEvent e(QEvent::MouseMove, qPixel, g, Qt::NoButton, Qt::NoButton, Qt::AltModifier);
    QApplication::sendEvent(p, &e);
    QTest::mousePress(p, Qt::LeftButton, Qt::AltModifier, qPixel);
    QTest::mouseRelease(p, Qt::LeftButton, Qt::AltModifier, qPixel);
    // The mouse events carry Alt only as a modifier. This release tells the view that the key is
    // up again.
    QTest::keyRelease(p, Qt::Key_Alt);
    const QStringList q = CSimulationManager::Instance()->GetProcessOutput(nSimulation);
    return q.size() > nBefore ? q.last() : QString();
}

QPoint Project(CMainWindow& qWindow, const DVector3D& dPoint)
{
    COpenGLDrawer* pDrawer = ActiveDrawer(qWindow);
    if (!pDrawer)
        return QPoint(-1, -1);
    // The matrices apply from right to left: view first, then projection. They are read as they
    // are now, so the camera must already be set as it was for the image being examined.
    const QVector4D c = pDrawer->GetProjectionMatrix() * pDrawer->GetViewMatrix()
                      * QVector4D(float(dPoint.x), float(dPoint.y), float(dPoint.z), 1.0f);
    const double x = c.x() / c.w(), y = c.y() / c.w();
    const double dRatio = pDrawer->devicePixelRatioF();
    // Maps -1..1 to pixels, with y flipped because image rows count from the top. In a 400 by 200
    // view at ratio 1, x = 0.5 and y = 0.5 give (300, 50). floor() keeps a point just outside the
    // left or top edge at -1, where a plain cast would move it to 0.
    return QPoint(int(std::floor((x + 1.0) * 0.5 * pDrawer->width() * dRatio)),
                  int(std::floor((1.0 - y) * 0.5 * pDrawer->height() * dRatio)));
}

// dMin and dMax must differ, because the value is divided by their distance.
QColor ColormapColor(double dValue, double dMin, double dMax, int nTable)
{
    FillColormapTables();
    const QByteArray& qImage = ColormapTextureImages().value(nTable);
    // Three bytes per texel. An unknown table yields an empty array and so an invalid colour.
    if (qImage.size() < 3 * ColormapTextureWidth)
        return QColor();
    // Texture coordinate 0 is the minimum and 1 the maximum; linear filtering
    // mixes the two texels around it, the ends clamped.
    const double t = std::clamp((dValue - dMin) / (dMax - dMin), 0.0, 1.0);
    // Texel centres lie at half steps, hence the -0.5. With 1,024 texels, t = 0.5 gives u = 511.5,
    // an equal mix of texels 511 and 512.
    const double u = t * ColormapTextureWidth - 0.5;
    const int n0 = std::clamp(int(std::floor(u)), 0, ColormapTextureWidth - 1);
    const int n1 = std::clamp(n0 + 1, 0, ColormapTextureWidth - 1);
    const double f = std::clamp(u - std::floor(u), 0.0, 1.0);
    auto Channel = [&](int c) {
        // char may be signed, in which case a channel of 200 would read as -56 without the cast.
        const double a = uchar(qImage[3 * n0 + c]), b = uchar(qImage[3 * n1 + c]);
        // At t = 0, u is -0.5 and f becomes 0.5, which would mix in texel 1. Below zero the first
        // texel is therefore taken alone. At the upper end n0 and n1 coincide, so no such case is
        // needed.
        return int(std::lround(u < 0.0 ? a : a + (b - a) * f));
    };
    return QColor(Channel(0), Channel(1), Channel(2));
}

QPair<QColor, QColor> TableEnds(int nTable)
{
    FillColormapTables();
    const qint64 n = ColormapEntryCounts().value(nTable);
    auto Entry = [nTable](qint64 i) {
        return QColor(int(ColormapRedChannels()[nTable][i]), int(ColormapGreenChannels()[nTable][i]),
                      int(ColormapBlueChannels()[nTable][i]));
    };
    // Entry() indexes the channels unchecked, so it is called only when the table has entries;
    // otherwise both colours are invalid.
    return n > 0 ? qMakePair(Entry(0), Entry(n - 1)) : QPair<QColor, QColor>();
}

bool Near(QRgb c, const QColor& q, int nTolerance)
{
    return qAbs(qRed(c) - q.red()) <= nTolerance && qAbs(qGreen(c) - q.green()) <= nTolerance
        && qAbs(qBlue(c) - q.blue()) <= nTolerance;
}

bool NearOver(QRgb c, const QColor& q, const QColor& qBackground, int nTolerance)
{
    const int aPixel[3] = {qRed(c), qGreen(c), qBlue(c)};
    const int aColour[3] = {q.red(), q.green(), q.blue()};
    const int aBack[3] = {qBackground.red(), qBackground.green(), qBackground.blue()};
    // The cover from the channel where colour and background differ most.
    int m = 0;
    // The widest channel gives the largest divisor below, so rounding in the pixel disturbs the
    // cover least. For red on white, red does not differ at all and green is used: pixel (255,
    // 128, 128) gives a = 127 / 255, about 0.5.
    for (int n = 1; n < 3; ++n)
        if (qAbs(aColour[n] - aBack[n]) > qAbs(aColour[m] - aBack[m]))
            m = n;
    // The widest difference being zero means that colour and background are equal, and no cover
    // can be computed.
    if (aColour[m] == aBack[m])
        return Near(c, q, nTolerance);
    const double a = double(aPixel[m] - aBack[m]) / double(aColour[m] - aBack[m]);
    // A bare background pixel fits the blend exactly with a = 0, so without the lower limit it
    // would pass as a line. The upper limit leaves a little room for rounding above full cover.
    if (a < 0.25 || a > 1.05)
        return false;
    // Channel m agrees by construction; the other two decide whether the pixel really lies between
    // the two colours.
    for (int n = 0; n < 3; ++n)
        if (std::fabs(a * aColour[n] + (1.0 - a) * aBack[n] - aPixel[n]) > nTolerance)
            return false;
    return true;
}

bool NearAround(const QImage& qImage, const QPoint& qPoint, const QColor& q, int nRadius, int nTolerance)
{
    for (int dy = -nRadius; dy <= nRadius; ++dy)
        for (int dx = -nRadius; dx <= nRadius; ++dx) {
            const QPoint p = qPoint + QPoint(dx, dy);
            // The square around the point may reach past the image edge. Those positions are
            // skipped, and a square wholly outside gives false.
            if (qImage.valid(p) && Near(qImage.pixel(p), q, nTolerance))
                return true;
        }
    return false;
}

QString Text(QRgb c)
{
    return QString("(%1, %2, %3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
}

QList<CAnnotationColormap*> ShownLegends(CMainWindow& qWindow)
{
    QList<CAnnotationColormap*> q;
    const qint64 nViewId = qWindow.GetActiveViewerId();
    for (qint64 nSimulationId : ViewerServices().SimulationIdsInViewer(nViewId)) {
        for (IDrawable* p : CDrawableManager::Instance()->GetDrawables(nViewId, nSimulationId)) {
            CAnnotationColormap* pLegend = p->GetAnnotationColormap();
            // A drawable's legend must be both visible and enabled, while the simulation's own
            // legend below is tested for visibility only.
            if (pLegend && pLegend->IsVisible() && pLegend->IsEnabled())
                q << pLegend;
        }
        ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(nSimulationId);
        CAnnotationColormap* pLegend = pSimulation ? pSimulation->GetAnnotationColormap(nViewId, false) : nullptr;
        if (pLegend && pLegend->IsVisible())
            q << pLegend;
    }
    return q;
}

} // namespace WindowPixels

#pragma once
// Colours of results in the real main window, judged by the pixels a user
// sees. A test opens a case as a user does, selects items, chooses a scalar
// and a display command, renders the active 3-D view and reads the pixel
// where a known world point lands; the colour it expects comes from the
// colour tables at a value the test computed from the files itself.
//
//   auto pWindow = WindowPixels::NewWindow();          // shown, plain scene
//   CPlot3DSimulation* p = WindowPixels::OpenPlot3D(*pWindow, {xyz, q});
//   WindowPixels::Select(*pWindow, {item->GetMainSelectable(view)});
//   WindowPixels::ChooseScalar(*pWindow, "R");         // the tool bar's Scalar field
//   WindowPixels::Command(*pWindow, "Display > Shaded");
//   const QImage q = WindowPixels::Render(*pWindow);   // the active view's frame
//   const QPoint x = WindowPixels::Project(*pWindow, DVector3D(1, 2, 3));
//   QVERIFY(WindowPixels::Near(q.pixel(x), WindowPixels::ColormapColor(v, lo, hi)));
//
// Every function works on the window's active view and active simulation.
// The views draw over Plot3DWindow::Background() without axes or markers.
#include "core/geometry.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPair>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class CAnnotationColormap;
class QAction;
class CMainWindow;
class COpenGLDrawer;
class CPlot3DSimulation;
class CScriptedPrompt;
class ISelectable;
class QDialog;
class QTemporaryDir;

namespace WindowPixels {

// The start of a window test (its initTestCase): the settings kept in the
// folder qSettings (XDG_CONFIG_HOME), emptied; an exit that the program
// asks for failing the test; with a program body, the gfortran program it
// completes with Plot3DRecords::WithQWriter run in qData, writing the
// test's files there; then the first window, as NewWindow makes it. Null
// (the test failed, saying why) when a folder is not valid, the program
// failed or the window is never exposed.
std::unique_ptr<CMainWindow> StartTest(const QTemporaryDir& qData, const QTemporaryDir& qSettings,
                                       const char* szProgramBody);

// A main window of the given size, shown and exposed, its views drawing the
// plain scene; null (the test failed) when it is never exposed.
std::unique_ptr<CMainWindow> NewWindow(int nWidth = 700, int nHeight = 560);

// Every simulation discarded, and the deletions that leaves behind run.
void DiscardSimulations();

// A new run of the program after the window closed (or in place of a
// quit): the window gone, every simulation discarded, the modules released
// and the formula variables of the run forgotten (a new process reads them
// from the settings store), then a new window as NewWindow makes it. False
// (the test failed) when that one is never exposed, or when the test does
// not share its GL contexts as the program does (its main is not
// RunStartupGlTest): the new window would draw nothing of what the
// process keeps linked in the first window's context.
bool NewRun(std::unique_ptr<CMainWindow>& pWindow);

// Quits the program as a user does, the closing questions of every open
// simulation answered with "Close" (the prompt's next choices), then
// NewRun. False (the test failed, naming the prompt's messages) when the
// window does not close or the new one is never exposed.
bool QuitAndRunAgain(std::unique_ptr<CMainWindow>& pWindow, CScriptedPrompt& qPrompt);

// File > Save of the active simulation, the prompt answering the file
// question (Save As of a case never saved) with the path: whether the file
// exists and the active simulation is saved under that name.
bool SaveAs(CMainWindow& qWindow, CScriptedPrompt& qPrompt, const QString& sPath);

// File > Export > Restart > Complete, the prompt answering the file
// question with the path: whether the command ran and the file exists.
bool ExportCompleteRestart(CMainWindow& qWindow, CScriptedPrompt& qPrompt, const QString& sPath);

// File > Import > Restart > Complete (Data and Display), the prompt
// answering the file question with the path, and the deletions that leaves
// behind run: whether the command ran.
bool ImportCompleteRestart(CMainWindow& qWindow, CScriptedPrompt& qPrompt, const QString& sPath);

// Answers the list dialogs shown while it lives (the display files offered
// at an open, File > Import > Analyze Display...): each takes the next row
// of qRows with OK, or Skip (its cancel button) for -1 and once the rows
// are used up. The titles of the dialogs it answered go to qTitles.
struct SListAnswers
{
    explicit SListAnswers(const QList<int>& qRowsToTake = {});
    ~SListAnswers();
    SListAnswers(const SListAnswers&) = delete;
    SListAnswers& operator=(const SListAnswers&) = delete;

    QList<int> qRows;
    QStringList qTitles;
};

// Opens a PLOT3D case through the window's "PLOT3D" action, the data dialog
// answered with the files in order (the grid, then optionally its Q file;
// the first block of a list), and fits the view to it. The new active
// simulation; null when none was made. Questions and messages go to the
// caller's prompt (support/scriptedprompt.h). With bTransient the dialog's
// "Read transient data" is ticked: the Q file's series become time steps.
CPlot3DSimulation* OpenPlot3D(CMainWindow& qWindow, const QStringList& qFiles, bool bTransient = false);

// Reads the active PLOT3D simulation again through File > Import >
// Plot3D...: in the data dialog the Q file of the set is replaced by the
// given one, or removed (empty name), then OK. The active simulation after
// it; null when the prompt was told of a failure.
CPlot3DSimulation* ReadPlot3DAgain(CMainWindow& qWindow, const QString& sQFile, const QStringList& qMessages);

// Fits the active view to everything it shows, its geometry built first.
void Fit(CMainWindow& qWindow);

// Selects the selectables in the active view as a pick does, and refreshes
// the window's commands and tool bars.
void Select(CMainWindow& qWindow, const QList<ISelectable*>& qSelectables);

// The selectable shaded by the scalar as a user does it: selected, Display >
// Shaded, the name in the tool bar's Scalar field, then nothing selected.
// False when it is null or a step is missing or disabled.
bool ShadeBy(CMainWindow& qWindow, ISelectable* pSelectable, const QString& sScalar);

// Types the variable's name into the tool bar's Scalar (or Vector) field
// and presses Return. False when the field is missing or disabled.
bool ChooseScalar(CMainWindow& qWindow, const QString& sName);
bool ChooseVector(CMainWindow& qWindow, const QString& sName);

// An answer for the prompt's dialog runners (CScriptedPrompt::
// m_qDialogRunners) that picks the variable of the name in the variable
// dialog and presses OK; Cancel when no row has the name.
std::function<int(QDialog&)> PickVariable(const QString& sName);

// Triggers the command at its place in the menus ("Display > Shaded",
// "Create > Streamline"; the keys of ActionSweep::Find). False when it is
// missing or disabled.
bool Command(CMainWindow& qWindow, const QString& sKey);

// Create > ISO Surface, then the iso dock's variable button answered with
// sVariable (through qPrompt): the iso-surface as a user makes one. The
// dock; null when the command or the dock is missing.
QWidget* NewIsoSurface(CMainWindow& qWindow, CScriptedPrompt& qPrompt, const QString& sVariable);

// Edit > Transform > Translate... of the selectable, the offset ("dx dy
// dz") typed into the dock and Apply pressed, as a user does it; then
// nothing selected. False when a step is missing or disabled.
bool Translate(CMainWindow& qWindow, ISelectable* pSelectable, const QString& sOffset);

// The Time History entry of the active 3-D view's horizontal analysis menu,
// its enabled state brought up to date as opening the menu does; null
// without a view or the entry, or when the entry is disabled.
QAction* TimeHistoryAction(CMainWindow& qWindow);

// The text the status bar shows now.
QString StatusText(CMainWindow& qWindow);

// The active view's drawer; null without one.
COpenGLDrawer* ActiveDrawer(CMainWindow& qWindow);

// A full frame of the active view (out-of-date geometry rebuilt), read back
// from its frame buffer; null without a view.
QImage Render(CMainWindow& qWindow);

// The active view looking down z at the box (its camera reset, then fitted
// to the box), rendered as Render does; null without a view.
QImage RenderBox(CMainWindow& qWindow, const DVector3D& dLow, const DVector3D& dHigh);

// The frame the active view shows now, read back as it was last drawn
// (nothing drawn anew): what the user sees until the view redraws.
QImage Shown(CMainWindow& qWindow);

// The pixel (of Render's image) where a world point lands with the active
// view's camera (no instance transform).
QPoint Project(CMainWindow& qWindow, const DVector3D& dPoint);

// A click of the left button at the pixel of the active view (Project's
// pixels), after the pointer moved there, as a user clicks: a pick when
// the view waits for a picked point, a selection otherwise.
void ClickAt(CMainWindow& qWindow, const QPoint& qPixel);

// An Alt+click of the left button at the pixel of the active view, as a
// user asks what lies there: the line the view writes into the active
// simulation's terminal output ("... XYZ: (x, y, z) ..."); empty when it
// wrote none (nothing picked there).
QString AltClickAt(CMainWindow& qWindow, const QPoint& qPixel);

// The colour that the table shows for the value on the range [dMin, dMax]:
// its 1,024-texel image sampled linearly with clamped ends, as the views
// sample it. Table 17 is the default "RGB LINEAR".
QColor ColormapColor(double dValue, double dMin, double dMax, int nTable = 17);
// The table's first and last entries: the colours of the range's ends.
QPair<QColor, QColor> TableEnds(int nTable = 17);

// Whether every channel lies within the tolerance.
bool Near(QRgb c, const QColor& q, int nTolerance = 4);
// Whether the pixel is the colour laid over the background with a partial
// cover, as smoothed lines draw: c = a q + (1 - a) background for one a of
// at least a quarter, within the tolerance per channel.
bool NearOver(QRgb c, const QColor& q, const QColor& qBackground, int nTolerance = 4);
// Whether some pixel within nRadius of the point is near the colour.
bool NearAround(const QImage& qImage, const QPoint& qPoint, const QColor& q, int nRadius = 1, int nTolerance = 4);
// "(r, g, b)" of a pixel, for failure messages.
QString Text(QRgb c);

// The colour legends the active view paints now (drawables' and the
// simulation's), in painting order.
QList<CAnnotationColormap*> ShownLegends(CMainWindow& qWindow);

} // namespace WindowPixels

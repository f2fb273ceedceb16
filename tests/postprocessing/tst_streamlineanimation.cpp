// The streamline dock's display and animation controls with two streamline
// sets in view 1 and one in view 2, read back from their drawables: the
// animation state through the dock's widgets, the timer tick, the clamps,
// the line style and the colour list; then the movie recording with a
// stand-in renderer that notes the ticks of the drawables at every frame,
// judged by ffprobe.
#include "postprocessing/streamlinedatadock.h"

#include "mainwindow/widgetmanager.h"
#include "render/drawable/multiline.h"
#include "render/selectable/selectablemanager.h"
#include "render/selectable/streamlineselectable.h"
#include "render/viewer/viewerservices.h"
#include "solution/variable.h"
#include "support/movieprobe.h"
#include "support/scriptedprompt.h"
#include "support/streamlineworld.h"
#include "support/testsimulation.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QPointer>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Indexed by m_nAnimationType, in the order of the dock's type combo box: type:3 in a script is
// Dots. State() prints these names.
const char* const s_szTypes[] = {"None", "Streaklines", "Spheres on Lines", "Dots", "Lines of Spheres"};

} // namespace

// Most checks run a short script of dock operations on a fresh SFixture and compare one line of
// text for the state of all sets. The recording tests add queued dialog answers and a render
// callback, then look at the noted ticks and the finished movie.
class TestStreamlineAnimation : public QObject
{
    Q_OBJECT

    // Streamline sets A and B in view 1, C in view 2, of one simulation;
    // the dock; the stand-in renderer and the redraw requests per view.
    struct SFixture
    {
        // Declared first and therefore destroyed last, after the dock and the prompt, which work
        // with its simulation.
        CStreamlineWorld m_qWorld{1};
        CScriptedPrompt m_qPrompt;
        // Holds raw pointers that the fixture owns; its destructor deletes whatever is in the map
        // at that time.
        QMap<QString, CStreamlineSelectable*> m_qSets;
        std::unique_ptr<CStreamlineDataDock> m_pDock;
        QMap<qint64, int> m_qRedraws;
        // The ticks of the watched drawables at each render.
        QVector<QVector<qint64>> m_qRendered;
        // Filled by a test before it records. The order here is the order of the ticks within each
        // entry of m_qRendered.
        QVector<CMultiLineDrawable*> m_qWatched;
        // Left invalid, it makes the renderer use the size asked for. QSize(0, 0) counts as valid
        // in Qt and yields a null image, which is how a failed capture is played.
        QSize m_qImageSize;
        // Called at the end of each render with the number of renders so far, starting at 1. The
        // ticks are noted by then, so a cancel from here does not touch the frame being rendered.
        std::function<void(int)> m_fnOnRender;

        SFixture()
        {
            // Runs the event loop once, so that events still pending from an earlier test are
            // handled before the new sets exist.
            QTest::qWait(0);
            m_qSets["A"] = new CStreamlineSelectable(32, m_qWorld.m_nSimulationId, 1, -1, true);
            m_qSets["B"] = new CStreamlineSelectable(32, m_qWorld.m_nSimulationId, 1, -1, true);
            m_qSets["C"] = new CStreamlineSelectable(32, m_qWorld.m_nSimulationId, 2, -1, true);
            m_pDock = std::make_unique<CStreamlineDataDock>();
            // The dock hears of changed and deleted sets through these two connections. With the
            // dock as receiver they end by themselves when it is deleted, before the sets go.
            QObject::connect(CSelectableManager::Instance(), &CSelectableManager::SignalUpdateSelectable,
                             m_pDock.get(), &CStreamlineDataDock::SlotSelectableChanged);
            QObject::connect(CSelectableManager::Instance(), &CSelectableManager::SignalSelectableDeleted,
                             m_pDock.get(), &CStreamlineDataDock::SlotSelectableDeleted);
            // Both callbacks capture this, so the destructor must clear them before the fixture is
            // gone.
            ViewerServices().m_fnRedrawViewers = [this](qint64 nView, bool, bool) { ++m_qRedraws[nView]; };
            // Stands in for the renderer: notes the tick of each watched drawable and returns a
            // one-coloured image. The hue moves on by 40 degrees per render, so neighbouring
            // frames differ.
            ViewerServices().m_fnRenderScreenshot = [this](int w, int h, int, bool, bool, bool, bool) {
                QVector<qint64> q;
                for (CMultiLineDrawable* p : m_qWatched)
                    q << p->m_nAnimationTick;
                m_qRendered << q;
                const QSize s = m_qImageSize.isValid() ? m_qImageSize : QSize(w, h);
                QImage qImage(s, QImage::Format_ARGB32);
                qImage.fill(QColor::fromHsv(int(m_qRendered.size() * 40) % 360, 255, 255));
                if (m_fnOnRender)
                    m_fnOnRender(m_qRendered.size());
                return qImage;
            };
        }
        // The dock goes first, while the sets it may be bound to are still alive. The callbacks
        // are cleared next, so deleting the sets can no longer call into a fixture that is half
        // destroyed.
        ~SFixture()
        {
            m_pDock.reset();
            ViewerServices().m_fnRedrawViewers = nullptr;
            ViewerServices().m_fnRenderScreenshot = nullptr;
            qDeleteAll(m_qSets);
        }

        CMultiLineDrawable* Lines(const QString& s) const { return m_qSets[s]->GetStreamlineDrawable(); }
        // Finds a widget of the dock by its object name, so renaming one in the dock means
        // renaming it here as well.
        template <typename T>
        T* Child(const char* sName) const
        {
            return m_pDock->findChild<T*>(sName);
        }
        QTimer* Timer() const { return Child<QTimer>("m_pAnimTimer"); }
        // Binds the set the way a user does, by the double-click slot, so the dock fills its
        // widgets from the set as part of it.
        void Bind(const QString& s) { m_pDock->SlotSelectableDoubleClicked(m_qSets[s]); }

        // Runs a script of steps: bind:X, type:N, anim:N, scope:N, skip:N,
        // keep:N, play, pause, back, fwd, tick, close, refresh, and off:X
        // (the drawable leaves the animated list behind the dock's back).
        void Run(const QString& sScript)
        {
            // Steps run in order and at once. A combo or spin box sends no change signal when it
            // already has the value, so such a step does nothing, and a click on a disabled button
            // is ignored as well.
            for (const QString& sStep : sScript.split(' ', Qt::SkipEmptyParts)) {
                const QString sName = sStep.section(':', 0, 0);
                const QString sArgument = sStep.section(':', 1);
                // Steps without an argument and those with a letter get 0 here and do not use it;
                // skip:5 gets 5.
                const int n = sArgument.toInt();
                if (sName == "bind")
                    Bind(sArgument);
                else if (sName == "type")
                    Child<QComboBox>("m_pAnimDisplayTypeCB")->setCurrentIndex(n);
                else if (sName == "anim")
                    Child<QComboBox>("m_pAnimateCB")->setCurrentIndex(n);
                else if (sName == "scope")
                    Child<QComboBox>("m_pAnimRecScopeCB")->setCurrentIndex(n);
                else if (sName == "skip")
                    Child<QSpinBox>("m_pAnimRecSkipSB")->setValue(n);
                else if (sName == "keep")
                    Child<QCheckBox>("m_pKeepAnimOnCloseCB")->setChecked(n != 0);
                else if (sName == "play")
                    Child<QPushButton>("m_pAnimPlayB")->click();
                else if (sName == "pause")
                    Child<QPushButton>("m_pAnimPauseB")->click();
                else if (sName == "back")
                    Child<QPushButton>("m_pAnimBackB")->click();
                else if (sName == "fwd")
                    Child<QPushButton>("m_pAnimForwardB")->click();
                else if (sName == "tick")
                    m_pDock->SlotAnimTimerUpdate();
                else if (sName == "close")
                    m_pDock->CloseDock();
                else if (sName == "refresh")
                    m_pDock->UpdateFromSelectable();
                else if (sName == "off")
                    Lines(sArgument)->SetAnimated(false);
                else
                    QTest::qFail(qPrintable("unknown step " + sStep), __FILE__, __LINE__);
            }
        }
        // "A[on Streaklines 0 down] B[...] C[...] Animate=Off timer=on"
        QString State() const
        {
            // The one-line form shows all three sets each time, so a change that leaks into a set
            // the step should not touch fails the comparison too.
            QStringList q;
            for (const QString& s : {"A", "B", "C"}) {
                const CMultiLineDrawable* p = Lines(s);
                q << QString("%1[%2 %3 %4 %5]")
                         .arg(s, p->IsAnimated() ? "on" : "off", s_szTypes[p->m_nAnimationType])
                         .arg(p->m_nAnimationTick)
                         .arg(p->m_bDownstream ? "down" : "up");
            }
            q << "Animate=" + Child<QComboBox>("m_pAnimateCB")->currentText();
            q << QString("timer=%1").arg(Timer()->isActive() ? "on" : "off");
            return q.join(' ');
        }

        // Answers the screenshot dialog with a file of the format and returns
        // the movie's path.
        QString AnswerRecording(const QString& sFile, int nFormat, const QTemporaryDir& qDir)
        {
            static const QStringList s_qFilters{"H264 movie (*.mp4)", "MPEG4 movie (*.mp4)", "WMV2 movie (*.wmv)",
                                                "MSMPEG4 movie (*.wmv)", "QTRLE movie (*.mov)"};
            static const QStringList s_qExtensions{"mp4", "mp4", "wmv", "wmv", "mov"};
            m_qPrompt.m_qFiles << qDir.filePath(sFile);
            m_qPrompt.m_qSelectedFilters << s_qFilters[nFormat];
            // Runs in place of the dialog's event loop: it presses the save button and returns
            // what the dialog made of it.
            m_qPrompt.m_qDialogRunners << [](QDialog& d) {
                d.findChild<QPushButton*>("m_pSaveImageB")->click();
                return d.result();
            };
            return qDir.filePath(sFile + "." + s_qExtensions[nFormat]);
        }
        // The click returns once the recording is over, so the tests can check the movie and the
        // state on the next line.
        void Record() { Child<QPushButton>("m_pAnimRecordB")->click(); }
    };

    QTemporaryDir m_qDir;
    // The main window the recording asks for.
    QWidget m_qWindow;

private slots:
    void initTestCase()
    {
        QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        QVERIFY(m_qDir.isValid());
        m_qWindow.resize(64, 48);
        // Registered once for all tests, since the window is a member of the test object and not
        // of the fixture.
        CWidgetManager::Instance()->RegisterWidget(&m_qWindow, 1);
    }

    // Runs after each function and each data row. The list of animated drawables is static and
    // would carry over, so a set left in it would be moved by the next test's ticks; hence the
    // loops that switch the sets off at the end of the tests.
    void cleanup() { QVERIFY(CMultiLineDrawable::GetAnimatedDrawables().isEmpty()); }

    void animationState_data()
    {
        QTest::addColumn<QString>("sScript");
        QTest::addColumn<QString>("sState");
        // The part of the state for rows in which B and C must stay untouched.
        const QString sIdle = "B[off None 0 down] C[off None 0 down]";
        QTest::newRow("down stream chooses streaklines")
            << "bind:A anim:1" << "A[on Streaklines 0 down] " + sIdle + " Animate=Down Stream timer=on";
        // The streaklines came from starting the animation and not from the user, so Off returns
        // the type to None. The tick stays at 1: stopping does not rewind.
        QTest::newRow("off takes the chosen streaklines back")
            << "bind:A anim:1 tick anim:0" << "A[off None 1 down] " + sIdle + " Animate=Off timer=off";
        QTest::newRow("a type the user chose stays")
            << "bind:A type:3 anim:2 anim:0" << "A[off Dots 0 up] " + sIdle + " Animate=Off timer=off";
        // Without a type there is nothing to animate, so choosing None also sets the Animate box
        // to Off and stops the timer.
        QTest::newRow("type None while animating stops")
            << "bind:A anim:1 tick type:0" << "A[off None 1 down] " + sIdle + " Animate=Off timer=off";
        QTest::newRow("a direction restarts from tick 0")
            << "bind:A anim:1 tick tick anim:2" << "A[on Streaklines 0 up] " + sIdle + " Animate=Up Stream timer=on";
        // Pausing all stops the timer but leaves A and C in the animated list with their ticks,
        // which is why they still read on. That is what lets play go on from tick 2 in the next
        // row, where the box takes the direction of C, the set bound last.
        QTest::newRow("pause all freezes every streamline")
            << "bind:A anim:1 bind:C anim:2 tick tick scope:1 pause"
            << "A[on Streaklines 2 down] B[off None 0 down] C[on Streaklines 2 up] Animate=Off timer=off";
        QTest::newRow("play all resumes at the ticks")
            << "bind:A anim:1 bind:C anim:2 tick tick scope:1 pause play"
            << "A[on Streaklines 2 down] B[off None 0 down] C[on Streaklines 2 up] Animate=Up Stream timer=on";
        // With the scope on one set, pause removes the set from the list and keeps tick 3. Play
        // then starts it anew at 0 in the direction it had stored, up, unlike play for all.
        QTest::newRow("pause this one takes it out")
            << "bind:A anim:2 tick tick tick pause" << "A[off Streaklines 3 up] " + sIdle + " Animate=Off timer=off";
        QTest::newRow("play this one restarts in the stored direction")
            << "bind:A anim:2 tick tick tick pause play"
            << "A[on Streaklines 0 up] " + sIdle + " Animate=Up Stream timer=on";
        // Tick 1 plus a skip of 5 gives 6. Stepping stops the timer, and the set stays in the list
        // so that it is still drawn with its animation.
        QTest::newRow("forward steps by the frame skip and stops")
            << "bind:A anim:1 tick skip:5 fwd" << "A[on Streaklines 6 down] " + sIdle + " Animate=Down Stream timer=off";
        // Ticks may be negative: 0 - 5 stays -5 and is not clamped. Stepping a set that was never
        // animated also adds it to the list and gives it streaklines.
        QTest::newRow("back steps below zero")
            << "bind:A skip:5 back" << "A[on Streaklines -5 down] " + sIdle + " Animate=Off timer=off";
        // B runs up stream and still goes from 0 to 5: the tick counts forward in both directions,
        // and the direction is kept apart in m_bDownstream. C moves too although the dock is bound
        // to a set in the other view.
        QTest::newRow("forward all moves every view")
            << "bind:A anim:1 bind:C anim:1 bind:B anim:2 scope:1 skip:5 fwd"
            << "A[on Streaklines 5 down] B[on Streaklines 5 up] C[on Streaklines 5 down] Animate=Off timer=off";
        QTest::newRow("play after forward all")
            << "bind:A anim:1 bind:B anim:2 scope:1 skip:5 fwd scope:0 play"
            << "A[on Streaklines 5 down] B[on Streaklines 5 up] " + QString("C[off None 0 down]") +
                   " Animate=Up Stream timer=on";
        // The drawable left the list without the dock knowing, so the timer is still on. The next
        // row adds a tick, which finds the list empty and stops it.
        QTest::newRow("the timer stops at the first empty tick")
            << "bind:A anim:1 off:A" << "A[off Streaklines 0 down] " + sIdle + " Animate=Down Stream timer=on";
        QTest::newRow("the empty tick")
            << "bind:A anim:1 off:A tick" << "A[off Streaklines 0 down] " + sIdle + " Animate=Down Stream timer=off";
        // After pausing all, the box reads Off while A is still in the list. Refreshing from the
        // set brings the box back to Down Stream, which counts as a new start: the tick goes from
        // 2 to 0.
        QTest::newRow("refresh restarts a parked combo")
            << "bind:A anim:1 tick tick scope:1 pause refresh"
            << "A[on Streaklines 0 down] " + sIdle + " Animate=Down Stream timer=on";
        // The dock was bound to C last, so C is switched off, while A goes on and keeps the timer
        // running.
        QTest::newRow("closing stops only the bound one")
            << "bind:A anim:1 bind:C anim:1 keep:0 close"
            << "A[on Streaklines 0 down] B[off None 0 down] C[off Streaklines 0 down] Animate=Down Stream timer=on";
        QTest::newRow("closing while keeping the animation")
            << "bind:A anim:1 keep:1 close" << "A[on Streaklines 0 down] " + sIdle + " Animate=Down Stream timer=on";
    }

    void animationState()
    {
        QFETCH(QString, sScript);
        QFETCH(QString, sState);
        SFixture f;
        f.Run(sScript);
        QCOMPARE(f.State(), sState);
        // Takes the sets out of the static list, which cleanup() wants empty.
        for (const QString& s : {"A", "B", "C"})
            f.Lines(s)->SetAnimated(false);
    }

    // One tick: every animated streamline one further, one redraw per view.
    void tickRedrawsEachViewOnce()
    {
        SFixture f;
        f.Run("bind:A anim:1 bind:B anim:1 bind:C anim:2");
        // Binding and starting may have asked for redraws already; from here on only those of the
        // tick count. A and B share view 1 and must cause one redraw between them.
        f.m_qRedraws.clear();
        f.Run("tick");
        QCOMPARE(f.State(), QString("A[on Streaklines 1 down] B[on Streaklines 1 down] C[on Streaklines 1 up] "
                                    "Animate=Up Stream timer=on"));
        QCOMPARE(f.m_qRedraws, (QMap<qint64, int>{{1, 1}, {2, 1}}));
        for (const QString& s : {"A", "B", "C"})
            f.Lines(s)->SetAnimated(false);
    }

    void clampsAndLineStyle()
    {
        SFixture f;
        f.Bind("A");
        CMultiLineDrawable* p = f.Lines("A");
        // The slots are called directly, past whatever range the spin boxes have, so the limits
        // tested are the slots' own: speed 1 to 25, gap 0 to 90, and at least one division.
        f.m_pDock->on_m_pAnimSpeedSB_valueChanged(30);
        f.m_pDock->on_m_pAnimGapSB_valueChanged(95);
        f.m_pDock->on_m_pAnimDivSB_valueChanged(0);
        QCOMPARE(p->m_nAnimationSpeed, qint64(25));
        QCOMPARE(p->m_nStreakGap, qint64(90));
        QCOMPARE(p->m_nStreakDivisions, qint64(1));
        f.m_pDock->on_m_pAnimSpeedSB_valueChanged(-4);
        f.m_pDock->on_m_pAnimGapSB_valueChanged(-1);
        QCOMPARE(p->m_nAnimationSpeed, qint64(1));
        QCOMPARE(p->m_nStreakGap, qint64(0));

        f.Child<QComboBox>("m_pLineStyleStreamLinesCB")->setCurrentIndex(1);
        QVERIFY(p->m_bTubes);
        f.Child<QComboBox>("m_pLineStyleStreamLinesCB")->setCurrentIndex(0);
        QVERIFY(!p->m_bTubes);

        // Thickness, sphere sizes and seed markers reach the bound set.
        f.Child<QDoubleSpinBox>("m_pLineThicknessStreamLinesE")->setValue(3.5);
        // The set and its drawable each have a thickness, and a change in the dock has to reach
        // both. B and C are compared at the end to show that the unbound sets keep theirs.
        QCOMPARE(f.m_qSets["A"]->GetLineThickness(), 3.5);
        QCOMPARE(p->GetLineThickness(), 3.5);
        f.Child<QDoubleSpinBox>("m_pSeedSizeSB")->setValue(2.25);
        f.Child<QDoubleSpinBox>("m_pAnimSphereSizeSB")->setValue(1.5);
        QCOMPARE(f.m_qSets["A"]->GetSeedSphereScale(), 2.25);
        QCOMPARE(p->m_dSphereScale, 1.5);
        f.Child<QCheckBox>("m_pShowSeedsCB")->setChecked(false);
        QVERIFY(!f.m_qSets["A"]->IsShowSeeds());
        QCOMPARE(f.m_qSets["B"]->GetLineThickness(), f.m_qSets["C"]->GetLineThickness());
        QVERIFY(f.m_qSets["B"]->GetLineThickness() != 3.5);
    }

    void colourList()
    {
        SFixture f;
        const qint64 nPressure = f.m_qWorld.Variable("Pressure");
        const qint64 nHidden = f.m_qWorld.Variable("Hidden");
        const qint64 nDensity = f.m_qWorld.Variable("Density");
        // A disabled variable must be missing from the list, so the box has two variables and None
        // although three are looked up here.
        CVariableManager::Instance()->GetVariable(nHidden)->SetEnabled(false);
        f.m_qSets["A"]->SetScalarVariableId(nDensity, false);
        // Set up before the binding, so that an update caused by filling the box would be counted.
        // Adding items changes the current index, and without a guard in the dock that would write
        // a colour variable to the set.
        QSignalSpy qUpdates(CSelectableManager::Instance(), &CSelectableManager::SignalUpdateSelectable);
        f.Bind("A");
        auto* pCombo = f.Child<QComboBox>("m_pColorVariableCB");
        QStringList qTexts;
        QList<qint64> qIds;
        for (int i = 0; i < pCombo->count(); ++i) {
            qTexts << pCombo->itemText(i);
            // The item data carries the variable's id, with -1 for None. Positions shift when a
            // variable is disabled, so an index must not be taken for an id.
            qIds << pCombo->itemData(i).toLongLong();
        }
        QCOMPARE(qTexts, (QStringList{"None", "Pressure", "Density"}));
        QCOMPARE(qIds, (QList<qint64>{-1, nPressure, nDensity}));
        QCOMPARE(pCombo->currentText(), QString("Density"));
        // Filling wrote nothing to the set.
        QCOMPARE(qUpdates.count(), 0);
        QCOMPARE(f.m_qSets["A"]->GetScalarVariableId(), nDensity);

        pCombo->setCurrentIndex(1);
        QCOMPARE(f.m_qSets["A"]->GetScalarVariableId(), nPressure);
        pCombo->setCurrentIndex(0);
        QCOMPARE(f.m_qSets["A"]->GetScalarVariableId(), qint64(-1));
        QCOMPARE(f.m_qSets["B"]->GetScalarVariableId(), qint64(-1));

        // The colormap dialog runs through the prompt layer; the dock
        // refreshes afterwards.
        f.m_qPrompt.m_qMessages.clear();
        f.Child<QPushButton>("m_pColormapB")->click();
        QCOMPARE(f.m_qPrompt.m_qMessages.filter("R:").size(), 1);
    }

    // Without a bound set every slot does nothing.
    void nothingBound()
    {
        SFixture f;
        // A tick other than 0 reveals both a step and a reset: the play, forward, back and tick
        // steps below must leave it at 7.
        f.m_qSets["A"]->GetStreamlineDrawable()->m_nAnimationTick = 7;
        f.Run("type:2 anim:1 play pause fwd back tick");
        f.m_pDock->on_m_pLineThicknessStreamLinesE_valueChanged(9.0);
        f.m_pDock->on_m_pAnimSpeedSB_valueChanged(3);
        f.Record();
        // The Animate box itself shows Down Stream, because the script moved the widget; with no
        // set behind it the timer stays off and no drawable changes.
        QCOMPARE(f.State(), QString("A[off None 7 down] B[off None 0 down] C[off None 0 down] Animate=Down Stream "
                                    "timer=off"));
        QVERIFY(f.m_qRedraws.isEmpty());
        QVERIFY(f.m_qPrompt.m_qMessages.isEmpty());
        QVERIFY(f.m_qSets["A"]->GetLineThickness() != 9.0);

        // Bound, then its set deleted: the same.
        f.Bind("A");
        // take() removes the map entry along with the deletion, so the fixture does not delete the
        // set a second time. A new set fills the place, because State() and Lines() look up A by
        // name.
        delete f.m_qSets.take("A");
        f.m_qSets["A"] = new CStreamlineSelectable(32, f.m_qWorld.m_nSimulationId, 1, -1, true);
        f.Run("anim:2 play fwd");
        f.Record();
        QVERIFY(f.m_qPrompt.m_qMessages.isEmpty());
        QVERIFY(CMultiLineDrawable::GetAnimatedDrawables().isEmpty());
    }

    // ---- Recording -------------------------------------------------------

    // Frame Skip 3, five frames of a set that was not animating and had no
    // animation type: drawn as streaklines, then put back.
    void recordFrameSkip()
    {
        SFixture f;
        f.Bind("A");
        f.m_qWatched = {f.Lines("A")};
        // Recording starts at tick 0 whatever the set had, so 40 must not appear in the noted
        // ticks.
        f.Lines("A")->m_nAnimationTick = 40;
        f.Child<QSpinBox>("m_pAnimRecSkipSB")->setValue(3);
        f.Child<QSpinBox>("m_pAnimRecFramesSB")->setValue(5);
        int nTypeSeen = -1;
        bool bAnimatedSeen = false;
        // Looks at the set in the middle of the recording, when it is lent a type and put into the
        // animated list. The record button is disabled meanwhile, so a second recording cannot be
        // started from within the first.
        f.m_fnOnRender = [&](int) {
            nTypeSeen = f.Lines("A")->m_nAnimationType;
            bAnimatedSeen = f.Lines("A")->IsAnimated();
            QVERIFY(!f.Child<QPushButton>("m_pAnimRecordB")->isEnabled());
        };
        const QString sFile = f.AnswerRecording("skip3", 4, m_qDir);
        f.Record();
        // Frame i shows tick i * 3, and the first image is tick 0 and not the first step.
        QCOMPARE(f.m_qRendered, (QVector<QVector<qint64>>{{0}, {3}, {6}, {9}, {12}}));
        QCOMPARE(ProbeMovie(sFile).value(0), 5);
        QCOMPARE(nTypeSeen, 1);
        QVERIFY(bAnimatedSeen);
        // Type and animation are taken back, while the tick stays at the last recorded frame, 4 *
        // 3 = 12.
        QCOMPARE(f.State(), QString("A[off None 12 down] B[off None 0 down] C[off None 0 down] Animate=Off timer=off"));
        QVERIFY(f.Child<QPushButton>("m_pAnimRecordB")->isEnabled());
        QCOMPARE(f.m_qPrompt.m_qMessages.filter("W:"), QStringList());
        QVERIFY(!f.m_pDock->findChild<QProgressDialog*>());
    }

    // Scope "All": every set animating in the dock's view, the timer on
    // before and after; a rejected dialog changes nothing.
    void recordAllAnimating()
    {
        SFixture f;
        // C is started first and A bound last, so the dock's view is 1 and C in view 2 stays out
        // of the recording.
        f.Run("bind:C anim:1 bind:B type:3 anim:2 bind:A anim:1 scope:1");
        f.m_qWatched = {f.Lines("A"), f.Lines("B"), f.Lines("C")};
        f.Child<QSpinBox>("m_pAnimRecFramesSB")->setValue(3);
        // No answer is queued, so the dialog ends as rejected: nothing is rendered and the timer
        // goes on.
        f.Record();
        QVERIFY(f.m_qRendered.isEmpty());
        QVERIFY(f.Timer()->isActive());
        QVERIFY(f.Child<QPushButton>("m_pAnimRecordB")->isEnabled());

        f.Run("tick tick");
        const QString sFile = f.AnswerRecording("all", 4, m_qDir);
        f.Record();
        // A and B restart at 0 and move together. C keeps the 2 it had from the two ticks before,
        // which shows that the timer does not run during the recording.
        QCOMPARE(f.m_qRendered, (QVector<QVector<qint64>>{{0, 0, 2}, {1, 1, 2}, {2, 2, 2}}));
        QCOMPARE(ProbeMovie(sFile).value(0), 3);
        QCOMPARE(f.State(), QString("A[on Streaklines 2 down] B[on Dots 2 up] C[on Streaklines 2 down] "
                                    "Animate=Down Stream timer=on"));
        for (const QString& s : {"A", "B", "C"})
            f.Lines(s)->SetAnimated(false);
    }

    // A speed s has a cycle of 27 - s ticks in these rows: 8 gives 19, 17 gives 10, 25 gives 2.
    // The frame count is the least common multiple of the cycles and the skip, divided by the
    // skip: 190 / 5 = 38. For cycle 2 and skip 2 that is 1, raised to 2.
    void seamlessLoop_data()
    {
        QTest::addColumn<QVector<int>>("qSpeeds");
        QTest::addColumn<int>("nSkip");
        QTest::addColumn<int>("nFrames");
        QTest::newRow("cycle 19, skip 1") << QVector<int>{8} << 1 << 19;
        QTest::newRow("cycle 19, skip 2") << QVector<int>{8} << 2 << 19;
        QTest::newRow("cycles 19 and 10, skip 1") << QVector<int>{8, 17} << 1 << 190;
        QTest::newRow("cycles 19 and 10, skip 5") << QVector<int>{8, 17} << 5 << 38;
        QTest::newRow("cycle 2, skip 2 raised to 2 frames") << QVector<int>{25} << 2 << 2;
    }

    void seamlessLoop()
    {
        QFETCH(QVector<int>, qSpeeds);
        QFETCH(int, nSkip);
        QFETCH(int, nFrames);
        SFixture f;
        const QStringList qNames{"A", "B"};
        // Goes backwards so that A is bound last. The speed is set after the binding, since the
        // spin box writes to the bound set.
        for (int i = qSpeeds.size() - 1; i >= 0; --i) {
            f.Run("bind:" + qNames[i] + " anim:1");
            f.Child<QSpinBox>("m_pAnimSpeedSB")->setValue(qSpeeds[i]);
            f.m_qWatched << f.Lines(qNames[i]);
        }
        // Pausing with the scope on all sets keeps them in the animated list, so the recording
        // finds them although the timer is off; it must still be off afterwards.
        f.Run("scope:1 pause");
        f.Child<QSpinBox>("m_pAnimRecSkipSB")->setValue(nSkip);
        f.Child<QCheckBox>("m_pAnimRecLoopCB")->setChecked(true);
        // The length follows from the cycles while the loop box is checked, so the frame field is
        // locked.
        QVERIFY(!f.Child<QSpinBox>("m_pAnimRecFramesSB")->isEnabled());
        const QString sFile = f.AnswerRecording(QString("loop%1").arg(QTest::currentDataTag()).remove(' '), 4, m_qDir);
        f.Record();
        QCOMPARE(f.m_qRendered.size(), nFrames);
        // N frames of the skip span whole cycles of every set: the next frame
        // would repeat the first.
        for (CMultiLineDrawable* p : qAsConst(f.m_qWatched)) {
            QCOMPARE(p->m_nAnimationTick, qint64(nFrames - 1) * nSkip);
            // For cycles 19 and 10 with skip 5 the last tick is 37 * 5 = 185, and 185 + 5 = 190 is
            // a multiple of both. The raised case ends at tick 2, and 2 + 2 is a multiple of 2.
            QCOMPARE((p->m_nAnimationTick + nSkip) % p->GetAnimationPhase().m_nPeriod, qint64(0));
        }
        QCOMPARE(ProbeMovie(sFile).value(0), nFrames);
        QVERIFY(!f.Timer()->isActive());
        for (const QString& s : {"A", "B"})
            f.Lines(s)->SetAnimated(false);
    }

    // Cycles 2 to 26 together: 26,771,144,400 frames, more than a progress
    // bar counts; Cancel ends it.
    void seamlessLoopOverManySpeeds()
    {
        SFixture f;
        std::vector<std::unique_ptr<CMultiLineDrawable>> qDrawables;
        // One drawable for each allowed speed. They are no part of a set: entering the animated
        // list for view 1 is enough to be counted in the recording.
        for (int nSpeed = 1; nSpeed <= 25; ++nSpeed) {
            qDrawables.push_back(std::make_unique<CMultiLineDrawable>(f.m_qWorld.m_nSimulationId, 1, -1));
            qDrawables.back()->m_nAnimationSpeed = nSpeed;
            qDrawables.back()->SetAnimated(true);
        }
        QVector<CMultiLineDrawable*> qAll;
        for (auto& p : qDrawables)
            qAll << p.get();
        // The count does not fit into 32 bits, so it has to be computed in qint64 throughout.
        QCOMPARE(CStreamlineDataDock::SeamlessFrameCount(qAll, 1), Q_INT64_C(26771144400));
        // A skip as long as the whole cycle leaves one frame, and an empty list has no cycle at
        // all; both give the smallest length of 2.
        QCOMPARE(CStreamlineDataDock::SeamlessFrameCount(qAll, 26771144400), qint64(2));
        QCOMPARE(CStreamlineDataDock::SeamlessFrameCount({}, 7), qint64(2));

        f.Bind("A");
        f.Run("scope:1");
        f.Child<QCheckBox>("m_pAnimRecLoopCB")->setChecked(true);
        int nMaximum = -1;
        f.m_fnOnRender = [&](int n) {
            if (n == 3) {
                auto* pProgress = f.m_pDock->findChild<QProgressDialog*>();
                nMaximum = pProgress->maximum();
                pProgress->cancel();
            }
        };
        const QString sFile = f.AnswerRecording("many", 4, m_qDir);
        f.Record();
        QCOMPARE(f.m_qRendered.size(), 3);
        // QProgressDialog counts in int. A count cut down to 32 bits could turn negative or 0, so
        // the dock has to bring it into range first.
        QVERIFY(nMaximum > 0);
        QCOMPARE(ProbeMovie(sFile).value(0), 3);
        QVERIFY(!f.Lines("A")->IsAnimated());
        // Deletes the drawables before cleanup() checks that the animated list is empty; A was
        // never in it.
        qDrawables.clear();
    }

    void recordScopeQuestion()
    {
        SFixture f;
        // C animates in view 2 and the dock is bound to A in view 1. The timer runs, yet no set of
        // the dock's own view is animating, which is what the question is about.
        f.Run("bind:C anim:1 bind:A scope:1");
        f.m_qWatched = {f.Lines("A"), f.Lines("C")};
        f.Child<QSpinBox>("m_pAnimRecFramesSB")->setValue(2);
        const QString sQuestion =
            "Q:Record Scope:No streamlines are currently animating in this view.\n\nRecord this streamline only?";
        QString sFile = f.AnswerRecording("no", 4, m_qDir);
        f.Record();
        QCOMPARE(f.m_qPrompt.m_qMessages.filter("Q:"), QStringList{sQuestion});
        // Answering no must leave no trace: no frame, no file, the timer still on for C and the
        // button enabled again.
        QVERIFY(f.m_qRendered.isEmpty());
        QVERIFY(!QFileInfo::exists(sFile));
        QVERIFY(f.Timer()->isActive());
        QVERIFY(f.Child<QPushButton>("m_pAnimRecordB")->isEnabled());

        f.m_qPrompt.m_bAnswerYes = true;
        f.Run("tick");
        sFile = f.AnswerRecording("yes", 4, m_qDir);
        f.Record();
        // A is recorded from tick 0, while C stays at the 1 it got from the tick before.
        // Afterwards the timer goes on for C, although A, the bound set, reads Off.
        QCOMPARE(f.m_qRendered, (QVector<QVector<qint64>>{{0, 1}, {1, 1}}));
        QCOMPARE(ProbeMovie(sFile).value(0), 2);
        QCOMPARE(f.State(), QString("A[off None 1 down] B[off None 0 down] C[on Streaklines 1 down] Animate=Off "
                                    "timer=on"));
        f.Lines("C")->SetAnimated(false);
    }

    // An odd image is encoded at the even size below it; Cancel after frame
    // 10 of 200 leaves a finished movie of 10 frames.
    void recordOddSizeAndCancel()
    {
        SFixture f;
        f.Bind("A");
        // The image decides the size of the movie and not the size that was asked for: 801 x 601
        // becomes 800 x 600.
        f.m_qImageSize = QSize(801, 601);
        f.m_fnOnRender = [&](int n) {
            if (n == 10)
                f.m_pDock->findChild<QProgressDialog*>()->cancel();
        };
        const QString sFile = f.AnswerRecording("odd", 0, m_qDir);
        f.Record();
        QCOMPARE(f.m_qRendered.size(), 10);
        // The probe returns the frame count, the width and the height in this order. Cancelling
        // counts as a normal end, so the movie is finished properly and no warning is shown.
        QCOMPARE(ProbeMovie(sFile), (QVector<int>{10, 800, 600}));
        QCOMPARE(f.m_qPrompt.m_qMessages.filter("W:"), QStringList());
    }

    void recordFailuresAreReported_data()
    {
        QTest::addColumn<QString>("sFile");
        QTest::addColumn<QSize>("qImage");
        QTest::addColumn<QString>("sWarning");
        // A size of 0 x 0 gives a null image and fails before the encoder starts. The other row
        // leaves the size invalid, so the image is good and it is the missing folder that stops
        // the encoder.
        QTest::newRow("no first image") << "empty" << QSize(0, 0) << "Could not capture the view for recording.";
        QTest::newRow("encoder cannot start")
            << "missing/m" << QSize() << "Could not initialize the video encoder for the chosen format.";
    }

    void recordFailuresAreReported()
    {
        QFETCH(QString, sFile);
        QFETCH(QSize, qImage);
        QFETCH(QString, sWarning);
        SFixture f;
        f.Run("bind:A anim:2 tick");
        f.m_qImageSize = qImage;
        f.AnswerRecording(sFile, 4, m_qDir);
        f.Record();
        QCOMPARE(f.m_qPrompt.m_qMessages.filter("W:"), QStringList{"W:Recording:" + sWarning});
        // One image is rendered even when the encoder cannot start, since the encoder takes its
        // size from that image.
        QCOMPARE(f.m_qRendered.size(), 1);
        // The tick was 1 and is now 0, because the recording had already rewound the set. The rest
        // is given back: the set still animates up stream and the timer runs.
        QCOMPARE(f.State(), QString("A[on Streaklines 0 up] B[off None 0 down] C[off None 0 down] "
                                    "Animate=Up Stream timer=on"));
        QVERIFY(f.Child<QPushButton>("m_pAnimRecordB")->isEnabled());
        QVERIFY(!QFileInfo::exists(m_qDir.filePath("missing")));
        f.Lines("A")->SetAnimated(false);
    }

    // A recorded set of another simulation closed between two frames by a
    // queued event: the recording stops there, A gets its state back, and
    // the closed set is left alone.
    void recordedSimulationClosed()
    {
        SFixture f;
        auto* pOther = new CTestSimulation;
        const qint64 nOther = CSimulationManager::Instance()->AddSimulation(pOther, 1);
        // The closed simulation takes this set with it, so it is held by a QPointer, which turns
        // null on deletion, and is kept out of the fixture's map, which would delete it again.
        QPointer<CStreamlineSelectable> pClosed = new CStreamlineSelectable(32, nOther, 1, -1, true);
        QPointer<CMultiLineDrawable> pClosedLines = pClosed->GetStreamlineDrawable();
        pClosedLines->SetAnimated(true);
        // A and the foreign set both animate in view 1, so the scope on all sets records both.
        f.Run("bind:A type:4 anim:1 scope:1");
        f.m_qWatched = {f.Lines("A")};
        f.Child<QSpinBox>("m_pAnimRecFramesSB")->setValue(8);
        f.m_fnOnRender = [&](int n) {
            // The timer of 0 ms fires only when events are handled, so the simulation is closed
            // after frame 2 is done and not in the middle of rendering it. The recording must then
            // notice before it touches the drawable for frame 3.
            if (n == 2)
                QTimer::singleShot(0, [nOther] { CSimulationManager::Instance()->DiscardSimulation(nOther); });
        };
        const QString sFile = f.AnswerRecording("closed", 4, m_qDir);
        f.Record();
        QCOMPARE(f.m_qRendered.size(), 2);
        QCOMPARE(ProbeMovie(sFile).value(0), 2);
        // The chosen type is kept, the tick is the 1 of the second and last frame, and the
        // animation goes on.
        QCOMPARE(f.State(), QString("A[on Lines of Spheres 1 down] B[off None 0 down] C[off None 0 down] "
                                    "Animate=Down Stream timer=on"));
        // Objects passed to deleteLater() are freed only when this event is delivered, so it is
        // sent by hand before the pointers are tested for null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!pClosed);
        QVERIFY(!pClosedLines);
        // A list that still held the closed drawable would have the next tick follow a pointer to
        // freed memory.
        QCOMPARE(CMultiLineDrawable::GetAnimatedDrawables(), QVector<CMultiLineDrawable*>{f.Lines("A")});
        f.Lines("A")->SetAnimated(false);
    }
};

// Creates the application object before the test object, which the QWidget member needs: a widget
// cannot be built without a QApplication.
QTEST_MAIN(TestStreamlineAnimation)
#include "tst_streamlineanimation.moc"

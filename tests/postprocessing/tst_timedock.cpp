// The time dock on a simulation with unevenly spaced physical times and
// step numbers: visibility, the three units with and without interpolation,
// the play range, playing and stepping, the slider, the per-pair settings,
// transient display and absurd input; then the movie recording of the play
// range with a stand-in renderer that notes the time index of every frame,
// judged by ffprobe.
#include "docks/lineedit.h"
#include "docks/multiplehandleslider.h"
#include "mainwindow/widgetmanager.h"
#include "postprocessing/timedock.h"
#include "render/viewer/screenshotdialog.h"
#include "render/viewer/viewerservices.h"
#include "simulation/simulationmanager.h"
#include "support/filesizelimit.h"
#include "support/scriptedprompt.h"
#include "support/testsimulation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QMap>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

// Gaps in time are 0.1, 0.15, 0.05, 0.3 and 0.4. The dock counts from one, so index 3 means entry
// 2 here: time 0.75, step 125.
const QVector<double> s_qTimes{0.5, 0.6, 0.75, 0.8, 1.1, 1.5};
// Entry i belongs to entry i of s_qTimes; both lists need the same length.
const QVector<qint64> s_qSteps{100, 110, 125, 130, 160, 200};

// Returns the number of frames ffprobe decodes in the first video stream, or -1 when it cannot be
// started, fails or takes over a minute. Counting decoded frames instead of reading the header
// also shows that the file was finished properly.
int ProbeFrameCount(const QString& sPath)
{
    QProcess q;
    q.start("ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                        "stream=nb_read_frames", "-of", "json", sPath});
    if (!q.waitForFinished(60000) || q.exitCode() != 0)
        return -1;
    const QJsonObject o = QJsonDocument::fromJson(q.readAllStandardOutput()).object();
    // ffprobe writes the count as a JSON string, hence toString() before toInt(). With no stream
    // in the answer the chain of empty values ends in 0, which no test accepts as a movie.
    return o["streams"].toArray().at(0).toObject()["nb_read_frames"].toString().toInt();
}

} // namespace

// Each test gets a fresh dock showing a fresh six-step simulation from init(), while the window
// and the render hook serve the whole run. Tests put text into the edits and read the outcome on
// two sides: the dock's texts, and the time held by the simulation manager. Recording tests queue
// the dialog answers first, then compare the time indexes the hook noted with the frames in the
// file.
class TestTimeDock : public QObject
{
    Q_OBJECT

    QTemporaryDir m_qDir;
    QWidget* m_pWindow = nullptr;
    CTimeDock* m_pDock = nullptr;
    // Goes together with m_nSimulationId: CurrentIndex() takes the time by id and converts it with
    // this object, so a test that replaces one must replace both.
    CTestSimulation* m_pSimulation = nullptr;
    qint64 m_nSimulationId = -1;
    const qint64 m_nViewId = 7;
    // What the stand-in renderer saw: the time index at each call.
    QVector<double> m_qRendered;
    // Called at the end of each render with the number of frames so far, counted from 1. Tests use
    // it to cancel or close something in the middle of a recording.
    std::function<void(int)> m_fnOnRender;
    // Fills the frames with noise instead of one colour, so that they hardly compress.
    bool m_bNoise = false;

    template <typename T>
    T* Child(const char* sName) const
    {
        return m_pDock->findChild<T*>(sName);
    }
    CLineEdit* Edit(const char* sName) const { return Child<CLineEdit>(sName); }
    QString Text(const char* sName) const { return Edit(sName)->text(); }
    // Imitates a user's entry. setText() clears the modified flag, so the flag has to be set after
    // it; without it the dock takes the text as its own and does not apply it.
    void Type(const char* sName, const QString& sText)
    {
        CLineEdit* p = Edit(sName);
        p->setText(sText);
        p->setModified(true);
        emit p->editingFinished();
    }
    // The time index as the simulation manager has it, not as the dock displays it, so a text that
    // was changed but never applied does not count.
    double CurrentIndex() const
    {
        return m_pSimulation->GetTimeIndexOfPhysicalTime(
            CSimulationManager::Instance()->GetTime(m_nViewId, m_nSimulationId, true));
    }
    // Makes a simulation of the first nCount entries of the two lists, at most six, and hands its
    // new id back in nId.
    CTestSimulation* NewSimulation(int nCount, qint64 nViewId, qint64& nId)
    {
        auto* p = new CTestSimulation;
        for (int i = 0; i < nCount; ++i)
            p->AddTime(s_qTimes[i], s_qSteps[i]);
        nId = CSimulationManager::Instance()->AddSimulation(p, nViewId);
        return p;
    }
    // Unit 0 is the time index, 1 the time step and 2 the physical time.
    void SetUnit(int nUnit) { Child<QComboBox>("m_pSkipCB")->setCurrentIndex(nUnit); }
    // Clicks instead of calling setChecked(), so the dock gets the same signals as from a user.
    // The check before it keeps a repeated call from switching the box back.
    void SetInterpolation(bool bOn)
    {
        auto* p = Child<QCheckBox>("m_pInterpCB");
        if (p->isChecked() != bOn)
            p->click();
    }
    // Queues what a recording will ask for: the file, the movie format and the run of the options
    // dialog. The returned path has no extension; the caller adds the one of the format, ".mp4"
    // for 0 and ".mov" for 4. Each recording uses up one set, so a second one needs another call.
    QString RecordAnswer(const QString& sFile, int nFormat, CScriptedPrompt& qPrompt)
    {
        qPrompt.m_qFiles << m_qDir.filePath(sFile);
        qPrompt.m_qSelectedFilters << CMovieEncoderFilters().value(nFormat);
        qPrompt.m_qDialogRunners << [](QDialog& d) {
            // Pressing the save button closes the dialog as a user would, and its own result is
            // passed on.
            d.findChild<QPushButton*>("m_pSaveImageB")->click();
            return d.result();
        };
        return m_qDir.filePath(sFile);
    }
    // The position in this list is the nFormat of RecordAnswer(), so the order matters.
    static QStringList CMovieEncoderFilters()
    {
        return {"H264 movie (*.mp4)", "MPEG4 movie (*.mp4)", "WMV2 movie (*.wmv)", "MSMPEG4 movie (*.wmv)",
                "QTRLE movie (*.mov)"};
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_qDir.isValid());
        m_pWindow = new QWidget;
        m_pWindow->resize(64, 48);
        CWidgetManager::Instance()->RegisterWidget(m_pWindow, 1);
        // Replaces the real renderer for all tests. The time is read at the moment of the call, so
        // the list is right only if the dock applies each time before it asks for the frame.
        ViewerServices().m_fnRenderScreenshot = [this](int w, int h, int, bool, bool, bool, bool) {
            m_qRendered << CurrentIndex();
            QImage q(w, h, QImage::Format_ARGB32);
            // The hue moves on by 40 degrees per frame, so neighbouring frames differ; after nine
            // frames the colours repeat.
            q.fill(QColor::fromHsv(int(m_qRendered.size() * 40) % 360, 255, 255));
            // The seed starts anew in each call, which gives every frame of one size the same
            // noise and makes runs repeatable. The shift drops the low bits, which vary least in a
            // generator of this kind.
            quint32 nSeed = 17;
            for (int y = 0; m_bNoise && y < h; ++y)
                for (int x = 0; x < w; ++x)
                    q.setPixel(x, y, (nSeed = nSeed * 1664525u + 1013904223u) >> 8);
            if (m_fnOnRender)
                m_fnOnRender(m_qRendered.size());
            return q;
        };
    }

    void cleanupTestCase()
    {
        // The hook has captured this object, so it must be gone before the object is.
        ViewerServices() = SViewerServices();
        delete m_pWindow;
    }

    // The simulation has to be registered before SetItem(), which looks it up by id.
    void init()
    {
        m_pDock = new CTimeDock;
        m_pSimulation = NewSimulation(6, m_nViewId, m_nSimulationId);
        m_pDock->SetItem(m_nViewId, m_nSimulationId);
        m_qRendered.clear();
        m_fnOnRender = nullptr;
        m_bNoise = false;
    }

    // The dock goes first, so it does not have to react to its simulation being discarded. The ids
    // come from the manager because tests add simulations of their own and some have already
    // discarded the one from init().
    void cleanup()
    {
        delete m_pDock;
        m_pDock = nullptr;
        for (qint64 nId : CSimulationManager::Instance()->GetSimulationIds())
            CSimulationManager::Instance()->DiscardSimulation(nId);
    }

    void shownForTwoStepsOrMore()
    {
        QVERIFY(m_pDock->isVisible());
        QVERIFY(m_pDock->isEnabled());
        qint64 nId = -1;
        CTestSimulation* p = NewSimulation(1, m_nViewId, nId);
        m_pDock->SetItem(m_nViewId, nId);
        QVERIFY(m_pDock->isHidden());
        // The second step makes the simulation playable, but the test relies on the dock noticing
        // only at the next SetItem().
        p->AddTime(0.9, 150);
        m_pDock->SetItem(m_nViewId, nId);
        QVERIFY(m_pDock->isVisible());
        QVERIFY(m_pDock->isEnabled());
        // No simulation (-1) and an id that does not exist (999) are treated alike.
        m_pDock->SetItem(m_nViewId, -1);
        QVERIFY(m_pDock->isHidden());
        m_pDock->SetItem(m_nViewId, 999);
        QVERIFY(m_pDock->isHidden());
    }

    // Each row enters one value in one unit and lists what all three units must show. Step 127
    // lies between 125 (index 3) and 130 (index 4): floored it is index 3, interpolated 3 + 2/5 =
    // 3.4, which is time 0.75 + 0.4 * 0.05 = 0.77. Time 0.95 is halfway between 0.8 and 1.1, hence
    // index 4.5 and step 145.
    void unitsAndInterpolation_data()
    {
        QTest::addColumn<QString>("sEdit");
        QTest::addColumn<QString>("sText");
        QTest::addColumn<bool>("bInterpolate");
        QTest::addColumn<double>("dIndex");
        QTest::addColumn<double>("dStep");
        QTest::addColumn<double>("dTime");
        QTest::newRow("index floored") << "m_pIndexCurE" << "3.5" << false << 3.0 << 125.0 << 0.75;
        QTest::newRow("index interpolated") << "m_pIndexCurE" << "3.5" << true << 3.5 << 127.5 << 0.775;
        QTest::newRow("step floored") << "m_pStepCurE" << "127" << false << 3.0 << 125.0 << 0.75;
        QTest::newRow("step interpolated") << "m_pStepCurE" << "127" << true << 3.4 << 127.0 << 0.77;
        QTest::newRow("time floored") << "m_pTimeCurE" << "0.95" << false << 4.0 << 130.0 << 0.8;
        QTest::newRow("time interpolated") << "m_pTimeCurE" << "0.95" << true << 4.5 << 145.0 << 0.95;
        QTest::newRow("last index") << "m_pIndexCurE" << "6" << false << 6.0 << 200.0 << 1.5;
    }

    void unitsAndInterpolation()
    {
        QFETCH(QString, sEdit);
        QFETCH(QString, sText);
        QFETCH(bool, bInterpolate);
        QFETCH(double, dIndex);
        QFETCH(double, dStep);
        QFETCH(double, dTime);
        // Comes before the typing, because the box decides whether the entry is floored when it is
        // applied.
        SetInterpolation(bInterpolate);
        Type(qPrintable(sEdit), sText);
        QCOMPARE(Text("m_pIndexCurE"), QString::number(dIndex, 'g', 6));
        QCOMPARE(Text("m_pStepCurE"), QString::number(dStep, 'g', 6));
        QCOMPARE(Text("m_pTimeCurE"), QString::number(dTime, 'g', 6));
        // The texts carry six digits only, so the applied time is compared as a number as well.
        QVERIFY(qFuzzyCompare(CSimulationManager::Instance()->GetTime(m_nViewId, m_nSimulationId, true), dTime));
    }

    // Each text is wrong for each of the three edits: 7 is above the last index and time but below
    // step 100, 0.4 is below all three ranges, and 99 is below step 100 but above the others.
    // "nan" and "inf" need their own refusal, since QString converts them to numbers without an
    // error. Starting at 2 tells an ignored entry from one clamped to either end.
    void outOfRangeAndBadTextIgnored()
    {
        Type("m_pIndexCurE", "2");
        for (const char* sEdit : {"m_pIndexCurE", "m_pTimeCurE", "m_pStepCurE"})
            for (const QString& sText : {QString("7"), QString("0.4"), QString("99"), QString("abc"), QString("nan"),
                                         QString("inf"), QString()}) {
                Type(sEdit, sText);
                QCOMPARE(Text(sEdit), sText); // the typed text stays
                QCOMPARE(CurrentIndex(), 2.0);
            }
        // Text not typed since the dock wrote it is not applied again.
        Edit("m_pIndexCurE")->setText("4");
        // Index 4 would be valid; only the cleared modified flag keeps it from being applied.
        emit Edit("m_pIndexCurE")->editingFinished();
        QCOMPARE(CurrentIndex(), 2.0);
    }

    // An upper end typed as the last step is stored as LastStep and follows a growing simulation;
    // any other value stays where it was put. So 6 of 6 becomes 7 when a seventh step arrives,
    // while 6 of 7 remains 6 when an eighth does.
    void upperEnd()
    {
        Type("m_pIndexCurE", "6");
        Type("m_pIndexMaxE", "6");
        QCOMPARE(m_pDock->GetUpperIndex(), CTimeDock::LastStep);
        m_pSimulation->AddTime(2.0, 250);
        m_pDock->SetItem(m_nViewId, m_nSimulationId);
        QCOMPARE(Text("m_pIndexMaxE"), QString("7"));
        QCOMPARE(Text("m_pTimeMaxE"), QString("2"));
        Type("m_pIndexMaxE", "6");
        QCOMPARE(m_pDock->GetUpperIndex(), 6.0);
        m_pSimulation->AddTime(2.5, 300);
        m_pDock->SetItem(m_nViewId, m_nSimulationId);
        QCOMPARE(Text("m_pIndexMaxE"), QString("6"));
        // Lowering the upper end below the current time moves it down first.
        QCOMPARE(CurrentIndex(), 6.0);
        // Step 130 is index 4, below the current index 6.
        Type("m_pStepMaxE", "130");
        QCOMPARE(m_pDock->GetUpperIndex(), 4.0);
        QCOMPARE(CurrentIndex(), 4.0);
        QCOMPARE(Text("m_pTimeCurE"), QString("0.8"));
        // Raising the lower end above it moves it up; a lower end above the
        // upper one is refused.
        Type("m_pTimeMinE", "0.7");
        // Time 0.7 lies between 0.6 and 0.75 and is floored to index 2, as interpolation is off.
        QCOMPARE(m_pDock->GetLowerIndex(), 2.0);
        Type("m_pIndexMinE", "5");
        QCOMPARE(m_pDock->GetLowerIndex(), 2.0);
        // Equal ends are allowed, which leaves a range of one step.
        Type("m_pIndexMinE", "4");
        QCOMPARE(m_pDock->GetLowerIndex(), 4.0);
        QCOMPARE(CurrentIndex(), 4.0);
    }

    void playAndStepWrap()
    {
        Type("m_pIndexMinE", "2");
        Type("m_pIndexMaxE", "4");
        Type("m_pIndexCurE", "3");
        Child<QPushButton>("m_pPlayB")->click();
        QVERIFY(m_pDock->IsPlaying());
        // The tick is called directly, so the test neither waits for the timer nor depends on its
        // speed.
        m_pDock->SlotTimerUpdate();
        QCOMPARE(CurrentIndex(), 4.0);
        m_pDock->SlotTimerUpdate();
        QCOMPARE(CurrentIndex(), 2.0); // wrapped to the lower end
        Child<QPushButton>("m_pPauseB")->click();
        QVERIFY(!m_pDock->IsPlaying());
        Child<QPushButton>("m_pBackB")->click();
        QCOMPARE(CurrentIndex(), 4.0); // back from the lower end to the upper
        Child<QPushButton>("m_pForwardB")->click();
        QCOMPARE(CurrentIndex(), 2.0);

        // Physical time, interpolation off, a skip below the spacing: one
        // stored step per tick.
        Type("m_pIndexMinE", "1");
        Type("m_pIndexMaxE", "6");
        SetUnit(2);
        // No editingFinished here: GetSkip() reads the text when it is asked.
        Edit("m_pSkipE")->setText("0.01");
        QCOMPARE(m_pDock->GetSkip(), 0.01);
        // Starts from index 2. Adding 0.01 to any stored time would be floored back to the same
        // step, so the dock has to move to the next one by itself; after 6 it wraps to the lower
        // end.
        for (double dExpected : {3.0, 4.0, 5.0, 6.0, 1.0}) {
            QVERIFY(m_pDock->StepTime(m_pDock->GetSkip()));
            QCOMPARE(CurrentIndex(), dExpected);
        }
        // A skip over several stored steps (0.5 from 0.5 reaches 1.0: index 4).
        Edit("m_pSkipE")->setText("0.5");
        QVERIFY(m_pDock->StepTime(m_pDock->GetSkip()));
        QCOMPARE(CurrentIndex(), 4.0);
    }

    // A click on Forward or Back paints the released button and the new
    // time in one composition of the window, before the time is applied;
    // a release that clicks nothing leaves no paint of the window held.
    void clickPaintsButtonAndNewTimeTogether()
    {
        m_pDock->resize(520, 320);
        m_pDock->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_pDock));
        // Paints left over from showing the dock must be done before counting begins.
        QCoreApplication::processEvents();
        // Watches every event of the application. An UpdateRequest of the window starts a round,
        // and the paints it causes are delivered while it is handled, so two widgets with the same
        // number were painted in the same composition. The filter sees the request before the
        // window does, so the count has gone up by then.
        struct CRounds : QObject
        {
            QWidget* m_pWindow = nullptr;
            int m_nRounds = 0;
            QMap<QObject*, int> m_qPaintedIn; // the round of each widget's last paint
            bool eventFilter(QObject* o, QEvent* e) override
            {
                if (o == m_pWindow && e->type() == QEvent::UpdateRequest)
                    ++m_nRounds;
                else if (e->type() == QEvent::Paint)
                    m_qPaintedIn[o] = m_nRounds;
                return false;
            }
        } qRounds;
        qRounds.m_pWindow = m_pDock->window();
        qApp->installEventFilter(&qRounds);
        QWidget* pIndex = Edit("m_pIndexCurE");
        for (const char* sButton : {"m_pForwardB", "m_pBackB"}) {
            auto* pButton = Child<QPushButton>(sButton);
            const double dBefore = CurrentIndex();
            // Forgets earlier paints, so that -1 below means not painted during this click.
            qRounds.m_qPaintedIn.clear();
            int nButtonRound = -1, nIndexRound = -1;
            // The rounds are copied at the moment the manager announces the new time. Paints that
            // come later do not count, which is what proves the order of painting before applying.
            // The lambda refers to locals of this loop pass and is disconnected before they go.
            const QMetaObject::Connection c = connect(
                CSimulationManager::Instance(), &CSimulationManager::SignalSimulationTimeChanged, this, [&]() {
                    nButtonRound = qRounds.m_qPaintedIn.value(pButton, -1);
                    nIndexRound = qRounds.m_qPaintedIn.value(pIndex, -1);
                });
            QTest::mouseClick(pButton, Qt::LeftButton);
            disconnect(c);
            QVERIFY2(CurrentIndex() != dBefore, sButton);
            QVERIFY2(nButtonRound >= 0 && nIndexRound >= 0, sButton);
            QCOMPARE(nButtonRound, nIndexRound);
            QCOMPARE(Text("m_pIndexCurE"), QString::number(CurrentIndex(), 'g', 6));
        }
        // Pressed on Forward, let go outside it: no step, and the button's
        // paint comes in the next event round.
        auto* pForward = Child<QPushButton>("m_pForwardB");
        const double dBefore = CurrentIndex();
        QTest::mousePress(pForward, Qt::LeftButton);
        // Lets the pressed look be painted now, so that the paint found later can only come from
        // the release.
        QCoreApplication::processEvents();
        qRounds.m_qPaintedIn.clear();
        QTest::mouseRelease(pForward, Qt::LeftButton, {}, QPoint(-20, -20));
        QCoreApplication::processEvents();
        QCOMPARE(CurrentIndex(), dBefore);
        QVERIFY(qRounds.m_qPaintedIn.contains(pForward));
        qRounds.m_qPaintedIn.clear();
        // An ordinary update of another widget must get through as well, otherwise painting would
        // still be held.
        pIndex->update();
        QCoreApplication::processEvents();
        QVERIFY(qRounds.m_qPaintedIn.contains(pIndex));
        qApp->removeEventFilter(&qRounds);
    }

    // Handle 1 is the current time. Dragging it changes only the texts; the release applies the
    // last position once, and a release without a move in between sends no signal.
    void sliderAppliesOnRelease()
    {
        QSignalSpy qSpy(CSimulationManager::Instance(), &CSimulationManager::SignalSimulationTimeChanged);
        CRangeCurrentSlider* pSlider = Child<CRangeCurrentSlider>("m_pTimeSlider");
        for (double d : {2.0, 3.0, 5.0}) {
            emit pSlider->HandleChanged(1, d);
            QCOMPARE(Text("m_pIndexCurE"), QString::number(d));
            // The handle's value is a time index counted from one, the list is counted from zero.
            QCOMPARE(Text("m_pStepCurE"), QString::number(s_qSteps[int(d) - 1]));
        }
        QCOMPARE(qSpy.count(), 0);
        emit pSlider->HandleReleased(1);
        QCOMPARE(qSpy.count(), 1);
        QCOMPARE(CurrentIndex(), 5.0);
        emit pSlider->HandleReleased(1);
        QCOMPARE(qSpy.count(), 1);
    }

    // The settings belong to a view and a simulation together: the same simulation in view 8
    // starts with the defaults, as does another simulation in the same view. Coming back to a pair
    // restores what it had.
    void settingsKeptPerPair()
    {
        SetUnit(2);
        Edit("m_pSkipE")->setText("0.2");
        SetInterpolation(true);
        // Needs the interpolation set above; without it 2.5 would be floored to 2.
        Type("m_pIndexMinE", "2.5");
        Type("m_pIndexMaxE", "5");
        qint64 nOther = -1;
        NewSimulation(4, m_nViewId, nOther);
        m_pDock->SetItem(m_nViewId, nOther);
        QCOMPARE(Child<QComboBox>("m_pSkipCB")->currentIndex(), 0);
        QCOMPARE(Text("m_pSkipE"), QString("1"));
        QVERIFY(!Child<QCheckBox>("m_pInterpCB")->isChecked());
        QCOMPARE(Text("m_pIndexMaxE"), QString("4"));
        // Not followed by editingFinished, yet the 3 must be back at the end of the test: leaving
        // the pair stores the text.
        Edit("m_pSkipE")->setText("3");
        m_pDock->SetItem(8, m_nSimulationId); // another view of the first
        QCOMPARE(Text("m_pSkipE"), QString("1"));
        m_pDock->SetItem(m_nViewId, m_nSimulationId);
        QCOMPARE(Child<QComboBox>("m_pSkipCB")->currentIndex(), 2);
        QCOMPARE(m_pDock->GetUnit(), qint64(2));
        QCOMPARE(Text("m_pSkipE"), QString("0.2"));
        QVERIFY(Child<QCheckBox>("m_pInterpCB")->isChecked());
        QCOMPARE(m_pDock->GetLowerIndex(), 2.5);
        QCOMPARE(Text("m_pIndexMinE"), QString("2.5"));
        QCOMPARE(m_pDock->GetUpperIndex(), 5.0);
        // Interpolation off rounds the range ends down to stored steps.
        SetInterpolation(false);
        QCOMPARE(m_pDock->GetLowerIndex(), 2.0);
        m_pDock->SetItem(m_nViewId, nOther);
        QCOMPARE(Text("m_pSkipE"), QString("3"));
    }

    // Switching transient display off does not end playing at once. The next tick finds it off,
    // stops and leaves the time at index 1.
    void transientOffDisablesAndStopsPlaying()
    {
        Child<QPushButton>("m_pPlayB")->click();
        auto* pTransient = Child<QCheckBox>("m_pTransientCB");
        pTransient->click();
        QVERIFY(!CSimulationManager::Instance()->IsTransient(m_nViewId, m_nSimulationId));
        for (const char* s : {"m_pIndexMinE", "m_pIndexCurE", "m_pIndexMaxE", "m_pStepMinE", "m_pStepCurE",
                              "m_pStepMaxE", "m_pTimeMinE", "m_pTimeCurE", "m_pTimeMaxE"})
            QVERIFY2(!Edit(s)->isEnabled(), s);
        QVERIFY(!Child<CRangeCurrentSlider>("m_pTimeSlider")->isEnabled());
        QVERIFY(m_pDock->IsPlaying());
        m_pDock->SlotTimerUpdate();
        QVERIFY(!m_pDock->IsPlaying());
        QCOMPARE(CurrentIndex(), 1.0);
        pTransient->click();
        QVERIFY(Edit("m_pTimeCurE")->isEnabled());
    }

    // A skip that is not a positive number counts as 1. One too small to change a double (3 +
    // 1e-300 is still 3) must not loop forever.
    void absurdSkips()
    {
        for (const QString& s : {QString("0"), QString("-1"), QString("abc"), QString("nan")}) {
            Edit("m_pSkipE")->setText(s);
            QCOMPARE(m_pDock->GetSkip(), 1.0);
        }
        Type("m_pIndexCurE", "3");
        // Off: the next stored step at once; on: no progress ends the search.
        Edit("m_pSkipE")->setText("1e-300");
        QVERIFY(m_pDock->StepTime(m_pDock->GetSkip()));
        QCOMPARE(CurrentIndex(), 4.0);
        SetInterpolation(true);
        QVERIFY(!m_pDock->StepTime(m_pDock->GetSkip()));
        QCOMPARE(CurrentIndex(), 4.0);
        SetInterpolation(false);
        // An infinite skip passes the end of the range in either direction and wraps: forward from
        // 4 to the lower end 1, then back from 1 to the upper end 6.
        Edit("m_pSkipE")->setText("inf");
        QVERIFY(m_pDock->StepTime(m_pDock->GetSkip()));
        QCOMPARE(CurrentIndex(), 1.0);
        QVERIFY(m_pDock->StepTime(-m_pDock->GetSkip()));
        QCOMPARE(CurrentIndex(), 6.0);
    }

    // The dock is not told to let go of the simulation; the tick, the step and the recording each
    // have to find out that it is gone.
    void simulationClosedWhilePlaying()
    {
        Child<QPushButton>("m_pPlayB")->click();
        m_pDock->SlotTimerUpdate();
        QCOMPARE(CurrentIndex(), 2.0);
        CSimulationManager::Instance()->DiscardSimulation(m_nSimulationId);
        m_pDock->SlotTimerUpdate();
        QVERIFY(!m_pDock->IsPlaying());
        QVERIFY(!m_pDock->StepTime(1.0));
        m_pDock->RecordMovie(); // nothing to record, nothing asked
    }

    // ---- Recording -------------------------------------------------------

    void recordSkips_data()
    {
        QTest::addColumn<QString>("sSkip");
        QTest::addColumn<QVector<double>>("qIndexes");
        // Ten steps in the default unit. Skip 2 stops at 9, since 11 is past the end, and the end
        // itself is not added; skip 3 lands on 10 exactly. A skip wider than the whole range still
        // gives both ends.
        QTest::newRow("1") << "1" << QVector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        QTest::newRow("2") << "2" << QVector<double>{1, 3, 5, 7, 9};
        QTest::newRow("3") << "3" << QVector<double>{1, 4, 7, 10};
        QTest::newRow("20") << "20" << QVector<double>{1, 10};
    }

    void recordSkips()
    {
        QFETCH(QString, sSkip);
        QFETCH(QVector<double>, qIndexes);
        // Continues the six steps up to ten: step 7 is time 1.75 and number 210, step 10 is time
        // 2.5 and number 240.
        for (int i = 7; i <= 10; ++i)
            m_pSimulation->AddTime(1.5 + 0.25 * (i - 6), 200 + 10 * (i - 6));
        m_pDock->SetItem(m_nViewId, m_nSimulationId);
        Edit("m_pSkipE")->setText(sSkip);
        CScriptedPrompt qPrompt;
        const QString sFile = RecordAnswer("skip" + sSkip, 4, qPrompt);
        Child<QPushButton>("m_pRecordB")->click();
        QCOMPARE(m_qRendered, qIndexes);
        QCOMPARE(ProbeFrameCount(sFile + ".mov"), qIndexes.size());
        // The dock stays at the last recorded time and does not return to where it was.
        QCOMPARE(Text("m_pIndexCurE"), QString::number(qIndexes.last()));
        QCOMPARE(qPrompt.m_qMessages.filter("W:"), QStringList());
    }

    // A range of one step makes no movie. No answers are queued, and the dock must return before
    // it shows a dialog or renders.
    void recordNothingForEqualEnds()
    {
        Type("m_pIndexMinE", "3");
        Type("m_pIndexMaxE", "3");
        CScriptedPrompt qPrompt;
        m_pDock->RecordMovie();
        QCOMPARE(qPrompt.m_qMessages, QStringList());
        QVERIFY(m_qRendered.isEmpty());
    }

    void recordIntoUnwritableFolder()
    {
        CScriptedPrompt qPrompt;
        RecordAnswer("missing/m", 0, qPrompt);
        m_pDock->RecordMovie();
        QCOMPARE(qPrompt.m_qMessages.filter("W:"),
                 QStringList{"W:Recording:Could not initialize the video encoder for the chosen format."});
        // The encoder is set up only once the first frame is there, so one render takes place
        // before the failure shows. The missing folder is not created.
        QCOMPARE(m_qRendered.size(), 1);
        QVERIFY(!QFileInfo::exists(m_qDir.filePath("missing")));
    }

    void recordAtFullPrecision()
    {
        // Step numbers around a million in "Time Step": every frame its own
        // step although their six-digit texts are all "1e+06".
        auto* p = new CTestSimulation;
        for (int i = 0; i < 10; ++i)
            p->AddTime(0.1234564 + 0.001 * i, 1000000 + i);
        // The simulation from init() is replaced, pointer and id together, since the render hook
        // uses both through CurrentIndex().
        CSimulationManager::Instance()->DiscardSimulation(m_nSimulationId);
        m_pSimulation = p;
        m_nSimulationId = CSimulationManager::Instance()->AddSimulation(p, m_nViewId);
        m_pDock->SetItem(m_nViewId, m_nSimulationId);
        SetUnit(1);
        CScriptedPrompt qPrompt;
        const QString sFile = RecordAnswer("million", 0, qPrompt);
        m_pDock->RecordMovie();
        QCOMPARE(m_qRendered, (QVector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
        QCOMPARE(ProbeFrameCount(sFile + ".mp4"), 10);
        // The same range in physical time: the lower end 0.1234564 is
        // reached although its text "0.123456" lies below it.
        SetUnit(2);
        // The steps are 0.001 apart, so 0.0031 passes three of them and is floored to the third:
        // index 1, 4, 7. One more skip would go past the upper end, 0.009 above the lower one, so
        // index 10 is not recorded.
        Edit("m_pSkipE")->setText("0.0031");
        m_qRendered.clear();
        RecordAnswer("precise", 4, qPrompt);
        m_pDock->RecordMovie();
        QCOMPARE(m_qRendered, (QVector<double>{1, 4, 7}));
        QCOMPARE(qPrompt.m_qMessages.filter("W:"), QStringList());
    }

    void recordCancelAndClose()
    {
        // Cancel after the third frame: a finished movie of three frames.
        CScriptedPrompt qPrompt;
        QString sFile = RecordAnswer("cancelled", 4, qPrompt);
        // Cancels from inside the third render. That frame is still written, and the other three
        // of the six steps are not rendered.
        m_fnOnRender = [this](int n) {
            if (n == 3)
                m_pDock->findChild<QProgressDialog*>()->cancel();
        };
        m_pDock->RecordMovie();
        QCOMPARE(m_qRendered.size(), 3);
        QCOMPARE(ProbeFrameCount(sFile + ".mov"), 3);
        QCOMPARE(qPrompt.m_qMessages.filter("W:"), QStringList());
        // The progress dialog is a child of the dock only while it records.
        QVERIFY(!m_pDock->findChild<QProgressDialog*>());

        // The simulation closed between two frames: the movie ends with the
        // frames written, and nothing of the closed simulation is used.
        m_qRendered.clear();
        sFile = RecordAnswer("closed", 4, qPrompt);
        // Closes the simulation while its second frame is being rendered. The dock must notice
        // before it sets the next time, so no third render follows.
        m_fnOnRender = [this](int n) {
            if (n == 2)
                CSimulationManager::Instance()->DiscardSimulation(m_nSimulationId);
        };
        m_pDock->RecordMovie();
        QCOMPARE(m_qRendered.size(), 2);
        QCOMPARE(ProbeFrameCount(sFile + ".mov"), 2);
    }

    void recordAbsurdSkipCancels()
    {
        // 1e-300 asks for more frames than a 32-bit progress bar counts: the
        // count holds and Cancel ends it.
        Edit("m_pSkipE")->setText("1e-300");
        CScriptedPrompt qPrompt;
        QString sFile = RecordAnswer("absurd", 4, qPrompt);
        m_fnOnRender = [this](int n) {
            if (n == 4) {
                auto* pProgress = m_pDock->findChild<QProgressDialog*>();
                // A frame count forced into 32 bits could come out negative or zero; the dialog
                // would then show no usable progress.
                QVERIFY(pProgress->maximum() > 0);
                pProgress->cancel();
            }
        };
        m_pDock->RecordMovie();
        QCOMPARE(m_qRendered.size(), 4);
        QCOMPARE(ProbeFrameCount(sFile + ".mov"), 4);
    }

    void recordRefusedFrameIsReported()
    {
        // A file-size limit: the encoder refuses a frame; the recording
        // stops there and says so.
        m_pWindow->resize(320, 240);
        // Noise has no runs of equal pixels to shorten, so a single frame of 320 by 240 is far
        // larger than the limit of 4000.
        m_bNoise = true;
        CScriptedPrompt qPrompt;
        const QString sFile = RecordAnswer("limited", 4, qPrompt);
        {
            // The limit object lives in this block only, so the checks and the tests after it run
            // without it.
            CFileSizeLimit qLimit(4000);
            QVERIFY(qLimit.IsSet());
            m_pDock->RecordMovie();
        }
        // The window is shared by all tests, so its size has to be put back.
        m_pWindow->resize(64, 48);
        QCOMPARE(qPrompt.m_qMessages.filter("W:"),
                 QStringList{"W:Recording:An unexpected error occurred while recording the movie."});
        // The muxer writes a frame's packet when the next arrives: the
        // recording stops at the first refusal, by the second frame.
        QVERIFY(m_qRendered.size() <= 2);
        // The unfinished movie must not be left behind.
        QVERIFY(!QFileInfo::exists(sFile + ".mov"));
    }
};

// Supplies a QApplication, which widgets need. The moc file is included after it because a class
// with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestTimeDock)
#include "tst_timedock.moc"

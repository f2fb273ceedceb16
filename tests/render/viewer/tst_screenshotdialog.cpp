// The screenshot dialog: its size boxes, file names and filters, captured
// settings, movie mode, custom background colour and failed writes. The
// image comes from a stand-in renderer that records its arguments; saved
// images are read back by python3-pil. The settings store is the test's own
// (XDG_CONFIG_HOME points into a temporary folder).
#include "core/preferences.h"
#include "render/viewer/screenshotdialog.h"
#include "render/viewer/viewerservices.h"
#include "support/filesizelimit.h"
#include "support/scriptedprompt.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Set by main before the tests run and pointing at a local there, so it stays valid until qExec
// returns.
QTemporaryDir* g_pConfig = nullptr;

// Looks a widget up by object name and type. It gives null when either differs, and the callers
// use the result unchecked, so the names here must follow those the dialog sets.
template <typename T>
T* Child(QWidget& q, const char* sName)
{
    return q.findChild<T*>(sName);
}

QString Python()
{
    return QFile::exists("/usr/bin/python3") ? QString("/usr/bin/python3") : QString("python3");
}

} // namespace

// Qt Test runs the slots in the order they are declared. They share one folder, so each test
// writes under file names of its own.
class TestScreenshotDialog : public QObject
{
    Q_OBJECT

    QTemporaryDir m_qDir;
    // One line for each render call: width, height and background, then four digits for axes,
    // annotations, scaling and active.
    QStringList m_qRenders;

    QString Path(const QString& s) const { return m_qDir.filePath(s); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_qDir.isValid());
        // The image has exactly the size asked for, so the size of a saved file shows what the
        // dialog requested. The function captures this and has to be dropped before the test
        // object goes.
        ViewerServices().m_fnRenderScreenshot = [this](int w, int h, int nBackground, bool bAxes, bool bAnnotations,
                                                       bool bScaling, bool bActive) {
            m_qRenders << QString("%1 %2 %3 %4%5%6%7")
                              .arg(w)
                              .arg(h)
                              .arg(nBackground)
                              .arg(int(bAxes))
                              .arg(int(bAnnotations))
                              .arg(int(bScaling))
                              .arg(int(bActive));
            QImage q(w, h, QImage::Format_ARGB32);
            q.fill(QColor(10, 200, 30));
            return q;
        };
    }

    // Runs before each test function and each data row, so a recorded render belongs to the
    // current row alone.
    void init() { m_qRenders.clear(); }

    // Replacing the whole structure also drops the render function that captured this.
    void cleanupTestCase() { ViewerServices() = SViewerServices(); }

    void SizeBoxesKeepTheShape()
    {
        CScreenshotDialog d;
        auto* pWidth = Child<QSpinBox>(d, "m_pImageWidthE");
        auto* pHeight = Child<QSpinBox>(d, "m_pImageHeightE");
        auto* pTarget = Child<QComboBox>(d, "m_pScreenshotTargetCB");
        QCOMPARE(pTarget->currentIndex(), 1);
        // The first size belongs to target index 0 and the second to index 1, the one selected at
        // the start, so the boxes show 800 x 500 at once.
        d.SetImageSize(QSize(1920, 1080), QSize(800, 500));
        QCOMPARE(pWidth->value(), 800);
        QCOMPARE(pHeight->value(), 500);
        pTarget->setCurrentIndex(0);
        QCOMPARE(pWidth->value(), 1920);
        QCOMPARE(pHeight->value(), 1080); // not recomputed from the new width
        pWidth->setValue(960);
        // 960 * 1080 / 1920 = 540.
        QCOMPARE(pHeight->value(), 540);
        pHeight->setValue(1000);
        // 1000 * 1920 / 1080 is 1777.8; the fraction is cut off, not rounded.
        QCOMPARE(pWidth->value(), 1777);
        pTarget->setCurrentIndex(1);
        // Changing the target brings back the size given for it; what was typed for the other
        // target plays no part.
        QCOMPARE(pWidth->value(), 800);
        QCOMPARE(pHeight->value(), 500);
        // The boxes clamp to 1 ... 10000.
        pWidth->setValue(20000);
        QCOMPARE(pWidth->value(), 10000);
        // The height follows the clamped width: 10000 * 500 / 800 = 6250. The typed 20000 would
        // have given 12500, which clamps to 10000.
        QCOMPARE(pHeight->value(), 6250);
        // Without sizes the other box is left alone (no division by zero).
        CScreenshotDialog e;
        Child<QSpinBox>(e, "m_pImageWidthE")->setValue(300);
        QCOMPARE(Child<QSpinBox>(e, "m_pImageHeightE")->value(), 1);
    }

    void FileNamesAndFilters_data()
    {
        QTest::addColumn<QString>("sChosen");
        QTest::addColumn<QString>("sFilter");
        QTest::addColumn<QString>("sSaved");
        QTest::addColumn<qint64>("nFilterIndex");
        QTest::newRow("extension added") << "shot" << "PNG Files (*.png)" << "shot.png" << qint64(0);
        QTest::newRow("extension kept") << "kept.png" << "PNG Files (*.png)" << "kept.png" << qint64(0);
        // The ending is compared with its case, so ".PNG" does not count as ".png" and a second
        // extension is added.
        QTest::newRow("case-sensitive") << "upper.PNG" << "PNG Files (*.png)" << "upper.PNG.png" << qint64(0);
        // A filter outside the dialog's list gives index -1, and its own extension is not appended
        // to the name.
        QTest::newRow("filter not offered") << "other.png" << "JPEG Files (*.jpg)" << "other.png" << qint64(-1);
    }

    void FileNamesAndFilters()
    {
        QFETCH(QString, sChosen);
        QFETCH(QString, sFilter);
        QFETCH(QString, sSaved);
        QFETCH(qint64, nFilterIndex);
        CScriptedPrompt qPrompt;
        qPrompt.m_qFiles << Path(sChosen);
        qPrompt.m_qSelectedFilters << sFilter;
        CScreenshotDialog d;
        d.SetImageSize(QSize(1920, 1080), QSize(640, 480));
        // The height becomes 320 * 480 / 640 = 240 by itself.
        Child<QSpinBox>(d, "m_pImageWidthE")->setValue(320);
        Child<QComboBox>(d, "m_pBackgroundCB")->setCurrentIndex(2);
        Child<QCheckBox>(d, "m_pAxesCB")->setChecked(true);
        Child<QCheckBox>(d, "m_pScalingCB")->setChecked(false);
        // isVisible() is true only for widgets whose window is shown, so the visibility checks
        // need this call.
        d.show();
        Child<QPushButton>(d, "m_pSaveImageB")->click();
        QCOMPARE(qPrompt.m_qMessages.value(0),
                 QString("SF:Choose file name::PNG Files (*.png):PNG Files (*.png)"));
        QCOMPARE(d.m_sFileName, Path(sSaved));
        QCOMPARE(d.m_nFilterIndex, nFilterIndex);
        // 320 x 240, background 2, then axes on, annotations on (left as they were), scaling off
        // and active on, with the target still at index 1. Comparing the whole list also proves
        // that one click renders once.
        QCOMPARE(m_qRenders, QStringList{"320 240 2 1101"});
        QVERIFY(d.isVisible()); // image mode stays open
        // The file prompt is the only message; a failed save would have added a second.
        QCOMPARE(qPrompt.m_qMessages.size(), 1);
        // An independent reader sees the requested size.
        QProcess qPython;
        qPython.start(Python(), {"-c", "import sys; from PIL import Image; print('%d %d' % Image.open(sys.argv[1]).size)",
                                 Path(sSaved)});
        // False if the interpreter cannot start or needs more than 30 seconds. If the script
        // itself fails, the output is empty and the comparison below catches it.
        QVERIFY(qPython.waitForFinished(30000));
        QCOMPARE(QString::fromUtf8(qPython.readAllStandardOutput()).trimmed(), QString("320 240"));
    }

    void CancelledOrFailedSaves()
    {
        CScriptedPrompt qPrompt;
        CScreenshotDialog d;
        d.SetImageSize(QSize(100, 80), QSize(100, 80));
        d.show();
        // No file name is queued, which the prompt answers as a cancel.
        Child<QPushButton>(d, "m_pSaveImageB")->click(); // cancelled
        QVERIFY(m_qRenders.isEmpty());
        QVERIFY(d.m_sFileName.isEmpty());
        // A folder that does not exist: reported with the name, the dialog
        // stays open with its settings.
        const QString sMissing = Path("no/such/folder/shot.png");
        qPrompt.m_qFiles << sMissing;
        Child<QComboBox>(d, "m_pBackgroundCB")->setCurrentIndex(1);
        Child<QPushButton>(d, "m_pSaveImageB")->click();
        // The cancelled file prompt, the second file prompt and then the error, which is why the
        // error is looked for at index 2.
        QCOMPARE(qPrompt.m_qMessages.size(), 3);
        QVERIFY(qPrompt.m_qMessages[2].startsWith("C:Screenshot Not Saved:"));
        QVERIFY(qPrompt.m_qMessages[2].contains(sMissing));
        QVERIFY(d.isVisible());
        QCOMPARE(Child<QComboBox>(d, "m_pBackgroundCB")->currentIndex(), 1);
        // 0 is QDialog::Rejected, also the value before a dialog has finished; a failed save must
        // not turn it into Accepted.
        QCOMPARE(d.result(), 0);
        // A failed write leaves the earlier file whole.
        const QString sKept = Path("kept.bin");
        {
            QFile f(sKept);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("earlier");
        }
        qPrompt.m_qFiles << sKept;
        // This filter is not offered, so the name stays "kept.bin". With ".png" appended the save
        // would succeed and the earlier file would never be at risk.
        qPrompt.m_qSelectedFilters << "Raw (*.bin)";
        Child<QPushButton>(d, "m_pSaveImageB")->click(); // no writer for ".bin"
        QVERIFY(qPrompt.m_qMessages.last().startsWith("C:Screenshot Not Saved:"));
        QFile f(sKept);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("earlier"));
        // A full disk that shows only when the last bytes are flushed: the
        // failure is reported and the earlier image stays whole.
        const QString sFull = Path("full.png");
        {
            QFile qOld(sFull);
            QVERIFY(qOld.open(QIODevice::WriteOnly));
            qOld.write("earlier image");
        }
        qPrompt.m_qFiles << sFull;
        qPrompt.m_qSelectedFilters << "PNG Files (*.png)";
        {
            CFileSizeLimit qLimit(20);
            // Without the limit in force the save would succeed and the checks below would say
            // nothing about a full disk.
            QVERIFY(qLimit.IsSet());
            Child<QPushButton>(d, "m_pSaveImageB")->click();
        }
        QVERIFY(qPrompt.m_qMessages.last().startsWith("C:Screenshot Not Saved:"));
        QVERIFY(qPrompt.m_qMessages.last().contains(sFull));
        QFile qFull(sFull);
        QVERIFY(qFull.open(QIODevice::ReadOnly));
        QCOMPARE(qFull.readAll(), QByteArray("earlier image"));
        // A partial file left beside the target under a name beginning with "full" would appear
        // here as a second entry.
        QCOMPARE(QDir(m_qDir.path()).entryList({"full*"}, QDir::Files | QDir::Hidden), QStringList{"full.png"});
    }

    void MovieMode_data()
    {
        QTest::addColumn<double>("dRate");
        QTest::addColumn<qint64>("nBitRate");
        // The box holds millions of bits per second and the member holds bits per second: 8.0
        // gives 8000000 and 0.001 gives 1000.
        QTest::newRow("default") << 8.0 << qint64(8000000);
        QTest::newRow("minimum") << 0.001 << qint64(1000);
    }

    void MovieMode()
    {
        QFETCH(double, dRate);
        QFETCH(qint64, nBitRate);
        CScriptedPrompt qPrompt;
        CScreenshotDialog d;
        // The two lists run in parallel: the position of the chosen filter picks the extension, so
        // "AVI movie" at index 1 turns "film" into "film.avi".
        d.m_qFilters = QStringList{"MP4 movie (*.mp4)", "AVI movie (*.avi)"};
        d.m_qExtensions = QStringList{"mp4", "avi"};
        d.SetImageSize(QSize(1000, 800), QSize(500, 400));
        d.SetMovieMode(true);
        d.show();
        QCOMPARE(Child<QPushButton>(d, "m_pSaveImageB")->text(), QString("Save Movie"));
        QVERIFY(Child<QDoubleSpinBox>(d, "m_pBitRateE")->isVisible());
        QVERIFY(Child<QLabel>(d, "m_pPlaybackSpeedT")->isVisible());
        Child<QDoubleSpinBox>(d, "m_pBitRateE")->setValue(dRate);
        Child<QDoubleSpinBox>(d, "m_pPlaybackSpeedE")->setValue(0.5);
        qPrompt.m_qFiles << Path("film");
        qPrompt.m_qSelectedFilters << "AVI movie (*.avi)";
        Child<QPushButton>(d, "m_pSaveImageB")->click();
        // In movie mode the button renders nothing: it stores the settings in the dialog's members
        // and accepts, leaving them to be read afterwards.
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QVERIFY(m_qRenders.isEmpty());
        QCOMPARE(d.m_nBitRate, nBitRate);
        QCOMPARE(d.m_dPlaybackSpeed, 0.5);
        QCOMPARE(d.m_sFileName, Path("film.avi"));
        QCOMPARE(d.m_nFilterIndex, qint64(1));
        QCOMPARE(d.m_nImageWidth, 500);
        QVERIFY(d.m_bActiveViewOnly);
        // Image mode hides the movie rows again.
        d.SetMovieMode(false);
        QVERIFY(!Child<QDoubleSpinBox>(d, "m_pBitRateE")->isVisible());
        QCOMPARE(Child<QPushButton>(d, "m_pSaveImageB")->text(), QString("Save Image"));
    }

    void CustomBackground()
    {
        CScriptedPrompt qPrompt;
        CScreenshotDialog d;
        d.show();
        auto* pButton = Child<QPushButton>(d, "m_pBackgroundB");
        auto* pBackground = Child<QComboBox>(d, "m_pBackgroundCB");
        QVERIFY(!pButton->isVisible());
        pBackground->setCurrentIndex(1);
        QVERIFY(pButton->isVisible());
        pBackground->setCurrentIndex(2);
        QVERIFY(!pButton->isVisible());
        pBackground->setCurrentIndex(0);
        QVERIFY(!pButton->isVisible());
        pBackground->setCurrentIndex(1);
        pButton->click(); // cancelled
        // Cancelling the colour prompt leaves the preference at white, its value in a fresh store.
        // A test that saved this colour earlier would break the check.
        QCOMPARE(CPreferences::Instance().GetViewBackgroundColor(3), QColor("#ffffff"));
        qPrompt.m_qColors << QColor(12, 34, 56);
        pButton->click();
        QCOMPARE(CPreferences::Instance().GetViewBackgroundColor(3), QColor(12, 34, 56));
        // 12, 34 and 56 are 0c, 22 and 38 in hexadecimal.
        QCOMPARE(pButton->styleSheet(), QString("background-color: #0c2238"));
        // Saved to the test's own store.
        const QString sStore = g_pConfig->filePath("Tamrel/Orvik.conf");
        QVERIFY2(QFile::exists(sStore), qPrintable(sStore));
        // A separate object has to read the colour from the file; the shared instance would answer
        // from memory.
        CPreferences qRead;
        qRead.Restore("Tamrel", "Orvik");
        QCOMPARE(qRead.GetViewBackgroundColor(3), QColor(12, 34, 56));
    }

    void ExpandedPaneHidesTheTarget()
    {
        // Having a function that returns 0 still counts as an expanded pane; only the unset
        // function below brings the target row back.
        ViewerServices().m_fnExpandedPaneKind = [] { return 0; };
        CScreenshotDialog d;
        d.show();
        QVERIFY(!Child<QComboBox>(d, "m_pScreenshotTargetCB")->isVisible());
        QVERIFY(!Child<QLabel>(d, "m_pScreenshotTargetT")->isVisible());
        ViewerServices().m_fnExpandedPaneKind = nullptr;
        CScreenshotDialog e;
        e.show();
        QVERIFY(Child<QComboBox>(e, "m_pScreenshotTargetCB")->isVisible());
    }
};

int main(int argc, char** argv)
{
    // A platform chosen by the caller is kept; otherwise the test runs without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The preferences this test saves go to its own folder, never the user's.
    QTemporaryDir qConfig;
    if (!qConfig.isValid())
        return 1;
    g_pConfig = &qConfig;
    // Has to come before anything opens the settings, since Qt remembers the configuration path
    // once it has looked it up.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(qConfig.path()));
    QApplication qApplication(argc, argv);
    // Locals are destroyed in reverse order: the test object goes before the application, and the
    // settings folder is removed last.
    TestScreenshotDialog qTest;
    return QTest::qExec(&qTest, argc, argv);
}

#include "tst_screenshotdialog.moc"

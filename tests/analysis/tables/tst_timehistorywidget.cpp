// The time-history chart and widget over the transient point-cloud world:
// the fitted and stored axis ranges, locks and the item's range rows,
// themes and label formats, the warning label, the right axis, the controls
// of the widget and the drawn widget read back with Debian's python3-pil.
#include "analysis/tables/timehistorychart.h"
#include "analysis/tables/timehistoryitem.h"
#include "analysis/tables/timehistorywidget.h"
#include "support/historyworld.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <QtTest>

#include <cmath>

QT_CHARTS_USE_NAMESPACE

namespace {

using namespace TestAnalysis;

typedef QPair<double, double> HistoryRange;

bool NearRange(const HistoryRange& a, const HistoryRange& b)
{
    return std::fabs(a.first - b.first) < 1e-9 && std::fabs(a.second - b.second) < 1e-9;
}

// A time-history item with its work table over the world's cloud, a probe
// point on the node at the origin and the item's loaded widget.
struct SHistoryScene
{
    explicit SHistoryScene(SHistoryWorld& w)
    {
        m_pItem = qobject_cast<CTimeHistoryItem*>(Items()->CreateItem(6));
        m_pItem->AddDataFromSelectables({w.m_pCloud->GetId()}, 8);
        m_pFilter = qobject_cast<CTimeHistoryDataFilter*>(Filters()->GetFilter(m_pItem->GetDataSourceFilterId(0)));
        m_pWidget = static_cast<CTimeHistoryWidget*>(m_pItem->GetWidget(0));
        m_pItem->EnsureWidgetLoaded(0);
    }
    CTimeHistoryChart* Chart() const { return m_pWidget->GetChart(); }

    CTimeHistoryItem* m_pItem = nullptr;
    CTimeHistoryDataFilter* m_pFilter = nullptr;
    CTimeHistoryWidget* m_pWidget = nullptr;
};

// The widget drawn into a PNG file.
QString GrabHistory(QWidget* pWidget, const QString& sPath)
{
    QCoreApplication::processEvents();
    pWidget->grab().save(sPath, "PNG");
    return sPath;
}

// Counts, read by the Python imaging library: per colour the pixels of the
// image within 40 of it (sum of channel differences) inside the rectangle,
// and last the dark pixels (channel sum below 300) inside the strip.
QVector<int> CountPixels(const QString& sPng, const QRect& qArea, const QVector<QColor>& qColors, const QRect& qStrip)
{
    QString sColors;
    for (const QColor& q : qColors)
        sColors += QString("(%1,%2,%3),").arg(q.red()).arg(q.green()).arg(q.blue());
    const QString sScript =
        QString("import sys\n"
                "from PIL import Image\n"
                "im = Image.open(sys.argv[1]).convert('RGB')\n"
                "px = im.load()\n"
                "def near(p, c): return abs(p[0]-c[0]) + abs(p[1]-c[1]) + abs(p[2]-c[2]) < 40\n"
                "def box(x0, y0, x1, y1): return [px[x, y] for x in range(max(0, x0), min(x1, im.width))\n"
                "                                 for y in range(max(0, y0), min(y1, im.height))]\n"
                "area = box(%1, %2, %3, %4)\n"
                "for c in [%5]: print(sum(1 for p in area if near(p, c)))\n"
                "print(sum(1 for p in box(%6, %7, %8, %9) if sum(p) < 300))\n")
            .arg(qArea.left())
            .arg(qArea.top())
            .arg(qArea.right())
            .arg(qArea.bottom())
            .arg(sColors)
            .arg(qStrip.left())
            .arg(qStrip.top())
            .arg(qStrip.right())
            .arg(qStrip.bottom());
    QProcess qPython;
    qPython.start("/usr/bin/python3", {"-c", sScript, sPng});
    if (!qPython.waitForFinished(30000) || qPython.exitCode() != 0) {
        qWarning() << qPython.readAllStandardError();
        return {};
    }
    QVector<int> qCounts;
    for (const QByteArray& qLine : qPython.readAllStandardOutput().split('\n'))
        if (!qLine.trimmed().isEmpty())
            qCounts << qLine.trimmed().toInt();
    return qCounts;
}

} // namespace

class TestTimeHistoryWidget : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_qDir;

private slots:
    void cleanup() { ClearRegistries(); }

    // Fitted ranges: the time axis from 0, padded by 5 % (a constant by at
    // least 1), the value axis by 5 % (a constant by 10 %, at least 0.001);
    // both written into the item's range rows.
    void fittedRanges_data()
    {
        QTest::addColumn<QVector<double>>("qTimes");
        QTest::addColumn<double>("dSlope");
        QTest::addColumn<double>("dOffset");
        QTest::addColumn<HistoryRange>("qX");
        QTest::addColumn<HistoryRange>("qY");
        QTest::newRow("x all 5, y all 2") << QVector<double>{5.0, 5.0} << 0.0 << 2.0 << HistoryRange(0, 6)
                                          << HistoryRange(1.8, 2.2);
        QTest::newRow("y all 0") << QVector<double>{0.0, 1.0, 2.0} << 0.0 << 0.0 << HistoryRange(0, 2.1)
                                 << HistoryRange(-0.001, 0.001);
        QTest::newRow("x 0..10, y -1..3") << QVector<double>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10} << 0.4 << -1.0
                                          << HistoryRange(0, 10.5) << HistoryRange(-1.2, 3.2);
    }
    void fittedRanges()
    {
        QFETCH(QVector<double>, qTimes);
        QFETCH(double, dSlope);
        QFETCH(double, dOffset);
        QFETCH(HistoryRange, qX);
        QFETCH(HistoryRange, qY);
        SHistoryWorld w;
        w.SetTimes(qTimes);
        w.m_fnField = [=](double t, const DVector3D&) { return dOffset + dSlope * t; };
        SHistoryScene s(w);
        s.m_pFilter->AddPoint({0, 0, 0});
        QVERIFY(NearRange(s.Chart()->GetXRange(), qX));
        QVERIFY(NearRange(s.Chart()->GetYRange(), qY));
        QCOMPARE(s.m_pItem->GetPropertyString("XMax", QString()), QString::number(qX.second, 'g', 10));
        QCOMPARE(s.m_pItem->GetPropertyString("YMin", QString()), QString::number(qY.first, 'g', 10));
    }

    // The item's range rows reach the chart when they are valid, locked or
    // not; a locked axis keeps its range on a rebuild and is not written.
    void rangeRowsAndLocks()
    {
        SHistoryWorld w;
        SHistoryScene s(w);
        s.m_pFilter->AddPoint({0, 0, 0});
        const HistoryRange qFitted = s.Chart()->GetXRange();
        s.m_pItem->SetPropertyString("XMin", "5");
        s.m_pItem->SetPropertyString("XMax", "1");
        QVERIFY(NearRange(s.Chart()->GetXRange(), qFitted));
        s.m_pItem->SetPropertyString("XMin", "abc");
        QVERIFY(NearRange(s.Chart()->GetXRange(), qFitted));

        s.m_pItem->SetPropertyString("LockX", "1");
        s.m_pItem->SetPropertyString("XMin", "0");
        s.m_pItem->SetPropertyString("XMax", "100");
        QVERIFY(NearRange(s.Chart()->GetXRange(), HistoryRange(0, 100)));
        s.m_pFilter->AddPoint({1, 0, 0});
        QVERIFY(NearRange(s.Chart()->GetXRange(), HistoryRange(0, 100)));
        QCOMPARE(s.m_pItem->GetPropertyString("XMax", QString()), QString("100"));
        // The unlocked value axis is fitted and stored as before.
        QCOMPARE(s.m_pItem->GetPropertyString("YMax", QString()),
                 QString::number(s.Chart()->GetYRange().second, 'g', 10));
    }

    // Themes 1 and 2 are dark, 7 and -1 change nothing; format 1 with 4
    // digits gives four decimals, format 5 the general form; a theme keeps
    // the curves' colours.
    void themesAndFormats()
    {
        SHistoryWorld w;
        SHistoryScene s(w);
        s.m_pFilter->AddPoint({0, 0, 0});
        QChart* pChart = s.Chart()->chart();
        for (const auto& q : QVector<QPair<int, QChart::ChartTheme>>{
                 {1, QChart::ChartThemeDark}, {7, QChart::ChartThemeDark}, {0, QChart::ChartThemeLight},
                 {-1, QChart::ChartThemeLight}, {2, QChart::ChartThemeDark}}) {
            s.m_pItem->SetPropertyInt("Theme", q.first);
            QCOMPARE(pChart->theme(), q.second);
        }
        QCOMPARE(s.Chart()->GetSeries().first()->pen().color(), CTimeHistoryDataFilter::GetSeriesColor(0));
        s.m_pItem->SetPropertyInt("XDigits", 4);
        s.m_pItem->SetPropertyInt("XFormat", 1);
        QCOMPARE(s.Chart()->GetAxisX()->labelFormat(), QString("%.4f"));
        s.m_pItem->SetPropertyInt("YFormat", 2);
        QCOMPARE(s.Chart()->GetAxisY()->labelFormat(), QString("%.3e"));
        s.m_pItem->SetPropertyInt("XFormat", 5);
        QCOMPARE(s.Chart()->GetAxisX()->labelFormat(), QString("%g"));
        QCOMPARE(CTimeHistoryChart::FormatValue(1, 2, 3.14159), QString("3.14"));
    }

    // Plot mode 1 with two scalars puts the second curve on the right axis;
    // a curve whose values are all missing or all zero is named in the
    // warning label, two names joined by ", ".
    void axesAndWarning()
    {
        SHistoryWorld w;
        SHistoryScene s(w);
        s.m_pFilter->AddPoint({1, 0, 0});
        s.m_pFilter->SetPlotMode(1);
        s.m_pFilter->AddScalar(w.m_nPressure);
        QVERIFY(!s.Chart()->GetAxisY2()->isVisible());
        s.m_pFilter->AddScalar(w.m_nDensity);
        QVERIFY(s.Chart()->GetAxisY2()->isVisible());
        QCOMPARE(s.Chart()->GetAxisY2()->titleText(), QString("Density"));
        QCOMPARE(s.Chart()->GetAxisY()->titleText(), QString("Pressure"));
        QVERIFY(s.Chart()->GetSeries()[1]->attachedAxes().contains(s.Chart()->GetAxisY2()));
        QVERIFY(s.Chart()->GetNoDataLabel()->isHidden());

        s.m_pFilter->SetPlotMode(0);
        const qint64 nMissing = w.AddVariable("Missing");
        SelectableServices().m_fnGetSolution = [](qint64, qint64, qint64, double) -> ISolution* { return nullptr; };
        s.m_pFilter->AddPoint({0, 0, 0});
        s.m_pFilter->SetSelectedScalar(nMissing);
        QVERIFY(!s.Chart()->GetNoDataLabel()->isHidden());
        QCOMPARE(s.Chart()->GetNoDataLabel()->text(),
                 QString("No data available for: Point 1 (1.000, 0.000, 0.000), Point 2 (0.000, 0.000, 0.000)"));
        QCOMPARE(s.Chart()->GetSeries().size(), 2);
    }

    void wheelAndPan()
    {
        SHistoryWorld w;
        SHistoryScene s(w);
        s.m_pFilter->AddPoint({0, 0, 0});
        CTimeHistoryChart* pChart = s.Chart();
        pChart->resize(600, 400);
        const HistoryRange qBefore = pChart->GetXRange();
        QWheelEvent qWheel(QPointF(300, 200), pChart->mapToGlobal(QPoint(300, 200)), QPoint(), QPoint(0, 120),
                           Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(pChart->viewport(), &qWheel);
        const HistoryRange qAfter = pChart->GetXRange();
        QVERIFY(qAfter.second - qAfter.first < qBefore.second - qBefore.first);
        QCOMPARE(s.m_pItem->GetPropertyString("XMax", QString()), QString::number(qAfter.second, 'g', 10));
        QTest::mousePress(pChart->viewport(), Qt::MiddleButton, Qt::NoModifier, QPoint(100, 100));
        QMouseEvent qPanMove(QEvent::MouseMove, QPointF(110, 105), Qt::NoButton, Qt::MiddleButton, Qt::NoModifier);
        QCoreApplication::sendEvent(pChart->viewport(), &qPanMove);
        QTest::mouseRelease(pChart->viewport(), Qt::MiddleButton, Qt::NoModifier, QPoint(110, 105));
        // Dragged right: the view moves to earlier times.
        QVERIFY(pChart->GetXRange().first < qAfter.first);
        QCOMPARE(s.m_pItem->GetPropertyString("XMin", QString()), QString::number(pChart->GetXRange().first, 'g', 10));
    }

    void emptyItem()
    {
        auto* pItem = qobject_cast<CTimeHistoryItem*>(Items()->CreateItem(6));
        auto* pWidget = static_cast<CTimeHistoryWidget*>(pItem->GetWidget(1));
        pItem->EnsureWidgetLoaded(1);
        QVERIFY(!pWidget->GetTimeHistoryDataFilter());
        QCOMPARE(pWidget->GetPointTable()->rowCount(), 0);
        QVERIFY(pWidget->GetAddPointButton()->isEnabled());
        QCOMPARE(pWidget->GetTimeVariableBox()->currentIndex(), 2);
        QVERIFY(pWidget->GetChart()->GetSeries().isEmpty());
        pWidget->SlotAddPointClicked();
        pWidget->SlotClearPointsClicked();
    }

    // The first variable becomes the scalar of a filter without one; the
    // point table shows the points on their curves' lightened colours; the
    // time variable sets the x title and "XLabel"; plot mode 1 keeps the
    // first point and offers at most two ticked scalars.
    void controls()
    {
        SHistoryWorld w;
        SHistoryScene s(w);
        CTimeHistoryWidget* p = s.m_pWidget;
        QCOMPARE(s.m_pFilter->GetSelectedScalar(), w.m_nPressure);
        QCOMPARE(s.m_pFilter->GetPropertyInt("SelectedScalar", -1), qint64(1));
        QCOMPARE(s.m_pItem->GetPropertyString("YLabel", QString()), QString("Pressure"));

        s.m_pFilter->AddPoint({1, 2.5, -3});
        QCOMPARE(p->GetPointTable()->rowCount(), 1);
        const QStringList qRow{"1", "1.0000", "2.5000", "-3.0000"};
        for (int c = 0; c < 4; ++c) {
            QCOMPARE(p->GetPointTable()->item(0, c)->text(), qRow[c]);
            QCOMPARE(p->GetPointTable()->item(0, c)->background().color(),
                     CTimeHistoryDataFilter::GetSeriesColor(0).lighter(180));
        }
        p->GetTimeVariableBox()->setCurrentIndex(1);
        QCOMPARE(p->GetChart()->GetAxisX()->titleText(), QString("Time Step"));
        QCOMPARE(s.m_pItem->GetPropertyString("XLabel", QString()), QString("Time Step"));
        QCOMPARE(p->GetChart()->GetSeries().first()->at(1).x(), 20.0);

        p->GetScalarBox()->setCurrentIndex(1);
        QCOMPARE(s.m_pFilter->GetSelectedScalar(), w.m_nDensity);
        QCOMPARE(s.m_pFilter->GetPropertyInt("SelectedScalar", -1), qint64(2));

        s.m_pFilter->AddPoint({0, 2, 0});
        s.m_pFilter->AddPoint({0, 0, 4});
        p->GetPointTable()->selectRow(1);
        QVERIFY(p->GetRemovePointButton()->isEnabled());
        p->GetPlotModeBox()->setCurrentIndex(1);
        QCOMPARE(s.m_pFilter->GetPoints(), QVector<DVector3D>({{1, 2.5, -3}}));
        QVERIFY(p->GetScalarBox()->isHidden());
        QVERIFY(!p->findChild<QWidget*>("ScalarCheckboxScrollArea")->isHidden());
        QVERIFY(!p->GetAddPointButton()->isEnabled());

        const qint64 nThird = w.AddVariable("Temperature");
        p->RefreshScalarControls();
        QCOMPARE(p->GetScalarCheckBoxes().size(), 3);
        p->GetScalarCheckBoxes()[0]->setChecked(true);
        p->GetScalarCheckBoxes()[2]->setChecked(true);
        QCOMPARE(s.m_pFilter->GetScalarIds(), QVector<qint64>({w.m_nPressure, nThird}));
        QVERIFY(!p->GetScalarCheckBoxes()[1]->isEnabled());
        p->GetScalarCheckBoxes()[1]->setChecked(true);
        QCOMPARE(s.m_pFilter->GetScalarIds().size(), 2);
        QVERIFY(!p->GetScalarCheckBoxes()[1]->isChecked());
        p->GetScalarCheckBoxes()[0]->setChecked(false);
        QVERIFY(p->GetScalarCheckBoxes()[1]->isEnabled());
        QCOMPARE(s.m_pItem->GetDataSource(0)->m_qVariableIds.value(0), QVector<qint64>({-100, -10000}));
    }

    // A filter read back without its source: the widget shows its points
    // and curves that have no data.
    void restoredFilterWithoutSource()
    {
        SHistoryWorld w;
        SHistoryScene s(w);
        s.m_pFilter->AddPoint({1, 0, 0});
        const QByteArray qState = s.m_pFilter->SaveState();
        auto* g = new CTimeHistoryDataFilter(w.m_nSimulationId, SHistoryWorld::View);
        QVERIFY(g->RestoreState(qState, 1.7));
        emit CSimulationManager::Instance()->SignalSimulationTimeChanged(SHistoryWorld::View, w.m_nSimulationId);
        auto* pItem = qobject_cast<CTimeHistoryItem*>(Items()->CreateItem(6));
        pItem->AddDataSource(SourceOn(pItem, g, {-100}));
        auto* pWidget = static_cast<CTimeHistoryWidget*>(pItem->GetWidget(0));
        pItem->EnsureWidgetLoaded(0);
        QCOMPARE(pWidget->GetPointTable()->rowCount(), 1);
        QCOMPARE(g->GetValue(0, -10000), 999999.0);
        QVERIFY(!pWidget->GetChart()->GetNoDataLabel()->isHidden());
    }

    // Drawn: both curves' colours in plot mode 1, the right axis' labels
    // only with two scalars, and the warning label over a curve without data.
    void pixels()
    {
        if (QProcess::execute("/usr/bin/python3", {"-c", "import PIL"}) != 0)
            QSKIP("Debian's python3-pil is not installed");
        SHistoryWorld w;
        SHistoryScene s(w);
        CTimeHistoryWidget* p = s.m_pWidget;
        p->resize(1000, 500);
        p->show();
        QVERIFY(QTest::qWaitForWindowExposed(p));
        s.m_pItem->SetPropertyString("ShowLegend", "0");
        s.m_pFilter->AddPoint({1, 0, 0});
        s.m_pFilter->SetPlotMode(1);
        s.m_pFilter->AddScalar(w.m_nPressure);
        CTimeHistoryChart* pChart = p->GetChart();
        const auto fnCounts = [&](const QString& sName) {
            QCoreApplication::processEvents();
            const QRect qPlot = pChart->chart()->plotArea().toRect().translated(pChart->mapTo(p, QPoint(0, 0)));
            const QRect qStrip(qPlot.right() + 6, qPlot.top(), 30, qPlot.height());
            return CountPixels(GrabHistory(p, m_qDir.filePath(sName)), qPlot,
                               {CTimeHistoryDataFilter::GetSeriesColor(0), CTimeHistoryDataFilter::GetSeriesColor(1)},
                               qStrip);
        };
        const QVector<int> qOne = fnCounts("one.png");
        QCOMPARE(qOne.size(), 3);
        QVERIFY(qOne[0] > 50);
        QCOMPARE(qOne[1], 0);
        QCOMPARE(qOne[2], 0);
        s.m_pFilter->AddScalar(w.m_nDensity);
        const QVector<int> qTwo = fnCounts("two.png");
        QCOMPARE(qTwo.size(), 3);
        QVERIFY(qTwo[0] > 50);
        QVERIFY(qTwo[1] > 50);
        QVERIFY(qTwo[2] > 20);

        SelectableServices().m_fnGetSolution = [](qint64, qint64, qint64, double) -> ISolution* { return nullptr; };
        s.m_pFilter->RemoveScalar(w.m_nDensity);
        QLabel* pLabel = pChart->GetNoDataLabel();
        QVERIFY(pLabel->isVisible());
        const QPoint qAt = pLabel->mapTo(p, QPoint(2, pLabel->height() / 2));
        // The label's colour laid over the light chart.
        const QVector<int> qLabel =
            CountPixels(GrabHistory(p, m_qDir.filePath("missing.png")), QRect(qAt, QSize(2, 2)),
                        {QColor(255, 228, 173)}, QRect(0, 0, 1, 1));
        QCOMPARE(qLabel.value(0), 1);
    }
};

QTEST_MAIN(TestTimeHistoryWidget)
#include "tst_timehistorywidget.moc"

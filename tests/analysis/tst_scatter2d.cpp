// Scatter plots: the chart view's mouse and keys, the scatter chart's series,
// selection and axes, the scatter item's rows and data-source actions, and
// its widget. Pixels of the drawn chart are read back by Debian's Python
// imaging library from a grab of the view.
#include "analysis/chart.h"
#include "analysis/scatter2dchart.h"
#include "analysis/scatter2ditem.h"
#include "analysis/scatter2dwidget.h"
#include "support/scriptedprompt.h"
#include "support/testanalysis.h"

#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QProcess>
#include <QRubberBand>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>
#include <QtTest>

#include <algorithm>
#include <cfloat>

// In Qt 5 the chart classes live in the QtCharts namespace; this lets the names QScatterSeries,
// QValueAxis and QChart stand unqualified.
QT_CHARTS_USE_NAMESPACE

namespace {

using namespace TestAnalysis;
using Columns = QMap<qint64, QVector<double>>;

// A filter of two columns (ids 0 and 1) whose count can grow without a
// resample, and which writes down every range of samples read from it.
class CGrowingFilter : public CDataFilter
{
public:
    explicit CGrowingFilter(int nType = 7, qint64 nSimulationId = 1) : CDataFilter(nType, nSimulationId, true) {}

    // Shows the first nCount values (visible, unselected where new) and
    // announces the count.
    void Grow(const QVector<double>& qX, const QVector<double>& qY, qint64 nCount)
    {
        // The values, the count and both flag lists are in place before the signal goes out,
        // because receivers read from the filter while it is being emitted.
        m_qX = qX;
        m_qY = qY;
        m_nSampleCount = nCount;
        m_qSelected.resize(int(nCount));
        // The old size is taken before resizing so that only added samples are made visible and
        // the others keep their flag. When the count shrinks, the old size exceeds nCount and the
        // loop below does not run.
        const int nOld = m_qVisible.size();
        m_qVisible.resize(int(nCount));
        for (int i = nOld; i < int(nCount); ++i)
            m_qVisible[i] = true;
        // A chart listening to this has done its reading by the time Grow() returns, so tests can
        // check m_qReads straight after the call.
        emit SignalSampleCountChanged(GetId(), nCount);
    }
    void ApplyFilters(qint64 nReportCount, bool bNotify) override { FilterPass(nReportCount, bNotify); }
    QList<qint64> GetColumnIds() const override { return {0, 1}; }
    QString GetColumnName(qint64 nColumnId) const override { return nColumnId == 0 ? "Mach" : "Cp"; }
    QIcon GetColumnIcon(qint64) const override { return QIcon(); }
    // Any column id other than 0 reads the second column, and an index outside the data gives the
    // missing value, so no read goes past the end.
    double GetValue(int nSample, qint64 nColumnId) const override
    {
        const QVector<double>& q = nColumnId == 0 ? m_qX : m_qY;
        return nSample >= 0 && nSample < q.size() ? q[nSample] : double(MissingValue);
    }
    // Both ends of the range are included: 10 to 14 gives five values. The result is cut off at
    // the announced count, not at the length of the columns, which may already hold more samples
    // than have been shown.
    QVector<double> GetValuesInRange(qint64 nColumnId, QPair<int, int> qSamples, bool) const override
    {
        // The range is written down as it was asked for, before it is cut to the count.
        m_qReads << qSamples;
        QVector<double> q;
        for (int i = qSamples.first; i <= qSamples.second && i < m_nSampleCount; ++i)
            q << GetValue(i, nColumnId);
        return q;
    }
    // The key is the id in decimal, so FindColumnByKey() can turn it back into the same id.
    QByteArray GetColumnKey(qint64 nColumnId) const override { return QByteArray::number(nColumnId); }
    qint64 FindColumnByKey(const QByteArray& qKey) const override { return qKey.toLongLong(); }

    // Mutable because the reads are recorded from a const method. Tests clear it before the step
    // they want to observe.
    mutable QVector<QPair<int, int>> m_qReads;

private:
    QVector<double> m_qX;
    QVector<double> m_qY;
};

CTestDataFilter* TwoColumns(const QVector<double>& qX, const QVector<double>& qY, int nType = 7, qint64 nSim = 1)
{
    // No caller deletes the filter; cleanup() clears the registries between tests.
    auto* p = new CTestDataFilter(nType, nSim);
    p->SetColumns(Columns{{0, qX}, {1, qY}});
    return p;
}

CScatter2DItem* NewItem()
{
    // 4 is the type number of scatter items, which itemRows() checks with GetType(). The
    // static_cast depends on it.
    return static_cast<CScatter2DItem*>(Items()->CreateItem(4));
}

// The item's widget of place 0, filled once.
CScatter2DWidget* LoadedWidget(CScatter2DItem* pItem)
{
    // The order of calls decides which path a test takes: sources added before this are picked up
    // by the first load, which fits no axis, while sources added afterwards reach the chart one by
    // one and fit the axes that are not locked.
    auto* p = static_cast<CScatter2DWidget*>(pItem->GetWidget(0));
    pItem->EnsureWidgetLoaded(0);
    return p;
}

int AddSource(CAnalyzeItem* pItem, const CDataFilter* pFilter, const QVector<qint64>& qColumns = {0, 1})
{
    return pItem->AddDataSource(SourceOn(pItem, pFilter, qColumns));
}

QVector<QPointF> Points(QScatterSeries* pSeries)
{
    // A source that cannot be drawn has a null series. It reads as an empty list here, so a
    // comparison fails instead of the test crashing.
    return pSeries ? pSeries->pointsVector() : QVector<QPointF>();
}

QPair<double, double> Range(const QValueAxis* pAxis)
{
    return qMakePair(pAxis->min(), pAxis->max());
}

bool Near(double a, double b)
{
    // The tolerance is absolute for small numbers and relative for large ones. At 1e-9 it still
    // separates 1e-6 from 1.4e-6, which the smallest niceNumber row depends on.
    return qAbs(a - b) <= 1e-9 * qMax(1.0, qAbs(a) + qAbs(b));
}

// The colours of the pixels at the positions of a PNG, read by Debian's
// Python imaging library.
QVector<QColor> ReadPixels(const QString& sPng, const QVector<QPoint>& qAt)
{
    // The script takes the image path and then one "x,y" argument per position, and prints one "r
    // g b" line for each in the same order, so colours can be looked up by the index of their
    // position.
    QStringList qArgs{"-c",
                      "import sys\n"
                      "from PIL import Image\n"
                      "im = Image.open(sys.argv[1]).convert('RGB')\n"
                      "for a in sys.argv[2:]:\n"
                      "    x, y = (int(v) for v in a.split(','))\n"
                      "    print('%d %d %d' % im.getpixel((x, y)))\n",
                      sPng};
    for (const QPoint& q : qAt)
        qArgs << QString("%1,%2").arg(q.x()).arg(q.y());
    QProcess qPython;
    qPython.start("/usr/bin/python3", qArgs);
    // On a timeout or an error the list is empty. Callers check its size or use value(0), which
    // then gives an invalid colour, so the failure shows up in their comparison.
    if (!qPython.waitForFinished(30000) || qPython.exitCode() != 0) {
        qWarning() << qPython.readAllStandardError();
        return {};
    }
    QVector<QColor> qColors;
    for (const QByteArray& qLine : qPython.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> q = qLine.split(' ');
        // The output ends in a newline, which leaves an empty last piece after the split; the
        // check for three numbers drops it.
        if (q.size() == 3)
            qColors << QColor(q[0].toInt(), q[1].toInt(), q[2].toInt());
    }
    return qColors;
}

} // namespace

// Most tests go the same way: NewItem(), LoadedWidget(), then AddSource() with a filter. They then
// change the item's rows or the filter, or send input to the view, and read the result back from
// the chart. The chart is not told of changes directly; it has to follow the signals of item and
// filter.
class TestScatter2D : public QObject
{
    Q_OBJECT

private:
    // Holds the grabbed pictures and is removed together with the test object.
    QTemporaryDir m_qDir;

    // The viewport position of a value of a series.
    static QPoint PixelOf(CScatter2DWidget* pWidget, const QPointF& qValue, QScatterSeries* pSeries)
    {
        // The chart lays itself out again when control returns to the event loop.
        QCoreApplication::processEvents();
        // The value passes through three coordinate systems: chart, scene and viewport. The series
        // has to be given because the chart maps a value by the axes attached to that series.
        CScatter2DChart* pChart = pWidget->GetChart();
        const QPointF qScene = pChart->mapToScene(pChart->mapToPosition(qValue, pSeries));
        return pWidget->GetChartView()->mapFromScene(qScene);
    }
    QString Grab(CScatter2DWidget* pWidget, const QString& sName)
    {
        // Lets a pending layout and repaint finish before the picture is taken. The viewport is
        // grabbed, not the whole view, so that positions from PixelOf() are pixel positions in the
        // PNG.
        QCoreApplication::processEvents();
        const QString sPath = m_qDir.filePath(sName);
        pWidget->GetChartView()->viewport()->grab().save(sPath, "PNG");
        return sPath;
    }

private slots:
    // Qt Test calls this after each test function and each data row, so items and filters do not
    // carry over from one to the next.
    void cleanup() { ClearRegistries(); }

    void niceNumber_data()
    {
        QTest::addColumn<double>("dValue");
        QTest::addColumn<double>("dNice");
        // Steps are 1, 2, 5 or 10 times a power of ten: 0.44 has the leading part 4.4 and goes to
        // 5, and 7 goes to 10. Zero and negative values have no usable logarithm and give 0.25.
        QTest::newRow("0.44") << 0.44 << 0.5;
        QTest::newRow("0.2") << 0.2 << 0.2;
        QTest::newRow("7") << 7.0 << 10.0;
        QTest::newRow("0") << 0.0 << 0.25;
        QTest::newRow("negative") << -3.0 << 0.25;
        QTest::newRow("1.4e-6") << 1.4e-6 << 1e-6;
    }
    void niceNumber()
    {
        QFETCH(double, dValue);
        QFETCH(double, dNice);
        QVERIFY(Near(CScatter2DChart::NiceNumber(dValue, true), dNice));
    }

    // One table of fits: range, tick interval and anchor, and the limits
    // written back into the item.
    void axisFit_data()
    {
        QTest::addColumn<QVector<double>>("qX");
        QTest::addColumn<double>("dMin");
        QTest::addColumn<double>("dMax");
        QTest::addColumn<double>("dInterval");
        QTest::addColumn<double>("dAnchor");
        // The margin is 5 % of the span: 2 to 4 becomes 1.9 to 4.1. The interval is a fifth of
        // that range made nice, 2.2 / 5 = 0.44 giving 0.5, and the anchor is the multiple of it at
        // or below the minimum, 3 * 0.5 = 1.5.
        QTest::newRow("2 to 4") << QVector<double>{2, 3.5, 4} << 1.9 << 4.1 << 0.5 << 1.5;
        // Equal values have no span, so half the value is added on either side: 3 gives 1.5 to
        // 4.5.
        QTest::newRow("all 3") << QVector<double>{3, 3} << 1.5 << 4.5 << 0.5 << 1.5;
        // Half of zero would leave the range empty, so 0.5 is used instead. The interval is 1 / 5
        // = 0.2, and the multiple of it below -0.5 is -0.6.
        QTest::newRow("all 0") << QVector<double>{0, 0, 0} << -0.5 << 0.5 << 0.2 << -0.6;
        // The margin uses the magnitude; with the sign of -4 the two limits would be swapped. 4 /
        // 5 = 0.8 rounds to an interval of 1.
        QTest::newRow("all -4") << QVector<double>{-4} << -6.0 << -2.0 << 1.0 << -6.0;
    }
    void axisFit()
    {
        QFETCH(QVector<double>, qX);
        QFETCH(double, dMin);
        QFETCH(double, dMax);
        QFETCH(double, dInterval);
        QFETCH(double, dAnchor);
        CScatter2DItem* pItem = NewItem();
        CScatter2DWidget* pWidget = LoadedWidget(pItem);
        // The widget is loaded already, so adding the source is what fits the axis. The constant y
        // values keep the case to the x axis.
        AddSource(pItem, TwoColumns(qX, QVector<double>(qX.size(), 1.0)));
        const QValueAxis* pX = pWidget->GetChart()->GetAxisX();
        QVERIFY(Near(pX->min(), dMin) && Near(pX->max(), dMax));
        QVERIFY(Near(pX->tickInterval(), dInterval));
        QVERIFY(Near(pX->tickAnchor(), dAnchor));
        // The fitted limits are stored as text, so they are compared as numbers with a tolerance.
        QVERIFY(Near(pItem->GetPropertyString("XMin", "").toDouble(), dMin));
        QVERIFY(Near(pItem->GetPropertyString("XMax", "").toDouble(), dMax));
    }

    void labelFormats_data()
    {
        QTest::addColumn<QString>("sFormat");
        QTest::addColumn<QString>("sDigits");
        QTest::addColumn<QString>("sLabel");
        // The format row picks the printf letter (0 for G, 1 for f, 2 for E) and the digits row
        // becomes the precision.
        QTest::newRow("initial") << "0" << "3" << "%.3G";
        QTest::newRow("numerical") << "1" << "4" << "%.4f";
        QTest::newRow("scientific") << "2" << "4" << "%.4E";
    }
    void labelFormats()
    {
        QFETCH(QString, sFormat);
        QFETCH(QString, sDigits);
        QFETCH(QString, sLabel);
        CScatter2DItem* pItem = NewItem();
        CScatter2DWidget* pWidget = LoadedWidget(pItem);
        pItem->SetPropertyString("XFormat", sFormat);
        pItem->SetPropertyString("XDigits", sDigits);
        QCOMPARE(pWidget->GetChart()->GetAxisX()->labelFormat(), sLabel);
        // The rows set above belong to x; y keeps the format it started with.
        QCOMPARE(pWidget->GetChart()->GetAxisY()->labelFormat(), QString("%.3G"));
    }

    // Typed limits: applied when they parse and are in order; otherwise the
    // axis keeps its range and never gets an empty or NaN one.
    void typedLimits_data()
    {
        QTest::addColumn<QString>("sMin");
        QTest::addColumn<QString>("sMax");
        QTest::addColumn<double>("dMin");
        QTest::addColumn<double>("dMax");
        QTest::newRow("in order") << "-2" << "8" << -2.0 << 8.0;
        // Each limit is parsed by itself: the text that is no number leaves the minimum at 1.9,
        // and the valid 8 is still applied.
        QTest::newRow("minimum no number") << "abc" << "8" << 1.9 << 8.0;
        // With 9 above 8 neither limit is taken, so the fitted 1.9 to 4.1 stays. Equal limits are
        // refused in the same way, as they would leave an axis without a span.
        QTest::newRow("inverted") << "9" << "8" << 1.9 << 4.1;
        QTest::newRow("equal") << "5" << "5" << 1.9 << 4.1;
        QTest::newRow("nan") << "nan" << "inf" << 1.9 << 4.1;
    }
    void typedLimits()
    {
        QFETCH(QString, sMin);
        QFETCH(QString, sMax);
        QFETCH(double, dMin);
        QFETCH(double, dMax);
        CScatter2DItem* pItem = NewItem();
        CScatter2DWidget* pWidget = LoadedWidget(pItem);
        // Fits x to 1.9 to 4.1, the range a refused limit falls back to.
        AddSource(pItem, TwoColumns({2, 4}, {1, 2}));
        // Both rows change before the chart looks at them.
        pItem->GetProperty("XMin").SetString("Value", sMin, QString());
        pItem->SetPropertyString("XMax", sMax);
        const QValueAxis* pX = pWidget->GetChart()->GetAxisX();
        QVERIFY2(Near(pX->min(), dMin) && Near(pX->max(), dMax),
                 qPrintable(QString("%1 %2").arg(pX->min()).arg(pX->max())));
        // Ticks are placed by stepping from the anchor by the interval, so an interval that is
        // zero or not finite must not reach the axis, whatever was typed.
        QVERIFY(std::isfinite(pX->tickInterval()) && pX->tickInterval() > 0);
    }

    // A locked axis ignores fitting, typed limits and the middle-button
    // reset, yet follows the wheel, and its rows follow it.
    void lockedAxis()
    {
        CScatter2DItem* pItem = NewItem();
        // The lock is set before the widget exists, so the chart meets an axis that is locked from
        // its first load.
        pItem->SetPropertyString("LockX", "1");
        CScatter2DWidget* pWidget = LoadedWidget(pItem);
        pWidget->resize(600, 400);
        pWidget->show();
        // Before the window is shown the chart has no final layout, and the plot area used below
        // would not match what is on screen.
        QVERIFY(QTest::qWaitForWindowExposed(pWidget));
        AddSource(pItem, TwoColumns({2, 4}, {10, 20}));
        CScatter2DChart* pChart = pWidget->GetChart();
        // Read after the source was added. That the lock held is seen against the y axis, which
        // did fit: 10 to 20 with a margin of 0.5 starts at 9.5.
        const QPair<double, double> qLocked = Range(pChart->GetAxisX());
        QVERIFY(Near(pChart->GetAxisY()->min(), 9.5)); // the free axis fits
        pItem->SetPropertyString("XMin", "-5");
        pItem->SetPropertyString("XMax", "50");
        QCOMPARE(Range(pChart->GetAxisX()), qLocked);
        QWidget* pViewport = pWidget->GetChartView()->viewport();
        const QPoint qCentre = pChart->mapToScene(pChart->plotArea().center()).toPoint();
        QTest::mouseClick(pViewport, Qt::MiddleButton, {}, qCentre);
        QCOMPARE(Range(pChart->GetAxisX()), qLocked);

        // 120 is one notch of an ordinary mouse wheel in Qt's units of an eighth of a degree; a
        // positive value zooms in.
        QWheelEvent qWheel(qCentre, pViewport->mapToGlobal(qCentre), QPoint(), QPoint(0, 120), Qt::NoButton,
                           Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(pViewport, &qWheel);
        const QPair<double, double> qZoomed = Range(pChart->GetAxisX());
        QVERIFY(qZoomed.second - qZoomed.first < qLocked.second - qLocked.first);
        // The lock keeps out fits and typed values, but the wheel's result is still written back,
        // replacing the -5 and 50 typed above.
        QVERIFY(Near(pItem->GetPropertyString("XMin", "").toDouble(), qZoomed.first));
        QVERIFY(Near(pItem->GetPropertyString("XMax", "").toDouble(), qZoomed.second));

        // Unlocked again, the middle click fits the data and still reaches Qt.
        pItem->SetPropertyString("LockX", "0");
        QTest::mouseClick(pViewport, Qt::MiddleButton, {}, qCentre);
        QVERIFY(Near(pChart->GetAxisX()->min(), 1.9) && Near(pChart->GetAxisX()->max(), 4.1));
    }

    // Wheel zoom about the cursor, Shift + drag pans, wheel outside the plot
    // area, keys.
    void navigation()
    {
        CScatter2DItem* pItem = NewItem();
        CScatter2DWidget* pWidget = LoadedWidget(pItem);
        pWidget->resize(640, 480);
        pWidget->show();
        QVERIFY(QTest::qWaitForWindowExposed(pWidget));
        AddSource(pItem, TwoColumns({0, 10}, {0, 10}));
        CScatter2DChart* pChart = pWidget->GetChart();
        QWidget* pViewport = pWidget->GetChartView()->viewport();
        QValueAxis* pX = pChart->GetAxisX();
        QValueAxis* pY = pChart->GetAxisY();
        const QRectF qArea = pChart->plotArea();
        // The point lies off the centre in both directions, so zooming about the middle of the
        // plot instead of the cursor would move the value under it and fail the check.
        const QPoint qAt = pChart->mapToScene(qArea.topLeft() + QPointF(qArea.width() * 0.25, qArea.height() * 0.7))
                               .toPoint();
        const auto wheel = [&](const QPoint& qPos, int nDelta) {
            QWheelEvent q(qPos, pViewport->mapToGlobal(qPos), QPoint(), QPoint(0, nDelta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(pViewport, &q);
        };
        // The value at the cursor's place in the plot area.
        const QPointF qChartAt = pChart->mapFromScene(pWidget->GetChartView()->mapToScene(qAt));
        // The fraction is worked out from the whole-pixel position the event carries, not from the
        // 0.25 and 0.7 above, because toPoint() rounds. Screen y grows downwards while the axis
        // grows upwards, hence the 1 minus.
        const double fx = (qChartAt.x() - qArea.left()) / qArea.width();
        const double fy = 1.0 - (qChartAt.y() - qArea.top()) / qArea.height();
        // Reads the axes' present ranges at the fixed fractions fx and fy; the argument is not
        // used, so it answers for the cursor position alone.
        const auto valueAt = [&](const QPoint&) {
            return QPointF(pX->min() + fx * (pX->max() - pX->min()), pY->min() + fy * (pY->max() - pY->min()));
        };
        const QPair<double, double> qX0 = Range(pX);
        const QPair<double, double> qY0 = Range(pY);
        const QPointF qUnder = valueAt(qAt);
        wheel(qAt, 120);
        // The fit of 0 to 10 spans 11, and one notch reduces it to 9.9.
        QVERIFY(Near(pX->max() - pX->min(), 0.9 * (qX0.second - qX0.first)));
        const QPointF qStill = valueAt(qAt);
        QVERIFY(qAbs(qStill.x() - qUnder.x()) < 1e-6 && qAbs(qStill.y() - qUnder.y()) < 1e-6);
        wheel(qAt, -120);
        // Zooming out has to undo zooming in exactly, so it divides by 0.9. Multiplying by 1.1
        // would end at 0.99 of the old span.
        QVERIFY(Near(pX->max() - pX->min(), qX0.second - qX0.first));
        QVERIFY(Near(pY->max() - pY->min(), qY0.second - qY0.first));

        // Over the title or the legend the wheel does not zoom.
        wheel(pChart->mapToScene(QPointF(qArea.center().x(), 3)).toPoint(), 120);
        wheel(pChart->mapToScene(QPointF(qArea.center().x(), pChart->size().height() - 3)).toPoint(), 120);
        QVERIFY(Near(pX->max() - pX->min(), qX0.second - qX0.first));

        // Shift + left drag pans by the pixels moved and starts no rubber band.
        const QPair<double, double> qBefore = Range(pX);
        // Read again here, since axis labels of another width can change the size of the plot area
        // after the zooming.
        const double dPanWidth = pChart->plotArea().width();
        QTest::keyPress(pViewport, Qt::Key_Shift);
        QTest::mousePress(pViewport, Qt::LeftButton, Qt::ShiftModifier, qAt);
        // The move is built by hand because QTest::mouseMove() takes neither buttons nor
        // modifiers, and the pan needs both the held left button and Shift.
        QMouseEvent qDrag(QEvent::MouseMove, qAt + QPoint(40, 0), Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier);
        QApplication::sendEvent(pViewport, &qDrag);
        QTest::mouseRelease(pViewport, Qt::LeftButton, Qt::ShiftModifier, qAt + QPoint(40, 0));
        QTest::keyRelease(pViewport, Qt::Key_Shift);
        const double dSpan = qBefore.second - qBefore.first;
        // Dragging to the right moves the content to the right, so the limits go down. With a span
        // of 11 and a plot 440 pixels wide, 40 pixels would be a shift of 1.
        const double dShift = 40.0 * dSpan / dPanWidth;
        QVERIFY(qAbs(pX->min() - (qBefore.first - dShift)) < 1e-3 * dSpan);
        QVERIFY(Near(pX->max() - pX->min(), qBefore.second - qBefore.first));
        const auto* pBand = pWidget->GetChartView()->findChild<QRubberBand*>();
        // The view may hold a rubber band object that is never shown, so both no band and a hidden
        // one are accepted.
        QVERIFY(!pBand || !pBand->isVisible());
        QVERIFY(Near(pItem->GetPropertyString("XMin", "").toDouble(), pX->min()));

        // Plus zooms in about the centre, minus out again; arrows scroll.
        const QPair<double, double> qKeys = Range(pX);
        QTest::keyClick(pWidget->GetChartView(), Qt::Key_Plus);
        // The keys work with a factor of 2, unlike the wheel: 11 goes to 5.5 and back.
        QVERIFY(Near(pX->max() - pX->min(), 0.5 * (qKeys.second - qKeys.first)));
        QTest::keyClick(pWidget->GetChartView(), Qt::Key_Minus);
        QVERIFY(Near(pX->max() - pX->min(), qKeys.second - qKeys.first));
        QTest::keyClick(pWidget->GetChartView(), Qt::Key_Right);
        QVERIFY(pX->min() > qKeys.first);
    }

    // Incremental loading: only new samples are fetched; a smaller count
    // rebuilds from 0; missing values are skipped yet counted.
    void incrementalLoading()
    {
        CScatter2DItem* pItem = NewItem();
        CScatter2DWidget* pWidget = LoadedWidget(pItem);
        auto* pFilter = new CGrowingFilter;
        QVector<double> qX, qY;
        for (int i = 0; i < 15; ++i) {
            qX << i;
            qY << 2.0 * i;
        }
        // Both kinds of missing value are covered, 999999 in x and DBL_MAX in y, in samples that
        // arrive with the second load.
        qX[12] = 999999;
        qY[13] = DBL_MAX;
        // The filter already holds 15 values but announces 10, so the first load has to go by the
        // count.
        pFilter->Grow(qX, qY, 10);
        AddSource(pItem, pFilter);
        CScatter2DChart* pChart = pWidget->GetChart();
        QCOMPARE(pChart->GetPlottedSamples(0).size(), 10);
        // Drops the reads of the first load, so that what follows shows the second one alone.
        pFilter->m_qReads.clear();
        pFilter->Grow(qX, qY, 15);
        // One read for each of the two columns, starting at the first sample not yet loaded.
        QCOMPARE(pFilter->m_qReads, (QVector<QPair<int, int>>{{10, 14}, {10, 14}}));
        QCOMPARE(pChart->GetPlottedSamples(0), (QVector<qint64>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14}));
        // The count includes samples 12 and 13, although they have no point. Counting the points
        // would give 13 and make the next load fetch samples again.
        QCOMPARE(pChart->GetLoadedCount(0), qint64(15));
        QCOMPARE(Points(pChart->GetPlottedSeries(0)).last(), QPointF(14, 28));

        pFilter->m_qReads.clear();
        pFilter->Grow(qX, qY, 4);
        // With fewer samples than were loaded, the points held no longer match the data, so the
        // source is read again from 0.
        QCOMPARE(pFilter->m_qReads, (QVector<QPair<int, int>>{{0, 3}, {0, 3}}));
        QCOMPARE(pChart->GetPlottedSamples(0), (QVector<qint64>{0, 1, 2, 3}));
        // The remaining x values run from 0 to 3, and 5 % of that gives 3.15.
        QVERIFY(Near(pChart->GetAxisX()->max(), 3.15)); // rescaled
    }

    // Selection rings follow the filter; unplotted samples change nothing;
    // visibility adds and removes single points.
    void selectionAndVisibility()
    {
        CScatter2DItem* pItem = NewItem();
        CScatter2DWidget* pWidget = LoadedWidget(pItem);
        // Sample 2 has no y and so no point. Positions in the series therefore differ from sample
        // numbers: sample 3 is the third point.
        CTestDataFilter* pFilter = TwoColumns({0, 1, 2, 3, 4}, {5, 6, 999999, 8, 9});
        AddSource(pItem, pFilter);
        CScatter2DChart* pChart = pWidget->GetChart();
        // The samples are given out of order, and the chart lists them in ascending order.
        pFilter->SelectSamples({3, 1}, -1);
        QCOMPARE(pChart->GetSelectedSamples(0), (QVector<qint64>{1, 3}));
        QCOMPARE(Points(pChart->GetSelectedSeries(0)), (QVector<QPointF>{{1, 6}, {3, 8}}));
        // A marker of size 13 without a fill makes a ring of radius 6.5, so the point's own marker
        // stays visible inside it.
        QCOMPARE(pChart->GetSelectedSeries(0)->markerSize(), 13.0);
        QCOMPARE(pChart->GetSelectedSeries(0)->brush().style(), Qt::NoBrush);
        QCOMPARE(pChart->GetSelectedSeries(0)->pen().color(), QColor(Qt::red));

        pFilter->SetSampleSelected(1, false, -1);
        QCOMPARE(pChart->GetSelectedSamples(0), (QVector<qint64>{3}));
        QCOMPARE(Points(pChart->GetSelectedSeries(0)), (QVector<QPointF>{{3, 8}}));
        pFilter->SetSampleSelected(2, true, -1); // not plotted: a missing y
        QCOMPARE(pChart->GetSelectedSamples(0), (QVector<qint64>{3}));

        // Hiding sample 0 and bringing it back puts its point at the end.
        pFilter->SetRangeFilter(0, 0.5, 10);
        QCOMPARE(pChart->GetPlottedSamples(0), (QVector<qint64>{1, 3, 4}));
        // A minimum above the maximum takes the range filter away, which brings sample 0 back.
        pFilter->SetRangeFilter(0, 1, 0);
        QCOMPARE(pChart->GetPlottedSamples(0), (QVector<qint64>{1, 3, 4, 0}));
        QCOMPARE(Points(pChart->GetPlottedSeries(0)).last(), QPointF(0, 5));

        // With normalisation, points lie in 0 .. 1 and visibility rebuilds.
        pItem->SetPropertyString("NormalizeY", "1");
        // The rebuild puts sample 0 at the front again. y runs from 5 to 9 among the valid values,
        // so 5 becomes 0 and 9 becomes 1; counting the missing 999999 in would press them all to
        // nearly 0.
        QCOMPARE(pChart->GetPlottedSamples(0), (QVector<qint64>{0, 1, 3, 4}));
        QCOMPARE(Points(pChart->GetPlottedSeries(0)).first(), QPointF(0, 0));
        QCOMPARE(Points(pChart->GetPlottedSeries(0)).last(), QPointF(4, 1));
    }

    // A click on two coincident points of sources on two filters selects the
    // sample in both and clears a third filter's selection.
    void clickSelects()
    {
        CScatter2DItem* pItem = NewItem();
        CScatter2DWidget* pWidget = LoadedWidget(pItem);
        pWidget->resize(640, 480);
        pWidget->show();
        QVERIFY(QTest::qWaitForWindowExposed(pWidget));
        // The point (2, 5) is sample 1 of the first filter and sample 0 of the second, so passing
        // one sample number to both filters would select the wrong one.
        CTestDataFilter* pA = TwoColumns({1, 2, 3}, {1, 5, 2});
        CTestDataFilter* pB = TwoColumns({2, 4}, {5, 1});
        CTestDataFilter* pC = TwoColumns({1.5, 3.5}, {4, 3});
        AddSource(pItem, pA);
        AddSource(pItem, pB);
        AddSource(pItem, pC);
        // The third filter starts with a selection, as otherwise its being empty after the click
        // would prove nothing.
        pC->SelectSamples({0, 1}, -1);
        CScatter2DChart* pChart = pWidget->GetChart();
        const QPoint qAt = PixelOf(pWidget, QPointF(2, 5), pChart->GetPlottedSeries(1));
        // One pixel beside the centre: a click counts for a point when it lands on the marker, not
        // just on its exact position.
        QTest::mouseClick(pWidget->GetChartView()->viewport(), Qt::LeftButton, {}, qAt + QPoint(1, 0));
        QCOMPARE(pA->GetSelectedSamples(), QVector<qint64>{1});
        QCOMPARE(pB->GetSelectedSamples(), QVector<qint64>{0});
        QCOMPARE(pC->GetSelectedSamples(), QVector<qint64>());
        QCOMPARE(pChart->GetSelectedSamples(0), QVector<qint64>{1});
        // A click on empty plot area clears them all; it is no zoom.
        const QPair<double, double> qX = Range(pChart->GetAxisX());
        QTest::mouseClick(pWidget->GetChartView()->viewport(), Qt::LeftButton, {},
                          PixelOf(pWidget, QPointF(3.5, 5), pChart->GetPlottedSeries(1)));
        // A press and release on one spot must not be taken for a rubber band of no size, which
        // would change the range.
        QCOMPARE(Range(pChart->GetAxisX()), qX);
        QCOMPARE(pA->GetSelectedSamples(), QVector<qint64>{1}); // nothing under it: no change
    }

    // A chart made for an item whose axes are flipped already (a restored
    // case): each axis shows a label at each of its ticks, as the same axes
    // unflipped do.
    void flippedAxesOfARestoredItemKeepTheirLabels_data()
    {
        QTest::addColumn<QString>("sFlip");
        QTest::newRow("y") << "FlipY";
        QTest::newRow("x") << "FlipX";
    }
    void flippedAxesOfARestoredItemKeepTheirLabels()
    {
        QFETCH(QString, sFlip);
        // The numbers each axis shows, left of the plot (y) or below it (x).
        const auto fnLabels = [](CScatter2DWidget* pWidget, bool bY) {
            // The labels are placed while events are handled and the view is painted, so both are
            // forced before the scene is read, and events run once more for whatever the painting
            // has posted.
            QCoreApplication::processEvents();
            pWidget->GetChartView()->viewport()->repaint();
            QCoreApplication::processEvents();
            // The plot area is in chart coordinates, while the labels' rectangles below are in
            // scene coordinates.
            const QRectF qPlot = pWidget->GetChart()->mapRectToScene(pWidget->GetChart()->plotArea());
            QStringList q;
            for (QGraphicsItem* p : pWidget->GetChartView()->scene()->items()) {
                const auto* pText = dynamic_cast<QGraphicsTextItem*>(p);
                bool bNumber = false;
                if (!pText || !pText->isVisible())
                    continue;
                // Titles and legend entries are in the scene as well; those that are no number are
                // dropped by this parse, and the position test below tells the two axes apart.
                pText->toPlainText().toDouble(&bNumber);
                const QRectF r = pText->sceneBoundingRect();
                if (bNumber && (bY ? r.right() <= qPlot.left() + 1 : r.top() >= qPlot.bottom() - 1))
                    q << pText->toPlainText();
            }
            // Flipping reverses the order on screen, and the scene returns its items in an order
            // of its own, so the labels are sorted by value before they are compared.
            std::sort(q.begin(), q.end(), [](const QString& a, const QString& b) { return a.toDouble() < b.toDouble(); });
            return q;
        };
        // Indexed by bY: 0 holds the labels of x and 1 those of y.
        QStringList qPlain[2];
        // The unflipped run has to come first, since it fills qPlain for the flipped one.
        for (const bool bFlipped : {false, true}) {
            CScatter2DItem* pItem = NewItem();
            // The sources and the flip are set before the widget is made, so the chart meets a
            // flipped axis when it is built and not as a later change.
            AddSource(pItem, TwoColumns({1, 2, 5, 7}, {3, 4, 6, 7}));
            if (bFlipped)
                pItem->SetPropertyString(sFlip, "1");
            CScatter2DWidget* pWidget = LoadedWidget(pItem);
            pWidget->resize(640, 480);
            pWidget->show();
            QVERIFY(QTest::qWaitForWindowExposed(pWidget));
            for (const bool bY : {false, true}) {
                const QStringList q = fnLabels(pWidget, bY);
                if (!bFlipped) {
                    // Without a minimum, two empty lists would compare equal and the test would
                    // pass with no labels at all.
                    QVERIFY2(q.size() >= 3, qPrintable(q.join(", ")));
                    qPlain[bY] = q;
                } else {
                    QCOMPARE(q, qPlain[bY]);
                }
            }
            pWidget->hide();
        }
    }

    // The drawn chart read back: marker colours at the positions Qt gives,
    // the ring of a selected sample, background where a hidden sample was,
    // the mirror image after "FlipX" and the dark theme's background.
    void pixels()
    {
        // The exit code is also non-zero when Python itself cannot be started, so that case skips
        // the test too.
        if (QProcess::execute("/usr/bin/python3", {"-c", "import PIL"}) != 0)
            QSKIP("Debian's python3-pil is not installed");
        CScatter2DItem* pItem = NewItem();
        CScatter2DWidget* pWidget = LoadedWidget(pItem);
        pWidget->resize(640, 480);
        pWidget->show();
        QVERIFY(QTest::qWaitForWindowExposed(pWidget));
        CTestDataFilter* pA = TwoColumns({2.1, 2.85, 3.35}, {1.1, 1.65, 2.35});
        CTestDataFilter* pB = TwoColumns({3.15, 2.6}, {2.9, 1.35});
        AddSource(pItem, pA);
        AddSource(pItem, pB);
        CScatter2DChart* pChart = pWidget->GetChart();
        QScatterSeries* pSeriesA = pChart->GetPlottedSeries(0);
        QScatterSeries* pSeriesB = pChart->GetPlottedSeries(1);
        QVERIFY(pSeriesA->color() != pSeriesB->color());
        pA->SelectSamples({1}, -1);
        // The point is seen in its colour first, so that its absence further down can be put down
        // to the filter.
        QCOMPARE(ReadPixels(Grab(pWidget, "shown.png"), {PixelOf(pWidget, {2.6, 1.35}, pSeriesB)}).value(0),
                 pSeriesB->color());
        pB->SetRangeFilter(1, 2.0, 5.0); // hides (2.6, 1.35)

        const QPoint qA0 = PixelOf(pWidget, {2.1, 1.1}, pSeriesA);
        const QPoint qA1 = PixelOf(pWidget, {2.85, 1.65}, pSeriesA);
        const QPoint qB0 = PixelOf(pWidget, {3.15, 2.9}, pSeriesB);
        const QPoint qHidden = PixelOf(pWidget, {2.6, 1.35}, pSeriesB);
        // Inside the chart's own background, above the title.
        const QPoint qCorner = pChart->mapToScene(QPointF(20, 20)).toPoint();
        // The order matters for the lookups below: 0 and 1 are points of A, 2 is B's visible
        // point, 3 the hidden one, 4 the corner, and the ring samples start at 5.
        QVector<QPoint> qAt{qA0, qA1, qB0, qHidden, qCorner};
        // The ring of the selected sample: radius 6.5, pen 2 wide.
        for (int d = 5; d <= 8; ++d)
            qAt << qA1 + QPoint(d, 0);
        const QVector<QColor> qColors = ReadPixels(Grab(pWidget, "light.png"), qAt);
        // Has to come before the indexing: if reading the picture failed, the list is empty.
        QCOMPARE(qColors.size(), qAt.size());
        QCOMPARE(qColors[0], pSeriesA->color());
        // This sample is selected, yet its centre keeps the marker's colour because the ring has
        // no fill.
        QCOMPARE(qColors[1], pSeriesA->color());
        QCOMPARE(qColors[2], pSeriesB->color());
        const QColor qBackground = qColors[4];
        QCOMPARE(qBackground, QColor(Qt::white));
        // Where the hidden sample was: the background or a grid line, both grey.
        QVERIFY2(qColors[3] != pSeriesB->color() && qColors[3].red() == qColors[3].green() &&
                     qColors[3].green() == qColors[3].blue(),
                 qPrintable(qColors[3].name()));
        // A pen 2 wide on radius 6.5 covers 5.5 to 7.5 pixels from the centre. Smoothing and
        // rounding decide which of the pixels at 5 to 8 comes out pure red, so one of them is
        // enough.
        QVERIFY(qColors.mid(5).contains(QColor(Qt::red)));

        // Reversed x: the point sits at its mirror position.
        const QRectF qArea = pChart->plotArea();
        pItem->SetPropertyString("FlipX", "1");
        QCoreApplication::processEvents();
        const QPoint qMirror = PixelOf(pWidget, {2.1, 1.1}, pSeriesA);
        // Mirrored about the middle of the plot: with the middle at 320, a point at 200 goes to
        // 440. One pixel of difference is allowed for rounding.
        const int nMirrored = qRound(2 * pChart->mapToScene(qArea.center()).x() - qA0.x());
        QVERIFY2(qAbs(qMirror.x() - nMirrored) <= 1, qPrintable(QString("%1 %2").arg(qMirror.x()).arg(nMirrored)));
        QCOMPARE(qMirror.y(), qA0.y());
        QCOMPARE(ReadPixels(Grab(pWidget, "flipped.png"), {qMirror}).value(0), pSeriesA->color());

        // The dark theme draws a dark background and rebuilds the sources
        // with their own colours.
        pItem->SetPropertyString("Theme", "2");
        QCoreApplication::processEvents();
        const QColor qDark = ReadPixels(Grab(pWidget, "dark.png"), {qCorner}).value(0);
        QVERIFY2(qDark.value() < 100, qPrintable(qDark.name()));
        // The theme brings a palette of its own; the series has to end up with the colour in the
        // source's "Color" row instead.
        QCOMPARE(pChart->GetPlottedSeries(0)->color(),
                 pItem->GetDataSource(0)->GetProperty("Color").GetColor("Value", QColor()));
    }

    // A theme change rebuilds every source without rescaling; removing
    // source 1 of 3 keeps the others' points and series.
    void themeAndRemoval()
    {
        CScatter2DItem* pItem = NewItem();
        CScatter2DWidget* pWidget = LoadedWidget(pItem);
        AddSource(pItem, TwoColumns({0, 1}, {0, 1}));
        AddSource(pItem, TwoColumns({5, 6}, {5, 6}));
        AddSource(pItem, TwoColumns({2, 3}, {2, 3}));
        CScatter2DChart* pChart = pWidget->GetChart();
        // Moves the axis away from the fitted range, so a rescale caused by the theme change would
        // be noticed.
        pItem->SetPropertyString("XMin", "-10");
        const QPair<double, double> qX = Range(pChart->GetAxisX());
        QScatterSeries* pOld = pChart->GetPlottedSeries(0);
        pItem->SetPropertyString("Theme", "2");
        QCOMPARE(Range(pChart->GetAxisX()), qX);
        // A different pointer shows that the series was made anew. The old one is only compared,
        // never used, as it may be gone.
        QVERIFY(pChart->GetPlottedSeries(0) != pOld);
        QCOMPARE(pChart->theme(), QChart::ChartThemeDark);

        QScatterSeries* p0 = pChart->GetPlottedSeries(0);
        QScatterSeries* p2 = pChart->GetPlottedSeries(2);
        pItem->RemoveDataSource(1);
        // What was source 2 is now source 1 but keeps its series object: the entries after the
        // removed one move up and are not rebuilt.
        QCOMPARE(pChart->GetSourceCount(), 2);
        QCOMPARE(pChart->GetPlottedSeries(0), p0);
        QCOMPARE(pChart->GetPlottedSeries(1), p2);
        QCOMPARE(Points(p2), (QVector<QPointF>{{2, 2}, {3, 3}}));
        QVERIFY(pChart->series().contains(p0) && pChart->series().contains(p2));
    }

    // A first load adds the sources in order and fits no axis: every axis
    // takes its stored limits, a locked one too (it comes back locked at
    // the range it was kept at), and a refit leaves the locked one there.
    void rebuild()
    {
        CScatter2DItem* pItem = NewItem();
        // All sources are there before the widget is made, so they go through the first load. They
        // start at 0, 10 and 20, which lets the check on their first points prove the order.
        for (double d : {0.0, 10.0, 20.0})
            AddSource(pItem, TwoColumns({d, d + 1}, {d, d + 2}));
        pItem->SetPropertyString("XMin", "-3");
        pItem->SetPropertyString("XMax", "7");
        pItem->SetPropertyString("YMin", "-30");
        pItem->SetPropertyString("YMax", "70");
        pItem->SetPropertyString("LockY", "1");
        CScatter2DWidget* pWidget = LoadedWidget(pItem);
        CScatter2DChart* pChart = pWidget->GetChart();
        QCOMPARE(pChart->GetSourceCount(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(Points(pChart->GetPlottedSeries(i)).first(), QPointF(10.0 * i, 10.0 * i));
        // The data reach x = 21, so a fit would have given a maximum of 22.05 and not the stored
        // 7.
        QCOMPARE(Range(pChart->GetAxisX()), qMakePair(-3.0, 7.0));
        QCOMPARE(Range(pChart->GetAxisY()), qMakePair(-30.0, 70.0));
        // The text is still the one typed in; a load does not write its limits back.
        QCOMPARE(pItem->GetPropertyString("XMin", ""), QString("-3"));
        // The same for the data changing: a rebuild of that source, refitted.
        pWidget->OnSampleDataChanged(1);
        // x now covers the 0 to 21 of all three sources, plus 5 %. The locked y axis stays at its
        // stored range.
        QVERIFY(Near(pChart->GetAxisX()->max(), 21 + 0.05 * 21));
        QCOMPARE(Range(pChart->GetAxisY()), qMakePair(-30.0, 70.0));
    }

    // Sources that cannot be drawn, and an item that is gone.
    void badSources()
    {
        CScatter2DItem* pItem = NewItem();
        CScatter2DWidget* pWidget = LoadedWidget(pItem);
        CScatter2DChart* pChart = pWidget->GetChart();
        CTestDataFilter* pFilter = TwoColumns({1, 2}, {1, 2});
        // A source needs two columns, one for x and one for y; with one or with three it stays in
        // the item but gets no series.
        AddSource(pItem, pFilter, {0});
        AddSource(pItem, pFilter, {0, 1, 0});
        CTestDataFilter* pGone = TwoColumns({1, 2}, {1, 2});
        AddSource(pItem, pGone);
        // Sources that cannot be drawn still take a place in the chart, so its indices remain
        // those of the item.
        QCOMPARE(pChart->GetPlottedSeries(0), nullptr);
        QCOMPARE(pChart->GetPlottedSeries(1), nullptr);
        QVERIFY(pChart->GetPlottedSeries(2));
        // Removing a filter takes the source based on it out of the item and out of the chart.
        Filters()->RemoveFilter(pGone->GetId());
        QCOMPARE(pItem->GetDataSourceCount(), 2);
        QCOMPARE(pChart->GetSourceCount(), 2);
        // Notifications for a source without a series, for an index past the end and for a
        // negative one have to be ignored.
        pWidget->OnDataSourceChanged(0);
        pWidget->OnSampleCountChanged(5, 3);
        pWidget->OnSampleSelectionChanged(-1, 0, -1);
        QCOMPARE(pItem->GetDataSource(0)->GetPropertyString("Y", ""), QString());

        // The item is gone: the widget and chart do nothing, and the titles fall back.
        const QPair<double, double> qX = Range(pChart->GetAxisX());
        // No item has this id, so each of the calls below has to find that out by itself and leave
        // the chart as it is.
        pWidget->SetItemId(987654);
        pWidget->Rebuild();
        pWidget->OnDataSourceAdded(0);
        pChart->AutoScaleAxes();
        pChart->SlotPointClicked(QPointF(1, 1));
        pChart->UpdateTitles();
        QCOMPARE(Range(pChart->GetAxisX()), qX);
        QCOMPARE(pChart->title(), QString("Y vs. X"));
    }

    void itemRows()
    {
        CScatter2DItem* pItem = NewItem();
        QCOMPARE(pItem->GetType(), 4);
        QCOMPARE(pItem->GetSupportedDataFilterTypeList(), (QVector<qint64>{0, 1, 4, 6, 7}));
        QStringList qKeys;
        for (int i = 0; i < pItem->GetPropertyCount(); ++i)
            qKeys << pItem->GetPropertyAt(i).GetString("Name", QString());
        const QStringList qExpected{"Title",   "XLabel",  "YLabel",     "XMin",  "XMax",  "XFormat",    "XDigits",
                                    "NormalizeX", "LockX", "FlipX",    "YMin",  "YMax",  "YFormat",    "YDigits",
                                    "NormalizeY", "LockY", "FlipY",    "Theme", "SelectColor"};
        // The order of the rows counts, not just their presence. Rows the base item puts in front
        // of "Title" are left out, except that "Name" has to come directly before it.
        QCOMPARE(qKeys.mid(qKeys.indexOf("Title")), qExpected);
        QCOMPARE(qKeys.indexOf("Title"), qKeys.indexOf("Name") + 1);
        QCOMPARE(pItem->GetProperty("XMin").GetInt("Validator", -1), qint64(1));
        QCOMPARE(pItem->GetProperty("Title").GetInt("Validator", -1), qint64(0));
        QCOMPARE(pItem->GetPropertyString("SelectColor", ""), QString("#ff0000"));
        QCOMPARE(pItem->GetColumnRoleNames(), (QStringList{"X", "Y"}));
        QCOMPARE(pItem->GetColumnCountRange(), qMakePair(2, 2));

        // A source with one column, and the colour its filter takes.
        CTestDataFilter* pLine = TwoColumns({1, 2}, {3, 4}, 0);
        pLine->SetProperty(CDataProperty("Hidden", "Color", "Color", 2, "#000000"));
        AddSource(pItem, pLine, {0});
        const CDataSource* pSource = pItem->GetDataSource(0);
        QCOMPARE(pSource->GetPropertyString("X", ""), QString("Var0"));
        // Only the column that exists is named; the row for y is there but empty.
        QCOMPARE(pSource->GetPropertyString("Y", ""), QString());
        QCOMPARE(pSource->GetPropertyString("MarkerSize", ""), QString("7"));
        // The filter of type 0 starts out black and takes a colour when the source is added. The
        // type 6 filter below, whose visibility cannot be toggled, keeps its black.
        QCOMPARE(pLine->GetPropertyString("Color", ""), QString("#00aaff"));
        CTestDataFilter* pTable = TwoColumns({1, 2}, {3, 4}, 6);
        pTable->m_bCanToggleVisible = false;
        pTable->SetProperty(CDataProperty("Hidden", "Color", "Color", 2, "#000000"));
        AddSource(pItem, pTable);
        QCOMPARE(pTable->GetPropertyString("Color", ""), QString("#000000"));

        // One widget per place.
        CAnalyzeItemWidget* p0 = pItem->GetWidget(0);
        // Asking again for a place returns the widget made before. Places 0 and 1 have one each,
        // and a further place gives null.
        QCOMPARE(pItem->GetWidget(0), p0);
        QVERIFY(pItem->GetWidget(1) && pItem->GetWidget(1) != p0);
        QCOMPARE(pItem->GetWidget(2), nullptr);
    }

    void selectAndUnifyData()
    {
        // Answers the column dialog from m_qColumnAnswers and records each request in m_qAsked;
        // with no answer queued the dialog counts as cancelled.
        CScriptedAnalysisDialogs qDialogs;
        CScatter2DItem* pItem = NewItem();
        CScatter2DWidget* pWidget = LoadedWidget(pItem);
        // The filters differ in type or simulation, which decides whether unifying reaches them:
        // type 6 in simulation 1, type 7 in 1 twice, and type 7 in 2. Column 2 holds 1, 2 and 3
        // for the first three, so a point tells whose data it shows.
        auto* pOther = new CTestDataFilter(6, 1);
        pOther->SetColumns(Columns{{0, {1}}, {1, {1}}, {2, {1}}});
        auto* pSame = new CTestDataFilter(7, 1);
        pSame->SetColumns(Columns{{0, {1}}, {1, {1}}, {2, {2}}});
        auto* pReference = new CTestDataFilter(7, 1);
        pReference->SetColumns(Columns{{0, {1}}, {1, {1}}, {2, {3}}});
        auto* pElsewhere = new CTestDataFilter(7, 2);
        pElsewhere->SetColumns(Columns{{0, {1}}, {1, {1}}, {2, {3}}});
        // The order of adding sets the indices used below: 0 is the other type, 1 the reference, 2
        // the one that matches it, and 3 the one in another simulation.
        AddSource(pItem, pOther);
        AddSource(pItem, pReference);
        AddSource(pItem, pSame);
        AddSource(pItem, pElsewhere);
        // The spies are created after the sources are added, so they count what the actions cause
        // and not the setup.
        QSignalSpy qDataId(pItem, &CAnalyzeItem::SignalDataSourceDataIdChanged);
        QSignalSpy qName(Items(), &CAnalyzeItemManager::SignalAnalyzeItemNameChanged);

        // Ignored: out of range, a key in another case, a cancelled dialog.
        pItem->TriggerDataSourceAction(-1, "SelectData");
        pItem->TriggerDataSourceAction(1, "selectdata");
        pItem->TriggerDataSourceAction(1, "SelectData");
        // Of the three calls only the last reached the dialog. It was offered the source's present
        // columns, 0 and 1.
        QCOMPARE(qDialogs.m_qAsked.size(), 1);
        QCOMPARE(qDialogs.m_qAsked[0], QString("Select data coordinates|%1|1|%2|0,1")
                                           .arg(pReference->GetId())
                                           .arg(pItem->GetId()));
        QCOMPARE(qDataId.count(), 0);

        qDialogs.m_qColumnAnswers << QVector<qint64>{2, 0};
        pItem->TriggerDataSourceAction(1, "SelectData");
        QCOMPARE(pItem->GetDataSource(1)->m_qVariableIds.value(0), (QVector<qint64>{2, 0}));
        QCOMPARE(pItem->GetDataSource(1)->GetPropertyString("X", ""), QString("Var2"));
        QCOMPARE(pItem->GetDataSource(1)->GetPropertyString("Y", ""), QString("Var0"));
        // x comes from column 2 and y from column 0 of the reference filter, hence (3, 1).
        QCOMPARE(Points(pWidget->GetChart()->GetPlottedSeries(1)), (QVector<QPointF>{{3, 1}}));
        QCOMPARE(qDataId.count(), 1);
        QCOMPARE(qDataId[0], (QList<QVariant>{pItem->GetId(), qint64(1)}));
        QCOMPARE(qName.count(), 0); // the title describes the first source's columns

        // Copies the columns of source 1 to sources whose filter has the same type and the same
        // simulation. Source 0 differs in type and source 3 in simulation, so source 2 is the one
        // that changes.
        pItem->TriggerDataSourceAction(1, "UnifyData");
        QCOMPARE(pItem->GetDataSource(0)->m_qVariableIds.value(0), (QVector<qint64>{0, 1}));
        QCOMPARE(pItem->GetDataSource(2)->m_qVariableIds.value(0), (QVector<qint64>{2, 0}));
        QCOMPARE(pItem->GetDataSource(2)->GetPropertyString("X", ""), QString("Var2"));
        QCOMPARE(pItem->GetDataSource(3)->m_qVariableIds.value(0), (QVector<qint64>{0, 1}));
        QCOMPARE(Points(pWidget->GetChart()->GetPlottedSeries(2)), (QVector<QPointF>{{2, 1}}));
        // Still the one signal from the dialog: unifying does not announce a changed data id for
        // the sources it alters.
        QCOMPARE(qDataId.count(), 1);

        // The first source's columns name the item.
        qDialogs.m_qColumnAnswers << QVector<qint64>{1, 2};
        pItem->TriggerDataSourceAction(0, "SelectData");
        // The item's work table takes the new title too.
        QCOMPARE(qName.count(), 2);
        QVERIFY(qName.contains(QList<QVariant>{pItem->GetId()}));
    }

    // The right button opens no menu; a double click activates the item.
    void contextMenuAndActivation()
    {
        // Records prompts in m_qMessages; the list being empty at the end shows that neither way
        // of asking for a menu led to one.
        CScriptedPrompt qPrompt;
        CScatter2DItem* pItem = NewItem();
        CScatter2DWidget* pWidget = LoadedWidget(pItem);
        pWidget->resize(400, 300);
        pWidget->show();
        QVERIFY(QTest::qWaitForWindowExposed(pWidget));
        QSignalSpy qActivated(pItem, &CAnalyzeItem::SignalItemActivated);
        // The event goes straight to the view, as a simulated right click does not create a
        // context menu event on each platform.
        QContextMenuEvent qMenu(QContextMenuEvent::Mouse, QPoint(100, 100));
        QApplication::sendEvent(pWidget->GetChartView(), &qMenu);
        pItem->ShowContextMenu();
        QVERIFY(qPrompt.m_qMessages.isEmpty());
        QTest::mouseDClick(pWidget->GetChartView()->viewport(), Qt::LeftButton, {}, QPoint(100, 100));
        // A double click consists of several presses, and more than one of them may activate the
        // item, so the exact number is left open.
        QVERIFY(qActivated.count() >= 1);
        QCOMPARE(qActivated[0][0].toLongLong(), pItem->GetId());
    }
};

QTEST_MAIN(TestScatter2D)
#include "tst_scatter2d.moc"

// The annotation base and the colour legend: records (checked against a
// reader written here from the record tables), refusal of short, damaged and
// absurd records, the legend's layout and texts, the composed subtitles,
// what is painted (through a recording paint engine) and the edit action.
#include "core/preferences.h"
#include "render/colormap/colormapdialog.h"
#include "render/viewer/annotationcolormap.h"
#include "support/legendworld.h"
#include "support/recordingpainter.h"
#include "support/scriptedprompt.h"

#include <QApplication>
#include <QDataStream>
#include <QFontMetrics>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QtEndian>
#include <QtTest>

namespace {

// The world, the iso-surface selectables and the view legend lookup all use this one id.
// Selectables made directly in a test must pass it too, or they would belong to another view than
// the world's.
constexpr qint64 LegendViewId = 71;

// Named as the iso-surface selectable kind, which the legend recognises by
// its class name.
class CISOSurfaceSelectable : public CTestSelectable
{
    Q_OBJECT
public:
    CISOSurfaceSelectable(qint64 nMask, qint64 nSimulationId) : CTestSelectable(nMask, nSimulationId, LegendViewId)
    {
        // The tests reach a legend through the selectable's drawable, so one has to exist as soon
        // as the object is built.
        AddTestDrawable();
    }
};

// Reads the base annotation record the way its table lays it out: four
// one-byte flags, the brush in Qt's stream form, position and size as
// big-endian 32-bit pairs, the enabled flag; nothing may follow.
struct SBaseRecord
{
    // Only bOk tells whether the other fields count: a refused record can leave the flags and the
    // brush already filled in.
    bool bVisible = false, bHighlighted = false, bFill = false, bOutline = false, bEnabled = false;
    QBrush qBrush;
    QPoint qPosition;
    QSize qSize;
    bool bOk = false;
};

// Reads at a raw offset with no bounds check, so the caller must know that four bytes follow nAt.
qint32 BigInt32(const QByteArray& q, int nAt)
{
    return qFromBigEndian<qint32>(q.constData() + nAt);
}

// Decodes the fixed parts by hand and leaves only the brush to Qt, whose encoded length varies.
// The fields after the brush are therefore found from where the stream stopped.
SBaseRecord ReadBaseRecord(const QByteArray& q)
{
    SBaseRecord r;
    // The four flags are indexed directly below and the brush needs at least one byte after them.
    if (q.size() < 5)
        return r;
    r.bVisible = q[0] == 1;
    r.bHighlighted = q[1] == 1;
    r.bFill = q[2] == 1;
    r.bOutline = q[3] == 1;
    QDataStream s(q.mid(4));
    // Qt's encoding of a brush depends on the stream version, so this must be the one the record
    // was written with.
    s.setVersion(19);
    s >> r.qBrush;
    // The stream starts at the fifth byte, so its position is four short of the offset in the
    // whole record.
    const int nAt = 4 + int(s.device()->pos());
    // After the brush come 8 bytes of position, 8 of size and 1 flag, 17 in all. Testing for
    // equality refuses trailing bytes as well as missing ones, and the status catches a brush that
    // was cut off.
    if (s.status() != QDataStream::Ok || q.size() != nAt + 17)
        return r;
    r.qPosition = QPoint(BigInt32(q, nAt), BigInt32(q, nAt + 4));
    r.qSize = QSize(BigInt32(q, nAt + 8), BigInt32(q, nAt + 12));
    r.bEnabled = q[nAt + 16] == 1;
    r.bOk = true;
    return r;
}

// The legend's settings and rectangles, one line each, for comparisons.
QStringList Describe(const CAnnotationColormap& a)
{
    // The shown subtitle and the pending-layout flag are left out on purpose of comparison: they
    // are layout state, not settings, and the tests that care about them ask for them separately.
    QStringList q;
    q << QString("base %1 %2 %3 %4 %5 (%6,%7) %8x%9 %10")
             .arg(a.m_bVisible).arg(a.m_bHighlighted).arg(a.m_bFillBackground).arg(a.m_bOutlineBackground)
             .arg(a.m_qBackground.color().name(QColor::HexArgb)).arg(a.m_qPosition.x()).arg(a.m_qPosition.y())
             .arg(a.m_qSize.width()).arg(a.m_qSize.height()).arg(a.m_bEnabled);
    q << QString("drawable %1").arg(a.GetDrawableId());
    auto R = [](const QRect& r) { return QString("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); };
    q << "rects " + R(a.GetFrameRect()) + " " + R(a.GetBarRect()) + " " + R(a.GetTitleRect()) + " "
            + R(a.GetSubtitleRect());
    QStringList qLabels;
    for (const QRect& r : a.GetLabelRects())
        qLabels << R(r);
    q << "labels " + qLabels.join(' ');
    // The three strings go into one arg call, which replaces them together. With chained calls a
    // title holding "%3" would itself be taken for a placeholder.
    q << QString("title %1 '%2' %3 %4").arg(a.m_bTitleVisible).arg(a.m_sTitle, a.m_qTitleFont.toString(),
                                                                    a.m_qTitleColor.name(QColor::HexArgb));
    q << QString("subtitle %1 '%2' %3 %4").arg(a.m_bSubtitleVisible).arg(a.m_sSubtitle, a.m_qSubtitleFont.toString(),
                                                                          a.m_qSubtitleColor.name(QColor::HexArgb));
    q << QString("label %1 %2 %3 %4 format %5 digits %6 bar %7x%8")
             .arg(a.m_bLabelVisible).arg(a.m_nLabelCount).arg(a.m_qLabelFont.toString(), a.m_qLabelColor.name())
             .arg(a.m_nNumberFormat).arg(a.m_nDecimals).arg(a.m_qBarSize.width()).arg(a.m_qBarSize.height());
    return q;
}

// Every setting away from its default.
void Customise(CAnnotationColormap& a)
{
    // The values stay inside what the reader accepts (counts and bar sizes up to 5000, digits up
    // to 99, no gradient brush), so a customised legend still gives a readable record. The
    // position is left to the caller, since SetPosition also moves the rectangles.
    a.m_bVisible = true;
    a.m_bHighlighted = true;
    a.m_bOutlineBackground = true;
    a.m_qBackground = QBrush(QColor(10, 20, 30), Qt::Dense4Pattern);
    a.m_qSize = QSize(7, 9);
    a.m_bEnabled = false;
    a.m_bTitleVisible = false;
    a.m_sTitle = "Pressure";
    a.m_qTitleFont = QFont("DejaVu Serif", 17);
    a.m_qTitleColor = QColor(1, 2, 3);
    a.m_bSubtitleVisible = false;
    a.m_sSubtitle = "Wing";
    a.m_qSubtitleFont = QFont("DejaVu Sans Mono", 7);
    a.m_qSubtitleColor = QColor(4, 5, 6);
    a.m_bLabelVisible = false;
    a.m_nLabelCount = 11;
    a.m_qLabelFont = QFont("DejaVu Sans", 13, QFont::Bold);
    a.m_qLabelColor = QColor(7, 8, 9);
    a.m_nNumberFormat = 1;
    a.m_nDecimals = 6;
    a.m_qBarSize = QSize(33, 444);
}

// Overwrites the big-endian 32-bit value at a byte offset.
void Patch32(QByteArray& q, int nAt, qint32 n)
{
    // Calling data() detaches the array first, so a copy sharing the same bytes keeps the old
    // value. The offset is not checked.
    qToBigEndian<qint32>(n, q.data() + nAt);
}

QVector<CRecordingEngine::SItem> Paint(CAnnotation& a)
{
    CRecordingDevice qDevice;
    QPainter qPainter(&qDevice);
    a.Draw(&qPainter);
    // Painting is ended before the items are read, and they are returned by value because the
    // device and its engine die with this function.
    qPainter.end();
    return qDevice.Engine().m_qItems;
}

} // namespace

// Qt Test calls init and cleanup around each data row, not just around each function, so every row
// starts with a new world and may change or delete what is in it.
class TestAnnotation : public QObject
{
    Q_OBJECT

    std::unique_ptr<CLegendWorld> m_pWorld;
    qint64 m_nMach = -1;

    // A visible legend of a drawable coloured by Mach over (0, 1).
    CAnnotationColormap* Legend(CTestSelectable** ppSelectable = nullptr)
    {
        // The range (0, 1) is what the expected label texts rest on: five labels fall on 0, 0.25,
        // 0.5, 0.75 and 1.
        CTestSelectable* p = m_pWorld->Add(1, m_nMach, 0.0, 1.0);
        p->SetColumnText(0, "Part");
        p->SetSupportAnnotationColormap(true);
        if (ppSelectable)
            *ppSelectable = p;
        // The legend belongs to the drawable, so this pointer must not be deleted and is no longer
        // valid once the selectable is gone.
        CAnnotationColormap* a = CLegendWorld::Drawable(p)->GetAnnotationColormap();
        a->m_bVisible = true;
        // Set through the method and not the field, because the method also shifts the rectangles
        // that are already laid out.
        a->SetPosition(QPoint(100, 50));
        return a;
    }

private slots:
    void init()
    {
        m_pWorld.reset(new CLegendWorld(LegendViewId));
        m_nMach = m_pWorld->Variable("Mach");
    }
    void cleanup()
    {
        m_pWorld.reset();
        // The plane hook and the render scale are global and would leak into the next row. The
        // hook set by Subtitles also captures a selectable of the world that has just been
        // destroyed.
        ViewerServices().m_fnCoordinatePlane = nullptr;
        SetRenderScale(1.0);
    }

    void BaseRecordFollowsItsTable()
    {
        CAnnotation a;
        // A new annotation gives the defaults: everything off but the enabled flag, a solid white
        // brush, position (50, 50) and no size.
        const SBaseRecord r = ReadBaseRecord(a.WriteDisplayState());
        QVERIFY(r.bOk);
        QVERIFY(!r.bVisible && !r.bHighlighted && !r.bFill && !r.bOutline && r.bEnabled);
        QCOMPARE(r.qBrush, QBrush(Qt::white, Qt::SolidPattern));
        QCOMPARE(r.qPosition, QPoint(50, 50));
        QCOMPARE(r.qSize, QSize(0, 0));
        // The base rectangle of size (0, 0) is empty: never hit.
        a.m_bVisible = true;
        QVERIFY(!a.IsHit(QPoint(50, 50)));

        a.m_bFillBackground = true;
        a.m_qBackground = QBrush(QColor(1, 2, 3), Qt::CrossPattern);
        // The negative value checks the sign, and 123456 needs more than 16 bits, so a field
        // stored too narrow would show.
        a.m_qPosition = QPoint(-7, 123456);
        a.m_qSize = QSize(5, 6);
        a.m_bEnabled = false;
        const SBaseRecord b = ReadBaseRecord(a.WriteDisplayState());
        QVERIFY(b.bOk && b.bVisible && b.bFill && !b.bEnabled);
        QCOMPARE(b.qBrush, a.m_qBackground);
        QCOMPARE(b.qPosition, QPoint(-7, 123456));
        QCOMPARE(b.qSize, QSize(5, 6));
        CAnnotation c;
        QVERIFY(c.ReadDisplayState(a.WriteDisplayState()));
        // Comparing the bytes written again covers every stored field at once, without naming
        // them.
        QCOMPARE(c.WriteDisplayState(), a.WriteDisplayState());

        // An empty record reads as the stream gives it.
        QVERIFY(c.ReadDisplayState(QByteArray()));
        // Before this read c was visible, filled and placed at (-7, 123456), so these values show
        // that an empty record overwrites the settings and still counts as read. The enabled flag
        // ends up false although a new annotation has it true.
        QVERIFY(!c.m_bVisible && !c.m_bFillBackground && !c.m_bOutlineBackground && !c.m_bEnabled);
        QCOMPARE(c.m_qPosition, QPoint(0, 0));
        QCOMPARE(c.m_qSize, QSize(0, 0));
    }

    void LegendRecordFollowsItsTable()
    {
        CAnnotationColormap* a = Legend();
        a->m_sTitle = "Title";
        a->m_nLabelCount = 3;
        // Without a layout the rectangles and the composed subtitle checked below would not be up
        // to date with the new title and label count.
        a->UpdateLayout();
        const QByteArray q = a->WriteDisplayState();
        QDataStream s(q);
        s.setVersion(19);
        QByteArray qBase;
        s >> qBase;
        // The qualified call bypasses the legend's override, giving just the base part to compare
        // with the nested record.
        QCOMPARE(qBase, a->CAnnotation::WriteDisplayState());
        // A byte array in a stream is a 32-bit length followed by its bytes, hence the 4.
        int nAt = 4 + qBase.size();
        QCOMPARE(qFromBigEndian<qint64>(q.constData() + nAt), a->GetDrawableId());
        nAt += 8;
        // Rectangles as left, top, right, bottom.
        const QRect qRects[4] = {a->GetFrameRect(), a->GetBarRect(), a->GetTitleRect(), a->GetSubtitleRect()};
        for (const QRect& r : qRects) {
            // QRect's right and bottom are inclusive: a bar 40 wide whose left is 100 is stored
            // with right 139. Building the rectangle from two points undoes exactly that.
            QCOMPARE(QRect(QPoint(BigInt32(q, nAt), BigInt32(q, nAt + 4)), QPoint(BigInt32(q, nAt + 8), BigInt32(q, nAt + 12))), r);
            nAt += 16;
        }
        QCOMPARE(BigInt32(q, nAt), 3);
        // Skips the count and three label rectangles of 16 bytes each, which lands on the title
        // flag.
        nAt += 4 + 3 * 16;
        QCOMPARE(q[nAt], char(1)); // title visible
        // The stream has only read the base record so far, while the offset was advanced by hand.
        // The device is moved past the title flag so that both agree again.
        s.device()->seek(nAt + 1);
        QString sTitle;
        QFont qFont;
        QColor qColor;
        bool bSubtitleVisible = false;
        QString sSubtitle;
        s >> sTitle >> qFont >> qColor >> bSubtitleVisible >> sSubtitle;
        QCOMPARE(sTitle, QString("Title"));
        QCOMPARE(qColor, QColor(Qt::black));
        // The composed subtitle is shown but never stored.
        QVERIFY(!a->GetShownSubtitle().isEmpty());
        QVERIFY(sSubtitle.isEmpty());
        QFont qSubtitleFont, qLabelFont;
        QColor qSubtitleColor, qLabelColor;
        bool bLabels = false;
        // The variable types set how many bytes are read. Count, format and digits are stored as
        // 64-bit values, so an int here would put every later field out of step.
        qint64 nCount = 0, nFormat = -1, nDigits = 0;
        QSize qBar;
        s >> qSubtitleFont >> qSubtitleColor >> bLabels >> nCount >> qLabelFont >> qLabelColor >> nFormat >> nDigits
            >> qBar;
        // Being at the end proves that the fields listed here are the whole record.
        QVERIFY(s.status() == QDataStream::Ok && s.atEnd());
        QVERIFY(bLabels);
        QCOMPARE(nCount, qint64(3));
        QCOMPARE(nFormat, qint64(0));
        QCOMPARE(nDigits, qint64(3));
        QCOMPARE(qBar, QSize(40, 200));

        // A user subtitle is stored as typed.
        a->m_sSubtitle = "Mine";
        CAnnotationColormap b;
        QVERIFY(b.ReadDisplayState(a->WriteDisplayState()));
        QCOMPARE(b.m_sSubtitle, QString("Mine"));
    }

    // A drawable whose legend was never made saves what one made and left
    // as it was saves, also once the application's font (a fresh legend's
    // fonts) changed.
    void UntouchedLegendFollowsTheApplicationFont()
    {
        const QFont qAppFont = QApplication::font();
        // The zero stands for the first pass, which leaves the application font as it is; the
        // second pass makes it five points larger.
        for (const int nPointSize : {0, qAppFont.pointSize() + 5}) {
            if (nPointSize > 0) {
                QFont qOther = qAppFont;
                qOther.setPointSize(nPointSize);
                QApplication::setFont(qOther);
            }
            CTestDrawable h(1, 10, 5);
            CTestDrawable m(1, 10, 5);
            // Both drawables get the same id, so that the legend is the only thing in which their
            // saved bytes could differ.
            h.SetId(31);
            m.SetId(31);
            // Asking for the legend creates it, which makes m the drawable with an untouched
            // legend while h has none.
            QVERIFY(m.GetAnnotationColormap());
            QCOMPARE(h.SaveToByteArray(), m.SaveToByteArray());
            // The Find variant does not create one, so this shows that saving h did not quietly
            // make a legend either.
            QVERIFY(!h.FindAnnotationColormap());
        }
        QApplication::setFont(qAppFont);
    }

    void LegendRecordRoundTrips()
    {
        CAnnotationColormap* a = Legend();
        Customise(*a);
        a->SetPosition(QPoint(12, 34));
        // Taken before the record is written, so it also covers the rectangles and the drawable id
        // as they stood then.
        const QStringList qExpected = Describe(*a);
        CAnnotationColormap b;
        QVERIFY(b.ReadDisplayState(a->WriteDisplayState()));
        QCOMPARE(Describe(b), qExpected);
        // The stored drawable id stays until the owner binds the legend; the
        // read leaves the reader's own layout state alone.
        QCOMPARE(b.GetDrawableId(), a->GetDrawableId());
        QVERIFY(b.IsLayoutPending());
        QVERIFY(b.GetShownSubtitle().isEmpty());

        // Copies carry the settings, not the layout state of the source.
        CAnnotationColormap c(*a);
        QVERIFY(c.IsLayoutPending() && c.GetShownSubtitle().isEmpty());
        QCOMPARE(Describe(c), qExpected);
        CAnnotationColormap d;
        d.SetDrawableId(a->GetDrawableId());
        // The target is bound and laid out before the assignment, so it has a layout state of its
        // own to lose. Assigning must take over the settings and keep that state.
        d.UpdateLayout();
        const QString sShown = d.GetShownSubtitle();
        d = *a;
        QVERIFY(!d.IsLayoutPending());
        QCOMPARE(d.GetShownSubtitle(), sShown);
    }

    void BadRecordsChangeNothing_data()
    {
        QTest::addColumn<int>("nCase");
        QTest::newRow("label rectangles beyond the bytes") << 0;
        QTest::newRow("negative label rectangle count") << 1;
        QTest::newRow("label count above 5000") << 2;
        QTest::newRow("bar height above 5000") << 3;
        QTest::newRow("digits above 99") << 4;
        QTest::newRow("gradient background") << 5;
        QTest::newRow("damaged base record") << 6;
    }
    void BadRecordsChangeNothing()
    {
        QFETCH(int, nCase);
        CAnnotationColormap* a = Legend();
        a->UpdateLayout();
        // The bad values go into a copy, so the legend under test keeps its good settings and any
        // change seen later can only come from the read.
        CAnnotationColormap qSource(*a);
        QByteArray q;
        // The count of label rectangles sits after the base record, the id
        // and four rectangles.
        const int nCountAt = 4 + a->CAnnotation::WriteDisplayState().size() + 8 + 64;
        switch (nCase) {
        case 0:
        case 1:
            q = qSource.WriteDisplayState();
            // Both values are patched into finished bytes because no real list of rectangles could
            // produce them: one promises far more than the record holds, the other is negative.
            Patch32(q, nCountAt, nCase == 0 ? 0x7fffffff : -1);
            break;
        case 2:
            // One above the limit. The writer stores such a value without complaint, so the check
            // has to be made on reading.
            qSource.m_nLabelCount = 5001;
            q = qSource.WriteDisplayState();
            break;
        case 3:
            qSource.m_qBarSize = QSize(40, 5001);
            q = qSource.WriteDisplayState();
            break;
        case 4:
            qSource.m_nDecimals = 100;
            q = qSource.WriteDisplayState();
            break;
        case 5:
            qSource.m_qBackground = QBrush(QLinearGradient(0, 0, 1, 1));
            q = qSource.WriteDisplayState();
            break;
        case 6: {
            q = qSource.WriteDisplayState();
            // The base record claims two bytes more than it has.
            const qint32 nBase = BigInt32(q, 0);
            // The length prefix shrinks by two, so the nested record loses its last two bytes (the
            // low byte of the height and the enabled flag) and the legend's own fields begin two
            // bytes early.
            Patch32(q, 0, nBase - 2);
            break;
        }
        }
        const QStringList qBefore = Describe(*a);
        // Qt Test fails the row if the announced message never comes, so this also requires the
        // refusal to be logged.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("not applied"));
        QVERIFY(!a->ReadDisplayState(q));
        QCOMPARE(Describe(*a), qBefore);
    }

    void ShortAndNoisyRecords()
    {
        CAnnotationColormap* a = Legend();
        Customise(*a);
        const QByteArray q = a->WriteDisplayState();
        CAnnotationColormap b;
        const QStringList qBefore = Describe(b);
        // Thousands of refusals would each log a line, so messages are dropped here and the
        // earlier handler is put back at the end.
        const QtMessageHandler pPrevious = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        // Starts at one byte, because no bytes at all is a separate case, which the base record
        // accepts. Each cut is tried on the same legend, so a partial read at any length would
        // show up in the comparison.
        for (int n = 1; n < q.size(); ++n) {
            QVERIFY2(!b.ReadDisplayState(q.left(n)), qPrintable(QString::number(n)));
            QVERIFY(Describe(b) == qBefore);
        }
        // Damaged bytes anywhere: a refusal or a read of sane values.
        QRandomGenerator qRandom(11);
        for (int n = 0; n < 2000; ++n) {
            QByteArray qNoise = q;
            for (int k = 0; k < 3; ++k)
                qNoise[int(qRandom.bounded(qNoise.size()))] = char(qRandom.bounded(256));
            // A damaged record may well be readable, for instance when only a colour changed. Then
            // just the limits are checked: a huge count must never become a label count or a list
            // of rectangles.
            if (b.ReadDisplayState(qNoise)) {
                QVERIFY(b.m_nLabelCount >= 0 && b.m_nLabelCount <= CAnnotationColormap::MaxRecordCount);
                QVERIFY(b.GetLabelRects().size() <= CAnnotationColormap::MaxRecordCount);
            }
        }
        qInstallMessageHandler(pPrevious);
    }

    void LabelsAndLayout_data()
    {
        QTest::addColumn<int>("nFormat");
        QTest::addColumn<int>("nCount");
        QTest::addColumn<QStringList>("qTexts");
        QTest::newRow("two fixed") << 0 << 2 << QStringList{"0.000", "1.000"};
        QTest::newRow("two exponential") << 1 << 2 << QStringList{"0.000E+00", "1.000E+00"};
        QTest::newRow("five fixed") << 0 << 5 << QStringList{"0.000", "0.250", "0.500", "0.750", "1.000"};
        QTest::newRow("one at the middle") << 0 << 1 << QStringList{"0.500"};
    }
    void LabelsAndLayout()
    {
        QFETCH(int, nFormat);
        QFETCH(int, nCount);
        QFETCH(QStringList, qTexts);
        CAnnotationColormap* a = Legend();
        a->m_nNumberFormat = nFormat;
        a->m_nLabelCount = nCount;
        a->UpdateLayout();
        const QRect qBar = a->GetBarRect();
        QCOMPARE(qBar.size(), QSize(40, 200));
        // The halves of this height are cut to whole pixels below, and the expected values must
        // round in the same way as the layout.
        const int lH = QFontMetrics(a->m_qLabelFont).height();
        const QVector<QRect> qLabels = a->GetLabelRects();
        QCOMPARE(qLabels.size(), nCount);
        // Each label is centred on its tick: the first on the bar's lower
        // edge, the last on its upper edge, one alone on the middle.
        for (int i = 0; i < nCount; ++i) {
            // With five labels the second lies at top + 200 - 50, a quarter of the way up from the
            // lower edge. For a single label the half heights cancel out and leave top + 100, the
            // middle of a 200-pixel bar.
            const int nTick = nCount == 1 ? (2 * (qBar.top() - lH / 2) + 200) / 2 + lH / 2
                                          : qBar.top() + 200 - int(i * 200.0 / (nCount - 1));
            QCOMPARE(qLabels[i].top() + lH / 2, nTick);
            QCOMPARE(qLabels[i].left(), qBar.left() + 40 + 5);
        }
        // The stored size is the content alone. The frame adds 5 pixels on each side, so it starts
        // 5 earlier and is 10 larger both ways.
        QCOMPARE(a->GetFrameRect(), QRect(a->m_qPosition - QPoint(5, 5), a->m_qSize + QSize(10, 10)));

        // The texts drawn: title, subtitle, then the labels from the lowest,
        // each with its baseline one ascent below its rectangle's top.
        QVector<CRecordingEngine::SItem> qTextsDrawn;
        for (const CRecordingEngine::SItem& s : Paint(*a))
            if (s.m_eKind == CRecordingEngine::Text)
                qTextsDrawn << s;
        // The title and the subtitle come first, which is why label i is looked up at 2 + i.
        QCOMPARE(qTextsDrawn.size(), 2 + nCount);
        QCOMPARE(qTextsDrawn[0].m_sText, QString("Mach"));
        const int nAscent = QFontMetrics(a->m_qLabelFont).ascent();
        for (int i = 0; i < nCount; ++i) {
            QCOMPARE(qTextsDrawn[2 + i].m_sText, qTexts[i]);
            QCOMPARE(qTextsDrawn[2 + i].m_qPosition, QPointF(qLabels[i].left(), qLabels[i].top() + nAscent));
        }
    }

    void LayoutEdges()
    {
        CAnnotationColormap* a = Legend();
        // No labels: a 5-pixel label block beside the bar and no rectangles.
        a->m_bTitleVisible = a->m_bSubtitleVisible = false;
        a->m_nLabelCount = 0;
        a->UpdateLayout();
        QVERIFY(a->GetLabelRects().isEmpty());
        const int lH = QFontMetrics(a->m_qLabelFont).height();
        // The width is 40 for the bar plus the 5-pixel block. The height keeps half a label's
        // height above the 200 of the bar even though there is no label.
        QCOMPARE(a->m_qSize, QSize(45, 200 + lH / 2));
        // Everything hidden: the content is the bar, the frame 5 pixels round it.
        a->m_nLabelCount = 2;
        a->m_bLabelVisible = false;
        a->UpdateLayout();
        QCOMPARE(a->m_qSize, QSize(40, 200));
        QCOMPARE(a->GetFrameRect(), a->GetBarRect().adjusted(-5, -5, 5, 5));
        // Hidden labels still get their rectangles; they only stop adding to the content size.
        QCOMPARE(a->GetLabelRects().size(), 2);
        // Moving shifts every rectangle by the same offset.
        a->m_bLabelVisible = a->m_bTitleVisible = true;
        a->UpdateLayout();
        const QStringList qBefore = Describe(*a);
        a->SetPosition(a->GetPosition() + QPoint(30, -20));
        CAnnotationColormap qBack(*a);
        qBack.SetDrawableId(a->GetDrawableId());
        qBack.SetPosition(a->GetPosition() - QPoint(30, -20));
        // Moving there and back must restore everything exactly, which would fail if one rectangle
        // were left behind or shifted by another amount.
        QCOMPARE(Describe(qBack), qBefore);
        QCOMPARE(a->GetFrameRect().topLeft(), a->m_qPosition - QPoint(5, 5));
    }

    void Subtitles_data()
    {
        QTest::addColumn<int>("nCase");
        QTest::addColumn<QStringList>("qExpected");
        QTest::newRow("coordinate plane along z") << 0 << QStringList{"Coordinate Surface — Z=2.5"};
        QTest::newRow("oblique coordinate plane") << 1 << QStringList{"Coordinate Surface"};
        QTest::newRow("item") << 2 << QStringList{"Wing @ upper"};
        QTest::newRow("three iso-surfaces") << 3 << QStringList{"Iso Surface 1", "Iso Surface 2", "Iso Surface 3"};
        QTest::newRow("one iso-surface") << 4 << QStringList{"Iso Surface"};
        QTest::newRow("user subtitle") << 5 << QStringList{"Upper skin"};
    }
    void Subtitles()
    {
        QFETCH(int, nCase);
        QFETCH(QStringList, qExpected);
        QList<ISelectable*> qSelectables;
        if (nCase <= 1) {
            CTestSelectable* p = m_pWorld->Add(2);
            // The hook outlives this block, so it captures by value. It answers for this one
            // selectable only and reports any other as not being a coordinate plane.
            ViewerServices().m_fnCoordinatePlane = [p, nCase](ISelectable* s, DVector3D& n, double& v) {
                if (s != p)
                    return false;
                // A normal along one axis lets the subtitle name that axis and the value. The
                // normal (1, 1, 0) fits no single axis, so the expected text has neither.
                n = nCase == 0 ? DVector3D(0, 0, 1) : DVector3D(1, 1, 0);
                v = 2.5;
                return true;
            };
            qSelectables << p;
        } else if (nCase == 2) {
            auto* pItem = new CItem;
            // The third column stays empty, and the expected text joins only the two that are
            // filled.
            pItem->SetColumnCount(3);
            pItem->SetText(0, "Wing");
            pItem->SetText(1, "upper");
            const qint64 nItem = m_pWorld->m_pSimulation->AddItem(pItem);
            auto* p = new CTestSelectable(1, m_pWorld->m_nSimulationId, LegendViewId, nItem);
            p->AddTestDrawable();
            qSelectables << p;
        } else if (nCase <= 4) {
            // Another kind in between does not count.
            for (int i = 0; i < (nCase == 3 ? 3 : 1); ++i) {
                qSelectables << new CISOSurfaceSelectable(8, m_pWorld->m_nSimulationId);
                // The other kind sits between the iso-surfaces, so counting every selectable would
                // give 1, 3, 5 where 1, 2, 3 is expected.
                m_pWorld->Add(16);
            }
        } else {
            qSelectables << m_pWorld->Add(1);
        }
        QStringList qShown;
        // The layouts run only after all selectables exist, because the number depends on the
        // others: a lone iso-surface has none, while the first of three is "Iso Surface 1".
        for (ISelectable* p : qSelectables) {
            CAnnotationColormap* a = CLegendWorld::Drawable(p)->GetAnnotationColormap();
            if (nCase == 5)
                a->m_sSubtitle = "Upper skin";
            a->UpdateLayout();
            qShown << a->GetShownSubtitle();
        }
        QCOMPARE(qShown, qExpected);
    }

    void WhatIsPainted_data()
    {
        QTest::addColumn<int>("nCase");
        QTest::addColumn<int>("nTexts");
        // Four texts are the title, the subtitle and the two labels of an unchanged legend.
        QTest::newRow("coloured by a known scalar") << 0 << 4;
        QTest::newRow("geometric colour") << 1 << 0;
        QTest::newRow("no scalar") << 2 << 0;
        QTest::newRow("unknown variable") << 3 << 0;
        QTest::newRow("drawable deleted") << 4 << 0;
        QTest::newRow("unbound") << 5 << 0;
    }
    void WhatIsPainted()
    {
        QFETCH(int, nCase);
        QFETCH(int, nTexts);
        CTestSelectable* p = nullptr;
        CAnnotationColormap* a = Legend(&p);
        CTestDrawable* d = CLegendWorld::Drawable(p);
        CAnnotationColormap qUnbound;
        switch (nCase) {
        case 1: d->SetGeometricColor(true); break;
        case 2: d->SetScalarVariableId(-1); break;
        case 3: d->SetScalarVariableId(9999); break;
        case 4: {
            // The legend outlives its drawable (a copy the dialog keeps).
            CAnnotationColormap* pCopy = new CAnnotationColormap(*a);
            delete p;
            // No event loop runs inside a test, so deletions that were only posted are carried out
            // here, before the copy is painted.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            a = pCopy;
            break;
        }
        case 5: a = &qUnbound; break;
        }
        const QVector<CRecordingEngine::SItem> qItems = Paint(*a);
        int n = 0;
        for (const auto& s : qItems)
            n += s.m_eKind == CRecordingEngine::Text;
        QCOMPARE(n, nTexts);
        // A legend with nothing to show must not leave a background or an empty bar behind either.
        if (nTexts == 0)
            QVERIFY(qItems.isEmpty());
        if (nCase >= 4) {
            // Not hit either, and not editable.
            a->m_bVisible = true;
            QVERIFY(!a->IsHit(a->GetPosition()));
            QVERIFY(!a->Edit(nullptr));
        }
        // Only the copy was allocated here. In the other cases the legend is owned by its drawable
        // or lives on the stack.
        if (nCase == 4)
            delete a;
    }

    void BackgroundAndFrame_data()
    {
        QTest::addColumn<bool>("bFill");
        QTest::addColumn<bool>("bOutline");
        QTest::addColumn<bool>("bHighlighted");
        QTest::addColumn<int>("nRects");
        QTest::addColumn<int>("nEdges");
        QTest::addColumn<QColor>("qEdgeColor");
        QTest::newRow("none") << false << false << false << 0 << 0 << QColor();
        QTest::newRow("solid") << true << false << false << 1 << 0 << QColor();
        QTest::newRow("outline") << false << true << false << 0 << 4 << QColor(0, 128, 0);
        // A solid background takes precedence over the outline, so no edges are expected although
        // both are switched on.
        QTest::newRow("solid and outline") << true << true << false << 1 << 0 << QColor();
        // Highlighting draws its four edges even round a solid background, in the selection colour
        // and not the brush colour.
        QTest::newRow("highlighted solid") << true << false << true << 1 << 4 << QColor(255, 0, 255);
    }
    void BackgroundAndFrame()
    {
        QFETCH(bool, bFill);
        QFETCH(bool, bOutline);
        QFETCH(bool, bHighlighted);
        QFETCH(int, nRects);
        QFETCH(int, nEdges);
        QFETCH(QColor, qEdgeColor);
        // Chosen to differ from the green background, so that the edge colour tells a highlight
        // from an outline.
        CPreferences::Instance().m_qSelectColor = QColor(255, 0, 255);
        CAnnotationColormap* a = Legend();
        a->m_bFillBackground = bFill;
        a->m_bOutlineBackground = bOutline;
        a->m_bHighlighted = bHighlighted;
        a->m_qBackground = QBrush(QColor(0, 128, 0));
        a->UpdateLayout();
        int nRectCount = 0, nEdgeCount = 0;
        // The bar and the texts are recorded as other kinds of item, as the row "none" shows by
        // expecting neither a rectangle nor a line.
        for (const auto& s : Paint(*a)) {
            if (s.m_eKind == CRecordingEngine::Rect) {
                ++nRectCount;
                QCOMPARE(s.m_qRect.toRect(), a->GetFrameRect());
                QCOMPARE(s.m_qBrush.color(), QColor(0, 128, 0));
            } else if (s.m_eKind == CRecordingEngine::Line) {
                ++nEdgeCount;
                QCOMPARE(s.m_qPen.color(), qEdgeColor);
            }
        }
        QCOMPARE(nRectCount, nRects);
        QCOMPARE(nEdgeCount, nEdges);
    }

    void ScaledPainting()
    {
        CAnnotationColormap* a = Legend();
        // The filled background puts the frame first and the bar second in the recording, which
        // the index checks below rely on.
        a->m_bFillBackground = true;
        a->UpdateLayout();
        const QRect qFrame = a->GetFrameRect(), qBar = a->GetBarRect();
        const QVector<CRecordingEngine::SItem> qOne = Paint(*a);
        // Changed only after the layout and the first painting, so both recordings come from the
        // same layout. The reset in cleanup restores it.
        SetRenderScale(2.0);
        const QVector<CRecordingEngine::SItem> qTwo = Paint(*a);
        QCOMPARE(qTwo.size(), qOne.size());
        for (int i = 0; i < qOne.size(); ++i) {
            const auto &s1 = qOne[i], &s2 = qTwo[i];
            if (s1.m_eKind == CRecordingEngine::Text) {
                QCOMPARE(s2.m_qFont.pointSizeF(), 2 * s1.m_qFont.pointSizeF());
                QCOMPARE(s2.m_qPen.widthF(), 2 * s1.m_qPen.widthF());
            }
        }
        // Corners double; the layout in window pixels stays.
        QCOMPARE(qTwo[0].m_qRect.toRect(), QRect(2 * qFrame.topLeft(), 2 * qFrame.bottomRight()));
        // The corners are scaled, not the size, and QRect's right edge is inclusive. A bar 40 wide
        // therefore becomes 2 * 39 + 1 = 79 wide, not 80.
        QCOMPARE(qTwo[1].m_qRect.toRect(),
                 QRect(2 * qBar.left(), 2 * qBar.top(), 2 * qBar.right() - 2 * qBar.left() + 1,
                       2 * qBar.bottom() - 2 * qBar.top() + 1));
        QCOMPARE(a->GetFrameRect(), qFrame);
    }

    void EditSelectsAndOpensTheLegendPage()
    {
        CScriptedPrompt qPrompt;
        CTestSelectable* p = nullptr;
        CAnnotationColormap* a = Legend(&p);
        CTestSelectable* q = m_pWorld->Add(1, m_nMach);
        // Selected beforehand, so that the check below shows editing to clear the other selection
        // and not merely to add to it.
        q->SetSelected(true);
        int nTab = -1;
        auto Runner = [&nTab](int nResult) {
            // The result is captured by value because it is a parameter that is gone when the
            // dialog opens. The tab index is captured by reference so that the test can read it
            // afterwards.
            return [&nTab, nResult](QDialog& qDialog) {
                nTab = qDialog.findChild<QTabWidget*>("m_pTabWidget")->currentIndex();
                return nResult;
            };
        };
        // One runner for each of the three Edit calls that open a dialog, used up in that order.
        qPrompt.m_qDialogRunners << Runner(QDialog::Accepted) << Runner(QDialog::Rejected) << Runner(QDialog::Accepted);
        // A drawable's legend selects its own selectable alone.
        QVERIFY(a->Edit(nullptr));
        QCOMPARE(nTab, 1);
        QVERIFY(p->IsSelected() && !q->IsSelected());
        QCOMPARE(qPrompt.m_qMessages.last(), QString("R:CColormapDialog:Colormap"));
        // Edit passes on how the dialog ended, so rejecting it gives false.
        QVERIFY(!a->Edit(nullptr));
        // The view legend selects every displayed selectable.
        p->SetSelected(false);
        CAnnotationColormap* pView = m_pWorld->m_pSimulation->GetAnnotationColormap(LegendViewId, true);
        QCOMPARE(pView->GetPosition(), QPoint(200, 50));
        QVERIFY(!pView->m_bVisible);
        // The view legend is bound to q's drawable, yet both selectables must end up selected.
        // That is the difference from a drawable's own legend.
        pView->SetDrawableId(CLegendWorld::Drawable(q)->GetId());
        QVERIFY(pView->Edit(nullptr));
        QVERIFY(p->IsSelected() && q->IsSelected());
    }
};

int main(int argc, char** argv)
{
    // Has to happen before the application object exists, since Qt picks its platform plugin while
    // constructing it. A value already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Fonts, font metrics and the dialog need a full QApplication. It is declared before the test
    // object so that it is destroyed after it.
    QApplication qApplication(argc, argv);
    TestAnnotation qTest;
    return QTest::qExec(&qTest, argc, argv);
}

#include "tst_annotation.moc"

#include "core/streambytes.h"

#include <QDataStream>
#include <QtTest>

#include <cmath>
#include <limits>

// The writer's bytes are judged against what a data stream writes for the
// same values, in the order written.
class TestStreamBytes : public QObject
{
    Q_OBJECT

private slots:
    void writesAsTheStreamDoes()
    {
        const double dNaN = std::numeric_limits<double>::quiet_NaN();
        const double dInf = std::numeric_limits<double>::infinity();
        const QVector<double> qDoubles{0.0, -0.0, 1.0 / 3.0, -1e300, 5e-324, dNaN, dInf, -dInf};
        const QVector<qint64> qInts{0, -1, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()};
        const QStringList qStrings{QString(), QString(""), QStringLiteral("Kmin"), QString::fromUtf8("zone \xf0\x9f\x8c\x80 \xc3\xa9")};
        const QVector<QByteArray> qArrays{QByteArray(), QByteArray(""), QByteArray("\0\1\2", 3)};
        QColor qHsl = QColor::fromHsl(359, 10, 20, 30);
        const QVector<QColor> qColors{QColor(), QColor(Qt::gray), QColor(1, 2, 3, 4), QColor::fromHsv(200, 10, 20),
                                      qHsl, QColor::fromCmyk(1, 2, 3, 4, 5), QColor::fromRgbF(0.1, 0.2, 0.3, 0.4),
                                      QColor(Qt::green), QColor(Qt::gray)};
        const IVector3D nTriple(1, -2, std::numeric_limits<qint64>::max());
        const DVector3D dTriple(0.5, dNaN, -dInf);

        QByteArray qExpected;
        {
            QDataStream s(&qExpected, QIODevice::WriteOnly);
            s << true << false << quint32(0xfffffffeu) << qint32(-5);
            for (double d : qDoubles)
                s << d;
            for (qint64 n : qInts)
                s << n;
            s << qStrings;
            for (const QByteArray& q : qArrays)
                s << q;
            // A colour written again after others comes out the same.
            for (const QColor& c : qColors)
                s << c;
            s << nTriple << dTriple << QVector<bool>{true, false, true} << QVector<qint64>{} << qDoubles;
        }
        const QByteArray qWritten = CStreamBytes::Write([&](CStreamBytes& w) {
            w.Put(true);
            w.Put(false);
            w.Put(quint32(0xfffffffeu));
            w.Put(qint32(-5));
            for (double d : qDoubles)
                w.Put(d);
            for (qint64 n : qInts)
                w.Put(n);
            w.PutList(qStrings);
            for (const QByteArray& q : qArrays)
                w.Put(q);
            for (const QColor& c : qColors)
                w.Put(c);
            w.Put(nTriple);
            w.Put(dTriple);
            w.PutList(QVector<bool>{true, false, true});
            w.PutList(QVector<qint64>{});
            w.PutList(qDoubles);
        });
        QCOMPARE(qWritten.size(), qExpected.size());
        QCOMPARE(qWritten.toHex(), qExpected.toHex());
        // Nothing written is an empty array, not a null one.
        const QByteArray qNothing = CStreamBytes::Write([](CStreamBytes&) {});
        QVERIFY(!qNothing.isNull());
        QVERIFY(qNothing.isEmpty());
    }

    // An array written in stretches is the array a stream writes, with the
    // caller's work run before each stretch of the writing pass (none for a
    // null or empty array, nor while the bytes are counted).
    void writesLargeArraysInStretches()
    {
        QByteArray qLarge(20 << 20, Qt::Uninitialized);
        for (int i = 0; i < qLarge.size(); ++i)
            qLarge[i] = char(i ^ (i >> 11));
        for (const QByteArray& q : {qLarge, QByteArray(), QByteArray(""), QByteArray("abc")}) {
            QByteArray qExpected;
            {
                QDataStream s(&qExpected, QIODevice::WriteOnly);
                s << qint32(7) << q << qint32(8);
            }
            int nBetween = 0;
            const QByteArray qWritten = CStreamBytes::Write([&](CStreamBytes& w) {
                w.Put(qint32(7));
                w.PutInStretches(q, [&nBetween] { ++nBetween; });
                w.Put(qint32(8));
            });
            QVERIFY(qWritten == qExpected);
            QCOMPARE(nBetween, q.size() > (8 << 20) ? 3 : (q.isEmpty() ? 0 : 1));
        }
    }

    // Parts nested in place give the bytes of parts written into arrays of
    // their own and streamed as arrays, at any depth and empty too.
    void nestsPartsInPlace()
    {
        // (An empty part is an empty array, not the null one.)
        const QByteArray qEmpty("");
        QByteArray qInner, qOuter, qExpected;
        {
            QDataStream s(&qInner, QIODevice::WriteOnly);
            s << QString("inner") << qint64(-3);
        }
        {
            QDataStream s(&qOuter, QIODevice::WriteOnly);
            s << qint32(1) << qInner << qEmpty << QString("after");
        }
        {
            QDataStream s(&qExpected, QIODevice::WriteOnly);
            s << qOuter << qint32(9);
        }
        const auto fnInner = [](CStreamBytes& w) {
            w.Put(QString("inner"));
            w.Put(qint64(-3));
        };
        const QByteArray qWritten = CStreamBytes::Write([&](CStreamBytes& w) {
            w.PutNested([&](CStreamBytes& o) {
                o.Put(qint32(1));
                o.PutNested(fnInner);
                o.PutNested([](CStreamBytes&) {});
                o.Put(QString("after"));
            });
            w.Put(qint32(9));
        });
        QCOMPARE(qWritten.toHex(), qExpected.toHex());
    }

    // The reader takes back what a data stream wrote, and fails, at every
    // cut, on a record cut short or on a colour of no known kind.
    void readsWhatTheStreamWrote()
    {
        QColor qHsv = QColor::fromHsv(200, 10, 20, 30);
        QByteArray qBytes;
        {
            QDataStream s(&qBytes, QIODevice::WriteOnly);
            s << true << qint64(-7) << quint32(9) << -0.25 << QByteArray() << QByteArray("") << QByteArray("abc")
              << QColor(1, 2, 3) << qHsv << QColor() << QColor(1, 2, 3);
        }
        const auto fnRead = [](const QByteArray& q, bool& bOk) {
            CStreamBytesReader r(q);
            bool b = false;
            qint64 n = 0;
            quint32 u = 0;
            double d = 0.0;
            QByteArray qNull("x"), qEmpty, qAbc;
            QColor c1, c2, c3, c4;
            r.Get(b);
            r.Get(n);
            r.Get(u);
            r.Get(d);
            r.Get(qNull);
            r.Get(qEmpty);
            r.Get(qAbc);
            r.Get(c1);
            r.Get(c2);
            r.Get(c3);
            r.Get(c4);
            bOk = r.Ok();
            return b && n == -7 && u == 9 && d == -0.25 && qNull.isNull() && !qEmpty.isNull() && qEmpty.isEmpty() &&
                   qAbc == "abc" && c1 == QColor(1, 2, 3) && c2 == QColor::fromHsv(200, 10, 20, 30) && !c3.isValid() &&
                   c4 == QColor(1, 2, 3);
        };
        bool bOk = false;
        QVERIFY(fnRead(qBytes, bOk));
        QVERIFY(bOk);
        for (int n = 0; n < qBytes.size(); ++n) {
            fnRead(qBytes.left(n), bOk);
            QVERIFY2(!bOk, qPrintable(QString::number(n)));
        }
        // A byte array longer than what is left, and a colour kind past the last.
        QByteArray qLong;
        QDataStream(&qLong, QIODevice::WriteOnly) << quint32(1000) << qint64(1);
        CStreamBytesReader r(qLong);
        QByteArray q;
        r.Get(q);
        QVERIFY(!r.Ok());
        const QByteArray qUnknownKind = QByteArray(1, char(QColor::ExtendedRgb + 1)) + QByteArray(10, '\0');
        CStreamBytesReader rColour(qUnknownKind);
        QColor c;
        rColour.Get(c);
        QVERIFY(!rColour.Ok());
    }
};

QTEST_MAIN(TestStreamBytes)
#include "tst_streambytes.moc"

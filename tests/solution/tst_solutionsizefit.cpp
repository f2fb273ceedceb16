// Why a PLOT3D Q file does not read, against what its header asks: a file
// shorter than its header's layout is "too short" (however short), a longer
// one "too long", and an empty one is told as empty. The files are written
// as a Fortran program writes them (framed records, native order).
#include "solution/solutionio.h"
#include "solution/solutionmanager.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

namespace {

void Record(QByteArray& q, const QByteArray& qBody)
{
    const qint32 n = qint32(qBody.size());
    q.append(reinterpret_cast<const char*>(&n), 4).append(qBody).append(reinterpret_cast<const char*>(&n), 4);
}

// One block of ni x nj x nk nodes: dimensions, the four reference values,
// then the five quantities, each a framed record; 8-byte reals.
QByteArray QFile3D(qint32 ni, qint32 nj, qint32 nk, bool bMultiBlock)
{
    QByteArray q;
    if (bMultiBlock) {
        const qint32 nBlocks = 1;
        Record(q, QByteArray(reinterpret_cast<const char*>(&nBlocks), 4));
    }
    const qint32 nDims[3] = {ni, nj, nk};
    Record(q, QByteArray(reinterpret_cast<const char*>(nDims), 12));
    const double dRef[4] = {0.5, 0.0, 1e6, 0.0};
    Record(q, QByteArray(reinterpret_cast<const char*>(dRef), 32));
    QByteArray qValues;
    for (qint64 n = 0; n < qint64(ni) * nj * nk * 5; ++n) {
        const double d = 1.0 + 0.001 * double(n);
        qValues.append(reinterpret_cast<const char*>(&d), 8);
    }
    Record(q, qValues);
    return q;
}

} // namespace

class TestSolutionSizeFit : public QObject
{
    Q_OBJECT
    QTemporaryDir m_qDir;

private slots:
    void reasonFollowsTheHeader_data()
    {
        QTest::addColumn<QByteArray>("qBytes");
        QTest::addColumn<int>("nFit");
        const QByteArray qBox = QFile3D(4, 4, 4, false);      // 2,628 bytes
        const QByteArray qMulti = QFile3D(4, 4, 4, true);     // 2,640 bytes
        const QByteArray qSmall = QFile3D(4, 3, 2, false);    // 1,028 bytes
        QTest::newRow("whole") << qBox << int(SolutionSizeFits_e);
        for (int n : {2600, 1500, 700, 300, 120, 60})
            QTest::newRow(qPrintable(QString("cut to %1 bytes").arg(n))) << qBox.left(n) << int(SolutionTooShort_e);
        for (int n : {2000, 700, 100})
            QTest::newRow(qPrintable(QString("multi-block cut to %1 bytes").arg(n)))
                << qMulti.left(n) << int(SolutionTooShort_e);
        QTest::newRow("small cut to 700 bytes") << qSmall.left(700) << int(SolutionTooShort_e);
        QTest::newRow("grown by 8 bytes") << qBox + QByteArray(8, '\0') << int(SolutionTooLong_e);
        QTest::newRow("grown twice over") << qBox + qBox << int(SolutionTooLong_e);
        QTest::newRow("empty") << QByteArray() << int(SolutionEmpty_e);
    }
    void reasonFollowsTheHeader()
    {
        QFETCH(QByteArray, qBytes);
        QFETCH(int, nFit);
        const QString sFile = m_qDir.filePath(QString("%1.q").arg(QTest::currentDataTag()).replace(' ', '-'));
        QFile qFile(sFile);
        QVERIFY(qFile.open(QIODevice::WriteOnly) && qFile.write(qBytes) == qBytes.size());
        qFile.close();
        QCOMPARE(int(SolutionSizeAgainstHeader(sFile, true)), nFit);
    }
};

QTEST_GUILESS_MAIN(TestSolutionSizeFit)
#include "tst_solutionsizefit.moc"

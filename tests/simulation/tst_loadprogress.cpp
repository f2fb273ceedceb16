// The progress scope of a long reading: its stretched copy of large arrays.

#include "simulation/loadprogress.h"
#include "support/scriptedprompt.h"

#include <QScopeGuard>
#include <QtTest>

class TestLoadProgress : public QObject
{
    Q_OBJECT
private slots:
    // A copy of many stretches gives the bytes a plain copy gives, taking
    // the scope's rounds between its stretches (its bar where it was asked
    // to stand); small ones, and those of another simulation, are plain
    // copies without rounds.
    void copiesInStretchesWithRounds()
    {
        CScriptedPrompt qPrompt;
        const int nIntervalBefore = CLoadProgress::SetInterval(0);
        const auto qInterval = qScopeGuard([&] { CLoadProgress::SetInterval(nIntervalBefore); });
        QByteArray qSource(20 << 20, Qt::Uninitialized);
        for (int i = 0; i < qSource.size(); ++i)
            qSource[i] = char((quint32(i) * 131u) ^ (quint32(i) >> 13));
        CLoadProgress qScope(7, "Undo", "Undoing");
        for (const QByteArray& q : {qSource, qSource.left(1000), QByteArray("")}) {
            qPrompt.m_qProgress.clear();
            const QByteArray qCopy = CLoadProgress::CopyBytes(7, 0.5, q.constData(), q.size());
            QCOMPARE(qCopy, QByteArray(q.constData(), q.size()));
            QCOMPARE(qCopy.isNull(), QByteArray(q.constData(), q.size()).isNull());
            QVERIFY(qCopy.constData() != q.constData() || q.isEmpty());
            const QStringList qSteps = qPrompt.m_qProgress.filter("Undoing");
            if (q.size() > (8 << 20)) {
                QCOMPARE(qSteps.size(), 3);
                QVERIFY2(qSteps.last().endsWith("500/1000"), qPrintable(qSteps.join('\n')));
            } else {
                QVERIFY(qSteps.isEmpty());
            }
        }
        qPrompt.m_qProgress.clear();
        QCOMPARE(CLoadProgress::CopyBytes(8, 0.5, qSource.constData(), qSource.size()), qSource);
        QVERIFY(qPrompt.m_qProgress.isEmpty());
    }
};

QTEST_MAIN(TestLoadProgress)
#include "tst_loadprogress.moc"

// The one message per file that lists the display-state entries its read
// left out: each scope reports its own notes once, with repeats counted and a
// long list cut; a scope that ends without reporting (a read that failed and
// said so) and notes outside any scope show nothing.
#include "core/droppedentries.h"
#include "support/scriptedprompt.h"

#include <QtTest>

class TestDroppedEntries : public QObject
{
    Q_OBJECT

private slots:
    void oneMessagePerFile()
    {
        CScriptedPrompt qPrompt;
        DroppedEntries::Note("outside");
        {
            CDroppedEntriesScope qOuter("Open Simulation", "/data/case.orvik");
            DroppedEntries::Note("legend record");
            {
                CDroppedEntriesScope qInner("Display File", "/data/case.disp");
                DroppedEntries::Note("contour count 0");
                DroppedEntries::Note("contour count 0");
                qInner.Report();
            }
            DroppedEntries::Note("legend record");
            QCOMPARE(qOuter.Entries(), QStringList{"legend record"});
            qOuter.Report();
            qOuter.Report();
        }
        QCOMPARE(qPrompt.m_qMessages,
                 (QStringList{"W:Display File:Parts of the display state of /data/case.disp are damaged and were "
                              "left out; the rest was applied:\ncontour count 0 (2 times)",
                              "W:Open Simulation:Parts of the display state of /data/case.orvik are damaged and were "
                              "left out; the rest was applied:\nlegend record (2 times)"}));

        // Ended without Report, or with nothing noted: no message.
        qPrompt.m_qMessages.clear();
        {
            CDroppedEntriesScope qFailed("Open Simulation", "/data/bad.orvik");
            DroppedEntries::Note("drawable record");
        }
        {
            CDroppedEntriesScope qClean("Open Simulation", "/data/good.orvik");
            qClean.Report();
        }
        QVERIFY(qPrompt.m_qMessages.isEmpty());
    }

    // Thousands of bad records give a message of a dozen lines.
    void longListsAreCut()
    {
        CScriptedPrompt qPrompt;
        CDroppedEntriesScope qScope("Open Simulation", "f");
        for (int i = 0; i < 5000; ++i)
            DroppedEntries::Note(QString("entry %1").arg(i));
        qScope.Report();
        QCOMPARE(qPrompt.m_qMessages.size(), 1);
        const QStringList qLines = qPrompt.m_qMessages[0].split('\n');
        QCOMPARE(qLines.size(), 1 + 12 + 1);
        QCOMPARE(qLines.last(), QString("and 4988 more"));
    }
};

QTEST_GUILESS_MAIN(TestDroppedEntries)
#include "tst_droppedentries.moc"

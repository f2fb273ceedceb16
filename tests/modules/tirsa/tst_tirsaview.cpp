// The selection operations of a Tirsa simulation over two blocks with their
// BC faces: the predicates, Modify, deleting, the creators and the set-up of
// the views for results.
#include "docks/listdialog.h"
#include "modules/tirsa/tirsasimulation.h"
#include "support/scriptedprompt.h"
#include "support/unsviewworld.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace UnsViewWorld;

class TestTirsaView : public QObject
{
    Q_OBJECT

    CTirsaSimulation* m_pSimulation = nullptr;
    QJsonObject m_qCamera;

    // The selectables a row of a table names: "b0", "b1" blocks, "bc" the
    // wall of block 0, "cs" a coordinate surface, "sl" a streamline.
    QList<ISelectable*> Named(const QString& sNames)
    {
        QList<ISelectable*> q;
        for (const QString& s : sNames.split(',', Qt::SkipEmptyParts)) {
            if (s == "b0" || s == "b1")
                q << BlockSelectable(m_pSimulation, s == "b0" ? 0 : 1);
            else if (s == "bc")
                q << BCSelectable(m_pSimulation, 0, 1);
            else if (s == "cs")
                q << Find<ISelectable>(m_pSimulation, m_pSimulation->CreateCoordinateSurface(ViewA, false));
            else if (s == "sl")
                q << Find<ISelectable>(m_pSimulation, m_pSimulation->CreateStreamline(ViewA, false));
        }
        return q;
    }

private slots:
    void initTestCase()
    {
        qRegisterMetaType<QVector<ISelectable*>>();
        InstallViews(&m_qCamera);
    }
    void cleanupTestCase() { CDisplayStateFile::SetViewHooks(SDisplayViewHooks()); }

    void init() { m_pSimulation = NewScene<CTirsaSimulation>(); }

    void cleanup()
    {
        CListDialog::SetRunHook(CListDialog::RunHook());
        CSimulationManager::Instance()->DiscardSimulation(m_pSimulation->GetId());
        FlushDeletes();
    }

    void selectionQueries_data()
    {
        QTest::addColumn<QString>("sSelection");
        QTest::addColumn<bool>("bCompatible");
        QTest::addColumn<bool>("bSameKind");
        QTest::addColumn<bool>("bSurface");
        QTest::addColumn<bool>("bBlock");
        QTest::newRow("nothing") << "" << false << false << false << false;
        QTest::newRow("one block") << "b0" << true << true << false << true;
        QTest::newRow("two blocks") << "b0,b1" << false << true << false << true;
        QTest::newRow("block and BC") << "b0,bc" << false << false << false << true;
        QTest::newRow("BC alone") << "bc" << true << true << false << false;
        QTest::newRow("block and surface") << "b0,cs" << false << false << true << true;
        QTest::newRow("streamline alone") << "sl" << true << true << false << false;
    }

    // The four predicates, and Modify opens the editor only for exactly one.
    void selectionQueries()
    {
        QFETCH(QString, sSelection);
        QFETCH(bool, bCompatible);
        QFETCH(bool, bSameKind);
        QFETCH(bool, bSurface);
        QFETCH(bool, bBlock);
        const QList<ISelectable*> qSelection = Named(sSelection);
        Selectables()->SetSelection(ViewA, m_pSimulation->GetId(), qSelection);
        QCOMPARE(m_pSimulation->IsSelectionCompatible(ViewA), bCompatible);
        QCOMPARE(m_pSimulation->IsSelectionSameKind(ViewA), bSameKind);
        QCOMPARE(m_pSimulation->IsSurfaceSelection(ViewA), bSurface);
        QCOMPARE(m_pSimulation->IsBlockSelection(ViewA), bBlock);
        QCOMPARE(m_pSimulation->GetSelectedBlockSelectables(ViewA).size(),
                 int(sSelection.count('b') - sSelection.count("bc")));

        QSignalSpy qSpy(Selectables(),
                        QOverload<QVector<ISelectable*>>::of(&CSelectableManager::SignalSelectableDoubleClicked));
        m_pSimulation->UpdateSelection(ViewA);
        QCOMPARE(qSpy.size(), bCompatible ? 1 : 0);
        if (bCompatible)
            QCOMPARE(qSpy.first().first().value<QVector<ISelectable*>>(), qSelection.toVector());
    }

    void deleteSelection_data()
    {
        QTest::addColumn<QString>("sSelection");
        QTest::addColumn<bool>("bYes");
        QTest::addColumn<QStringList>("qMessages");
        QTest::addColumn<int>("nBlocksLeft");
        QTest::addColumn<int>("nSurfacesLeft");
        QTest::addColumn<int>("nStreamlinesLeft");
        const QString sQuestion =
            "Q:Delete Items:Would you like to delete the selected items from the simulation? [1 items selected]";
        QTest::newRow("block and surface, yes") << "b0,cs" << true << QStringList{sQuestion} << 1 << 1 << 0;
        QTest::newRow("block and surface, no") << "b0,cs" << false << QStringList{sQuestion} << 2 << 1 << 0;
        QTest::newRow("surface and streamline") << "cs,sl" << false << QStringList() << 2 << 0 << 0;
        QTest::newRow("nothing") << "" << true << QStringList() << 2 << 0 << 0;
    }

    // Blocks go only after the question, with their items; other selectables
    // go unasked.
    void deleteSelection()
    {
        QFETCH(QString, sSelection);
        QFETCH(bool, bYes);
        QFETCH(QStringList, qMessages);
        QFETCH(int, nBlocksLeft);
        QFETCH(int, nSurfacesLeft);
        QFETCH(int, nStreamlinesLeft);
        CScriptedPrompt qPrompt;
        qPrompt.m_bAnswerYes = bYes;
        Selectables()->SetSelection(ViewA, m_pSimulation->GetId(), Named(sSelection));
        m_pSimulation->DeleteSelectedItems(-1);
        FlushDeletes();
        QCOMPARE(qPrompt.m_qMessages, qMessages);
        QCOMPARE(m_pSimulation->GetItems(0).size(), nBlocksLeft);
        QCOMPARE(OfMask(m_pSimulation, 1).size(), nBlocksLeft);
        QCOMPARE(OfMask(m_pSimulation, 4).size(), nSurfacesLeft);
        QCOMPARE(OfMask(m_pSimulation, 64).size(), nStreamlinesLeft);
        if (nBlocksLeft == 1)
            QCOMPARE(Block(m_pSimulation, 0)->GetText(0), QString("tail"));
    }

    // A surface made from the action with nothing selected cuts every block,
    // with one block selected only that one; an extreme point gets every
    // block from the action and none when made for a reader.
    void creators()
    {
        const qint64 nId = m_pSimulation->GetId();
        const QVector<qint64> qBlocks{BlockSelectable(m_pSimulation, 0)->GetId(),
                                      BlockSelectable(m_pSimulation, 1)->GetId()};
        auto* pAll = Find<CCoordinateSurfaceSelectable>(m_pSimulation, m_pSimulation->CreateCoordinateSurface(ViewA, true));
        QCOMPARE(pAll->GetPlaneIntersector()->GetItems(), qBlocks);
        QCOMPARE(Selectables()->GetSelectedSelectables(ViewA, nId, -1), QList<ISelectable*>{pAll});

        Selectables()->SetSelection(ViewA, nId, {BlockSelectable(m_pSimulation, 1)});
        auto* pOne = Find<CCoordinateSurfaceSelectable>(m_pSimulation, m_pSimulation->CreateCoordinateSurface(ViewA, true));
        QCOMPARE(pOne->GetPlaneIntersector()->GetItems(), QVector<qint64>{qBlocks[1]});

        Selectables()->DeselectAll(ViewA, nId);
        auto* pBare = Find<CExtremePointSelectable>(m_pSimulation, m_pSimulation->CreateExtremePoint(ViewA, false));
        QVERIFY(pBare->GetSubjects().isEmpty());
        Selectables()->DeselectAll(ViewA, nId);
        auto* pEvery = Find<CExtremePointSelectable>(m_pSimulation, m_pSimulation->CreateExtremePoint(ViewA, true));
        QCOMPARE(pEvery->GetSubjects(), qBlocks);

        auto* pIso = Find<CISOSurfaceSelectable>(m_pSimulation, m_pSimulation->CreateISOSurface(ViewA, true));
        QCOMPARE(pIso->GetSubjectItemIds(), m_pSimulation->GetItemIds(0));
        QVERIFY(Find<CStreamlineSelectable>(m_pSimulation, m_pSimulation->CreateStreamline(ViewA, true)));
        QCOMPARE(OfMask(m_pSimulation, 64).size(), 1);
    }

    void analysisViews_data()
    {
        QTest::addColumn<bool>("bReset");
        QTest::newRow("reset") << true;
        QTest::newRow("keep") << false;
    }

    // Walls shown (shaded, wireframe for a 2-D block), other BCs, blocks and
    // streamlines hidden, derived surfaces hidden only with the reset; the
    // display files are offered only with the reset and ".disp" files.
    void analysisViews()
    {
        QFETCH(bool, bReset);
        QTemporaryDir qDir;
        m_pSimulation->SetString("Directory", qDir.path(), QString());
        Block(m_pSimulation, 1)->SetBool("Is2D", true, false);
        Named("cs,sl");
        m_pSimulation->CreateISOSurface(ViewA, false);
        m_pSimulation->CreateExtremePoint(ViewA, false);
        int nOffered = 0;
        CListDialog::SetRunHook([&nOffered](CListDialog&) {
            ++nOffered;
            return int(QDialog::Rejected);
        });
        QMap<qint64, bool> qBefore;
        for (qint64 nMask : {4, 8, 16})
            qBefore[nMask] = OfMask(m_pSimulation, nMask).first()->IsVisible(false);
        QVERIFY(m_pSimulation->SetUpAnalysisViews(false, bReset));
        QCOMPARE(nOffered, 0);
        // Blocks and streamlines: their own drawables hidden (a block's
        // drawable list also holds its faces').
        for (ISelectable* p : OfMask(m_pSimulation, 1) + OfMask(m_pSimulation, 64))
            for (IDrawable* pDrawable : dynamic_cast<CSelectable*>(p)->GetOwnDrawables())
                QVERIFY2(!pDrawable->IsVisible(), qPrintable(QString::number(p->GetMask())));
        for (qint64 nMask : {4, 8, 16})
            QVERIFY2(OfMask(m_pSimulation, nMask).first()->IsVisible(false) == (!bReset && qBefore[nMask]),
                     qPrintable(QString::number(nMask)));
        for (int b = 0; b < 2; ++b) {
            QVERIFY(BCSelectable(m_pSimulation, b, 1)->IsVisible(false));
            QVERIFY(!BCSelectable(m_pSimulation, b, 2)->IsVisible(false));
            QCOMPARE(BCSelectable(m_pSimulation, b, 1)->GetDisplayType(), b == 0 ? 2 : 1);
        }
        QVERIFY(WriteAll(qDir.filePath("2026-01-01~00:00:00~analyze.disp"), "{}"));
        QVERIFY(m_pSimulation->SetUpAnalysisViews(false, bReset));
        QCOMPARE(nOffered, bReset ? 1 : 0);

        // A later BC that is no wall is hidden by the BC display of its index.
        Block(m_pSimulation, 0)->SetBCType(1, 2);
        BCSelectable(m_pSimulation, 0, 1)->SetVisible(true, false);
        m_pSimulation->InitBCDisplay({1}, Block(m_pSimulation, 0)->GetId());
        QVERIFY(!BCSelectable(m_pSimulation, 0, 1)->IsVisible(false));
    }
};

QTEST_MAIN(TestTirsaView)
#include "tst_tirsaview.moc"

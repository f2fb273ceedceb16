// The formation item: its block in the input file (golden lines, the
// inside/outside vertex line, unset values, 10 significant digits, children
// in id order and nested formations written once), stage ids, linked data,
// and the factory.
#include "modules/kovra/zones/body.h"
#include "modules/kovra/phantoms/formation.h"
#include "modules/kovra/simulation/kovrahelptexts.h"
#include "modules/kovra/module/kovramodule.h"
#include "modules/kovra/zones/vertex.h"
#include "simulation/simulationmanager.h"
#include "support/kovratestsimulation.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

namespace {

// 999999 in a component means "not set" here; a vector holding it in all three components is
// passed as the default and expected to leave no line in the block.
const DVector3D s_dFormationTestUnset(999999, 999999, 999999);

// One row for block(): the values put into a new formation F1 and the exact text expected back.
// 999999 stands for an unset number, and qSpans holds one start/end pair per stage, in the order
// the stages are added.
struct SFormationBlockCase
{
    const char* szRow;
    double dArea;
    DVector3D dLength;
    DVector3D dPoint;
    bool bInside;
    QVector<QPair<double, double>> qSpans;
    const char* szExpected;
};

// block_data() and block() read the same static table, so only a row index has to pass through
// QtTest and the struct needs no metatype.
const QVector<SFormationBlockCase>& FormationBlockCases()
{
    // The vertex line stands after "-formation clear" when the point is outside and ahead of the
    // refpoint line when it is inside. Numbers keep 10 significant digits with trailing zeros
    // dropped: 1.234567890123 gives 1.23456789. A first length of 999999 alone suppresses reflen,
    // even with 2 and 3 behind it, while an unset span end is written as the number 999999.
    static const QVector<SFormationBlockCase> s_qCases{
        {"the F1 example", 2.5, s_dFormationTestUnset, DVector3D(0, 0, 1), false, {{0, 10}},
         "-formation new F1\n-formation refarea 2.5\n-formation refpoint F1.vertex\n-dof\n"
         "span start 0 end 10\n-formation clear\n-vertex F1.vertex 0 0 1\n"},
        {"no keys", 999999, s_dFormationTestUnset, s_dFormationTestUnset, false, {},
         "-formation new F1\n-formation clear\n"},
        {"point inside, 10 digits", 1.234567890123, DVector3D(1.5, 2, 3), DVector3D(0.123456789012, 1e-12, -3),
         true, {},
         "-formation new F1\n-formation refarea 1.23456789\n-formation reflen 1.5 2 3\n"
         "-vertex F1.vertex 0.123456789 1e-12 -3\n-formation refpoint F1.vertex\n-formation clear\n"},
        {"no reflen while the first length is unset", 999999, DVector3D(999999, 2, 3), s_dFormationTestUnset, false,
         {}, "-formation new F1\n-formation clear\n"},
        {"unset span ends", 999999, s_dFormationTestUnset, s_dFormationTestUnset, false, {{999999, 5}, {1, 999999}},
         "-formation new F1\n-dof\nspan start 999999 end 5\nspan start 1 end 999999\n-formation clear\n"},
    };
    return s_qCases;
}

} // namespace

class TestFormation : public QObject
{
    Q_OBJECT

    CKovraTestSimulation* m_pSimulation = nullptr;
    // The id the manager gives in init(); cleanup() needs it to discard the simulation.
    qint64 m_nSimulation = -1;

    CFormation* NewFormation(const QString& sName)
    {
        const qint64 nId = m_pSimulation->CreateItem(CFormation::ItemKind, 0, false, -1, -1, 0);
        auto* pFormation = dynamic_cast<CFormation*>(m_pSimulation->FindItem(nId, -1));
        pFormation->SetText(0, sName);
        return pFormation;
    }
    // The default for the point is the zero vector, not 999999, so a vertex at the origin is a set
    // vertex and still gets its line: "-vertex A 0 0 0" in children().
    CKovraItem* NewVertex(const QString& sName, const DVector3D& dPoint)
    {
        const qint64 nId = m_pSimulation->CreateItem(8, 0, false, -1, -1, 0);
        auto* pVertex = dynamic_cast<CKovraItem*>(m_pSimulation->FindItem(nId, -1));
        pVertex->SetText(0, sName);
        pVertex->SetDVector3D("1D.XYZ", dPoint, DVector3D(0, 0, 0));
        return pVertex;
    }
    // Each call hands WriteInput a new, empty qWritten list, so a block written by an earlier call
    // cannot change the text of this one. pResult may be null when only the text matters.
    static QString Block(CFormation* pFormation, bool* pResult = nullptr)
    {
        QString sText;
        QTextStream qStream(&sText);
        QVector<qint64> qWritten;
        const bool bResult = pFormation->WriteInput(qStream, qWritten);
        if (pResult)
            *pResult = bResult;
        qStream.flush();
        return sText;
    }

private slots:
    void initTestCase()
    {
        // These loaders take no simulation, so one call before the first test serves all the
        // simulations made in init().
        LoadKovraPostOptions();
        LoadKovraLogOptions();
        LoadMulvComponents();
    }
    void init()
    {
        // QtTest runs init() before each test function and each data row, so item ids, stages and
        // children start afresh every time. The manager works with the simulation from here on,
        // and the tests do not delete it themselves.
        m_pSimulation = new CKovraTestSimulation;
        m_nSimulation = CSimulationManager::Instance()->AddSimulation(m_pSimulation, 1);
    }
    // Runs after a failed test too, since a failing QVERIFY or QCOMPARE just returns from the test
    // function.
    void cleanup() { CSimulationManager::Instance()->DiscardSimulation(m_nSimulation); }

    void factory()
    {
        CFormation* pFormation = NewFormation("F");
        // Type and mask are compared with plain numbers, so renumbering either one fails here. 512
        // is also the mask the dock test puts into a dragged formation row.
        QCOMPARE(pFormation->GetType(), qint64(4));
        QCOMPARE(pFormation->GetSelectableMask(), qint64(512));
        QVERIFY(pFormation->IsContainer());
        QCOMPARE(pFormation->GetDescription(), QString("0 Item(s)"));
        QVERIFY(pFormation->GetStageIds().isEmpty());
    }

    void block_data()
    {
        QTest::addColumn<int>("nCase");
        const QVector<SFormationBlockCase>& qCases = FormationBlockCases();
        for (int i = 0; i < qCases.size(); ++i)
            QTest::newRow(qCases[i].szRow) << i;
    }
    void block()
    {
        QFETCH(int, nCase);
        const SFormationBlockCase& c = FormationBlockCases().at(nCase);
        CFormation* pFormation = NewFormation("F1");
        // All four keys are set in every row, also to their defaults. The "no keys" row thereby
        // shows that storing a default gives the same bare block as a formation without values.
        pFormation->SetDouble("1D.RefArea", c.dArea, 999999);
        pFormation->SetDVector3D("1D.RefLength", c.dLength, s_dFormationTestUnset);
        pFormation->SetDVector3D("1D.RefPoint", c.dPoint, s_dFormationTestUnset);
        pFormation->SetBool("1D.RefPointInside", c.bInside, false);
        for (const auto& qSpan : c.qSpans) {
            // The stage keys are built from the id AddStage returns, so the second pair of the
            // "unset span ends" row goes to Stage.2.SpanMin and Stage.2.SpanMax.
            const qint64 nStage = pFormation->AddStage();
            pFormation->SetDouble(QString("Stage.%1.SpanMin").arg(nStage), qSpan.first, 999999);
            pFormation->SetDouble(QString("Stage.%1.SpanMax").arg(nStage), qSpan.second, 999999);
        }
        bool bResult = false;
        // The whole text is compared, so line order, blanks and line ends count. Block() also
        // fills bResult, which is why it is checked afterwards.
        QCOMPARE(Block(pFormation, &bResult), QString::fromLatin1(c.szExpected));
        QVERIFY(bResult);
    }

    // Children in ascending id order inside the block, each followed by a
    // blank line; a formation inside nests its own block; a missing child
    // fails the result but every line of the block is written.
    void children()
    {
        // The inner formation stands first in the item list.
        CFormation* pInner = NewFormation("Inner");
        CFormation* pOuter = NewFormation("Outer");
        CKovraItem* pB = NewVertex("B", DVector3D(1, 2, 3));
        CKovraItem* pA = NewVertex("A", DVector3D(0, 0, 0));
        // The tree is Outer with Inner and B, and Inner with A. The description counts direct
        // children only, so Outer has 2 items, not 3.
        pInner->AddChild(pA->GetId(), false);
        pOuter->AddChild(pInner->GetId(), false);
        pOuter->AddChild(pB->GetId(), false);
        QCOMPARE(pOuter->GetDescription(), QString("2 Item(s)"));
        // The first blank line closes child A within Inner's block; the one after Inner's clear
        // belongs to Outer, which treats Inner like any other child.
        const QString sExpected = "-formation new Outer\n"
                                  "-formation new Inner\n-vertex A 0 0 0\n\n-formation clear\n\n"
                                  "-vertex B 1 2 3\n\n"
                                  "-formation clear\n";
        QCOMPARE(Block(pOuter), sExpected);

        // Written once in a whole input file: inside its parent, whatever
        // the item order.
        QTemporaryDir qDir;
        // The setting is made on the module, not on this simulation. With it off, the blocks
        // checked below are looked for in the one file case_geometry.
        CKovraModule::SetSplitInputFile(false);
        QVERIFY(m_pSimulation->ExportInputFile(qDir.filePath("case"), 1, {}, true, false));
        QFile qFile(qDir.filePath("case_geometry"));
        QVERIFY(qFile.open(QIODevice::ReadOnly));
        const QString sFile = QString::fromUtf8(qFile.readAll());
        // Inner is both an item of the simulation and a child of Outer, so it could be written
        // twice. The blank at the end of "-vertex A " keeps longer names starting with A out of
        // the count.
        QCOMPARE(sFile.count("-formation new Inner"), 1);
        QCOMPARE(sFile.count("-vertex A "), 1);
        QVERIFY(sFile.indexOf("-formation new Outer") < sFile.indexOf("-formation new Inner"));

        const qint64 nGone = pA->GetId();
        m_pSimulation->RemoveItem(nGone, -1);
        // Writing the list directly makes Inner name an id that no longer exists, whatever
        // RemoveItem has done to the list before.
        pInner->SetIntVector("#ChildIdList", {nGone}, {});
        // Starts as true, so only WriteInput can turn it false.
        bool bResult = true;
        QCOMPARE(Block(pInner, &bResult), QString("-formation new Inner\n-formation clear\n"));
        QVERIFY(!bResult);
    }

    // Stage ids grow from the last one added, not the largest.
    void stageIds()
    {
        CFormation* pFormation = NewFormation("F");
        QCOMPARE(pFormation->AddStage(), qint64(1));
        pFormation->RemoveStage(1);
        // No AddStage here: a stage exists as soon as some key carries its number, even an unknown
        // one such as Junk. The ids are now 1, 2 and 5, so the next one is 6 and the gap at 3 and
        // 4 stays open.
        for (qint64 n : {1, 2, 5})
            pFormation->SetDouble(QString("Stage.%1.Junk").arg(n), 1, 999999);
        // Gives stage 5 a second key, to show that RemoveStage(5) takes all of them: SpanMax then
        // reads as its default.
        pFormation->SetDouble("Stage.5.SpanMax", 3, 999999);
        QCOMPARE(pFormation->AddStage(), qint64(6));
        pFormation->RemoveStage(6);
        pFormation->RemoveStage(5);
        QCOMPARE(pFormation->GetDouble("Stage.5.SpanMax", 999999), 999999.0);
        // Removing an id that does not exist leaves the others alone. With 5 and 6 gone the last
        // id is 2, so AddStage gives 3.
        pFormation->RemoveStage(42);
        QCOMPARE(pFormation->GetStageIds(), QVector<qint64>({1, 2}));
        QCOMPARE(pFormation->AddStage(), qint64(3));
    }

    // Linked formations share area, lengths, point, inside flag and name;
    // not stages or children; another type is refused.
    void linkedData()
    {
        CFormation* pSource = NewFormation("Wing group");
        CFormation* pTarget = NewFormation("Other");
        pSource->SetDouble("1D.RefArea", 12.5, 999999);
        pSource->SetDVector3D("1D.RefLength", DVector3D(1, 2, 3), s_dFormationTestUnset);
        pSource->SetDVector3D("1D.RefPoint", DVector3D(4, 5, 6), s_dFormationTestUnset);
        pSource->SetBool("1D.RefPointInside", true, false);
        pSource->AddStage();
        pSource->AddChild(NewVertex("V", DVector3D(0, 0, 0))->GetId(), false);
        pTarget->SetDouble("1D.RefArea", 3, 999999);
        // The link key follows from the shared values: it differs while they differ and is equal
        // after the copy, although the source still has a stage and a child that the target lacks.
        QVERIFY(pSource->GetLinkKey() != pTarget->GetLinkKey());
        QVERIFY(pTarget->CopyLinkedDataFrom(pSource));
        QCOMPARE(pTarget->GetLinkKey(), pSource->GetLinkKey());
        QCOMPARE(pTarget->GetText(0), QString("Wing group"));
        QCOMPARE(pTarget->GetDVector3D("1D.RefPoint", s_dFormationTestUnset), DVector3D(4, 5, 6));
        QVERIFY(pTarget->GetStageIds().isEmpty());
        QVERIFY(pTarget->GetChildIds(-1, false).isEmpty());

        // Unset values are copied as unset.
        pSource->SetDouble("1D.RefArea", 999999, 999999);
        QVERIFY(pTarget->CopyLinkedDataFrom(pSource));
        // The target held 12.5 from the first copy, so an unset source value has to overwrite it
        // rather than be skipped.
        QCOMPARE(pTarget->GetDouble("1D.RefArea", 999999), 999999.0);

        const qint64 nBody = m_pSimulation->CreateItem(1, 0, false, -1, -1, 0);
        // Taken before both refused copies, so a partial copy from the body or from null would
        // show as a changed key.
        const QByteArray qBefore = pTarget->GetLinkKey();
        QVERIFY(!pTarget->CopyLinkedDataFrom(m_pSimulation->FindItem(nBody, -1)));
        QVERIFY(!pTarget->CopyLinkedDataFrom(nullptr));
        QCOMPARE(pTarget->GetLinkKey(), qBefore);
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// here, after the class.
QTEST_MAIN(TestFormation)
#include "tst_formation.moc"

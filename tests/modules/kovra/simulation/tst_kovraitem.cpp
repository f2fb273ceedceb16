// The Kovra item base: input names, the analyse name, appended id and
// position name, the writing of children into the input file and the
// question whether a zone below an item is cropped.
#include "modules/kovra/simulation/kovraitem.h"
#include "modules/kovra/zones/zone.h"
#include "simulation/simulationmanager.h"
#include "support/kovratestsimulation.h"

#include <QTextStream>
#include <QtTest>

namespace {

// AddSimulation and RemoveSimulationFromViewer must be given the same view, so both take it from
// here.
const qint64 s_nItemView = 1;

// Writes its name and a colon, then its children; or fails when told to.
class CWritingItem : public CKovraItem
{
public:
    explicit CWritingItem(const QString& sName, bool bFail = false) : m_bFail(bFail) { SetText(0, sName); }
    // The failure comes before any output, so a failing child leaves no trace in the text its
    // parent has written so far.
    bool WriteInput(QTextStream& qStream, QVector<qint64>& qWrittenIds) override
    {
        if (m_bFail)
            return false;
        qStream << GetText(0) << ":";
        return CKovraItem::WriteInput(qStream, qWrittenIds);
    }
    bool m_bFail;
};

// A zone cut into a given number of crop pieces.
class CCroppedZone : public CZone
{
public:
    // The three lists are parallel, one entry in each per piece, and must grow together. Their
    // contents are the same for every piece because the tests depend on the count alone.
    explicit CCroppedZone(int nPieces)
    {
        for (int i = 0; i < nPieces; ++i) {
            m_qCropLower << IVector3D(1, 1, 1);
            m_qCropUpper << IVector3D(2, 2, 2);
            m_qCropBoards << -1;
        }
    }
};

} // namespace

class TestKovraItem : public QObject
{
    Q_OBJECT

private:
    CKovraTestSimulation* m_pSimulation = nullptr;
    qint64 m_nSimulation = -1;

private slots:
    // Each test function, and each data row, starts with a new simulation, so the item ids chosen
    // by the tests cannot collide between them.
    void init()
    {
        m_pSimulation = new CKovraTestSimulation;
        m_nSimulation = CSimulationManager::Instance()->AddSimulation(m_pSimulation, s_nItemView);
    }
    void cleanup() { CSimulationManager::Instance()->RemoveSimulationFromViewer(m_nSimulation, s_nItemView); }

    // Parts are joined by underscores, and an empty position or a value of -1 leaves its part out.
    // The crop index counts from 0 but is written from 1, so 0 gives "_Crop1" and 4 gives
    // "_Crop5"; the appended id is written unchanged, so 0 gives "_Id0".
    void inputNames_data()
    {
        QTest::addColumn<QString>("sName");
        QTest::addColumn<QString>("sPosition");
        QTest::addColumn<qint64>("nAppendedId");
        QTest::addColumn<qint64>("nCrop");
        QTest::addColumn<QString>("sInputName");
        QTest::newRow("position, id and crop") << "Wing" << "Left" << qint64(2) << qint64(0) << "Wing_Left_Id2_Crop1";
        QTest::newRow("no position") << "Wing" << "" << qint64(-1) << qint64(-1) << "Wing";
        // The hyphen becomes an underscore while blank and hash are removed: "wing-body #1" turns
        // into "wing_body1".
        QTest::newRow("hyphen and hash") << "wing-body #1" << "" << qint64(-1) << qint64(-1) << "wing_body1";
        QTest::newRow("inner blanks") << "Wing  Tip" << "" << qint64(-1) << qint64(-1) << "WingTip";
        QTest::newRow("appended id 0") << "Wing" << "" << qint64(0) << qint64(-1) << "Wing_Id0";
        QTest::newRow("crop 4") << "Wing" << "" << qint64(-1) << qint64(4) << "Wing_Crop5";
        QTest::newRow("line feed") << "Wing\nTip" << "" << qint64(-1) << qint64(-1) << "WingTip";
        QTest::newRow("line separator") << QString("Wing") + QChar(0x2028) + "Tip" << "" << qint64(-1) << qint64(-1)
                                        << "WingTip";
        QTest::newRow("outer white space") << "\tTail \r" << " Rear" << qint64(-1) << qint64(-1) << "Tail_Rear";
        // A name of which nothing remains is not replaced by a default; the id part still brings
        // its underscore.
        QTest::newRow("nothing left") << "# #" << "" << qint64(3) << qint64(-1) << "_Id3";
    }
    void inputNames()
    {
        QFETCH(QString, sName);
        QFETCH(QString, sPosition);
        QFETCH(qint64, nAppendedId);
        QFETCH(qint64, nCrop);
        QFETCH(QString, sInputName);
        CKovraItem qItem;
        qItem.SetText(0, sName);
        qItem.SetPositionName(sPosition);
        qItem.SetAppendedId(nAppendedId);
        QCOMPARE(qItem.GetInputName(nCrop), sInputName);
    }

    void ownKeys()
    {
        CKovraItem qItem;
        QCOMPARE(qItem.GetText(0), QString("NONAME"));
        QCOMPARE(qItem.GetColumnCount(), qint64(2));
        QVERIFY(qItem.GetPositionName().isEmpty());
        QVERIFY(qItem.GetTransform().m_bIdentity);
        QCOMPARE(qItem.GetAppendedId(), qint64(-1));
        // Taken before anything is set, as the reference for the comparison below: an empty
        // analyse name and an id of -1 must leave the data as if the keys had never been set.
        const QByteArray qEmpty = qItem.CDataPack::Serialize();
        qItem.SetAnalyzeName("wing~0");
        qItem.SetAppendedId(4);
        QCOMPARE(qItem.GetAnalyzeName(), QString("wing~0"));
        QCOMPARE(qItem.GetAppendedId(), qint64(4));
        qItem.SetAnalyzeName(QString());
        qItem.SetAppendedId(-1);
        QCOMPARE(qItem.CDataPack::Serialize(), qEmpty);
        qItem.SetPositionName("Left");
        QCOMPARE(qItem.GetDisplayText(), QString("NONAME @ Left"));
    }

    void childrenAreWritten()
    {
        auto* pParent = new CWritingItem("P");
        m_pSimulation->AddItem(pParent, 1);
        m_pSimulation->AddItem(new CWritingItem("C2"), 2);
        m_pSimulation->AddItem(new CWritingItem("C3"), 3);
        m_pSimulation->AddItem(new CWritingItem("C4"), 4);
        auto* pChild = m_pSimulation->FindItem(2, -1);
        m_pSimulation->AddItem(new CWritingItem("G"), 5);
        pChild->SetIntVector("#ChildIdList", {5}, {});
        // The list is out of order on purpose: the children are written by ascending id, C2, C3,
        // C4, whatever their order here.
        pParent->SetIntVector("#ChildIdList", {3, 2, 4}, {});

        QString sText;
        QTextStream qStream(&sText);
        QVector<qint64> qWritten;
        QVERIFY(pParent->WriteInput(qStream, qWritten));
        // Each child is followed by a line feed. G ends its own line inside C2, and C2 then adds
        // another, which gives the blank line.
        QCOMPARE(sText, QString("P:C2:G:\n\nC3:\nC4:\n"));
        // The base class reads the list of written ids but does not add to it.
        QVERIFY(qWritten.isEmpty());

        // A child in the written list goes with its children and its line feed.
        sText.clear();
        qWritten = {2};
        QVERIFY(pParent->WriteInput(qStream, qWritten));
        QCOMPARE(sText, QString("P:C3:\nC4:\n"));

        // A child id without item stops the writing after the earlier children.
        sText.clear();
        qWritten.clear();
        // Id 99 is listed first but has its turn last, so C2 and C3 are already in the text when
        // the writing fails.
        pParent->SetIntVector("#ChildIdList", {99, 3, 2}, {});
        QVERIFY(!pParent->WriteInput(qStream, qWritten));
        QCOMPARE(sText, QString("P:C2:G:\n\nC3:\n"));

        // So does a child whose own writing fails.
        sText.clear();
        m_pSimulation->AddItem(new CWritingItem("F", true), 6);
        pParent->SetIntVector("#ChildIdList", {6, 4}, {});
        QVERIFY(!pParent->WriteInput(qStream, qWritten));
        QCOMPARE(sText, QString("P:C4:\n"));

        // A container whose children were all written writes nothing.
        sText.clear();
        // A plain CKovraItem is used because a CWritingItem would put its own name into the text.
        auto* pContainer = new CKovraItem;
        m_pSimulation->AddItem(pContainer, 7);
        pContainer->SetIntVector("#ChildIdList", {3, 4}, {});
        qWritten = {3, 4};
        QVERIFY(pContainer->WriteInput(qStream, qWritten));
        QVERIFY(sText.isEmpty());

        // Outside a simulation nothing is written.
        CWritingItem qLoose("L");
        qLoose.SetIntVector("#ChildIdList", {3}, {});
        qLoose.SetSimulationId(-1);
        // The qualified call bypasses the override, which would write "L:" before the base class
        // could refuse.
        QVERIFY(!qLoose.CKovraItem::WriteInput(qStream, qWritten));
        QVERIFY(sText.isEmpty());
    }

    // A zone counts as cropped from more than one piece on, so zone 2 with a single piece does
    // not. The argument lists ids to pass over: without zone 3, the body has just zone 2 left and
    // the answer turns to no.
    void croppedZonesBelow()
    {
        auto* pBody = new CKovraItem;
        pBody->SetType(1);
        m_pSimulation->AddItem(pBody, 1);
        m_pSimulation->AddItem(new CCroppedZone(1), 2);
        m_pSimulation->AddItem(new CCroppedZone(3), 3);
        pBody->SetIntVector("#ChildIdList", {2, 3}, {});
        const auto* pWhole = dynamic_cast<CKovraItem*>(m_pSimulation->FindItem(2, -1));
        const auto* pCropped = dynamic_cast<CKovraItem*>(m_pSimulation->FindItem(3, -1));

        QVERIFY(pBody->HasCroppedZone({}));
        QVERIFY(!pBody->HasCroppedZone({3}));
        // The question covers the item itself as well as its children, and the list of ids applies
        // to it too.
        QVERIFY(pCropped->HasCroppedZone({}));
        QVERIFY(!pCropped->HasCroppedZone({3}));
        QVERIFY(!pWhole->HasCroppedZone({}));
        QCOMPARE(dynamic_cast<const CZone*>(pCropped)->GetCropCount(), qint64(3));

        CKovraItem qLoose;
        QVERIFY(!qLoose.HasCroppedZone({}));
    }
};

QTEST_MAIN(TestKovraItem)
#include "tst_kovraitem.moc"

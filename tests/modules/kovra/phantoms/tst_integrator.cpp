// The integrator item: its lines in the input file (golden lines, the wall
// text by sub type and equation set, windows, the face's own axis), what it
// leaves out (a gone zone, values outside the tables), subject ids, the
// subject setters and id offsets.
#include "modules/kovra/phantoms/integrator.h"
#include "support/kovrazoneworld.h"

#include <QTextStream>
#include <QtTest>

// Has integrators write their input lines into a string and compares that text and the returned
// flag with fixed expectations. Each test works in a world of its own, made by init and deleted by
// cleanup, so the helpers that create items work only between the two. Zones and subjects are set
// up first, then Lines runs the writer. The last test leaves the text aside and checks how subject
// ids are handed out and which setter calls take effect.
class TestIntegrator : public QObject
{
    Q_OBJECT

    CKovraZoneWorld* m_pWorld = nullptr;

    CKovraSimulation* Simulation() const { return m_pWorld->m_pSimulation; }
    CIntegrator* NewIntegrator(const QString& sName)
    {
        const qint64 nId = Simulation()->CreateItem(CIntegrator::ItemKind, 0, false, -1, -1, 0);
        auto* pIntegrator = dynamic_cast<CIntegrator*>(Simulation()->FindItem(nId, -1));
        pIntegrator->SetText(0, sName);
        return pIntegrator;
    }
    CZone* NewZone(const QString& sName, const IVector3D& nSize)
    {
        CZone* pZone = m_pWorld->AddZone(nSize, QString(), 0, false);
        pZone->SetText(0, sName);
        return pZone;
    }
    static QString Lines(CIntegrator* pIntegrator, bool* pResult = nullptr)
    {
        QString sText;
        QTextStream qStream(&sText);
        QVector<qint64> qWritten;
        const bool bResult = pIntegrator->WriteInput(qStream, qWritten);
        if (pResult)
            *pResult = bResult;
        // The stream is destroyed only after the return value is formed, so anything it still
        // holds must reach the string before that.
        qStream.flush();
        return sText;
    }

private slots:
    void init() { m_pWorld = new CKovraZoneWorld(false); }
    void cleanup()
    {
        delete m_pWorld;
        m_pWorld = nullptr;
    }

    void factory()
    {
        CIntegrator* pIntegrator = NewIntegrator("I");
        QCOMPARE(pIntegrator->GetType(), qint64(7));
        QCOMPARE(pIntegrator->GetSelectableMask(), qint64(2048));
        QVERIFY(pIntegrator->GetSubjectIds().isEmpty());
        // The fallback -5 comes back, so a new integrator stores no type key at all.
        QCOMPARE(pIntegrator->GetInt("IntegratorType", -5), qint64(-5));
    }

    // The Loads example, then a face whose own axis is not whole, a subject
    // covering the whole face and one with both in-face axes cut.
    void loadsExample()
    {
        CIntegrator* pLoads = NewIntegrator("Loads");
        CZone* pWing = NewZone("Wing", IVector3D(40, 30, 20));
        pLoads->SetInt("IntegratorSubType", 1, 2);
        const qint64 nSubject = pLoads->AddSubject();
        // Face 4 is Kmin. Wing is 40 long in i, so 1 to 40 is the whole axis and is not written; j
        // covers only 5 to 12 of 30 and is.
        pLoads->SetSubject(nSubject, pWing->GetId(), 4, IVector3D(1, 5, 1), IVector3D(40, 12, 1));
        bool bResult = false;
        QCOMPARE(Lines(pLoads, &bResult), QString("-force Loads noslip \n\tWing Kmin j = 5, 12 \n"));
        QVERIFY(bResult);

        const qint64 nJFace = pLoads->AddSubject();
        // Face 2 is Jmin. Its j window 3 to 7 is cut, but j is the face's own axis and is not
        // written; i and k are whole, so no range follows.
        pLoads->SetSubject(nJFace, pWing->GetId(), 2, IVector3D(1, 3, 1), IVector3D(40, 7, 20));
        const qint64 nWhole = pLoads->AddSubject();
        pLoads->SetSubjectZoneId(nWhole, pWing->GetId());
        const qint64 nBoth = pLoads->AddSubject();
        pLoads->SetSubject(nBoth, pWing->GetId(), 1, IVector3D(2, 2, 3), IVector3D(40, 29, 19));
        QCOMPARE(Lines(pLoads), QString("-force Loads noslip \n\tWing Kmin j = 5, 12 \n\tWing Jmin \n"
                                        "\tWing Kmin \n\tWing Imax j = 2, 29 k = 3, 19 \n"));
    }

    // The header by type, sub type and equation set.
    void header_data()
    {
        QTest::addColumn<qint64>("nType");
        QTest::addColumn<qint64>("nSubType");
        QTest::addColumn<qint64>("nEquationSet");
        QTest::addColumn<QString>("sExpected");
        // An equation set of -1 means that the row writes none. Sub type 2 takes its wall text
        // from the equation set: 0 gives impermeable, 1 or a missing value gives noslip.
        QTest::newRow("new, equation set unset") << qint64(0) << qint64(2) << qint64(-1) << "-force S noslip \n";
        QTest::newRow("new, inviscid") << qint64(0) << qint64(2) << qint64(0) << "-force S impermeable \n";
        QTest::newRow("new, laminar") << qint64(0) << qint64(2) << qint64(1) << "-force S noslip \n";
        // Sub type 0 names its wall text itself, so equation set 2 does not turn it into noslip.
        QTest::newRow("impermeable") << qint64(0) << qint64(0) << qint64(2) << "-force S impermeable \n";
        QTest::newRow("mass flow") << qint64(1) << qint64(1) << qint64(0) << "-mass.flow S\n";
        QTest::newRow("heat flux") << qint64(2) << qint64(0) << qint64(0) << "-heat.flux S\n";
        QTest::newRow("type outside the table") << qint64(3) << qint64(2) << qint64(-1) << "";
        QTest::newRow("negative type") << qint64(-1) << qint64(2) << qint64(-1) << "";
        QTest::newRow("sub type outside the table") << qint64(0) << qint64(7) << qint64(-1) << "";
    }
    void header()
    {
        QFETCH(qint64, nType);
        QFETCH(qint64, nSubType);
        QFETCH(qint64, nEquationSet);
        QFETCH(QString, sExpected);
        if (nEquationSet != -1)
            Simulation()->GetSolver().WriteInt("Numerical.EquationSet", nEquationSet);
        CIntegrator* pIntegrator = NewIntegrator("S");
        pIntegrator->SetInt("IntegratorType", nType, 0);
        pIntegrator->SetInt("IntegratorSubType", nSubType, 2);
        // QtTest fails a test whose expected message never arrives, so this also proves that the
        // reason is printed. The quotes are those QDebug puts around a QString.
        if (sExpected.isEmpty())
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^\"Integrator S: .* left out\"$"));
        bool bResult = true;
        QCOMPARE(Lines(pIntegrator, &bResult), sExpected);
        QCOMPARE(bResult, !sExpected.isEmpty());
    }

    // A subject without zone, with a deleted zone or a face outside the
    // table is left out, with the reason on the debug stream; no simulation
    // writes nothing.
    void leftOut()
    {
        CIntegrator* pIntegrator = NewIntegrator("Sum");
        pIntegrator->SetInt("IntegratorType", 1, 0);
        CZone* pGone = NewZone("Gone", IVector3D(3, 3, 3));
        CZone* pKept = NewZone("Kept", IVector3D(3, 3, 3));
        pIntegrator->AddSubject();
        // The zone still exists when the subject takes its id. Once it is removed below, the
        // subject is reported in the same words as one that never had a zone.
        pIntegrator->SetSubjectZoneId(pIntegrator->AddSubject(), pGone->GetId());
        const qint64 nBadFace = pIntegrator->AddSubject();
        pIntegrator->SetSubject(nBadFace, pKept->GetId(), 9, IVector3D(1, 1, 1), IVector3D(3, 3, 3));
        pIntegrator->SetSubjectZoneId(pIntegrator->AddSubject(), pKept->GetId());
        Simulation()->RemoveItem(pGone->GetId(), -1);
        QTest::ignoreMessage(QtDebugMsg, "\"Integrator Sum: subject 1 names no zone; it is left out\"");
        QTest::ignoreMessage(QtDebugMsg, "\"Integrator Sum: subject 2 names no zone; it is left out\"");
        QTest::ignoreMessage(QtDebugMsg, "\"Integrator Sum: subject 3 has the unknown face 9; it is left out\"");
        QCOMPARE(Lines(pIntegrator), QString("-mass.flow Sum\n\tKept Kmin \n"));

        CIntegrator qLoose;
        bool bResult = true;
        QCOMPARE(Lines(&qLoose, &bResult), QString());
        QVERIFY(!bResult);
        // Outside a simulation the setter has no effect that can be read back: the zone id stays
        // -1 and the zone is null.
        qLoose.SetSubjectZoneId(qLoose.AddSubject(), pKept->GetId());
        QCOMPARE(qLoose.GetSubjectZoneId(1), qint64(-1));
        QVERIFY(!qLoose.GetSubjectZone(1));
    }

    // Subject ids grow from the last one added; SetSubject keeps a subject
    // that names the zone already; the range setters; id offsets.
    void subjects()
    {
        CIntegrator* pIntegrator = NewIntegrator("I");
        // Even a meaningless key below Subject.N makes N count as a subject. The next id is the
        // highest plus one, here 5 + 1 = 6; the gap at 3 and 4 is not filled.
        for (qint64 n : {1, 2, 5})
            pIntegrator->SetDouble(QString("Subject.%1.Junk").arg(n), 1, 999999);
        QCOMPARE(pIntegrator->AddSubject(), qint64(6));
        pIntegrator->RemoveSubject(6);
        pIntegrator->RemoveSubject(5);
        pIntegrator->RemoveSubject(77);
        // With 6 and 5 removed the highest id is 2, so 3 comes next; removing the absent 77
        // changed nothing.
        QCOMPARE(pIntegrator->AddSubject(), qint64(3));
        QCOMPARE(pIntegrator->GetSubjectIds(), QVector<qint64>({1, 2, 3}));

        CZone* pZone = NewZone("Z", IVector3D(10, 20, 30));
        pIntegrator->SetSubjectZoneId(1, pZone->GetId());
        QCOMPARE(pIntegrator->GetSubjectFace(1), qint64(4));
        QCOMPARE(pIntegrator->GetSubjectIJKMax(1), IVector3D(10, 20, 30));
        QCOMPARE(pIntegrator->GetSubjectZone(1), static_cast<CItem*>(pZone));
        // Subject 1 already names this zone, so face 0 and the window 2 to 3 are both ignored;
        // changes within the same zone go through SetSubjectFace and SetSubjectIJKRange.
        pIntegrator->SetSubject(1, pZone->GetId(), 0, IVector3D(2, 2, 2), IVector3D(3, 3, 3));
        QCOMPARE(pIntegrator->GetSubjectFace(1), qint64(4));
        QCOMPARE(pIntegrator->GetSubjectIJKMin(1), IVector3D(1, 1, 1));
        pIntegrator->SetSubjectFace(1, 0);
        pIntegrator->SetSubjectIJKRange(1, IVector3D(1, 2, 3), IVector3D(4, 5, 6));
        QCOMPARE(pIntegrator->GetSubjectFace(1), qint64(0));
        QCOMPARE(pIntegrator->GetSubjectIJKMax(1), IVector3D(4, 5, 6));

        // The stored id moves although no zone with the new id was made. The unset -1 of subject 2
        // stays the mark for no zone and does not become 99.
        pIntegrator->OffsetIds(100);
        QCOMPARE(pIntegrator->GetSubjectZoneId(1), pZone->GetId() + 100);
        QCOMPARE(pIntegrator->GetSubjectZoneId(2), qint64(-1));
    }
};

QTEST_MAIN(TestIntegrator)
#include "tst_integrator.moc"

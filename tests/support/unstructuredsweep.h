#pragma once
// The action sweep of an unstructured module (Tirsa, Grusk): a new
// simulation with a CGNS block and the results of a run, each in every
// selection state. A module's test holds one, names its module and calls it
// from its own slots.
#include "mainwindow/mainwindow.h"
#include "support/actionsweep.h"

#include <QtTest>

#include <memory>

class CUnstructuredSweep
{
public:
    explicit CUnstructuredSweep(const QString& sModule) : m_sModule(sModule) {}

    const QString m_sModule;
    std::unique_ptr<ActionSweep::CSweepWindow> m_pSweep;
    qint64 m_nEdit = -1;
    qint64 m_nResults = -1;

    void InitTestCase()
    {
        m_pSweep = std::make_unique<ActionSweep::CSweepWindow>();
        QVERIFY(m_pSweep->Shown());
        QString sError;
        QVERIFY2(ActionSweep::OpenUnstructuredCases(*m_pSweep, m_sModule, &m_nEdit, &m_nResults, &sError),
                 qPrintable(sError));
    }

    void CleanupTestCase() { m_pSweep.reset(); }

    void EveryCommandActsData()
    {
        QTest::addColumn<bool>("bResults");
        QTest::addColumn<qint64>("nMask");
        QTest::addColumn<int>("nCount");
        // Masks: 1 blocks, 2 boundary conditions.
        for (bool bResults : {false, true}) {
            const char* szCase = bResults ? "results" : "new";
            QTest::addRow("%s, nothing selected", szCase) << bResults << qint64(0) << 0;
            if (bResults)
                QTest::addRow("%s, a block", szCase) << bResults << qint64(1) << 1;
            QTest::addRow("%s, a boundary condition", szCase) << bResults << qint64(2) << 1;
        }
    }

    void EveryCommandActs()
    {
        QFETCH(bool, bResults);
        QFETCH(qint64, nMask);
        QFETCH(int, nCount);
        CMainWindow& qWindow = m_pSweep->Window();
        const QString sSilent = m_pSweep->SweepSilent(
            [&]() {
                m_pSweep->Activate(bResults ? m_nResults : m_nEdit);
                ActionSweep::Select(qWindow, nMask, nCount);
            },
            {});
        QVERIFY2(sSilent.isEmpty(), qPrintable(sSilent));
    }
};


// The Kovra module's batch commands: open a simulation file in a main
// window or in the solver-settings dock alone, write a simulation's input
// file, create an empty simulation file, set flow conditions, analyse a
// solution directory, print a hash of a simulation's zone grids, and join
// several simulation files into one. Commands 2, 3, 4, 8 and 9 run no event
// loop: their messages go to standard error and every question is answered
// as No or Cancel would answer it, so a script never waits for a click.
#include "core/batchprompt.h"
#include "core/geometry.h"
#include "core/item.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/widgetmanager.h"
#include "modules/kovra/module/kovramodule.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/kovra/solverdock/solverdatadock.h"
#include "simulation/simulationformat.h"
#include "simulation/simulationmanager.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// The value that marks a flow condition as not given.
constexpr double s_dBatchNotGiven = 999999.0;

QString BatchArgument(int nArgc, char** pArgv, int nIndex)
{
    return nIndex < nArgc && pArgv[nIndex] ? QString::fromUtf8(pArgv[nIndex]) : QString();
}

// A decimal number with a point as separator; 0 for a text that is none.
double BatchNumber(const QString& sText)
{
    bool bOk = false;
    const double d = sText.toDouble(&bOk);
    return bOk ? d : 0.0;
}

void PrintBatchLine(const QString& sText)
{
    const QByteArray qBytes = sText.toUtf8();
    std::fwrite(qBytes.constData(), 1, size_t(qBytes.size()), stdout);
    std::fflush(stdout);
}

// One pair's matrix line: exactly 16 numbers separated by single blanks,
// rows one after the other.
bool ReadBatchMatrix(const QString& sLine, DMatrix4x4& dMatrix)
{
    const QStringList qFields = sLine.split(QLatin1Char(' '));
    if (qFields.size() != 16)
        return false;
    DMatrix4x4 dRead;
    for (int n = 0; n < 16; ++n) {
        bool bOk = false;
        dRead.m[n / 4][n % 4] = qFields[n].toDouble(&bOk);
        if (!bOk)
            return false;
    }
    dMatrix = dRead;
    return true;
}

// A line of the list file without its line end; false at the end of the
// file.
bool ReadBatchListLine(QFile& qFile, QString& sLine)
{
    if (qFile.atEnd())
        return false;
    QByteArray qLine = qFile.readLine();
    while (qLine.endsWith('\n') || qLine.endsWith('\r'))
        qLine.chop(1);
    sLine = QString::fromUtf8(qLine);
    return true;
}

} // namespace

QByteArray CKovraModule::BuildZoneGridHashInput(const ISimulation* pSimulation)
{
    QStringList qKeys;
    if (pSimulation) {
        for (const CItem* pZone : pSimulation->GetItems(0)) {
            const QString sKey = QStringLiteral("%1.%2.%3")
                                     .arg(pZone->GetString(QStringLiteral("Grid.AbsoluteFileName"), QString()))
                                     .arg(pZone->GetInt(QStringLiteral("Grid.FileIndex"), -1))
                                     .arg(pZone->GetGridTransform().ToString());
            qKeys.append(sKey);
        }
        // Ascending, case-sensitive (equal keys are equal texts, so their
        // order cannot change the bytes).
        std::sort(qKeys.begin(), qKeys.end());
    }
    QByteArray qInput;
    QDataStream qStream(&qInput, QIODevice::WriteOnly);
    SimulationFormat::Prepare(qStream);
    qStream << "HashData" << qint32(qKeys.size());
    for (const QString& sKey : qAsConst(qKeys))
        qStream << sKey;
    return qInput;
}

QByteArray CKovraModule::ComputeZoneGridHash(const ISimulation* pSimulation)
{
    return QCryptographicHash::hash(BuildZoneGridHashInput(pSimulation), QCryptographicHash::Md5);
}

void CKovraModule::CloseBatchSimulations()
{
    CWidgetManager::Instance()->CloseAll(false);
    // Batch simulations are shown in no view, so closing the views leaves
    // them: they go here.
    CSimulationManager* pManager = CSimulationManager::Instance();
    for (qint64 nId : pManager->GetSimulationIds())
        if (pManager->GetViewerIdsOfSimulation(nId).isEmpty())
            pManager->DiscardSimulation(nId);
}

int CKovraModule::RunBatchMode(QApplication* pApplication, int nArgc, char** pArgv)
{
    if (nArgc < 3 || !pArgv)
        return 1;
    if (BatchArgument(nArgc, pArgv, 1) != GetName())
        return 1;
    bool bNumber = false;
    qint64 nCommand = BatchArgument(nArgc, pArgv, 2).toLongLong(&bNumber);
    if (!bNumber)
        nCommand = 0;
    auto Arg = [nArgc, pArgv](int nIndex) { return BatchArgument(nArgc, pArgv, nIndex); };
    auto Loop = [pApplication]() { return pApplication ? pApplication->exec() : QApplication::exec(); };

    switch (nCommand) {
    case 0: {
        if (nArgc <= 4)
            return 1;
        auto pWindow = std::make_unique<CMainWindow>();
        pWindow->ShowRestored();
        pWindow->SlotOpenSimulation(Arg(3));
        CSimulationManager* pManager = CSimulationManager::Instance();
        for (qint64 nId : pManager->GetSimulationIds())
            if (ISimulation* pSimulation = pManager->GetSimulation(nId)) {
                pSimulation->SetName(Arg(4));
                pSimulation->SetOSGroup(Arg(5));
            }
        const int nResult = Loop();
        pWindow.reset();
        return nResult;
    }
    case 1: {
        if (nArgc <= 3)
            return 1;
        const qint64 nId = OpenSimulationFile(Arg(3), -1, 1, Arg(4));
        if (nId == -1 || !m_pSolverDock)
            return 1;
        m_pSolverDock->show();
        m_pSolverDock->SetItem(-1, nId);
        m_pSolverDock->PrepareStandaloneMode();
        return Loop();
    }
    case 2: {
        if (nArgc <= 4)
            return 1;
        CBatchPrompt qPrompt;
        const QString sFile = Arg(3);
        bool bPart = false;
        int nPart = Arg(4).toInt(&bPart);
        if (!bPart)
            nPart = 0;
        const qint64 nId = OpenSimulationFile(sFile, -1, 1, Arg(5));
        CKovraSimulation* pSimulation = FindKovraSimulation(nId);
        if (!pSimulation)
            return 1;
        const QString sPath = QFileInfo(sFile).path() + QStringLiteral("/input");
        const bool bWritten = pSimulation->ExportInputFile(sPath, nPart, QVector<qint64>(), false, false);
        CloseBatchSimulations();
        return bWritten ? 0 : 1;
    }
    case 3: {
        if (nArgc <= 3)
            return 1;
        CBatchPrompt qPrompt;
        CKovraSimulation* pSimulation = FindKovraSimulation(CreateSimulation());
        if (!pSimulation)
            return 1;
        pSimulation->SetOSGroup(Arg(4));
        pSimulation->SetBatch(1);
        const bool bSaved = SaveSimulation(Arg(3), pSimulation->GetId());
        CloseBatchSimulations();
        return bSaved ? 0 : 1;
    }
    case 4: {
        if (nArgc <= 7)
            return 1;
        CBatchPrompt qPrompt;
        const double dAlpha = BatchNumber(Arg(4));
        const double dBeta = BatchNumber(Arg(5));
        const double dMach = BatchNumber(Arg(6));
        const double dHeight = BatchNumber(Arg(7));
        CKovraSimulation* pSimulation = FindKovraSimulation(OpenSimulationFile(Arg(3), -1, 1, Arg(8)));
        if (!pSimulation)
            return 1;
        CSolver& qSolver = pSimulation->GetSolver();
        if (dAlpha != s_dBatchNotGiven)
            qSolver.SetDouble(QStringLiteral("Flow.Alpha"), dAlpha, 0.0);
        if (dBeta != s_dBatchNotGiven)
            qSolver.SetDouble(QStringLiteral("Flow.Beta"), dBeta, 0.0);
        if (dMach != s_dBatchNotGiven)
            qSolver.SetDouble(QStringLiteral("Flow.Mach"), dMach, 0.4);
        if (dHeight != s_dBatchNotGiven) {
            qSolver.SetDouble(QStringLiteral("Flow.Height"), dHeight, 0.0);
            qSolver.SetBool(QStringLiteral("Flow.UseISA"), true, false);
        }
        // Closed without a save: no file changes.
        CloseBatchSimulations();
        return 0;
    }
    case 5: {
        if (nArgc != 5)
            return 1;
        auto pWindow = std::make_unique<CMainWindow>();
        pWindow->ShowRestored();
        const qint64 nId = CreateAnalysisSimulation(Arg(3), -1);
        ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(nId);
        if (nId == -1 || !pSimulation)
            return 1;
        pSimulation->SetName(Arg(4));
        CSimulationManager::Instance()->SetActiveSimulationId(GetActiveViewerId(), nId);
        pWindow->SlotActiveSimulationChanged();
        const int nResult = Loop();
        pWindow.reset();
        return nResult;
    }
    case 6:
    case 7:
        return 0;
    case 8: {
        CBatchPrompt qPrompt;
        CKovraSimulation* pSimulation = FindKovraSimulation(OpenSimulationFile(Arg(3), -1, 1, QString()));
        if (!pSimulation)
            return 1;
        // The 16 raw digest bytes in one write: a zero byte among them does
        // not cut them short.
        const QByteArray qDigest = ComputeZoneGridHash(pSimulation);
        std::fwrite(qDigest.constData(), 1, size_t(qDigest.size()), stdout);
        std::fflush(stdout);
        CloseBatchSimulations();
        return 0;
    }
    case 9: {
        if (nArgc != 5)
            return 1;
        CBatchPrompt qPrompt;
        CKovraSimulation* pSimulation = FindKovraSimulation(CreateSimulation());
        if (!pSimulation)
            return 1;
        const qint64 nId = pSimulation->GetId();
        pSimulation->SetBatch(1);
        const QString sList = Arg(4);
        QFile qList(sList);
        if (!qList.open(QIODevice::ReadOnly)) {
            PrintBatchLine(QStringLiteral("Failed to open file %1\n").arg(sList));
            CloseBatchSimulations();
            return 1;
        }
        while (!qList.atEnd()) {
            QString sPath;
            QString sMatrix;
            ReadBatchListLine(qList, sPath);
            const bool bMatrixLine = ReadBatchListLine(qList, sMatrix);
            DMatrix4x4 dMatrix;
            if (!bMatrixLine || !ReadBatchMatrix(sMatrix, dMatrix)) {
                PrintBatchLine(QStringLiteral("Invalid matrix for simulation %1. Skipping file\n").arg(sPath));
                continue;
            }
            ImportSimulationItems(nId, sPath, 0, dMatrix);
        }
        const bool bSaved = SaveSimulation(Arg(3), nId);
        CloseBatchSimulations();
        PrintBatchLine(QStringLiteral("Orvik finished joining simulations\n"));
        return bSaved ? 0 : 1;
    }
    default:
        return 1;
    }
}

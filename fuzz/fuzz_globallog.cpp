// Feeds arbitrary bytes to the reading of a Kovra global log: the filter
// that keeps the last execution's comment lines (whole and in small pieces,
// which must agree), the section index against a plain scan, and the line
// forms of boundary conditions, transformation blocks, envelopes, overlap
// sides and phantom lines over every kept line. Then the kept lines become
// the stored log of a Kovra simulation holding three zones of the current
// reading, whose settings readers run as the import runs them (equation set,
// scheme, tricks, chimera settings and cut rules, chemistry, multigrid,
// reference values, far field, steps, outputs, logs, files, force
// directions) or, for inputs of odd size, one of them over the kept lines as
// one section; the settings they leave are then written as an input file
// (solver and geometry parts).
#include "modules/kovra/formats/globallog.h"
#include "modules/kovra/formats/globallogchimera.h"
#include "modules/kovra/formats/globallogoutputs.h"
#include "modules/kovra/formats/globallogsettings.h"
#include "modules/kovra/simulation/kovrahelptexts.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/kovra/zones/zone.h"
#include "simulation/simulationmanager.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QTextStream>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

using namespace KovraGlobalLog;

namespace {

// The section as a plain scan of the lines cuts it.
QStringList ScanSection(const QStringList& qLines, const QString& sStart, const QStringList& qEnd,
                        const QStringList& qExceptions)
{
    int nStart = -1;
    for (int i = 0; i < qLines.size() && nStart < 0; ++i)
        if (qLines.at(i).contains(sStart))
            nStart = i;
    QStringList qResult;
    if (nStart < 0)
        return qResult;
    for (int i = nStart + 1; i < qLines.size(); ++i) {
        bool bEnd = false;
        for (const QString& s : qEnd)
            bEnd = bEnd || qLines.at(i).contains(s);
        for (const QString& s : qExceptions)
            bEnd = bEnd && !qLines.at(i).contains(s);
        if (bEnd)
            break;
        qResult << qLines.at(i);
    }
    return qResult;
}

// The settings readers over the lines, on a fresh simulation with the zones
// "wing" (twice) and "tail" above the item-id mark and one zone below it.
void ReadSettings(const QStringList& qLines, size_t nChoice)
{
    auto* pSimulation = new CKovraSimulation;
    const qint64 nSimulation = CSimulationManager::Instance()->AddSimulation(pSimulation, 1);
    pSimulation->GetSolver().SetSimulationId(nSimulation);
    auto AddZone = [pSimulation](const char* szName, const IVector3D& nDimensions) {
        const qint64 nId = pSimulation->CreateItem(0, 0, false, -1, -1, 0);
        auto* pZone = static_cast<CZone*>(pSimulation->FindItem(nId, -1));
        pZone->SetAnalyzeName(szName);
        pZone->SetDimensions(nDimensions);
        return pZone;
    };
    AddZone("old", IVector3D(4, 4, 4));
    pSimulation->SetItemIdOffset(pSimulation->NewItemId() - 1);
    AddZone("wing", IVector3D(9, 5, 3));
    AddZone("tail", IVector3D(5, 5, 5));
    AddZone("wing", IVector3D(2, 2, 2));

    pSimulation->SetGlobalLogLines(qLines);
    CKovraSimulation& q = *pSimulation;
    using SectionReader = bool (*)(CKovraSimulation&, const QStringList&);
    static const SectionReader s_aReaders[] = {
        &ReadGlobalLogEquationSet,  &ReadGlobalLogScheme,        &ReadGlobalLogTricks,
        &ReadGlobalLogChimera,      &ReadGlobalLogMCG,           &ReadGlobalLogMultigrid,
        &ReadGlobalLogFarField,     &ReadGlobalLogSteps,         &ReadGlobalLogOutputSettings,
        &ReadGlobalLogLogSettings,  &ReadGlobalLogChimeraRules,  &ReadGlobalLogFilesAndFolders,
        &ReadGlobalLogForceDirections};
    // An input runs either the readers as the import runs them, on their
    // sections, or one reader over all the lines as if they were its section
    // (chosen by the input's size, so mutations reach every reader). Running
    // all of them on every input spent most of each input's time there.
    const int nReaders = int(std::size(s_aReaders));
    if (nChoice % 2 == 0) {
        if (!pSimulation->ParseGlobalLogSettings() || !pSimulation->ParseGlobalLogForceDirections())
            std::abort(); // the settings readers never stop a reading
    } else if (!s_aReaders[(nChoice / 2) % nReaders](q, qLines)) {
        std::abort();
    }
    for (const SKovraOutputInfo& sInfo : ReadGlobalLogOutputRecords(qLines))
        if (sInfo.qScopeNames.size() != sInfo.qIJKMin.size() || sInfo.qScopeNames.size() != sInfo.qIJKMax.size())
            std::abort();

    // What the readers stored, written back out.
    QString sText;
    QTextStream qStream(&sText);
    pSimulation->GetSolver().WriteInputFile(qStream, {}, 2);
    pSimulation->GetSolver().WriteInputFile(qStream, {}, 1);
    CSimulationManager::Instance()->DiscardSimulation(nSimulation);
    // Nothing of this input outlives it: what the simulation handed to
    // deferred deletion (its process) goes now. Left for an event loop that
    // never runs, it piled up and made every input a leak check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* pArgc, char*** pArgv)
{
    // An input touches some 30,000 coverage features (the readers, the
    // simulation and the input-file writer), and libFuzzer's entropic
    // schedule updated the frequency of each one after every input: two
    // thirds of the time went there, and 30 inputs a second were left. The
    // plain schedule is used unless the command line chooses one.
    static std::vector<char*> s_qArguments(*pArgv, *pArgv + *pArgc);
    static char s_szPlainSchedule[] = "-entropic=0";
    bool bChosen = false;
    for (int i = 1; i < *pArgc; ++i)
        bChosen = bChosen || std::strncmp((*pArgv)[i], "-entropic=", 10) == 0;
    if (!bChosen) {
        s_qArguments.insert(s_qArguments.begin() + 1, s_szPlainSchedule);
        s_qArguments.push_back(nullptr);
        *pArgc = int(s_qArguments.size()) - 1;
        *pArgv = s_qArguments.data();
    }
    // No GUI: the prompt layer logs its messages and answers no.
    static QCoreApplication s_qApplication(*pArgc, *pArgv);
    LoadKovraPostOptions();
    LoadKovraLogOptions();
    LoadMulvComponents();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    const QByteArray qInput(reinterpret_cast<const char*>(pData), int(nSize));
    const QStringList qLines = ReadLastExecution(qInput);

    // Bytes fed in pieces give the same lines.
    CLineFilter qFilter;
    for (int i = 0; i < qInput.size(); i += 7)
        qFilter.AddBytes(qInput.constData() + i, qMin(7, qInput.size() - i));
    if (qFilter.TakeLines() != qLines)
        std::abort();

    // The index cuts what a plain scan cuts.
    CGlobalLogIndex qIndex(qLines);
    const QStringList qEnd13{"#############"};
    const QStringList qTransformEnd{"#############", "# Transformations for"};
    const QStringList qConvert{"convert I", "convert J", "convert K"};
    for (const char* szStart : {"boundary conditions and grid topology", "### Chimera #####", "## Chimera",
                                "### Legends", "## Overlaps", "## Forces "})
        if (qIndex.Extract(szStart, qEnd13, {}) != ScanSection(qLines, szStart, qEnd13, {}))
            std::abort();
    // Headings named by the lines themselves, as the item names would be.
    for (int i = 0; i < qLines.size() && i < 64; ++i) {
        const QString& sLine = qLines.at(i);
        const int p = sLine.indexOf("# Transformations for ");
        if (p >= 0) {
            const QString sText = sLine.mid(p, 1 + sLine.lastIndexOf(' ') - p);
            if (qIndex.Extract(sText, qTransformEnd, qConvert) != ScanSection(qLines, sText, qTransformEnd, qConvert))
                std::abort();
            ReadConvertFlags(qIndex.Extract(sText, qTransformEnd, qConvert));
            ReadTransformationBlock(qIndex.Extract(sText, qTransformEnd, qConvert));
        }
        const int d = sLine.indexOf("## Disturbances ");
        if (d >= 0) {
            const QString sText = sLine.mid(d);
            int nScan = -1;
            for (int j = 0; j < qLines.size() && nScan < 0; ++j)
                if (qLines.at(j).contains(sText))
                    nScan = j;
            if (qIndex.FindFirst(sText) != nScan)
                std::abort();
        }
    }
    ReadTransformationBlock(qLines);

    // Every kept line through every line form.
    for (const QString& sLine : qLines) {
        SBCLine sBC;
        const BCLineResult_e eResult = ParseBCLine(sLine, IVector3D(17, 33, 65), sBC);
        if (eResult == BCLineRead) {
            for (int a = 0; a < 3; ++a)
                if (sBC.nLower[a] < 1 || sBC.nUpper[a] > IVector3D(17, 33, 65)[a])
                    std::abort();
        }
        QString sZone;
        IVector3D nLower;
        IVector3D nUpper;
        if (ParseEnvelopeLine(sLine, sZone, nLower, nUpper))
            for (int a = 0; a < 3; ++a)
                if (nLower[a] < 1 || nUpper[a] < nLower[a])
                    std::abort();
        int nFace = -1;
        qint64 aLower[2];
        qint64 aUpper[2];
        if (ParseOverlapSideLine(sLine, nFace, sZone, aLower, aUpper))
            if (nFace < 0 || nFace > 5 || aLower[0] < 0 || aLower[0] > aUpper[0])
                std::abort();
        int nAxis = -1;
        bool bLower = false;
        double dValue = 0;
        if (ParseRegionBoundLine(sLine, nAxis, bLower, dValue) && (nAxis < 0 || nAxis > 2))
            std::abort();
        DVector3D dTriple;
        ReadTriple(sLine, dTriple);
    }
    ReadSettings(qLines, nSize);
    return 0;
}

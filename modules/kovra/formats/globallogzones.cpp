// The zones of a global log with their grid blocks, tolerances and boundary
// conditions.
#include "core/userprompt.h"
#include "grid/gridfiletype.h"
#include "grid/gridmanager.h"
#include "modules/kovra/formats/globallog.h"
#include "modules/kovra/simulation/kovrahelptexts.h"
#include "modules/kovra/module/kovramodule.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/kovra/zones/zone.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <limits>

using namespace KovraGlobalLog;

namespace {

// Translations are looked up in the context "CKovraSimulation", so a text used here shares its
// translation with the same text used elsewhere in that context.
QString TrGlobalLogZones(const char* szText)
{
    return QCoreApplication::translate("CKovraSimulation", szText);
}

// The block dimensions of grid files, each file read once per reading.
class CGridBlockCache
{
public:
    // A path that is no file is stored with an empty list, so it too is probed only once. An index
    // outside the list gives 0 x 0 x 0, which CheckZoneGrid takes as "nothing known about this
    // block".
    IVector3D Dimensions(const QString& sFile, qint64 nBlock)
    {
        auto it = m_qFiles.find(sFile);
        if (it == m_qFiles.end())
            it = m_qFiles.insert(sFile, QFileInfo(sFile).isFile() ? ReadGridDimensions(sFile) : QVector<IVector3D>());
        if (nBlock < 0 || nBlock >= it.value().size())
            return IVector3D(0, 0, 0);
        // The test above has bounded nBlock by the list size, so the cast to int cannot cut it
        // off.
        return it.value().at(int(nBlock));
    }

private:
    QHash<QString, QVector<IVector3D>> m_qFiles;
};

// Runs the grid check of a zone: a block of the expected size is registered.
void CheckZoneGrid(CZone* pZone, CGridBlockCache& qCache, const QString& sFile, qint64 nBlock,
                   const IVector3D& nExpected)
{
    const IVector3D nBlockDims = qCache.Dimensions(sFile, nBlock);
    // Without dimensions there is nothing to compare: the zone keeps the issue value it had, which
    // is 0 after its creation, and no grid is registered.
    if (nBlockDims == IVector3D(0, 0, 0))
        return;
    if (nBlockDims == nExpected) {
        // The issue value is -1 for a block that matches and 1 for one of another size. Only a
        // matching block reaches the grid manager.
        pZone->SetGridIssue(-1);
        CGridManager::Instance()->addStructuredGrid(pZone->GetSimulationId(), pZone->GetId(), pZone->GetInnerId(),
                                                    sFile, nBlock, -1.0, nBlockDims, IVector3D(1, 1, 1));
    } else {
        pZone->SetGridIssue(1);
    }
}

// Pass the text untranslated; it is translated here together with the title.
void ReportAnalyzeError(const char* szText)
{
    UserPrompt()->Critical(TrGlobalLogZones("Analyze Error"), TrGlobalLogZones(szText));
}

} // namespace

// Works in three passes. The first creates the zones, the second reads their conditions, the third
// their tolerances. The conditions need a pass of their own because one may name a zone whose
// header comes further down. False means a missing section, a condition that could not be read or
// an import told to stop; zones created up to then are not removed here.
bool CKovraSimulation::ParseGlobalLogZones(bool bImport)
{
    const QStringList qLines =
        ExtractGlobalLogSection("boundary conditions and grid topology", "#############", QString());
    if (qLines.isEmpty()) {
        ReportAnalyzeError("The global.log file found inside the solution directory is not valid since it does not "
                           "contain any information regarding the boundary conditions");
        return false;
    }

    // Creation pass, the first half of an import's work.
    const qint64 nZones = m_fnImportProgress ? CountGlobalLogZones(bImport) : 0;
    CGridBlockCache qGrids;
    TGlobalLogNamed<CZone*> qCreated;
    CZone* pCurrent = nullptr;
    // The grid file and block of the current zone outlive their own line, because a size line that
    // follows still has to be checked against them.
    QString sGridFile;
    // The last grid file named and the path it was found at.
    QString sLastNamed;
    QString sLastGridFile;
    // Tells "no file named yet" from an empty name, which would otherwise equal the empty
    // sLastNamed and never be translated.
    bool bNamedBefore = false;
    qint64 nBlock = -1;
    bool bSkip = false;
    for (const QString& sLine : qLines) {
        // A size line also begins with "# zone". Without the second test it would count as the
        // header of a zone called "size: ...".
        if (sLine.startsWith(QLatin1String("# zone")) && !sLine.startsWith(QLatin1String("# zone size:"))) {
            const QString sName = sLine.mid(6).trimmed();
            // A name with '~' is left out of an import. Otherwise the zone is created, but bSkip
            // makes the pass ignore its grid file lines.
            bSkip = sName.contains('~');
            if (bImport && bSkip) {
                // The lines of a zone that is not imported belong to no zone.
                pCurrent = nullptr;
                continue;
            }
            // A repeated header creates no second zone: the lines after it go to the zone already
            // made under that name.
            if (CZone* pKnown = qCreated.value(sName)) {
                pCurrent = pKnown;
                continue;
            }
            const qint64 nId = CreateItem(0, -1, false, -1, -1, 0);
            auto* pZone = dynamic_cast<CZone*>(FindItem(nId, -1));
            if (!pZone)
                continue;
            pZone->SetGridIssue(0);
            pZone->SetAnalyzeName(sName);
            // "rotor@blade" gives the texts "rotor" and "blade". With several '@' the last part
            // becomes the second text, and without one the second text is empty.
            const QStringList qParts = Split(sName, "@");
            pZone->SetText(0, Piece(qParts, 0).trimmed());
            pZone->SetText(1, qParts.size() >= 2 ? qParts.last().trimmed() : QString());
            // Forget the previous zone's grid file, or this zone's size would be checked against a
            // block that is not its own.
            sGridFile.clear();
            nBlock = -1;
            qCreated.Append(sName, pZone);
            pCurrent = pZone;
            // Progress is reported at every 64th new zone, and a false answer ends the reading.
            if ((qCreated.size() & 63) == 0 &&
                !ReportImportProgress(ImportProgressOfZones(nZones, qCreated.size(), false),
                                      ImportProgressOfZones(nZones, nZones, true)))
                return false;
            continue;
        }
        if (!pCurrent)
            continue;
        if (sLine.startsWith(QLatin1String("# zone size:"))) {
            // "# zone size: 33 x 17 x 9" is cut after its last colon and yields 33, 17 and 9. A
            // piece that is no number counts as 0, while a line without exactly three pieces
            // leaves the dimensions as they are.
            const QStringList qCounts = sLine.mid(sLine.lastIndexOf(':') + 1).split('x', Qt::KeepEmptyParts);
            if (qCounts.size() != 3)
                continue;
            qint64 n[3] = {0, 0, 0};
            for (int d = 0; d < 3; ++d)
                if (!ToInt(qCounts.at(d).simplified(), n[d]))
                    n[d] = 0;
            const IVector3D nDims(n[0], n[1], n[2]);
            pCurrent->SetGridDimensions(nDims);
            // The size and grid file lines may come in either order. If the file came first, its
            // check ran before this size was known and is repeated here with the right one.
            if (!sGridFile.isEmpty())
                CheckZoneGrid(pCurrent, qGrids, sGridFile, nBlock, nDims);
        } else if (sLine.startsWith(QLatin1String("# grid file:"))) {
            if (bSkip)
                continue;
            // The block number follows the last colon, and the other pieces are joined again
            // because a path may hold colons itself. "C:/grids/a.grd:3" gives the path
            // "C:/grids/a.grd" and the number 3, which becomes index 2.
            QStringList qPieces = sLine.mid(12).split(':', Qt::KeepEmptyParts);
            if (qPieces.size() < 2)
                continue;
            const QString sNumber = qPieces.takeLast();
            // The zones of one grid file share its path (each zone kept a
            // copy of it, in its grids too).
            const QString sNamed = qPieces.join(':').trimmed();
            // The remote path is translated only when the name differs from the last one, so a run
            // of zones in one file costs a single translation.
            if (!bNamedBefore || sNamed != sLastNamed) {
                const QString sPath = CKovraModule::TranslateRemoteToLocal(sNamed);
                sLastGridFile = sPath.isEmpty() ? QString() : QFileInfo(sPath).absoluteFilePath();
                sLastNamed = sNamed;
                bNamedBefore = true;
            }
            sGridFile = sLastGridFile;
            qint64 nNumber = 0;
            // The smallest 64-bit value is refused along with unreadable numbers, since
            // subtracting 1 from it would overflow. Index -1 then makes a later size check find no
            // block.
            if (!ToInt(sNumber, nNumber) || nNumber == std::numeric_limits<qint64>::min()) {
                nBlock = -1;
                continue;
            }
            nBlock = nNumber - 1;
            pCurrent->SetString("Grid.AbsoluteFileName", sGridFile, QString());
            pCurrent->SetInt("Grid.FileIndex", nBlock, -1);
            CheckZoneGrid(pCurrent, qGrids, sGridFile, nBlock, pCurrent->GetDimensions());
        }
    }

    // The zones of this reading by their log names, first one winning.
    TGlobalLogNamed<CZone*> qImported;
    int nListed = 0;
    for (CItem* pItem : GetItems(0)) {
        // The window answers while the names of many zones are listed.
        if ((++nListed & 4095) == 0 && !KeepImportAnswering())
            return false;
        // Zones that were in the simulation before this reading are passed over, so an equal name
        // among them cannot attract conditions or tolerances from this log.
        if (IsReadingItem(pItem))
            if (auto* pZone = dynamic_cast<CZone*>(pItem))
                qImported.Append(pZone->GetAnalyzeName(), pZone);
    }

    // Boundary-condition pass.
    pCurrent = nullptr;
    int nLine = 0;
    for (const QString& sLine : qLines) {
        if ((++nLine & 255) == 0 && !KeepImportAnswering())
            return false;
        if (sLine.startsWith(QLatin1String("# zone")) && !sLine.startsWith(QLatin1String("# zone size:"))) {
            const QString sName = sLine.mid(6).trimmed();
            // An imported log leaves pCurrent null for a '~' zone, so its lines are skipped up to
            // the next header.
            pCurrent = (!sName.contains('~') || !bImport) ? qImported.value(sName) : nullptr;
            continue;
        }
        // Lines that hold no condition return true, so only a condition that cannot be read ends
        // the whole reading.
        if (pCurrent && !ParseGlobalLogBCs(pCurrent, sLine, qImported)) {
            ReportAnalyzeError("Failed to extract boundary condition data");
            return false;
        }
    }

    // Tolerance pass.
    const double dDetect = m_qSolver.GetDouble("Exec.DetectTolerance", 1e-8);
    const double dChimera = m_qSolver.GetDouble("Exec.ChimeraTolerance", 999999);
    int nTolerance = 0;
    for (const QString& sRaw : ExtractGlobalLogSection("######## Tolerances #######", "#############", QString())) {
        if ((++nTolerance & 255) == 0 && !KeepImportAnswering())
            return false;
        const QString sLine = WithoutHashes(sRaw).trimmed();
        const QStringList qPieces = Split(sLine, ":");
        if (Piece(qPieces, 0).trimmed() != QLatin1String("zone"))
            continue;
        // Take "zone: wing; detect tolerance: 1e-6; chimera tolerance: 0.5". The second piece
        // between colons is " wing; detect tolerance", and cutting it at the semicolon leaves
        // "wing" as the name to look up.
        const QString sName = WithoutBlanks(Piece(Split(Piece(qPieces, 1), ";"), 0));
        CZone* pZone = sName.isEmpty() ? nullptr : qImported.value(sName);
        if (!pZone)
            continue;
        // Cut at semicolons, the same line has the detect tolerance in field 1 and the chimera
        // tolerance in field 2. The fields are read by position, and each must also carry its
        // expected label.
        const QStringList qFields = Split(sLine, ";");
        const QStringList qDetect = Split(Piece(qFields, 1), ":");
        double d = 0;
        if (qDetect.size() == 2 && qDetect.at(0).trimmed() == QLatin1String("detect tolerance") &&
            ParseFiniteNumber(qDetect.at(1), d) && d != dDetect)
            pZone->SetDouble("1D.Tolerance", d, 999999);
        // The number is parsed only to validate and compare it. What the zone stores is the log's
        // text after the colon, so its digits stay as written.
        const QStringList qChimera = Split(Piece(qFields, 2), ":");
        if (qChimera.size() == 2 && qChimera.at(0).trimmed() == QLatin1String("chimera tolerance") &&
            ParseFiniteNumber(qChimera.at(1), d) && d != dChimera)
            pZone->SetString("1D.ChimeraTolerance", qChimera.at(1), QString());
    }
    // Missing tolerance lines are no failure; the zones then simply have no tolerances set by this
    // pass.
    return true;
}

// Adds the condition on one log line to the zone. The result is false only when the line is a
// condition that could not be read; a null zone or a line of another kind returns true, so the
// caller carries on.
bool CKovraSimulation::ParseGlobalLogBCs(CZone* pZone, QString sLine, const TGlobalLogNamed<CZone*>& qImported)
{
    if (!pZone)
        return true;
    SBCLine sBC;
    const BCLineResult_e eResult = ParseBCLine(sLine, pZone->GetDimensions(), sBC);
    if (eResult != BCLineRead)
        return eResult == NoBCLine;

    // The condition is built in place with the keys AddBC and the setters
    // below would write into the zone, in the same order: no path walk
    // through the zone per key, and no copy.
    const qint64 nId = pZone->NextBCId();
    CDataPack& qGroup = pZone->OpenBCGroup(nId, sBC.nFace, sBC.nFamily);
    qGroup.SetInt(QStringLiteral("Priority"), nId - 1, 0);
    qGroup.SetInt(QStringLiteral("BCSubType"), sBC.nSubType, -1);
    qGroup.SetBool(QStringLiteral("IsForce"), sBC.bIsForce, true);
    qGroup.SetInt(QStringLiteral("IsDistance"), sBC.nIsDistance, 2);
    qGroup.SetBool(QStringLiteral("IsEntity"), sBC.bIsEntity, true);
    qGroup.SetInt(QStringLiteral("WallFunc"), sBC.nWallFunction, 2);
    pZone->StoreBCGroupRange(qGroup, sBC.nLower, sBC.nUpper);
    const QString sParameter = QStringLiteral("Parameter.");
    for (const auto& qParameter : qAsConst(sBC.qParameters))
        qGroup.SetDouble(sParameter + qParameter.first, qParameter.second, 999999);
    if (sBC.bComponents)
        qGroup.SetBool(QStringLiteral("UseComponents"), true, false);
    // A negative value means that the line set no priority, and the key is then left out.
    if (sBC.nAutoForce >= 0)
        qGroup.SetDouble(QStringLiteral("Parameter.SurfacePriority"), sBC.nAutoForce, 999999);

    // The zone of logical interpolation, among the zones of this reading
    // (the first of that name), looked up by name: a walk of every zone for
    // each such condition made a log of many zones cost zones squared.
    if (sBC.bLogiZone)
        if (const CZone* pOther = qImported.value(sBC.sLogiZone))
            qGroup.SetDouble("Parameter.LogiInterpZone", double(pOther->GetId()), 999999);
    pZone->CloseBCGroup(nId);

    // The fractions live beside the group.
    if (sBC.bComponents) {
        // Entries left under this id are removed first, so a component the line does not mention
        // cannot keep an old fraction.
        pZone->RemovePack(QString("BCComp.%1").arg(nId));
        const QStringList& qComponents = GetMulvComponentList();
        for (const auto& qComponent : qAsConst(sBC.qComponents)) {
            // The key uses the component's position in the list: for condition 5, the third
            // component is stored as "BCComp.5.2.Data". A name not in the list is dropped.
            const int m = qComponents.indexOf(qComponent.first);
            if (m >= 0)
                pZone->SetDouble(QString("BCComp.%1.%2.Data").arg(nId).arg(m), qComponent.second, 999999);
        }
    }
    return true;
}

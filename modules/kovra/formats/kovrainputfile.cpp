// The Kovra input file as a whole: the header, the solver part of the
// settings pack and the geometry part that the items write, in one file or
// split into a solver file and a geometry file.
#include "core/inputtext.h"
#include "core/userprompt.h"
#include "modules/kovra/formats/kovrainputformat.h"
#include "modules/kovra/simulation/kovraitem.h"
#include "modules/kovra/module/kovramodule.h"
#include "modules/kovra/simulation/kovrasimulation.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QSet>
#include <QTextStream>

#include <algorithm>

namespace {

QString TrKovraInputFile(const char* szText)
{
    return QCoreApplication::translate("CKovraSimulation", szText);
}

// The item types of the geometry part, in the order of the file.
constexpr qint64 s_anKovraExportTypes[] = {0, 3, 1, 4, 5, 7, 8};

} // namespace

// The items come grouped by type in the table's order. Naming and writing both follow this
// sequence, so changing the table changes which item keeps a plain name.
QVector<CItem*> CKovraSimulation::GetExportItems() const
{
    QVector<CItem*> qItems;
    for (qint64 nType : s_anKovraExportTypes)
        qItems += GetItems(nType);
    return qItems;
}

// The first item of a name keeps it and later ones get an appended id, counted from 2: three items
// called "inlet" receive -1, 2 and 3. One set serves all types, so names are unique across them,
// and excluded items reserve none.
void CKovraSimulation::AssignUniqueInputNames(const QVector<CItem*>& qItems, const QVector<qint64>& qExcludedIds)
{
    QSet<QString> qTaken;
    for (CItem* pItem : qItems) {
        auto* pKovraItem = dynamic_cast<CKovraItem*>(pItem);
        if (!pKovraItem || qExcludedIds.contains(pItem->GetId()))
            continue;
        // The id of an earlier export is cleared first, so the numbering depends only on the
        // present items and their order.
        pKovraItem->SetAppendedId(-1);
        qint64 nAppended = 1;
        while (qTaken.contains(pKovraItem->GetInputName(-1)))
            pKovraItem->SetAppendedId(++nAppended);
        qTaken.insert(pKovraItem->GetInputName(-1));
    }
}

// Returns the message for the first text found with a line break, or an empty string. Such a text
// would run on into a new line of the input file and be read there as something else.
QString CKovraSimulation::FindUnsafeInputText(const QVector<qint64>& qExcludedIds) const
{
    if (HasLineBreak(GetName()))
        return TrKovraInputFile("The simulation name holds a line break.");
    const QString sSettings = m_qSolver.FindUnsafeInputText();
    if (!sSettings.isEmpty())
        return sSettings;
    for (const CItem* pItem : GetExportItems()) {
        const auto* pKovraItem = dynamic_cast<const CKovraItem*>(pItem);
        if (!pKovraItem || qExcludedIds.contains(pItem->GetId()))
            continue;
        if (HasLineBreak(pKovraItem->GetDisplayText()) || HasLineBreak(pKovraItem->GetInputName(-1)))
            return TrKovraInputFile("The name of item %1 holds a line break.").arg(pItem->GetId());
    }
    return QString();
}

// Mode 2 stops after the solver part; the other modes go on to the geometry. The result tells only
// whether the solver part was written: a refusal by an item shows up in GetInputFault(), which the
// caller has to ask as well.
bool CKovraSimulation::WriteInputText(QTextStream& qStream, int nMode, const QVector<qint64>& qExcludedIds)
{
    // A fault left from an earlier export would make the caller reject this text.
    ClearInputFault();
    // The time is taken once, so date and hour in the header belong to the same moment.
    const QDateTime qTime = InputFileTime();
    QString sName = GetName();
    // Hyphens are dropped from this copy only: "wing-body" appears in the header as "wingbody".
    sName.remove(QLatin1Char('-'));
    qStream << "#\t ORVIK Version " << ReleaseVersionText << "\n"
            << "#\t Created on " << qTime.toString("dd.MM.yy") << " " << qTime.toString("hh:mm") << "\n"
            << "#\t Simulation Name: " << sName << "\n"
            << "#\t -orvik " << KovraInputFormatVersion << "\n";
    if (!m_qSolver.WriteInputFile(qStream, qExcludedIds, nMode))
        return false;
    if (nMode == 2)
        return true;

    SetItemNumber(1, 1001);
    SetItemNumber(3, 2001);
    SetItemNumber(0, 3001);
    PrintKovraInputProgress("Start Exporting Geometry Data - Get Unique Names");
    // The list is fetched once, so the names are assigned in the very order in which the loops
    // below go through the items.
    const QVector<CItem*> qItems = GetExportItems();
    AssignUniqueInputNames(qItems, qExcludedIds);
    // The writers take the skip list as it stands; what they have written
    // is noted apart (NoteInputWritten) until the text is complete.
    QVector<qint64> qWritten = qExcludedIds;
    m_qInputWritten.clear();
    m_bWritingInput = true;
    struct SWritingInput
    {
        CKovraSimulation* pSimulation;
        // Runs on every way out of the function, so neither the flag nor the list of written ids
        // outlives this text. The object needs its name sWriting: an unnamed one would be
        // destroyed at once.
        ~SWritingInput()
        {
            pSimulation->m_bWritingInput = false;
            pSimulation->m_qInputWritten.clear();
        }
    } sWriting{this};

    qStream << "\n"
            << KovraInputDashLine << "#     Integrators     #\n"
            << KovraInputDashLine << "\n";
    for (CItem* pItem : qItems) {
        auto* pKovraItem = dynamic_cast<CKovraItem*>(pItem);
        if (pKovraItem && pItem->GetType() == 7 && !qExcludedIds.contains(pItem->GetId()) &&
            pKovraItem->WriteInput(qStream, qWritten))
            qStream << "\n";
    }

    qStream << "\n\n"
            << "############################################\n"
            << "#           Geometry Section               #\n"
            << "############################################\n"
            << "\n\n";
    for (CItem* pItem : qItems) {
        const qint64 nType = pItem->GetType();
        auto* pKovraItem = dynamic_cast<CKovraItem*>(pItem);
        // Types 7 and 5 have loops of their own, before and after this one. An item already noted
        // as written, for instance within another item's block, is not written twice.
        if (!pKovraItem || nType == 7 || nType == 5 || qExcludedIds.contains(pItem->GetId()) ||
            IsInputWritten(pItem->GetId()))
            continue;
        if (pItem->GetParentId() != -1 && nType != 4)
            continue;
        // A formation inside another formation is written within its
        // parent's block.
        const CItem* pParent = nType == 4 && pItem->GetParentId() != -1 ? FindItem(pItem->GetParentId(), -1) : nullptr;
        // If the enclosing formation is excluded, nothing else would write this one, so it falls
        // through and is written here.
        if (pParent && pParent->GetType() == 4 && !qExcludedIds.contains(pParent->GetId()))
            continue;
        pKovraItem->WriteInput(qStream, qWritten);
        qStream << "\n";
    }
    // The forcings from the highest priority down to 0, in item order within
    // one priority; sorted rather than counted down, so that any priority a
    // file holds costs no more than the forcings themselves.
    QVector<CItem*> qForcings;
    // A forcing with a negative priority is not written at all.
    for (CItem* pItem : qItems)
        if (pItem->GetType() == 5 && pItem->GetInt("Priority", 0) >= 0)
            qForcings << pItem;
    // The sort must be stable to keep item order among equals: A, B and C with priorities 2, 0 and
    // 2 come out as A, C, B.
    std::stable_sort(qForcings.begin(), qForcings.end(), [](const CItem* a, const CItem* b) {
        return a->GetInt("Priority", 0) > b->GetInt("Priority", 0);
    });
    for (CItem* pItem : qForcings) {
        auto* pKovraItem = dynamic_cast<CKovraItem*>(pItem);
        if (pKovraItem && !qExcludedIds.contains(pItem->GetId()) && pKovraItem->WriteInput(qStream, qWritten))
            qStream << "\n";
    }
    return true;
}

// A split export calls this method once for each file, with modes 2 and 1, which cannot enter the
// split branch again. bSingle forces one file whatever the module setting says.
bool CKovraSimulation::ExportInputFile(const QString& sPath, int nMode, const QVector<qint64>& qExcludedIds,
                                      bool bSingle, bool bShowMessage)
{
    const bool bBatch = GetBool("IsBatchMode", false);
    if (nMode == 0 && !bSingle && CKovraModule::IsSplitInputFile()) {
        // The crop pieces are counted, and confirmed, once for both files.
        if (!ApplyCropSettings())
            return false;
        m_bCropPiecesConfirmed = true;
        // The geometry file is attempted only after the solver file succeeded. If the geometry
        // then fails, the new solver file stays on disk.
        bool bWritten = ExportInputFile(sPath, 2, QVector<qint64>(), false, true);
        if (bWritten)
            bWritten = ExportInputFile(sPath, 1, QVector<qint64>(), false, true);
        // Cleared after failure too, so that the next export asks for confirmation again.
        m_bCropPiecesConfirmed = false;
        if (bWritten && bShowMessage)
            UserPrompt()->Information(TrKovraInputFile("Export Input File"),
                                      TrKovraInputFile("The input file was exported successfully in directory %1")
                                          .arg(QFileInfo(sPath).absolutePath()));
        return bWritten;
    }

    if (!ApplyCropSettings())
        return false;
    // For "run/input_file", mode 1 writes "run/input_file_geometry", mode 2
    // "run/input_file_solver" and mode 0 the plain path.
    const QString sFile = sPath + (nMode == 1 ? "_geometry" : (nMode == 2 ? "_solver" : ""));
    const QString sUnsafe = FindUnsafeInputText(qExcludedIds);
    if (!sUnsafe.isEmpty()) {
        UserPrompt()->Critical(TrKovraInputFile("Input Error"), sUnsafe);
        return false;
    }
    // The whole text first: a refused section or item leaves the file as it was.
    QString sText;
    bool bComplete = false;
    {
        QTextStream qStream(&sText);
        bComplete = WriteInputText(qStream, nMode, qExcludedIds);
    }
    // Asked before bComplete, because an item's refusal still leaves bComplete true, and a refused
    // solver part may have its reason here.
    if (!GetInputFault().isEmpty()) {
        UserPrompt()->Critical(TrKovraInputFile("Input Error"), GetInputFault());
        return false;
    }
    if (!bComplete)
        return false;

    QString sError;
    const InputFileWrite_e eWrite = WriteInputTextFile(sFile, sText, sError);
    if (eWrite == InputFileWrite_e::OpenFailed) {
        if (!bBatch)
            UserPrompt()->Critical(TrKovraInputFile("Write File"),
                                   TrKovraInputFile("Failed to open input file %1 for writing").arg(sFile));
        return false;
    }
    if (eWrite == InputFileWrite_e::WriteFailed) {
        if (!bBatch)
            UserPrompt()->Critical(TrKovraInputFile("Write File"),
                                   TrKovraInputFile("Failed to write input file %1: %2").arg(sFile, sError));
        return false;
    }
    // The two halves of a split export have modes 1 and 2 and stay silent here; the outer call
    // shows one message for both.
    if (nMode == 0 && bShowMessage && !bBatch)
        UserPrompt()->Information(TrKovraInputFile("Export Input File"),
                                  TrKovraInputFile("The input file was exported successfully %1").arg(sFile));
    // The file is already written at this point, so false here means that only the group could not
    // be set.
    return ApplyGroupOwnership(sFile, GetOSGroup());
}

/*
 * Keeps an integrator's subjects as entries under Subject.<id> in the item's pack and writes them
 * out as solver input. There are no data members, so a getter falls back to its default when an
 * entry is absent. A subject starts with AddSubject and has no zone until SetSubjectZoneId or
 * SetSubject gives it one. The zone is held by id and looked up in the simulation at each use, so
 * it can be gone by then. The setters open no undo step; a caller that wants one wraps them in
 * startAction and endAction.
 */
#include "modules/kovra/phantoms/integrator.h"

#include "core/debuglog.h"
#include "core/nametables.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/kovra/simulation/kovratables.h"
#include "simulation/simulationmanager.h"

#include <QTextStream>

namespace {

// Default of both window corners: a subject without stored corners has the window 1 to 1 on each
// axis.
const IVector3D s_nIntegratorUnitCorner(1, 1, 1);

QString IntegratorSubjectKey(qint64 nSubjectId, const char* szName)
{
    return QString("Subject.%1.%2").arg(nSubjectId).arg(QLatin1String(szName));
}

} // namespace

QString GetIntegratorWindowText(qint64 nFace, const IVector3D& nMin, const IVector3D& nMax, const IVector3D& nSize)
{
    static const char* const s_aszIntegratorAxes[] = {"i", "j", "k"};
    QString sText;
    for (int nAxis = 0; nAxis < 3; ++nAxis) {
        // Faces come in pairs per axis, so nFace / 2 is the axis normal to the face. For face 4,
        // size (33, 17, 9) and window (1, 5, 1) to (33, 12, 1), i is full, k is normal, and the
        // text is "j = 5, 12 " with its closing blank.
        if (nAxis == nFace / 2 || (nMin[nAxis] == 1 && nMax[nAxis] == nSize[nAxis]))
            continue;
        sText += QString("%1 = %2, %3 ")
                     .arg(QLatin1String(s_aszIntegratorAxes[nAxis]))
                     .arg(nMin[nAxis])
                     .arg(nMax[nAxis]);
    }
    return sText;
}

CIntegrator::CIntegrator()
{
    SetType(ItemKind);
    SetSelectableMask(IntegratorMask);
}

CIntegrator::~CIntegrator() = default;

void CIntegrator::CreateMainSelectable(qint64 nViewId)
{
    CKovraItem::CreateMainSelectable(nViewId);
}

void CIntegrator::OffsetIds(qint64 nOffset)
{
    for (qint64 nSubject : GetSubjectIds()) {
        const qint64 nZone = GetSubjectZoneId(nSubject);
        // -1 stands for no zone and must not be shifted: with an offset of 100 it would become the
        // id 99.
        if (nZone != -1)
            SetInt(IntegratorSubjectKey(nSubject, "ZoneId"), nZone + nOffset, -1);
    }
    CKovraItem::OffsetIds(nOffset);
}

QVector<qint64> CIntegrator::GetSubjectIds() const
{
    return GetPackKeyIds(QStringLiteral("Subject"));
}

qint64 CIntegrator::AddSubject()
{
    const QVector<qint64> qIds = GetSubjectIds();
    // Ids 1, 2, 5 give 6. The id of a removed last subject is used again.
    const qint64 nId = qIds.isEmpty() ? 1 : qIds.last() + 1;
    // Gives the new subject an entry of its own, so that GetSubjectIds lists it before it has a
    // zone, face or window.
    SetDouble(IntegratorSubjectKey(nId, "Junk"), 1.0, 999999.0);
    return nId;
}

void CIntegrator::RemoveSubject(qint64 nSubjectId)
{
    if (GetSubjectIds().contains(nSubjectId))
        RemovePack(QString("Subject.%1").arg(nSubjectId));
}

qint64 CIntegrator::GetSubjectZoneId(qint64 nSubjectId) const
{
    return GetInt(IntegratorSubjectKey(nSubjectId, "ZoneId"), -1);
}

qint64 CIntegrator::GetSubjectFace(qint64 nSubjectId) const
{
    return GetInt(IntegratorSubjectKey(nSubjectId, "Face"), DefaultFace);
}

IVector3D CIntegrator::GetSubjectIJKMin(qint64 nSubjectId) const
{
    return GetIVector3D(IntegratorSubjectKey(nSubjectId, "IJKMin"), s_nIntegratorUnitCorner);
}

IVector3D CIntegrator::GetSubjectIJKMax(qint64 nSubjectId) const
{
    return GetIVector3D(IntegratorSubjectKey(nSubjectId, "IJKMax"), s_nIntegratorUnitCorner);
}

CItem* CIntegrator::GetSubjectZone(qint64 nSubjectId) const
{
    const ISimulation* pSimulation = GetSimulation();
    const qint64 nZone = GetSubjectZoneId(nSubjectId);
    return pSimulation && nZone != -1 ? pSimulation->FindItem(nZone, -1) : nullptr;
}

// A new subject has zone -1, so the first real zone passes the test and all four entries are
// written. Later changes on the same zone need SetSubjectFace or SetSubjectIJKRange.
void CIntegrator::SetSubject(qint64 nSubjectId, qint64 nZoneId, qint64 nFace, const IVector3D& nIJKMin,
                             const IVector3D& nIJKMax)
{
    if (GetSubjectZoneId(nSubjectId) == nZoneId || !GetSimulation())
        return;
    SetInt(IntegratorSubjectKey(nSubjectId, "ZoneId"), nZoneId, -1);
    SetInt(IntegratorSubjectKey(nSubjectId, "Face"), nFace, DefaultFace);
    SetIVector3D(IntegratorSubjectKey(nSubjectId, "IJKMin"), nIJKMin, s_nIntegratorUnitCorner);
    SetIVector3D(IntegratorSubjectKey(nSubjectId, "IJKMax"), nIJKMax, s_nIntegratorUnitCorner);
}

void CIntegrator::SetSubjectZoneId(qint64 nSubjectId, qint64 nZoneId)
{
    const ISimulation* pSimulation = GetSimulation();
    if (GetSubjectZoneId(nSubjectId) == nZoneId || !pSimulation)
        return;
    const CItem* pZone = nZoneId == -1 ? nullptr : pSimulation->FindItem(nZoneId, -1);
    // Indices are 1-based and inclusive, so the dimensions are the upper corner. An id the
    // simulation does not find is stored all the same, with the window 1 to 1.
    SetSubject(nSubjectId, nZoneId, GetSubjectFace(nSubjectId), s_nIntegratorUnitCorner,
               pZone ? pZone->GetDimensions() : s_nIntegratorUnitCorner);
}

void CIntegrator::SetSubjectFace(qint64 nSubjectId, qint64 nFace)
{
    if (GetSubjectFace(nSubjectId) != nFace)
        SetInt(IntegratorSubjectKey(nSubjectId, "Face"), nFace, DefaultFace);
}

void CIntegrator::SetSubjectIJKRange(qint64 nSubjectId, const IVector3D& nIJKMin, const IVector3D& nIJKMax)
{
    if (GetSubjectIJKMin(nSubjectId) == nIJKMin && GetSubjectIJKMax(nSubjectId) == nIJKMax)
        return;
    SetIVector3D(IntegratorSubjectKey(nSubjectId, "IJKMin"), nIJKMin, s_nIntegratorUnitCorner);
    SetIVector3D(IntegratorSubjectKey(nSubjectId, "IJKMax"), nIJKMax, s_nIntegratorUnitCorner);
}

bool CIntegrator::WriteInput(QTextStream& qStream, QVector<qint64>&)
{
    const ISimulation* pSimulation = GetSimulation();
    if (!pSimulation)
        return false;
    const QString sName = GetInputName(-1);
    const QStringList qKeywords = GetKovraIntegratorQuantityKeywords();
    // Type and wall condition are checked before the first output, so a refused integrator leaves
    // no header behind.
    const qint64 nType = GetInt("IntegratorType", DefaultType);
    if (nType < 0 || nType >= qKeywords.size()) {
        LogError(QString("Integrator %1: type %2 has no solver keyword; the integrator is left out")
                     .arg(sName)
                     .arg(nType));
        return false;
    }
    QString sWall;
    if (nType == 0) {
        qint64 nSubType = GetInt("IntegratorSubType", DefaultSubType);
        // Sub type 2 is settled only here, so it follows a later change of the equation set: 0
        // gives impermeable, another one noslip.
        if (nSubType == 2) {
            const auto* pKovra = dynamic_cast<const CKovraSimulation*>(pSimulation);
            nSubType = pKovra && pKovra->GetSolver().GetEquationSet() == 0 ? 0 : 1;
        }
        if (nSubType != 0 && nSubType != 1) {
            LogError(QString("Integrator %1: wall condition %2 is unknown; the integrator is left out")
                         .arg(sName)
                         .arg(nSubType));
            return false;
        }
        sWall = nSubType == 0 ? QStringLiteral(" impermeable ") : QStringLiteral(" noslip ");
    }
    qStream << "-" << qKeywords.at(int(nType)) << " " << sName << sWall << "\n";

    const QStringList& qFaces = GetCoordinateRangeNames();
    for (qint64 nSubject : GetSubjectIds()) {
        // Null for a subject without zone, for a zone that is gone and for an item of another
        // class. Such a subject loses its line, but the header stays and the result is still true.
        const auto* pZone = dynamic_cast<const CKovraItem*>(GetSubjectZone(nSubject));
        const qint64 nFace = GetSubjectFace(nSubject);
        if (!pZone) {
            LogError(QString("Integrator %1: subject %2 names no zone; it is left out")
                         .arg(sName)
                         .arg(nSubject));
            continue;
        }
        if (nFace < 0 || nFace >= qFaces.size()) {
            LogError(QString("Integrator %1: subject %2 has the unknown face %3; it is left out")
                         .arg(sName)
                         .arg(nSubject)
                         .arg(nFace));
            continue;
        }
        qStream << "\t" << pZone->GetInputName(-1) << " " << qFaces.at(int(nFace)) << " "
                << GetIntegratorWindowText(nFace, GetSubjectIJKMin(nSubject), GetSubjectIJKMax(nSubject),
                                           pZone->GetDimensions())
                << "\n";
    }
    return true;
}

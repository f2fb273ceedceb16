/*
 * Keeps a formation's reference values and motion stages in the item's pack and writes them as one
 * block of solver input. Unset numbers are told by the NotSet value, which the reads pass as their
 * default. The link key and the copy between linked formations cover the same five values, so a
 * value added to one belongs in the other too. Writing first asks the simulation whether the item
 * was already written, then puts the block around the children's own output.
 */
#include "modules/kovra/phantoms/formation.h"

#include "core/inputtext.h"
#include "modules/kovra/simulation/kovrasimulation.h"

#include <QDataStream>
#include <QIODevice>
#include <QTextStream>

namespace {

const DVector3D s_dFormationUnset(CFormation::NotSet, CFormation::NotSet, CFormation::NotSet);

QString FormationStageKey(qint64 nStageId, const char* szName)
{
    return QString("Stage.%1.%2").arg(nStageId).arg(QLatin1String(szName));
}

QString FormationNumber(double dValue)
{
    return FormatInputNumber(dValue, 10);
}

} // namespace

CFormation::CFormation()
{
    SetType(ItemKind);
    SetSelectableMask(FormationMask);
    SetContainer(true);
    SetDescription(QStringLiteral("0 Item(s)"));
}

CFormation::~CFormation() = default;

QByteArray CFormation::GetLinkKey() const
{
    QByteArray qKey;
    QDataStream qStream(&qKey, QIODevice::WriteOnly);
    const DVector3D dLength = GetDVector3D("1D.RefLength", s_dFormationUnset);
    const DVector3D dPoint = GetDVector3D("1D.RefPoint", s_dFormationUnset);
    // The streaming order is part of the key: two formations give equal keys only if the values
    // match in turn.
    qStream << GetDouble("1D.RefArea", NotSet) << dLength.x << dLength.y << dLength.z << dPoint.x << dPoint.y
            << dPoint.z << GetBool("1D.RefPointInside", false) << GetText(0);
    return qKey;
}

bool CFormation::CopyLinkedDataFrom(const CItem* pOther)
{
    if (!pOther || pOther->GetType() != GetType())
        return false;
    SetDouble("1D.RefArea", pOther->GetDouble("1D.RefArea", NotSet), NotSet);
    SetDVector3D("1D.RefLength", pOther->GetDVector3D("1D.RefLength", s_dFormationUnset), s_dFormationUnset);
    SetDVector3D("1D.RefPoint", pOther->GetDVector3D("1D.RefPoint", s_dFormationUnset), s_dFormationUnset);
    SetBool("1D.RefPointInside", pOther->GetBool("1D.RefPointInside", false), false);
    SetText(0, pOther->GetText(0));
    return true;
}

QVector<qint64> CFormation::GetStageIds() const
{
    return GetPackKeyIds(QStringLiteral("Stage"));
}

qint64 CFormation::AddStage()
{
    const QVector<qint64> qIds = GetStageIds();
    // Stages 1, 2 and 3 give 4 next. Removing 2 leaves its number unused, while removing 3 makes
    // the next stage 3 again.
    const qint64 nId = qIds.isEmpty() ? 1 : qIds.last() + 1;
    // One stored value is enough for the stage's pack to exist and be listed by GetStageIds; its
    // time span stays unset.
    SetDouble(FormationStageKey(nId, "Junk"), 1.0, NotSet);
    return nId;
}

void CFormation::RemoveStage(qint64 nStageId)
{
    if (GetStageIds().contains(nStageId))
        RemovePack(QString("Stage.%1").arg(nStageId));
}

bool CFormation::WriteInput(QTextStream& qStream, QVector<qint64>& qWrittenIds)
{
    // Written once: inside the item that holds it, or on its own. The skip
    // list is not the place to note it: the phantoms and zones after it
    // would leave it out as a subject.
    auto* pSimulation = dynamic_cast<CKovraSimulation*>(GetSimulation());
    if (pSimulation && !pSimulation->NoteInputWritten(GetId()))
        return true;
    const QString sName = GetInputName(-1);
    const QString sVertex = QString("%1.vertex").arg(sName);
    const DVector3D dPoint = GetDVector3D("1D.RefPoint", s_dFormationUnset);
    // x alone decides whether the point is set, so a point whose x is exactly 999999 counts as
    // unset.
    const bool bPoint = dPoint.x != NotSet;
    const bool bInside = GetBool("1D.RefPointInside", false);
    const QString sVertexLine = QString("-vertex %1 %2 %3 %4\n")
                                    .arg(sVertex, FormationNumber(dPoint.x), FormationNumber(dPoint.y),
                                         FormationNumber(dPoint.z));

    qStream << "-formation new " << sName << "\n";
    const double dArea = GetDouble("1D.RefArea", NotSet);
    if (dArea != NotSet)
        qStream << "-formation refarea " << FormationNumber(dArea) << "\n";
    const DVector3D dLength = GetDVector3D("1D.RefLength", s_dFormationUnset);
    if (dLength.x != NotSet)
        qStream << "-formation reflen " << FormationNumber(dLength.x) << " " << FormationNumber(dLength.y) << " "
                << FormationNumber(dLength.z) << "\n";
    if (bPoint) {
        // The refpoint line names the vertex. Its definition comes before that line when the point
        // is inside, and after the closing line otherwise.
        if (bInside)
            qStream << sVertexLine;
        qStream << "-formation refpoint " << sVertex << "\n";
    }
    const QVector<qint64> qStages = GetStageIds();
    if (!qStages.isEmpty()) {
        qStream << "-dof\n";
        for (qint64 nStage : qStages)
            qStream << "span start " << FormationNumber(GetDouble(FormationStageKey(nStage, "SpanMin"), NotSet))
                    << " end " << FormationNumber(GetDouble(FormationStageKey(nStage, "SpanMax"), NotSet)) << "\n";
    }
    // The children's result is held back until the closing lines are out, so the block is closed
    // even when a child reports false.
    const bool bChildren = CKovraItem::WriteInput(qStream, qWrittenIds);
    qStream << "-formation clear\n";
    if (bPoint && !bInside)
        qStream << sVertexLine;
    return bChildren;
}

/*
 * Keeps a body's settings, shares three of them with linked bodies and writes the body to the
 * solver input ahead of its zones. CopyLinkedDataFrom and GetLinkKey cover the same three values
 * with the same defaults, so a change to one has to be made in the other.
 */
#include "modules/kovra/zones/body.h"

#include "core/inputtext.h"
#include "modules/kovra/simulation/kovrasimulation.h"

#include <QDataStream>
#include <QTextStream>

CBody::CBody()
{
    SetType(1);
    SetSelectableMask(256);
    SetContainer(true);
    SetDescription("0 Item(s)");
}

CBody::~CBody() = default;

bool CBody::CopyLinkedDataFrom(const CItem* pOther)
{
    if (!pOther || pOther->GetType() != GetType())
        return false;
    SetBool("1D.Multiblock", pOther->GetBool("1D.Multiblock", false), false);
    SetBool("1D.External", pOther->GetBool("1D.External", true), true);
    SetText(0, pOther->GetText(0));
    return true;
}

QByteArray CBody::GetLinkKey() const
{
    QByteArray qKey;
    QDataStream s(&qKey, QIODevice::WriteOnly);
    s << GetBool("1D.Multiblock", false) << GetBool("1D.External", true) << GetText(0);
    return qKey;
}

bool CBody::WriteInput(QTextStream& qStream, QVector<qint64>& qWrittenIds)
{
    auto* pSimulation = dynamic_cast<CKovraSimulation*>(GetSimulation());
    if (!pSimulation)
        return false;
    // Tested before the first write, so a refused body leaves the stream untouched. A break would
    // end the comment line early and put the rest of the name on a line of its own.
    if (HasLineBreak(GetDisplayText())) {
        pSimulation->ReportInputFault(QString("The name of body %1 holds a line break.").arg(GetId()));
        return false;
    }
    // A cropped zone turns the keyword on in the output only; the stored setting stays false.
    const bool bMultiblock = GetBool("1D.Multiblock", false) || HasCroppedZone(qWrittenIds);
    qStream << "# Body: " << GetDisplayText() << " (" << pSimulation->TakeItemNumber(1) << ")\n";
    qStream << "-body new " << GetInputName(-1) << " " << (GetBool("1D.External", true) ? "external" : "internal")
            << " " << (bMultiblock ? "multiblock" : "") << "\n";
    if (!GetBool("1D.CutZones", true))
        qStream << "-chimera do.not.cut.holes.in all\n";
    return CKovraItem::WriteInput(qStream, qWrittenIds);
}

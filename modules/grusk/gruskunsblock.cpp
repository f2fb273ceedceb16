/*
 * Writes one unstructured block's part of the Grusk input file and creates the selectables of its
 * boundary conditions. WriteUnsSection takes the material and the scoped output lines from the
 * solver of the block's simulation, then calls WriteBCSection for each BC index. The values of a
 * boundary condition are read from the block's own settings, by index and name.
 */
#include "modules/grusk/gruskunsblock.h"

#include "core/inputtext.h"
#include "modules/grusk/gruskbcselectable.h"
#include "modules/grusk/gruskkeywords.h"
#include "modules/grusk/grusksimulation.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/unstructured/outputscopes.h"

#include <QTextStream>

namespace {

// The BC parameters the "--bc" section writes, in order, with their solver
// keywords.
const char* const s_szGruskBCParameters[][2] = {
    {"Temperature", "Ts"}, {"Pressure", "Pg"},   {"Qs", "qs"},         {"RadEq", "rad.eq"},
    {"TInf", "T.inf"},     {"Conv", "conv"},     {"Hr", "Hr"},         {"Lambda", "lambda"},
    {"NodeX", "node_x"},   {"NodeY", "node_y"},  {"NodeZ", "node_z"}};

// Index 2 and "BCType" give "BC.2.BCType".
QString GruskBCKey(qint64 nIndex, const char* szName)
{
    return QString("BC.%1.%2").arg(nIndex).arg(QLatin1String(szName));
}

} // namespace

CGruskUnsBlock::CGruskUnsBlock() = default;
CGruskUnsBlock::~CGruskUnsBlock() = default;

void CGruskUnsBlock::SetGridScale(double dScale)
{
    SetScale(dScale);
}

double CGruskUnsBlock::GetGridScale() const
{
    return GetScale();
}

ISelectable* CGruskUnsBlock::NewBCSelectable(qint64 nViewId, qint64 nIndex) const
{
    return new CGruskBCSelectable(BCMask, GetSimulationId(), nViewId, GetId(), nIndex, true);
}

QList<ISelectable*> CGruskUnsBlock::FindBCSelectables(qint64 nViewId, qint64 nIndex) const
{
    return GetBCSelectables(nViewId, nIndex);
}

void CGruskUnsBlock::RemoveBCSelectables(qint64 nViewId, qint64 nIndex)
{
    CSelectableManager* pManager = CSelectableManager::Instance();
    // The selectables come as a list of their own, so unregistering them does not disturb the
    // loop. The flag true also deletes them, and pointers to them must not be used afterwards.
    for (ISelectable* p : FindBCSelectables(nViewId, nIndex))
        pManager->UnregisterSelectable(p, true);
}

QString CGruskUnsBlock::GetBCTypeKeyword(qint64 nIndex) const
{
    // A BC without a stored type is treated as type 0.
    return GetGruskTableEntry(GetGruskBCTypeKeywords(), GetInt(GruskBCKey(nIndex, "BCType"), 0));
}

void CGruskUnsBlock::WriteUnsSection(QTextStream& qStream) const
{
    const auto* pSimulation = dynamic_cast<const CGruskSimulation*>(GetSimulation());
    if (!pSimulation)
        return;
    const CGruskSolver& qSolver = pSimulation->GetSolver();
    WriteUnsSectionHead(qStream);
    for (int n = 0; n < qSolver.GetMaterialCount(); ++n) {
        const QString sMaterial = QString("Material.%1.").arg(qSolver.GetMaterialId(n));
        // The materials list their blocks, not the other way round, so the block searches for its
        // own id. The first match wins: a block listed by the first and third materials gets the
        // first one's name.
        if (qSolver.GetIntVector(sMaterial + "BlockList", {}).contains(GetId())) {
            qStream << "\t-material " << qSolver.GetString(sMaterial + "Name", QString()) << '\n';
            break;
        }
    }
    qSolver.WriteScopedOutputLines(IVector3D(0, GetId(), OutputScopes::AnyPlace), qStream);
    WriteScaleLine(qStream);
    for (qint64 nIndex : GetBCIndexes())
        WriteBCSection(nIndex, qStream);
}

void CGruskUnsBlock::WriteBCSection(qint64 nIndex, QTextStream& qStream) const
{
    if (!GetSimulation())
        return;
    const QString sKeyword = GetBCTypeKeyword(nIndex);
    // Without a keyword there is no valid "-type" line, so the whole section is left out, not just
    // that line.
    if (sKeyword.isEmpty())
        return;
    qStream << "--bc\n"
            << "\t-name " << GetString(GruskBCKey(nIndex, "Name"), QString()) << '\n'
            << "\t-type " << sKeyword << '\n';
    // The table's order is the order in the file, and a parameter that is not set gives no line.
    for (const auto& szParameter : s_szGruskBCParameters) {
        const double dValue = GetBCParameter(nIndex, QLatin1String(szParameter[0]));
        if (dValue != NotSet)
            qStream << "\t-" << szParameter[1] << ' ' << FormatInputNumber(dValue) << '\n';
    }
    const double dRobinA = GetBCParameter(nIndex, "Robin_A");
    const double dRobinG = GetBCParameter(nIndex, "Robin_G");
    // Both numbers belong to one option, so one without the other writes nothing.
    if (dRobinA != NotSet && dRobinG != NotSet)
        qStream << "\t-robin " << FormatInputNumber(dRobinA) << ' ' << FormatInputNumber(dRobinG) << '\n';
}

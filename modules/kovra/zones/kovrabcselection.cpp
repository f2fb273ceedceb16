/*
 * Works out the value that a set of chosen boundary conditions agree on, and finds the zones an
 * edit of them has to reach. The getters run one shared walk that stops at the first gone
 * condition or differing value, then turn its outcome into their own answer; the component
 * fraction has a loop of its own. Nothing is kept between calls, so each call looks the zones up
 * again by id.
 */
#include "modules/kovra/zones/kovrabcselection.h"

#include "modules/kovra/simulation/kovrahelptexts.h"
#include "modules/kovra/simulation/kovratables.h"
#include "modules/kovra/zones/zone.h"
#include "simulation/simulation.h"

namespace KovraBCSelection {

namespace {

enum BCAgreement_e { BCCommon_e, BCDiffer_e, BCMissing_e, BCNoSimulation_e, BCNoneChosen_e };

QString BCSelectionKey(qint64 nCondition, const QString& sName)
{
    return QString("BC.%1.%2").arg(nCondition).arg(sName);
}

// One walk for every common value: fRead gives a condition's value, the
// first one read is kept and a later one that differs ends the walk.
template <typename T, typename Read>
BCAgreement_e BCCommonWalk(const ISimulation* pSimulation, const BCList& qChosen, Read fRead, T& tValue)
{
    // A missing simulation is reported ahead of an empty choice, and some getters answer the two
    // differently: GetCommonIsForce gives -1 for the first and 1 for the second.
    if (!pSimulation)
        return BCNoSimulation_e;
    if (qChosen.isEmpty())
        return BCNoneChosen_e;
    for (int n = 0; n < qChosen.size(); ++n) {
        const CZone* pZone = FindBCZone(pSimulation, qChosen[n]);
        if (!pZone)
            return BCMissing_e;
        // The order of the choice decides which outcome wins: values 1, 2 and then a gone
        // condition end as differing, while 1, gone, 2 ends as missing.
        const T tRead = fRead(*pZone, qint64(qChosen[n].second));
        if (n == 0)
            tValue = tRead;
        else if (!(tRead == tValue))
            return BCDiffer_e;
    }
    return BCCommon_e;
}

qint64 BCReadKey(const CZone& qZone, const QString& sKey, qint64 nDefault)
{
    return qZone.GetInt(sKey, nDefault);
}

bool BCReadKey(const CZone& qZone, const QString& sKey, bool bDefault)
{
    return qZone.GetBool(sKey, bDefault);
}

// The common value of an integer or bool key "BC.%1.<sName>".
template <typename T>
BCAgreement_e BCCommonKey(const ISimulation* pSimulation, const BCList& qChosen, const QString& sName, T tDefault,
                          T& tValue)
{
    // An absent key reads as the default, so a condition that never stored the key agrees with one
    // that stores the default itself.
    return BCCommonWalk<T>(
        pSimulation, qChosen,
        [&](const CZone& qZone, qint64 nCondition) { return BCReadKey(qZone, BCSelectionKey(nCondition, sName), tDefault); },
        tValue);
}

// The answer of a getter by agreement: no simulation, none chosen, missing,
// differ; the common value otherwise.
int BCAnswer(BCAgreement_e eAgreement, int nNoSimulation, int nNone, int nMissing, int nDiffer, int nCommon)
{
    switch (eAgreement) {
    case BCNoSimulation_e:
        return nNoSimulation;
    case BCNoneChosen_e:
        return nNone;
    case BCMissing_e:
        return nMissing;
    case BCDiffer_e:
        return nDiffer;
    default:
        return nCommon;
    }
}

} // namespace

CZone* FindZone(const ISimulation* pSimulation, const BCPair& qPair)
{
    if (!pSimulation || qPair.first == -1)
        return nullptr;
    return dynamic_cast<CZone*>(pSimulation->FindItem(qint64(qPair.first), -1));
}

CZone* FindBCZone(const ISimulation* pSimulation, const BCPair& qPair)
{
    CZone* pZone = FindZone(pSimulation, qPair);
    return pZone && pZone->FindBC(qPair.second) >= 0 ? pZone : nullptr;
}

QList<QPair<CZone*, qint64>> LinkedTargets(const ISimulation* pSimulation, const BCList& qChosen)
{
    QList<QPair<CZone*, qint64>> qTargets;
    if (!pSimulation)
        return qTargets;
    // Repeats are not filtered out: if zones 5 and 7 share a link group and both are chosen with
    // condition 1, each can be listed twice, so a write through this list must bear being
    // repeated.
    for (const BCPair& qPair : qChosen) {
        // Only the zone has to exist here. If it has lost the condition itself, the linked zones
        // that still hold it are targets all the same.
        if (!FindZone(pSimulation, qPair))
            continue;
        for (CItem* pItem : pSimulation->GetItemLinkGroupEx(qint64(qPair.first), true))
            if (auto* pZone = dynamic_cast<CZone*>(pItem); pZone && pZone->FindBC(qPair.second) >= 0)
                qTargets.append({pZone, qint64(qPair.second)});
    }
    return qTargets;
}

int GetCommonBCType(const ISimulation* pSimulation, const BCList& qChosen)
{
    qint64 nValue = 0;
    const BCAgreement_e e = BCCommonKey<qint64>(pSimulation, qChosen, "BCType", 0, nValue);
    return BCAnswer(e, NoCommonFamily, NoCommonFamily, NoCommonFamily, NoCommonFamily, int(nValue));
}

int GetCommonBCSubType(const ISimulation* pSimulation, const BCList& qChosen)
{
    qint64 nValue = -1;
    const BCAgreement_e e = BCCommonKey<qint64>(pSimulation, qChosen, "BCSubType", -1, nValue);
    return BCAnswer(e, -1, -1, -1, -1, int(nValue));
}

int GetCommonIsForce(const ISimulation* pSimulation, const BCList& qChosen)
{
    bool bValue = true;
    const BCAgreement_e e = BCCommonKey<bool>(pSimulation, qChosen, "IsForce", true, bValue);
    return BCAnswer(e, -1, 1, -1, -1, bValue ? 1 : 0);
}

int GetCommonIsEntity(const ISimulation* pSimulation, const BCList& qChosen)
{
    bool bValue = true;
    const BCAgreement_e e = BCCommonKey<bool>(pSimulation, qChosen, "IsEntity", true, bValue);
    return BCAnswer(e, -1, 1, -1, -1, bValue ? 1 : 0);
}

int GetCommonIsDistance(const ISimulation* pSimulation, const BCList& qChosen)
{
    qint64 nValue = 2;
    const BCAgreement_e e = BCCommonKey<qint64>(pSimulation, qChosen, "IsDistance", 2, nValue);
    return BCAnswer(e, 0, 2, -1, -1, int(nValue));
}

int GetCommonWallFunctionIndex(const ISimulation* pSimulation, const BCList& qChosen)
{
    const QVector<int> qValues = GetKovraWallFunctionValues();
    qint64 nValue = 2;
    const BCAgreement_e e = BCCommonKey<qint64>(pSimulation, qChosen, "WallFunc", 2, nValue);
    // The round trip through int keeps a large stored number from being cut down to a valid entry:
    // 4294967298 would become 2.
    const int nCommon = nValue == int(nValue) ? qValues.indexOf(int(nValue)) : -1;
    return BCAnswer(e, -1, qValues.indexOf(2), -1, -1, nCommon);
}

int GetCommonFaceDirection(const ISimulation* pSimulation, const BCList& qChosen)
{
    qint64 nValue = 0;
    const BCAgreement_e e = BCCommonWalk<qint64>(
        pSimulation, qChosen,
        [](const CZone& qZone, qint64 nCondition) { return qint64(FaceNormalAxis(qZone.GetBCFace(nCondition))); },
        nValue);
    return BCAnswer(e, -1, -1, -1, -1, int(nValue));
}

int GetCommonUseComponents(const ISimulation* pSimulation, const BCList& qChosen)
{
    bool bValue = false;
    const BCAgreement_e e = BCCommonKey<bool>(pSimulation, qChosen, "UseComponents", false, bValue);
    return BCAnswer(e, -1, -1, -1, 2, bValue ? 1 : 0);
}

double GetCommonParameter(const ISimulation* pSimulation, const BCList& qChosen, const QString& sName)
{
    double dValue = KovraNotSet;
    const BCAgreement_e e = BCCommonWalk<double>(
        pSimulation, qChosen,
        [&](const CZone& qZone, qint64 nCondition) { return qZone.GetBCParameter(nCondition, sName); }, dValue);
    // After a difference or a miss dValue may already hold the first condition's value, so it is
    // handed out for full agreement alone.
    if (e == BCCommon_e)
        return dValue;
    return e == BCDiffer_e ? MultipleValue : KovraNotSet;
}

double GetCommonComponentFraction(const ISimulation* pSimulation, const BCList& qChosen, qint64 nComponent)
{
    if (!pSimulation)
        return 0.0;
    double dRunning = KovraNotSet;
    for (const BCPair& qPair : qChosen) {
        const CZone* pZone = FindZone(pSimulation, qPair);
        if (!pZone)
            return 0.0;
        const double dValue =
            pZone->GetDouble(QString("BCComp.%1.%2.Data").arg(qPair.second).arg(nComponent), KovraNotSet);
        // Until a fraction turns up this copies the not-set marker too, and the comparison below
        // then passes. Not set, 30, 30 gives 30; 30, not set gives MultipleValue.
        if (dRunning == KovraNotSet)
            dRunning = dValue;
        if (dRunning != dValue)
            return MultipleValue;
    }
    if (dRunning != KovraNotSet)
        return dRunning;
    const QStringList& qComponents = GetMulvComponentList();
    const bool bOxygen = nComponent >= 0 && nComponent < qComponents.size() &&
                         qComponents.at(int(nComponent)) == QLatin1String("O2");
    return bOxygen ? 22.0 : 1e-5;
}

int WallFunctionValueAt(int nIndex)
{
    const QVector<int> qValues = GetKovraWallFunctionValues();
    // As unsigned, -1 becomes 4294967295, so one comparison turns away negative indices too.
    return uint(nIndex) < uint(qValues.size()) ? qValues[nIndex] : 2;
}

QString ParameterText(double dValue)
{
    // Both markers are ordinary doubles and would print as numbers, so they are caught before
    // formatting. With six digits 1234567 shows as 1.23457e+06.
    if (dValue == KovraNotSet)
        return QString();
    if (dValue == MultipleValue)
        return QStringLiteral("-Multiple-");
    return QString::number(dValue, 'g', 6);
}

int SurfacePriorityIndex(double dValue)
{
    // The not-set marker would fail the range test and come out as -1, so it is tested first. The
    // range test is negated so that NaN fails it too and never reaches the conversion to int.
    if (dValue == KovraNotSet)
        return 4;
    // A value no choice stands for (the marker of differing values too)
    // shows no choice.
    if (!(dValue >= 0.0 && dValue < 5.0))
        return -1;
    return int(dValue);
}

int FaceNormalAxis(qint64 nFace)
{
    // Division and remainder round toward zero, so a negative face needs the + 3: face -3 gives
    // -1, then -1, then 2. Face 5 gives 2, and face 7 wraps round to 0.
    return int(((nFace / 2) % 3 + 3) % 3);
}

int FaceMAxis(qint64 nFace)
{
    // Normal, M and N follow each other cyclically: face 4 has normal 2, M 0 and N 1.
    return (FaceNormalAxis(nFace) + 1) % 3;
}

int FaceNAxis(qint64 nFace)
{
    return (FaceNormalAxis(nFace) + 2) % 3;
}

} // namespace KovraBCSelection

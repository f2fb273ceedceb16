/*
 * Converts a zone's view state to and from its binary and JSON forms. Writer and reader walk the
 * same sequence: dimensions, the three selectable lists, then the surfaces. ZoneStateLists maps
 * the loop index 0 to 2 to a list, so one loop serves all three kinds. The binary pair handles
 * qDrawables and the JSON pair qJsonDrawables, with no conversion between them: a state read from
 * bytes and written as JSON gets empty "drawables" arrays. The bytes carry no tags, so a change of
 * order in WriteZoneViewState has to be matched in ReadZoneViewState.
 */
#include "modules/kovra/zones/zonestate.h"

#include "core/streambytes.h"

#include <QDataStream>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>

namespace {

// Indexed by the same 0 to 2 as ZoneStateLists, so the orders must agree: list 1 is "bcs" and its
// entries keep their key under "bcIndex".
const char* const s_szZoneKeyNames[3] = {"face", "bcIndex", "envelopeIndex"};
const char* const s_szZoneListNames[3] = {"faces", "bcs", "envelopes"};

// The selectable lists of a state in stream order.
QVector<SZoneSelectableState>* ZoneStateLists(SZoneViewState& s, int n)
{
    return n == 0 ? &s.qFaces : (n == 1 ? &s.qBCs : &s.qEnvelopes);
}

const QVector<SZoneSelectableState>& ZoneStateLists(const SZoneViewState& s, int n)
{
    return n == 0 ? s.qFaces : (n == 1 ? s.qBCs : s.qEnvelopes);
}

// A JSON number truncated to an integer; the fallback for anything that is
// no finite number within the 64-bit range.
qint64 ZoneJsonInteger(const QJsonValue& qValue, qint64 nFallback)
{
    // A missing value or one of another type, such as a string, yields the NaN and so ends in the
    // fallback.
    const double d = qValue.toDouble(std::nan(""));
    // The limit lies below 2^63, about 9.22e18, so the cast that follows stays defined; 3.9 gives
    // 3 and -3.9 gives -3.
    if (!std::isfinite(d) || std::fabs(d) >= 9.0e18)
        return nFallback;
    return qint64(d);
}

QJsonArray ZoneJsonTriple(const IVector3D& n)
{
    return QJsonArray{double(n.i), double(n.j), double(n.k)};
}

IVector3D ZoneTripleFromJson(const QJsonValue& qValue)
{
    const QJsonArray qArray = qValue.toArray();
    if (qArray.size() < 3)
        return IVector3D(0, 0, 0);
    return IVector3D(ZoneJsonInteger(qArray[0], 0), ZoneJsonInteger(qArray[1], 0), ZoneJsonInteger(qArray[2], 0));
}

} // namespace

QByteArray WriteZoneViewState(const SZoneViewState& sState)
{
    return CStreamBytes::Write([&sState](CStreamBytes& w) {
        w.Put(sState.nDimensions);
        for (int n = 0; n < 3; ++n) {
            const QVector<SZoneSelectableState>& qList = ZoneStateLists(sState, n);
            // Written as 64 bits because the reader extracts a qint64; a narrower type would shift
            // everything after it.
            w.Put(qint64(qList.size()));
            for (const SZoneSelectableState& e : qList) {
                w.Put(e.nKey);
                w.Put(e.qDrawables);
            }
        }
        w.Put(qint64(sState.qSurfaces.size()));
        for (const SZoneSurfaceState& e : sState.qSurfaces) {
            w.Put(qint64(e.nDirection));
            w.Put(e.nValue);
            w.Put(e.nMin);
            w.Put(e.nMax);
            w.Put(e.qDrawables);
        }
    });
}

bool ReadZoneViewState(const QByteArray& qData, SZoneViewState& sState)
{
    // The lists are filled by appending, so entries left from an earlier use would otherwise stay
    // in front of the new ones.
    sState = SZoneViewState();
    QDataStream s(qData);
    s >> sState.nDimensions;
    for (int n = 0; n < 3; ++n) {
        qint64 nCount = -1;
        s >> nCount;
        if (s.status() != QDataStream::Ok || nCount < 0)
            return false;
        QVector<SZoneSelectableState>* pList = ZoneStateLists(sState, n);
        // One entry at a time while the data lasts.
        for (qint64 i = 0; i < nCount; ++i) {
            SZoneSelectableState e;
            s >> e.nKey >> e.qDrawables;
            // Tested per entry, so a huge count on short data ends at the first missing entry.
            if (s.status() != QDataStream::Ok)
                return false;
            pList->append(e);
        }
    }
    qint64 nCount = -1;
    s >> nCount;
    if (s.status() != QDataStream::Ok || nCount < 0)
        return false;
    for (qint64 i = 0; i < nCount; ++i) {
        SZoneSurfaceState e;
        qint64 nDirection = 0;
        s >> nDirection >> e.nValue >> e.nMin >> e.nMax >> e.qDrawables;
        if (s.status() != QDataStream::Ok)
            return false;
        // Bounded because the direction selects a component of an index triple: 7 becomes 2 and -1
        // becomes 0.
        e.nDirection = int(qBound<qint64>(0, nDirection, 2));
        sState.qSurfaces.append(e);
    }
    return true;
}

QJsonObject ZoneViewStateToJson(const SZoneViewState& sState)
{
    QJsonObject qState;
    qState["dimensions"] = ZoneJsonTriple(sState.nDimensions);
    for (int n = 0; n < 3; ++n) {
        QJsonArray qArray;
        for (const SZoneSelectableState& e : ZoneStateLists(sState, n)) {
            QJsonObject qEntry;
            // JSON numbers are doubles, so keys are exact up to 2^53.
            qEntry[s_szZoneKeyNames[n]] = double(e.nKey);
            qEntry["drawables"] = e.qJsonDrawables;
            qArray.append(qEntry);
        }
        qState[s_szZoneListNames[n]] = qArray;
    }
    QJsonArray qSurfaces;
    for (const SZoneSurfaceState& e : sState.qSurfaces) {
        QJsonObject qEntry;
        qEntry["constantDirection"] = e.nDirection;
        qEntry["constantValue"] = ZoneJsonTriple(e.nValue);
        qEntry["ijkMin"] = ZoneJsonTriple(e.nMin);
        qEntry["ijkMax"] = ZoneJsonTriple(e.nMax);
        qEntry["drawables"] = e.qJsonDrawables;
        qSurfaces.append(qEntry);
    }
    qState["surfaces"] = qSurfaces;
    return qState;
}

SZoneViewState ZoneViewStateFromJson(const QJsonObject& qState)
{
    SZoneViewState sState;
    sState.nDimensions = ZoneTripleFromJson(qState.value("dimensions"));
    for (int n = 0; n < 3; ++n) {
        QVector<SZoneSelectableState>* pList = ZoneStateLists(sState, n);
        for (const QJsonValue& qValue : qState.value(s_szZoneListNames[n]).toArray()) {
            // An entry that is no object reads as an empty one and is still appended, with key -1,
            // so later entries keep their positions.
            const QJsonObject qEntry = qValue.toObject();
            SZoneSelectableState e;
            e.nKey = ZoneJsonInteger(qEntry.value(s_szZoneKeyNames[n]), -1);
            e.qJsonDrawables = qEntry.value("drawables").toArray();
            pList->append(e);
        }
    }
    for (const QJsonValue& qValue : qState.value("surfaces").toArray()) {
        const QJsonObject qEntry = qValue.toObject();
        SZoneSurfaceState e;
        e.nDirection = int(qBound<qint64>(0, ZoneJsonInteger(qEntry.value("constantDirection"), 0), 2));
        e.nValue = ZoneTripleFromJson(qEntry.value("constantValue"));
        e.nMin = ZoneTripleFromJson(qEntry.value("ijkMin"));
        e.nMax = ZoneTripleFromJson(qEntry.value("ijkMax"));
        e.qJsonDrawables = qEntry.value("drawables").toArray();
        sState.qSurfaces.append(e);
    }
    return sState;
}

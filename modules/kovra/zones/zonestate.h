#pragma once
// The per-view state of a zone's selectables as a simulation file and a
// display-state file hold it: the zone's dimensions when it was saved, then
// per kind of selectable the key that finds it again with the display states
// of its drawables (faces by face index, boundary conditions and envelopes
// by their ids, added grid surfaces by position with their placement).
//
// Binary form, a data stream: the dimensions (three 64-bit integers); the
// face count, then per face its index and drawable bytes; the same for the
// conditions and the envelopes; the surface count, then per surface its
// direction, constant value, minimum, maximum (index triples) and drawable
// bytes. Counts are 64-bit.
//
// JSON form: "dimensions" [3], "faces" [{"face", "drawables"}], "bcs"
// [{"bcIndex", "drawables"}], "envelopes" [{"envelopeIndex", "drawables"}],
// "surfaces" [{"constantDirection", "constantValue", "ijkMin", "ijkMax",
// "drawables"}]. Numbers are read as doubles and truncated; a triple that is
// missing or shorter than three reads (0, 0, 0).
//
// These forms come from files: a count is trusted only as far as the data
// lasts, and nothing is sized from it.

#include "core/geometry.h"

#include <QByteArray>
#include <QJsonArray>
#include <QVector>

class QJsonObject;

// One face, condition or envelope: its key and its drawables' states, in
// the binary or the JSON form (whichever the state was read from).
struct SZoneSelectableState
{
    qint64 nKey = -1;
    QByteArray qDrawables;
    QJsonArray qJsonDrawables;
};

// One grid surface added by the user.
struct SZoneSurfaceState
{
    int nDirection = 0; // 0 I, 1 J, 2 K
    IVector3D nValue;   // constant value: component nDirection is the index
    IVector3D nMin;
    IVector3D nMax;
    QByteArray qDrawables;
    QJsonArray qJsonDrawables;
};

struct SZoneViewState
{
    IVector3D nDimensions;
    QVector<SZoneSelectableState> qFaces;
    QVector<SZoneSelectableState> qBCs;
    QVector<SZoneSelectableState> qEnvelopes;
    QVector<SZoneSurfaceState> qSurfaces;
};

QByteArray WriteZoneViewState(const SZoneViewState& sState);
// False for bytes that end early or hold a negative count; sState is then
// undefined.
bool ReadZoneViewState(const QByteArray& qData, SZoneViewState& sState);

QJsonObject ZoneViewStateToJson(const SZoneViewState& sState);
// Never fails: what is missing reads as empty. A number that is not finite
// or does not fit an integer reads as -1 for a key and 0 elsewhere; a
// direction outside 0 to 2 is bounded into it.
SZoneViewState ZoneViewStateFromJson(const QJsonObject& qState);

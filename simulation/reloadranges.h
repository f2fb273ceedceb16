#pragma once
// Colour ranges across a reload of a simulation's data. A range that was the
// data's (the union of the own ranges of the drawables that share it, or the
// variable's whole range) is taken again from the data read anew; a range
// the user set to anything else stays as it is.
//
// A colouring whose variable the reload removed (its file no longer read)
// is kept by the variable's name, owner and location, with the drawables it
// coloured; a later reload that brings a variable of that name back gives it
// to those of them that still show no variable, with the range they had (or
// the new data's range, when theirs was the data's).

#include <QPair>
#include <QString>
#include <QVector>
#include <QtGlobal>

struct SReloadRange
{
    qint64 m_nViewId = -1;
    qint64 m_nVariableId = -1;
    QPair<double, double> m_qRange;
    // True: the variable's whole range; false: the drawables' own ranges.
    bool m_bWhole = false;
    // Whether the range was the data's (else the user's, which stays).
    bool m_bFollows = true;
    // The colouring itself, for a variable that may go with the reload.
    QVector<qint64> m_qDrawableIds;
    qint64 m_nOwner = -1;
    QString m_sVariableName;
    qint32 m_nLocation = 0;
};

namespace ReloadRanges {

// The ranges of the simulation's drawables in its views that follow the data.
QVector<SReloadRange> Capture(qint64 nSimulationId);
// After the reload (the views restored, the variables' caches cleared): the
// drawables of a captured view, variable and range take the new data's range,
// and every ISO surface of the simulation a value within its variable's new
// range (CISOSurfaceSelectable::KeepValueWithinRange).
void Follow(qint64 nSimulationId, const QVector<SReloadRange>& qRanges);
// After Follow: the captured colourings whose variable is gone join qDropped;
// those of qDropped whose variable is back are given to their drawables and
// leave it, as do those none of whose drawables waits for them any more.
void KeepDropped(qint64 nSimulationId, const QVector<SReloadRange>& qRanges, QVector<SReloadRange>& qDropped);

} // namespace ReloadRanges

#pragma once
// The solver's error cells: the Kovra solver writes one 32-bit diagnostic
// word per grid cell into its error file, which result loading makes the
// solution variable "ORVIK.ERR" (location 2) of the simulation.
// CKovraSimulation::ReadErrorFile turns the cells that carry selected
// diagnostics into cell-pack markers in every view of the simulation:
//   group A (red, shown):    diagnostic 3 "No Interpolation";
//   group B (yellow, hidden): diagnostics 1, 2, 4, 5, 6, 7, 15, 17, 19;
//   group C (blue, hidden):   diagnostics 8, 9, 10, 11, 12, 18.
// Diagnostic n >= 1 is bit 11 + n of the word; diagnostic 0 (bits 0 to 11)
// and diagnostics 13, 14 and 16 are not marked.

#include "core/geometry.h"

#include <QColor>
#include <QVector>

class CSolution;

struct SKovraErrorMarker
{
    qint64 nDiagnostic; // the diagnostic number
    quint32 nBit;       // its bit in the word
    qint64 nMask;       // the cell-pack selectable kind
    QColor qColor;
    bool bVisible;
};

// The sixteen marked diagnostics, group A, then B, then C.
const QVector<SKovraErrorMarker>& GetKovraErrorMarkers();

// Scans every cell of the solution's index range (k innermost) and appends
// the cells whose word carries marker n's bit to qCells[n]; qCells is first
// made one empty list per marker. An empty index range adds nothing.
void ScanKovraErrorCells(CSolution& qSolution, QVector<QVector<IVector3D>>& qCells);

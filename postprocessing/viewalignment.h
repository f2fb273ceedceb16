#pragma once
// View matrices that look along a coordinate axis.

class QMatrix4x4;

// A view matrix without translation whose third row (toward the viewer) is
// the signed axis (0 X, 1 Y, 2 Z; nSign +1 or -1), whose second row (up) is
// the signed coordinate direction among the two other axes that lies closest
// to the second row of qCurrent, and whose first row is up x direction.
void AlignViewToAxis(QMatrix4x4& qResult, int nAxis, int nSign, const QMatrix4x4& qCurrent);

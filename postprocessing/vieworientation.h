#pragma once
// New rotation matrices for a 3-D view: looking along a coordinate axis, and
// a quarter turn about the view's own third axis. Rows 0, 1 and 2 of a view
// rotation matrix are its right, up and third axes in world coordinates.

class QMatrix4x4;

// A view matrix without translation whose third row is the signed axis
// (nAxis 0 X, 1 Y, 2 Z; nSign +1 or -1), whose up row is the signed
// coordinate direction off that axis nearest to the up row of qCurrent (of
// equal candidates the first of -X, +X, -Y, +Y, -Z, +Z wins), and whose
// right row is up x third axis.
void AlignViewToAxis(QMatrix4x4& qResult, int nAxis, int nSign, const QMatrix4x4& qCurrent);

// Turns qRotation in place by nDirection x 90 degrees about its third row
// (multiplied from the right) and copies it into qResult. A direction other
// than +1 or -1 warns and changes neither matrix (false).
bool RotateViewQuarterTurn(QMatrix4x4& qResult, QMatrix4x4& qRotation, int nDirection);

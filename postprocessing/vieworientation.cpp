#include "postprocessing/vieworientation.h"

#include "core/debuglog.h"

#include <QMatrix4x4>
#include <QVector3D>

void AlignViewToAxis(QMatrix4x4& qResult, int nAxis, int nSign, const QMatrix4x4& qCurrent)
{
    const int nAlong = nAxis < 0 ? 0 : (nAxis > 2 ? 2 : nAxis);
    QVector3D qDirection;
    qDirection[nAlong] = float(nSign);
    const QVector3D qCurrentUp(qCurrent(1, 0), qCurrent(1, 1), qCurrent(1, 2));

    // The signed directions off the axis in the order -X, +X, -Y, +Y, -Z, +Z;
    // a later candidate wins only when it is strictly nearer.
    QVector3D qUp;
    double dBest = -2.0;
    for (int nOther = 0; nOther < 3; ++nOther) {
        if (nOther == nAlong)
            continue;
        for (float fCandidateSign : {-1.0f, 1.0f}) {
            QVector3D qCandidate;
            qCandidate[nOther] = fCandidateSign;
            const double dDot = double(QVector3D::dotProduct(qCandidate, qCurrentUp));
            if (dDot > dBest) {
                dBest = dDot;
                qUp = qCandidate;
            }
        }
    }
    const QVector3D qRight = QVector3D::crossProduct(qUp, qDirection);
    qResult.setToIdentity();
    for (int c = 0; c < 3; ++c) {
        qResult(0, c) = qRight[c];
        qResult(1, c) = qUp[c];
        qResult(2, c) = qDirection[c];
    }
}

bool RotateViewQuarterTurn(QMatrix4x4& qResult, QMatrix4x4& qRotation, int nDirection)
{
    if (nDirection != 1 && nDirection != -1) {
        LogError("Invalid rotation direction. Must be +1 or -1.");
        return false;
    }
    const QVector3D qAxis(qRotation(2, 0), qRotation(2, 1), qRotation(2, 2));
    qRotation.rotate(90.0f * float(nDirection), qAxis);
    qResult = qRotation;
    QStringList qRows;
    for (int r = 0; r < 4; ++r)
        qRows << QString("%1 %2 %3 %4").arg(qResult(r, 0)).arg(qResult(r, 1)).arg(qResult(r, 2)).arg(qResult(r, 3));
    LogTrace("Quarter turn of the view: " + qRows.join(", "));
    return true;
}

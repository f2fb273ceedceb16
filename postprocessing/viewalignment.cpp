#include "postprocessing/viewalignment.h"

#include <QMatrix4x4>
#include <QVector3D>

void AlignViewToAxis(QMatrix4x4& qResult, int nAxis, int nSign, const QMatrix4x4& qCurrent)
{
    const int nAlong = nAxis < 0 ? 0 : (nAxis > 2 ? 2 : nAxis);
    const float fSign = nSign < 0 ? -1.0f : 1.0f;
    QVector3D qDirection;
    qDirection[nAlong] = fSign;
    const QVector3D qCurrentUp(qCurrent(1, 0), qCurrent(1, 1), qCurrent(1, 2));

    // The four signed directions of the two other axes; the first of equal
    // candidates wins.
    QVector3D qUp;
    float fBest = -2.0f;
    for (int nOther = 0; nOther < 3; ++nOther) {
        if (nOther == nAlong)
            continue;
        for (float fCandidateSign : {1.0f, -1.0f}) {
            QVector3D qCandidate;
            qCandidate[nOther] = fCandidateSign;
            const float fDot = QVector3D::dotProduct(qCandidate, qCurrentUp);
            if (fDot > fBest) {
                fBest = fDot;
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

/*
 * Holds the shared state of an overlay box, turns it into a byte record and back, and paints its
 * background and frame. WriteDisplayState and ReadDisplayState must stream the same fields in the
 * same order under the same stream version. The reader decodes into locals and copies them to the
 * members once the checks have passed. The base Draw paints nothing and the base Edit returns
 * false, so a derived overlay replaces them and calls DrawFrame from its own Draw.
 */
#include "render/viewer/annotation.h"

#include "core/debuglog.h"
#include "core/preferences.h"

#include <QDataStream>
#include <QLineF>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

QFont ScaleFont(const QFont& qFont, double dScale)
{
    QFont q(qFont);
    if (dScale == 1.0)
        return q;
    // A QFont is sized in points or in pixels, and the getter of the unit not in use returns -1,
    // so the sign picks the one to scale. Pixel sizes stay at 1 or more: 12 pixels at a scale of
    // 0.04 round to 0 and become 1.
    if (q.pointSizeF() > 0)
        q.setPointSizeF(q.pointSizeF() * dScale);
    else if (q.pixelSize() > 0)
        q.setPixelSize(std::max(1, int(std::round(q.pixelSize() * dScale))));
    return q;
}

CAnnotation::CAnnotation() = default;
CAnnotation::~CAnnotation() = default;

QByteArray CAnnotation::WriteDisplayState() const
{
    QByteArray qData;
    QDataStream s(&qData, QIODevice::WriteOnly);
    s.setVersion(AnnotationStreamVersion);
    s << m_bVisible << m_bHighlighted << m_bFillBackground << m_bOutlineBackground << m_qBackground << m_qPosition
      << m_qSize << m_bEnabled;
    return qData;
}

bool CAnnotation::ReadDisplayState(const QByteArray& qData)
{
    // The brush's style byte follows the four flags. The program writes
    // plain colours and patterns only; a gradient or texture brush would make
    // the stream size a list or an image from the record, so such a record
    // counts as damaged.
    constexpr int StyleOffset = 4;
    if (qData.size() > StyleOffset && quint8(qData.at(StyleOffset)) > quint8(Qt::DiagCrossPattern)) {
        CDebugLog::Instance().Print(
            QString("Annotation record: background style %1 is not a plain pattern, record not applied")
                .arg(quint8(qData.at(StyleOffset))),
            0);
        return false;
    }
    QDataStream s(qData);
    s.setVersion(AnnotationStreamVersion);
    bool bVisible = false, bHighlighted = false, bFill = false, bOutline = false, bEnabled = false;
    QBrush qBackground;
    QPoint qPosition;
    QSize qSize;
    s >> bVisible >> bHighlighted >> bFill >> bOutline >> qBackground >> qPosition >> qSize >> bEnabled;
    // The stream keeps its first error, so this one test covers the whole chain of reads.
    if (!qData.isEmpty() && s.status() != QDataStream::Ok) {
        CDebugLog::Instance().Print(
            QString("Annotation record of %1 bytes is short or damaged, not applied").arg(qData.size()), 0);
        return false;
    }
    m_bVisible = bVisible;
    m_bHighlighted = bHighlighted;
    m_bFillBackground = bFill;
    m_bOutlineBackground = bOutline;
    m_qBackground = qBackground;
    m_qPosition = qPosition;
    m_qSize = qSize;
    m_bEnabled = bEnabled;
    return true;
}

void CAnnotation::SetPosition(const QPoint& qPosition)
{
    m_qPosition = qPosition;
}

void CAnnotation::Draw(QPainter*) {}

QRect CAnnotation::GetRect() const
{
    return QRect(m_qPosition, m_qSize);
}

bool CAnnotation::Edit(QWidget*)
{
    return false;
}

void CAnnotation::DrawFrame(QPainter* pPainter, const QRect& qRect, double dScale) const
{
    const bool bHighlight = m_bHighlighted && m_bVisible;
    // The painter keeps the changed pen and brush, so a caller that paints on must save and
    // restore them.
    QPen qPen = pPainter->pen();
    qPen.setWidthF(qPen.widthF() * dScale);
    qPen.setStyle(Qt::SolidLine);
    qPen.setColor(bHighlight ? CPreferences::Instance().m_qSelectColor : m_qBackground.color());
    pPainter->setPen(qPen);
    if (m_bFillBackground) {
        pPainter->setBrush(m_qBackground);
        pPainter->drawRect(qRect);
    }
    // drawRect has already stroked the border of a filled box, so the edges are drawn for an
    // outline alone or to show a highlight.
    if ((m_bOutlineBackground && !m_bFillBackground) || bHighlight) {
        const QLineF qEdges[4] = {QLineF(qRect.topLeft(), qRect.topRight()),
                                  QLineF(qRect.topRight(), qRect.bottomRight()),
                                  QLineF(qRect.bottomRight(), qRect.bottomLeft()),
                                  QLineF(qRect.bottomLeft(), qRect.topLeft())};
        pPainter->drawLines(qEdges, 4);
    }
}

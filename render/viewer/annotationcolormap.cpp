#include "render/viewer/annotationcolormap.h"

#include <QDataStream>

CAnnotationColormap::CAnnotationColormap() = default;
CAnnotationColormap::~CAnnotationColormap() = default;

void CAnnotationColormap::SetDrawableId(qint64 nId)
{
    m_nDrawableId = nId;
    m_bBound = true;
}

QByteArray CAnnotationColormap::WriteDisplayState() const
{
    QByteArray qData;
    QDataStream s(&qData, QIODevice::WriteOnly);
    s << m_nDrawableId << m_sTitle << m_bTitleVisible << m_sSubtitle << m_bSubtitleVisible << m_nLabelCount
      << m_bLabelVisible << m_nNumberFormat << m_nDecimals << m_bVisible;
    return qData;
}

bool CAnnotationColormap::ReadDisplayState(const QByteArray& qData, double dVersion)
{
    Q_UNUSED(dVersion);
    QDataStream s(qData);
    qint64 nDrawableId = -1;
    CAnnotationColormap q(*this);
    s >> nDrawableId >> q.m_sTitle >> q.m_bTitleVisible >> q.m_sSubtitle >> q.m_bSubtitleVisible >> q.m_nLabelCount
      >> q.m_bLabelVisible >> q.m_nNumberFormat >> q.m_nDecimals >> q.m_bVisible;
    if (s.status() != QDataStream::Ok)
        return false;
    q.m_nDrawableId = nDrawableId;
    *this = q;
    return true;
}

bool CAnnotationColormap::Edit(QWidget*)
{
    // The legend has no editor of its own yet.
    return false;
}

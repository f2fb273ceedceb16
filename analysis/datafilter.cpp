#include "analysis/datafilter.h"

#include <QDataStream>
#include <QRandomGenerator>

CDataFilter::CDataFilter(qint64 nType)
    : m_nType(nType)
    , m_nKey(qint64(QRandomGenerator::global()->bounded(2147483647u)))
{
}

CDataFilter::~CDataFilter() = default;

QByteArray CDataFilter::SaveToByteArray() const
{
    QByteArray qKey;
    QDataStream s(&qKey, QIODevice::WriteOnly);
    s << m_nType << m_nKey;
    return qKey;
}

bool CDataFilter::MatchesKey(const QByteArray& qKey) const
{
    QDataStream s(qKey);
    qint64 nType = 0;
    s >> nType;
    if (s.status() != QDataStream::Ok || nType != m_nType)
        return false;
    qint64 nKey = 0;
    s >> nKey;
    return s.status() == QDataStream::Ok && nKey == m_nKey;
}

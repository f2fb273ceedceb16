#include "analysis/datafilter.h"

#include "analysis/itemkey.h"

CDataFilter::CDataFilter(qint64 nType)
    : m_nType(nType)
    , m_nKey(ItemKey::Draw())
{
}

CDataFilter::~CDataFilter() = default;

QByteArray CDataFilter::SaveToByteArray() const
{
    return ItemKey::Save(m_nType, m_nKey);
}

bool CDataFilter::MatchesKey(const QByteArray& qKey) const
{
    return ItemKey::Matches(qKey, m_nType, m_nKey);
}

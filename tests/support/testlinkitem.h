#pragma once
// An item kind for link tests: its link group and signature are the text
// "Group", its link key (and linked data) the text "Data"; an empty text
// makes the item unlinkable. It counts the copies it received.
#include "core/item.h"

class CTestLinkItem : public CItem
{
public:
    CTestLinkItem(const QString& sGroup, const QString& sData, bool bLinked)
    {
        SetType(3);
        SetString("Group", sGroup, QString());
        SetString("Data", sData, QString());
        SetLinked(bLinked);
    }
    QByteArray GetLinkGroup() const override { return GetString("Group", QString()).toUtf8(); }
    QByteArray GetLinkSignature() const override { return GetLinkGroup(); }
    QByteArray GetLinkKey() const override { return GetString("Data", QString()).toUtf8(); }
    bool CopyLinkedDataFrom(const CItem* pOther) override
    {
        SetString("Data", pOther->GetString("Data", QString()), QString());
        ++m_nCopies;
        return true;
    }
    QString Data() const { return GetString("Data", QString()); }

    int m_nCopies = 0;
};

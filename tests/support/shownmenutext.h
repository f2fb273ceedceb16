#pragma once
// The text a menu entry or tool button shows for an action text: a single
// '&' marks the mnemonic and is not drawn (the character after it is
// underlined), "&&" is drawn as one '&'.

#include <QString>

inline QString ShownMenuText(const QString& sText)
{
    QString s;
    s.reserve(sText.size());
    for (int i = 0; i < sText.size(); ++i) {
        if (sText[i] == QLatin1Char('&') && i + 1 < sText.size())
            ++i;
        s += sText[i];
    }
    return s;
}

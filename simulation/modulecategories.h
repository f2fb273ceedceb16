#pragma once
// What every module does with its item-panel categories and actions: the
// entry of a category found by its bit index, the mask of the category
// toggles that are offered and checked, and an action found by its text.

#include <QAction>
#include <QString>
#include <QVector>

namespace ModuleCategories {

// The entry at the index (CModuleInterface::BitIndex of a category bit); the
// empty value for a negative index or one past the list.
template <typename TList>
typename TList::value_type EntryAt(const TList& qList, qint64 nIndex)
{
    return nIndex >= 0 && nIndex < qList.size() ? qList.at(int(nIndex)) : typename TList::value_type();
}

// Bit i is set for toggle i when it is offered and checked.
inline qint64 CheckedToggleMask(const QVector<QAction*>& qToggles, const QVector<QAction*>& qOffered)
{
    qint64 nMask = 0;
    for (int i = 0; i < qToggles.size() && i < 63; ++i)
        if (qToggles[i] && qOffered.contains(qToggles[i]) && qToggles[i]->isChecked())
            nMask |= qint64(1) << i;
    return nMask;
}

// The first action with the text, in list order; null when none.
inline QAction* FindActionByText(const QVector<QAction*>& qActions, const QString& sText)
{
    for (QAction* p : qActions)
        if (p && p->text() == sText)
            return p;
    return nullptr;
}

} // namespace ModuleCategories

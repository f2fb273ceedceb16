#pragma once

#include <QtGlobal>

// Slices of work the event loop runs one after another with no input handled
// between them (a view's fit after an import, then the item panel's rows)
// share one round's time. A slice notes itself while it runs; one that
// starts right as another ended learns what the round has spent so far.
class CEventRoundSlice
{
public:
    CEventRoundSlice();
    ~CEventRoundSlice();
    CEventRoundSlice(const CEventRoundSlice&) = delete;
    CEventRoundSlice& operator=(const CEventRoundSlice&) = delete;
    // The time the slices that ran just before this one took, in all.
    qint64 SpentBeforeNs() const { return m_nBeforeNs; }

private:
    qint64 m_nStartNs;
    qint64 m_nBeforeNs;
};

// What the round spent in slices so far when a slice would start now.
qint64 EventRoundSpentNs();

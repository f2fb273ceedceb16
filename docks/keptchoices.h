#pragma once
// What a dock keeps per simulation: the choice last made there (the picked
// entries in pick order), so that it can show that choice again when the
// simulation becomes active. A choice that loses its last entry drops its
// simulation. List is the dock's list type (QList or QVector of entries).

#include <QVector>

template <class List> class TKeptChoices
{
public:
    // The choice kept for a simulation; empty when it has none.
    List Get(qint64 nSimulationId) const
    {
        const int nIndex = m_qSimulationIds.indexOf(nSimulationId);
        return nIndex >= 0 ? m_qChoices[nIndex] : List();
    }
    bool Has(qint64 nSimulationId) const { return m_qSimulationIds.contains(nSimulationId); }
    int Count() const { return m_qSimulationIds.size(); }

    // Replaces the simulation's choice, or adds the simulation.
    void Keep(qint64 nSimulationId, const List& qChoice)
    {
        const int nIndex = m_qSimulationIds.indexOf(nSimulationId);
        if (nIndex >= 0) {
            m_qChoices[nIndex] = qChoice;
        } else {
            m_qSimulationIds << nSimulationId;
            m_qChoices << qChoice;
        }
    }

    // Removes an entry from the simulation's choice: its first occurrence,
    // or every one with bEvery. False when the simulation or the entry was
    // not kept; otherwise qRemaining is what stays, and an empty rest has
    // dropped the simulation.
    template <class Entry> bool Forget(qint64 nSimulationId, const Entry& tEntry, bool bEvery, List& qRemaining)
    {
        const int nIndex = m_qSimulationIds.indexOf(nSimulationId);
        if (nIndex < 0)
            return false;
        List& qKept = m_qChoices[nIndex];
        const int nEntry = qKept.indexOf(tEntry);
        if (nEntry < 0)
            return false;
        if (bEvery)
            qKept.removeAll(tEntry);
        else
            qKept.removeAt(nEntry);
        qRemaining = qKept;
        if (qKept.isEmpty()) {
            m_qSimulationIds.remove(nIndex);
            m_qChoices.remove(nIndex);
        }
        return true;
    }

    // Forget for the dock's shown simulation and list: when the entry was
    // kept for the shown simulation, the shown list becomes what stays (and
    // the shown simulation -1 when nothing does); true then, so that the
    // dock refreshes.
    template <class Entry>
    bool ForgetShown(qint64 nSimulationId, const Entry& tEntry, bool bEvery, qint64& nShownSimulation, List& qShown)
    {
        List qRemaining;
        if (!Forget(nSimulationId, tEntry, bEvery, qRemaining) || nSimulationId != nShownSimulation)
            return false;
        if (qRemaining.isEmpty())
            nShownSimulation = -1;
        qShown = qRemaining;
        return true;
    }

    void Clear()
    {
        m_qSimulationIds.clear();
        m_qChoices.clear();
    }

private:
    QVector<qint64> m_qSimulationIds;
    QVector<List> m_qChoices;
};

// A slider value that waits for the end of a drag: a value set while the
// slider is held down is kept and given back once, at the release.
class CSliderHold
{
public:
    // True when the value applies now (the slider is not held down); false,
    // keeping it, during a drag.
    bool Take(int nValue, bool bDown)
    {
        if (!bDown)
            return true;
        m_nValue = nValue;
        m_bHeld = true;
        return false;
    }
    // The value kept during the drag; false when none is.
    bool Release(int& nValue)
    {
        if (!m_bHeld)
            return false;
        m_bHeld = false;
        nValue = m_nValue;
        return true;
    }

private:
    int m_nValue = 0;
    bool m_bHeld = false;
};

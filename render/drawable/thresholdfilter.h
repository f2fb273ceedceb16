#pragma once
// The threshold a drawable applies when it builds what it draws: on or off,
// and per condition the variable and the range of values that stay visible.

#include <QVector>

struct SThresholdFilter
{
    struct SEntry
    {
        qint64 m_nVariableId = -1;
        double m_dMinimum = 0.0;
        double m_dMaximum = 0.0;
    };

    SThresholdFilter() = default;
    // One condition.
    SThresholdFilter(bool bEnabled, qint64 nVariableId, double dMinimum, double dMaximum)
        : m_bEnabled(bEnabled), m_qEntries{SEntry{nVariableId, dMinimum, dMaximum}}
    {
    }

    bool m_bEnabled = false;
    QVector<SEntry> m_qEntries;
};

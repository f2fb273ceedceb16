#pragma once
// The colormap record: one built-in colour table tied to a value range, plus
// the local range that the owning drawable itself shows.

#include <QPair>
#include <QtGlobal>

class QColor;
class QPixmap;

struct SColormap
{
    double m_dMin;
    double m_dMax;
    double m_dRange;
    double m_dLocalMin;
    double m_dLocalMax;
    // After the doubles, so that it shares a word with the flags.
    qint32 m_nIndex;
    bool m_bBindToLocal;
    // Whether the range is the shown data's, given with the variable's
    // choice, rather than one the user set: the colormap dialog shows the
    // data's range at the current time for such a range. Not saved: a range
    // read back counts as set.
    bool m_bDataRange;

    SColormap();
    SColormap(const SColormap&) = default;
    SColormap& operator=(const SColormap&) = default;

    // Stores both ends unchecked; the divisor becomes max - min + DBL_EPSILON.
    void SetRange(double dMin, double dMax);
    void SetRange(const QPair<double, double>& qRange) { SetRange(qRange.first, qRange.second); }

    // The range in force: the local range when bound to it and it is set.
    QPair<double, double> GetEffectiveRange() const;

    // Colour of one value. Walks the table from its end: the top of the range
    // gives entry 0, the bottom entry N - 2.
    QColor GetColor(double dValue) const;

    // 3,072 bytes (1,024 RGB texels) of the table, owned by the program.
    const uchar* GetTextureData() const;

    // A 2 x nHeight vertical bar: the last entry at the top, entry 0 at the bottom.
    QPixmap CreatePixmap(int nHeight) const;

private:
    // The table index when it is valid, else the default table.
    int TableIndex() const;
};

/*
 * Builds the built-in colour tables once and keeps them for the life of the program, both as
 * integer RGB channels and as ready-made texture rows. Each table is written by its own small
 * generator, from formulas, knots or listed values, into a temporary STable that AddTable selects
 * by index. FillColormapTables then copies the result into parallel lists in one shared store, and
 * the accessors at the end hand out const references to those lists. Until FillColormapTables has
 * run, the accessors return empty lists.
 */
#include "render/colormap/colormaptables.h"

#include "core/nametables.h"
#include "render/colormap/perceptualmaps.h"

#include <QStringList>

#include <algorithm>

namespace {

// Five parallel lists: the same index in each belongs to the same colormap, so they must always be
// appended to together.
struct SColormapStores
{
    QVector<QVector<qint64>> m_qRed;
    QVector<QVector<qint64>> m_qGreen;
    QVector<QVector<qint64>> m_qBlue;
    QVector<qint64> m_qCounts;
    QVector<QByteArray> m_qImages;
};

SColormapStores& Stores()
{
    static SColormapStores s_qStores;
    return s_qStores;
}

// One table under construction. The three channels must end up equally long, because the length of
// r alone is taken as the entry count and g and b are indexed by it.
struct STable
{
    QVector<qint64> r;
    QVector<qint64> g;
    QVector<qint64> b;
    void Add(qint64 nR, qint64 nG, qint64 nB)
    {
        r.append(nR);
        g.append(nG);
        b.append(nB);
    }
};

qint64 Trunc255(double d)
{
    return qint64(d * 255.0);
}

double Clamp01(double d)
{
    return std::min(1.0, std::max(0.0, d));
}

// One channel given by knots (entry, value) with linear ramps between them;
// every value is truncated toward zero.
struct SKnot
{
    int m_nEntry;
    int m_nValue;
};

// Returns one value per entry from the first knot to the last, so knots ending at entry 254 give
// 255 values. Knots must be in ascending order, and the first knot's entry number serves only as
// the start of the first span.
QVector<qint64> Ramp(std::initializer_list<SKnot> qKnots)
{
    QVector<qint64> qOut;
    const SKnot* pPrev = nullptr;
    for (const SKnot& k : qKnots) {
        if (!pPrev) {
            qOut.append(k.m_nValue);
        } else {
            const int nSpan = k.m_nEntry - pPrev->m_nEntry;
            // Starts at 1 because the previous knot's value is already stored. Multiplying before
            // dividing keeps the integer slope, and it is the offset that gets truncated, so
            // falling ramps lag upward: from 143 to 135 over 32 entries the value stays 143 until
            // i = 4 gives -1.
            for (int i = 1; i <= nSpan; ++i)
                qOut.append(pPrev->m_nValue + qint64(k.m_nValue - pPrev->m_nValue) * i / nSpan);
        }
        pPrev = &k;
    }
    return qOut;
}

// Produces 67 entries. The array offsets below depend on the segment limits 20, 25, 32 and 57, so
// changing a limit means resizing the matching array.
void AddNasa1(STable& t)
{
    static const int s_nRed[7] = {5, 46, 87, 129, 170, 211, 252};
    static const int s_nGreenLow[20] = {1, 11, 21, 31, 42, 52, 62, 73, 83, 93, 103, 114, 124, 134, 145,
                                        165, 186, 206, 227, 248};
    static const int s_nGreenFall[25] = {247, 236, 226, 216, 205, 195, 185, 174, 164, 154, 144, 133, 123,
                                         113, 102, 92, 82, 72, 61, 51, 41, 30, 20, 10, 0};
    static const int s_nTail[10][2] = {{12, 25}, {25, 51}, {38, 76}, {51, 102}, {63, 127},
                                       {76, 153}, {89, 178}, {102, 204}, {114, 229}, {127, 255}};
    static const int s_nBlueFall[5] = {251, 169, 86, 45, 4};
    for (int i = 0; i < 67; ++i) {
        const qint64 nR = i < 25 ? 0 : (i < 32 ? s_nRed[i - 25] : 255);
        qint64 nG = 0;
        if (i < 20)
            nG = s_nGreenLow[i];
        else if (i < 32)
            nG = 255;
        else if (i < 57)
            nG = s_nGreenFall[i - 32];
        else
            nG = s_nTail[i - 57][0];
        qint64 nB = 0;
        if (i < 20)
            nB = 255;
        else if (i < 25)
            nB = s_nBlueFall[i - 20];
        else if (i < 57)
            nB = 0;
        else
            nB = s_nTail[i - 57][1];
        t.Add(nR, nG, nB);
    }
}

void AddNasa2(STable& t)
{
    static const int s_nLead[9] = {25, 51, 76, 102, 127, 153, 178, 204, 229};
    static const int s_nTail[5] = {153, 178, 204, 229, 255};
    // Dark blues lead up to the first entry of the embedded table, and the tail raises its last
    // colour to white: 9 + 67 + 5 = 81 entries.
    for (int b : s_nLead)
        t.Add(0, 0, b);
    STable qNasa1;
    AddNasa1(qNasa1);
    for (int i = 0; i < qNasa1.r.size(); ++i)
        t.Add(qNasa1.r[i], qNasa1.g[i], qNasa1.b[i]);
    for (int g : s_nTail)
        t.Add(255, g, 255);
}

void AddHsv(STable& t)
{
    for (int i = 0; i < 64; ++i) {
        // The hue stays below 6, so the sector is 0 to 5 and the default case is sector 5. Entry
        // 16 gives h = 1.5, sector 1, f = 0.5 and the colour (127, 255, 0).
        const double h = 6.0 * i / 64.0;
        const int s = int(h);
        const double f = h - s;
        double r = 0, g = 0, b = 0;
        switch (s) {
        case 0: r = 1; g = f; b = 0; break;
        case 1: r = 1 - f; g = 1; b = 0; break;
        case 2: r = 0; g = 1; b = f; break;
        case 3: r = 0; g = 1 - f; b = 1; break;
        case 4: r = f; g = 0; b = 1; break;
        default: r = 1; g = 0; b = 1 - f; break;
        }
        t.Add(Trunc255(r), Trunc255(g), Trunc255(b));
    }
}

void AddJet(STable& t)
{
    for (int i = 0; i < 64; ++i) {
        // Samples at the middle of each entry, which makes the table symmetric: the first entry
        // has blue 135 and the last has red 135, the other channels being 0.
        const double x = (i + 0.5) / 64.0;
        const double r = Clamp01(std::min(4 * x - 1.5, 4.5 - 4 * x));
        const double g = Clamp01(std::min(4 * x - 0.5, 3.5 - 4 * x));
        const double b = Clamp01(std::min(4 * x + 0.5, 2.5 - 4 * x));
        t.Add(Trunc255(r), Trunc255(g), Trunc255(b));
    }
}

void AddHot(STable& t)
{
    // Numerators first: 255 x n / d is then exact wherever it is whole.
    for (int i = 0; i < 64; ++i) {
        // Red, green and blue fill one after another: red is full at entry 23, green at 47 and
        // blue at 63. Because of the i + 1, the first entry is already (10, 0, 0) and not black.
        const qint64 nR = qint64(255.0 * std::min(i + 1, 24) / 24.0);
        const qint64 nG = qint64(255.0 * std::min(std::max(i - 23, 0), 24) / 24.0);
        const qint64 nB = qint64(255.0 * std::min(std::max(i - 47, 0), 16) / 16.0);
        t.Add(nR, nG, nB);
    }
}

void AddRainbow(STable& t)
{
    // The knots differ per channel, but all three lists must start at 0 and end at the same entry
    // to give equal lengths.
    t.r = Ramp({{0, 45}, {6, 75}, {31, 23}, {32, 23}, {64, 27}, {96, 40}, {128, 72}, {160, 177},
                {192, 254}, {194, 255}, {254, 255}});
    t.g = Ramp({{0, 0}, {10, 0}, {32, 69}, {64, 115}, {96, 152}, {128, 183}, {155, 200}, {160, 200},
                {192, 180}, {193, 179}, {219, 195}, {224, 201}, {254, 255}});
    t.b = Ramp({{0, 36}, {32, 143}, {64, 135}, {96, 113}, {128, 77}, {136, 70}, {160, 80}, {192, 134},
                {219, 195}, {224, 201}, {254, 255}});
}

void AddBty(STable& t)
{
    t.r = Ramp({{0, 7}, {32, 88}, {64, 116}, {96, 140}, {128, 163}, {160, 186}, {192, 209}, {224, 232},
                {255, 254}});
    t.g = t.r;
    t.b = Ramp({{0, 254}, {32, 217}, {64, 201}, {96, 190}, {128, 179}, {160, 164}, {192, 144},
                {224, 112}, {255, 13}});
}

void AddBtc(STable& t)
{
    t.r = Ramp({{0, 0}, {111, 0}, {128, 20}, {160, 85}, {192, 143}, {224, 197}, {254, 255}});
    t.g = Ramp({{0, 0}, {32, 66}, {64, 114}, {96, 160}, {128, 197}, {160, 242}, {169, 255}, {254, 255}});
    t.b = Ramp({{0, 40}, {32, 122}, {64, 173}, {96, 222}, {120, 255}, {254, 255}});
}

void AddZebra(STable& t)
{
    for (int i = 0; i < 20; ++i) {
        const qint64 n = (i % 2) ? 255 : 0;
        t.Add(n, n, n);
    }
}

void AddSingle(STable& t, int nChannel, qint64 nMiddle)
{
    for (qint64 n : {qint64(0), nMiddle, qint64(255)})
        t.Add(nChannel == 0 ? n : 0, nChannel == 1 ? n : 0, nChannel == 2 ? n : 0);
}

// Reads exactly 255 rows; the pointer carries no length, so the array passed in must have at least
// that many.
void AddListed(STable& t, const quint8 (*pEntries)[3])
{
    for (int i = 0; i < 255; ++i)
        t.Add(pEntries[i][0], pEntries[i][1], pEntries[i][2]);
}

void AddRgbLinear(STable& t)
{
    for (int i = 0; i <= 100; ++i) {
        // Ramps move in steps of 10 and stop at 240, with the full value taken from the
        // neighbouring range: green is 240 at entry 24 and 255 at entry 25.
        const qint64 nR = i <= 50 ? 0 : (i <= 74 ? 10 * (i - 50) : 255);
        const qint64 nG = i <= 24 ? 10 * i : (i <= 75 ? 255 : 10 * (100 - i));
        const qint64 nB = i <= 25 ? 255 : (i <= 50 ? 10 * (50 - i) : 0);
        t.Add(nR, nG, nB);
    }
}

// The index is the position in GetColormapNames(), so the cases must follow the order of that
// list. Every index without a case gets the linear RGB table.
void AddTable(int nIndex, STable& t)
{
    switch (nIndex) {
    case 0: AddNasa1(t); break;
    case 1: AddNasa2(t); break;
    case 2: AddHsv(t); break;
    case 3: AddJet(t); break;
    case 4: AddHot(t); break;
    case 5: AddRainbow(t); break;
    case 6: AddBty(t); break;
    case 7: AddBtc(t); break;
    case 8: AddZebra(t); break;
    case 9: AddSingle(t, 0, 125); break;
    case 10: AddSingle(t, 1, 125); break;
    case 11: AddSingle(t, 2, 125); break;
    case 12:
        for (qint64 n : {0, 128, 255})
            t.Add(n, n, n);
        break;
    case 13: AddListed(t, g_nMagmaEntries); break;
    case 14: AddListed(t, g_nInfernoEntries); break;
    case 15: AddListed(t, g_nPlasmaEntries); break;
    case 16: AddListed(t, g_nViridisEntries); break;
    default: AddRgbLinear(t); break;
    }
}

// Stretches a table of any length over a fixed-width row of packed RGB bytes by linear
// interpolation. The table needs at least two entries, since each texel reads entries k and k + 1.
QByteArray MakeTextureImage(const STable& t)
{
    QByteArray qImage(3 * ColormapTextureWidth, '\0');
    const qint64 n = t.r.size();
    const QVector<qint64>* pChannels[3] = {&t.r, &t.g, &t.b};
    for (int j = 0; j < ColormapTextureWidth; ++j) {
        const double h = (double(j) / double(ColormapTextureWidth - 1)) * double(n - 1);
        // In the last column h equals n - 1; holding k at n - 2 makes f = 1, which yields the last
        // entry without reading past the end.
        const qint64 k = std::min(qint64(h), n - 2);
        const double f = h - double(k);
        for (int c = 0; c < 3; ++c) {
            const QVector<qint64>& v = *pChannels[c];
            // Entries 0 and 125 at f = 0.5 give 62.5, stored as 62. The result lies between two
            // entries, so it fits a byte as long as they are within 0..255.
            const double d = double(v[k + 1] - v[k]) * f + double(v[k]);
            qImage[3 * j + c] = char(quint8(qint64(d)));
        }
    }
    return qImage;
}

} // namespace

void FillColormapTables()
{
    SColormapStores& s = Stores();
    // Later calls change nothing, so the lists are not appended to twice and references already
    // handed out keep their contents.
    if (!s.m_qRed.isEmpty())
        return;
    const int nTables = GetColormapNames().size();
    for (int i = 0; i < nTables; ++i) {
        STable t;
        AddTable(i, t);
        s.m_qRed.append(t.r);
        s.m_qGreen.append(t.g);
        s.m_qBlue.append(t.b);
        s.m_qCounts.append(t.r.size());
        s.m_qImages.append(MakeTextureImage(t));
    }
}

const QVector<QVector<qint64>>& ColormapRedChannels() { return Stores().m_qRed; }
const QVector<QVector<qint64>>& ColormapGreenChannels() { return Stores().m_qGreen; }
const QVector<QVector<qint64>>& ColormapBlueChannels() { return Stores().m_qBlue; }
const QVector<qint64>& ColormapEntryCounts() { return Stores().m_qCounts; }
const QVector<QByteArray>& ColormapTextureImages() { return Stores().m_qImages; }

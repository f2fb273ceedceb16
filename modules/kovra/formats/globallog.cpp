// The global log as text: the filter that keeps the last execution's
// comment lines, and the marker index over the kept lines.
#include "modules/kovra/formats/globallog.h"

#include <climits>

#include <QIODevice>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// A name's hash keyed with this process's own random key (SipHash-1-3 over
// the name's UTF-16 units): names read from a log cannot be chosen so that
// they share one hash and put every look-up on one run of places, as they
// can with an unkeyed string hash ("Aa" and "BB" hash alike, and so does
// every string made of such blocks).
uint NameHash(const QString& sName)
{
    struct SKey
    {
        std::uint64_t k0, k1;
    };
    static const SKey qKey = [] {
        QRandomGenerator* pRandom = QRandomGenerator::system();
        return SKey{pRandom->generate64(), pRandom->generate64()};
    }();
    const auto fRotate = [](std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); };
    std::uint64_t v0 = qKey.k0 ^ 0x736f6d6570736575ULL;
    std::uint64_t v1 = qKey.k1 ^ 0x646f72616e646f6dULL;
    std::uint64_t v2 = qKey.k0 ^ 0x6c7967656e657261ULL;
    std::uint64_t v3 = qKey.k1 ^ 0x7465646279746573ULL;
    const auto fRound = [&] {
        v0 += v1;
        v1 = fRotate(v1, 13);
        v1 ^= v0;
        v0 = fRotate(v0, 32);
        v2 += v3;
        v3 = fRotate(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = fRotate(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = fRotate(v1, 17);
        v1 ^= v2;
        v2 = fRotate(v2, 32);
    };
    const ushort* pUnits = sName.utf16();
    const int nUnits = sName.size();
    int i = 0;
    for (; i + 4 <= nUnits; i += 4) {
        const std::uint64_t m = std::uint64_t(pUnits[i]) | std::uint64_t(pUnits[i + 1]) << 16
                                | std::uint64_t(pUnits[i + 2]) << 32 | std::uint64_t(pUnits[i + 3]) << 48;
        v3 ^= m;
        fRound();
        v0 ^= m;
    }
    std::uint64_t b = std::uint64_t(nUnits) << 56;
    for (int j = 0; i < nUnits; ++i, j += 16)
        b |= std::uint64_t(pUnits[i]) << j;
    v3 ^= b;
    fRound();
    v0 ^= b;
    v2 ^= 0xff;
    fRound();
    fRound();
    fRound();
    const std::uint64_t h = v0 ^ v1 ^ v2 ^ v3;
    return uint(h ^ (h >> 32));
}

} // namespace

void CGlobalLogFirstNames::Add(const QString& sName, int n, const QStringList& qNames)
{
    if ((m_nUsed + 1) * 2 > m_qPlaces.size())
        Grow();
    const uint nHash = NameHash(sName);
    const int nMask = m_qPlaces.size() - 1;
    for (int i = int(nHash) & nMask;; i = (i + 1) & nMask) {
        SPlace& s = m_qPlaces[i];
        if (s.n < 0) {
            s.nHash = nHash;
            s.n = n;
            ++m_nUsed;
            return;
        }
        if (s.nHash == nHash && qNames.at(s.n) == sName)
            return; // an earlier entry has the name
    }
}

int CGlobalLogFirstNames::Find(const QString& sName, const QStringList& qNames) const
{
    if (m_qPlaces.isEmpty())
        return -1;
    const uint nHash = NameHash(sName);
    const int nMask = m_qPlaces.size() - 1;
    for (int i = int(nHash) & nMask;; i = (i + 1) & nMask) {
        const SPlace& s = m_qPlaces.at(i);
        if (s.n < 0)
            return -1;
        if (s.nHash == nHash && qNames.at(s.n) == sName)
            return s.n;
    }
}

void CGlobalLogFirstNames::Grow()
{
    const QVector<SPlace> qOld = m_qPlaces;
    m_qPlaces = QVector<SPlace>(qMax(16, 2 * qOld.size()));
    const int nMask = m_qPlaces.size() - 1;
    for (const SPlace& s : qOld) {
        if (s.n < 0)
            continue;
        int i = int(s.nHash) & nMask;
        while (m_qPlaces.at(i).n >= 0)
            i = (i + 1) & nMask;
        m_qPlaces[i] = s;
    }
}

namespace KovraGlobalLog {

namespace {

const char s_szHHour[] = "# Execution H-hour:";
const char s_szBanner[] = "##### Execution #####";
// A line longer than this is no line the solver writes; it is dropped rather
// than held in memory.
const qint64 s_nMaxLine = qint64(64) << 20;

bool HoldsBytes(const char* pData, qint64 nSize, const char* szText)
{
    const size_t nText = std::strlen(szText);
    if (nSize < qint64(nText))
        return false;
    const char* pEnd = pData + nSize - nText;
    for (const char* p = pData; p <= pEnd;) {
        const void* pHit = std::memchr(p, szText[0], size_t(pEnd - p + 1));
        if (!pHit)
            return false;
        p = static_cast<const char*>(pHit);
        if (std::memcmp(p, szText, nText) == 0)
            return true;
        ++p;
    }
    return false;
}

} // namespace

void CLineFilter::AddLine(const char* pData, qint64 nSize)
{
    if (nSize > 0 && pData[nSize - 1] == '\r')
        --nSize;
    if (nSize <= 0 || nSize > s_nMaxLine || pData[0] != '#' || HoldsBytes(pData, nSize, "---"))
        return;
    if (HoldsBytes(pData, nSize, s_szHHour)) {
        m_qKept.clear();
        m_qDecoded.clear();
    } else if (m_bSkipping) {
        return;
    }
    if (HoldsBytes(pData, nSize, s_szBanner)) {
        m_bSkipping = true;
        return;
    }
    m_qKept.append(QByteArray(pData, int(nSize)));
    m_bSkipping = false;
}

void CLineFilter::AddBytes(const char* pData, qint64 nSize)
{
    const char* p = pData;
    const char* pEnd = pData + nSize;
    while (p < pEnd) {
        const char* pFeed = static_cast<const char*>(std::memchr(p, '\n', size_t(pEnd - p)));
        const char* pStop = pFeed ? pFeed : pEnd;
        if (m_bAtLineStart && pFeed) {
            // A whole line inside this block: no copy.
            AddLine(p, pStop - p);
        } else {
            // A line that runs over a block boundary. A line that does not
            // begin with "#" is never kept, so its bytes are not buffered.
            if (m_bAtLineStart)
                m_bPendingDropped = (*p != '#');
            if (!m_bPendingDropped) {
                if (qint64(m_qPending.size()) + (pStop - p) > s_nMaxLine) {
                    m_bPendingDropped = true;
                    m_qPending.clear();
                } else {
                    m_qPending.append(p, int(pStop - p));
                }
            }
            m_bAtLineStart = false;
            if (pFeed) {
                if (!m_bPendingDropped)
                    AddLine(m_qPending.constData(), m_qPending.size());
                m_qPending.clear();
                m_bPendingDropped = false;
                m_bAtLineStart = true;
            }
        }
        p = pFeed ? pFeed + 1 : pEnd;
    }
}

QString CLineFilter::DecodeLine(const QByteArray& qLine)
{
    // Lines of ASCII alone that came lately (the conditions, transformations
    // and envelopes of zones of one size read alike) share one string; a
    // line with other bytes is always decoded, as its text is not its bytes.
    uint nHash = 0;
    for (const char c : qLine) {
        if (uchar(c) >= 0x80)
            return QString::fromUtf8(qLine);
        nHash = nHash * 31u + uchar(c);
    }
    if (m_qRecent.empty())
        m_qRecent.resize(RecentLines);
    QString& sRecent = m_qRecent[(nHash ^ (nHash >> 15)) & (RecentLines - 1)];
    if (sRecent.size() == qLine.size() && sRecent == QLatin1String(qLine.constData(), qLine.size()))
        return sRecent;
    sRecent = QString::fromLatin1(qLine);
    return sRecent;
}

void CLineFilter::DecodeKept()
{
    m_qDecoded.reserve(m_qDecoded.size() + m_qKept.size());
    for (const QByteArray& q : qAsConst(m_qKept))
        m_qDecoded.append(DecodeLine(q));
    m_qKept.clear();
}

QStringList CLineFilter::TakeLines()
{
    DecodeKept();
    QStringList qLines = std::move(m_qDecoded);
    m_qDecoded.clear();
    m_qRecent.clear();
    m_qRecent.shrink_to_fit();
    m_qPending.clear();
    m_bPendingDropped = false;
    m_bAtLineStart = true;
    m_bSkipping = false;
    return qLines;
}

QStringList ReadLastExecution(QIODevice& qDevice, qint64 nLimit, const std::function<bool()>& fnBetweenBlocks)
{
    CLineFilter qFilter;
    // A block read and filtered between the window's rounds (four took a
    // tenth of a second on a loaded machine).
    const qint64 nBlock = 1 << 20;
    QByteArray qBuffer(int(nBlock), Qt::Uninitialized);
    qint64 nLeft = nLimit;
    while (nLeft > 0) {
        const qint64 nRead = qDevice.read(qBuffer.data(), qMin(nBlock, nLeft));
        if (nRead <= 0)
            break;
        qFilter.AddBytes(qBuffer.constData(), nRead);
        qFilter.DecodeKept();
        nLeft -= nRead;
        if (fnBetweenBlocks && !fnBetweenBlocks())
            return QStringList();
    }
    return qFilter.TakeLines();
}

QStringList ReadLastExecution(const QByteArray& qBytes)
{
    CLineFilter qFilter;
    qFilter.AddBytes(qBytes.constData(), qBytes.size());
    return qFilter.TakeLines();
}

// ---------------------------------------------------------------------------
// Text helpers

QStringList Split(const QString& sText, const QString& sSeparator, bool bKeepEmpty)
{
    return sText.split(sSeparator, bKeepEmpty ? Qt::KeepEmptyParts : Qt::SkipEmptyParts);
}

QString Piece(const QStringList& qPieces, int n)
{
    return n >= 0 && n < qPieces.size() ? qPieces.at(n) : QString();
}

QString WithoutBlanks(QString sText)
{
    return sText.remove(QLatin1Char(' '));
}

QString WithoutHashes(QString sText)
{
    return sText.remove(QLatin1Char('#'));
}

QString CompactName(QString sName)
{
    return sName.remove(QLatin1Char(' ')).remove(QLatin1Char('#')).remove(QLatin1Char('\t'));
}

bool ToInt(const QString& sText, qint64& nValue)
{
    return ToInt(QStringRef(&sText), nValue);
}

bool ToInt(const QStringRef& sText, qint64& nValue)
{
    const QStringRef s = sText.trimmed();
    if (s.isEmpty())
        return false;
    bool bOk = false;
    const qint64 n = s.toLongLong(&bOk, 10);
    if (!bOk)
        return false;
    nValue = n;
    return true;
}

} // namespace KovraGlobalLog

// ---------------------------------------------------------------------------
// The marker index

namespace {
// Keys of indexed headings longer than this are looked up by a plain scan.
const int s_nMaxHeadingKey = 4096;
} // namespace

CGlobalLogIndex::CGlobalLogIndex(const QStringList& qLines, std::function<void()> fnAnswer)
    : m_qLines(qLines)
    , m_fnAnswer(std::move(fnAnswer))
{
    // A heading "# Transformations for <type>: <name> " is keyed by its text
    // up to the second blank after the prefix; "## Disturbances <name> ##" by
    // its text up to the first blank after the prefix.
    SKeyedPrefix qTransform;
    qTransform.sPrefix = QStringLiteral("# Transformations for ");
    qTransform.nBlanks = 2;
    SKeyedPrefix qDisturbance;
    qDisturbance.sPrefix = QStringLiteral("## Disturbances ");
    qDisturbance.nBlanks = 1;
    m_qKeyed << qTransform << qDisturbance;
}

QString CGlobalLogIndex::KeyOf(const QString& sText, int nFrom, const QString& sPrefix, int nBlanks)
{
    int nBlank = nFrom + sPrefix.size() - 1;
    for (int b = 0; b < nBlanks; ++b) {
        nBlank = sText.indexOf(QLatin1Char(' '), nBlank + 1);
        if (nBlank < 0 || nBlank - nFrom + 1 > s_nMaxHeadingKey)
            return QString();
    }
    return sText.mid(nFrom, nBlank - nFrom + 1);
}

void CGlobalLogIndex::LetGo(const std::function<bool()>& fnBetween)
{
    // Freed all at once, the keys of a hundred thousand zones' headings and
    // their lines held the window for some milliseconds more than a round.
    constexpr int Slice = 16384;
    bool bBetween = static_cast<bool>(fnBetween);
    int nFreed = 0;
    const auto fnCount = [&](int n) {
        nFreed += n;
        if (bBetween && nFreed >= Slice) {
            nFreed = 0;
            bBetween = fnBetween();
        }
    };
    for (SKeyedPrefix& qKeyed : m_qKeyed)
        while (!qKeyed.qLines.isEmpty()) {
            auto it = qKeyed.qLines.begin();
            for (int n = 0; n < (bBetween ? Slice : INT_MAX) && it != qKeyed.qLines.end(); ++n)
                it = qKeyed.qLines.erase(it);
            fnCount(Slice);
        }
    m_qKeyed.clear();
    m_qFirst.clear();
    m_qEndLines.clear();
    m_qDoubleHashLines.clear();
    m_bDoubleHashBuilt = false;
    // Lines shared with another list are that list's to free (cutting a
    // shared list would copy it first).
    QStringList qLines = std::move(m_qLines);
    m_qLines.clear();
    if (qLines.isDetached())
        LetGoOfLinesInSlices(std::move(qLines), bBetween ? fnBetween : std::function<bool()>());
}

void LetGoOfLinesInSlices(QStringList&& qLines, const std::function<bool()>& fnBetween)
{
    QStringList q = std::move(qLines);
    bool bBetween = static_cast<bool>(fnBetween);
    while (!q.isEmpty()) {
        const int nKeep = bBetween ? qMax(0, q.size() - 65536) : 0;
        q.erase(q.begin() + nKeep, q.end());
        if (bBetween)
            bBetween = fnBetween();
    }
}

void CGlobalLogIndex::BuildKeyed(SKeyedPrefix& qKeyed)
{
    // Made aside and kept at the end: a look-up made while the scan answers
    // builds its own.
    QHash<QString, QVector<int>> qKeyedLines;
    for (int i = 0; i < m_qLines.size(); ++i) {
        Answer(i);
        const QString& sLine = m_qLines.at(i);
        QString sLastKey;
        for (int p = sLine.indexOf(qKeyed.sPrefix); p >= 0; p = sLine.indexOf(qKeyed.sPrefix, p + 1)) {
            const QString sKey = KeyOf(sLine, p, qKeyed.sPrefix, qKeyed.nBlanks);
            if (sKey.isEmpty() || sKey == sLastKey)
                continue;
            QVector<int>& qList = qKeyedLines[sKey];
            if (qList.isEmpty() || qList.last() != i)
                qList.append(i);
            sLastKey = sKey;
        }
    }
    qKeyed.qLines = qKeyedLines;
    qKeyed.bBuilt = true;
}

int CGlobalLogIndex::ScanFirst(const QString& sText)
{
    static const QString s_sDoubleHash = QStringLiteral("##");
    if (sText.contains(s_sDoubleHash)) {
        // Only a line holding "##" can hold the text.
        if (!m_bDoubleHashBuilt) {
            QVector<int> qLines;
            for (int i = 0; i < m_qLines.size(); ++i) {
                Answer(i);
                if (m_qLines.at(i).contains(s_sDoubleHash))
                    qLines.append(i);
            }
            m_qDoubleHashLines = qLines;
            m_bDoubleHashBuilt = true;
        }
        for (int i : qAsConst(m_qDoubleHashLines))
            if (m_qLines.at(i).contains(sText))
                return i;
        return -1;
    }
    for (int i = 0; i < m_qLines.size(); ++i) {
        Answer(i);
        if (m_qLines.at(i).contains(sText))
            return i;
    }
    return -1;
}

int CGlobalLogIndex::FindFirst(const QString& sText)
{
    const auto it = m_qFirst.constFind(sText);
    if (it != m_qFirst.constEnd())
        return it.value();
    int nFound = -2;
    for (SKeyedPrefix& qKeyed : m_qKeyed) {
        if (!sText.startsWith(qKeyed.sPrefix))
            continue;
        const QString sKey = KeyOf(sText, 0, qKeyed.sPrefix, qKeyed.nBlanks);
        if (sKey.isEmpty())
            break; // too few blanks for a key: scan
        if (!qKeyed.bBuilt)
            BuildKeyed(qKeyed);
        nFound = -1;
        // Every line holding the text holds its key where the text starts.
        for (int i : qKeyed.qLines.value(sKey))
            if (m_qLines.at(i).contains(sText)) {
                nFound = i;
                break;
            }
        break;
    }
    if (nFound == -2)
        nFound = ScanFirst(sText);
    // Only the fixed markers are worth keeping; per-item texts are asked once.
    if (m_qFirst.size() < 256)
        m_qFirst.insert(sText, nFound);
    return nFound;
}

const QVector<int>& CGlobalLogIndex::EndLines(const QStringList& qEndMarkers, const QStringList& qExceptions)
{
    const QString sKey = qEndMarkers.join(QChar(1)) + QChar(2) + qExceptions.join(QChar(1));
    auto it = m_qEndLines.find(sKey);
    if (it != m_qEndLines.end())
        return it.value();
    // The end lines alone, in order (a table of the next end line for every
    // line took four bytes a line for each set of markers).
    const int n = m_qLines.size();
    QVector<int> qEnds;
    for (int i = n - 1; i >= 0; --i) {
        Answer(i);
        const QString& sLine = m_qLines.at(i);
        bool bEnd = false;
        for (const QString& sEnd : qEndMarkers)
            if (sLine.contains(sEnd)) {
                bEnd = true;
                break;
            }
        if (bEnd)
            for (const QString& sException : qExceptions)
                if (sLine.contains(sException)) {
                    bEnd = false;
                    break;
                }
        if (bEnd)
            qEnds.append(i);
    }
    std::reverse(qEnds.begin(), qEnds.end());
    qEnds.squeeze();
    return m_qEndLines.insert(sKey, qEnds).value();
}

QStringList CGlobalLogIndex::Extract(const QString& sStart, const QStringList& qEndMarkers,
                                     const QStringList& qExceptions)
{
    const int nStart = FindFirst(sStart);
    if (nStart < 0)
        return QStringList();
    if (qEndMarkers.isEmpty())
        return m_qLines.mid(nStart + 1);
    // The first end line after the start, the line count when there is none.
    const QVector<int>& qEnds = EndLines(qEndMarkers, qExceptions);
    const auto itEnd = std::lower_bound(qEnds.cbegin(), qEnds.cend(), nStart + 1);
    const int nEnd = itEnd == qEnds.cend() ? m_qLines.size() : *itEnd;
    return m_qLines.mid(nStart + 1, nEnd - nStart - 1);
}

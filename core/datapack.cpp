#include "core/datapack.h"

#include "core/streambytes.h"

#include <QDataStream>
#include <QVarLengthArray>
#include <QtEndian>

#include <QHash>

#include <algorithm>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

namespace {

// Packs nest by value; a stored tree deeper than this is taken as damaged,
// so reading it cannot exhaust the stack.
constexpr int MaxNestingDepth = 128;

constexpr quint32 NullLength = 0xFFFFFFFFu;

// Splits a dotted path into its first part and the rest. Returns false when
// the rest is empty (no dot, or the only dot is the last character).
bool SplitPath(const QString& sPath, QString& sHead, QString& sRest)
{
    const int nDot = sPath.indexOf(QLatin1Char('.'));
    if (nDot < 0) {
        sHead = sPath;
        sRest.clear();
        return false;
    }
    sHead = sPath.left(nDot);
    sRest = sPath.mid(nDot + 1);
    return !sRest.isEmpty();
}

// The same split over views: the path's part from nFrom on is cut at its
// first dot into a head and the part after it (nNext). False, the head then
// being the whole part, as SplitPath: no dot, or the dot ends the path.
bool SplitPathAt(const QString& sPath, int nFrom, QStringView& sHead, int& nNext)
{
    const int nDot = sPath.indexOf(QLatin1Char('.'), nFrom);
    if (nDot < 0 || nDot + 1 >= sPath.size()) {
        sHead = QStringView(sPath).mid(nFrom);
        return false;
    }
    sHead = QStringView(sPath).mid(nFrom, nDot - nFrom);
    nNext = nDot + 1;
    return true;
}

// The path's part from nFrom on as a string of its own (the path itself, shared, for 0).
QString PathFrom(const QString& sPath, int nFrom)
{
    return nFrom == 0 ? sPath : sPath.mid(nFrom);
}

bool SameKey(const QString& sKey, QStringView sView)
{
    // (An empty view may have no data at all.)
    return sKey.size() == sView.size() &&
           (sView.isEmpty() || std::memcmp(sKey.constData(), sView.data(), size_t(sView.size()) * sizeof(QChar)) == 0);
}

// Short lists that were written alike share their storage: the step from a
// list to that list with one entry put in (appended, or written over) is
// remembered (per thread, a fixed number of steps, a later one taking the
// place of the one used least lately), and a list that takes a step already
// made becomes a copy of the step's result (shared until written, as any
// copy) instead of a list of its own. The keys of a kind of group (a
// condition, an envelope, a selectable) are written in the same order for
// every group, and many of their values are alike, so thousands of groups
// keep a few lists. Only short lists take part: a miss copies the list.
constexpr int SharedStepsBelow = 16;
// Longer texts take no step: a step holds the list before the write and
// after it, and a text rewritten often (a description) would be held in
// many versions by the steps until later ones push them out.
constexpr int SharedTextsUpTo = 64;
constexpr size_t SharedStepWays = 2;
constexpr size_t SharedStepSets = 2048; // a power of two

template <typename L, typename E> struct SStep
{
    L qFrom;
    int nAt = -1;
    E entry{};
    L qTo;
    quint32 nUsed = 0;
};

// The step of qFrom at nAt with an entry of the given hash and sameness
// test (Same), or the place for a new one (Found false).
template <typename L, typename E, typename Same>
SStep<L, E>& FindStep(SStep<L, E>* pSteps, quint32& nClock, const void* pFrom, int nAt, size_t nEntryHash,
                      const L& qFrom, Same same, bool& bFound, size_t nSets = SharedStepSets)
{
    size_t n = (reinterpret_cast<size_t>(pFrom) >> 4) * size_t(0x9E3779B97F4A7C15ull) ^ nEntryHash ^ size_t(nAt);
    n = (n ^ (n >> 29)) & (nSets - 1);
    SStep<L, E>* pSet = pSteps + n * SharedStepWays;
    SStep<L, E>* pOldest = pSet;
    for (size_t w = 0; w < SharedStepWays; ++w) {
        SStep<L, E>& s = pSet[w];
        if (s.nAt == nAt && s.qFrom.isSharedWith(qFrom) && same(s.entry)) {
            s.nUsed = ++nClock;
            bFound = true;
            return s;
        }
        if (s.nUsed < pOldest->nUsed)
            pOldest = &s;
    }
    pOldest->nUsed = ++nClock;
    bFound = false;
    return *pOldest;
}

// Puts the text of sEntry (the whole string when pWhole is given, which
// then is shared) at nAt of qList, nAt == size() appending it.
void PutSharedString(QStringList& qList, int nAt, QStringView sEntry, const QString* pWhole)
{
    const auto fnText = [&] { return pWhole ? *pWhole : sEntry.toString(); };
    if (qList.size() >= SharedStepsBelow || sEntry.size() > SharedTextsUpTo) {
        if (nAt == qList.size())
            qList.append(fnText());
        else
            qList[nAt] = fnText();
        return;
    }
    using Step = SStep<QStringList, QString>;
    thread_local std::unique_ptr<Step[]> s_pSteps(new Step[SharedStepSets * SharedStepWays]);
    thread_local quint32 s_nClock = 0;
    bool bFound = false;
    Step& s = FindStep(
        s_pSteps.get(), s_nClock, qList.cbegin().i, nAt, size_t(qHash(sEntry)), qList,
        [&](const QString& sKey) { return SameKey(sKey, sEntry); },
        bFound);
    if (bFound) {
        qList = s.qTo;
        return;
    }
    QStringList qFrom = qList;
    if (nAt == qList.size())
        qList.append(fnText());
    else
        qList[nAt] = fnText();
    s.qFrom = std::move(qFrom);
    s.nAt = nAt;
    s.entry = qList.at(nAt);
    s.qTo = qList;
}

// The bits of a number mixed throughout: a round double (300, 1e5) has
// its low bits all zero, and a product alone leaves them so, which put
// every such value written at one place of one list into one set of steps.
inline quint64 MixedBits(quint64 n)
{
    n = (n ^ (n >> 30)) * 0xBF58476D1CE4E5B9ull;
    n = (n ^ (n >> 27)) * 0x94D049BB133111EBull;
    return n ^ (n >> 31);
}

// The same for lists of numbers and flags (the same bits: the same value).
template <typename T> void PutSharedValue(QVector<T>& qList, int nAt, const T& value)
{
    static_assert(std::is_arithmetic<T>::value, "numbers and flags only");
    if (qList.size() >= SharedStepsBelow) {
        if (nAt == qList.size())
            qList.append(value);
        else
            qList[nAt] = value;
        return;
    }
    using Step = SStep<QVector<T>, T>;
    thread_local std::unique_ptr<Step[]> s_pSteps(new Step[SharedStepSets * SharedStepWays]);
    thread_local quint32 s_nClock = 0;
    quint64 nBits = 0;
    std::memcpy(&nBits, &value, sizeof(T));
    bool bFound = false;
    Step& s = FindStep(
        s_pSteps.get(), s_nClock, qList.constData(), nAt, size_t(MixedBits(nBits)), qList,
        [&](const T& v) { return std::memcmp(&v, &value, sizeof(T)) == 0; }, bFound);
    if (bFound) {
        qList = s.qTo;
        return;
    }
    QVector<T> qFrom = qList;
    if (nAt == qList.size())
        qList.append(value);
    else
        qList[nAt] = value;
    s.qFrom = std::move(qFrom);
    s.nAt = nAt;
    s.entry = value;
    s.qTo = qList;
}

// The same for the step from a short list to that list without its entry
// at nAt (a value written back to its default): the conditions and
// envelopes whose ranges a conversion reverses drop a key alike.
inline const void* ListStorage(const QStringList& q) { return q.cbegin().i; }
template <typename T> const void* ListStorage(const QVector<T>& q) { return q.constData(); }

template <typename L> void RemoveShared(L& qList, int nAt)
{
    if (qList.size() >= SharedStepsBelow) {
        qList.removeAt(nAt);
        return;
    }
    constexpr size_t Sets = 256; // a power of two; removals are rare
    using Step = SStep<L, char>;
    thread_local std::unique_ptr<Step[]> s_pSteps(new Step[Sets * SharedStepWays]);
    thread_local quint32 s_nClock = 0;
    bool bFound = false;
    Step& s = FindStep(
        s_pSteps.get(), s_nClock, ListStorage(qList), nAt, 0, qList, [](char) { return true; }, bFound, Sets);
    if (bFound) {
        qList = s.qTo;
        return;
    }
    L qFrom = qList;
    qList.removeAt(nAt);
    s.qFrom = std::move(qFrom);
    s.nAt = nAt;
    s.qTo = qList;
}

inline void RemoveEntry(QStringList& qList, int nAt) { RemoveShared(qList, nAt); }
inline void RemoveEntry(QVector<qint64>& qList, int nAt) { RemoveShared(qList, nAt); }
inline void RemoveEntry(QVector<double>& qList, int nAt) { RemoveShared(qList, nAt); }
inline void RemoveEntry(QVector<bool>& qList, int nAt) { RemoveShared(qList, nAt); }
template <typename L> void RemoveEntry(L& qList, int nAt) { qList.removeAt(nAt); }

inline void PutEntry(QStringList& qList, int nAt, const QString& s) { PutSharedString(qList, nAt, s, &s); }
inline void PutEntry(QVector<qint64>& qList, int nAt, qint64 n) { PutSharedValue(qList, nAt, n); }
inline void PutEntry(QVector<double>& qList, int nAt, double d) { PutSharedValue(qList, nAt, d); }
inline void PutEntry(QVector<bool>& qList, int nAt, bool b) { PutSharedValue(qList, nAt, b); }
template <typename L, typename T> void PutEntry(L& qList, int nAt, const T& value)
{
    if (nAt == qList.size())
        qList.append(value);
    else
        qList[nAt] = value;
}

// Big-endian reader over untrusted bytes. Once a read fails (past the end, or
// corrupt data) every further read yields zero and consumes nothing, as a
// QDataStream does; element counts are never trusted beyond the bytes left.
class CPackReader
{
public:
    CPackReader(const char* pData, qint64 nSize) : m_pData(pData), m_nSize(nSize) {}

    bool IsEmpty() const { return m_nSize == 0; }
    bool Failed() const { return m_bFailed; }
    void Fail() { m_bFailed = true; }
    qint64 Left() const { return m_bFailed ? 0 : m_nSize - m_nPos; }
    qint64 Position() const { return m_nPos; }
    const char* At(qint64 nPos) const { return m_pData + nPos; }

    // Returns the next nBytes, or null (and fails) when they are not there.
    const char* Take(qint64 nBytes)
    {
        if (m_bFailed || nBytes < 0 || nBytes > m_nSize - m_nPos) {
            m_bFailed = true;
            return nullptr;
        }
        const char* p = m_pData + m_nPos;
        m_nPos += nBytes;
        return p;
    }

    template <typename T> T Number()
    {
        const char* p = Take(qint64(sizeof(T)));
        return p ? qFromBigEndian<T>(p) : T(0);
    }
    quint8 U8() { return Number<quint8>(); }
    quint32 U32() { return Number<quint32>(); }
    qint32 I32() { return Number<qint32>(); }
    qint64 I64() { return Number<qint64>(); }
    bool Bool() { return U8() != 0; }
    double F64()
    {
        const quint64 nBits = Number<quint64>();
        double d;
        std::memcpy(&d, &nBits, sizeof d);
        return d;
    }

    QString String()
    {
        const quint32 nBytes = U32();
        if (m_bFailed)
            return QString();
        if (nBytes == NullLength)
            return QString();
        if (nBytes & 1u) {
            m_bFailed = true;
            return QString();
        }
        const char* p = Take(qint64(nBytes));
        if (!p)
            return QString();
        if (nBytes == 0)
            return QString(QLatin1String(""));
        const int nUnits = int(nBytes / 2);
        QString s(nUnits, Qt::Uninitialized);
        ushort* pOut = reinterpret_cast<ushort*>(s.data());
        for (int i = 0; i < nUnits; ++i)
            pOut[i] = qFromBigEndian<quint16>(p + 2 * i);
        return s;
    }

    // A length-prefixed byte block, returned as a view into the input.
    bool Block(const char*& pBlock, qint64& nLength, bool& bNull)
    {
        const quint32 nBytes = U32();
        bNull = nBytes == NullLength;
        pBlock = nullptr;
        nLength = 0;
        if (m_bFailed)
            return false;
        if (bNull)
            return true;
        pBlock = Take(qint64(nBytes));
        nLength = pBlock ? qint64(nBytes) : 0;
        return pBlock != nullptr;
    }

    // Reserve hint for a list whose elements take at least nMinBytes each.
    int Bounded(quint32 nCount, int nMinBytes) const
    {
        return int(qMin<qint64>(qint64(nCount), Left() / nMinBytes));
    }

private:
    const char* m_pData;
    qint64 m_nSize;
    qint64 m_nPos = 0;
    bool m_bFailed = false;
};

QStringList ReadStringList(CPackReader& r)
{
    QStringList q;
    const quint32 n = r.U32();
    q.reserve(r.Bounded(n, 4));
    for (quint32 i = 0; i < n && !r.Failed(); ++i) {
        QString s = r.String();
        if (r.Failed())
            break;
        q.append(s);
    }
    return q;
}

template <typename T, typename F> QVector<T> ReadVector(CPackReader& r, int nMinBytes, F readOne)
{
    QVector<T> q;
    const quint32 n = r.U32();
    q.reserve(r.Bounded(n, nMinBytes));
    for (quint32 i = 0; i < n && !r.Failed(); ++i) {
        T v = readOne(r);
        if (r.Failed())
            break;
        q.append(v);
    }
    return q;
}

// The colour form: spec byte, then alpha, red, green, blue and padding.
QColor ReadColor(CPackReader& r)
{
    const qint64 nStart = r.Position();
    if (!r.Take(11))
        return QColor();
    const quint8 nSpec = quint8(*r.At(nStart));
    if (nSpec > quint8(QColor::ExtendedRgb)) {
        r.Fail();
        return QColor();
    }
    QDataStream s(QByteArray::fromRawData(r.At(nStart), 11));
    QColor q;
    s >> q;
    return q;
}

// The font form is walked and checked here first (every text and the list of
// families bounded by the bytes there), then Qt reads the checked bytes.
QFont ReadFont(CPackReader& r)
{
    const qint64 nStart = r.Position();
    r.String(); // family
    r.String(); // style name
    r.Take(31); // sizes, hints, weight, flags, stretch, spacing
    ReadStringList(r); // families
    if (r.Failed())
        return QFont();
    const int nLength = int(r.Position() - nStart);
    QDataStream s(QByteArray::fromRawData(r.At(nStart), nLength));
    QFont q;
    s >> q;
    if (s.status() != QDataStream::Ok || !s.atEnd()) {
        r.Fail();
        return QFont();
    }
    return q;
}

DMatrix4x4 ReadMatrix(CPackReader& r)
{
    DMatrix4x4 m;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m.m[i][j] = r.F64();
    return m;
}

// ---- text forms

QString DoubleText(double d)
{
    return QString::number(d, 'g', 10);
}

bool TextToInt64(const QString& s, qint64& n)
{
    bool bOk = false;
    n = s.toLongLong(&bOk, 10);
    return bOk;
}

template <typename C> QString JoinNumbers(const C& q)
{
    QStringList qParts;
    qParts.reserve(q.size());
    for (const auto& v : q)
        qParts.append(QString::number(v));
    return qParts.join(QLatin1Char(','));
}

// Lists shorter than this are searched from the front: for a few keys that
// is as fast as hashing, and small packs (the most) carry no index.
constexpr int IndexedFrom = 16;

// The positions of the keys of one ordered key list. Each entry takes a
// sequence number when it joins the list; as entries are only appended or
// removed, the numbers grow along the list, and the position of a key is
// where its number stands in m_qSequence.
struct SKeyIndex
{
    // The first occurrence of a key and how many times the key occurs
    // (several only in damaged data, or after AddPack of a key already there).
    struct SFirst
    {
        qint64 nSequence;
        int nCount;
    };
    QHash<QString, SFirst> m_qFirst;
    std::vector<qint64> m_qSequence;
    qint64 m_nNext = 0;

    void Build(const QStringList& qKeys)
    {
        m_qFirst.clear();
        m_qFirst.reserve(qKeys.size());
        m_qSequence.resize(size_t(qKeys.size()));
        for (int i = 0; i < qKeys.size(); ++i) {
            m_qSequence[size_t(i)] = i;
            const auto it = m_qFirst.find(qKeys.at(i));
            if (it == m_qFirst.end())
                m_qFirst.insert(qKeys.at(i), SFirst{i, 1});
            else
                ++it->nCount;
        }
        m_nNext = qKeys.size();
    }

    // Whether the index follows the list (a list changed behind its back,
    // which only a derived class could do, is searched from the front).
    bool InStep(const QStringList& qKeys, int nExtra = 0) const
    {
        return qint64(m_qSequence.size()) == qint64(qKeys.size()) + nExtra;
    }

    int Position(qint64 nSequence) const
    {
        const auto it = std::lower_bound(m_qSequence.begin(), m_qSequence.end(), nSequence);
        return it != m_qSequence.end() && *it == nSequence ? int(it - m_qSequence.begin()) : -1;
    }
};

} // namespace

struct SDataPackIndex : public QSharedData
{
    static constexpr int Lists = 14;
    std::unique_ptr<SKeyIndex> m_pLists[Lists];

    SDataPackIndex() = default;
    SDataPackIndex(const SDataPackIndex& o)
    {
        for (int i = 0; i < Lists; ++i)
            if (o.m_pLists[i])
                m_pLists[i].reset(new SKeyIndex(*o.m_pLists[i]));
    }
    SDataPackIndex& operator=(const SDataPackIndex&) = delete;
};

// Shared machinery of the getters, setters and the binary form.
struct SDataPackAccess
{
    // ---- key index

    using SRare = CDataPack::SRareLists;

    // A list of the pack itself or one of its rare lists, to read (the rare
    // ones empty while none was made) or to write (made then).
    using SLists = CDataPack::SLists;

    template <typename C> static const C& ListOf(const CDataPack& p, C SLists::*pList) { return p.Lists().*pList; }
    template <typename C> static const C& ListOf(const CDataPack& p, C SRare::*pList) { return p.RareLists().*pList; }
    template <typename C> static C& ListForWrite(CDataPack& p, C SLists::*pList)
    {
        SLists* pLists = p.m_pLists.data();
        return pLists && pLists->ref.loadRelaxed() == 1 ? pLists->*pList : p.ListsForWrite().*pList; // the pack's own at once
    }
    template <typename C> static C& ListForWrite(CDataPack& p, C SRare::*pList)
    {
        return p.RareListsForWrite().*pList;
    }
    template <typename C> static bool IsRare(C SLists::*) { return false; }
    template <typename C> static bool IsRare(C SRare::*) { return true; }

    // The key lists found by key, by slot; the transforms are never looked up.
    struct SKeySlot
    {
        QStringList SLists::*pOwn;
        QStringList SRare::*pRare;
    };
    static const SKeySlot& KeySlot(int nSlot)
    {
        static const SKeySlot s_qLists[SDataPackIndex::Lists] = {
            {&CDataPack::SLists::m_qStringKeys, nullptr},     {&CDataPack::SLists::m_qDoubleKeys, nullptr},
            {&CDataPack::SLists::m_qIntKeys, nullptr},        {&CDataPack::SLists::m_qBoolKeys, nullptr},
            {nullptr, &SRare::m_qPointKeys},          {nullptr, &SRare::m_qPointFKeys},
            {nullptr, &SRare::m_qColorKeys},          {nullptr, &SRare::m_qFontKeys},
            {nullptr, &SRare::m_qIntVectorKeys},      {nullptr, &SRare::m_qIVector3DKeys},
            {nullptr, &SRare::m_qDVector3DKeys},      {nullptr, &SRare::m_qStringListKeys},
            {nullptr, &SRare::m_qMatrixKeys},         {&CDataPack::SLists::m_qPackKeys, nullptr}};
        return s_qLists[nSlot];
    }
    static const QStringList& KeysAt(const CDataPack& p, int nSlot)
    {
        const SKeySlot& s = KeySlot(nSlot);
        return s.pOwn ? p.Lists().*s.pOwn : p.RareLists().*s.pRare;
    }
    static constexpr int PackSlot = SDataPackIndex::Lists - 1;

    static int Slot(QStringList SLists::*pKeys)
    {
        for (int i = 0; i < SDataPackIndex::Lists; ++i)
            if (KeySlot(i).pOwn == pKeys)
                return i;
        return -1;
    }
    static int Slot(QStringList SRare::*pKeys)
    {
        for (int i = 0; i < SDataPackIndex::Lists; ++i)
            if (KeySlot(i).pRare == pKeys)
                return i;
        return -1;
    }

    // The pack's key index, null while every list is short.
    static const SDataPackIndex* IndexOf(const CDataPack& p)
    {
        return p.m_pRare ? p.m_pRare->m_pIndex.data() : nullptr;
    }

    static const SKeyIndex* ListIndex(const CDataPack& p, int nSlot)
    {
        const SDataPackIndex* pIndex = IndexOf(p);
        return pIndex ? pIndex->m_pLists[nSlot].get() : nullptr;
    }

    // Position of the first occurrence of sKey in the list of the slot, or -1.
    static int Find(const CDataPack& p, int nSlot, const QString& sKey)
    {
        const QStringList& qKeys = KeysAt(p, nSlot);
        const SKeyIndex* x = ListIndex(p, nSlot);
        if (!x || !x->InStep(qKeys))
            return qKeys.indexOf(sKey);
        const auto it = x->m_qFirst.constFind(sKey);
        if (it == x->m_qFirst.constEnd())
            return -1;
        const int n = x->Position(it->nSequence);
        return n >= 0 && qKeys.at(n) == sKey ? n : qKeys.indexOf(sKey);
    }

    // The same for a key seen through a view: a short list is searched
    // without making a string of it.
    static int Find(const CDataPack& p, int nSlot, QStringView sKey)
    {
        const QStringList& qKeys = KeysAt(p, nSlot);
        const SKeyIndex* x = ListIndex(p, nSlot);
        if (x && x->InStep(qKeys))
            return Find(p, nSlot, sKey.toString());
        for (int i = 0; i < qKeys.size(); ++i)
            if (SameKey(qKeys.at(i), sKey))
                return i;
        return -1;
    }

    static int FindPack(const CDataPack& p, const QString& sKey)
    {
        return Find(p, PackSlot, sKey);
    }

    static int FindPack(const CDataPack& p, QStringView sKey)
    {
        return Find(p, PackSlot, sKey);
    }

    // The index of a list, this pack's own, ready to change; null when the
    // list has none.
    static SKeyIndex* OwnIndex(CDataPack& p, int nSlot)
    {
        if (!ListIndex(p, nSlot))
            return nullptr;
        // A copy of its own when shared, in a rare part of its own.
        QExplicitlySharedDataPointer<SDataPackIndex>& pIndex = p.RareListsForWrite().m_pIndex;
        pIndex.detach();
        return pIndex->m_pLists[nSlot].get();
    }

    // Builds the index of a list again from its keys (none for a short list).
    static void Reindex(CDataPack& p, int nSlot)
    {
        const QStringList& qKeys = KeysAt(p, nSlot);
        if (qKeys.size() < IndexedFrom) {
            if (OwnIndex(p, nSlot))
                p.m_pRare->m_pIndex->m_pLists[nSlot].reset();
            return;
        }
        QExplicitlySharedDataPointer<SDataPackIndex>& pIndex = p.RareListsForWrite().m_pIndex;
        if (!pIndex)
            pIndex = new SDataPackIndex;
        else
            pIndex.detach();
        std::unique_ptr<SKeyIndex>& x = pIndex->m_pLists[nSlot];
        if (!x)
            x.reset(new SKeyIndex);
        x->Build(qKeys);
    }

    static void ReindexAll(CDataPack& p)
    {
        for (int i = 0; i < SDataPackIndex::Lists; ++i)
            Reindex(p, i);
    }

    // After a key was appended to the list of the slot.
    static void Appended(CDataPack& p, int nSlot)
    {
        const QStringList& qKeys = KeysAt(p, nSlot);
        SKeyIndex* x = OwnIndex(p, nSlot);
        if (!x || !x->InStep(qKeys, -1)) {
            if (x || qKeys.size() >= IndexedFrom)
                Reindex(p, nSlot);
            return;
        }
        const qint64 nSequence = x->m_nNext++;
        x->m_qSequence.push_back(nSequence);
        const auto it = x->m_qFirst.find(qKeys.last());
        if (it == x->m_qFirst.end())
            x->m_qFirst.insert(qKeys.last(), SKeyIndex::SFirst{nSequence, 1});
        else
            ++it->nCount;
    }

    // After the entry at n, whose key was sKey, was removed from the list.
    static void Removed(CDataPack& p, int nSlot, int n, const QString& sKey)
    {
        const QStringList& qKeys = KeysAt(p, nSlot);
        SKeyIndex* x = OwnIndex(p, nSlot);
        if (!x)
            return;
        if (!x->InStep(qKeys, 1) || n < 0 || n > qKeys.size()) {
            Reindex(p, nSlot);
            return;
        }
        const qint64 nSequence = x->m_qSequence[size_t(n)];
        x->m_qSequence.erase(x->m_qSequence.begin() + n);
        const auto it = x->m_qFirst.find(sKey);
        if (it == x->m_qFirst.end()) {
            Reindex(p, nSlot);
        } else if (it->nSequence != nSequence) {
            --it->nCount; // a later occurrence
        } else if (it->nCount == 1) {
            x->m_qFirst.erase(it);
        } else {
            Reindex(p, nSlot); // the next occurrence becomes the first
        }
    }

    // After the key at n, sOld, was replaced by a key not in the list.
    static void Renamed(CDataPack& p, int nSlot, int n, const QString& sOld)
    {
        const QStringList& qKeys = KeysAt(p, nSlot);
        SKeyIndex* x = OwnIndex(p, nSlot);
        if (!x)
            return;
        const auto it = x->m_qFirst.find(sOld);
        if (!x->InStep(qKeys) || it == x->m_qFirst.end() || it->nCount != 1
            || it->nSequence != x->m_qSequence[size_t(n)] || x->m_qFirst.contains(qKeys.at(n))) {
            Reindex(p, nSlot);
            return;
        }
        x->m_qFirst.erase(it);
        x->m_qFirst.insert(qKeys.at(n), SKeyIndex::SFirst{x->m_qSequence[size_t(n)], 1});
    }

    // After the keys at a and b changed places.
    static void Swapped(CDataPack& p, int nSlot, int a, int b)
    {
        const QStringList& qKeys = KeysAt(p, nSlot);
        SKeyIndex* x = OwnIndex(p, nSlot);
        if (!x || qKeys.at(a) == qKeys.at(b))
            return;
        const auto ia = x->m_qFirst.find(qKeys.at(a));
        const auto ib = x->m_qFirst.find(qKeys.at(b));
        if (!x->InStep(qKeys) || ia == x->m_qFirst.end() || ib == x->m_qFirst.end() || ia->nCount != 1
            || ib->nCount != 1) {
            Reindex(p, nSlot);
            return;
        }
        ia->nSequence = x->m_qSequence[size_t(a)];
        ib->nSequence = x->m_qSequence[size_t(b)];
    }

    // ---- paths
    // Walks a reading path. Returns the pack whose own lists hold the key left
    // in sPath, or the first pack in text mode on the way when bText is set;
    // null when a nested pack is missing.
    // The path is walked over views of it: nFrom becomes the start of the
    // part left.
    static const CDataPack* ReadTarget(const CDataPack* p, const QString& sPath, int& nFrom, bool bText)
    {
        QStringView sHead;
        for (;;) {
            if (bText && p->IsStringMode())
                return p;
            int nNext = nFrom;
            if (!SplitPathAt(sPath, nFrom, sHead, nNext))
                return p;
            const int n = FindPack(*p, sHead);
            if (n < 0 || n >= p->m_qPacks.size())
                return nullptr;
            p = &p->m_qPacks.at(n);
            nFrom = nNext;
        }
    }

    template <typename T, typename K, typename V, typename FromText>
    static T Get(const CDataPack& pack, const QString& sPath, const T& def, K pKeys, V pValues, FromText fromText)
    {
        constexpr bool bConverts = !std::is_same<FromText, std::nullptr_t>::value;
        int nFrom = 0;
        const CDataPack* p = ReadTarget(&pack, sPath, nFrom, bConverts);
        if (!p)
            return def;
        if constexpr (bConverts) {
            if (p->IsStringMode()) {
                const QString s = p->GetString(PathFrom(sPath, nFrom), QString());
                return s.isEmpty() ? def : fromText(s, def);
            }
        }
        const auto& qValues = ListOf(*p, pValues);
        const int nSlot = Slot(pKeys);
        const int n = nFrom == 0 ? Find(*p, nSlot, sPath) : Find(*p, nSlot, QStringView(sPath).mid(nFrom));
        return (n >= 0 && n < qValues.size()) ? T(qValues.at(n)) : def;
    }

    // Gives the lists of nested packs storage of their own before one of them
    // is written, with their parents pointing here.
    // The nested pack at a dotted path (a trailing dot ignored), through
    // at(pack, index): a read-only step, or one that detaches what it hands
    // out. Null when a pack on the way is missing.
    template <typename P, typename At>
    static P* WalkPacks(P* p, const QString& sPath, At at)
    {
        QStringView sHead;
        for (int nFrom = 0;;) {
            int nNext = -1;
            if (!SplitPathAt(sPath, nFrom, sHead, nNext) && sHead.endsWith(QLatin1Char('.')))
                sHead.chop(1);
            const int n = FindPack(*p, sHead);
            if (n < 0 || n >= p->m_qPacks.size())
                return nullptr;
            p = at(*p, n);
            if (nNext < 0)
                return p;
            nFrom = nNext;
        }
    }

    // Makes the slots this pack's own before one of them changes: a record
    // shared with other packs (SharePacksAlike, or a copy of one) is copied
    // first, as a shared list is, its packs pointing here.
    static void OwnPacks(CDataPack& p)
    {
        if (p.m_qPacks.isEmpty() || p.m_qPacks.isDetached())
            return;
        p.m_qPacks.detach();
        for (CDataPack& q : p.m_qPacks)
            q.SetParentLink(&p);
    }

    // The nested pack at n, to write (its parent this pack).
    static CDataPack& PackAt(CDataPack& p, int n)
    {
        OwnPacks(p);
        CDataPack& q = p.m_qPacks[n];
        q.SetParentLink(&p);
        return q;
    }

    // Drops every slot (a shared record is let go of, not copied first).
    static void DropPacks(CDataPack& p)
    {
        if (p.m_qPacks.isDetached())
            p.m_qPacks.clear();
        else
            p.m_qPacks = QVector<CDataPack>();
    }

    // Whether two nested packs hold the same shared storage throughout:
    // their flags, every list, the index, the rare part and their slots.
    static bool SameStorage(const CDataPack& a, const CDataPack& b)
    {
        return (a.m_nLink & CDataPack::LinkBits) == (b.m_nLink & CDataPack::LinkBits) &&
               a.Lists().m_qStringKeys.isSharedWith(b.Lists().m_qStringKeys) && a.Lists().m_qStringValues.isSharedWith(b.Lists().m_qStringValues) &&
               a.Lists().m_qDoubleKeys.isSharedWith(b.Lists().m_qDoubleKeys) && a.Lists().m_qDoubleValues.isSharedWith(b.Lists().m_qDoubleValues) &&
               a.Lists().m_qIntKeys.isSharedWith(b.Lists().m_qIntKeys) && a.Lists().m_qIntValues.isSharedWith(b.Lists().m_qIntValues) &&
               a.Lists().m_qBoolKeys.isSharedWith(b.Lists().m_qBoolKeys) && a.Lists().m_qBoolValues.isSharedWith(b.Lists().m_qBoolValues) &&
               a.Lists().m_qPackKeys.isSharedWith(b.Lists().m_qPackKeys) && a.m_qPacks.isSharedWith(b.m_qPacks) &&
               a.m_pRare == b.m_pRare;
    }

    // A hash of what SameStorage compares.
    static size_t StorageHash(const CDataPack& p)
    {
        const void* aParts[] = {p.Lists().m_qStringKeys.cbegin().i, p.Lists().m_qStringValues.cbegin().i,
                                p.Lists().m_qDoubleKeys.cbegin().i, p.Lists().m_qDoubleValues.constData(),
                                p.Lists().m_qIntKeys.cbegin().i,    p.Lists().m_qIntValues.constData(),
                                p.Lists().m_qBoolKeys.cbegin().i,   p.Lists().m_qBoolValues.constData(),
                                p.Lists().m_qPackKeys.cbegin().i,   p.m_qPacks.constData(),
                                p.m_pRare.data()};
        size_t n = size_t(p.m_nLink & CDataPack::LinkBits);
        for (const void* pPart : aParts)
            n = (n ^ (reinterpret_cast<size_t>(pPart) >> 4)) * size_t(0x9E3779B97F4A7C15ull);
        return n ^ (n >> 29);
    }

    // Damaged data aside, keys and nested packs always come in pairs; this
    // restores the pairing (a key without a pack gets an empty one).
    static void AlignPacks(CDataPack& p)
    {
        if (p.m_qPacks.size() == p.Lists().m_qPackKeys.size())
            return;
        OwnPacks(p);
        if (p.m_qPacks.size() > p.Lists().m_qPackKeys.size())
            p.m_qPacks.resize(p.Lists().m_qPackKeys.size());
        while (p.m_qPacks.size() < p.Lists().m_qPackKeys.size()) {
            CDataPack q;
            q.SetStringMode(p.IsStringMode());
            q.SetParentLink(&p);
            p.m_qPacks.append(q);
        }
    }

    // Index of the nested pack under sKey, created when missing.
    static int FindOrAddPack(CDataPack& p, const QString& sKey)
    {
        AlignPacks(p);
        const int n = FindPack(p, sKey);
        return n < 0 ? p.AddPack(sKey) : n;
    }

    static int FindOrAddPack(CDataPack& p, QStringView sKey)
    {
        AlignPacks(p);
        const int n = FindPack(p, sKey);
        return n < 0 ? AddPack(p, sKey, nullptr) : n;
    }

    // AddPack of a key seen through a view (pWhole, when given, is the key
    // as a string to share).
    static int AddPack(CDataPack& p, QStringView sKey, const QString* pWhole);

    // A typed setter. ToText turns (value, default) into (text, text default)
    // for text mode; nullptr for the text setter, which ignores text mode.
    template <typename T, typename K, typename V, typename Eq, typename ToText>
    static void Set(CDataPack& p, const QString& sPath, const T& value, const T& def, K pKeys, V pValues, Eq equal,
                    ToText toText)
    {
        SetFrom(p, sPath, 0, value, def, pKeys, pValues, equal, toText);
    }

    // Set at the part of the path from nFrom on; the heads are looked up
    // through views, so only a key that joins a list becomes a string.
    template <typename T, typename K, typename V, typename Eq, typename ToText>
    static void SetFrom(CDataPack& p, const QString& sFullPath, int nFrom, const T& value, const T& def, K pKeys,
                        V pValues, Eq equal, ToText toText)
    {
        if constexpr (!std::is_same<ToText, std::nullptr_t>::value) {
            if (p.IsStringMode()) {
                QString sText;
                QString sTextDefault;
                toText(value, def, sText, sTextDefault);
                p.SetString(PathFrom(sFullPath, nFrom), sText, sTextDefault);
                return;
            }
        }
        QStringView sHead;
        int nNext = nFrom;
        if (SplitPathAt(sFullPath, nFrom, sHead, nNext)) {
            const int n = FindOrAddPack(p, sHead);
            SetFrom(PackAt(p, n), sFullPath, nNext, value, def, pKeys, pValues, equal, toText);
            p.RemovePackIfEmpty(n);
            return;
        }
        SetKey(p, sFullPath, nFrom, value, def, pKeys, pValues, equal);
    }

    // A write of a plain value (a point, a 3-D vector, a matrix) into the
    // rare lists of a pack without a key index, remembered as a step from its
    // rare part to the one the write left (per thread, as the list steps): a
    // pack whose rare part takes a step already made shares that step's
    // result until written. Zones written alike (a grid's transform and
    // index conversion) so keep one rare part.
    struct SRareStep
    {
        QExplicitlySharedDataPointer<SRare> pFrom;
        int nSlot = -1;
        QString sKey;
        QByteArray qValues; // the value's and the default's bytes
        QExplicitlySharedDataPointer<SRare> pTo;
        bool bChanged = false;
        quint32 nUsed = 0;
    };

    template <typename T, typename K, typename V, typename Eq>
    static void SetKey(CDataPack& p, const QString& sFullPath, int nFrom, const T& value, const T& def, K pKeys,
                       V pValues, Eq equal)
    {
        if constexpr (std::is_trivially_copyable<T>::value) {
            if (IsRare(pValues) && !IndexOf(p) && SmallForStep(p.m_pRare.data())) {
                SetRareKeyShared(p, sFullPath, nFrom, value, def, pKeys, pValues, equal);
                return;
            }
        }
        SetKeyHere(p, sFullPath, nFrom, value, def, pKeys, pValues, equal);
    }

    // Whether a rare part is small enough for a step to hold it (and the
    // part the write makes): lists of numbers and texts of a few dozen
    // entries in all, so that the steps hold little of what packs let go of.
    static bool SmallForStep(const SRare* pRare)
    {
        if (!pRare)
            return true;
        int nEntries = pRare->m_qFontValues.size();
        for (const QVector<qint64>& q : pRare->m_qIntVectorValues)
            nEntries += q.size();
        for (const QVector<double>& q : pRare->m_qDoubleVectorValues)
            nEntries += q.size();
        for (const QStringList& q : pRare->m_qStringListValues)
            nEntries += q.size();
        return nEntries <= 64;
    }

    template <typename T, typename K, typename V, typename Eq>
    static void SetRareKeyShared(CDataPack& p, const QString& sFullPath, int nFrom, const T& value, const T& def,
                                 K pKeys, V pValues, Eq equal)
    {
        constexpr size_t Ways = 2;
        constexpr size_t Sets = 512; // a power of two
        thread_local std::unique_ptr<SRareStep[]> s_pSteps(new SRareStep[Sets * Ways]);
        thread_local quint32 s_nClock = 0;
        const int nSlot = Slot(pKeys);
        const QStringView sKey = QStringView(sFullPath).mid(nFrom);
        char aBytes[2 * sizeof(T)];
        std::memcpy(aBytes, &value, sizeof(T));
        std::memcpy(aBytes + sizeof(T), &def, sizeof(T));
        size_t n = (reinterpret_cast<size_t>(p.m_pRare.data()) >> 4) * size_t(0x9E3779B97F4A7C15ull) ^
                   size_t(qHash(sKey)) ^ size_t(qHashBits(aBytes, sizeof aBytes)) ^ size_t(nSlot);
        n = (n ^ (n >> 29)) & (Sets - 1);
        SRareStep* pSet = s_pSteps.get() + n * Ways;
        SRareStep* pOldest = pSet;
        for (size_t w = 0; w < Ways; ++w) {
            SRareStep& s = pSet[w];
            if (s.nSlot == nSlot && s.pFrom == p.m_pRare && SameKey(s.sKey, sKey) &&
                s.qValues.size() == int(sizeof aBytes) &&
                std::memcmp(s.qValues.constData(), aBytes, sizeof aBytes) == 0) {
                s.nUsed = ++s_nClock;
                p.m_pRare = s.pTo;
                p.SetChanged(s.bChanged);
                return;
            }
            if (s.nUsed < pOldest->nUsed)
                pOldest = &s;
        }
        // The rare part before the write is kept for the step (the write then
        // makes the pack a copy of its own).
        QExplicitlySharedDataPointer<SRare> pFrom = p.m_pRare;
        SetKeyHere(p, sFullPath, nFrom, value, def, pKeys, pValues, equal);
        if (IndexOf(p))
            return;
        SRareStep& s = *pOldest;
        s.nUsed = ++s_nClock;
        s.pFrom = std::move(pFrom);
        s.nSlot = nSlot;
        s.sKey = sKey.toString();
        s.qValues = QByteArray(aBytes, int(sizeof aBytes));
        s.pTo = p.m_pRare;
        s.bChanged = p.IsChanged();
    }

    // The entry of the key that is the path's part from nFrom on, in p's own lists.
    template <typename T, typename K, typename V, typename Eq>
    static void SetKeyHere(CDataPack& p, const QString& sFullPath, int nFrom, const T& value, const T& def, K pKeys,
                           V pValues, Eq equal)
    {
        SetKeyInLists(p, sFullPath, nFrom, value, def, pKeys, pValues, equal);
        if (!IsRare(pValues))
            ShareListsAlike(p);
    }

    // Makes p's lists, when a write just left them its own, one record with
    // a like pack's among the thread's last few: packs holding the same
    // lists (the same storage throughout, as the list steps give packs
    // written alike, the groups and conditions of a kind in many zones).
    // Short lists only (a key index takes no part); the thread's records
    // hold their lists alive until later ones push them out.
    struct SListsRecord
    {
        QExplicitlySharedDataPointer<SLists> pLists;
        size_t nHash = 0;
        quint32 nUsed = 0;
    };
    static constexpr size_t ListsWays = 2;
    static constexpr size_t ListsSets = 512; // a power of two

    static SListsRecord* ListsRecords(quint32*& pClock)
    {
        thread_local std::unique_ptr<SListsRecord[]> s_pRecords(new SListsRecord[ListsSets * ListsWays]);
        thread_local quint32 s_nClock = 0;
        pClock = &s_nClock;
        return s_pRecords.get();
    }

    static size_t ListsHash(const SLists& l)
    {
        const void* aParts[] = {ListStorage(l.m_qStringKeys), ListStorage(l.m_qStringValues),
                                ListStorage(l.m_qDoubleKeys), ListStorage(l.m_qDoubleValues),
                                ListStorage(l.m_qIntKeys),    ListStorage(l.m_qIntValues),
                                ListStorage(l.m_qBoolKeys),   ListStorage(l.m_qBoolValues),
                                ListStorage(l.m_qPackKeys)};
        size_t nHash = 0;
        for (const void* pPart : aParts)
            nHash = (nHash ^ (reinterpret_cast<size_t>(pPart) >> 4)) * size_t(0x9E3779B97F4A7C15ull);
        return nHash ^ (nHash >> 29);
    }

    static void ShareListsAlike(CDataPack& p)
    {
        SLists* pLists = p.m_pLists.data();
        if (!pLists || pLists->ref.loadRelaxed() != 1 || IndexOf(p))
            return;
        const SLists& l = *pLists;
        if (qMax(qMax(qMax(l.m_qStringKeys.size(), l.m_qDoubleKeys.size()), qMax(l.m_qIntKeys.size(), l.m_qBoolKeys.size())),
                 l.m_qPackKeys.size()) >= SharedStepsBelow)
            return;
        const size_t nHash = ListsHash(l);
        quint32* pClock = nullptr;
        SListsRecord* pSet = ListsRecords(pClock) + (nHash & (ListsSets - 1)) * ListsWays;
        SListsRecord* pOldest = pSet;
        for (size_t w = 0; w < ListsWays; ++w) {
            SListsRecord& r = pSet[w];
            if (r.nHash == nHash && r.pLists) {
                const SLists& o = *r.pLists;
                if (o.m_qStringKeys.isSharedWith(l.m_qStringKeys) && o.m_qStringValues.isSharedWith(l.m_qStringValues)
                    && o.m_qDoubleKeys.isSharedWith(l.m_qDoubleKeys) && o.m_qDoubleValues.isSharedWith(l.m_qDoubleValues)
                    && o.m_qIntKeys.isSharedWith(l.m_qIntKeys) && o.m_qIntValues.isSharedWith(l.m_qIntValues)
                    && o.m_qBoolKeys.isSharedWith(l.m_qBoolKeys) && o.m_qBoolValues.isSharedWith(l.m_qBoolValues)
                    && o.m_qPackKeys.isSharedWith(l.m_qPackKeys)) {
                    r.nUsed = ++*pClock;
                    p.m_pLists = r.pLists;
                    return;
                }
            }
            if (r.nUsed < pOldest->nUsed)
                pOldest = &r;
        }
        pOldest->pLists = p.m_pLists;
        pOldest->nHash = nHash;
        pOldest->nUsed = ++*pClock;
    }

    // Before a write into p's lists held by p and this thread's records
    // alone: the records let go of them, so that the write needs no copy
    // (a pack written key by key would copy its lists at every key).
    static void LetGoOfHeldLists(CDataPack& p)
    {
        const SLists* pLists = p.m_pLists.data();
        if (pLists->ref.loadRelaxed() != 2)
            return;
        const size_t nHash = ListsHash(*pLists);
        quint32* pClock = nullptr;
        SListsRecord* pSet = ListsRecords(pClock) + (nHash & (ListsSets - 1)) * ListsWays;
        for (size_t w = 0; w < ListsWays; ++w)
            if (pSet[w].pLists.data() == pLists) {
                pSet[w] = SListsRecord();
                return;
            }
    }

    template <typename T, typename K, typename V, typename Eq>
    static void SetKeyInLists(CDataPack& p, const QString& sFullPath, int nFrom, const T& value, const T& def, K pKeys,
                              V pValues, Eq equal)
    {
        // A default value stored into rare lists never made changes nothing.
        if (IsRare(pValues) && (!p.m_pRare || p.m_pRare->IsEmpty()) && equal(value, def)) {
            p.SetChanged(false);
            return;
        }
        QStringList& qKeys = ListForWrite(p, pKeys);
        auto& qValues = ListForWrite(p, pValues);
        const int nSlot = Slot(pKeys);
        // Keys without values only come from damaged data; they read as the
        // default, and dropping them keeps both lists in step.
        if (qKeys.size() > qValues.size()) {
            qKeys.erase(qKeys.begin() + qValues.size(), qKeys.end());
            Reindex(p, nSlot);
        } else if (qValues.size() > qKeys.size()) {
            qValues.erase(qValues.begin() + qKeys.size(), qValues.end());
        }

        const bool bEqual = equal(value, def);
        const int n = nFrom == 0 ? Find(p, nSlot, sFullPath) : Find(p, nSlot, QStringView(sFullPath).mid(nFrom));
        const T current = n >= 0 ? T(qValues.at(n)) : def;
        p.SetChanged(!equal(current, value));
        if (n < 0) {
            if (!bEqual) {
                if (nFrom == 0)
                    PutSharedString(qKeys, qKeys.size(), sFullPath, &sFullPath);
                else
                    PutSharedString(qKeys, qKeys.size(), QStringView(sFullPath).mid(nFrom), nullptr);
                PutEntry(qValues, qValues.size(), value);
                Appended(p, nSlot);
            }
        } else if (bEqual) {
            RemoveEntry(qKeys, n);
            RemoveEntry(qValues, n);
            Removed(p, nSlot, n, PathFrom(sFullPath, nFrom));
        } else {
            PutEntry(qValues, n, value);
        }
    }

    // ClampInt at the part of the path from nFrom on, the parts seen through views.
    static void ClampIntFrom(CDataPack& p, const QString& sPath, int nFrom, qint64 nMin, qint64 nMax,
                             qint64 nDefault)
    {
        QStringView sHead;
        int nNext = nFrom;
        const bool bRest = SplitPathAt(sPath, nFrom, sHead, nNext);
        if (!bRest && sHead.endsWith(QLatin1Char('.')))
            sHead.chop(1); // the head SplitPath gives
        const bool bAll = sHead == QLatin1String("*");
        if (bRest) {
            // A nested pack is taken for writing only where a value is
            // clamped: slots shared with other packs stay shared.
            const int nCount = qMin(p.Lists().m_qPackKeys.size(), p.m_qPacks.size());
            if (!bAll) {
                const int n = FindPack(p, sHead);
                if (n >= 0 && n < nCount && ClampChanges(p.m_qPacks.at(n), sPath, nNext, nMin, nMax))
                    ClampIntFrom(PackAt(p, n), sPath, nNext, nMin, nMax, nDefault);
                return;
            }
            for (int i = 0; i < nCount; ++i)
                if (ClampChanges(p.m_qPacks.at(i), sPath, nNext, nMin, nMax))
                    ClampIntFrom(PackAt(p, i), sPath, nNext, nMin, nMax, nDefault);
            return;
        }
        const auto Clamp = [&](const QString& sKey) {
            const qint64 n = p.GetInt(sKey, 999999);
            if (n == 999999)
                return;
            if (n < nMin)
                p.SetInt(sKey, nMin, nDefault);
            else if (n > nMax)
                p.SetInt(sKey, nMax, nDefault);
        };
        if (bAll) {
            const QStringList qKeys = p.Lists().m_qIntKeys;
            for (const QString& sKey : qKeys)
                Clamp(sKey);
            return;
        }
        if (!p.IsStringMode()) {
            // A stored value within the limits, or none, is left as it is
            // without making a string of the key.
            const int nSlot = Slot(&CDataPack::SLists::m_qIntKeys);
            const int n = Find(p, nSlot, sHead);
            if (n < 0 || n >= p.Lists().m_qIntValues.size())
                return;
            const qint64 nValue = p.Lists().m_qIntValues.at(n);
            if (nValue == 999999 || (nValue >= nMin && nValue <= nMax))
                return;
        }
        Clamp(sHead.toString());
    }

    // Whether ClampIntFrom at the part of the path from nFrom on would
    // write anything (a pack in text mode is taken to).
    static bool ClampChanges(const CDataPack& p, const QString& sPath, int nFrom, qint64 nMin, qint64 nMax)
    {
        QStringView sHead;
        int nNext = nFrom;
        const bool bRest = SplitPathAt(sPath, nFrom, sHead, nNext);
        if (!bRest && sHead.endsWith(QLatin1Char('.')))
            sHead.chop(1);
        const bool bAll = sHead == QLatin1String("*");
        const auto fnOutside = [nMin, nMax](qint64 n) { return n != 999999 && (n < nMin || n > nMax); };
        if (bRest) {
            const int nCount = qMin(p.Lists().m_qPackKeys.size(), p.m_qPacks.size());
            if (!bAll) {
                const int n = FindPack(p, sHead);
                return n >= 0 && n < nCount && ClampChanges(p.m_qPacks.at(n), sPath, nNext, nMin, nMax);
            }
            for (int i = 0; i < nCount; ++i)
                if (ClampChanges(p.m_qPacks.at(i), sPath, nNext, nMin, nMax))
                    return true;
            return false;
        }
        if (p.IsStringMode())
            return true;
        if (bAll) {
            const int nCount = qMin(p.Lists().m_qIntKeys.size(), p.Lists().m_qIntValues.size());
            for (int i = 0; i < nCount; ++i)
                if (fnOutside(p.Lists().m_qIntValues.at(i)))
                    return true;
            return false;
        }
        const int n = Find(p, Slot(&CDataPack::SLists::m_qIntKeys), sHead);
        return n >= 0 && n < p.Lists().m_qIntValues.size() && fnOutside(p.Lists().m_qIntValues.at(n));
    }

    // Text form of a single value: empty (entry removed) when equal to the default.
    template <typename T, typename Eq, typename F> static auto SingleText(Eq equal, F format)
    {
        return [equal, format](const T& v, const T& d, QString& sText, QString& sDefault) {
            sText = equal(v, d) ? QString() : format(v);
            sDefault = QString();
        };
    }

    template <typename T, typename F> static auto ListText(F format)
    {
        return [format](const T& v, const T& d, QString& sText, QString& sDefault) {
            sText = format(v);
            sDefault = format(d);
        };
    }

    // ---- binary form

    static void Clear(CDataPack& p)
    {
        p.m_pLists.reset();
        DropPacks(p);
        p.m_pRare.reset();
    }

    static bool Read(CDataPack& p, CPackReader& r, double dVersion, int nDepth)
    {
        const bool bOk = ReadLists(p, r, dVersion, nDepth);
        ReindexAll(p);
        return bOk;
    }

    static bool ReadLists(CDataPack& p, CPackReader& r, double dVersion, int nDepth)
    {
        Clear(p);
        if (r.IsEmpty())
            return true; // nothing stored: an empty pack

        // The lists join the pack only when they hold something (the nested
        // packs' keys are read after the rare lists).
        SLists qLists;
        qLists.m_qStringKeys = ReadStringList(r);
        qLists.m_qStringValues = ReadStringList(r);
        qLists.m_qDoubleKeys = ReadStringList(r);
        qLists.m_qDoubleValues = ReadVector<double>(r, 8, [](CPackReader& s) { return s.F64(); });
        qLists.m_qIntKeys = ReadStringList(r);
        qLists.m_qIntValues = ReadVector<qint64>(r, 8, [](CPackReader& s) { return s.I64(); });
        qLists.m_qBoolKeys = ReadStringList(r);
        qLists.m_qBoolValues = ReadVector<bool>(r, 1, [](CPackReader& s) { return s.Bool(); });
        // The rare lists join the pack only when they hold something.
        SRare qRare;
        qRare.m_qPointKeys = ReadStringList(r);
        qRare.m_qPointValues = ReadVector<QPoint>(r, 8, [](CPackReader& s) {
            const qint32 x = s.I32();
            return QPoint(x, s.I32());
        });
        qRare.m_qPointFKeys = ReadStringList(r);
        qRare.m_qPointFValues = ReadVector<QPointF>(r, 16, [](CPackReader& s) {
            const double x = s.F64();
            return QPointF(x, s.F64());
        });
        qRare.m_qColorKeys = ReadStringList(r);
        qRare.m_qColorValues = ReadVector<QColor>(r, 11, ReadColor);
        qRare.m_qFontKeys = ReadStringList(r);
        qRare.m_qFontValues = ReadVector<QFont>(r, 4, ReadFont);
        qRare.m_qIntVectorKeys = ReadStringList(r);
        qRare.m_qIntVectorValues = ReadVector<QVector<qint64>>(r, 4, [](CPackReader& s) {
            return ReadVector<qint64>(s, 8, [](CPackReader& t) { return t.I64(); });
        });
        qRare.m_qStringListKeys = ReadStringList(r);
        qRare.m_qStringListValues = ReadVector<QStringList>(r, 4, ReadStringList);

        // The geometry lists carry one value per key and no count of their own.
        qRare.m_qIVector3DKeys = ReadStringList(r);
        qRare.m_qIVector3DValues.reserve(qRare.m_qIVector3DKeys.size());
        for (int i = 0; i < qRare.m_qIVector3DKeys.size(); ++i) {
            IVector3D v;
            v.i = r.I64();
            v.j = r.I64();
            v.k = r.I64();
            qRare.m_qIVector3DValues.append(v);
        }
        qRare.m_qDVector3DKeys = ReadStringList(r);
        qRare.m_qDVector3DValues.reserve(qRare.m_qDVector3DKeys.size());
        for (int i = 0; i < qRare.m_qDVector3DKeys.size(); ++i) {
            DVector3D v;
            v.x = r.F64();
            v.y = r.F64();
            v.z = r.F64();
            qRare.m_qDVector3DValues.append(v);
        }
        qRare.m_qMatrixKeys = ReadStringList(r);
        qRare.m_qMatrixValues.reserve(qRare.m_qMatrixKeys.size());
        for (int i = 0; i < qRare.m_qMatrixKeys.size(); ++i)
            qRare.m_qMatrixValues.append(ReadMatrix(r));
        qRare.m_qTransformKeys = ReadStringList(r);
        qRare.m_qTransformValues.reserve(qRare.m_qTransformKeys.size());
        for (int i = 0; i < qRare.m_qTransformKeys.size(); ++i) {
            STransform t;
            t.m_dMatrix = ReadMatrix(r);
            t.Refresh();
            qRare.m_qTransformValues.append(t);
        }
        if (!qRare.IsEmpty())
            p.m_pRare = new SRare(std::move(qRare));

        // Nested packs: one byte block per key, each a complete form. Every
        // key gets a pack, so keys and packs stay in step whatever happens.
        qLists.m_qPackKeys = ReadStringList(r);
        const bool bTooDeep = !qLists.m_qPackKeys.isEmpty() && nDepth >= MaxNestingDepth;
        if (bTooDeep)
            qLists.m_qPackKeys.clear();
        if (!qLists.IsEmpty())
            p.m_pLists = new SLists(std::move(qLists));
        if (bTooDeep)
            return false;
        bool bNestedOk = true;
        p.m_qPacks.reserve(p.Lists().m_qPackKeys.size());
        for (int i = 0; i < p.Lists().m_qPackKeys.size(); ++i) {
            CDataPack qEmpty;
            qEmpty.SetStringMode(p.IsStringMode());
            qEmpty.SetParentLink(&p);
            p.m_qPacks.append(qEmpty);
            if (!bNestedOk)
                continue;
            const char* pBlock = nullptr;
            qint64 nLength = 0;
            bool bNull = false;
            if (!r.Block(pBlock, nLength, bNull))
                continue;
            CPackReader qNested(pBlock, nLength);
            if (!Read(p.m_qPacks.last(), qNested, dVersion, nDepth + 1))
                bNestedOk = false;
        }
        return bNestedOk && !r.Failed();
    }

    template <typename T, typename F> static void WritePerKey(QDataStream& s, const QStringList& qKeys, const QVector<T>& qValues, F write)
    {
        for (int i = 0; i < qKeys.size(); ++i)
            write(s, i < qValues.size() ? qValues.at(i) : T());
    }
};

// ------------------------------------------------------------------ construction

CDataPack::CDataPack() = default;

CDataPack::CDataPack(const CDataPack& o)
{
    *this = o;
}

// Every member is taken over; a member added to the class must be here too.
static_assert(sizeof(void*) != 8 || sizeof(CDataPack) == 40, "CDataPack's move constructor takes every member");

CDataPack::CDataPack(CDataPack&& o) noexcept
    : m_nLink(o.m_nLink),
      m_qPacks(std::move(o.m_qPacks)), m_pLists(std::move(o.m_pLists)), m_pRare(std::move(o.m_pRare))
{
    static_assert(alignof(CDataPack) > LinkBits, "a pack's address leaves the flag bits free");
    // The nested packs stay where they are; they name this pack as their
    // parent, of their own as a copy's are (a shared record stays shared).
    if (!m_qPacks.isEmpty() && m_qPacks.isDetached())
        for (CDataPack& p : m_qPacks)
            p.SetParent(this);
}

void CDataPack::TakeForRelease(CDataPack& o) noexcept
{
    {
        const bool bStringMode = IsStringMode();
        SetStringMode(o.IsStringMode());
        o.SetStringMode(bStringMode);
    }
    m_pLists.swap(o.m_pLists);
    m_qPacks.swap(o.m_qPacks);
    m_pRare.swap(o.m_pRare);
}

CDataPack& CDataPack::operator=(const CDataPack& o)
{
    if (this == &o)
        return *this;
    // The nested packs are copied before anything here changes: o may hold
    // this pack, or be held by it. Slots of o's own are copied (a pointer
    // into them stays o's alone); a record already shared stays shared
    // until either side writes it (nothing points into one for writing).
    const bool bSharedPacks = !o.m_qPacks.isEmpty() && !o.m_qPacks.isDetached();
    QVector<CDataPack> qPacks = o.m_qPacks;
    if (!qPacks.isEmpty() && !bSharedPacks)
        qPacks.detach();
    // The rare lists (and the key index) are shared until one side writes them.
    QExplicitlySharedDataPointer<SRareLists> pRare;
    if (o.m_pRare && (!o.m_pRare->IsEmpty() || o.m_pRare->m_pIndex))
        pRare = o.m_pRare;
    // So are the lists.
    QExplicitlySharedDataPointer<SLists> pLists;
    if (o.m_pLists && !o.m_pLists->IsEmpty())
        pLists = o.m_pLists;

    SetStringMode(o.IsStringMode());
    SetParentLink(o.GetParent());
    m_pLists.swap(pLists);
    m_pRare.swap(pRare);
    const bool bChanged = o.IsChanged();

    m_qPacks = std::move(qPacks); // o may be gone after this line
    if (!bSharedPacks)
        for (CDataPack& p : m_qPacks)
            p.SetParent(this);
    SetChanged(bChanged);
    return *this;
}

CDataPack::~CDataPack()
{
    SetParentLink(nullptr);
}

bool CDataPack::SRareLists::IsEmpty() const
{
    return m_qIntVectorKeys.isEmpty() && m_qIntVectorValues.isEmpty() && m_qIVector3DKeys.isEmpty()
        && m_qIVector3DValues.isEmpty() && m_qDVector3DKeys.isEmpty() && m_qDVector3DValues.isEmpty()
        && m_qPointKeys.isEmpty() && m_qPointValues.isEmpty() && m_qPointFKeys.isEmpty() && m_qPointFValues.isEmpty()
        && m_qColorKeys.isEmpty() && m_qColorValues.isEmpty() && m_qFontKeys.isEmpty() && m_qFontValues.isEmpty()
        && m_qDoubleVectorKeys.isEmpty() && m_qDoubleVectorValues.isEmpty() && m_qStringListKeys.isEmpty()
        && m_qStringListValues.isEmpty() && m_qMatrixKeys.isEmpty() && m_qMatrixValues.isEmpty()
        && m_qTransformKeys.isEmpty() && m_qTransformValues.isEmpty();
}

bool CDataPack::SLists::IsEmpty() const
{
    return m_qStringKeys.isEmpty() && m_qStringValues.isEmpty() && m_qDoubleKeys.isEmpty() && m_qDoubleValues.isEmpty()
        && m_qIntKeys.isEmpty() && m_qIntValues.isEmpty() && m_qBoolKeys.isEmpty() && m_qBoolValues.isEmpty()
        && m_qPackKeys.isEmpty();
}

const CDataPack::SLists& CDataPack::NoLists()
{
    static const SLists s_qNone;
    return s_qNone;
}

CDataPack::SLists& CDataPack::ListsForWrite()
{
    if (!m_pLists) {
        m_pLists = new SLists;
    } else {
        SDataPackAccess::LetGoOfHeldLists(*this);
        m_pLists.detach(); // a copy of its own when shared
    }
    return *m_pLists;
}

const CDataPack::SRareLists& CDataPack::RareLists() const
{
    static const SRareLists s_qNone;
    return m_pRare ? *m_pRare : s_qNone;
}

CDataPack::SRareLists& CDataPack::RareListsForWrite()
{
    if (!m_pRare)
        m_pRare = new SRareLists;
    else
        m_pRare.detach(); // a copy of its own when shared
    return *m_pRare;
}

bool CDataPack::HoldsFonts() const
{
    if (!RareLists().m_qFontValues.isEmpty())
        return true;
    for (const CDataPack& qPack : m_qPacks)
        if (qPack.HoldsFonts())
            return true;
    return false;
}

void CDataPack::CopyFrom(const CDataPack& o)
{
    CDataPack::operator=(o);
}

// ------------------------------------------------------------------ binary form

QByteArray CDataPack::Serialize() const
{
    // Written field by field into an array of the right size; a pack that
    // holds fonts goes through a stream (their encoding is the font's own).
    if (!RareLists().m_qFontValues.isEmpty())
        return SerializeThroughStream();
    return CStreamBytes::Write([this](CStreamBytes& w) { WriteFields(w); });
}

void CDataPack::PutSerialized(CStreamBytes& w) const
{
    if (!RareLists().m_qFontValues.isEmpty())
        w.Put(SerializeThroughStream());
    else
        w.PutNested([this](CStreamBytes& n) { WriteFields(n); });
}

void CDataPack::WriteFields(CStreamBytes& w) const
{
    const SRareLists& r = RareLists();
    // The rare lists, in SerializeThroughStream's order.
    const auto fnRareLists = [&r](CStreamBytes& w) {
        w.PutList(r.m_qPointKeys);
        w.Put(quint32(r.m_qPointValues.size()));
        for (const QPoint& p : r.m_qPointValues) {
            w.Put(qint32(p.x()));
            w.Put(qint32(p.y()));
        }
        w.PutList(r.m_qPointFKeys);
        w.Put(quint32(r.m_qPointFValues.size()));
        for (const QPointF& p : r.m_qPointFValues) {
            w.Put(double(p.x()));
            w.Put(double(p.y()));
        }
        w.PutList(r.m_qColorKeys);
        w.PutList(r.m_qColorValues);
        w.PutList(r.m_qFontKeys);
        w.Put(quint32(0)); // fonts go through the stream (Serialize)
        w.PutList(r.m_qIntVectorKeys);
        w.Put(quint32(r.m_qIntVectorValues.size()));
        for (const QVector<qint64>& q : r.m_qIntVectorValues)
            w.PutList(q);
        w.PutList(r.m_qStringListKeys);
        w.Put(quint32(r.m_qStringListValues.size()));
        for (const QStringList& q : r.m_qStringListValues)
            w.PutList(q);
        const auto fnPerKey = [&w](const QStringList& qKeys, const auto& qValues, auto fnPut) {
            w.PutList(qKeys);
            using T = typename std::decay_t<decltype(qValues)>::value_type;
            for (int i = 0; i < qKeys.size(); ++i)
                fnPut(i < qValues.size() ? qValues.at(i) : T());
        };
        const auto fnMatrix = [&w](const DMatrix4x4& m) {
            for (const auto& qRow : m.m)
                for (double d : qRow)
                    w.Put(d);
        };
        fnPerKey(r.m_qIVector3DKeys, r.m_qIVector3DValues, [&w](const IVector3D& v) { w.Put(v); });
        fnPerKey(r.m_qDVector3DKeys, r.m_qDVector3DValues, [&w](const DVector3D& v) { w.Put(v); });
        fnPerKey(r.m_qMatrixKeys, r.m_qMatrixValues, fnMatrix);
        fnPerKey(r.m_qTransformKeys, r.m_qTransformValues, [&fnMatrix](const STransform& x) { fnMatrix(x.m_dMatrix); });
    };
    w.PutList(Lists().m_qStringKeys);
    w.PutList(Lists().m_qStringValues);
    w.PutList(Lists().m_qDoubleKeys);
    w.PutList(Lists().m_qDoubleValues);
    w.PutList(Lists().m_qIntKeys);
    w.PutList(Lists().m_qIntValues);
    w.PutList(Lists().m_qBoolKeys);
    w.PutList(Lists().m_qBoolValues);
    fnRareLists(w);
    w.PutList(Lists().m_qPackKeys);
    // The nested packs in place (a key past the packs held, an empty one).
    for (int i = 0; i < Lists().m_qPackKeys.size(); ++i) {
        if (i < m_qPacks.size())
            m_qPacks.at(i).PutSerialized(w);
        else
            CDataPack().PutSerialized(w);
    }
}

QByteArray CDataPack::SerializeThroughStream() const
{
    QByteArray qData;
    QDataStream s(&qData, QIODevice::WriteOnly);
    s << Lists().m_qStringKeys << Lists().m_qStringValues;
    s << Lists().m_qDoubleKeys << Lists().m_qDoubleValues;
    s << Lists().m_qIntKeys << Lists().m_qIntValues;
    s << Lists().m_qBoolKeys << Lists().m_qBoolValues;
    const SRareLists& r = RareLists();
    s << r.m_qPointKeys << r.m_qPointValues;
    s << r.m_qPointFKeys << r.m_qPointFValues;
    s << r.m_qColorKeys << r.m_qColorValues;
    s << r.m_qFontKeys << r.m_qFontValues;
    s << r.m_qIntVectorKeys << r.m_qIntVectorValues;
    s << r.m_qStringListKeys << r.m_qStringListValues;
    // One value per key, so the reader (which counts keys) stays in step.
    s << r.m_qIVector3DKeys;
    SDataPackAccess::WritePerKey(s, r.m_qIVector3DKeys, r.m_qIVector3DValues,
                                 [](QDataStream& t, const IVector3D& v) { t << v; });
    s << r.m_qDVector3DKeys;
    SDataPackAccess::WritePerKey(s, r.m_qDVector3DKeys, r.m_qDVector3DValues,
                                 [](QDataStream& t, const DVector3D& v) { t << v; });
    s << r.m_qMatrixKeys;
    SDataPackAccess::WritePerKey(s, r.m_qMatrixKeys, r.m_qMatrixValues,
                                 [](QDataStream& t, const DMatrix4x4& m) { t << m; });
    s << r.m_qTransformKeys;
    SDataPackAccess::WritePerKey(s, r.m_qTransformKeys, r.m_qTransformValues,
                                 [](QDataStream& t, const STransform& x) { t << x.m_dMatrix; });
    s << Lists().m_qPackKeys;
    for (int i = 0; i < Lists().m_qPackKeys.size(); ++i)
        s << (i < m_qPacks.size() ? m_qPacks.at(i).Serialize() : CDataPack().Serialize());
    return qData;
}

bool CDataPack::Deserialize(QByteArray& qData, double dVersion)
{
    CPackReader r(qData.constData(), qData.size());
    return SDataPackAccess::Read(*this, r, dVersion, 0);
}

// ------------------------------------------------------------------ structure

bool CDataPack::IsEmpty() const
{
    return Lists().m_qPackKeys.isEmpty() && Lists().m_qStringKeys.isEmpty() && Lists().m_qDoubleKeys.isEmpty() && Lists().m_qIntKeys.isEmpty()
        && Lists().m_qBoolKeys.isEmpty() && (!m_pRare || m_pRare->IsEmpty());
}

void CDataPack::SetParent(CDataPack* pParent)
{
    SetParentLink(pParent);
}

CDataPack* CDataPack::GetParent() const
{
    return ParentLink();
}

QStringList CDataPack::GetPackKeys(const QString& sPath) const
{
    // Each part of the path names a nested pack (a dot that ends the path
    // ends the walk as a part without it would).
    const CDataPack* p = this;
    QStringView sHead;
    for (int nFrom = 0; nFrom < sPath.size();) {
        int nNext = sPath.size();
        if (!SplitPathAt(sPath, nFrom, sHead, nNext) && sHead.endsWith(QLatin1Char('.')))
            sHead.chop(1);
        const int n = SDataPackAccess::FindPack(*p, sHead);
        if (n < 0 || n >= p->m_qPacks.size())
            return QStringList();
        p = &p->m_qPacks.at(n);
        nFrom = nNext;
    }
    return p->Lists().m_qPackKeys;
}

QVector<qint64> CDataPack::GetPackKeyIds(const QString& sPath) const
{
    QVector<qint64> qIds;
    for (const QString& sKey : GetPackKeys(sPath)) {
        bool bOk = false;
        const int n = sKey.toInt(&bOk, 10);
        if (bOk)
            qIds.append(n);
    }
    return qIds;
}

QStringList CDataPack::GetDoubleKeys(const QString& sPath) const
{
    if (sPath.isEmpty())
        return Lists().m_qDoubleKeys;
    QString sHead;
    QString sRest;
    SplitPath(sPath, sHead, sRest);
    const int n = SDataPackAccess::FindPack(*this, sHead);
    if (n < 0 || n >= m_qPacks.size())
        return QStringList();
    return m_qPacks.at(n).GetDoubleKeys(sRest);
}

CDataPack CDataPack::GetPack(const QString& sPath) const
{
    QString sHead;
    QString sRest;
    SplitPath(sPath, sHead, sRest);
    const int n = SDataPackAccess::FindPack(*this, sHead);
    if (n < 0 || n >= m_qPacks.size())
        return CDataPack();
    if (!sRest.isEmpty())
        return m_qPacks.at(n).GetPack(sRest);
    return m_qPacks.at(n);
}

const CDataPack* CDataPack::FindPack(const QString& sPath) const
{
    return SDataPackAccess::WalkPacks(this, sPath, [](const CDataPack& p, int n) { return &p.m_qPacks.at(n); });
}

CDataPack* CDataPack::FindPack(const QString& sPath)
{
    return SDataPackAccess::WalkPacks(this, sPath, [](CDataPack& p, int n) { return &SDataPackAccess::PackAt(p, n); });
}

void CDataPack::SetPack(const QString& sPath, const CDataPack& qPack)
{
    // The source may live inside this tree, which the edits below may move.
    const CDataPack qSource(qPack);
    QString sHead;
    QString sRest;
    SplitPath(sPath, sHead, sRest);
    const int n = SDataPackAccess::FindOrAddPack(*this, sHead);
    CDataPack& qNested = SDataPackAccess::PackAt(*this, n);
    if (!sRest.isEmpty()) {
        qNested.SetPack(sRest, qSource);
        return;
    }
    qNested = qSource;
    qNested.SetParent(this);
}

int CDataPack::AddPack(const QString& sKey)
{
    return SDataPackAccess::AddPack(*this, sKey, &sKey);
}

int SDataPackAccess::AddPack(CDataPack& p, QStringView sKey, const QString* pWhole)
{
    AlignPacks(p);
    QStringList& qKeys = p.ListsForWrite().m_qPackKeys;
    PutSharedString(qKeys, qKeys.size(), sKey, pWhole);
    Appended(p, PackSlot);
    ShareListsAlike(p);
    return p.AddPackSlot();
}

int CDataPack::AddPackSlot()
{
    // Room ahead: the vector's own growth would add
    // about one slot per reallocation, and each one copies every nested
    // pack (a zone's conditions were copied once per condition added).
    // Most nested packs hold a single one ("Parameter" of a condition, an
    // envelope's subjects), so the first takes one slot; then four, and half
    // as many again from there.
    SDataPackAccess::OwnPacks(*this);
    if (m_qPacks.size() == m_qPacks.capacity()) {
        const int nSize = m_qPacks.size();
        m_qPacks.reserve(nSize == 0 ? 1 : nSize < 4 ? 4 : nSize + nSize / 2);
        for (CDataPack& q : m_qPacks)
            q.SetParent(this);
    }
    m_qPacks.resize(m_qPacks.size() + 1); // a new empty pack, built in place
    const int n = m_qPacks.size() - 1;
    CDataPack& q = SDataPackAccess::PackAt(*this, n);
    q.SetParent(this);
    q.SetStringMode(IsStringMode());
    return n;
}

void CDataPack::SharePacksAlike()
{
    // Records of up to this many packs take part, and packs without a key
    // index (short lists) and without fonts: the thread's records hold
    // their packs' lists alive until later ones push them out (a font's
    // engines belong to the GUI thread, as for CPackRelease).
    constexpr int SharedPacksUpTo = 16;
    constexpr size_t Ways = 2;
    constexpr size_t Sets = 256; // a power of two
    struct SRecord
    {
        QVector<CDataPack> qPacks;
        size_t nHash = 0;
        quint32 nUsed = 0;
    };
    thread_local std::unique_ptr<SRecord[]> s_pRecords(new SRecord[Sets * Ways]);
    thread_local quint32 s_nClock = 0;

    const int nCount = m_qPacks.size();
    if (nCount == 0 || nCount > SharedPacksUpTo || nCount != Lists().m_qPackKeys.size())
        return;
    size_t nHash = size_t(nCount);
    for (const CDataPack& q : qAsConst(m_qPacks)) {
        if (SDataPackAccess::IndexOf(q) || q.HoldsFonts())
            return;
        nHash = (nHash ^ SDataPackAccess::StorageHash(q)) * size_t(0xC2B2AE3D27D4EB4Full);
    }
    nHash ^= nHash >> 31;
    SRecord* pSet = s_pRecords.get() + (nHash & (Sets - 1)) * Ways;
    SRecord* pOldest = pSet;
    for (size_t w = 0; w < Ways; ++w) {
        SRecord& r = pSet[w];
        if (r.nHash == nHash && r.qPacks.size() == nCount) {
            bool bSame = true;
            for (int i = 0; i < nCount && bSame; ++i)
                bSame = SDataPackAccess::SameStorage(r.qPacks.at(i), m_qPacks.at(i));
            if (bSame) {
                r.nUsed = ++s_nClock;
                if (!r.qPacks.isSharedWith(m_qPacks))
                    m_qPacks = r.qPacks;
                return;
            }
        }
        if (r.nUsed < pOldest->nUsed)
            pOldest = &r;
    }
    // This pack's slots become the record (a shared one names no parent).
    if (m_qPacks.isDetached())
        for (CDataPack& q : m_qPacks)
            q.SetParentLink(nullptr);
    pOldest->qPacks = m_qPacks;
    pOldest->nHash = nHash;
    pOldest->nUsed = ++s_nClock;
}

void CDataPack::RemovePackIfEmpty(int nIndex)
{
    if (nIndex < 0 || nIndex >= m_qPacks.size() || !m_qPacks.at(nIndex).IsEmpty())
        return;
    SDataPackAccess::OwnPacks(*this);
    m_qPacks.removeAt(nIndex);
    if (nIndex < Lists().m_qPackKeys.size()) {
        const QString sKey = Lists().m_qPackKeys.at(nIndex);
        ListsForWrite().m_qPackKeys.removeAt(nIndex);
        SDataPackAccess::Removed(*this, SDataPackAccess::PackSlot, nIndex, sKey);
    }
}

// ------------------------------------------------------------------ list conversions

QVector<qint64> CDataPack::FlattenIVector3DList(const QVector<IVector3D>& qList) const
{
    QVector<qint64> q;
    q.reserve(qList.size() * 3);
    for (const IVector3D& v : qList)
        q << v.i << v.j << v.k;
    return q;
}

namespace {

// Groups a flat list in threes; a trailing incomplete group is dropped.
template <typename TVector, typename TValue> QVector<TVector> GroupInThrees(const QVector<TValue>& qList)
{
    QVector<TVector> q;
    q.reserve(qList.size() / 3);
    for (int i = 0; i + 2 < qList.size(); i += 3)
        q.append(TVector(qList.at(i), qList.at(i + 1), qList.at(i + 2)));
    return q;
}

} // namespace

QVector<IVector3D> CDataPack::ToIVector3DList(const QVector<qint64>& qList) const
{
    return GroupInThrees<IVector3D>(qList);
}

QVector<DVector3D> CDataPack::ToDVector3DList(const QVector<double>& qList) const
{
    return GroupInThrees<DVector3D>(qList);
}

QVector<double> CDataPack::FlattenDVector3DList(const QVector<DVector3D>& qList) const
{
    QVector<double> q;
    q.reserve(qList.size() * 3);
    for (const DVector3D& v : qList)
        q << v.x << v.y << v.z;
    return q;
}

// ------------------------------------------------------------------ getters

namespace {

const auto DoubleFromText = [](const QString& s, double d) {
    bool bOk = false;
    const double v = s.toDouble(&bOk);
    return bOk ? v : d;
};

const auto IntFromText = [](const QString& s, qint64 d) {
    qint64 n = 0;
    return TextToInt64(s, n) ? n : d;
};

} // namespace

QString CDataPack::GetString(const QString& sPath, const QString& sDefault) const
{
    return SDataPackAccess::Get(*this, sPath, sDefault, &CDataPack::SLists::m_qStringKeys, &CDataPack::SLists::m_qStringValues, nullptr);
}

QString CDataPack::GetStringAt(const QString& sGroup, const QString& sKey, const QString& sDefault) const
{
    return GetString(QStringLiteral("%1.%2").arg(sGroup, sKey), sDefault);
}

double CDataPack::GetDouble(const QString& sPath, double dDefault) const
{
    return SDataPackAccess::Get(*this, sPath, dDefault, &CDataPack::SLists::m_qDoubleKeys, &CDataPack::SLists::m_qDoubleValues,
                                DoubleFromText);
}

qint64 CDataPack::GetInt(const QString& sPath, qint64 nDefault) const
{
    return SDataPackAccess::Get(*this, sPath, nDefault, &CDataPack::SLists::m_qIntKeys, &CDataPack::SLists::m_qIntValues, IntFromText);
}

bool CDataPack::GetBool(const QString& sPath, bool bDefault) const
{
    return SDataPackAccess::Get(*this, sPath, bDefault, &CDataPack::SLists::m_qBoolKeys, &CDataPack::SLists::m_qBoolValues,
                                [](const QString& s, bool d) {
                                    const qint64 n = IntFromText(s, d ? 1 : 0);
                                    return n == 1 ? true : n == 0 ? false : d;
                                });
}

QPoint CDataPack::GetPoint(const QString& sPath, const QPoint& qDefault) const
{
    return SDataPackAccess::Get(*this, sPath, qDefault, &CDataPack::SRareLists::m_qPointKeys, &CDataPack::SRareLists::m_qPointValues,
                                [](const QString& s, const QPoint& d) {
                                    const QStringList q = s.split(QLatin1Char(','), Qt::SkipEmptyParts);
                                    bool bX = false;
                                    bool bY = false;
                                    if (q.size() != 2)
                                        return d;
                                    const QPoint p(q.at(0).toInt(&bX, 10), q.at(1).toInt(&bY, 10));
                                    return bX && bY ? p : d;
                                });
}

QPointF CDataPack::GetPointF(const QString& sPath, const QPointF& qDefault) const
{
    return SDataPackAccess::Get(*this, sPath, qDefault, &CDataPack::SRareLists::m_qPointFKeys, &CDataPack::SRareLists::m_qPointFValues,
                                [](const QString& s, const QPointF& d) {
                                    const QStringList q = s.split(QLatin1Char(','));
                                    bool bX = false;
                                    bool bY = false;
                                    if (q.size() != 2)
                                        return d;
                                    const QPointF p(q.at(0).toDouble(&bX), q.at(1).toDouble(&bY));
                                    return bX && bY ? p : d;
                                });
}

QColor CDataPack::GetColor(const QString& sPath, const QColor& qDefault) const
{
    return SDataPackAccess::Get(*this, sPath, qDefault, &CDataPack::SRareLists::m_qColorKeys, &CDataPack::SRareLists::m_qColorValues,
                                [](const QString& s, const QColor&) { return QColor(s); });
}

QFont CDataPack::GetFont(const QString& sPath, const QFont& qDefault) const
{
    return SDataPackAccess::Get(*this, sPath, qDefault, &CDataPack::SRareLists::m_qFontKeys, &CDataPack::SRareLists::m_qFontValues,
                                [](const QString& s, const QFont& d) {
                                    QFont f;
                                    return f.fromString(s) ? f : d;
                                });
}

QVector<qint64> CDataPack::GetIntVector(const QString& sPath, const QVector<qint64>& qDefault) const
{
    return SDataPackAccess::Get(*this, sPath, qDefault, &CDataPack::SRareLists::m_qIntVectorKeys, &CDataPack::SRareLists::m_qIntVectorValues,
                                [](const QString& s, const QVector<qint64>& d) {
                                    QVector<qint64> q;
                                    for (const QString& sPart : s.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                                        qint64 n = 0;
                                        if (!TextToInt64(sPart, n))
                                            return d;
                                        q.append(n);
                                    }
                                    return q;
                                });
}

IVector3D CDataPack::GetIVector3D(const QString& sPath, const IVector3D& nDefault) const
{
    return SDataPackAccess::Get(*this, sPath, nDefault, &CDataPack::SRareLists::m_qIVector3DKeys, &CDataPack::SRareLists::m_qIVector3DValues,
                                [](const QString& s, const IVector3D& d) {
                                    const QStringList q = s.split(QLatin1Char(','));
                                    IVector3D v;
                                    if (q.size() != 3 || !TextToInt64(q.at(0), v.i) || !TextToInt64(q.at(1), v.j)
                                        || !TextToInt64(q.at(2), v.k))
                                        return d;
                                    return v;
                                });
}

DVector3D CDataPack::GetDVector3D(const QString& sPath, const DVector3D& dDefault) const
{
    return SDataPackAccess::Get(*this, sPath, dDefault, &CDataPack::SRareLists::m_qDVector3DKeys, &CDataPack::SRareLists::m_qDVector3DValues,
                                [](const QString& s, const DVector3D& d) {
                                    QStringList q = s.split(QLatin1Char(','));
                                    if (q.size() != 3)
                                        q = s.split(QLatin1Char(' '), Qt::SkipEmptyParts);
                                    if (q.size() != 3)
                                        return d;
                                    bool bOk[3] = {false, false, false};
                                    const DVector3D v(q.at(0).toDouble(&bOk[0]), q.at(1).toDouble(&bOk[1]),
                                                      q.at(2).toDouble(&bOk[2]));
                                    return bOk[0] && bOk[1] && bOk[2] ? v : d;
                                });
}

QStringList CDataPack::GetStringList(const QString& sPath, const QStringList& qDefault) const
{
    return SDataPackAccess::Get(*this, sPath, qDefault, &CDataPack::SRareLists::m_qStringListKeys,
                                &CDataPack::SRareLists::m_qStringListValues, [](const QString& s, const QStringList&) {
                                    return s.split(QLatin1Char(','), Qt::SkipEmptyParts);
                                });
}

DMatrix4x4 CDataPack::GetMatrix(const QString& sPath, const DMatrix4x4& dDefault) const
{
    return SDataPackAccess::Get(*this, sPath, dDefault, &CDataPack::SRareLists::m_qMatrixKeys, &CDataPack::SRareLists::m_qMatrixValues,
                                [](const QString& s, const DMatrix4x4& d) {
                                    const QStringList q = s.split(QLatin1Char(','), Qt::SkipEmptyParts);
                                    if (q.size() != 16)
                                        return d;
                                    DMatrix4x4 m;
                                    for (int i = 0; i < 16; ++i) {
                                        bool bOk = false;
                                        m.m[i / 4][i % 4] = q.at(i).toDouble(&bOk);
                                        if (!bOk)
                                            return d;
                                    }
                                    return m;
                                });
}

QVector<IVector3D> CDataPack::GetIVector3DList(const QString& sPath, const QVector<IVector3D>& qDefault) const
{
    return ToIVector3DList(GetIntVector(sPath, FlattenIVector3DList(qDefault)));
}

// ------------------------------------------------------------------ setters

void CDataPack::SetIVector3DList(const QString& sPath, const QVector<IVector3D>& qValue,
                                 const QVector<IVector3D>& qDefault)
{
    SetIntVector(sPath, FlattenIVector3DList(qValue), FlattenIVector3DList(qDefault));
}

void CDataPack::SetString(const QString& sPath, const QString& sValue, const QString& sDefault)
{
    SDataPackAccess::Set(*this, sPath, sValue, sDefault, &CDataPack::SLists::m_qStringKeys, &CDataPack::SLists::m_qStringValues,
                         [](const QString& a, const QString& b) { return a == b; }, nullptr);
}

void CDataPack::SetDouble(const QString& sPath, double dValue, double dDefault)
{
    const auto equal = [](double a, double b) { return a == b; };
    SDataPackAccess::Set(*this, sPath, dValue, dDefault, &CDataPack::SLists::m_qDoubleKeys, &CDataPack::SLists::m_qDoubleValues, equal,
                         [equal](double v, double d, QString& sText, QString& sDefault) {
                             sText = equal(v, d) ? QStringLiteral("Default") : DoubleText(v);
                             sDefault = QString();
                         });
}

void CDataPack::SetInt(const QString& sPath, qint64 nValue, qint64 nDefault)
{
    const auto equal = [](qint64 a, qint64 b) { return a == b; };
    SDataPackAccess::Set(*this, sPath, nValue, nDefault, &CDataPack::SLists::m_qIntKeys, &CDataPack::SLists::m_qIntValues, equal,
                         SDataPackAccess::SingleText<qint64>(equal, [](qint64 n) { return QString::number(n); }));
}

void CDataPack::SetBool(const QString& sPath, bool bValue, bool bDefault)
{
    const auto equal = [](bool a, bool b) { return a == b; };
    SDataPackAccess::Set(*this, sPath, bValue, bDefault, &CDataPack::SLists::m_qBoolKeys, &CDataPack::SLists::m_qBoolValues, equal,
                         SDataPackAccess::SingleText<bool>(
                             equal, [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); }));
}

void CDataPack::SetPoint(const QString& sPath, const QPoint& qValue, const QPoint& qDefault)
{
    const auto equal = [](const QPoint& a, const QPoint& b) { return a == b; };
    SDataPackAccess::Set(*this, sPath, qValue, qDefault, &CDataPack::SRareLists::m_qPointKeys, &CDataPack::SRareLists::m_qPointValues, equal,
                         SDataPackAccess::SingleText<QPoint>(equal, [](const QPoint& p) {
                             return QStringLiteral("%1,%2").arg(p.x()).arg(p.y());
                         }));
}

void CDataPack::SetPointF(const QString& sPath, const QPointF& qValue, const QPointF& qDefault)
{
    const auto equal = [](const QPointF& a, const QPointF& b) { return a == b; };
    SDataPackAccess::Set(*this, sPath, qValue, qDefault, &CDataPack::SRareLists::m_qPointFKeys, &CDataPack::SRareLists::m_qPointFValues, equal,
                         SDataPackAccess::SingleText<QPointF>(equal, [](const QPointF& p) {
                             return QStringLiteral("%1,%2").arg(DoubleText(p.x()), DoubleText(p.y()));
                         }));
}

void CDataPack::SetColor(const QString& sPath, const QColor& qValue, const QColor& qDefault)
{
    const auto equal = [](const QColor& a, const QColor& b) { return a == b; };
    SDataPackAccess::Set(*this, sPath, qValue, qDefault, &CDataPack::SRareLists::m_qColorKeys, &CDataPack::SRareLists::m_qColorValues, equal,
                         SDataPackAccess::SingleText<QColor>(equal, [](const QColor& c) { return c.name(); }));
}

void CDataPack::SetFont(const QString& sPath, const QFont& qValue, const QFont& qDefault)
{
    const auto equal = [](const QFont& a, const QFont& b) { return a == b; };
    SDataPackAccess::Set(*this, sPath, qValue, qDefault, &CDataPack::SRareLists::m_qFontKeys, &CDataPack::SRareLists::m_qFontValues, equal,
                         SDataPackAccess::SingleText<QFont>(equal, [](const QFont& f) { return f.toString(); }));
}

void CDataPack::SetIVector3D(const QString& sPath, const IVector3D& nValue, const IVector3D& nDefault)
{
    const auto equal = [](const IVector3D& a, const IVector3D& b) { return a == b; };
    SDataPackAccess::Set(*this, sPath, nValue, nDefault, &CDataPack::SRareLists::m_qIVector3DKeys, &CDataPack::SRareLists::m_qIVector3DValues,
                         equal, SDataPackAccess::SingleText<IVector3D>(equal, [](const IVector3D& v) {
                             return QStringLiteral("%1,%2,%3").arg(v.i).arg(v.j).arg(v.k);
                         }));
}

void CDataPack::SetDVector3D(const QString& sPath, const DVector3D& dValue, const DVector3D& dDefault)
{
    const auto equal = [](const DVector3D& a, const DVector3D& b) { return a == b; };
    SDataPackAccess::Set(*this, sPath, dValue, dDefault, &CDataPack::SRareLists::m_qDVector3DKeys, &CDataPack::SRareLists::m_qDVector3DValues,
                         equal, SDataPackAccess::SingleText<DVector3D>(equal, [](const DVector3D& v) {
                             return QStringLiteral("%1,%2,%3").arg(DoubleText(v.x), DoubleText(v.y), DoubleText(v.z));
                         }));
}

void CDataPack::SetMatrix(const QString& sPath, const DMatrix4x4& dValue, const DMatrix4x4& dDefault)
{
    const auto equal = [](const DMatrix4x4& a, const DMatrix4x4& b) { return a == b; };
    SDataPackAccess::Set(*this, sPath, dValue, dDefault, &CDataPack::SRareLists::m_qMatrixKeys, &CDataPack::SRareLists::m_qMatrixValues, equal,
                         SDataPackAccess::SingleText<DMatrix4x4>(equal, [](const DMatrix4x4& m) { return m.ToString(); }));
}

void CDataPack::SetIntVector(const QString& sPath, const QVector<qint64>& qValue, const QVector<qint64>& qDefault)
{
    SDataPackAccess::Set(*this, sPath, qValue, qDefault, &CDataPack::SRareLists::m_qIntVectorKeys, &CDataPack::SRareLists::m_qIntVectorValues,
                         [](const QVector<qint64>& a, const QVector<qint64>& b) { return a == b; },
                         SDataPackAccess::ListText<QVector<qint64>>(JoinNumbers<QVector<qint64>>));
}

void CDataPack::SetStringList(const QString& sPath, const QStringList& qValue, const QStringList& qDefault)
{
    SDataPackAccess::Set(*this, sPath, qValue, qDefault, &CDataPack::SRareLists::m_qStringListKeys,
                         &CDataPack::SRareLists::m_qStringListValues,
                         [](const QStringList& a, const QStringList& b) { return a == b; },
                         SDataPackAccess::ListText<QStringList>(
                             [](const QStringList& q) { return q.join(QLatin1Char(',')); }));
}

// ------------------------------------------------------------------ nested-pack edits

void CDataPack::RemovePack(const QString& sPath)
{
    QString sHead;
    QString sRest;
    const bool bRest = SplitPath(sPath, sHead, sRest);
    SDataPackAccess::AlignPacks(*this);
    if (sHead == QLatin1String("*")) {
        if (!bRest) {
            ListsForWrite().m_qPackKeys.clear();
            SDataPackAccess::DropPacks(*this);
            SDataPackAccess::Reindex(*this, SDataPackAccess::PackSlot);
            return;
        }
        for (int i = 0; i < m_qPacks.size(); ++i)
            SDataPackAccess::PackAt(*this, i).RemovePack(sRest);
        return;
    }
    const int n = SDataPackAccess::FindPack(*this, sHead);
    if (n < 0)
        return;
    if (!bRest) {
        SDataPackAccess::OwnPacks(*this);
        ListsForWrite().m_qPackKeys.removeAt(n);
        m_qPacks.removeAt(n);
        SDataPackAccess::Removed(*this, SDataPackAccess::PackSlot, n, sHead);
        return;
    }
    SDataPackAccess::PackAt(*this, n).RemovePack(sRest);
}

void CDataPack::SwapPacks(const QString& sPath, qint64 nFirst, qint64 nSecond, bool bKeepKeys)
{
    if (!sPath.isEmpty()) {
        QString sHead;
        QString sRest;
        SplitPath(sPath, sHead, sRest);
        const int n = SDataPackAccess::FindPack(*this, sHead);
        if (n >= 0 && n < m_qPacks.size())
            SDataPackAccess::PackAt(*this, n).SwapPacks(sRest, nFirst, nSecond, bKeepKeys);
        return;
    }
    const qint64 nCount = qMin(Lists().m_qPackKeys.size(), m_qPacks.size());
    if (nFirst < 0 || nSecond < 0 || nFirst >= nCount || nSecond >= nCount)
        return;
    const int a = int(nFirst);
    const int b = int(nSecond);
    const CDataPack qFirst(m_qPacks.at(a));
    SDataPackAccess::PackAt(*this, a) = m_qPacks.at(b);
    SDataPackAccess::PackAt(*this, b) = qFirst;
    if (!bKeepKeys) {
        ListsForWrite().m_qPackKeys.swapItemsAt(a, b);
        SDataPackAccess::Swapped(*this, SDataPackAccess::PackSlot, a, b);
    }
}

void CDataPack::RenamePack(const QString& sOldPath, const QString& sNewPath)
{
    QString sOldHead;
    QString sOldRest;
    QString sNewHead;
    QString sNewRest;
    SplitPath(sOldPath, sOldHead, sOldRest);
    SplitPath(sNewPath, sNewHead, sNewRest);
    const int n = SDataPackAccess::FindPack(*this, sOldHead);
    if (n < 0 || sOldPath.count(QLatin1Char('.')) != sNewPath.count(QLatin1Char('.')))
        return;
    if (sOldHead != sNewHead) {
        if (SDataPackAccess::FindPack(*this, sNewHead) >= 0)
            return;
        ListsForWrite().m_qPackKeys[n] = sNewHead;
        SDataPackAccess::Renamed(*this, SDataPackAccess::PackSlot, n, sOldHead);
    }
    if (sOldRest != sNewRest && n < m_qPacks.size())
        SDataPackAccess::PackAt(*this, n).RenamePack(sOldRest, sNewRest);
}

void CDataPack::ShiftNumericPackKeys(const QString& sPath, qint64 nOffset)
{
    QString sHead;
    QString sRest;
    const bool bRest = SplitPath(sPath, sHead, sRest);
    SDataPackAccess::AlignPacks(*this);
    QVector<int> qPositions;
    if (sHead == QLatin1String("*")) {
        for (int i = 0; i < Lists().m_qPackKeys.size(); ++i)
            qPositions.append(i);
    } else {
        const int n = SDataPackAccess::FindPack(*this, sHead);
        if (n >= 0)
            qPositions.append(n);
    }
    bool bRenamed = false;
    for (int n : qPositions) {
        if (bRest) {
            SDataPackAccess::PackAt(*this, n).ShiftNumericPackKeys(sRest, nOffset);
            continue;
        }
        bool bOk = false;
        const qint64 nKey = Lists().m_qPackKeys.at(n).toInt(&bOk, 10);
        qint64 nShifted = 0;
        if (bOk && !__builtin_add_overflow(nKey, nOffset, &nShifted)) {
            ListsForWrite().m_qPackKeys[n] = QString::number(nShifted);
            bRenamed = true;
        }
    }
    if (bRenamed)
        SDataPackAccess::Reindex(*this, SDataPackAccess::PackSlot);
}

void CDataPack::ClampInt(const QString& sPath, qint64 nMin, qint64 nMax, qint64 nDefault)
{
    SDataPackAccess::ClampIntFrom(*this, sPath, 0, nMin, nMax, nDefault);
}

void CDataPack::ClampIVector3D(const QString& sPath, const IVector3D& nMin, const IVector3D& nMax,
                               const IVector3D& nDefault)
{
    QString sHead;
    QString sRest;
    const bool bRest = SplitPath(sPath, sHead, sRest);
    const bool bAll = sHead == QLatin1String("*");
    if (bRest) {
        const int nCount = qMin(Lists().m_qPackKeys.size(), m_qPacks.size());
        if (!bAll) {
            const int n = SDataPackAccess::FindPack(*this, sHead);
            if (n >= 0 && n < nCount)
                SDataPackAccess::PackAt(*this, n).ClampIVector3D(sRest, nMin, nMax, nDefault);
            return;
        }
        for (int i = 0; i < nCount; ++i)
            SDataPackAccess::PackAt(*this, i).ClampIVector3D(sRest, nMin, nMax, nDefault);
        return;
    }
    const auto clamp = [](qint64 n, qint64 nLow, qint64 nHigh, qint64 nUnset) {
        if (n == 999999)
            return nUnset;
        if (n <= nLow)
            n = nLow;
        if (n > nHigh)
            n = nHigh;
        return n;
    };
    const QStringList qKeys = bAll ? RareLists().m_qIVector3DKeys : QStringList{sHead};
    const IVector3D nUnset(999999, 999999, 999999);
    for (const QString& sKey : qKeys) {
        const IVector3D v = GetIVector3D(sKey, nUnset);
        const IVector3D c(clamp(v.i, nMin.i, nMax.i, nDefault.i), clamp(v.j, nMin.j, nMax.j, nDefault.j),
                          clamp(v.k, nMin.k, nMax.k, nDefault.k));
        SetIVector3D(sKey, c, nDefault);
    }
}

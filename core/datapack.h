#pragma once
// The property pack: a typed key/value store addressed by dotted paths
// ("Flow.Mach", "BC.%1.BCType") with nested packs, a text mode and a
// byte-exact binary form. Nearly every object of the program is or carries one.

#include "core/geometry.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QPoint>
#include <QPointF>
#include <QSharedData>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

struct SDataPackIndex;
class CStreamBytes;

class CDataPack
{
public:
    CDataPack();
    CDataPack(const CDataPack& o);
    // Takes o's keys and nested packs without copying them (a vector of
    // packs moves its packs when it grows).
    CDataPack(CDataPack&& o) noexcept;
    CDataPack& operator=(const CDataPack& o);

    // Virtual operations, in this order.
    virtual ~CDataPack();
    virtual void CopyFrom(const CDataPack& o);
    virtual QByteArray Serialize() const;
    // What w.Put(CDataPack::Serialize()) writes, without the array (past
    // what an array holds, the whole write gives the null array).
    void PutSerialized(CStreamBytes& w) const;
    // False when the bytes are truncated or corrupt; what could be read is kept.
    // An empty array is an empty pack.
    virtual bool Deserialize(QByteArray& qData, double dVersion);
    virtual bool IsEmpty() const;
    virtual void SetParent(CDataPack* pParent);
    virtual CDataPack* GetParent() const;
    virtual QStringList GetPackKeys(const QString& sPath) const;
    virtual QVector<qint64> GetPackKeyIds(const QString& sPath) const;
    virtual void SwapPacks(const QString& sPath, qint64 nFirst, qint64 nSecond, bool bKeepKeys);
    virtual QVector<qint64> FlattenIVector3DList(const QVector<IVector3D>& qList) const;
    virtual QVector<IVector3D> ToIVector3DList(const QVector<qint64>& qList) const;
    virtual QVector<DVector3D> ToDVector3DList(const QVector<double>& qList) const;
    virtual QVector<double> FlattenDVector3DList(const QVector<DVector3D>& qList) const;
    virtual QString GetStringAt(const QString& sGroup, const QString& sKey, const QString& sDefault) const;
    virtual CDataPack GetPack(const QString& sPath) const;
    virtual void SetPack(const QString& sPath, const CDataPack& qPack);
    // The nested pack at a dotted path of pack keys, without a copy; null
    // when a part is missing. Edits through the pointer change this pack's
    // tree in place (a nested pack left empty stays until removed).
    const CDataPack* FindPack(const QString& sPath) const;
    CDataPack* FindPack(const QString& sPath);

    // Typed getters: the default comes back when nothing (usable) is stored.
    QString GetString(const QString& sPath, const QString& sDefault) const;
    double GetDouble(const QString& sPath, double dDefault) const;
    qint64 GetInt(const QString& sPath, qint64 nDefault) const;
    bool GetBool(const QString& sPath, bool bDefault) const;
    QPoint GetPoint(const QString& sPath, const QPoint& qDefault) const;
    QPointF GetPointF(const QString& sPath, const QPointF& qDefault) const;
    QColor GetColor(const QString& sPath, const QColor& qDefault) const;
    QFont GetFont(const QString& sPath, const QFont& qDefault) const;
    QVector<qint64> GetIntVector(const QString& sPath, const QVector<qint64>& qDefault) const;
    IVector3D GetIVector3D(const QString& sPath, const IVector3D& nDefault) const;
    DVector3D GetDVector3D(const QString& sPath, const DVector3D& dDefault) const;
    QStringList GetStringList(const QString& sPath, const QStringList& qDefault) const;
    DMatrix4x4 GetMatrix(const QString& sPath, const DMatrix4x4& dDefault) const;
    QVector<IVector3D> GetIVector3DList(const QString& sPath, const QVector<IVector3D>& qDefault) const;
    QStringList GetDoubleKeys(const QString& sPath) const;

    // Typed setters: a value equal to its default removes the entry.
    void SetString(const QString& sPath, const QString& sValue, const QString& sDefault);
    void SetDouble(const QString& sPath, double dValue, double dDefault);
    // Virtual, so that a pack can note writes of a key it answers for.
    virtual void SetInt(const QString& sPath, qint64 nValue, qint64 nDefault);
    void SetBool(const QString& sPath, bool bValue, bool bDefault);
    void SetPoint(const QString& sPath, const QPoint& qValue, const QPoint& qDefault);
    void SetPointF(const QString& sPath, const QPointF& qValue, const QPointF& qDefault);
    void SetColor(const QString& sPath, const QColor& qValue, const QColor& qDefault);
    void SetFont(const QString& sPath, const QFont& qValue, const QFont& qDefault);
    void SetIVector3D(const QString& sPath, const IVector3D& nValue, const IVector3D& nDefault);
    void SetDVector3D(const QString& sPath, const DVector3D& dValue, const DVector3D& dDefault);
    void SetMatrix(const QString& sPath, const DMatrix4x4& dValue, const DMatrix4x4& dDefault);
    void SetIntVector(const QString& sPath, const QVector<qint64>& qValue, const QVector<qint64>& qDefault);
    void SetStringList(const QString& sPath, const QStringList& qValue, const QStringList& qDefault);
    // The mirror of GetIVector3DList: the triples stored flat as an int vector.
    void SetIVector3DList(const QString& sPath, const QVector<IVector3D>& qValue, const QVector<IVector3D>& qDefault);

    // Nested-pack edits.
    int AddPack(const QString& sKey);
    void RemovePack(const QString& sPath);
    void RenamePack(const QString& sOldPath, const QString& sNewPath);
    void ShiftNumericPackKeys(const QString& sPath, qint64 nOffset);
    void ClampInt(const QString& sPath, qint64 nMin, qint64 nMax, qint64 nDefault);
    void ClampIVector3D(const QString& sPath, const IVector3D& nMin, const IVector3D& nMax, const IVector3D& nDefault);
    void RemovePackIfEmpty(int nIndex);
    // Makes the nested packs of this pack (its slots, not its own keys) one
    // record shared with the slots of a like pack among the thread's last
    // few: the same count of packs, each holding the same shared lists and
    // nested slots as its counterpart (packs written alike, the groups of a
    // kind in many zones; packs with long lists or fonts take no part). A write through this pack copies them first, as
    // a write into any shared list does; pointers into the nested packs
    // taken before must not be used after. The nested packs of a shared
    // record name no parent.
    void SharePacksAlike();

    bool IsStringMode() const { return (m_nLink & StringModeBit) != 0; }
    void SetStringMode(bool b) { SetLinkBit(StringModeBit, b); }
    bool IsChanged() const { return (m_nLink & ChangedBit) != 0; }
    void SetChanged(bool b) { SetLinkBit(ChangedBit, b); }
    // Whether the pack or one of its nested packs holds a font value.
    bool HoldsFonts() const;

protected:
    // The parent pack's address (GetParent's, null for none) with the two
    // flags in its low bits, which the address of a pack leaves free: a word
    // less in every pack (nearly every object of the program carries one).
    static constexpr quintptr StringModeBit = 1;
    static constexpr quintptr ChangedBit = 2;
    static constexpr quintptr LinkBits = StringModeBit | ChangedBit;
    quintptr m_nLink = ChangedBit;
    CDataPack* ParentLink() const { return reinterpret_cast<CDataPack*>(m_nLink & ~LinkBits); }
    void SetParentLink(CDataPack* p) { m_nLink = reinterpret_cast<quintptr>(p) | (m_nLink & LinkBits); }
    void SetLinkBit(quintptr nBit, bool b) { m_nLink = b ? (m_nLink | nBit) : (m_nLink & ~nBit); }

    // The lists of keys and values most packs that hold anything hold, and
    // the nested packs' keys: one record shared between copies (and the
    // packs written alike, see ShareListsAlike) until one side writes it;
    // null for a pack that holds none of them. Behind a pointer rather than
    // in the pack: nearly every object of the program carries a pack, most
    // of them empty or holding the keys of their kind.
    struct SLists : public QSharedData
    {
        QStringList m_qStringKeys;
        QStringList m_qStringValues;
        QStringList m_qDoubleKeys;
        QVector<double> m_qDoubleValues;
        QStringList m_qIntKeys;
        QVector<qint64> m_qIntValues;
        QStringList m_qBoolKeys;
        QVector<bool> m_qBoolValues;
        QStringList m_qPackKeys;
        // Whether the lists hold nothing.
        bool IsEmpty() const;
    };
    const SLists& Lists() const { return m_pLists ? *m_pLists : NoLists(); }
    SLists& ListsForWrite();
    // The lists few packs hold anything in, made by the first write into
    // one of them; until then reads see them empty (nearly every object of
    // the program carries a pack, a large simulation hundreds of thousands).
    // Copies share them until one side writes them.
    struct SRareLists : public QSharedData
    {
        QStringList m_qIntVectorKeys;
        QVector<QVector<qint64>> m_qIntVectorValues;
        QStringList m_qIVector3DKeys;
        QVector<IVector3D> m_qIVector3DValues;
        QStringList m_qDVector3DKeys;
        QVector<DVector3D> m_qDVector3DValues;
        QStringList m_qPointKeys;
        QVector<QPoint> m_qPointValues;
        QStringList m_qPointFKeys;
        QVector<QPointF> m_qPointFValues;
        QStringList m_qColorKeys;
        QVector<QColor> m_qColorValues;
        QStringList m_qFontKeys;
        QVector<QFont> m_qFontValues;
        QStringList m_qDoubleVectorKeys;
        QVector<QVector<double>> m_qDoubleVectorValues;
        QStringList m_qStringListKeys;
        QVector<QStringList> m_qStringListValues;
        QStringList m_qMatrixKeys;
        QVector<DMatrix4x4> m_qMatrixValues;
        QStringList m_qTransformKeys;
        QVector<STransform> m_qTransformValues;
        // Finds keys of long key lists (of the pack's own lists and the
        // rare ones) without a linear search; kept in step by every edit of
        // the lists and shared between copies until one of them changes.
        // Null while every list is short. Here rather than in the pack:
        // few packs hold a long list, and a word less counts in every pack.
        QExplicitlySharedDataPointer<SDataPackIndex> m_pIndex;
        // Whether the lists hold nothing (the index aside).
        bool IsEmpty() const;
    };
    const SRareLists& RareLists() const;
    SRareLists& RareListsForWrite();

    QVector<CDataPack> m_qPacks;

private:
    friend struct SDataPackAccess;
    friend class CPackRelease;
    // Takes o's keys and nested packs as the move constructor does, into
    // this empty pack, but leaves the nested packs as they are (not
    // detached, their parent not set): for a pack that is only destroyed.
    void TakeForRelease(CDataPack& o) noexcept;
    // Serialize's bytes written through a data stream.
    QByteArray SerializeThroughStream() const;
    // Serialize's bytes, for a pack that holds no fonts.
    void WriteFields(CStreamBytes& w) const;
    // The slot of a nested pack whose key was just appended.
    int AddPackSlot();
    static const SLists& NoLists();
    QExplicitlySharedDataPointer<SLists> m_pLists;
    // Null while every rare list is empty and every list is short.
    QExplicitlySharedDataPointer<SRareLists> m_pRare;
};

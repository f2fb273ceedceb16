#pragma once
// The values last typed into the transform docks, kept for the life of the
// process so that a dock shows them again when it opens. Each dock keeps its
// own bytes under its key (0 translate, 1 rotate, 2 mirror, 3 scale) and is
// the only one that reads them. GUI thread only.

#include <QByteArray>
#include <QVector>

class CDockValueStore
{
public:
    static CDockValueStore* Instance();

    // A copy of the bytes kept under the key; empty when nothing is.
    QByteArray GetValue(qint64 nId) const;
    // Whether bytes are kept under the key.
    bool HasValue(qint64 nId) const { return m_qIds.contains(nId); }
    // A new key is appended; a known key has its bytes replaced in place.
    void SetValue(qint64 nId, const QByteArray& qValue);

private:
    CDockValueStore() = default;

    QVector<qint64> m_qIds;
    QVector<QByteArray> m_qValues; // parallel to the ids
};

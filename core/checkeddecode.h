#pragma once
// Decoding of bytes that come from outside (files, drag payloads): a length
// is checked against what the input still holds before anything is
// allocated, and text that is no Base64 is refused rather than skipped over.

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QJsonValue>

// A byte array of a data stream (32-bit length, then the bytes; 0xffffffff is
// the null array). False when the stream fails or the length passes the end
// of the input.
inline bool ReadCheckedByteArray(QDataStream& s, QByteArray& qBytes)
{
    quint32 nLength = 0;
    s >> nLength;
    if (s.status() != QDataStream::Ok)
        return false;
    qBytes.clear();
    if (nLength == 0xffffffffu)
        return true;
    const qint64 nLeft = s.device()->size() - s.device()->pos();
    if (qint64(nLength) > nLeft)
        return false;
    qBytes.resize(int(nLength));
    return s.readRawData(qBytes.data(), int(nLength)) == int(nLength);
}

// The bytes of a JSON value's Base64 text; false when the text is no Base64.
inline bool DecodeBase64Text(const QJsonValue& qValue, QByteArray& qBytes)
{
    const QByteArray::FromBase64Result r =
        QByteArray::fromBase64Encoding(qValue.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!r)
        return false;
    qBytes = r.decoded;
    return true;
}

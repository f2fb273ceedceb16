#pragma once
// Decoding of bytes that come from outside (files, drag payloads): a length
// is checked against what the input still holds before anything is
// allocated, and text that is no Base64 is refused rather than skipped over.

#include <QByteArray>
#include <QColor>
#include <QDataStream>
#include <QIODevice>
#include <QJsonValue>

#include <cmath>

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

// The largest double below 2^63: every whole double in
// [-JsonWholeNumberLimit - 1024, JsonWholeNumberLimit] converts to qint64.
constexpr double JsonWholeNumberLimit = 9223372036854774784.0;

// A JSON value that is a whole number within [dMin, dMax] (inside
// +-JsonWholeNumberLimit); false for text, fractions, NaN, infinities and
// numbers out of range, so that no value read from a file reaches an
// integer conversion that it does not fit.
inline bool ReadJsonWholeNumber(const QJsonValue& qValue, double dMin, double dMax, qint64& n)
{
    if (!qValue.isDouble())
        return false;
    const double d = qValue.toDouble();
    if (!(d >= dMin && d <= dMax) || std::floor(d) != d)
        return false;
    n = qint64(d);
    return true;
}

// A block or entry index read from a file: a whole number from 0 up, else
// -1, which every reader after it refuses as a wrong index.
inline qint64 ReadJsonIndex(const QJsonValue& qValue)
{
    qint64 n = -1;
    return ReadJsonWholeNumber(qValue, 0.0, JsonWholeNumberLimit, n) ? n : -1;
}

// A colour of a data stream. Its record starts with its kind byte: a damaged
// kind would make a colour of no kind QColor knows, so the stream is marked
// corrupt instead and the colour is left as it was.
inline void ReadCheckedColor(QDataStream& s, QColor& qColor)
{
    if (s.status() != QDataStream::Ok)
        return;
    const QByteArray qKind = s.device() ? s.device()->peek(1) : QByteArray();
    if (qKind.size() != 1 || qint8(qKind[0]) < qint8(QColor::Invalid) || qint8(qKind[0]) > qint8(QColor::ExtendedRgb)) {
        s.setStatus(QDataStream::ReadCorruptData);
        return;
    }
    QColor q;
    s >> q;
    if (s.status() == QDataStream::Ok)
        qColor = q;
}

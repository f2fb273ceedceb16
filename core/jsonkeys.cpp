#include "core/jsonkeys.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QSet>
#include <QString>
#include <QVector>

namespace {

class CRepeatedKeyScanner
{
public:
    explicit CRepeatedKeyScanner(const QByteArray& qText) : m_qText(qText) {}

    bool Found()
    {
        // One set of keys per open object; arrays push a marker.
        QVector<QSet<QString>> qObjects;
        QVector<bool> qIsObject;
        bool bExpectKey = false;
        while (m_nAt < m_qText.size()) {
            const char c = m_qText.at(m_nAt);
            if (c == '"') {
                QString sText;
                bool bRawNul = false;
                if (!ReadString(sText, bRawNul))
                    return false;
                if (bExpectKey && !qIsObject.isEmpty() && qIsObject.last()) {
                    if (bRawNul || qObjects.last().contains(sText))
                        return true;
                    qObjects.last().insert(sText);
                }
                bExpectKey = false;
                continue;
            }
            if (c == '{' || c == '[') {
                qIsObject.append(c == '{');
                qObjects.append(QSet<QString>());
                bExpectKey = c == '{';
            } else if (c == '}' || c == ']') {
                if (qIsObject.isEmpty())
                    return false;
                qIsObject.removeLast();
                qObjects.removeLast();
                bExpectKey = false;
            } else if (c == ',') {
                bExpectKey = !qIsObject.isEmpty() && qIsObject.last();
            } else if (c == ':') {
                bExpectKey = false;
            }
            ++m_nAt;
        }
        return false;
    }

private:
    // The decoded text of the string at the cursor, and whether it holds a
    // raw NUL byte; false when it does not end properly.
    bool ReadString(QString& sText, bool& bRawNul)
    {
        ++m_nAt;
        int nRun = m_nAt;
        while (m_nAt < m_qText.size()) {
            const char c = m_qText.at(m_nAt);
            if (c == '"') {
                sText += QString::fromUtf8(m_qText.constData() + nRun, m_nAt - nRun);
                ++m_nAt;
                return true;
            }
            if (c != '\\') {
                bRawNul = bRawNul || c == '\0';
                ++m_nAt;
                continue;
            }
            sText += QString::fromUtf8(m_qText.constData() + nRun, m_nAt - nRun);
            if (m_nAt + 1 >= m_qText.size())
                return false;
            const char e = m_qText.at(m_nAt + 1);
            m_nAt += 2;
            switch (e) {
            case 'b': sText += QChar('\b'); break;
            case 'f': sText += QChar('\f'); break;
            case 'n': sText += QChar('\n'); break;
            case 'r': sText += QChar('\r'); break;
            case 't': sText += QChar('\t'); break;
            case 'u': {
                if (m_nAt + 4 > m_qText.size())
                    return false;
                bool bOk = false;
                const ushort nUnit = m_qText.mid(m_nAt, 4).toUShort(&bOk, 16);
                if (!bOk)
                    return false;
                sText += QChar(nUnit);
                m_nAt += 4;
                break;
            }
            default: sText += QLatin1Char(e); break;
            }
            nRun = m_nAt;
        }
        return false;
    }

    const QByteArray& m_qText;
    int m_nAt = 0;
};

} // namespace

bool HasRepeatedJsonKey(const QByteArray& qText)
{
    return CRepeatedKeyScanner(qText).Found();
}

QJsonDocument ParseJsonOfUniqueKeys(const QByteArray& qText)
{
    return HasRepeatedJsonKey(qText) ? QJsonDocument() : QJsonDocument::fromJson(qText);
}

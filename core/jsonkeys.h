#pragma once

class QByteArray;
class QJsonDocument;

// Whether an object of a JSON text names a key twice. Such a document is
// ambiguous (which value wins?), and Qt's parser does not release the
// dropped value cleanly, so readers refuse it before Qt reads it. Keys are
// compared as decoded text; text that is no JSON is left to the parser.
// A key holding a raw NUL byte (JSON allows it only escaped) counts as a
// repeat as well: Qt compares such keys only up to that byte, so it may take
// two of them for one.
bool HasRepeatedJsonKey(const QByteArray& qText);

// Qt's document of a JSON text, refused (a null document, as for text that is
// no JSON) when an object of it names a key twice: every reader of a JSON
// file goes through here, so that none takes a value another refuses.
QJsonDocument ParseJsonOfUniqueKeys(const QByteArray& qText);

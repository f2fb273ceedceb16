#pragma once

class QByteArray;

// Whether an object of a JSON text names a key twice. Such a document is
// ambiguous (which value wins?), and Qt's parser does not release the
// dropped value cleanly, so readers refuse it before Qt reads it. Keys are
// compared as decoded text; text that is no JSON is left to the parser.
bool HasRepeatedJsonKey(const QByteArray& qText);

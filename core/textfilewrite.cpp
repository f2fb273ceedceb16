/*
 * Encodes the text as UTF-8, hands it to SaveWholeFile and maps the result to a TextFileWrite_e.
 */
#include "core/textfilewrite.h"

#include "core/savefile.h"

#include <QString>

TextFileWrite_e WriteTextFile(const QString& sPath, const QString& sText)
{
    switch (SaveWholeFile(sPath, sText.toUtf8())) {
    case FileSave_e::Saved:
        return TextFileWritten;
    case FileSave_e::OpenFailed:
        return TextFileOpenFailed;
    default:
        return TextFileWriteFailed;
    }
}

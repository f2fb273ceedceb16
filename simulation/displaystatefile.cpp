/*
 * Turns display data into the JSON document and back, and converts between its nested fields and
 * the flat overrides a user edits. WriteDocument derives the overrides through
 * CreateUserCustomSettings; ReadDocument parses the bytes and lets ApplyUserCustomSettings put
 * each override back into the display object through a COverrideApplier. The key patterns are
 * spelled out on both sides, so a field added or renamed in one must change in the other too. Qt's
 * JSON objects and arrays are values: a changed inner object takes effect only once it is inserted
 * again into everything around it.
 */
#include "simulation/displaystatefile.h"

#include "core/checkeddecode.h"

#include "core/jsonkeys.h"

#include "simulation/simulationmanager.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QSet>
#include <QVector>

#include <limits>

const char* const CDisplayStateFile::CommentText =
    "Edit userCustomSettings above to customize display. Do not modify data below manually.";

namespace {

QString TrDisplayState(const char* szText)
{
    // The context is fixed to the class name because this is a free function with no tr() of its
    // own. Without a translation Qt returns the source text, so the place markers are there for
    // the callers' arg() either way.
    return QCoreApplication::translate("CDisplayStateFile", szText);
}

// The array position a key part names: a non-negative decimal number (leading
// zeros allowed); -1 for anything else, a number too large for a position
// included.
qint64 DisplayOverrideIndex(const QString& sPart)
{
    // An empty part, as in "isoSurface..isoValue", names no position.
    if (sPart.isEmpty())
        return -1;
    qint64 nIndex = 0;
    for (const QChar c : sPart) {
        // Only ASCII digits pass, so signs, blanks and digits of other scripts are refused and the
        // subtraction below yields 0 to 9.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        // Tested before the multiplication. The limit is (2147483647 - 9) / 10 = 214748363, so the
        // largest index that gets through is 2147483639, which still fits an int. The callers'
        // casts to int depend on this.
        if (nIndex > (std::numeric_limits<int>::max() - 9) / 10)
            return -1;
        nIndex = nIndex * 10 + (c.unicode() - '0');
    }
    return nIndex;
}

// An array of exactly three numbers.
bool IsDisplayTriple(const QJsonValue& qValue)
{
    if (!qValue.isArray())
        return false;
    const QJsonArray qArray = qValue.toArray();
    if (qArray.size() != 3)
        return false;
    for (const QJsonValue& v : qArray)
        if (!v.isDouble())
            return false;
    return true;
}

// An array whose entries are all arrays of three numbers.
bool IsDisplayTripleList(const QJsonValue& qValue)
{
    if (!qValue.isArray())
        return false;
    for (const QJsonValue& v : qValue.toArray())
        if (!IsDisplayTriple(v))
            return false;
    // An empty array passes too, so an override "seeds": [] is accepted and empties the seed list.
    return true;
}

// A field the source lacks produces no key at all, so reading the overrides back does not invent a
// value for it. A field that is present is copied whatever its type.
void CopyDisplayField(const QJsonObject& qFrom, const char* szField, const QString& sKey, QJsonObject& qTo)
{
    if (qFrom.contains(QLatin1String(szField)))
        qTo.insert(sKey, qFrom.value(QLatin1String(szField)));
}

// One override key applied to the display data or the mirror. An empty
// text when it applied; else the reason, and nothing was changed.
class COverrideApplier
{
public:
    // The key, the display object and the mirror are held by reference or pointer and must outlive
    // the applier. The value is copied, so a temporary may be passed for it.
    COverrideApplier(const QString& sKey, const QJsonValue& qValue, QJsonObject& qDisplay, QJsonObject* pMirror)
        : m_sKey(sKey)
        , m_qValue(qValue)
        , m_qDisplay(qDisplay)
        , m_pMirror(pMirror)
        , m_qParts(sKey.split(QLatin1Char('.')))
    {
    }

    // Chooses the handler by the first part of the key and the exact number of parts.
    // "surface.wing.2.constantValue" splits into four parts and goes to Surface(); with a block
    // named "wing.a" it would split into five and end as unknown.
    QString Apply()
    {
        if (m_qParts.size() < 2)
            return TrDisplayState("Invalid override key: '%1'").arg(m_sKey);
        const QString& sHead = m_qParts[0];
        const int nParts = m_qParts.size();
        // Without a mirror object the key falls through all the other cases to the "Unknown
        // override key" text.
        if (sHead == QLatin1String("mirror") && nParts == 2 && m_pMirror)
            return Mirror();
        if (sHead == QLatin1String("coordinateSurface") && nParts == 3)
            return CoordinateSurface();
        if (sHead == QLatin1String("isoSurface") && nParts == 3)
            return IsoSurface();
        if (sHead == QLatin1String("extremePoint") && nParts == 3)
            return ExtremePoint();
        if (sHead == QLatin1String("surface") && nParts == 4)
            return Surface();
        if (sHead == QLatin1String("streamline") && nParts == 3)
            return Streamline();
        // Accepted without any change to the display data: these entries belong to the simulation
        // type, which finds them in the document's qOverrides. Without this case each of them
        // would be reported as an error.
        if (sHead == QLatin1String("dataFiles"))
            return QString();
        return TrDisplayState("Unknown override key: '%1'").arg(m_sKey);
    }

private:
    // One entry of an array of the display data, named by the key's second
    // part.
    struct SEntry
    {
        // The array is a copy taken out of the display data. Edits to it stay local until Store()
        // inserts it again, so a handler can return an error at any point before that and leave
        // the display data untouched.
        QLatin1String sGroup{nullptr};
        QJsonArray qArray;
        int nIndex = 0;
    };

    // Empty when the value is of the kind the field needs, else the text.
    QString Expect(bool bFits, const char* szText) const
    {
        return bFits ? QString() : TrDisplayState(szText).arg(m_sKey);
    }
    QString UnknownField() const { return TrDisplayState("Unknown field: '%1'").arg(m_sKey); }

    // Fills the entry from the second part of the key. The entry may be used only when the
    // returned text is empty.
    QString Locate(const char* szGroup, const char* szRangeText, SEntry& sEntry) const
    {
        const qint64 nIndex = DisplayOverrideIndex(m_qParts[1]);
        if (nIndex < 0)
            return TrDisplayState("Invalid index: '%1'").arg(m_sKey);
        sEntry.sGroup = QLatin1String(szGroup);
        // A group that is missing or is no array gives an empty array, so every index into it is
        // reported as out of range and no group is created.
        sEntry.qArray = m_qDisplay.value(sEntry.sGroup).toArray();
        if (nIndex >= sEntry.qArray.size())
            return TrDisplayState(szRangeText).arg(nIndex);
        sEntry.nIndex = int(nIndex);
        return QString();
    }

    // Writes a changed entry back through the array into the display data.
    void Store(SEntry& sEntry, const QJsonObject& qEntry)
    {
        sEntry.qArray.replace(sEntry.nIndex, qEntry);
        m_qDisplay.insert(sEntry.sGroup, sEntry.qArray);
    }

    // Maps the short names of the overrides to the names MirrorStateFromJson reads: "mirror.X" is
    // stored as "mirrorX", while "mirror.offsetX" is stored as "offsetX". The one-letter length of
    // the field tells the two cases apart.
    QString Mirror()
    {
        const QString& sField = m_qParts[1];
        QString sError;
        if (sField == QLatin1String("X") || sField == QLatin1String("Y") || sField == QLatin1String("Z"))
            sError = Expect(m_qValue.isBool(), "'%1': must be true/false");
        else if (sField == QLatin1String("offsetX") || sField == QLatin1String("offsetY") ||
                 sField == QLatin1String("offsetZ"))
            sError = Expect(m_qValue.isDouble(), "'%1': must be a number");
        else
            return TrDisplayState("Unknown mirror field: '%1'").arg(m_sKey);
        if (sError.isEmpty())
            m_pMirror->insert(sField.size() == 1 ? QLatin1String("mirror") + sField : sField, m_qValue);
        return sError;
    }

    // The plane fields sit one level down, in the entry's "selectable" object.
    // "coordinateSurface.1.planeValue" therefore changes
    // coordinateSurfaces[1].selectable.planeValue, and a missing "selectable" is created. The
    // field name is checked before anything is written, because it is used directly as the JSON
    // key.
    QString CoordinateSurface()
    {
        SEntry sEntry;
        QString sError = Locate("coordinateSurfaces", "coordinateSurface index %1 out of range", sEntry);
        if (!sError.isEmpty())
            return sError;
        const QString& sField = m_qParts[2];
        sError = sField == QLatin1String("planeNormal") ? Expect(IsDisplayTriple(m_qValue), "'%1': must be [x, y, z]")
                 : sField == QLatin1String("planeValue") ? Expect(m_qValue.isDouble(), "'%1': must be a number")
                                                         : UnknownField();
        if (!sError.isEmpty())
            return sError;
        QJsonObject qEntry = sEntry.qArray.at(sEntry.nIndex).toObject();
        QJsonObject qSelectable = qEntry.value(QLatin1String("selectable")).toObject();
        qSelectable.insert(sField, m_qValue);
        qEntry.insert(QLatin1String("selectable"), qSelectable);
        Store(sEntry, qEntry);
        return QString();
    }

    // One override speaks for the whole iso-surface, although the fields are stored in each of its
    // drawables.
    QString IsoSurface()
    {
        SEntry sEntry;
        QString sError = Locate("isoSurfaces", "isoSurface index %1 out of range", sEntry);
        if (!sError.isEmpty())
            return sError;
        const QString& sField = m_qParts[2];
        sError = sField == QLatin1String("isoVariable") || sField == QLatin1String("scalarVariable")
                     ? Expect(m_qValue.isString(), "'%1': must be a string")
                 : sField == QLatin1String("isoValue") ? Expect(m_qValue.isDouble(), "'%1': must be a number")
                                                       : UnknownField();
        if (!sError.isEmpty())
            return sError;
        QJsonObject qEntry = sEntry.qArray.at(sEntry.nIndex).toObject();
        QJsonArray qDrawables = qEntry.value(QLatin1String("drawables")).toArray();
        for (int i = 0; i < qDrawables.size(); ++i) {
            // Inserting into an entry that is no object would replace it by an object holding just
            // this field, so such entries keep their value and position.
            if (!qDrawables.at(i).isObject())
                continue;
            QJsonObject qDrawable = qDrawables.at(i).toObject();
            qDrawable.insert(sField, m_qValue);
            qDrawables.replace(i, qDrawable);
        }
        qEntry.insert(QLatin1String("drawables"), qDrawables);
        Store(sEntry, qEntry);
        return QString();
    }

    // The field lies directly in the entry, with no inner object to rebuild.
    QString ExtremePoint()
    {
        SEntry sEntry;
        QString sError = Locate("extremePoints", "extremePoint index %1 out of range", sEntry);
        if (!sError.isEmpty())
            return sError;
        sError = m_qParts[2] == QLatin1String("extremeVariable") ? Expect(m_qValue.isString(), "'%1': must be a string")
                                                                 : UnknownField();
        if (!sError.isEmpty())
            return sError;
        QJsonObject qEntry = sEntry.qArray.at(sEntry.nIndex).toObject();
        qEntry.insert(QLatin1String("extremeVariable"), m_qValue);
        Store(sEntry, qEntry);
        return QString();
    }

    // Addresses a block by name and a surface by position: "surface.wing.2.constantValue" changes
    // disp.surfaces[2].constantValue of the block "wing". Locate() does not serve here because the
    // second part of the key is no index.
    QString Surface()
    {
        const QString& sBlock = m_qParts[1];
        const qint64 nIndex = DisplayOverrideIndex(m_qParts[2]);
        if (nIndex < 0)
            return TrDisplayState("Invalid index: '%1'").arg(m_sKey);
        SEntry sBlocks;
        sBlocks.sGroup = QLatin1String("meshBlocks");
        sBlocks.qArray = m_qDisplay.value(sBlocks.sGroup).toArray();
        // -1 stands for "not found" and also keeps the loop running; the first block of that name
        // ends it. CreateUserCustomSettings writes keys for the first block of a name only, to
        // match this.
        sBlocks.nIndex = -1;
        for (int i = 0; i < sBlocks.qArray.size() && sBlocks.nIndex < 0; ++i) {
            const QJsonValue qName = sBlocks.qArray.at(i).toObject().value(QLatin1String("blockName"));
            if (qName.isString() && qName.toString() == sBlock)
                sBlocks.nIndex = i;
        }
        if (sBlocks.nIndex < 0)
            return TrDisplayState("Block '%1' not found").arg(sBlock);
        QJsonObject qEntry = sBlocks.qArray.at(sBlocks.nIndex).toObject();
        QJsonObject qDisp = qEntry.value(QLatin1String("disp")).toObject();
        QJsonArray qSurfaces = qDisp.value(QLatin1String("surfaces")).toArray();
        if (nIndex >= qSurfaces.size())
            return TrDisplayState("surface index %1 out of range in block '%2'").arg(nIndex).arg(sBlock);
        const QString& sField = m_qParts[3];
        const QString sError =
            sField == QLatin1String("constantDirection")
                ? Expect(m_qValue.isDouble(), "'%1': must be a number (0=I, 1=J, 2=K)")
            : sField == QLatin1String("constantValue") ? Expect(IsDisplayTriple(m_qValue), "'%1': must be [i, j, k]")
                                                       : UnknownField();
        if (!sError.isEmpty())
            return sError;
        // Rebuilt from the inside out: surface, surface list, "disp", block, and then the group
        // through Store(). Leaving out a step would lose the change.
        QJsonObject qSurface = qSurfaces.at(int(nIndex)).toObject();
        qSurface.insert(sField, m_qValue);
        qSurfaces.replace(int(nIndex), qSurface);
        qDisp.insert(QLatin1String("surfaces"), qSurfaces);
        qEntry.insert(QLatin1String("disp"), qDisp);
        Store(sBlocks, qEntry);
        return QString();
    }

    // "showSeeds" lies in the entry itself, "seeds" is stored as "xyzList" in its "seedDrawable".
    // An entry that is no object has no fields to set and is refused before the field is looked
    // at.
    QString Streamline()
    {
        SEntry sEntry;
        QString sError = Locate("streamlines", "streamline index %1 out of range", sEntry);
        if (!sError.isEmpty())
            return sError;
        if (!sEntry.qArray.at(sEntry.nIndex).isObject())
            return TrDisplayState("streamline %1 is legacy binary, cannot override").arg(sEntry.nIndex);
        QJsonObject qEntry = sEntry.qArray.at(sEntry.nIndex).toObject();
        const QString& sField = m_qParts[2];
        if (sField == QLatin1String("showSeeds")) {
            sError = Expect(m_qValue.isBool(), "'%1': must be true/false");
            if (sError.isEmpty())
                qEntry.insert(QLatin1String("showSeeds"), m_qValue);
        } else if (sField == QLatin1String("seeds")) {
            sError = Expect(IsDisplayTripleList(m_qValue), "'%1': must be array of [x, y, z]");
            // The comparison below matters because CreateUserCustomSettings writes the seeds of
            // every streamline that has them. They come through here on each read, edited or not,
            // and without the comparison an untouched file would lose its zone and cell data.
            QJsonObject qSeeds = qEntry.value(QLatin1String("seedDrawable")).toObject();
            // Seeds placed by hand no longer sit in the zones and cells they
            // came from; seeds as written keep them.
            if (sError.isEmpty() && qSeeds.value(QLatin1String("xyzList")) != m_qValue) {
                qSeeds.insert(QLatin1String("xyzList"), m_qValue);
                qEntry.insert(QLatin1String("seedDrawable"), qSeeds);
                qEntry.remove(QLatin1String("seedZoneIds"));
                qEntry.remove(QLatin1String("seedIJKs"));
            }
        } else {
            return UnknownField();
        }
        if (sError.isEmpty())
            Store(sEntry, qEntry);
        return sError;
    }

    const QString& m_sKey;
    const QJsonValue m_qValue;
    QJsonObject& m_qDisplay;
    QJsonObject* m_pMirror;
    const QStringList m_qParts;
};

} // namespace

// Writes all six keys, also for a view without mirroring, so the object is never empty and
// CreateUserCustomSettings emits all six "mirror." overrides from it.
QJsonObject CDisplayStateFile::MirrorStateToJson(const SMirrorState& sMirror)
{
    QJsonObject qMirror;
    qMirror.insert("mirrorX", sMirror.mirrorX);
    qMirror.insert("mirrorY", sMirror.mirrorY);
    qMirror.insert("mirrorZ", sMirror.mirrorZ);
    qMirror.insert("offsetX", sMirror.offsetX);
    qMirror.insert("offsetY", sMirror.offsetY);
    qMirror.insert("offsetZ", sMirror.offsetZ);
    return qMirror;
}

// An empty object, as left by a document without mirror overrides, gives no mirroring and zero
// offsets.
SMirrorState CDisplayStateFile::MirrorStateFromJson(const QJsonObject& qMirror)
{
    SMirrorState sMirror;
    sMirror.mirrorX = qMirror.value("mirrorX").toBool(false);
    sMirror.mirrorY = qMirror.value("mirrorY").toBool(false);
    sMirror.mirrorZ = qMirror.value("mirrorZ").toBool(false);
    sMirror.offsetX = qMirror.value("offsetX").toDouble(0.0);
    sMirror.offsetY = qMirror.value("offsetY").toDouble(0.0);
    sMirror.offsetZ = qMirror.value("offsetZ").toDouble(0.0);
    return sMirror;
}

// Collects the editable fields under keys that COverrideApplier can resolve again. Each index in a
// key is the position in the stored array; entries that are skipped still count, since the reader
// indexes the same array.
QJsonObject CDisplayStateFile::CreateUserCustomSettings(const QJsonObject& qDisplay, const QJsonObject& qMirror)
{
    QJsonObject qOverrides;
    if (!qMirror.isEmpty()) {
        for (const char* szAxis : {"X", "Y", "Z"}) {
            // "mirrorX" becomes "mirror.X" and "offsetX" becomes "mirror.offsetX", the reverse of
            // COverrideApplier::Mirror(). The temporary byte arrays live until the call returns,
            // which is long enough for the pointer passed.
            CopyDisplayField(qMirror, QByteArray("mirror").append(szAxis).constData(),
                             QString("mirror.%1").arg(QLatin1String(szAxis)), qOverrides);
            CopyDisplayField(qMirror, QByteArray("offset").append(szAxis).constData(),
                             QString("mirror.offset%1").arg(QLatin1String(szAxis)), qOverrides);
        }
    }

    const QJsonArray qCuts = qDisplay.value("coordinateSurfaces").toArray();
    for (int i = 0; i < qCuts.size(); ++i) {
        const QJsonObject qSelectable = qCuts.at(i).toObject().value("selectable").toObject();
        const QString sPrefix = QString("coordinateSurface.%1.").arg(i);
        CopyDisplayField(qSelectable, "planeNormal", sPrefix + "planeNormal", qOverrides);
        CopyDisplayField(qSelectable, "planeValue", sPrefix + "planeValue", qOverrides);
    }

    const QJsonArray qIsos = qDisplay.value("isoSurfaces").toArray();
    for (int i = 0; i < qIsos.size(); ++i) {
        const QJsonArray qDrawables = qIsos.at(i).toObject().value("drawables").toArray();
        if (qDrawables.isEmpty())
            continue;
        // The first drawable stands for the iso-surface, as there is one key per field and not one
        // per drawable.
        const QJsonObject qFirst = qDrawables.first().toObject();
        const QString sPrefix = QString("isoSurface.%1.").arg(i);
        for (const char* szField : {"isoVariable", "isoValue", "scalarVariable"})
            CopyDisplayField(qFirst, szField, sPrefix + QLatin1String(szField), qOverrides);
    }

    // Only the first block of a name can be addressed when the overrides are
    // read, and a name with a "." cannot be addressed at all: keys for other
    // blocks would move their values onto another block or fail on every read.
    const QJsonArray qBlocks = qDisplay.value("meshBlocks").toArray();
    QStringList qSeenBlocks;
    for (const QJsonValue& qBlockValue : qBlocks) {
        const QJsonObject qBlock = qBlockValue.toObject();
        const QJsonValue qName = qBlock.value("blockName");
        if (!qName.isString())
            continue;
        const QString sName = qName.toString();
        if (sName.contains(QLatin1Char('.')) || qSeenBlocks.contains(sName))
            continue;
        // Recorded before the surfaces are looked at, so a block without any still claims its
        // name. The reader stops at this first block, and keys taken from a later namesake would
        // be resolved against the wrong one.
        qSeenBlocks.append(sName);
        const QJsonArray qSurfaces = qBlock.value("disp").toObject().value("surfaces").toArray();
        for (int k = 0; k < qSurfaces.size(); ++k) {
            const QJsonObject qSurface = qSurfaces.at(k).toObject();
            const QString sPrefix = QString("surface.%1.%2.").arg(sName).arg(k);
            CopyDisplayField(qSurface, "constantDirection", sPrefix + "constantDirection", qOverrides);
            CopyDisplayField(qSurface, "constantValue", sPrefix + "constantValue", qOverrides);
        }
    }

    const QJsonArray qExtremes = qDisplay.value("extremePoints").toArray();
    for (int i = 0; i < qExtremes.size(); ++i)
        CopyDisplayField(qExtremes.at(i).toObject(), "extremeVariable",
                         QString("extremePoint.%1.extremeVariable").arg(i), qOverrides);

    const QJsonArray qStreamlines = qDisplay.value("streamlines").toArray();
    for (int i = 0; i < qStreamlines.size(); ++i) {
        // An entry in the older, non-object form has no fields to offer, and the reader refuses
        // overrides for it.
        if (!qStreamlines.at(i).isObject())
            continue;
        const QJsonObject qEntry = qStreamlines.at(i).toObject();
        const QString sPrefix = QString("streamline.%1.").arg(i);
        CopyDisplayField(qEntry, "showSeeds", sPrefix + "showSeeds", qOverrides);
        if (qEntry.contains("seedDrawable"))
            CopyDisplayField(qEntry.value("seedDrawable").toObject(), "xyzList", sPrefix + "seeds", qOverrides);
    }
    return qOverrides;
}

// The overrides are applied one after another to the same display object, and a failed one does
// not stop the rest. QJsonObject runs through its keys in sorted order, so when two keys name one
// field, such as "isoSurface.01.isoValue" and "isoSurface.1.isoValue", the later one in that order
// stands.
QStringList CDisplayStateFile::ApplyUserCustomSettings(const QJsonObject& qOverrides, QJsonObject& qDisplay,
                                                       QJsonObject* pMirror)
{
    QStringList qErrors;
    for (auto it = qOverrides.constBegin(); it != qOverrides.constEnd(); ++it) {
        const QString sKey = it.key();
        const QString sError = COverrideApplier(sKey, it.value(), qDisplay, pMirror).Apply();
        if (!sError.isEmpty())
            qErrors.append(sError);
    }
    return qErrors;
}

// "meshBlocks" wins when both groups exist. A group that is no array still counts as present and
// gives an empty list, so callers must use pPresent to tell "no blocks" from "nothing stored".
QJsonArray CDisplayStateFile::MeshBlockEntries(const QJsonObject& qDisplay, bool* pPresent)
{
    const char* szGroup = qDisplay.contains("meshBlocks") ? "meshBlocks" : "blocks";
    if (pPresent)
        *pPresent = qDisplay.contains(QLatin1String(szGroup));
    return qDisplay.value(QLatin1String(szGroup)).toArray();
}

QByteArray CDisplayStateFile::WriteDocument(const QJsonObject& qDisplay, const QJsonObject& qViewer,
                                            const SMirrorState& sMirror, const QJsonObject& qExtraOverrides,
                                            double dVersion, bool bComment)
{
    QJsonObject qOverrides = CreateUserCustomSettings(qDisplay, MirrorStateToJson(sMirror));
    // Inserted after the generated overrides, so an extra entry replaces a generated one with the
    // same key.
    for (auto it = qExtraOverrides.constBegin(); it != qExtraOverrides.constEnd(); ++it)
        qOverrides.insert(it.key(), it.value());
    QJsonObject qTop;
    qTop.insert("userCustomSettings", qOverrides);
    // The order of the inserts has no effect on the file, because QJsonObject sorts its keys. The
    // names themselves keep the settings on top: "userCustomSettings" comes before
    // "userCustomSettings_comment", and both before "version", "viewer" and "viewportDisp". The
    // word "above" in the comment text relies on that.
    if (bComment)
        qTop.insert("userCustomSettings_comment", QLatin1String(CommentText));
    qTop.insert("version", dVersion);
    qTop.insert("viewer", qViewer);
    qTop.insert("viewportDisp", qDisplay);
    return QJsonDocument(qTop).toJson(QJsonDocument::Indented);
}

// Callers should use the document only after ParseOk: a damaged binary file can leave some legacy
// fields filled.
CDisplayStateFile::ParseResult_e CDisplayStateFile::ReadDocument(const QByteArray& qBytes, SDisplayDocument& sDocument)
{
    // Clears what an earlier read into the same object left behind, such as mirror values or error
    // texts.
    sDocument = SDisplayDocument();
    int nFirst = 0;
    // The cast to uchar keeps bytes of 0x80 and above from turning into huge character codes where
    // char is signed. Empty or blank input runs to the end, is taken for the binary form and fails
    // there as ParseInvalidLegacy.
    while (nFirst < qBytes.size() && QChar::isSpace(uchar(qBytes.at(nFirst))))
        ++nFirst;
    if (nFirst < qBytes.size() && qBytes.at(nFirst) == '{') {
        const QJsonDocument qDocument = ParseJsonOfUniqueKeys(qBytes);
        if (!qDocument.isObject())
            return ParseInvalidJson;
        const QJsonObject qTop = qDocument.object();
        sDocument.dVersion = qTop.value("version").toDouble(-1.0);
        // The presence of the newer key decides, not its content: a "viewportDisp" that is no
        // object gives empty display data and "disp" is not consulted.
        sDocument.qDisplay =
            (qTop.contains("viewportDisp") ? qTop.value("viewportDisp") : qTop.value("disp")).toObject();
        sDocument.qViewer = qTop.value("viewer").toObject();
        if (qTop.contains("userCustomSettings")) {
            sDocument.qOverrides = qTop.value("userCustomSettings").toObject();
            // The display data must be in place by now, as the overrides are checked against its
            // arrays and written into it. Failed overrides are only collected; the result stays
            // ParseOk.
            sDocument.qOverrideErrors =
                ApplyUserCustomSettings(sDocument.qOverrides, sDocument.qDisplay, &sDocument.qMirror);
        }
        return ParseOk;
    }

    sDocument.bLegacy = true;
    QDataStream s(qBytes);
    // The three values must be read in the order they are stored: version, display state, view
    // state. The conditions run from left to right, so the first failure ends the reading.
    s >> sDocument.dVersion;
    if (s.status() != QDataStream::Ok || !ReadCheckedByteArray(s, sDocument.qLegacyDisplay) ||
        !ReadCheckedByteArray(s, sDocument.qLegacyViewer))
        return ParseInvalidLegacy;
    return ParseOk;
}

// An existing file gives its absolute folder: "/data/wing.cgns" becomes "/data". A directory, or a
// path that does not exist yet, comes back exactly as given, relative paths included.
QString CDisplayStateFile::DisplayFolder(const QString& sDirectory)
{
    if (sDirectory.isEmpty())
        return QString();
    const QFileInfo qNamed(sDirectory);
    return qNamed.exists() && !qNamed.isDir() ? qNamed.absolutePath() : sDirectory;
}

QString CDisplayStateFile::AutomaticFileName(const QString& sDirectory, const QDateTime& qTime, int nCount)
{
    const QString sFolder = DisplayFolder(sDirectory);
    if (sFolder.isEmpty())
        return QString();
    // A later file of the same second sorts after the first ("." before
    // "~", "a" before "~") and before the files of the next second.
    const QString sStamp = qTime.toString("yyyy-MM-dd~hh:mm:ss");
    // A count of 0 or below is treated like the first file of the second.
    if (nCount <= 1)
        return QString("%1%2%3~analyze.disp").arg(sFolder, QString(QDir::separator()), sStamp);
    // Count 2 gives "~~002~analyze.disp"; the zeros keep 2 ahead of 10 when names are sorted, as
    // long as three digits suffice. The parts go into a single arg() call because it replaces all
    // markers in one pass: with chained calls a folder name containing "%2" would itself be filled
    // in.
    return QString("%1%2%3~~%4~analyze.disp")
        .arg(sFolder, QString(QDir::separator()), sStamp, QString::number(nCount).rightJustified(3, QLatin1Char('0')));
}

#pragma once
// The base of every item of a Kovra simulation (zones, bodies, vertices,
// phantoms, formations, forcings, integrators, log items). It adds what the
// solver input needs of every item: the name under which the item stands in
// the input file, the name the solver's global log gives it, a number that
// makes input names unique, a second text column (the position name) and the
// writing of the item's input lines, by default the lines of its children.

#include "core/item.h"

#include <QVector>

class QTextStream;

class CKovraItem : public CItem
{
public:
    CKovraItem();
    ~CKovraItem() override;

    // The display text made fit for the solver: white space simplified, "@"
    // and "-" become "_", blanks and "#" go; then "_Id%1" with the appended
    // id (unless -1) and, for a crop piece c other than -1, "_Crop%1" with
    // c + 1.
    virtual QString GetInputName(qint64 nCropIndex) const;
    virtual void SetAnalyzeName(const QString& sName);
    virtual QString GetAnalyzeName() const;
    virtual void SetAppendedId(qint64 nId);
    virtual qint64 GetAppendedId() const;
    // Writes the item's input lines; the base writes its children in
    // ascending id order, each followed by a line feed, and skips those in
    // the written-item list. False when the item's simulation is missing, a
    // child id names no item or a child's writing fails; what was written
    // stays in the stream.
    virtual bool WriteInput(QTextStream& qStream, QVector<qint64>& qWrittenIds);
    // Whether a zone at or below the item, other than the excluded ones, is
    // cut into more than one crop piece.
    virtual bool HasCroppedZone(const QVector<qint64>& qExcludedIds) const;
    // An item that names zones by index ranges (a forcing) follows a zone
    // whose index direction nAxis (0 I, 1 J, 2 K) was reversed; the base
    // names none and does nothing.
    virtual void ReverseZoneIndex(qint64 nZoneId, int nAxis);
    virtual QString GetPositionName() const;
    virtual void SetPositionName(const QString& sName);

    // No Kovra item is placed by a transform of its own: every one answers
    // the identity, one record for all (a zone held a copy of it).
    const STransform& GetTransform() const;

    // A grid path of this machine as the solver's machine sees it: the
    // module's prefix translation (CKovraModule::TranslateLocalToRemote) of
    // the pairs (remote prefix, local prefix) in the Kovra preferences.
    static QString MapGridPath(const QString& sPath);
};

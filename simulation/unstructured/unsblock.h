#pragma once
// The item of one unstructured grid block. Its grid lives in the grid manager
// under (simulation id, item id, inner id); the block keeps where the grid
// file lies (absolute, relative to the simulation file, and on the remote
// computer of a remote run), the grid's transform and scale, and its
// boundary conditions (BCs) as nested packs "BC.<index>" with "Name",
// "BCType", "BCSubType", "IsDistance" and "Parameter.<name>". BC indexes
// start at 1 and are never renumbered. In every view the block has a main
// selectable (mask 1) and one BC selectable (mask 2) per BC under it.

#include "core/item.h"

#include <QList>

#include <functional>

class ISelectable;
class QTextStream;

class CUnsBlock : public CItem
{
public:
    static constexpr qint64 BlockMask = 1;
    static constexpr qint64 BCMask = 2;
    // Stands for "not set" in the block's numbers (scale, BC parameters).
    static constexpr double NotSet = 999999;

    CUnsBlock();
    ~CUnsBlock() override;

    // The item bytes, then the grid file's path relative to the simulation
    // file (the absolute path while the simulation has no file).
    QByteArray Serialize() const override;
    bool Deserialize(QByteArray& qData, double dVersion) override;
    // Copies the "1D" pack and the name.
    bool CopyLinkedDataFrom(const CItem* pOther) override;
    QByteArray GetLinkKey() const override;

    // Per-view display state of the BC selectables: the count, then per
    // selectable its BC index and drawable states. Restoring reads the whole
    // state first (a damaged one changes nothing), applies each entry to the
    // BC selectable of its index and removes the BC selectables it does not
    // name.
    QByteArray GetViewState(qint64 nViewId) const override;
    bool SetViewState(qint64 nViewId, const QByteArray& qState) override;
    bool SetViewState(const QByteArray& qState, qint64 nViewId, double dVersion);
    // The same state as {"bcs": [{"bcIndex", "drawables"}, ...]}. An object
    // without a "bcs" array leaves the BC selectables as they are.
    QJsonObject WriteDisplayState(qint64 nViewId) const override;
    bool ReadDisplayState(const QJsonObject& qState, qint64 nViewId) override;
    bool ReadDisplayState(const QJsonObject& qState, qint64 nViewId, double dVersion);

    // 0 while the grid is not registered.
    qint64 GetPointCount() const override;
    qint64 GetCellCount() const override;
    // Every block with a registered grid has the same group (the stream form
    // of the empty signature); a block without one has an empty group.
    QByteArray GetLinkGroup() const override;
    QByteArray GetLinkSignature() const override;
    // Finds the grid file (again, after the case folder moved) and registers
    // it; a file that is missing or of no unstructured kind sets grid issue
    // 0 and leaves the path keys as they are.
    void LoadGrid() override;
    // Stores the (composed) transform and hands it to the grid manager.
    void SetTransform(const STransform& sTransform, bool bCompose) override;
    // The block's own main selectable (mask 1) in the view.
    ISelectable* GetMainSelectable(qint64 nViewId) const override;
    // The main selectable with its capabilities, one BC selectable per BC,
    // and the removal of BC selectables whose BC is gone.
    void CreateMainSelectable(qint64 nViewId) override;

    // "Grid.Scale", NotSet when no scale is given.
    virtual void SetScale(double dScale);
    virtual double GetScale() const;

    // The BC indexes in the order the BCs were added.
    QVector<qint64> GetBCIndexes() const;
    // Appends a BC (the last index plus 1, or 1) with the Default sub-type.
    qint64 AddBC(const QString& sName, int nType, bool bCreateSelectables);
    // Stores the type and refreshes the BC's selectables in every view.
    void SetBCType(qint64 nIndex, int nType);
    // "BC.<index>.Parameter.<name>", NotSet when not given.
    double GetBCParameter(qint64 nIndex, const QString& sName) const;
    // The BC selectables of the view (-1 every view) with that index.
    QList<ISelectable*> GetBCSelectables(qint64 nViewId, qint64 nIndex) const;
    // Makes (or reuses) the BC selectable of the view (-1 every view) and
    // hangs it under the block's main selectable there.
    void CreateBCSelectable(qint64 nViewId, qint64 nIndex);

    // The block's "--uns" section and a "--bc" section per BC that has a
    // solver keyword, for the Tirsa input file. Nothing when the simulation
    // is not found. A name or path that would carry a line break into the
    // file writes nothing at all and sets the stream's status to
    // WriteFailed; FindUnsafeInputText says which.
    void WriteUnsSection(QTextStream& qStream) const;
    void WriteBCSection(qint64 nIndex, QTextStream& qStream) const;
    // Whether a name or path the sections would write holds a line break;
    // sWhere then names the block or the BC.
    bool FindUnsafeInputText(QString& sWhere) const;

protected:
    // The directory of the grid file the input file names (the remote file
    // for a remote run), made absolute against the current directory.
    QString GetSectionGridPath() const;
    // The banner, "--uns", the name and the "-prefix.starcd" line (the grid
    // file's directory with "?" for each blank, then the name).
    void WriteUnsSectionHead(QTextStream& qStream) const;
    // "-scale" with the scale three times, when a scale is given.
    void WriteScaleLine(QTextStream& qStream) const;
    // The solver keyword of the BC's type, empty when the BC writes no
    // section.
    virtual QString GetBCTypeKeyword(qint64 nIndex) const;
    // The selectable class of the block's BCs and how to read its index.
    virtual ISelectable* NewBCSelectable(qint64 nViewId, qint64 nIndex) const;
    virtual qint64 GetBCIndexOf(const ISelectable* pSelectable) const;

private:
    QString GetBCKeyword(qint64 nIndex, qint64* pEffectiveSubType) const;
    QList<ISelectable*> GetAllBCSelectables(qint64 nViewId) const;
    // Gives entry n of a stored state (fLoad) to the first BC selectable of
    // index qIndexes[n] in the view; a refused entry ends with false before
    // anything is removed; then the BC selectables that got no entry go.
    bool ApplyBCStates(qint64 nViewId, const QVector<qint64>& qIndexes,
                       const std::function<bool(int, ISelectable*)>& fLoad);
    bool HasGrid() const;
    // The registered grid's counts; false without one.
    bool GetGridCounts(qint64& nPoints, qint64& nCells) const;
};

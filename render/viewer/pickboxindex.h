#pragma once
// Boxes of a view's drawables kept in a tree of boxes, so that a rectangle
// pick asks only the drawables whose box may meet the rectangle instead of
// walking them all. The boxes are model boxes; a query maps them by the
// upper three rows of a view transform (as the rectangle tests of
// picktests.h do) and answers every box that may meet the rectangle: never
// fewer than those whose eight mapped corners' bounds meet it, perhaps a
// few more. The caller then asks each of those as it would have anyway.
//
// Boxes are held in single precision, rounded outwards, with the place each
// came from; they are ordered along a space-filling curve and grouped by
// eight, each group's box holding its members', up to one root.

#include "core/geometry.h"

#include <vector>

class CPickBoxIndex
{
public:
    struct SBox
    {
        float m_fLow[3];
        float m_fHigh[3];
    };

    CPickBoxIndex() = default;

    // Adds the box of the item at nPlace (boxes with a coordinate that is not
    // finite, or with a low corner above the high one, are not to be added:
    // the caller asks those every time).
    void Add(const DVector3D& dLow, const DVector3D& dHigh, int nPlace);
    // The box Add keeps for [dLow, dHigh]: rounded outwards to single
    // precision.
    static SBox Rounded(const DVector3D& dLow, const DVector3D& dHigh);
    // Adds boxes made by Rounded with their places at once, kept as they
    // come until the index is ordered (walks that gather on several threads
    // hand over what each gathered without a copy).
    void AddPart(std::vector<SBox>&& qBoxes, std::vector<int>&& qPlaces);
    // Orders and groups what was added; no thread but the caller's may touch
    // the index meanwhile, and none needs the caller's objects.
    void Build();
    // Puts the ordered index into qOut, leaving this one as it is.
    void BuildInto(CPickBoxIndex& qOut) const;
    bool IsBuilt() const { return m_bBuilt; }
    int Size() const;

    // Appends the places of the boxes that may meet the rectangle [dLow,
    // dHigh] (x and y) under m, in no particular order: through the groups
    // once built, else box by box (the same places).
    void Query(const DMatrix4x4& m, const DVector3D& dLow, const DVector3D& dHigh, std::vector<int>& qPlaces) const;

    // Bytes held.
    qint64 HeldBytes() const;

private:
    void QueryEach(const DMatrix4x4& m, const double* pLow, const double* pHigh, std::vector<int>& qPlaces) const;
    void QueryNode(int nLevel, int nNode, const DMatrix4x4& m, const double* pLow, const double* pHigh,
                   std::vector<int>& qPlaces) const;

    struct SPart
    {
        std::vector<SBox> m_qBoxes;
        std::vector<int> m_qPlaces;
    };

    std::vector<SBox> m_qBoxes;
    std::vector<int> m_qPlaces;
    // Boxes added a part at a time, after those above (none once ordered).
    std::vector<SPart> m_qParts;
    // The group boxes, lowest level first; level k's node i holds the boxes
    // (level k - 1's nodes) i * 8 to i * 8 + 7.
    std::vector<std::vector<SBox>> m_qLevels;
    bool m_bBuilt = false;
};

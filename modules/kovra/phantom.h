#pragma once
// Phantoms: solid shapes in space that cut holes in, revive or initialise the
// items of a Kovra simulation (item type 3, one sub type per shape).

#include "modules/kovra/kovraitem.h"

class CPhantom : public CKovraItem
{
public:
    // Shape indexes, the phantom's sub type.
    enum Shape_e { Region = 0, Ellipse = 1, Ellipsoid = 2, Cylinder = 3, Fan = 4 };

    explicit CPhantom(Shape_e eShape);
    ~CPhantom() override;

    int GetShapeType() const { return int(GetSubType()); }
};

class CRegionPhantom : public CPhantom
{
public:
    CRegionPhantom() : CPhantom(Region) {}
};

class CEllipsePhantom : public CPhantom
{
public:
    CEllipsePhantom() : CPhantom(Ellipse) {}
};

class CEllipsoidPhantom : public CPhantom
{
public:
    CEllipsoidPhantom() : CPhantom(Ellipsoid) {}
};

class CCylinderPhantom : public CPhantom
{
public:
    CCylinderPhantom() : CPhantom(Cylinder) {}
};

class CFanPhantom : public CPhantom
{
public:
    CFanPhantom() : CPhantom(Fan) {}
};

/*
 * Stamps a new phantom with its type, mask, shape and shape name.
 */
#include "modules/kovra/phantom.h"

#include "core/nametables.h"

CPhantom::CPhantom(Shape_e eShape)
{
    SetType(3);
    SetSelectableMask(32);
    SetSubType(eShape);
    SetDescription(GetPhantomShapeNames().value(int(eShape)));
}

CPhantom::~CPhantom() = default;

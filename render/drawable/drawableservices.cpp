#include "render/drawable/drawableservices.h"

SDrawableServices& DrawableServices()
{
    static SDrawableServices s_qServices;
    return s_qServices;
}

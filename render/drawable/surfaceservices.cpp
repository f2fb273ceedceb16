#include "render/drawable/surfaceservices.h"

ISurfaceField::~ISurfaceField() = default;

SSurfaceServices& SurfaceServices()
{
    static SSurfaceServices s_qServices;
    return s_qServices;
}

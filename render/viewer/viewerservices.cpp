#include "render/viewer/viewerservices.h"

#include <cstdio>
#include <cstdlib>

namespace {
double s_dRenderScale = 1.0;
}

SViewerServices& ViewerServices()
{
    static SViewerServices s_qServices;
    return s_qServices;
}

void ExitProcess(int nCode)
{
    if (ViewerServices().m_fnExit) {
        ViewerServices().m_fnExit(nCode);
        return;
    }
    std::fflush(nullptr);
    std::exit(nCode);
}

double GetRenderScale()
{
    return s_dRenderScale;
}

void SetRenderScale(double dScale)
{
    s_dRenderScale = dScale;
}

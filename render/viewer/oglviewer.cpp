#include "render/viewer/oglviewer.h"

COglViewer::COglViewer(QWidget* pParent)
    : QWidget(pParent)
{
}

void COglViewer::SetCameraOperator(const SCameraOperator& sCamera, int nOperation)
{
    if (nOperation == -1)
        m_sCamera = sCamera;
}

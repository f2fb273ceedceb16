#pragma once
// The camera records of a 3-D view: a saved camera as a whole, and one
// camera operation as it travels between linked views.

#include "core/geometry.h"

#include <QMatrix4x4>
#include <QMetaType>
#include <QRect>

// Kinds travel between views as plain numbers; a number that names no kind
// is a valid value that does nothing.
enum CameraOperator_e : int {
    CameraSetViewMatrix = 1,
    CameraPan = 2,
    CameraRotateAboutAxis = 3,
    CameraRotateAboutViewAxis = 4,
    CameraZoom = 5,
    CameraFitAll = 6,
    CameraFitSelection = 7,
    CameraZoomToRect = 8,
    CameraRotateAroundScreen = 9
};

enum OglMouseMode_e { MouseModeNormal = 0, MouseModePointPick = 1, MouseModeZoomBox = 4 };

enum ViewSplit_e { ViewSplitCopy = 0, ViewSplitInstance = 1, ViewSplitEmpty = 2, ViewSplitPlotter = 3 };

struct SCameraState
{
    QMatrix4x4 m_qProjectionMatrix;
    QMatrix4x4 m_qViewMatrix;
    double m_dCenterX = 0.0;
    double m_dCenterY = 0.0;
    double m_dWidth = 1.0;
    double m_dHeight = 1.0;
    QRect m_qRect{0, 0, 1, 1};
};

struct SCameraOperator
{
    QMatrix4x4 m_qViewMatrix;
    double m_dX = 0.0;
    double m_dY = 0.0;
    double m_dAngle = 0.0;
    DVector3D m_dPoint;
    int m_nAxis = 0;
    double m_dAngle2 = 0.0;
    int m_nAxis2 = 2;
    double m_dZoomStep = 1.0;
    double m_dZoomX = 999999.0;
    double m_dZoomY = 999999.0;
    QRect m_qRect;
};

Q_DECLARE_METATYPE(CameraOperator_e)
Q_DECLARE_METATYPE(OglMouseMode_e)
Q_DECLARE_METATYPE(ViewSplit_e)
Q_DECLARE_METATYPE(SCameraState)
Q_DECLARE_METATYPE(SCameraOperator)

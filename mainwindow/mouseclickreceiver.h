#pragma once
// Something that takes the next point picked in a 3-D view: a dock asks the
// main window for it and gives the request up again.

#include <QMetaType>
#include <QtPlugin>

struct DVector3D;

class IMouseClickReceiver
{
public:
    virtual ~IMouseClickReceiver() = default;
    virtual void ReceiveMouseClick(const DVector3D& dPoint) = 0;
};

#define IMouseClickReceiver_iid "orvik.IMouseClickReceiver"
Q_DECLARE_INTERFACE(IMouseClickReceiver, IMouseClickReceiver_iid)
// Declared here once: a declaration in only some of the units that pass the
// pointer through signals would give one type two meanings in one program.
Q_DECLARE_METATYPE(IMouseClickReceiver*)

#pragma once
// Records the QObjects made while it exists, through the object hooks Qt
// keeps for debugging tools, and tells which of them still live: a test
// checks that what an action made goes away with what owns it, also objects
// no pointer of the test can reach (a chart a view let go of). One recorder
// at a time; objects of every thread are recorded.
#include <QList>

class QObject;

class CLiveObjects
{
public:
    CLiveObjects();
    ~CLiveObjects();
    CLiveObjects(const CLiveObjects&) = delete;
    CLiveObjects& operator=(const CLiveObjects&) = delete;

    // Whether this Qt offers the hooks; without them nothing is recorded.
    static bool Available();
    // The objects made since the recorder began that are not deleted yet.
    QList<QObject*> Alive() const;

private:
    bool m_bRecording = false;
};

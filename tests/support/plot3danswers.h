#pragma once
// The PLOT3D data dialog answered as a user fills it, for as long as the
// object lives: the files are chosen in order (a grid file, then optionally
// the Q file of the set and a function file), the first block of a block
// list is kept, "Read transient data" is ticked when asked for and offered,
// then OK.
#include <QStringList>

class CPlot3DDialogAnswers
{
public:
    explicit CPlot3DDialogAnswers(const QStringList& qFiles, bool bTransient = false);
    ~CPlot3DDialogAnswers();
    CPlot3DDialogAnswers(const CPlot3DDialogAnswers&) = delete;
    CPlot3DDialogAnswers& operator=(const CPlot3DDialogAnswers&) = delete;

    // The files not asked for yet.
    QStringList m_qRemaining;
};

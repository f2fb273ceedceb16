// The analysis framework's calls outward, for the fuzz targets: one open
// simulation (id 1, identity "sim") with one item (id 1, key "item") in view
// 1, no selectables, no main window. It stands in for
// analysis/analysisservices.cpp, whose managers the fuzz build does not have.
#include "analysis/analysisservices.h"

// Inverse of FindSimulationByIdentity: 1 becomes "sim" and "sim" becomes 1. Other ids give an
// empty identity, which maps back to -1.
QByteArray AnalysisServices::SimulationIdentity(qint64 nSimulationId)
{
    return nSimulationId == 1 ? QByteArray("sim") : QByteArray();
}
qint64 AnalysisServices::FindSimulationByIdentity(const QByteArray& qIdentity)
{
    return qIdentity == "sim" ? 1 : -1;
}
bool AnalysisServices::SimulationName(qint64 nSimulationId, QString& sName)
{
    // The name is written even for an unknown id; the return value alone tells whether the
    // simulation exists.
    sName = "Fuzz";
    return nSimulationId == 1;
}
QByteArray AnalysisServices::ItemKey(qint64 nSimulationId, qint64 nItemId)
{
    // Both ids must match, so item 1 of simulation 2 has no key. FindItemIdByKey applies the same
    // pair of tests in reverse.
    return nSimulationId == 1 && nItemId == 1 ? QByteArray("item") : QByteArray();
}
qint64 AnalysisServices::FindItemIdByKey(qint64 nSimulationId, const QByteArray& qKey)
{
    return nSimulationId == 1 && qKey == "item" ? 1 : -1;
}
QVector<qint64> AnalysisServices::ViewerIds()
{
    // A list with the single element 1, not a list of length 1 filled with zero.
    return {1};
}
bool AnalysisServices::FindSelectable(qint64, qint64, qint64, SSelectableFacts& sFacts)
{
    // Clears whatever the caller's structure held, so a failed search leaves no facts from an
    // earlier one.
    sFacts = SSelectableFacts();
    return false;
}
AnalysisServices::SSelectableFacts AnalysisServices::DescribeSelectable(const ISelectable*)
{
    return SSelectableFacts();
}
DVector3D AnalysisServices::SelectableBoundsMin(const QVector<qint64>&)
{
    // Together with the maximum of (0, 0, 0) this box is inverted on all three axes, so it
    // encloses no point, whatever ids are passed.
    return DVector3D(1, 1, 1);
}
DVector3D AnalysisServices::SelectableBoundsMax(const QVector<qint64>&)
{
    return DVector3D(0, 0, 0);
}
QObject* AnalysisServices::SelectableNotifier()
{
    return nullptr;
}
QObject* AnalysisServices::MainWindow()
{
    return nullptr;
}
int AnalysisServices::DefaultColormapIndex()
{
    // A fixed index, so the result does not depend on any stored setting.
    return 17;
}

bool AnalysisServices::ChooseSelectables(const QString&, const QString&, qint64, qint64, const QVector<qint64>&,
                                         QVector<qint64>&)
{
    // Reports that no choice was made and leaves the output vector as the caller passed it; the
    // two choosers below do the same.
    return false;
}

bool AnalysisServices::ChooseListEntries(const QString&, const QString&, const QString&, const QStringList&,
                                         QVector<qint64>&)
{
    return false;
}

bool AnalysisServices::ChooseCandidateSelectables(const QString&, const QString&, qint64, qint64,
                                                  const QVector<qint64>&, QVector<qint64>&)
{
    return false;
}

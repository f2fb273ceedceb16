#pragma once
// The few calls the analysis framework makes into the open simulations, the
// selectables, the main window and the preferences, gathered in one place so
// that the filters, items and their managers name none of those subsystems
// directly. Every answer is neutral when the thing asked for is not there.

#include "core/geometry.h"

#include <QByteArray>
#include <QString>
#include <QVector>

class ISelectable;
class QObject;

namespace AnalysisServices {

// The identity of an open simulation; empty when no open simulation has the id.
QByteArray SimulationIdentity(qint64 nSimulationId);
// The first open simulation that accepts the identity; -1 when none does.
qint64 FindSimulationByIdentity(const QByteArray& qIdentity);
// The name of an open simulation; false when no open simulation has the id.
bool SimulationName(qint64 nSimulationId, QString& sName);
// The key of an item of an open simulation; empty when either is missing.
QByteArray ItemKey(qint64 nSimulationId, qint64 nItemId);
// The item of an open simulation that the key designates; -1 when none.
qint64 FindItemIdByKey(qint64 nSimulationId, const QByteArray& qKey);
// Every view the simulation manager knows, ascending.
QVector<qint64> ViewerIds();

// -1 as view or simulation id searches them all.
ISelectable* GetSelectable(qint64 nViewId, qint64 nSimulationId, qint64 nSelectableId);
// The combined box of the selectables found; the minimum stays above the
// maximum when none is found.
DVector3D SelectableBoundsMin(const QVector<qint64>& qIds);
DVector3D SelectableBoundsMax(const QVector<qint64>& qIds);
// The object whose SignalSelectableDeleted(ISelectable*) announces departing
// selectables.
QObject* SelectableNotifier();

// The main window, null when there is none.
QObject* MainWindow();
// The colour table of the preference "Display.DefaultColormap".
int DefaultColormapIndex();

} // namespace AnalysisServices

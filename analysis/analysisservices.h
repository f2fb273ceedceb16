#pragma once
// The few calls the analysis framework makes into the open simulations, the
// selectables, the main window and the preferences, gathered in one place so
// that the filters, items and their managers name none of those subsystems
// directly. Every answer is neutral when the thing asked for is not there.

#include "core/geometry.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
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

// What the framework reads of a selectable.
struct SSelectableFacts
{
    qint64 m_nId = -1;
    qint64 m_nSimulationId = -1;
    qint64 m_nViewId = -1;
    qint64 m_nItemId = -1;
    bool m_bMainSelectable = false;
    bool m_bCanCutByPlane = false;
    // The variable it shows, -1 for none.
    qint64 m_nScalarVariableId = -1;
    // The data filter kinds it supports, in order.
    QVector<qint64> m_qDataFilterTypes;
    // Its texts in the item panel's columns 0 and 1, joined by a blank.
    QString m_sText;
};

// -1 as view or simulation id searches them all; false when no selectable
// has the id.
bool FindSelectable(qint64 nViewId, qint64 nSimulationId, qint64 nSelectableId, SSelectableFacts& sFacts);
SSelectableFacts DescribeSelectable(const ISelectable* pSelectable);
// The combined box of the selectables found; the minimum stays above the
// maximum when none is found.
DVector3D SelectableBoundsMin(const QVector<qint64>& qIds);
DVector3D SelectableBoundsMax(const QVector<qint64>& qIds);
// The object whose SignalSelectableDeleted(ISelectable*) announces departing
// selectables.
QObject* SelectableNotifier();

// The selectable chooser (the check list of the item docks) run through the
// prompt layer: the selectables of the view and simulation whose base mask
// lies within one of the masks, qIds ticked; after acceptance qIds holds the
// chosen ids. False when cancelled.
bool ChooseSelectables(const QString& sTitle, const QString& sHeadline, qint64 nSimulationId, qint64 nViewId,
                       const QVector<qint64>& qMasks, QVector<qint64>& qIds);

// The chooser of the given selectables (the check list of the item docks,
// one group per mask) run through the prompt layer, the ids of qIds ticked;
// after acceptance qIds holds the chosen ids. False when cancelled.
bool ChooseCandidateSelectables(const QString& sTitle, const QString& sHeadline, qint64 nSimulationId,
                                qint64 nViewId, const QVector<qint64>& qCandidates, QVector<qint64>& qIds);
// A check list of texts run through the prompt layer, every row ticked at
// first; after acceptance qChosen holds the indexes of the ticked rows.
// False when cancelled.
bool ChooseListEntries(const QString& sTitle, const QString& sLabel, const QString& sIcon, const QStringList& qTexts,
                       QVector<qint64>& qChosen);
// The selectables of the simulation in the view that offer the data filter
// kind, in the selectable manager's order.
QVector<qint64> SelectablesForDataFilterType(qint64 nViewId, qint64 nSimulationId, qint64 nType);
// The simulation the simulation manager keeps active in the view; -1 when none.
qint64 ActiveSimulationOfView(qint64 nViewId);
// Lets the open simulation preset a data filter just made for it (its
// module binds a force filter's variables, for instance); nothing when the
// simulation is not open or no filter has the id.
void PresetFilter(qint64 nSimulationId, qint64 nFilterId);
// The time steps of an open simulation; 0 when no open simulation has the id.
qint64 SimulationTimeCount(qint64 nSimulationId);

// The main window, null when there is none.
QObject* MainWindow();
// Shows the text in the main window's status bar; nothing without a window.
void ShowStatusMessage(const QString& sText);
// The colour table of the preference "Display.DefaultColormap".
int DefaultColormapIndex();

} // namespace AnalysisServices

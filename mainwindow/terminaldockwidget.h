#pragma once
// The "Terminal Output" dock: the console output of one simulation's solver
// process as plain text, growing as the process writes. The simulation
// manager collects the lines; the dock mirrors them, appending only what is
// new.

#include "mainwindow/dockwidget.h"

#include <QStringList>

#include <functional>

namespace Ui {
class CTerminalDockWidget;
}

class CTerminalDockWidget : public CDockWidget
{
    Q_OBJECT
public:
    // Reads a copy of a simulation's output lines.
    using OutputReader = std::function<QStringList(qint64 nSimulationId)>;

    // Without a reader the dock reads the simulation manager's copy and
    // follows its SignalSimulationProcessDataChanged.
    explicit CTerminalDockWidget(QWidget* pParent = nullptr, OutputReader fReader = OutputReader());
    ~CTerminalDockWidget() override;

    // Reloads when the id differs from the one shown.
    void SetSimulationId(qint64 nSimulationId);
    qint64 GetSimulationId() const { return m_nSimulationId; }
    void Reload();
    void Clear();

    void SetItem(qint64 nViewId, qint64 nSimulationId) override;
    // The terminal stays open when other docks come forward.
    void CloseDock() override {}

public slots:
    void SlotSimulationProcessDataChanged(qint64 nSimulationId);

private:
    void Append(const QStringList& qLines);

    Ui::CTerminalDockWidget* m_pUi;
    OutputReader m_fReader;
    qint64 m_nSimulationId = -1;
    qint64 m_nShownLineCount = 0;
};

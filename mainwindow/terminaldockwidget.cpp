/*
 * Mirrors one simulation's output lines in a text box by counting the lines already shown. A new
 * id or a Reload empties the box and reads everything again. A change signal for the shown
 * simulation leads to a fresh read, of which Append adds only the lines past the count. The box
 * and the count must therefore change together, as they do in Clear and Append.
 */
#include "mainwindow/terminaldockwidget.h"

#include "simulation/simulationmanager.h"
#include "ui_terminaldockwidget.h"

#include <QFontDatabase>

namespace {

// The simulation manager's copy of the process lines, taken under its
// output mutex.
QStringList ReadManagerOutput(qint64 nSimulationId)
{
    return CSimulationManager::Instance()->GetProcessOutput(nSimulationId);
}

} // namespace

CTerminalDockWidget::CTerminalDockWidget(QWidget* pParent, OutputReader fReader)
    : CDockWidget(pParent)
    , m_pUi(new Ui::CTerminalDockWidget)
    , m_fReader(fReader ? std::move(fReader) : OutputReader(&ReadManagerOutput))
{
    m_pUi->setupUi(this);
    m_pUi->m_pTextBox->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    SetDockArea(Qt::BottomDockWidgetArea);
    Clear();
    connect(CSimulationManager::Instance(), &CSimulationManager::SignalSimulationProcessDataChanged, this,
            &CTerminalDockWidget::SlotSimulationProcessDataChanged);
}

CTerminalDockWidget::~CTerminalDockWidget()
{
    delete m_pUi;
}

void CTerminalDockWidget::SetSimulationId(qint64 nSimulationId)
{
    if (nSimulationId == m_nSimulationId)
        return;
    m_nSimulationId = nSimulationId;
    Reload();
}

void CTerminalDockWidget::Reload()
{
    Clear();
    if (m_nSimulationId != -1)
        Append(m_fReader(m_nSimulationId));
}

void CTerminalDockWidget::Clear()
{
    m_pUi->m_pTextBox->clear();
    m_nShownLineCount = 0;
}

void CTerminalDockWidget::SetItem(qint64, qint64 nSimulationId)
{
    SetSimulationId(nSimulationId);
}

void CTerminalDockWidget::SlotSimulationProcessDataChanged(qint64 nSimulationId)
{
    if (nSimulationId != m_nSimulationId || nSimulationId == -1)
        return;
    const QStringList qLines = m_fReader(nSimulationId);
    // A list shorter than what is shown cannot continue it, so the box starts over: with 10 lines
    // shown and 3 read, Clear sets the count to 0 and Append adds all 3.
    if (qLines.size() < m_nShownLineCount)
        Clear();
    Append(qLines);
}

void CTerminalDockWidget::Append(const QStringList& qLines)
{
    if (m_nShownLineCount >= qLines.size())
        return;
    QPlainTextEdit* pBox = m_pUi->m_pTextBox;
    pBox->setUpdatesEnabled(false);
    // With 5 lines shown and 8 read, indices 5 to 7 are appended.
    for (qint64 i = m_nShownLineCount; i < qLines.size(); ++i) {
        pBox->appendPlainText(qLines[int(i)]);
        ++m_nShownLineCount;
    }
    pBox->setUpdatesEnabled(true);
}

#pragma once
// A Kovra case made in the main window and a global.log imported into it as
// a user does it: File > New Simulation... > Kovra, then Global.log... with
// the file answered through the scripted prompt.
#include "mainwindow/mainwindow.h"
#include "modules/kovra/module/kovramodule.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "simulation/moduleinterface.h"
#include "support/scriptedprompt.h"
#include "support/windowpixels.h"

#include <QAction>

namespace KovraWindowImport {

inline CKovraModule* Module()
{
    return dynamic_cast<CKovraModule*>(CModuleInterface::FindModuleById(CModuleInterface::GetModuleList(), 0));
}

// The new case, with the log imported (the import's own rounds may still be
// going on); null when the case or the command is missing.
inline CKovraSimulation* Import(CMainWindow& qWindow, CScriptedPrompt& qPrompt, const QString& sLog)
{
    if (!Module() || !Module()->GetAction("Global.log...")
        || !WindowPixels::Command(qWindow, "File > New Simulation... > Kovra"))
        return nullptr;
    CKovraSimulation* p = CKovraModule::FindKovraSimulation(qWindow.GetActiveSimulationId());
    if (!p)
        return nullptr;
    qPrompt.m_qFiles << sLog;
    Module()->GetAction("Global.log...")->trigger();
    return p;
}

} // namespace KovraWindowImport

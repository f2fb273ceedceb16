#pragma once
// Grusk docks under test: small keyword lists per scope category in place of
// the solver's help text, and Grusk simulations in one view (see
// unsdockworld.h).
#include "modules/grusk/gruskkeywords.h"
#include "modules/grusk/grusksimulation.h"
#include "modules/grusk/grusksolverdatadock.h"
#include "support/unsdockworld.h"

// Category 0 blocks, 1 BCs, 2 solve, 3 to 6 the ablation systems (6 has no
// plot keywords); each keyword's description is "<keyword> text".
inline void SetGruskTestKeywords()
{
    const QVector<QStringList> qPlot{{"temperature", "density"}, {"heat.flux"}, {"iter"}, {"energy"}, {"gas"},
                                     {"decomposition"}, {}};
    const QVector<QStringList> qLog{{"mass"}, {"flux"}, {"iter", "exec.time"}, {"residual"}, {"residual"},
                                    {"residual"}, {"movement"}};
    SetUnsTestKeywords(&GetGruskPlotParameterKeywords, &GetGruskPlotParameterTexts, &GetGruskLogParameterKeywords,
                       &GetGruskLogParameterTexts, qPlot, qLog);
}

using CGruskDockWorld = CUnsDockWorld<CGruskSimulation>;

// A shown solver dock on a new Grusk simulation, with a scripted prompt:
// Start() in a test's init(), Stop() in its cleanup().
class CGruskDockFixture
{
public:
    void Start()
    {
        m_pPrompt = new CScriptedPrompt;
        m_pDock = new CGruskSolverDataDock;
        m_pDock->show();
        m_pSimulation = m_qWorld.AddSimulation();
        m_pDock->SetSimulation(m_pSimulation->GetId());
    }
    void Stop()
    {
        delete m_pDock;
        m_qWorld.Clear();
        delete m_pPrompt;
    }

    template<typename T = QWidget>
    T* Child(const QString& sName) const { return UnsDockChild<T>(m_pDock, sName); }
    CGruskSolver& Solver() const { return m_pSimulation->GetSolver(); }
    int Undos() const { return m_pSimulation->GetUndoCount(); }
    QTableWidget* Table(const QString& sName) const { return Child<QTableWidget>(sName); }
    QStringList Column(const QString& sTable, int nColumn) const { return TableColumn(Table(sTable), nColumn); }

    CGruskDockWorld m_qWorld;
    CScriptedPrompt* m_pPrompt = nullptr;
    CGruskSolverDataDock* m_pDock = nullptr;
    CGruskSimulation* m_pSimulation = nullptr;
};

#pragma once
// What the simulations of the unstructured solvers (Tirsa, Grusk) share: a
// solver settings pack of their own beside the simulation's pack, the mode
// (0 edited and run, 2 examining results), the transient-results and
// continue-run flags, their data block (the base block, then the settings),
// identity, icon, highlighting, the close warning, the time scale of
// "Steps.TimeStep", and the removal of items together with the output and
// log scopes that name them. The solver classes add their settings, items
// and solver-specific work.

#include "simulation/simulation.h"

#include <QStringList>

class CUnsSimulation : public ISimulation
{
public:
    explicit CUnsSimulation(qint64 nModuleId);
    ~CUnsSimulation() override;

    // The solver settings pack of the simulation.
    virtual CDataPack& GetSettingsPack() = 0;
    virtual const CDataPack& GetSettingsPack() const = 0;
    // Drops the settings' block and boundary-condition scopes of an item.
    virtual void RemoveItemScopes(qint64 nItemId) = 0;

    // The base block, then the settings pack.
    QByteArray Serialize() const override;
    // Refuses, before changing anything, a block that is cut short or
    // damaged (the reason is in GetLastError); when the items do not read
    // the simulation is put back as it was. Then "#SimulationId" follows the
    // id, grid issues go to the issues dialog and the views are refreshed.
    bool Deserialize(QByteArray& qData, double dVersion) override;
    // Also writes "#SimulationId" into the settings.
    void SetId(qint64 nId) override;
    QIcon GetIcon() const override;
    // Module id, file name and "Directory" in a data stream.
    QByteArray GetIdentity() const override;
    bool MatchesIdentity(const QByteArray& qIdentity) const override;
    // True in mode 0; otherwise the preference "Display.HighlightSelectInAnalyze",
    // else "Display.HighlightSelectOutline".
    bool IsSelectHighlightEnabled() const override;
    bool IsPreviewHighlightEnabled() const override;
    // Empty when saved and not running; else the question for the case.
    QString GetCloseWarning() override;
    void ClearItems() override;
    void RemoveItems(qint64 nType) override;
    void RemoveItem(qint64 nId, qint64 nInnerId) override;
    // "Steps.TimeStep" times the step when the time step is positive, else
    // the time table's time of the step.
    double GetPhysicalTime(double dStep) const override;

    qint64 GetMode() const { return m_nMode; }
    void SetMode(qint64 nMode) { m_nMode = nMode; }
    // Whether a time series of results was loaded.
    bool GetRunState() const { return m_bTransientResults; }
    void SetTransientResults(bool bTransient) { m_bTransientResults = bTransient; }
    virtual void SetContinueRun(bool bContinue) { m_bContinueRun = bContinue; }
    virtual bool IsContinueRun() const { return m_bContinueRun; }

    // The names of the boundary regions of a STAR-CD case: the last
    // comma-separated field of every line that begins with "RDEF", each name
    // once in order of first appearance, untrimmed. False when the file
    // cannot be opened.
    static bool ReadStarCDRegionNames(const QString& sFileName, QStringList& qNames);

protected:
    qint64 m_nMode = 0;
    bool m_bTransientResults = false;
    bool m_bContinueRun = false;
};

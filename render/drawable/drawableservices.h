#pragma once
// The narrow seam through which drawables reach selectables, simulations,
// variables, solutions and the render scale. The owning subsystems install
// their functions at start-up; an unset function gives the neutral answer
// (no descendants, not selected, no simulation, no variable, no solution,
// render scale 1), which is also what tests start from.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class ISelectable;
class ISolution;

// Counts the changes of what a drawable's highlight answers read (a
// selectable's selection or preview flag, its parents or attachment, one
// deleted): an answer found under one count holds while it is the same.
quint64 HighlightEpoch();
void NoteHighlightChange();
// A change of the selection or preview flag of that selectable alone: the
// count moves as for any change, and the selectable is kept in a short
// journal, so that what was found under an earlier count may be brought up
// to date for the drawables below it (itself and its children, attached
// or not, at any depth) instead of for every drawable.
void NoteHighlightChangeOf(const ISelectable* pSelectable);
// The selectables whose flags alone changed the count since nSince, in the
// order of their changes (a selectable may come more than once); false when
// some other change moved it since (a parent, an attachment, a selectable
// deleted) or the journal no longer reaches back that far. The selectables
// given are alive: a deletion is such another change.
bool HighlightChangesSince(quint64 nSince, std::vector<const ISelectable*>& qChanged);

struct SDrawableServices
{
    // ISelectable::GetDescendants(mask, bool), IsSelected, IsPreview.
    std::function<QList<ISelectable*>(ISelectable*, qint64, bool)> m_fnGetDescendants;
    std::function<bool(ISelectable*)> m_fnIsSelected;
    std::function<bool(ISelectable*)> m_fnIsPreview;
    // Whether any owner at all may be selected (false) or previewed (true):
    // false answers IsSelected or IsPreview false for every one. Empty where
    // those two answer by other means (every owner is then asked).
    std::function<bool(bool)> m_fnMayHighlight;
    // The simulation's highlight switches: -1 when no open simulation has
    // the id, else 0 or 1.
    std::function<int(qint64)> m_fnSelectHighlightEnabled;
    std::function<int(qint64)> m_fnPreviewHighlightEnabled;
    // CVariableManager: name and key of a variable id (empty when none), the
    // id of (simulation, name, kind index) and the id of a serialised key
    // (-1 when none).
    std::function<QString(qint64)> m_fnVariableName;
    std::function<QByteArray(qint64)> m_fnVariableKey;
    std::function<qint64(qint64, const QString&, int)> m_fnFindVariableId;
    std::function<qint64(const QByteArray&)> m_fnFindVariableIdByKey;
    // CSolutionManager: whether (variable, simulation, item, time) has a
    // solution over the whole index box.
    std::function<bool(qint64, qint64, qint64, double)> m_fnHasSolution;
    // CSolutionManager::GetSolution of (variable, simulation, item) over the
    // whole index box at a time; null when there is none. The caller hands
    // it back with Dispose.
    std::function<ISolution*(qint64, qint64, qint64, double)> m_fnGetSolution;
    // The preferences' run-time render scale.
    std::function<double()> m_fnRenderScale;
    // CSelectableManager::UpdateSelectable, after a drawable read a state
    // that its owner shows.
    std::function<void(ISelectable*)> m_fnUpdateSelectable;
    // CSelectableManager::NotifyBoundsBuilt, after a drawable built its
    // bounds (so its owner's extent may have moved).
    std::function<void(ISelectable*)> m_fnBoundsBuilt;
    // The variable name a serialised key holds (empty when it holds none).
    std::function<QString(const QByteArray&)> m_fnVariableNameOfKey;

    QList<ISelectable*> GetDescendants(ISelectable* p, qint64 nMask, bool b) const
    {
        return m_fnGetDescendants ? m_fnGetDescendants(p, nMask, b) : QList<ISelectable*>();
    }
    bool IsSelected(ISelectable* p) const { return m_fnIsSelected ? m_fnIsSelected(p) : false; }
    bool IsPreview(ISelectable* p) const { return m_fnIsPreview ? m_fnIsPreview(p) : false; }
    bool MayHighlight(bool bPreview) const { return !m_fnMayHighlight || m_fnMayHighlight(bPreview); }
    int SelectHighlightEnabled(qint64 n) const { return m_fnSelectHighlightEnabled ? m_fnSelectHighlightEnabled(n) : -1; }
    int PreviewHighlightEnabled(qint64 n) const { return m_fnPreviewHighlightEnabled ? m_fnPreviewHighlightEnabled(n) : -1; }
    QString VariableName(qint64 n) const { return m_fnVariableName && n != -1 ? m_fnVariableName(n) : QString(); }
    QByteArray VariableKey(qint64 n) const { return m_fnVariableKey && n != -1 ? m_fnVariableKey(n) : QByteArray(); }
    qint64 FindVariableId(qint64 nSimulationId, const QString& sName, int nIndex) const
    {
        return m_fnFindVariableId ? m_fnFindVariableId(nSimulationId, sName, nIndex) : -1;
    }
    qint64 FindVariableIdByKey(const QByteArray& qKey) const
    {
        return m_fnFindVariableIdByKey && !qKey.isEmpty() ? m_fnFindVariableIdByKey(qKey) : -1;
    }
    // The lookups of a stored display state: a key or a name (of any kind
    // index) that finds no variable is noted as missing (below).
    qint64 ResolveVariableKey(const QByteArray& qKey) const;
    qint64 ResolveVariableName(qint64 nSimulationId, const QString& sName) const;
    bool HasSolution(qint64 nVariableId, qint64 nSimulationId, qint64 nItemId, double dTime) const
    {
        return m_fnHasSolution && nVariableId != -1 && nItemId != -1
            ? m_fnHasSolution(nVariableId, nSimulationId, nItemId, dTime) : false;
    }
    ISolution* GetSolution(qint64 nVariableId, qint64 nSimulationId, qint64 nItemId, double dTime) const
    {
        return m_fnGetSolution && nVariableId != -1 && nItemId != -1
            ? m_fnGetSolution(nVariableId, nSimulationId, nItemId, dTime) : nullptr;
    }
    double RenderScale() const { return m_fnRenderScale ? m_fnRenderScale() : 1.0; }
    void UpdateSelectable(ISelectable* p) const
    {
        if (m_fnUpdateSelectable && p)
            m_fnUpdateSelectable(p);
    }
    // Within a CKeptBoundsBuilt of this thread the selectable is kept in
    // its list instead.
    void BoundsBuilt(ISelectable* p) const;
};

// While one lives on this thread (the innermost takes them), the owners
// that BoundsBuilt is told of are kept in qKept, in order (one told again
// right after it once), for the thread
// that handed its builds to this one to tell once they are done (only the
// GUI thread's are heard).
class CKeptBoundsBuilt
{
public:
    explicit CKeptBoundsBuilt(std::vector<ISelectable*>& qKept);
    ~CKeptBoundsBuilt();
    CKeptBoundsBuilt(const CKeptBoundsBuilt&) = delete;
    CKeptBoundsBuilt& operator=(const CKeptBoundsBuilt&) = delete;

private:
    friend struct SDrawableServices;
    std::vector<ISelectable*>& m_qKept;
    CKeptBoundsBuilt* m_pOuter;
};

SDrawableServices& DrawableServices();

// The names of the variables that stored display states asked for and did
// not find since the last take, each once, in the order first asked for.
// Whoever applies a stored state takes them and tells the user.
void NoteMissingVariable(const QString& sName);
QStringList TakeMissingVariables();

#pragma once
// Variables: the scalar and vector quantities a simulation offers for
// colouring, vectors, thresholds and analysis. IVariable is the base of all
// of them and the class of file variables (values read from result files);
// CVectorVariable combines three other variables. Expression variables are
// in expressionvariable.h. A variable holds no values: derived solutions
// gather its inputs' values point by point and ask it to combine them.
//
// Dependencies are (variable id, time) pairs, time -1 meaning the time being
// shown. Every walk over dependencies or dependents visits each variable at
// most once, so a cycle that slipped in (they are refused where formulas are
// set) can never make a walk run forever.
//
// Evaluation may run on pool threads; everything else belongs to the GUI
// thread.

#include "core/geometry.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

// (variable id, time), both as doubles.
typedef QPair<double, double> SVariableDependency;
// (minimum, maximum); the empty range is (largest double, its negative).
typedef QPair<double, double> SValueRange;

class IVariable
{
public:
    IVariable(qint64 nOwner, bool bRegister);
    virtual ~IVariable();
    IVariable(const IVariable&) = delete;
    IVariable& operator=(const IVariable&) = delete;

    virtual QByteArray GetKey() const;
    virtual bool MatchesKey(const QByteArray& qKey) const;
    // The variable name a key of any kind holds; empty for bytes that are
    // no key.
    static QString NameInKey(const QByteArray& qKey);
    virtual qint64 GetId() const { return m_nId; }
    virtual void SetId(qint64 nId) { m_nId = nId; }
    virtual qint64 GetOwner() const { return m_nOwner; }
    virtual void SetOwner(qint64 nId) { m_nOwner = nId; }
    virtual QString GetName() const { return m_sName; }
    virtual void SetName(const QString& sName) { m_sName = sName; }
    virtual bool IsListed() const { return m_bListed; }
    virtual void SetListed(bool b) { m_bListed = b; }
    // Whether the variable is offered for colouring; true from construction.
    virtual bool IsEnabled() const { return m_bEnabled; }
    virtual void SetEnabled(bool b) { m_bEnabled = b; }
    virtual bool IsDerived() const { return m_bDerived; }
    virtual void SetDerived(bool b) { m_bDerived = b; }
    virtual bool IsGridVariable() const { return m_bGridVariable; }
    virtual void SetGridVariable(bool b) { m_bGridVariable = b; }
    virtual qint32 GetInputMode() const { return m_nInputMode; }
    virtual qint32 GetValueType() const { return m_nValueType; }
    virtual qint32 GetLocation() const { return m_nLocation; }
    virtual void SetLocation(qint32 nLocation) { m_nLocation = nLocation; }
    virtual bool IsValid() const { return m_bValid; }
    virtual bool IsFileVariable() const { return m_bFileVariable; }
    virtual void SetFileVariable(bool b) { m_bFileVariable = b; }
    // False when this variable or any variable it depends on, directly or
    // not, is a file variable.
    virtual bool IsFileIndependent() const;
    virtual bool IsBlanking() const { return m_bBlanking; }
    virtual void SetBlanking(bool b) { m_bBlanking = b; }
    virtual bool HasItemIdValues() const { return m_bItemIdValues; }
    virtual void SetItemIdValues(bool b) { m_bItemIdValues = b; }
    virtual bool GetKeyFlag() const { return m_bKeyFlag; }
    virtual void SetKeyFlag(bool b) { m_bKeyFlag = b; }
    // Invalidates the drawables showing this variable or any variable that
    // depends on it, then redraws their views.
    virtual void RefreshDrawables();
    // Takes this variable and its dependents off every drawable.
    virtual void DetachFromDrawables();
    virtual bool UsesFixedTime() const;
    virtual QList<SVariableDependency> GetDependencies() const { return m_qDependencies; }
    // Distinct ids in list order (-1 included); with the flag, the ids of
    // everything reached through existing dependencies as well.
    virtual QList<qint64> GetDependencyIds(bool bRecursive) const;
    virtual QList<qint64> GetSimulationIds() const;
    virtual void ReplaceVariableId(qint64 nOldId, qint64 nNewId);
    virtual void OnVariableRemoved(qint64 nId) { Q_UNUSED(nId); }
    virtual QList<qint64> GetDependentIds(bool bRecursive) const;
    // Whether another registered variable names this one among its own
    // dependencies: without that nothing is computed from this one.
    bool IsReferenced() const;
    virtual bool DependsOn(qint64 nId) const;
    virtual SValueRange GetValueRange(qint64 nViewId, qint64 nSimulationId, qint64 nItemId);
    // Empties this variable's range cache and those of its dependents.
    virtual void ClearRangeCache();
    virtual bool SetFormula(const QString& sFormula, bool bSimulation, bool bTime);
    virtual QString GetFormula(bool bSimulation, bool bTime) const;
    virtual double EvaluateScalar() { return 0.0; }
    virtual double EvaluateScalarAt(const double* pValues, qint64 nCount, bool bVectorInput);
    // EvaluateScalarAt (scalar inputs) at nPoints points: point m's nCount
    // inputs are pValues[n * nStride + m], its value goes to pOut[m].
    virtual void EvaluateScalarsAt(const double* pValues, qint64 nCount, qint64 nStride, qint64 nPoints, double* pOut);
    virtual void EvaluateVector(DVector3D& dOut) { dOut = DVector3D(); }
    virtual void EvaluateVectorAt(const double* pValues, qint64 nCount, bool bVectorInput, DVector3D& dOut);
    virtual DVector3D GetVectorValue() { return DVector3D(); }
    virtual DVector3D GetVectorValueAt(const double* pValues, qint64 nCount, bool bVectorInput);

    // Equal ids and times within a relative 1e-12.
    static bool DependencyEquals(const SVariableDependency& a, const SVariableDependency& b);
    // Number of range scans run so far (for the cache's users and tests).
    qint64 GetRangeScanCount() const { return m_nRangeScans; }
    // Empties this variable's range cache only (its dependents keep theirs).
    void ClearOwnRangeCache() { m_qRangeCache.clear(); }

protected:
    // The base key fields, as written by GetKey.
    QByteArray BaseKey() const;
    bool MatchesBaseKey(const QByteArray& qKey) const;

    qint64 m_nId = -1;
    qint64 m_nOwner = -1;
    QString m_sName = QStringLiteral("NONAME");
    bool m_bListed = true;
    bool m_bEnabled = true;
    bool m_bDerived = true;
    bool m_bGridVariable = false;
    qint32 m_nInputMode = 0;
    qint32 m_nValueType = 0;
    qint32 m_nLocation = 1;
    bool m_bValid = true;
    bool m_bFileVariable = true;
    bool m_bBlanking = false;
    bool m_bItemIdValues = false;
    bool m_bKeyFlag = false;
    QList<SVariableDependency> m_qDependencies;
    QMap<QString, SValueRange> m_qRangeCache;
    qint64 m_nRangeScans = 0;
};

class CVectorVariable : public IVariable
{
public:
    // Components that name no registered variable are left out.
    CVectorVariable(qint64 nOwner, qint64 nXId, qint64 nYId, qint64 nZId, bool bRegister);

    void OnVariableRemoved(qint64 nId) override;
    double EvaluateScalar() override;
    double EvaluateScalarAt(const double* pValues, qint64 nCount, bool bVectorInput) override;
    void EvaluateVector(DVector3D& dOut) override;
    void EvaluateVectorAt(const double* pValues, qint64 nCount, bool bVectorInput, DVector3D& dOut) override;
    DVector3D GetVectorValue() override;
    DVector3D GetVectorValueAt(const double* pValues, qint64 nCount, bool bVectorInput) override;

    qint64 GetXIndex() const { return m_nXIndex; }
    qint64 GetYIndex() const { return m_nYIndex; }
    qint64 GetZIndex() const { return m_nZIndex; }

private:
    double ComponentScalar(qint64 nIndex) const;

    qint64 m_nXIndex = -1;
    qint64 m_nYIndex = -1;
    qint64 m_nZIndex = -1;
};

#pragma once
// Expression variables: a formula over other variables, evaluated point by
// point. References are written <name>, <sim@name> with simulation
// qualification, <name@time> with time qualification. Setting the formula
// replaces each recognised reference by an identifier ("ab<id>ba<p|m><|time|>ab"),
// binds each identifier to one element of the input array and compiles the
// text once.
//
// The compiled tree and the input array are shared by every caller, so every
// evaluation holds the task manager's mutex from writing the inputs to
// reading the result, and SetFormula swaps in a new tree under the same
// mutex: an evaluation always sees one whole formula, old or new.
//
// A reference to this variable itself, or to a variable that depends on it,
// is not accepted as a dependency: it stays in the text and the formula does
// not compile, so no cycle of expressions can be built.

#include "solution/variable.h"

#include <QByteArray>
#include <QList>
#include <QVector>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <memory>

struct SFormulaNode;

class CExpressionVariable : public IVariable
{
public:
    CExpressionVariable(qint64 nOwner, bool bRegister);
    ~CExpressionVariable() override;

    QByteArray GetKey() const override;
    bool MatchesKey(const QByteArray& qKey) const override;
    void ReplaceVariableId(qint64 nOldId, qint64 nNewId) override;
    void OnVariableRemoved(qint64 nId) override;
    bool SetFormula(const QString& sFormula, bool bSimulation, bool bTime) override;
    QString GetFormula(bool bSimulation, bool bTime) const override;
    double EvaluateScalar() override;
    double EvaluateScalarAt(const double* pValues, qint64 nCount, bool bVectorInput) override;
    // The points in turn under one lock.
    void EvaluateScalarsAt(const double* pValues, qint64 nCount, qint64 nStride, qint64 nPoints, double* pOut) override;
    void EvaluateVector(DVector3D& dOut) override;
    void EvaluateVectorAt(const double* pValues, qint64 nCount, bool bVectorInput, DVector3D& dOut) override;
    DVector3D GetVectorValue() override;
    DVector3D GetVectorValueAt(const double* pValues, qint64 nCount, bool bVectorInput) override;

    // Sets a formula the program writes itself, bound as it is written:
    // szTemplate is the text with $0 ... $9 for the variables qIds[0] ...
    // qIds[9] (each at time -1), named qNames[0] ... qNames[9]. The text,
    // dependencies and inputs are what SetFormula gives for the same text
    // with each $k written as <qNames[k]>, the variable being the first of
    // that name among the candidates; the tree is compiled at the first
    // evaluation. When a variable does not exist or depends on this one,
    // that text is set through SetFormula. Whether the formula is valid.
    bool SetBoundFormula(const char* szTemplate, const QList<qint64>& qIds,
                         std::initializer_list<const QString*> qNames);

    virtual QString GetStoredFormula() const { return m_sFormula; }
    virtual QList<SVariableDependency> ParseReferences(const QString& sText, bool bSimulation, bool bTime) const;

    // Sets the formula again from its text with simulation and time
    // qualification, so that references to variables made since are bound;
    // when every reference is bound already and would bind to the same
    // variable again, the tree is kept and only its effects are repeated.
    void Rebind();

    void SetCandidateIds(const QList<qint64>& qIds) { m_qCandidateIds = qIds; }
    QList<qint64> GetCandidateIds() const { return m_qCandidateIds; }

    // "ab%1ba%2%3ab" for (variable id, time).
    static QString Identifier(qint64 nId, double dTime);
    // "<%1%2%3>" for a dependency; empty when its variable does not exist.
    static QString ReferenceText(const SVariableDependency& d, bool bSimulation, bool bTime);

    // The value of every evaluation of an expression that does not compile.
    static constexpr double InvalidValue = 999999.0;
    // A tree of a formula text of the variable's form, each identifier
    // qNames[n] bound to pValues[n]; null when it does not compile. Freed
    // with FreeFormula. A caller that evaluates its own tree needs no lock.
    static SFormulaNode* CompileBound(const QByteArray& qText, const QList<QByteArray>& qNames, double* pValues);
    // An evaluation's result as the variable gives it: a quotient by zero
    // gives no value to show or to range over, so an infinite result reads
    // as not-a-number, like the root of a negative number does.
    static double ShownValue(double v) { return std::isinf(v) ? std::numeric_limits<double>::quiet_NaN() : v; }

private:
    QString NormalisedFormula() const;
    // True when SetFormula(GetFormula(true, true), true, true) would leave
    // the text, the dependencies and the tree as they are.
    bool RebindsAsBound() const;
    // What every change of the formula is followed by: dependents told, the
    // location and value type taken from the first dependency, ranges dropped.
    // bReferenced false: no other variable names this one (so none is
    // computed from it).
    void FormulaChanged(bool bReferenced = true);
    // The new formula's tree (null when it is compiled from qPendingText at
    // the first evaluation, bPending), inputs and bound identifiers swapped
    // in under the mutex, then FormulaChanged.
    void Install(SFormulaNode* pNew, bool bPending, std::unique_ptr<double[]>& qValues, QList<QByteArray>& qNames,
                 bool bReferenced = true, const QByteArray& qPendingText = QByteArray());
    // Compiles a pending tree; whether the formula is valid. The caller
    // holds the mutex.
    bool TreeReadyLocked();
    // Copies the inputs of component nComponent and evaluates; the caller
    // holds the mutex and has made the tree ready.
    double EvaluateLocked(const double* pValues, qint64 nCount, qint64 nStride, int nComponent);

    QList<qint64> m_qCandidateIds;
    SFormulaNode* m_pFormula = nullptr;
    bool m_bTreePending = false; // m_pFormula is compiled at the first evaluation
    QByteArray m_qPendingText;   // from this text (read and written under the mutex)
    // The inputs the tree reads, and the identifier texts bound to them.
    std::unique_ptr<double[]> m_qValues;
    qint64 m_nValueCount = 0;
    QList<QByteArray> m_qBindingNames;
    QString m_sFormula;
};

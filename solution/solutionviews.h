#pragma once
// Derived solutions: views that hold no values of their own.
//  - CSolutionMask: what the solution manager registers for one variable of
//    one block of a PLOT3D solution file; creates the storage solution of the
//    file's precision on first use and stands for it.
//  - CSolutionGrid: the point coordinates of a grid (scalar = x).
//  - CInterpSolution, CInterpUnstructredSolution: A x w + B x (1 - w).
//  - CSolutionPack: several blocks of one item as one block over the union
//    of their boxes; where parts overlap the earlier part answers.
//  - CSolutionVariable: a variable evaluated point by point from its
//    inputs' solutions, over the intersection of their boxes.
// Every view but the mask is built for one request and ends with Dispose,
// which deletes it and disposes what it wraps. Value reads keep their inputs
// on the stack, so one view may be read from several threads at once.

#include "solution/solution.h"

#include <QVector>

class IGrid;
class IVariable;

// The resident array a structured solution reads its (i, j, k) from, in
// storage order (i fastest), when it has one: a storage solution of its own
// or behind a file variable's mask. Every (i, j, k) from (1, 1, 1) to the
// dimensions reads exactly the value at ((k - 1) * J + (j - 1)) * I + (i - 1),
// widened to double. Empty otherwise; valid while the values stay resident
// (the solution is held).
struct SPlainValues
{
    const float* m_pFloat = nullptr;
    const double* m_pDouble = nullptr;
    IVector3D m_nDimensions;
    bool IsSet() const { return m_pFloat || m_pDouble; }
    double operator[](qint64 n) const { return m_pFloat ? double(m_pFloat[n]) : m_pDouble[n]; }
};

SPlainValues PlainValuesOf(CSolution* pSolution);

// A structured view whose twelve value accessors come from four.
class CSolutionView : public CSolution
{
public:
    void GetVectorAtIndex(const qint64& nIndex, DVector3D& dValue) override { ViewVectorIndex(nIndex, dValue); }
    DVector3D GetVectorValueAtIndex(const qint64& nIndex) override;
    double GetScalarAtIndex(const qint64& nIndex) override { return ViewScalarIndex(nIndex); }
    void GetVectorAt(const qint64& i, const qint64& j, const qint64& k, DVector3D& dValue) override
    {
        ViewVector(i, j, k, dValue);
    }
    void GetVectorAtIJK(const IVector3D& n, DVector3D& dValue) override { ViewVector(n.i, n.j, n.k, dValue); }
    void GetVector(const qint64* p, DVector3D& dValue) override { ViewVector(p[0], p[1], p[2], dValue); }
    DVector3D GetVectorValueAt(const qint64& i, const qint64& j, const qint64& k) override;
    DVector3D GetVectorValueAtIJK(const IVector3D& n) override { return GetVectorValueAt(n.i, n.j, n.k); }
    DVector3D GetVectorValue(const qint64* p) override { return GetVectorValueAt(p[0], p[1], p[2]); }
    double GetScalarAt(const qint64& i, const qint64& j, const qint64& k) override { return ViewScalar(i, j, k); }
    double GetScalarAtIJK(const IVector3D& n) override { return ViewScalar(n.i, n.j, n.k); }
    double getScalar(const qint64* p) override { return ViewScalar(p[0], p[1], p[2]); }

protected:
    virtual double ViewScalar(qint64 i, qint64 j, qint64 k) = 0;
    // False leaves dValue unchanged.
    virtual bool ViewVector(qint64 i, qint64 j, qint64 k, DVector3D& dValue) = 0;
    virtual double ViewScalarIndex(qint64 n) = 0;
    virtual bool ViewVectorIndex(qint64 n, DVector3D& dValue) = 0;
};

class CSolutionMask : public CSolutionView
{
public:
    CSolutionMask() = default;
    ~CSolutionMask() override;

    void SetIntegerCoded(bool b) { m_bIntegerCoded = b; }
    bool IsIntegerCoded() const { return m_bIntegerCoded; }

    void CreateSolution() override;
    bool IsSolutionCreated() const override { return m_pStorageSolution != nullptr; }
    ISolution* GetStorageSolution() override;
    SValueRange GetValueRange(int nComponent, bool bCompute) override;
    void SetValueRange(int nComponent, double dMin, double dMax) override;
    IVector3D GetDimensions() const override;
    void SetDimensions(const IVector3D& nDimensions) override;
    IVector3D GetOrigin() const override;
    IVector3D GetMinIJK() const override;
    IVector3D GetMaxIJK() const override;
    bool ContainsIJK(qint64 i, qint64 j, qint64 k) const override;
    bool HasValueAt(qint64 i, qint64 j, qint64 k) const override;
    IVector3D GetMinValueIJK(int nComponent) override;
    IVector3D GetMaxValueIJK(int nComponent) override;
    void ComputeValueRange() override;
    QVector<ISolution*> GetStorageSolutions() override;
    // The storage's memory id, -1 without storage.
    qint64 GetMemoryId() const override;
    // Lets the storage go, so that the next request reads the file anew
    // (the file was written again); false, keeping it, while it is in use.
    bool DropStorage();

protected:
    double ViewScalar(qint64 i, qint64 j, qint64 k) override;
    bool ViewVector(qint64 i, qint64 j, qint64 k, DVector3D& dValue) override;
    double ViewScalarIndex(qint64 n) override;
    bool ViewVectorIndex(qint64 n, DVector3D& dValue) override;

private:
    bool m_bIntegerCoded = false;
    CSolution* m_pStorageSolution = nullptr;
};

class CSolutionGrid : public CSolutionView
{
public:
    explicit CSolutionGrid(IGrid* pGrid);
    ~CSolutionGrid() override;

    void Dispose() override { delete this; }
    void CreateSolution() override;
    bool IsSolutionCreated() const override;
    qint32 GetPrecisionCode() const override;
    SValueRange GetValueRange(int nComponent, bool bCompute) override;
    void SetValueRange(int nComponent, double dMin, double dMax) override;
    bool ContainsIJK(qint64 i, qint64 j, qint64 k) const override;
    bool HasValueAt(qint64 i, qint64 j, qint64 k) const override;
    IVector3D GetMinValueIJK(int nComponent) override;
    IVector3D GetMaxValueIJK(int nComponent) override;
    void ComputeValueRange() override;
    QVector<ISolution*> GetStorageSolutions() override { return {}; }
    qint64 GetMemoryId() const override;

protected:
    double ViewScalar(qint64 i, qint64 j, qint64 k) override;
    bool ViewVector(qint64 i, qint64 j, qint64 k, DVector3D& dValue) override;
    double ViewScalarIndex(qint64 n) override;
    bool ViewVectorIndex(qint64 n, DVector3D& dValue) override;

private:
    IGrid* m_pGrid;
};

class CInterpSolution : public CSolutionView
{
public:
    CInterpSolution(CSolution* pFirst, CSolution* pSecond, double dFirstWeight);
    ~CInterpSolution() override;

    void Dispose() override { delete this; }
    void CreateSolution() override;
    bool IsSolutionCreated() const override;
    IVector3D GetDimensions() const override;
    void SetDimensions(const IVector3D& nDimensions) override;
    IVector3D GetOrigin() const override;
    IVector3D GetMinIJK() const override;
    IVector3D GetMaxIJK() const override;
    bool HasValueAt(qint64 i, qint64 j, qint64 k) const override;
    QVector<ISolution*> GetStorageSolutions() override;

    double GetFirstWeight() const { return m_dFirstWeight; }

protected:
    double ViewScalar(qint64 i, qint64 j, qint64 k) override;
    bool ViewVector(qint64 i, qint64 j, qint64 k, DVector3D& dValue) override;
    double ViewScalarIndex(qint64 n) override;
    bool ViewVectorIndex(qint64 n, DVector3D& dValue) override;

private:
    CSolution* m_pFirstSolution;
    CSolution* m_pSecondSolution;
    double m_dFirstWeight;
    double m_dSecondWeight;
};

class CInterpUnstructredSolution : public CUnstructredSolution
{
public:
    CInterpUnstructredSolution(CUnstructredSolution* pFirst, CUnstructredSolution* pSecond, double dFirstWeight);
    ~CInterpUnstructredSolution() override;

    void Dispose() override { delete this; }
    void CreateSolution() override;
    bool IsSolutionCreated() const override;
    void GetVectorAtIndex(const qint64& nIndex, DVector3D& dValue) override;
    DVector3D GetVectorValueAtIndex(const qint64& nIndex) override;
    double GetScalarAtIndex(const qint64& nIndex) override;
    double GetScalarWithGrid(const qint64& nIndex, IGrid* pGrid) override;

    double GetFirstWeight() const { return m_dFirstWeight; }

private:
    CUnstructredSolution* m_pFirstSolution;
    CUnstructredSolution* m_pSecondSolution;
    double m_dFirstWeight;
    double m_dSecondWeight;
};

class CSolutionPack : public CSolutionView
{
public:
    explicit CSolutionPack(const QVector<CSolution*>& qSolutions);
    ~CSolutionPack() override;

    void Dispose() override { delete this; }
    void CreateSolution() override;
    bool IsSolutionCreated() const override;
    bool HasValueAt(qint64 i, qint64 j, qint64 k) const override;
    void ComputeValueRange() override;
    QVector<ISolution*> GetStorageSolutions() override;

    qint64 GetSolutionCount() const { return m_nSolutionCount; }

protected:
    double ViewScalar(qint64 i, qint64 j, qint64 k) override;
    bool ViewVector(qint64 i, qint64 j, qint64 k, DVector3D& dValue) override;
    double ViewScalarIndex(qint64 n) override;
    bool ViewVectorIndex(qint64 n, DVector3D& dValue) override;

private:
    CSolution* PartAt(qint64 i, qint64 j, qint64 k) const;

    qint64 m_nSolutionCount;
    QVector<CSolution*> m_qSolutions;
};

class CSolutionVariable : public CSolutionView
{
public:
    CSolutionVariable(const QVector<CSolution*>& qSolutions, qint64 nVariableId);
    ~CSolutionVariable() override;

    void Dispose() override { delete this; }
    void CreateSolution() override;
    bool IsSolutionCreated() const override;
    bool HasValueAt(qint64 i, qint64 j, qint64 k) const override;
    void ComputeValueRange() override;
    QVector<ISolution*> GetStorageSolutions() override;

    IVariable* GetVariable() const { return m_pVariable; }
    // The values at nCount points from nStart by nStep, each as GetScalarAt
    // gives it, every source read along the run at once; false, with
    // nothing written, for a variable of vector inputs.
    bool ScalarsAlong(const IVector3D& nStart, const IVector3D& nStep, qint64 nCount, double* pOut);

protected:
    double ViewScalar(qint64 i, qint64 j, qint64 k) override;
    bool ViewVector(qint64 i, qint64 j, qint64 k, DVector3D& dValue) override;
    double ViewScalarIndex(qint64 n) override;
    bool ViewVectorIndex(qint64 n, DVector3D& dValue) override;

private:
    // Reads every source at one address (IJK, or linear index when pIJK is
    // null) and evaluates the variable.
    double Evaluate(const qint64* pIJK, qint64 nIndex, bool bVector, DVector3D* pVector);

    qint64 m_nSolutionCount;
    QVector<CSolution*> m_qSolutions;
    IVariable* m_pVariable = nullptr;
    qint32 m_nInputMode = 0;
};

// A derived variable over unstructured sources: the value at a vertex is the
// variable evaluated on every source's value at that vertex. Sources may mix
// vertex solutions with constants; the vertex count is the largest of the
// unstructured sources'.
class CUnsSolutionVariable : public CUnstructredSolution
{
public:
    CUnsSolutionVariable(const QVector<ISolution*>& qSolutions, qint64 nVariableId);
    ~CUnsSolutionVariable() override;

    void Dispose() override { delete this; }
    void CreateSolution() override;
    bool IsSolutionCreated() const override;
    void GetVectorAtIndex(const qint64& nIndex, DVector3D& dValue) override;
    DVector3D GetVectorValueAtIndex(const qint64& nIndex) override;
    double GetScalarAtIndex(const qint64& nIndex) override;
    double GetScalarWithGrid(const qint64& nIndex, IGrid* pGrid) override;
    qint64 GetValueCount() const override;

    IVariable* GetVariable() const { return m_pVariable; }

private:
    double Evaluate(qint64 nIndex, bool bVector, DVector3D* pVector);

    QVector<ISolution*> m_qSolutions;
    IVariable* m_pVariable = nullptr;
    qint32 m_nInputMode = 0;
};

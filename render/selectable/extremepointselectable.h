#pragma once
// An extreme point: where one variable is smallest and where it is largest
// over a chosen set of other selectables of one simulation in one view (its
// subjects). It keeps one search result per subject, picks the overall
// minimum and maximum (ties to the first subject in list order) and places
// two point markers there; the view's overlay labels them "Min" and "Max".
// The operator code is stored and restored only: both extremes are always
// searched.

#include "render/selectable/selectable.h"

#include <QColor>

class CPointDrawable;

class CExtremePointSelectable : public CObjectSelectable
{
    Q_OBJECT
public:
    CExtremePointSelectable(qint64 nMask, qint64 nSimulationId, qint64 nViewId, qint64 nItemId, bool bRegisterNow);
    ~CExtremePointSelectable() override;

    QByteArray SaveDrawableStates() const override;
    bool LoadDrawableStates(const QByteArray& qStates, double dVersion) override;
    QString GetStatusbarString() const override;
    QString GetColumnText(int nColumn) const override;
    ISelectable* Clone(qint64 nViewId, qint64 nItemId) const override;
    void SetVisible(bool bVisible, bool bWithAttached) override;
    virtual void SetVariable(qint64 nVariableId);
    virtual qint64 GetVariable() const { return m_nVariableId; }
    virtual void SetOperator(int nOperator);
    virtual int GetOperator() const { return m_nOperator; }

    // Subjects, without repeats, in insertion order; this selectable itself
    // is never one of them.
    void SetSubjects(const QVector<qint64>& qIds);
    void AddSubject(qint64 nId);
    void RemoveSubject(qint64 nId);
    void RemoveSubjects(const QVector<qint64>& qIds);
    const QVector<qint64>& GetSubjects() const { return m_qSubjects; }
    const QVector<SScalarExtreme>& GetResults() const { return m_qResults; }
    void ComputeSubject(qint64 nId);
    void ComputeAll();
    // Every subject searched again.
    void OnGridReread() override;
    // Index of the subject holding the minimum (0) or maximum (1); -1 for none.
    int FindExtremeIndex(int nWhich) const;
    void RefreshDrawable();
    void UpdatePointDrawable();

    // Handlers of the extreme-point dock; each updates the selectable's row.
    void SetPointSize(double dSize);
    void SetMinColor(const QColor& qColor);
    void SetMaxColor(const QColor& qColor);
    void SetShowLabel(bool bShow);
    void SetShowMin(bool bShow);
    void SetShowMax(bool bShow);

    double GetPointSize() const { return m_dPointSize; }
    QColor GetMinColor() const { return m_qMinColor; }
    QColor GetMaxColor() const { return m_qMaxColor; }
    bool IsShowLabel() const { return m_bShowLabel; }
    bool IsShowMin() const { return m_bShowMin; }
    bool IsShowMax() const { return m_bShowMax; }
    bool IsShown() const { return m_bShown; }
    CPointDrawable* GetMinMarker() const { return m_pMinMarker; }
    CPointDrawable* GetMaxMarker() const { return m_pMaxMarker; }

public slots:
    void SlotSelectableDeleted(ISelectable* pSelectable);
    void SlotSelectableChanged(ISelectable* pSelectable);

private:
    void RemoveSubjectAt(int nIndex);
    void ApplyMarkerSettings();

    CPointDrawable* m_pMinMarker = nullptr;
    CPointDrawable* m_pMaxMarker = nullptr;
    QVector<qint64> m_qSubjects;
    qint64 m_nVariableId = -1;
    int m_nOperator = 0;
    QVector<bool> m_qValid;
    QVector<SScalarExtreme> m_qResults;
    double m_dPointSize = -1.0;
    QColor m_qMinColor{Qt::red};
    QColor m_qMaxColor{Qt::blue};
    bool m_bShowLabel = true;
    bool m_bShowMin = true;
    bool m_bShowMax = true;
    bool m_bShown = true;
    // Set while a subject's update is answered: a subject that is itself
    // updated by this one's refresh does not start another round.
    bool m_bRefreshing = false;
};

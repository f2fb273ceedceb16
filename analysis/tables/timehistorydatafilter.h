#pragma once
// The filter of a time history: one sample per stored time of a transient
// simulation, one column (curve) per probe point and scalar. Probe points are
// picked on a source surface (a coordinate surface, a structured zone
// surface, an unstructured boundary surface or a point cloud); each gets a
// stencil of the source's nodes once, and its values are read through the
// stencil at every stored time. Plot mode 0 follows one scalar at any number
// of points, plot mode 1 up to two scalars at one point.
//
// Curve ids: -(10000 + 1000 p + s) for point p and scalar slot s; -100 is the
// time column in the chosen time variable (0 time index, 1 time step, 2
// physical time).

#include "analysis/datafilter.h"

#include <QColor>

class ISelectable;

// The stencil of one probe point; kept in memory only.
struct STimeHistoryProbe
{
    // Positions in the source's node list and their weights (summing to 1).
    QVector<qint64> qNodes;
    QVector<double> qWeights;
    bool bExact = false;
    // Coordinate surfaces: the nearest cut point and its edge.
    qint64 nPiece = -1;
    qint64 nPointIndex = -1;
    IVector3D nNode1{0, 0, 0};
    IVector3D nNode2{0, 0, 0};
    double dWeight1 = 0.0;
};

class CTimeHistoryDataFilter : public CDataFilter
{
    Q_OBJECT
public:
    static constexpr qint64 TimeColumn = -100;
    static constexpr int StencilSize = 4;

    // Over a source surface.
    CTimeHistoryDataFilter(qint64 nSourceSelectableId, bool bRegister);
    // The form a restore makes before RestoreState, which finds the stored
    // source again; registers itself.
    CTimeHistoryDataFilter(qint64 nSimulationId, qint64 nViewId);
    ~CTimeHistoryDataFilter() override;

    void CreateProperties() override;
    QByteArray SaveState() const override;
    bool RestoreState(const QByteArray& qState, double dVersion) override;
    bool CanToggleVisible() const override;
    void ApplyFilters(qint64 nReportCount, bool bNotify) override;
    QList<qint64> GetColumnIds() const override;
    QString GetColumnName(qint64 nColumnId) const override;
    QIcon GetColumnIcon(qint64 nColumnId) const override;
    double GetValue(int nSample, qint64 nColumnId) const override;
    QVector<double> GetValuesInRange(qint64 nColumnId, QPair<int, int> qSamples, bool bVisibleOnly) const override;
    // qint64 id, then the variable's name ("" for -1 or no variable).
    QByteArray GetColumnKey(qint64 nColumnId) const override;
    // The first variable of the simulation with the stored name; the stored
    // id when the name is empty or no variable has it.
    qint64 FindColumnByKey(const QByteArray& qKey) const override;
    // "AddPoint" starts picking, "ClearPoints" removes every point.
    void TriggerPropertyAction(const QString& sName) override;
    void SetPropertyParameter(const QString& sName, const QString& sKey) override;
    // Adds the picked point when it lies in the source's box (grown by 1 %);
    // others are ignored and picking goes on.
    void ReceiveMouseClick(const DVector3D& dPoint) override;

    int GetPlotMode() const { return m_ePlotMode; }
    int GetTimeVariable() const { return m_eTimeVariable; }
    qint64 GetSelectedScalar() const { return m_nSelectedScalarId; }
    QVector<qint64> GetScalarIds() const { return m_qScalarIds; }
    QVector<DVector3D> GetPoints() const { return m_qPoints; }
    const QVector<STimeHistoryProbe>& GetProbes() const { return m_qProbes; }
    const QVector<double>& GetPhysicalTimes() const { return m_qPhysicalTimes; }
    qint64 GetSourceSelectableId() const { return m_nSourceSelectableId; }
    bool IsPicking() const { return m_bPicking; }
    qint64 GetSeriesCount() const;
    QString GetSeriesName(qint64 nIndex) const;
    static QColor GetSeriesColor(qint64 nIndex);
    void GetSeriesData(qint64 nIndex, QVector<double>& qX, QVector<double>& qY) const;
    QString GetTimeVariableName() const;
    double GetTimeValue(qint64 nTimeIndex) const;
    void SetPlotMode(int nMode);
    void SetTimeVariable(int nVariable);
    void SetSelectedScalar(qint64 nVariableId);
    void AddScalar(qint64 nVariableId);
    void RemoveScalar(qint64 nVariableId);
    void AddPoint(const DVector3D& dPoint);
    void RemovePoint(qint64 nIndex);
    void ClearPoints();
    // The value of a variable at probe p at a physical time; 999999 when
    // there is none.
    double SampleValue(qint64 nProbe, qint64 nVariableId, double dTime) const;
    // The source's name: "<c0> - <type> - <c1>" and its shorter forms.
    static QString SourceName(const ISelectable* pSource, qint64 nSimulationId);
    // The item-type text of the source's mask from its simulation's module;
    // empty without simulation or module.
    static QString SourceTypeText(const ISelectable* pSource, qint64 nSimulationId);
    // The simulation's variables that have a name, in the variable manager's
    // order: entry k - 1 is choice k of "SelectedScalar".
    QList<qint64> ScalarVariableIds() const;
    // The red point cloud of the probe points in the filter's view, -1 while
    // there is none.
    qint64 GetMarkerSelectableId() const { return m_nMarkerSelectableId; }

public slots:
    void SlotSelectableDeleted(ISelectable* pSelectable);
    void SlotSimulationTimeChanged(qlonglong nViewId, qlonglong nSimulationId);
    void SlotSimulationNameChanged(qlonglong nSimulationId);

private:
    void ConnectManagers();
    void ReadPhysicalTimes();
    // "%1 time steps", or "No transient data" without times.
    QString TimeInfoText() const;
    void CollectSourceNodes(double dTime);
    STimeHistoryProbe BuildProbe(const DVector3D& dPoint) const;
    void ResetSamples();
    void SetPointCountRow();
    // The probe points follow a moving source: each becomes its stencil's
    // weighted node position again (the nearest cut point on a coordinate
    // surface); a point without stencil stays where it is.
    void UpdatePointPositions();
    // While "IsVisible" is on, the marker shows the probe points (made on
    // first need); while it is off the marker is left as it is.
    void UpdatePointMarker();
    // The grid index of a structured surface's node n.
    IVector3D StructuredNode(qint64 n) const;

    qint64 m_nSourceSelectableId = -1;
    QVector<DVector3D> m_qPoints;
    QVector<STimeHistoryProbe> m_qProbes;
    QVector<DVector3D> m_qSourcePoints;
    QVector<qint64> m_qSourceNodeIds;
    bool m_bCoordinateSurface = false;
    bool m_bStructuredSurface = false;
    IVector3D m_nMinIJK{0, 0, 0};
    IVector3D m_nMaxIJK{0, 0, 0};
    int m_nFixedDirection = 0;
    qint64 m_nFixedIndex = 1;
    qint64 m_nSelectedScalarId = -1;
    QVector<qint64> m_qScalarIds;
    QVector<double> m_qPhysicalTimes;
    int m_ePlotMode = 0;
    int m_eTimeVariable = 2;
    bool m_bPicking = false;
    qint64 m_nMarkerSelectableId = -1;
};

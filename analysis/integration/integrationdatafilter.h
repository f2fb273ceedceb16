#pragma once
// What the surface-integration filters share (scalar flux, force and moment
// integration, force distribution). Each integrates chosen surfaces (the
// subjects, "Evaluated Items") of one simulation as shown in one view, at the
// view's current time or over a range of time levels, with up to a handful
// of coordinate variables by role. Samples run time-major: every subject at
// the first time, then every subject at the next.
//
// Integration is the costly step, so a kind keeps per subject the records of
// its last calculation with their times (TSubjectCache) and reuses a record
// only when exactly its time is asked again and nothing has invalidated it:
// an update of a subject drops that subject's records, a change of what the
// integration depends on (coordinate variables, pivot ...) drops all.
//
// Kept here once: the subjects and their chooser, the coordinate variables
// and their dialog, the time rows and the time rule, the recalculation loop
// and the sample count, the state bytes (base part, coordinate variables by
// key, range columns, subjects) and the reactions to the selectables and the
// simulation. A kind gives its rows, its records and their values.

#include "analysis/datafilter.h"

#include <QStringList>
#include <QVector>

class ISimulation;
class QDataStream;

// What the filter's bookkeeping does to a kind's cache, row by row.
class ISubjectCache
{
public:
    virtual ~ISubjectCache() = default;
    virtual void AddRow() = 0;
    virtual void RemoveRow(int nRow) = 0;
    // Row -1: every row.
    virtual void Invalidate(int nRow) = 0;
};

// Per subject (row), the records of the last calculation, one per time.
template <typename Record> class TSubjectCache : public ISubjectCache
{
public:
    int RowCount() const { return m_qTimes.size(); }
    void AddRow() override
    {
        m_qTimes.append(QVector<double>());
        m_qValid.append(QVector<bool>());
        m_qRecords.append(QVector<Record>());
    }
    void RemoveRow(int nRow) override
    {
        if (nRow < 0 || nRow >= RowCount())
            return;
        m_qTimes.remove(nRow);
        m_qValid.remove(nRow);
        m_qRecords.remove(nRow);
    }
    void Invalidate(int nRow) override
    {
        for (int k = 0; k < RowCount(); ++k)
            if (nRow == -1 || k == nRow)
                m_qValid[k].fill(false);
    }
    // Makes row nRow hold one record per time: the record cached for exactly
    // that time when it is still valid (the first entry of that time decides;
    // NaN never matches), else fIntegrate(time).
    template <typename F> void Refresh(int nRow, const QVector<double>& qTimes, F fIntegrate)
    {
        if (nRow < 0 || nRow >= RowCount())
            return;
        QVector<Record> qRecords;
        qRecords.reserve(qTimes.size());
        for (double dTime : qTimes) {
            const int j = m_qTimes[nRow].indexOf(dTime);
            if (j >= 0 && j < m_qValid[nRow].size() && m_qValid[nRow][j] && j < m_qRecords[nRow].size())
                qRecords.append(m_qRecords[nRow][j]);
            else
                qRecords.append(fIntegrate(dTime));
        }
        m_qTimes[nRow] = qTimes;
        m_qValid[nRow] = QVector<bool>(qTimes.size(), true);
        m_qRecords[nRow] = qRecords;
    }
    // Record nTime of row nRow; null when either is out of range.
    const Record* Find(int nRow, int nTime) const
    {
        if (nRow < 0 || nRow >= RowCount() || nTime < 0 || nTime >= m_qRecords[nRow].size())
            return nullptr;
        return &m_qRecords[nRow][nTime];
    }

private:
    QVector<QVector<double>> m_qTimes;
    QVector<QVector<bool>> m_qValid;
    QVector<QVector<Record>> m_qRecords;
};

// What tells the kinds apart in the shared part: the capability asked of a
// subject, and the coordinate roles with their dialog and rows.
struct SIntegrationKind
{
    // Force-capable subjects ("CanIntegrateForce"), else scalar-capable ones.
    bool m_bForce = false;
    QString m_sDialogTitle;
    // The role names, which are also the names of the rows that show the
    // roles' variables, and the rows' captions.
    QStringList m_qRoles;
    QStringList m_qCaptions;
};

class CIntegrationDataFilter : public CDataFilter
{
    Q_OBJECT
public:
    // The kind's constructor adds its rows and calculates.
    CIntegrationDataFilter(int nType, qint64 nSimulationId, qint64 nViewId, bool bRegister,
                           const SIntegrationKind& sKind);
    ~CIntegrationDataFilter() override;

    // The base part as one byte array, the number of coordinate variables and
    // each as EncodeVariable, the range columns as a list of ids, then the
    // subjects as the selectable manager encodes them.
    QByteArray SaveState() const override;
    // Reads the same; false, with nothing of the kind's part changed, when
    // the bytes are cut short or hold more coordinate variables than roles.
    // Subjects of the bytes that are found again join; then it calculates.
    bool RestoreState(const QByteArray& qState, double dVersion) override;
    void ApplyFilters(qint64 nReportCount, bool bNotify) override;
    // The column id alone (the kinds' columns keep their ids from run to run).
    QByteArray GetColumnKey(qint64 nColumnId) const override;
    qint64 FindColumnByKey(const QByteArray& qKey) const override;
    // "EvaluatedItems" chooses the subjects among the view's capable
    // surfaces; "SelectData" the coordinate variables.
    void TriggerPropertyAction(const QString& sName) override;
    // The time rows sample again.
    void SetPropertyParameter(const QString& sName, const QString& sKey) override;

    // Adds a subject (nothing for one already there) without calculating.
    void AddSelectable(qint64 nSelectableId);
    void RemoveSelectable(qint64 nSelectableId);
    // The same ids in any order change nothing; else the new ones join in
    // their order, the missing ones go, and the filter calculates.
    virtual void SetSelectables(const QVector<qint64>& qIds);
    const QVector<qint64>& GetSelectables() const { return m_qSelectableIds; }
    // Up to one id per role (more are dropped); the same list changes
    // nothing, another drops every record and calculates.
    void SetCoordinateVariables(const QVector<qint64>& qIds);
    const QVector<qint64>& GetCoordinateVariables() const { return m_qCoordinateVariableIds; }
    // The variable of a role; -1 beyond the list.
    qint64 GetCoordinateVariable(int nRole) const;
    // Collects the times, refreshes every subject's records and resets the
    // samples; nothing while the simulation is not open.
    void CalculateAll();
    // The physical times of the samples, in sample order.
    const QVector<double>& GetPhysicalTimes() const { return m_qPhysicalTimes; }

    // A coordinate variable in a form that outlives the run: the id, then the
    // variable's key; a variable found again by its key (-1 when none is).
    static QByteArray EncodeVariable(qint64 nVariableId);
    static qint64 DecodeVariable(const QByteArray& qKey);

    // The coordinate variables of a force filter (force integration or
    // distribution) of a simulation, found by name, one id per role:
    // pressure ("P", else "P[Q]"), "U", "V", "W", temperature ("T", else
    // "T[Q]") and the factor "nf". A name takes the simulation's cell-centre
    // variable of that name before its node variable; "nf" counts only at
    // cell centres. A role that no name finds is -1. The solver modules
    // preset their new force filters with these.
    static QVector<qint64> FindForceVariables(qint64 nSimulationId);

public slots:
    // A subject that goes leaves the filter.
    void SlotSelectableDeleted(ISelectable* pSelectable);
    // A subject whose geometry or data changed is integrated again.
    void SlotSelectableUpdated(ISelectable* pSelectable);
    void SlotSimulationTimeChanged(qlonglong nViewId, qlonglong nSimulationId);
    // The simulation's time levels changed (steps added): the sample-time
    // rows follow them, and samples over the steps are taken again.
    void SlotSimulationLevelsChanged(qlonglong nSimulationId);
    void SlotSimulationNameChanged(qlonglong nSimulationId);

    // Whether a surface may be a subject of the kind.
    bool CanEvaluate(const ISelectable* pSelectable) const;

protected:
    // The kind's record cache, which follows the subjects row by row.
    virtual ISubjectCache& SubjectCache() = 0;
    // Brings the records of subject nSubject up to the times; pSelectable is
    // null when the subject is not found in the view.
    virtual void RefreshSubject(int nSubject, ISelectable* pSelectable) = 0;
    // The number of samples of the current records.
    virtual qint64 CountSamples() const;
    // Steps of a calculation around the refresh of the subjects: before it,
    // once the times are known, and after it, before the samples are counted.
    virtual void PrepareCalculation() {}
    virtual void FinishCalculation() {}

    ISimulation* Simulation() const;
    // "SimulationName" and "EvaluatedItems" under "Sample Source".
    void AddSourceRows();
    // "SelectData" and one read-only row per role under "Sample Data".
    void AddCoordinateRows();
    // The time rows over the simulation's time levels.
    void AddTimeRows();
    // Whether the simulation is open and has more than one time level.
    bool HasTimeColumns() const;
    // The time index, time step or physical time (columns -8, -9, -10) of a
    // time; missing for the first two while the simulation is closed.
    double TimeColumnValue(qint64 nColumnId, double dTime) const;
    // The subject and time of a sample of one record per subject and time;
    // false outside the samples or without subjects.
    bool LocateSample(qint64 nSample, int& nSubject, int& nTime) const;
    // The values of the samples of a range through fValue(sample); empty
    // without subjects or while the simulation is closed.
    template <typename F> QVector<double> CollectValues(QPair<int, int> qSamples, bool bVisibleOnly, F fValue) const
    {
        QVector<double> qValues;
        if (m_qSelectableIds.isEmpty() || !Simulation())
            return qValues;
        for (qint64 i = qMax(0, qSamples.first); i <= qSamples.second && i < m_nSampleCount; ++i)
            if (!bVisibleOnly || IsSampleVisible(i))
                qValues.append(fValue(int(i)));
        return qValues;
    }
    // The shared part of the state bytes, and reading it back into the
    // coordinate variables, range columns and subject list handed in.
    void WriteIntegrationState(QDataStream& s) const;
    bool ReadIntegrationState(QDataStream& s, double dVersion, QVector<qint64>& qCoordinates,
                              QVector<qint64>& qRangeColumns, QVector<qint64>& qSubjects);
    // Takes what ReadIntegrationState read.
    void ApplyIntegrationState(const QVector<qint64>& qCoordinates, const QVector<qint64>& qRangeColumns,
                               const QVector<qint64>& qSubjects);

    QVector<double> m_qPhysicalTimes;
    QVector<qint64> m_qSelectableIds;
    QVector<qint64> m_qCoordinateVariableIds;

private:
    SIntegrationKind m_sKind;

    void ChooseSubjects();
    void ChooseCoordinates();
    // The rows of the coordinate variables show their names.
    void ShowCoordinateNames();
};

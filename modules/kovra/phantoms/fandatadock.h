#pragma once
// The property dock of a fan phantom: the phantom-dock frame with the
// Geometry page of the fan's outline (step through its points, type, pick,
// add or remove one, import a whole outline from a points file) and its
// span. A marker shows the current point in the view of the fan last
// double-clicked.

#include "docks/phantomdatadock.h"

#include <memory>

namespace Ui {
class CFanDataDock;
}

class CFanPhantom;
class CPointDrawable;
class QIODevice;

class CFanDataDock : public CPhantomDataDock
{
    Q_OBJECT
public:
    explicit CFanDataDock(QWidget* pParent = nullptr);
    ~CFanDataDock() override;

    // Moves the marker to the view, then the frame's behaviour.
    void SetItem(qint64 nViewId, qint64 nSimulationId) override;
    // Hides the marker, then the frame's behaviour.
    void CloseDock() override;

    // The points of a fan points file: a count above 3 on the first line,
    // then at most that many lines of three blank-separated numbers; empty
    // lines and lines of another number of parts are skipped. False for a
    // refused file (bad count, a three-part line that is not three finite
    // numbers, more point lines than the count).
    static bool ParseFanPointsFile(QIODevice& qFile, QVector<DVector3D>& qPoints);
    // Asks for a points file and reads it; empty on cancel and after a
    // refusal, which it reports through the prompt layer.
    QVector<DVector3D> ReadFanPointsFile();

    // The 0-based current outline point.
    int GetCurrentPoint() const;
    const CPointDrawable* GetMarker() const { return m_pPointDrawable.get(); }

private slots:
    void on_m_pPointSB_valueChanged(int nValue);
    void on_m_pPointAddB_clicked();
    void on_m_pPointRemoveB_clicked();
    void on_m_pXYZE_editingFinished();
    void on_m_pXYZB_clicked();
    void on_m_pSpanE_editingFinished();
    void on_m_pImportB_clicked();

protected:
    // Registers the marker under the view of the double-clicked fan.
    bool AcceptsPick(const QVector<ISelectable*>& qSelectables) const override;
    void RefreshGeometry(CPhantom* pPhantom) override;
    void ClearGeometry() override;
    void SetGeometryEnabled(bool bEnabled) override;
    QLineEdit* PointEdit(qint64 nPoint) const override;
    DVector3D GetPhantomPoint(CPhantom* pPhantom, qint64 nPoint) const override;
    void SetPhantomPoint(CPhantom* pPhantom, qint64 nPoint, const DVector3D& dPoint) override;
    // A picked point replaces the current point; any set point ends a pick.
    qint64 PickTarget() const override { return GetCurrentPoint(); }
    bool EndsPick(qint64) const override { return GetPickMode() != -1; }
    void OnPointShown(qint64 nPoint, const DVector3D& dPoint) override;

private:
    CFanPhantom* ShownFan() const;
    // Shows point i of the fan in the edit and at the marker.
    void ShowPoint(CFanPhantom* pFan, int i);
    void SetPointRange(int nCount, int nCurrent);

    Ui::CFanDataDock* m_pGeometryUi = nullptr;
    // The fan whose points the Geometry page shows, -1 when none.
    qint64 m_nGeometryFanId = -1;
    qint64 m_nGeometrySimulationId = -1;
    std::unique_ptr<CPointDrawable> m_pPointDrawable;
};

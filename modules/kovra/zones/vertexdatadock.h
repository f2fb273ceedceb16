#pragma once
// The property dock of a Kovra vertex: its name, its position name and its
// coordinates, typed or taken from points picked in a 3-D view. Once the
// pick button was pressed every point the view passes on moves the vertex,
// until the dock closes or another dock takes the picks.
//
// The item-dock frame keeps the ids: the shown simulation and vertex, and
// per Kovra simulation the vertex last double-clicked there. Every change is
// one undoable action of the simulation. A coordinate field stores only
// when the user changed its text.

#include "docks/itemdatadock.h"

namespace Ui {
class CVertexDataDock;
}

class CLineEdit;
class CVertex;

class CVertexDataDock : public CItemDataDock
{
    Q_OBJECT
public:
    explicit CVertexDataDock(QWidget* pParent = nullptr);
    ~CVertexDataDock() override;

    // Gives up the picks (when it had asked for them), forgets the vertex of
    // the shown simulation, empties the form and hides.
    void CloseDock() override;
    // A picked point becomes the vertex's coordinates while picking.
    void ReceiveMouseClick(const DVector3D& dPoint) override;

    // -1 idle, 0 taking picked points.
    qint64 GetPickState() const { return m_nPickState; }

public slots:
    void SlotRefreshRelativeLists();

private slots:
    void on_m_pNameE_editingFinished();
    void on_m_pPositionE_editingFinished();
    void on_m_pXE_editingFinished();
    void on_m_pYE_editingFinished();
    void on_m_pZE_editingFinished();
    void on_m_pPickB_clicked();
    void on_m_pCloseB_clicked();

protected:
    void RefreshAll() override;
    // One vertex at a time; its name field takes the focus.
    bool AcceptsPick(const QVector<ISelectable*>& qSelectables) const override;

private:
    // Whether the shown simulation is an analysis (not a setup) one.
    bool IsAnalysis() const;
    void Reset();
    void ClearForm();
    // The shown vertex; null when it or its simulation is gone.
    CVertex* ShownVertex() const;
    // Stores the coordinates of the fields the user changed.
    void ApplyCoordinates();
    // Stores a text column of the vertex when it differs.
    void ApplyText(int nColumn, const QString& sText);

    Ui::CVertexDataDock* m_pUi = nullptr;
    qint64 m_nPickState = -1;
};

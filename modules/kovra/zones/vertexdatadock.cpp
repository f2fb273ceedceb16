/*
 * Shows one vertex in a form and stores what the user types or picks. RefreshAll fills the fields
 * from the vertex; the editing slots lead to ApplyText for the two names and to ApplyCoordinates
 * for the point. The modified flags of the three coordinate fields link these paths: filling the
 * form clears them, typing or a pick sets them, and ApplyCoordinates stores only fields that carry
 * one. Each store runs between startAction and endAction, after a comparison with the old value,
 * so an unchanged value makes no action.
 */
#include "modules/kovra/zones/vertexdatadock.h"

#include "core/numbertext.h"
#include "core/preferences.h"
#include "docks/lineedit.h"
#include "mainwindow/widgetmanager.h"
#include "modules/kovra/zones/vertex.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "simulation/simulation.h"

#include "ui_vertexdatadock.h"

#include <array>

namespace {

// Has to equal the selectable mask that CVertex sets on itself.
constexpr qint64 VertexDockMask = 4096;
const char* const VertexDockXYZKey = "1D.XYZ";

} // namespace

CVertexDataDock::CVertexDataDock(QWidget* pParent)
    : CItemDataDock(0, VertexDockMask, pParent)
    , m_pUi(new Ui::CVertexDataDock)
{
    m_pUi->setupUi(this);
    CPreferences::Instance().ApplyFontIncToWidget(this, false);
    Reset();
}

CVertexDataDock::~CVertexDataDock()
{
    delete m_pUi;
}

// Looked up again at each use instead of being kept as a pointer, so a deleted vertex cannot leave
// a dangling one in the dock.
CVertex* CVertexDataDock::ShownVertex() const
{
    return dynamic_cast<CVertex*>(FindSingleItem());
}

void CVertexDataDock::Reset()
{
    m_nPickState = -1;
    {
        CRefreshGuard qGuard(this);
        m_pUi->m_pXE->clear();
        m_pUi->m_pYE->clear();
        m_pUi->m_pZE->clear();
    }
    ClearForm();
}

void CVertexDataDock::ClearForm()
{
    {
        CRefreshGuard qGuard(this);
        for (QLineEdit* pEdit : {static_cast<QLineEdit*>(m_pUi->m_pNameE), static_cast<QLineEdit*>(m_pUi->m_pPositionE),
                                 static_cast<QLineEdit*>(m_pUi->m_pXE), static_cast<QLineEdit*>(m_pUi->m_pYE),
                                 static_cast<QLineEdit*>(m_pUi->m_pZE)})
            pEdit->clear();
        setWindowTitle(QStringLiteral("Vertex: Not Selected"));
    }
    update();
}

bool CVertexDataDock::IsAnalysis() const
{
    // Mode 0 is the setup mode, and any other counts as analysis. Without a Kovra simulation the
    // answer is false.
    const auto* pSimulation = dynamic_cast<const CKovraSimulation*>(FindSimulation());
    return pSimulation && pSimulation->GetMode() != 0;
}

// ---------------------------------------------------------------------------
// Taking, showing and forgetting the vertex

bool CVertexDataDock::AcceptsPick(const QVector<ISelectable*>& qSelectables) const
{
    if (qSelectables.size() != 1)
        return false;
    QLineEdit* pName = m_pUi->m_pNameE;
    // The focus change is queued so that it runs after the current event has been handled. Naming
    // the edit as the context object drops the call if the edit is destroyed before then.
    QMetaObject::invokeMethod(pName, [pName]() { pName->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
    return true;
}

void CVertexDataDock::CloseDock()
{
    if (m_nPickState != -1)
        emit SignalMouseClickReceiver(nullptr);
    CItemDataDock::CloseDock();
    ClearForm();
}

void CVertexDataDock::on_m_pCloseB_clicked()
{
    CloseDock();
}

void CVertexDataDock::SlotRefreshRelativeLists() {}

void CVertexDataDock::RefreshAll()
{
    ISimulation* pSimulation = FindSimulation();
    CVertex* pVertex = ShownVertex();
    if (!pSimulation || !pVertex) {
        ClearForm();
        // Disables the dock's content but not the dock itself, whose frame stays usable.
        widget()->setEnabled(false);
        return;
    }
    {
        CRefreshGuard qGuard(this);
        // In an analysis the values can be read but not edited.
        widget()->setEnabled(!IsAnalysis());
        m_pUi->m_pNameE->setText(pVertex->GetText(0));
        m_pUi->m_pPositionE->setText(pVertex->GetPositionName());
        const DVector3D dPoint = pVertex->GetDVector3D(VertexDockXYZKey, DVector3D(0, 0, 0));
        const std::array<CLineEdit*, 3> aEdits = {m_pUi->m_pXE, m_pUi->m_pYE, m_pUi->m_pZE};
        for (int i = 0; i < 3; ++i) {
            // The field shows six significant digits, so a stored 1234.5678 appears as 1234.57.
            // Clearing the modified flag keeps that rounded text from replacing the full value
            // when focus merely passes through.
            aEdits[i]->setText(QString::number(dPoint[i], 'g', 6));
            aEdits[i]->setModified(false);
        }
        setWindowTitle(QString("Vertex: %1").arg(pVertex->GetDisplayText()));
    }
    update();
}

// ---------------------------------------------------------------------------
// Editing

void CVertexDataDock::ApplyText(int nColumn, const QString& sText)
{
    CVertex* pVertex = ShownVertex();
    // An empty name is refused, while an empty position name is a valid entry. The refreshing flag
    // keeps text set by the dock from being stored as a user's edit.
    if (m_bRefreshing || !pVertex || (nColumn == 0 && sText.isEmpty()))
        return;
    const QString sOld = nColumn == 0 ? pVertex->GetText(0) : pVertex->GetPositionName();
    if (sText == sOld)
        return;
    ISimulation* pSimulation = FindSimulation();
    pSimulation->startAction();
    if (nColumn == 0)
        pVertex->SetText(0, sText);
    else
        pVertex->SetPositionName(sText);
    pSimulation->endAction(false);
    pVertex->RefreshSelectables(-1);
    // Other docks may show the same name, so they are refreshed once the action has ended.
    CWidgetManager::Instance()->RefreshDockWidgets();
    setWindowTitle(QString("Vertex: %1").arg(pVertex->GetDisplayText()));
}

void CVertexDataDock::on_m_pNameE_editingFinished()
{
    ApplyText(0, m_pUi->m_pNameE->text());
}

void CVertexDataDock::on_m_pPositionE_editingFinished()
{
    ApplyText(1, m_pUi->m_pPositionE->text());
}

void CVertexDataDock::ApplyCoordinates()
{
    CVertex* pVertex = ShownVertex();
    if (!pVertex)
        return;
    const DVector3D dOld = pVertex->GetDVector3D(VertexDockXYZKey, DVector3D(0, 0, 0));
    DVector3D dPoint = dOld;
    const std::array<CLineEdit*, 3> aEdits = {m_pUi->m_pXE, m_pUi->m_pYE, m_pUi->m_pZE};
    for (int i = 0; i < 3; ++i) {
        // Focus passing through a field leaves the stored value as it is.
        if (!aEdits[i]->isModified())
            continue;
        const QString sText = aEdits[i]->text().trimmed();
        double dValue = 0.0;
        // An emptied field means 0. Text that is no finite number leaves the coordinate alone and
        // keeps the field's modified flag, so the next call looks at it again.
        if (sText.isEmpty())
            dPoint[i] = 0.0;
        else if (ParseFiniteNumber(sText, dValue))
            dPoint[i] = dValue;
        else
            continue;
        aEdits[i]->setModified(false);
    }
    if (dPoint == dOld)
        return;
    ISimulation* pSimulation = FindSimulation();
    pSimulation->startAction();
    pVertex->SetDVector3D(VertexDockXYZKey, dPoint, DVector3D(0, 0, 0));
    // Has to follow SetDVector3D, because it reads the point back from the key.
    pVertex->UpdateSelectablePositions();
    pSimulation->endAction(false);
}

void CVertexDataDock::on_m_pXE_editingFinished()
{
    ApplyCoordinates();
}

void CVertexDataDock::on_m_pYE_editingFinished()
{
    ApplyCoordinates();
}

void CVertexDataDock::on_m_pZE_editingFinished()
{
    ApplyCoordinates();
}

// ---------------------------------------------------------------------------
// Picking

void CVertexDataDock::on_m_pPickB_clicked()
{
    // Set before the signal goes out, because ReceiveMouseClick turns down points in any other
    // state.
    m_nPickState = 0;
    emit SignalMouseClickReceiver(this);
}

void CVertexDataDock::ReceiveMouseClick(const DVector3D& dPoint)
{
    // A point for a vertex that has gone, or outside picking, ends the picks.
    if (m_nPickState != 0 || !ShownVertex()) {
        emit SignalMouseClickReceiver(nullptr);
        return;
    }
    const std::array<CLineEdit*, 3> aEdits = {m_pUi->m_pXE, m_pUi->m_pYE, m_pUi->m_pZE};
    {
        CRefreshGuard qGuard(this);
        for (int i = 0; i < 3; ++i) {
            aEdits[i]->setText(QString::number(dPoint[i], 'g', 6));
            // Comes after setText, which clears the flag in Qt; without it ApplyCoordinates would
            // skip all three fields. The point passes through the field text, so a picked
            // 12.3456789 is stored as 12.3457.
            aEdits[i]->setModified(true);
        }
    }
    ApplyCoordinates();
}

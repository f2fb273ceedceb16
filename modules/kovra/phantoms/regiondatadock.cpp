/*
 * Puts the two box corners of a region phantom into six number fields on a page inside the generic
 * phantom dock. The base class drives it through the overridden hooks, which fill, clear and
 * enable the fields and read or write a corner as point 0 (start) or 1 (end). Typed and picked
 * values share one path: ReceiveMouseClick only writes text into the fields, and ApplyBox then
 * decides what has changed and stores both corners together.
 */
#include "modules/kovra/phantoms/regiondatadock.h"

#include "docks/lineedit.h"
#include "modules/kovra/phantoms/phantom.h"
#include "simulation/simulation.h"

#include "ui_regiondatadock.h"

namespace {

// 'g' with 6 significant digits; empty for a coordinate that is not set.
QString RegionFieldText(double dValue)
{
    return dValue == CPhantom::NotSet ? QString() : QString::number(dValue, 'g', 6);
}

} // namespace

CRegionDataDock::CRegionDataDock(QWidget* pParent)
    : CPhantomDataDock(CPhantom::Region, pParent)
    , m_pGeometryUi(new Ui::CRegionDataDock)
{
    setObjectName("CRegionDataDock");
    auto* pPage = new QWidget;
    m_pGeometryUi->setupUi(pPage);
    // One handler serves all six fields, since ApplyBox tests each field for a change itself and
    // need not know which one fired.
    for (CLineEdit* pEdit : BoxEdits())
        connect(pEdit, &QLineEdit::editingFinished, this, &CRegionDataDock::ApplyBox);
    // setupUi connects on_..._clicked slots by name only to slots of the widget it is given, here
    // the plain page and not the dock, so the two buttons need explicit connections.
    connect(m_pGeometryUi->m_pStartB, &QPushButton::clicked, this, &CRegionDataDock::on_m_pStartB_clicked);
    connect(m_pGeometryUi->m_pEndB, &QPushButton::clicked, this, &CRegionDataDock::on_m_pEndB_clicked);
    InsertGeometryPage(pPage);
}

CRegionDataDock::~CRegionDataDock()
{
    delete m_pGeometryUi;
}

QVector<CLineEdit*> CRegionDataDock::BoxEdits() const
{
    const Ui::CRegionDataDock* u = m_pGeometryUi;
    // The order is a contract: start X, Y, Z at 0 to 2, end X, Y, Z at 3 to 5. RefreshGeometry,
    // ApplyBox and ReceiveMouseClick all index by it.
    return {u->m_pXminE, u->m_pYminE, u->m_pZminE, u->m_pXmaxE, u->m_pYmaxE, u->m_pZmaxE};
}

void CRegionDataDock::RefreshGeometry(CPhantom* pPhantom)
{
    auto* pRegion = static_cast<CRegionPhantom*>(pPhantom);
    const DVector3D dStart = pRegion->GetStart();
    const DVector3D dEnd = pRegion->GetEnd();
    const QVector<CLineEdit*> qBox = BoxEdits();
    for (int i = 0; i < 3; ++i) {
        ShowFieldText(qBox[i], RegionFieldText(dStart[i]));
        ShowFieldText(qBox[i + 3], RegionFieldText(dEnd[i]));
    }
}

void CRegionDataDock::ClearGeometry()
{
    for (CLineEdit* p : BoxEdits())
        ShowFieldText(p, QString());
}

void CRegionDataDock::SetGeometryEnabled(bool bEnabled)
{
    const Ui::CRegionDataDock* u = m_pGeometryUi;
    for (QWidget* p : std::initializer_list<QWidget*>{u->m_pXT, u->m_pYT, u->m_pZT, u->m_pStartT, u->m_pEndT})
        p->setEnabled(bEnabled);
    for (CLineEdit* p : BoxEdits())
        p->setEnabled(bEnabled);
}

DVector3D CRegionDataDock::GetPhantomPoint(CPhantom* pPhantom, qint64 nPoint) const
{
    auto* pRegion = static_cast<CRegionPhantom*>(pPhantom);
    // Any number other than 1 means the start corner; SetPhantomPoint makes the same choice, so
    // reads and writes agree.
    return nPoint == 1 ? pRegion->GetEnd() : pRegion->GetStart();
}

void CRegionDataDock::SetPhantomPoint(CPhantom* pPhantom, qint64 nPoint, const DVector3D& dPoint)
{
    auto* pRegion = static_cast<CRegionPhantom*>(pPhantom);
    if (nPoint == 1)
        pRegion->SetEnd(dPoint);
    else
        pRegion->SetStart(dPoint);
}

void CRegionDataDock::ApplyBox()
{
    if (m_bRefreshing)
        return;
    EndPick();
    auto* pRegion = static_cast<CRegionPhantom*>(ShownPhantom());
    if (!pRegion)
        return;
    DVector3D dStart = pRegion->GetStart();
    DVector3D dEnd = pRegion->GetEnd();
    const QVector<CLineEdit*> qBox = BoxEdits();
    bool bChanged = false;
    for (int i = 0; i < 6; ++i) {
        CLineEdit* pEdit = qBox[i];
        // A field the user left as the dock filled it keeps the stored value
        // at full precision.
        if (!IsFieldChanged(pEdit))
            continue;
        // Binds to the component behind field i: i = 4 is the Y of the end corner, dEnd[1].
        double& dComponent = i < 3 ? dStart[i] : dEnd[i - 3];
        if (pEdit->text().trimmed().isEmpty())
            dComponent = CPhantom::NotSet;
        else if (pEdit->IsValueValid())
            dComponent = pEdit->GetValue();
        else
            continue;
        // Showing the field its own text makes that text the new reference, so leaving the field
        // again stores nothing.
        ShowFieldText(pEdit, pEdit->text());
        bChanged = true;
    }
    if (!bChanged)
        return;
    WritePhantom([&](CPhantom*) {
        pRegion->SetStart(dStart);
        pRegion->SetEnd(dEnd);
    });
    FindSimulation()->UpdateViews();
}

void CRegionDataDock::on_m_pStartB_clicked()
{
    StartPick(0);
}

void CRegionDataDock::on_m_pEndB_clicked()
{
    StartPick(1);
}

void CRegionDataDock::ReceiveMouseClick(const DVector3D& dPoint)
{
    const qint64 nCorner = GetPickMode();
    if (nCorner != 0 && nCorner != 1) {
        CPhantomDataDock::ReceiveMouseClick(dPoint);
        return;
    }
    const QVector<CLineEdit*> qBox = BoxEdits();
    const int nFirst = nCorner == 0 ? 0 : 3;
    {
        // The inner block ends the guard before ApplyBox runs; with m_bRefreshing still set,
        // ApplyBox would return without storing the point.
        CRefreshGuard qGuard(this);
        for (int i = 0; i < 3; ++i)
            qBox[nFirst + i]->setText(QString::number(dPoint[i], 'g', 6));
    }
    // The picked texts differ from what the dock showed, so ApplyBox stores
    // them; it also ends the pick.
    ApplyBox();
    EndPick();
}

/*
 * Edits the two end faces of the shown cylinder phantom on a geometry page placed inside the
 * common phantom dock. Centres are handed to the base class as point number 0 or 1, and the point
 * overrides here say which field and which phantom point that number means. Radii are handled
 * here: the spin boxes end in SetRadius, which writes the inner and outer radius of a face as one
 * pair and then shows the pair the phantom holds. A refresh runs the other way, from phantom to
 * widgets, and SetRadius does nothing while m_bRefreshing is set.
 */
#include "docks/cylinderdatadock.h"

#include "docks/lineedit.h"
#include "modules/kovra/phantoms/phantom.h"
#include "simulation/simulation.h"

#include "ui_cylinderdatadock.h"

#include <QDoubleSpinBox>

#include <limits>

CCylinderDataDock::CCylinderDataDock(QWidget* pParent)
    : CPhantomDataDock(CPhantom::Cylinder, pParent)
    , m_pGeometryUi(new Ui::CCylinderDataDock)
{
    setObjectName("CCylinderDataDock");
    auto* pPage = new QWidget;
    m_pGeometryUi->setupUi(pPage);
    Ui::CCylinderDataDock* u = m_pGeometryUi;
    connect(u->m_pCenter1E, &QLineEdit::editingFinished, this, &CCylinderDataDock::on_m_pCenter1E_editingFinished);
    connect(u->m_pCenter2E, &QLineEdit::editingFinished, this, &CCylinderDataDock::on_m_pCenter2E_editingFinished);
    connect(u->m_pCenter1B, &QPushButton::clicked, this, &CCylinderDataDock::on_m_pCenter1B_clicked);
    connect(u->m_pCenter2B, &QPushButton::clicked, this, &CCylinderDataDock::on_m_pCenter2B_clicked);
    // The slots take no argument, so Qt drops the number that valueChanged carries and both
    // signals can share one slot. SetRadius reads the value from the box instead.
    const std::pair<QDoubleSpinBox*, void (CCylinderDataDock::*)()> aRadii[] = {
        {u->m_pInner1E, &CCylinderDataDock::on_m_pInner1E_editingFinished},
        {u->m_pOuter1E, &CCylinderDataDock::on_m_pOuter1E_editingFinished},
        {u->m_pInner2E, &CCylinderDataDock::on_m_pInner2E_editingFinished},
        {u->m_pOuter2E, &CCylinderDataDock::on_m_pOuter2E_editingFinished}};
    for (const auto& q : aRadii) {
        // An arrow or wheel step applies at once; the second call finds the
        // value stored.
        connect(q.first, &QDoubleSpinBox::editingFinished, this, q.second);
        connect(q.first, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, q.second);
    }
    InsertGeometryPage(pPage);
}

CCylinderDataDock::~CCylinderDataDock()
{
    delete m_pGeometryUi;
}

void CCylinderDataDock::RefreshGeometry(CPhantom* pPhantom)
{
    // The cast is unchecked. It relies on the kind CPhantom::Cylinder given to the base
    // constructor, so a phantom of another class must not get here.
    auto* pCylinder = static_cast<CCylinderPhantom*>(pPhantom);
    ShowFieldText(m_pGeometryUi->m_pCenter1E, PointText(pCylinder->GetP0()));
    ShowRadii(true, pCylinder->GetR0());
    ShowFieldText(m_pGeometryUi->m_pCenter2E, PointText(pCylinder->GetP1()));
    ShowRadii(false, pCylinder->GetR1());
}

// A radius pair holds the inner radius in x and the outer in y, and each box is limited by the
// other's value. For the pair (2, 5) the inner box runs from 0 to 5 and the outer from 2 upwards.
void CCylinderDataDock::ShowRadii(bool bFirstFace, const QPointF& qRadii)
{
    CRefreshGuard qGuard(this);
    QDoubleSpinBox* pInner = bFirstFace ? m_pGeometryUi->m_pInner1E : m_pGeometryUi->m_pInner2E;
    QDoubleSpinBox* pOuter = bFirstFace ? m_pGeometryUi->m_pOuter1E : m_pGeometryUi->m_pOuter2E;
    ShowSpinValue(pInner, 0.0, qRadii.y(), qRadii.x());
    ShowSpinValue(pOuter, qRadii.x(), std::numeric_limits<double>::max(), qRadii.y());
}

void CCylinderDataDock::ClearGeometry()
{
    ShowFieldText(m_pGeometryUi->m_pCenter1E, QString());
    ShowFieldText(m_pGeometryUi->m_pCenter2E, QString());
    for (QDoubleSpinBox* p : {m_pGeometryUi->m_pInner1E, m_pGeometryUi->m_pOuter1E, m_pGeometryUi->m_pInner2E,
                              m_pGeometryUi->m_pOuter2E}) {
        p->setValue(0.0);
        // Marks the zero as shown by the dock, so that it does not count as a user's edit later.
        MarkSpinShown(p);
    }
}

void CCylinderDataDock::SetGeometryEnabled(bool bEnabled)
{
    const Ui::CCylinderDataDock* u = m_pGeometryUi;
    for (QWidget* p : std::initializer_list<QWidget*>{
             u->m_pFace1T, u->m_pCenter1T, u->m_pCenter1E, u->m_pCenter1B, u->m_pInner1T, u->m_pInner1E,
             u->m_pOuter1T, u->m_pOuter1E, u->m_pFace2T, u->m_pCenter2T, u->m_pCenter2E, u->m_pCenter2B,
             u->m_pInner2T, u->m_pInner2E, u->m_pOuter2T, u->m_pOuter2E})
        p->setEnabled(bEnabled);
}

QLineEdit* CCylinderDataDock::PointEdit(qint64 nPoint) const
{
    // Point 1 is the second face; any other number falls back to the first.
    return nPoint == 1 ? m_pGeometryUi->m_pCenter2E : m_pGeometryUi->m_pCenter1E;
}

DVector3D CCylinderDataDock::GetPhantomPoint(CPhantom* pPhantom, qint64 nPoint) const
{
    auto* pCylinder = static_cast<CCylinderPhantom*>(pPhantom);
    return nPoint == 1 ? pCylinder->GetP1() : pCylinder->GetP0();
}

void CCylinderDataDock::SetPhantomPoint(CPhantom* pPhantom, qint64 nPoint, const DVector3D& dPoint)
{
    auto* pCylinder = static_cast<CCylinderPhantom*>(pPhantom);
    if (nPoint == 1)
        pCylinder->SetP1(dPoint);
    else
        pCylinder->SetP0(dPoint);
}

void CCylinderDataDock::SetRadius(bool bFirstFace, bool bInner)
{
    auto* pCylinder = static_cast<CCylinderPhantom*>(ShownPhantom());
    QDoubleSpinBox* pSpin = bFirstFace ? (bInner ? m_pGeometryUi->m_pInner1E : m_pGeometryUi->m_pOuter1E)
                                       : (bInner ? m_pGeometryUi->m_pInner2E : m_pGeometryUi->m_pOuter2E);
    // Focus passing through a box never writes its rounded value.
    if (m_bRefreshing || !pCylinder || !IsSpinChanged(pSpin))
        return;
    const double dValue = pSpin->value();
    const QPointF qStored = bFirstFace ? pCylinder->GetR0() : pCylinder->GetR1();
    if ((bInner ? qStored.x() : qStored.y()) == dValue) {
        MarkSpinShown(pSpin);
        return;
    }
    // The phantom takes both radii of a face together, so the one not edited comes from the stored
    // pair, not from its rounded box. With (2, 5) stored and 3 typed as inner radius, (3, 5) is
    // written.
    const double dInner = bInner ? dValue : qStored.x();
    const double dOuter = bInner ? qStored.y() : dValue;
    // Stays false unless the phantom accepts the pair.
    bool bAccepted = false;
    WritePhantom([&](CPhantom*) {
        bAccepted = bFirstFace ? pCylinder->SetR0(true, dInner, dOuter) : pCylinder->SetR1(true, dInner, dOuter);
    });
    if (!bAccepted) {
        // The box keeps the refused value; the second call for it (value
        // changed, then editing finished) asks no second time.
        MarkSpinShown(pSpin);
        return;
    }
    // Both boxes are shown again because the new radius is also a limit of its neighbour: after
    // (3, 5) the outer box starts at 3 instead of 2.
    ShowRadii(bFirstFace, bFirstFace ? pCylinder->GetR0() : pCylinder->GetR1());
    FindSimulation()->UpdateViews();
}

void CCylinderDataDock::on_m_pCenter1E_editingFinished()
{
    ApplyPointText(0);
}

void CCylinderDataDock::on_m_pCenter2E_editingFinished()
{
    ApplyPointText(1);
}

void CCylinderDataDock::on_m_pCenter1B_clicked()
{
    StartPick(0);
}

void CCylinderDataDock::on_m_pCenter2B_clicked()
{
    StartPick(1);
}

void CCylinderDataDock::on_m_pInner1E_editingFinished()
{
    SetRadius(true, true);
}

void CCylinderDataDock::on_m_pOuter1E_editingFinished()
{
    SetRadius(true, false);
}

void CCylinderDataDock::on_m_pInner2E_editingFinished()
{
    SetRadius(false, true);
}

void CCylinderDataDock::on_m_pOuter2E_editingFinished()
{
    SetRadius(false, false);
}

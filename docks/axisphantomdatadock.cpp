/*
 * Adds a geometry page to the shared phantom dock for shapes given by two points and a value B,
 * with angle and span for the ellipse. RefreshGeometry() fills the fields from a phantom, and the
 * editing slots write back to whatever ShownPhantom() returns. Both points run through the same
 * code by index, 0 for A1 and 1 for A2: the slots pass it to ApplyPointText() or StartPick(), and
 * the three point methods turn it into a field or a value.
 */
#include "docks/axisphantomdatadock.h"

#include "docks/lineedit.h"
#include "modules/kovra/phantoms/phantom.h"
#include "simulation/simulation.h"

#include "ui_axisphantomdatadock.h"

#include <QDoubleSpinBox>
#include <QPixmap>

#include <limits>

CAxisPhantomDataDock::CAxisPhantomDataDock(int nShape, bool bAngleAndSpan, const QString& sPicture,
                                           QWidget* pParent)
    : CPhantomDataDock(nShape, pParent)
    , m_pGeometryUi(new Ui::CAxisPhantomDataDock)
    , m_bAngleAndSpan(bAngleAndSpan)
{
    auto* pPage = new QWidget;
    Ui::CAxisPhantomDataDock* u = m_pGeometryUi;
    u->setupUi(pPage);
    // Hidden, not removed, so ClearGeometry() and SetGeometryEnabled() can treat both variants
    // alike.
    for (QWidget* p : {static_cast<QWidget*>(u->m_pAngleT), static_cast<QWidget*>(u->m_pAngleE),
                       static_cast<QWidget*>(u->m_pSpanT), static_cast<QWidget*>(u->m_pSpanE)})
        p->setVisible(bAngleAndSpan);
    const QPixmap qPicture(sPicture);
    u->m_pPic->setFixedSize(200, bAngleAndSpan ? 90 : 137);
    u->m_pPic->setPixmap(qPicture);
    // Connected by hand, because setupUi() ran on pPage and its connection by name looks for slots
    // there, not in this dock.
    connect(u->m_pA1E, &QLineEdit::editingFinished, this, &CAxisPhantomDataDock::on_m_pA1E_editingFinished);
    connect(u->m_pA2E, &QLineEdit::editingFinished, this, &CAxisPhantomDataDock::on_m_pA2E_editingFinished);
    connect(u->m_pA1B, &QPushButton::clicked, this, &CAxisPhantomDataDock::on_m_pA1B_clicked);
    connect(u->m_pA2B, &QPushButton::clicked, this, &CAxisPhantomDataDock::on_m_pA2B_clicked);
    const std::pair<QDoubleSpinBox*, void (CAxisPhantomDataDock::*)()> aSpins[] = {
        {u->m_pBE, &CAxisPhantomDataDock::on_m_pBE_editingFinished},
        {u->m_pAngleE, &CAxisPhantomDataDock::on_m_pAngleE_editingFinished},
        {u->m_pSpanE, &CAxisPhantomDataDock::on_m_pSpanE_editingFinished}};
    for (const auto& q : aSpins) {
        // An arrow or wheel step applies at once; the second call finds the
        // value stored.
        connect(q.first, &QDoubleSpinBox::editingFinished, this, q.second);
        // QOverload picks the double version where valueChanged is overloaded. The slots take no
        // argument, so Qt drops the value and they read the spin box themselves.
        connect(q.first, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, q.second);
    }
    InsertGeometryPage(pPage);
}

CAxisPhantomDataDock::~CAxisPhantomDataDock()
{
    delete m_pGeometryUi;
}

CEllipseDataDock::CEllipseDataDock(QWidget* pParent)
    : CAxisPhantomDataDock(CPhantom::Ellipse, true, ":/Icons/ellipse_geo.png", pParent)
{
    setObjectName("CEllipseDataDock");
    // Items are dropped onto the ellipse's tables; no drag starts there.
    SetTableDragEnabled(false);
}

CEllipsoidDataDock::CEllipsoidDataDock(QWidget* pParent)
    : CAxisPhantomDataDock(CPhantom::Ellipsoid, false, ":/Icons/ellipsoid_geo.png", pParent)
{
    setObjectName("CEllipsoidDataDock");
}

// pPhantom must be a non-null CAxisPhantom, as the static_cast checks nothing. The dynamic_cast
// further down is null for other shapes, which skips angle and span.
void CAxisPhantomDataDock::RefreshGeometry(CPhantom* pPhantom)
{
    auto* pAxis = static_cast<CAxisPhantom*>(pPhantom);
    Ui::CAxisPhantomDataDock* u = m_pGeometryUi;
    ShowFieldText(u->m_pA1E, PointText(pAxis->GetA1()));
    ShowFieldText(u->m_pA2E, PointText(pAxis->GetA2()));
    const double dMax = std::numeric_limits<double>::max();
    // The smallest value offered is about 2.2e-16, which keeps B above zero.
    ShowSpinValue(u->m_pBE, std::numeric_limits<double>::epsilon(), dMax, pAxis->GetB());
    if (auto* pEllipse = dynamic_cast<CEllipsePhantom*>(pPhantom)) {
        ShowSpinValue(u->m_pAngleE, -360.0, 360.0, pEllipse->GetAngleDeg(), false);
        u->m_pAngleE->setSingleStep(1.0);
        ShowSpinValue(u->m_pSpanE, -dMax, dMax, pEllipse->GetSpan());
    }
}

void CAxisPhantomDataDock::ClearGeometry()
{
    Ui::CAxisPhantomDataDock* u = m_pGeometryUi;
    ShowFieldText(u->m_pA1E, QString());
    ShowFieldText(u->m_pA2E, QString());
    const std::pair<QDoubleSpinBox*, double> aValues[] = {{u->m_pBE, 1.0}, {u->m_pAngleE, 0.0}, {u->m_pSpanE, 1.0}};
    for (const auto& q : aValues) {
        // A changed value fires valueChanged and with it the slots below; they write nothing as
        // long as ShownPhantom() is null.
        q.first->setValue(q.second);
        MarkSpinShown(q.first);
    }
}

void CAxisPhantomDataDock::SetGeometryEnabled(bool bEnabled)
{
    const Ui::CAxisPhantomDataDock* u = m_pGeometryUi;
    for (QWidget* p : std::initializer_list<QWidget*>{u->m_pA1T, u->m_pA1E, u->m_pA1B, u->m_pA2T, u->m_pA2E, u->m_pA2B,
                                                      u->m_pBT, u->m_pBE, u->m_pAngleT, u->m_pAngleE, u->m_pSpanT,
                                                      u->m_pSpanE})
        p->setEnabled(bEnabled);
}

QLineEdit* CAxisPhantomDataDock::PointEdit(qint64 nPoint) const
{
    // An index other than 1 means the first point, here and in the two methods that follow; the
    // three must agree, or a text would land in the wrong point.
    return nPoint == 1 ? m_pGeometryUi->m_pA2E : m_pGeometryUi->m_pA1E;
}

DVector3D CAxisPhantomDataDock::GetPhantomPoint(CPhantom* pPhantom, qint64 nPoint) const
{
    auto* pAxis = static_cast<CAxisPhantom*>(pPhantom);
    return nPoint == 1 ? pAxis->GetA2() : pAxis->GetA1();
}

void CAxisPhantomDataDock::SetPhantomPoint(CPhantom* pPhantom, qint64 nPoint, const DVector3D& dPoint)
{
    auto* pAxis = static_cast<CAxisPhantom*>(pPhantom);
    if (nPoint == 1)
        pAxis->SetA2(dPoint);
    else
        pAxis->SetA1(dPoint);
}

void CAxisPhantomDataDock::on_m_pBE_editingFinished()
{
    auto* pAxis = static_cast<CAxisPhantom*>(ShownPhantom());
    // The null test matters because the spin box can signal while no phantom is shown.
    if (pAxis)
        ApplySpinValue(m_pGeometryUi->m_pBE, pAxis->GetB(), [pAxis](double d) { pAxis->SetB(d); }, TenthOfPositive);
}

void CAxisPhantomDataDock::on_m_pAngleE_editingFinished()
{
    // The cast gives null both for no phantom and for one that is not an ellipse, so a signal from
    // the hidden field changes nothing.
    auto* pEllipse = dynamic_cast<CEllipsePhantom*>(ShownPhantom());
    if (pEllipse && m_bAngleAndSpan)
        ApplySpinValue(m_pGeometryUi->m_pAngleE, pEllipse->GetAngleDeg(),
                       [pEllipse](double d) { pEllipse->SetAngleDeg(d); }, KeepStep);
}

void CAxisPhantomDataDock::on_m_pSpanE_editingFinished()
{
    auto* pEllipse = dynamic_cast<CEllipsePhantom*>(ShownPhantom());
    if (pEllipse && m_bAngleAndSpan)
        ApplySpinValue(m_pGeometryUi->m_pSpanE, pEllipse->GetSpan(), [pEllipse](double d) { pEllipse->SetSpan(d); },
                       TenthOfPositive);
}

void CAxisPhantomDataDock::on_m_pA1E_editingFinished()
{
    ApplyPointText(0);
}

void CAxisPhantomDataDock::on_m_pA2E_editingFinished()
{
    ApplyPointText(1);
}

void CAxisPhantomDataDock::on_m_pA1B_clicked()
{
    StartPick(0);
}

void CAxisPhantomDataDock::on_m_pA2B_clicked()
{
    StartPick(1);
}

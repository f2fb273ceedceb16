#include "docks/rotatedatadock.h"

#include "core/numbertext.h"
#include "core/preferences.h"
#include "mainwindow/dockvaluestore.h"
#include "ui_rotatedatadock.h"

#include <QDataStream>

#include <cmath>

namespace {
const qint64 RotateStoreId = 1;
const int RotateTextDigits = 20;
} // namespace

CRotateDataDock::CRotateDataDock(QWidget* pParent) : CTransformDataDock(pParent), m_pUi(new Ui::CRotateDataDock)
{
    m_pUi->setupUi(this);
    CPreferences::Instance().ApplyFontIncToWidget(this, false);
    m_dAngle = 0.0;
    m_dStartPoint = DVector3D(0.0, 0.0, 0.0);
    m_dEndPoint = DVector3D(1.0, 0.0, 0.0);
}

CRotateDataDock::~CRotateDataDock()
{
    delete m_pUi;
}

void CRotateDataDock::SetSelectables(const QVector<ISelectable*>& qSelectables)
{
    ShowPreview(false);
    SetSelectableList(qSelectables);
    Reset();
    RestoreInputs();
    emit SignalCloseExcept(this);
}

void CRotateDataDock::Reset()
{
    m_bRefreshing = true;
    m_dAngle = 0.0;
    m_pUi->m_pRotateAngleE->setText("0");
    m_pUi->m_pRotationAxisCB->setChecked(true);
    m_pUi->m_pRotationAxisE->setEnabled(true);
    m_pUi->m_pRotationAxisE->setCurrentIndex(0);
    m_dStartPoint = DVector3D(0.0, 0.0, 0.0);
    m_dEndPoint = DVector3D(1.0, 0.0, 0.0);
    WritePointTexts(true);
    WritePointTexts(false);
    m_nPickMode = -1;
    emit SignalMouseClickReceiver(nullptr);
    SetEndPointWidgetsEnabled(false);
    ShowPreview(false);
    m_bRefreshing = false;
}

void CRotateDataDock::SaveInputs()
{
    QByteArray qBytes;
    QDataStream s(&qBytes, QIODevice::WriteOnly);
    s << m_dAngle << m_pUi->m_pRotateAngleE->text() << m_pUi->m_pRotationAxisCB->isChecked()
      << m_pUi->m_pRotationAxisE->isEnabled() << qint32(m_pUi->m_pRotationAxisE->currentIndex());
    s << m_dStartPoint.x << m_dStartPoint.y << m_dStartPoint.z;
    s << m_pUi->m_pXStartE->text() << m_pUi->m_pYStartE->text() << m_pUi->m_pZStartE->text();
    s << m_dEndPoint.x << m_dEndPoint.y << m_dEndPoint.z;
    s << m_pUi->m_pXEndE->text() << m_pUi->m_pYEndE->text() << m_pUi->m_pZEndE->text();
    CDockValueStore::Instance()->SetValue(RotateStoreId, qBytes);
}

void CRotateDataDock::RestoreInputs()
{
    CDockValueStore* pStore = CDockValueStore::Instance();
    if (!pStore->HasValue(RotateStoreId))
        return;
    QDataStream s(pStore->GetValue(RotateStoreId));
    double dAngle = 0.0;
    QString sAngle;
    bool bAxisMode = true;
    bool bAxisEnabled = true;
    qint32 nIndex = 0;
    DVector3D dStart;
    DVector3D dEnd;
    QString sStart[3];
    QString sEnd[3];
    s >> dAngle >> sAngle >> bAxisMode >> bAxisEnabled >> nIndex;
    s >> dStart.x >> dStart.y >> dStart.z >> sStart[0] >> sStart[1] >> sStart[2];
    s >> dEnd.x >> dEnd.y >> dEnd.z >> sEnd[0] >> sEnd[1] >> sEnd[2];
    // The store is written by this dock alone; a short record is skipped.
    if (s.status() != QDataStream::Ok)
        return;
    m_bRefreshing = true;
    m_dAngle = dAngle;
    m_pUi->m_pRotateAngleE->setText(sAngle);
    // A selected radio button of an exclusive pair cannot be unselected by
    // setting it: a stored false leaves "Rotation Axis" as Reset left it.
    m_pUi->m_pRotationAxisCB->setChecked(bAxisMode);
    m_pUi->m_pRotationAxisE->setEnabled(bAxisEnabled);
    if (nIndex >= 0 && nIndex < m_pUi->m_pRotationAxisE->count())
        m_pUi->m_pRotationAxisE->setCurrentIndex(nIndex);
    m_dStartPoint = dStart;
    m_dEndPoint = dEnd;
    m_pUi->m_pXStartE->setText(sStart[0]);
    m_pUi->m_pYStartE->setText(sStart[1]);
    m_pUi->m_pZStartE->setText(sStart[2]);
    m_pUi->m_pXEndE->setText(sEnd[0]);
    m_pUi->m_pYEndE->setText(sEnd[1]);
    m_pUi->m_pZEndE->setText(sEnd[2]);
    ShowPreview(true);
    m_bRefreshing = false;
}

STransform CRotateDataDock::BuildTransform() const
{
    const double dTheta = M_PI * m_dAngle / 180.0;
    STransform sTransform;
    sTransform.m_dMatrix.Translate(-m_dStartPoint);
    sTransform.Refresh();
    sTransform.m_dMatrix.Rotate(m_dEndPoint - m_dStartPoint, dTheta);
    sTransform.Refresh();
    sTransform.m_dMatrix.Translate(m_dStartPoint);
    sTransform.Refresh();
    return sTransform;
}

bool CRotateDataDock::MakesRotation() const
{
    return m_dEndPoint - m_dStartPoint != DVector3D(0.0, 0.0, 0.0) && m_dAngle != 0.0;
}

void CRotateDataDock::ShowPreview(bool bShow)
{
    if (GetSelectables().isEmpty())
        return;
    if (bShow && !MakesRotation()) {
        ShowPreview(false);
        return;
    }
    ShowTransformPreview(BuildTransform(), bShow);
}

void CRotateDataDock::SetCoordinate(DVector3D& dPoint, int nAxis, const QString& sText)
{
    if (m_bRefreshing)
        return;
    double dValue = 0.0;
    if (!ParseFiniteNumber(sText, dValue))
        return;
    dPoint[nAxis] = dValue;
    ShowPreview(true);
}

void CRotateDataDock::WritePointTexts(bool bStart)
{
    const DVector3D& d = bStart ? m_dStartPoint : m_dEndPoint;
    CLineEdit* pEdits[3] = {bStart ? m_pUi->m_pXStartE : m_pUi->m_pXEndE, bStart ? m_pUi->m_pYStartE : m_pUi->m_pYEndE,
                            bStart ? m_pUi->m_pZStartE : m_pUi->m_pZEndE};
    for (int i = 0; i < 3; ++i)
        pEdits[i]->setText(NumberText(d[i], RotateTextDigits));
}

void CRotateDataDock::SetEndPointWidgetsEnabled(bool bEnabled)
{
    for (QWidget* p : {static_cast<QWidget*>(m_pUi->m_pEndPointB), static_cast<QWidget*>(m_pUi->m_pEndPointT),
                       static_cast<QWidget*>(m_pUi->m_pXEndT), static_cast<QWidget*>(m_pUi->m_pYEndT),
                       static_cast<QWidget*>(m_pUi->m_pZEndT), static_cast<QWidget*>(m_pUi->m_pXEndE),
                       static_cast<QWidget*>(m_pUi->m_pYEndE), static_cast<QWidget*>(m_pUi->m_pZEndE)})
        p->setEnabled(bEnabled);
}

void CRotateDataDock::EndPointFromDirection(int nIndex)
{
    if (nIndex < 0 || nIndex > 2)
        return;
    m_dEndPoint = m_dStartPoint;
    m_dEndPoint[nIndex] += 1.0;
}

void CRotateDataDock::on_m_pRotationAxisE_currentIndexChanged(int nIndex)
{
    if (m_bRefreshing)
        return;
    m_bRefreshing = true;
    EndPointFromDirection(nIndex);
    WritePointTexts(false);
    m_bRefreshing = false;
    ShowPreview(true);
}

void CRotateDataDock::on_m_pRotationAxisCB_clicked()
{
    if (m_bRefreshing)
        return;
    m_nPickMode = -1;
    emit SignalMouseClickReceiver(nullptr);
    m_pUi->m_pRotationAxisE->setEnabled(true);
    SetEndPointWidgetsEnabled(false);
    on_m_pRotationAxisE_currentIndexChanged(m_pUi->m_pRotationAxisE->currentIndex());
}

void CRotateDataDock::on_m_pPointRotationCB_clicked()
{
    if (m_bRefreshing)
        return;
    m_pUi->m_pRotationAxisE->setEnabled(false);
    SetEndPointWidgetsEnabled(true);
    on_m_pRotationAxisE_currentIndexChanged(m_pUi->m_pRotationAxisE->currentIndex());
}

void CRotateDataDock::on_m_pStartPointB_clicked()
{
    m_nPickMode = 0;
    emit SignalMouseClickReceiver(this);
}

void CRotateDataDock::on_m_pEndPointB_clicked()
{
    m_nPickMode = 1;
    emit SignalMouseClickReceiver(this);
}

void CRotateDataDock::ReceiveMouseClick(const DVector3D& dPoint)
{
    if (m_nPickMode != 0 && m_nPickMode != 1)
        return;
    m_bRefreshing = true;
    const bool bStart = m_nPickMode == 0;
    (bStart ? m_dStartPoint : m_dEndPoint) = dPoint;
    WritePointTexts(bStart);
    emit SignalMouseClickReceiver(nullptr);
    if (m_pUi->m_pRotationAxisCB->isChecked() && bStart) {
        EndPointFromDirection(m_pUi->m_pRotationAxisE->currentIndex());
        WritePointTexts(false);
    }
    m_nPickMode = -1;
    ShowPreview(true);
    m_bRefreshing = false;
}

void CRotateDataDock::on_m_pApplyB_clicked()
{
    ShowPreview(false);
    if (MakesRotation())
        ApplyTransformToItems(BuildTransform());
    emit SignalMouseClickReceiver(nullptr);
    m_nPickMode = -1;
    SaveInputs();
    CloseDock();
}

void CRotateDataDock::on_m_pRotateAngleE_textChanged(const QString& sText)
{
    if (m_bRefreshing)
        return;
    double dValue = 0.0;
    if (!ParseFiniteNumber(sText, dValue))
        return;
    m_dAngle = dValue;
    ShowPreview(true);
}

void CRotateDataDock::on_m_pXStartE_textChanged(const QString& sText) { SetCoordinate(m_dStartPoint, 0, sText); }
void CRotateDataDock::on_m_pYStartE_textChanged(const QString& sText) { SetCoordinate(m_dStartPoint, 1, sText); }
void CRotateDataDock::on_m_pZStartE_textChanged(const QString& sText) { SetCoordinate(m_dStartPoint, 2, sText); }
void CRotateDataDock::on_m_pXEndE_textChanged(const QString& sText) { SetCoordinate(m_dEndPoint, 0, sText); }
void CRotateDataDock::on_m_pYEndE_textChanged(const QString& sText) { SetCoordinate(m_dEndPoint, 1, sText); }
void CRotateDataDock::on_m_pZEndE_textChanged(const QString& sText) { SetCoordinate(m_dEndPoint, 2, sText); }

/*
 * Turns the factor and anchor fields into one uniform scaling. SetSelectables opens the dock: it
 * ends the old preview, clears the fields and then restores the stored inputs. An accepted edit or
 * pick updates a member and calls ShowPreview, which builds the transform from the members and not
 * from the texts. Applying hands the same transform to the base class, saves the inputs and
 * closes.
 */
#include "docks/scaledatadock.h"

#include "core/numbertext.h"
#include "core/preferences.h"
#include "mainwindow/dockvaluestore.h"
#include "ui_scaledatadock.h"

#include <QDataStream>
#include <QRegularExpression>
#include <QStringList>

namespace {
const qint64 ScaleStoreId = 3;
const int ScaleAnchorDigits = 8;
} // namespace

CScaleDataDock::CScaleDataDock(QWidget* pParent) : CTransformDataDock(pParent), m_pUi(new Ui::CScaleDataDock)
{
    m_pUi->setupUi(this);
    CPreferences::Instance().ApplyFontIncToWidget(this, false);
}

CScaleDataDock::~CScaleDataDock()
{
    delete m_pUi;
}

void CScaleDataDock::SetSelectables(const QVector<ISelectable*>& qSelectables)
{
    // The preview works on the current list, so it has to end before the list is replaced;
    // otherwise the old selectables would keep their scaled copies.
    ShowPreview(false);
    SetSelectableList(qSelectables);
    Reset();
    RestoreInputs();
    emit SignalCloseExcept(this);
}

void CScaleDataDock::Reset()
{
    m_bRefreshing = true;
    m_dScaleFactor = 1.0;
    m_pUi->m_pScaleFactorE->clear();
    m_pUi->m_pAnchorPointE->clear();
    m_nPickMode = -1;
    emit SignalMouseClickReceiver(nullptr);
    ShowPreview(false);
    m_bRefreshing = false;
}

void CScaleDataDock::SaveInputs()
{
    QByteArray qBytes;
    QDataStream s(&qBytes, QIODevice::WriteOnly);
    // The factor is stored beside its text because the two can differ: a rejected entry such as -2
    // stays in the field while the factor keeps its last accepted value. RestoreInputs reads the
    // three values in this same order.
    s << m_dScaleFactor << m_pUi->m_pScaleFactorE->text() << m_pUi->m_pAnchorPointE->text();
    CDockValueStore::Instance()->SetValue(ScaleStoreId, qBytes);
}

void CScaleDataDock::RestoreInputs()
{
    CDockValueStore* pStore = CDockValueStore::Instance();
    if (!pStore->HasValue(ScaleStoreId))
        return;
    QDataStream s(pStore->GetValue(ScaleStoreId));
    double dFactor = 1.0;
    QString sFactor;
    QString sAnchor;
    s >> dFactor >> sFactor >> sAnchor;
    // The values stay in locals until the stream has proved complete, so damaged data leaves what
    // Reset set up.
    if (s.status() != QDataStream::Ok)
        return;
    m_bRefreshing = true;
    m_dScaleFactor = dFactor;
    m_pUi->m_pScaleFactorE->setText(sFactor);
    m_pUi->m_pAnchorPointE->setText(sAnchor);
    m_bRefreshing = false;
    ShowPreview(true);
}

STransform CScaleDataDock::BuildTransform() const
{
    STransform sTransform;
    sTransform.Scale(m_dAnchorPoint, m_dScaleFactor);
    return sTransform;
}

void CScaleDataDock::ShowPreview(bool bShow)
{
    if (GetSelectables().isEmpty())
        return;
    // A factor of 1 changes nothing, so the copies are switched off instead. The inner call passes
    // false and skips this branch, so it recurses once at most.
    if (bShow && m_dScaleFactor == 1.0) {
        ShowPreview(false);
        return;
    }
    ShowTransformPreview(BuildTransform(), bShow);
}

void CScaleDataDock::on_m_pScaleFactorE_editingFinished()
{
    if (m_bRefreshing)
        return;
    const QString sText = m_pUi->m_pScaleFactorE->text();
    double dValue = 1.0;
    // Blank text means factor 1. Zero, negative or unparsable text returns here, and the previous
    // factor and preview stay.
    if (!sText.trimmed().isEmpty() && (!ParseFiniteNumber(sText, dValue) || !(dValue > 0.0)))
        return;
    m_dScaleFactor = dValue;
    ShowPreview(true);
}

void CScaleDataDock::on_m_pAnchorPointE_editingFinished()
{
    if (m_bRefreshing)
        return;
    const QStringList qParts =
        m_pUi->m_pAnchorPointE->text().simplified().split(' ', Qt::KeepEmptyParts);
    if (qParts.size() > 3)
        return;
    // Parsing into a local point keeps the old anchor whole when a later part fails, as in "1 2
    // x".
    DVector3D dPoint;
    for (int i = 0; i < qParts.size(); ++i)
        if (!ParseFiniteNumber(qParts[i], dPoint[i]))
            return;
    emit SignalMouseClickReceiver(nullptr);
    m_nPickMode = -1;
    m_dAnchorPoint = dPoint;
    ShowPreview(true);
}

void CScaleDataDock::on_m_pAnchorPointB_clicked()
{
    m_nPickMode = 0;
    emit SignalMouseClickReceiver(this);
}

void CScaleDataDock::ReceiveMouseClick(const DVector3D& dPoint)
{
    // A click counts only while the anchor pick is armed; the pick is disarmed below, so one click
    // sets one anchor.
    if (m_nPickMode != 0)
        return;
    m_bRefreshing = true;
    m_dAnchorPoint = dPoint;
    m_pUi->m_pAnchorPointE->setText(QString("%1 %2 %3")
                                        .arg(NumberText(dPoint.x, ScaleAnchorDigits),
                                             NumberText(dPoint.y, ScaleAnchorDigits),
                                             NumberText(dPoint.z, ScaleAnchorDigits)));
    emit SignalMouseClickReceiver(nullptr);
    m_nPickMode = -1;
    ShowPreview(true);
    m_bRefreshing = false;
}

void CScaleDataDock::on_m_pApplyB_clicked()
{
    ShowPreview(false);
    if (m_dScaleFactor != 1.0)
        ApplyTransformToItems(BuildTransform());
    emit SignalMouseClickReceiver(nullptr);
    m_nPickMode = -1;
    SaveInputs();
    CloseDock();
}


/*
 * Moves the selected items by the vector from a start point to an end point. Both points come from
 * two mouse clicks, from a typed offset measured from the origin, or from values kept in the dock
 * value store. These paths all end in the same two members, from which the transform is built for
 * the preview and for Apply. A pick counter decides which point a click fills, and the dock asks
 * for clicks by signalling itself as receiver and gives them up by signalling null.
 */
#include "postprocessing/translatedatadock.h"

#include "core/numbertext.h"
#include "core/preferences.h"
#include "mainwindow/dockvaluestore.h"
#include "ui_translatedatadock.h"

#include <QDataStream>
#include <QStringList>

namespace {
// Saving and restoring must share this key, or applied values are not found again.
const qint64 TranslateStoreId = 0;
// Affects the shown text only; the transform uses the unrounded members.
const int TranslateDigits = 8;
} // namespace

CTranslateDataDock::CTranslateDataDock(QWidget* pParent)
    : CTransformDataDock(pParent), m_pUi(new Ui::CTranslateDataDock)
{
    // Also connects the on_... slots by widget name, so renaming a slot or its widget breaks the
    // link without a compile error.
    m_pUi->setupUi(this);
    m_dStartPoint = DVector3D(0.0, 0.0, 0.0);
    m_dEndPoint = DVector3D(0.0, 0.0, 0.0);
    CPreferences::Instance().ApplyFontIncToWidget(this, false);
}

CTranslateDataDock::~CTranslateDataDock()
{
    delete m_pUi;
}

void CTranslateDataDock::SetSelectables(const QVector<ISelectable*>& qSelectables)
{
    // Must come before the list is replaced, because the preview call works on the current
    // selection.
    ShowPreview(false);
    SetSelectableList(qSelectables);
    ResetInputs();
    emit SignalCloseExcept(this);
}

STransform CTranslateDataDock::BuildTransform() const
{
    STransform sTransform;
    // A start of (1, 2, 3) and an end of (4, 6, 3) give a move by (3, 4, 0); equal points give no
    // move.
    sTransform.m_dMatrix.Translate(m_dEndPoint - m_dStartPoint);
    sTransform.Refresh();
    return sTransform;
}

void CTranslateDataDock::ShowPreview(bool bShow)
{
    if (GetSelectables().isEmpty())
        return;
    ShowTransformPreview(BuildTransform(), bShow);
}

void CTranslateDataDock::WritePointLabels()
{
    QLabel* pStart[3] = {m_pUi->m_pStartPointXE, m_pUi->m_pStartPointYE, m_pUi->m_pStartPointZE};
    QLabel* pEnd[3] = {m_pUi->m_pEndPointXE, m_pUi->m_pEndPointYE, m_pUi->m_pEndPointZE};
    for (int i = 0; i < 3; ++i) {
        pStart[i]->setText(NumberText(m_dStartPoint[i], TranslateDigits));
        pEnd[i]->setText(NumberText(m_dEndPoint[i], TranslateDigits));
    }
}

void CTranslateDataDock::WriteDistance()
{
    m_pUi->m_pDistanceE->setText(NumberText((m_dEndPoint - m_dStartPoint).Length(), TranslateDigits));
}

void CTranslateDataDock::ReceiveMouseClick(const DVector3D& dPoint)
{
    // The count runs 0 (start next), 1 (end next), 2 (complete); clicks after that are ignored
    // until a reset.
    if (m_nPickCount > 1)
        return;
    const bool bStart = m_nPickCount == 0;
    (bStart ? m_dStartPoint : m_dEndPoint) = dPoint;
    QLabel* pLabels[3] = {bStart ? m_pUi->m_pStartPointXE : m_pUi->m_pEndPointXE,
                          bStart ? m_pUi->m_pStartPointYE : m_pUi->m_pEndPointYE,
                          bStart ? m_pUi->m_pStartPointZE : m_pUi->m_pEndPointZE};
    for (int i = 0; i < 3; ++i)
        pLabels[i]->setText(NumberText(dPoint[i], TranslateDigits));
    if (++m_nPickCount < 2)
        return;
    emit SignalMouseClickReceiver(nullptr);
    WriteDistance();
    ShowPreview(true);
    const DVector3D dOffset = m_dEndPoint - m_dStartPoint;
    m_bUpdatingWidgets = true;
    // Pressing Return on this text later replaces the picked pair with the origin and the offset
    // as written here.
    m_pUi->m_pOffsetE->setText(QString("%1 %2 %3")
                                   .arg(NumberText(dOffset.x, TranslateDigits), NumberText(dOffset.y, TranslateDigits),
                                        NumberText(dOffset.z, TranslateDigits)));
    m_bUpdatingWidgets = false;
}

void CTranslateDataDock::on_m_pOffsetE_returnPressed()
{
    if (m_bUpdatingWidgets)
        return;
    // Single blanks separate the numbers: two blanks in a row leave an empty
    // part, which is refused.
    const QStringList qParts = m_pUi->m_pOffsetE->text().trimmed().split(' ', Qt::KeepEmptyParts);
    if (qParts.size() > 3)
        return;
    DVector3D dOffset;
    // Parsing into a local keeps points, count and preview unchanged when a part is refused.
    for (int i = 0; i < qParts.size(); ++i)
        if (!ParseFiniteNumber(qParts[i], dOffset[i]))
            return;
    // With the start at the origin the end equals the offset: "3 4 0" shows a distance of 5.
    m_dStartPoint = DVector3D(0.0, 0.0, 0.0);
    m_nPickCount = 2;
    m_dEndPoint = dOffset;
    emit SignalMouseClickReceiver(nullptr);
    WriteDistance();
    WritePointLabels();
    ShowPreview(true);
}

void CTranslateDataDock::ResetInputs()
{
    m_bUpdatingWidgets = true;
    m_dStartPoint = DVector3D(0.0, 0.0, 0.0);
    m_dEndPoint = DVector3D(0.0, 0.0, 0.0);
    for (QLabel* p : {m_pUi->m_pStartPointXE, m_pUi->m_pStartPointYE, m_pUi->m_pStartPointZE, m_pUi->m_pEndPointXE,
                      m_pUi->m_pEndPointYE, m_pUi->m_pEndPointZE})
        p->clear();
    m_pUi->m_pDistanceE->setText(tr("Not Set"));
    m_pUi->m_pOffsetE->clear();
    m_nPickCount = 0;
    emit SignalMouseClickReceiver(this);
    ShowPreview(false);
    m_bUpdatingWidgets = false;
    // Runs last so that stored inputs replace the cleared ones.
    RestoreInputs();
}

void CTranslateDataDock::SaveInputs()
{
    QByteArray qBytes;
    QDataStream s(&qBytes, QIODevice::WriteOnly);
    // RestoreInputs reads in exactly this order: six coordinates, seven label texts, then the
    // offset text.
    s << m_dStartPoint.x << m_dStartPoint.y << m_dStartPoint.z << m_dEndPoint.x << m_dEndPoint.y << m_dEndPoint.z;
    for (QLabel* p : {m_pUi->m_pStartPointXE, m_pUi->m_pStartPointYE, m_pUi->m_pStartPointZE, m_pUi->m_pEndPointXE,
                      m_pUi->m_pEndPointYE, m_pUi->m_pEndPointZE, m_pUi->m_pDistanceE})
        s << p->text();
    s << m_pUi->m_pOffsetE->text();
    CDockValueStore::Instance()->SetValue(TranslateStoreId, qBytes);
}

void CTranslateDataDock::RestoreInputs()
{
    CDockValueStore* pStore = CDockValueStore::Instance();
    if (!pStore->HasValue(TranslateStoreId))
        return;
    QDataStream s(pStore->GetValue(TranslateStoreId));
    DVector3D dStart;
    DVector3D dEnd;
    QString sTexts[8];
    s >> dStart.x >> dStart.y >> dStart.z >> dEnd.x >> dEnd.y >> dEnd.z;
    for (QString& sText : sTexts)
        s >> sText;
    // A failed read keeps the stream status from being Ok, so short data leaves the members and
    // labels untouched.
    if (s.status() != QDataStream::Ok)
        return;
    // The pick count stays as it was, so after a reset the next click replaces the restored start
    // point.
    m_dStartPoint = dStart;
    m_dEndPoint = dEnd;
    QLabel* pLabels[7] = {m_pUi->m_pStartPointXE, m_pUi->m_pStartPointYE, m_pUi->m_pStartPointZE, m_pUi->m_pEndPointXE,
                          m_pUi->m_pEndPointYE,   m_pUi->m_pEndPointZE,   m_pUi->m_pDistanceE};
    for (int i = 0; i < 7; ++i)
        pLabels[i]->setText(sTexts[i]);
    m_bUpdatingWidgets = true;
    m_pUi->m_pOffsetE->setText(sTexts[7]);
    m_bUpdatingWidgets = false;
    ShowPreview(true);
}

void CTranslateDataDock::on_m_pApplyB_clicked()
{
    // The preview is taken down before the items themselves are transformed.
    ShowPreview(false);
    ApplyTransformToItems(BuildTransform());
    emit SignalMouseClickReceiver(nullptr);
    SaveInputs();
    CloseDock();
}

void CTranslateDataDock::on_m_pClearB_clicked()
{
    ResetInputs();
}


/*
 * Turns the plane chosen in a combo box into a reflection matrix that is first previewed and then
 * applied to the selection. SetSelectables swaps the list, restores the stored plane and shows the
 * preview; a change of the combo box shows it again. Apply ends the preview, transforms the items,
 * stores the plane for the next opening and closes.
 */
#include "postprocessing/mirrordatadock.h"

#include "core/preferences.h"
#include "mainwindow/dockvaluestore.h"
#include "ui_mirrordatadock.h"

#include <QCloseEvent>
#include <QDataStream>

namespace {
const qint64 MirrorStoreId = 2;
} // namespace

CMirrorDataDock::CMirrorDataDock(QWidget* pParent) : CTransformDataDock(pParent, false), m_pUi(new Ui::CMirrorDataDock)
{
    m_pUi->setupUi(this);
    CPreferences::Instance().ApplyFontIncToWidget(this, false);
}

CMirrorDataDock::~CMirrorDataDock()
{
    delete m_pUi;
}

int CMirrorDataDock::GetPlane() const
{
    return m_pUi->m_pMirrorPlaneCB->currentIndex();
}

void CMirrorDataDock::SetSelectables(const QVector<ISelectable*>& qSelectables)
{
    // The preview belongs to the old list, so it has to end before that list is replaced.
    ShowPreview(false);
    SetSelectableList(qSelectables);
    ResetInputs();
    emit SignalCloseExcept(this);
    ShowPreview(true);
}

STransform CMirrorDataDock::BuildTransform() const
{
    STransform sTransform;
    const int nPlane = GetPlane();
    // Plane index n negates the n-th diagonal entry: index 1 flips the second coordinate. With
    // nothing chosen (-1) the matrix keeps its default.
    if (nPlane >= 0 && nPlane <= 2)
        sTransform.m_dMatrix.m[nPlane][nPlane] = -1.0;
    sTransform.Refresh();
    return sTransform;
}

void CMirrorDataDock::ShowPreview(bool bShow)
{
    if (GetSelectables().isEmpty())
        return;
    ShowTransformPreview(BuildTransform(), bShow);
}

void CMirrorDataDock::on_m_pMirrorPlaneCB_currentIndexChanged(int)
{
    if (m_bUpdatingWidgets)
        return;
    ShowPreview(true);
}

void CMirrorDataDock::ResetInputs()
{
    m_bUpdatingWidgets = true;
    m_pUi->m_pMirrorPlaneCB->setCurrentIndex(1);
    ShowPreview(false);
    m_bUpdatingWidgets = false;
    // Runs after the flag is cleared, since the slot it calls would otherwise return early. It
    // calls that slot itself because setCurrentIndex emits nothing when the stored plane equals
    // the default 1.
    RestoreInputs();
}

void CMirrorDataDock::SaveInputs()
{
    QByteArray qBytes;
    QDataStream s(&qBytes, QIODevice::WriteOnly);
    s << qint64(GetPlane());
    CDockValueStore::Instance()->SetValue(MirrorStoreId, qBytes);
}

void CMirrorDataDock::RestoreInputs()
{
    CDockValueStore* pStore = CDockValueStore::Instance();
    if (!pStore->HasValue(MirrorStoreId))
        return;
    QDataStream s(pStore->GetValue(MirrorStoreId));
    qint64 nPlane = -1;
    s >> nPlane;
    if (s.status() != QDataStream::Ok || nPlane < 0 || nPlane > 2)
        return;
    m_pUi->m_pMirrorPlaneCB->setCurrentIndex(int(nPlane));
    on_m_pMirrorPlaneCB_currentIndexChanged(int(nPlane));
}

void CMirrorDataDock::on_m_pApplyB_clicked()
{
    ShowPreview(false);
    // Nothing to reflect: the preview ends and the dock stays open.
    if (!FindListSimulation())
        return;
    ApplyTransformToItems(BuildTransform());
    SaveInputs();
    CloseDock();
}

void CMirrorDataDock::closeEvent(QCloseEvent* pEvent)
{
    CloseDock();
    pEvent->accept();
}


/*
 * Edits one phantom of a fixed shape: its name, position, initial values, geometry points and the
 * lists of items it kills or revives. RefreshAll copies the phantom into the controls under a
 * refresh guard, and the handlers write user changes back through WritePhantom, which brackets
 * them as one action of the simulation. The dock remembers the text or number last shown in a
 * field, so that leaving an untouched field does not replace a precise stored value with its
 * rounded display. Points can also be picked in a view: StartPick asks for the mouse clicks,
 * ReceiveMouseClick takes the point, and SetPoint stores it and ends the pick.
 */
#include "docks/phantomdatadock.h"

#include "core/item.h"
#include "core/userprompt.h"
#include "docks/checklist.h"
#include "docks/itemtablerows.h"
#include "docks/lineedit.h"
#include "mainwindow/itempaneldrag.h"
#include "mainwindow/tablewidget.h"
#include "modules/kovra/phantoms/phantom.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"

#include "ui_phantomdatadock.h"

#include <QCursor>
#include <QDoubleSpinBox>
#include <QIcon>
#include <QLocale>
#include <QMimeData>

#include <cmath>

namespace {

// The kinds a phantom may kill or revive: zones, bodies and formations.
bool IsPhantomDockSubjectMask(qint64 nMask)
{
    return nMask == 128 || nMask == 256 || nMask == 512;
}

// 'g' with 8 significant digits; empty for a value that is not set.
QString PhantomParameterText(double dValue)
{
    // For example, 101325.123456 is shown as 101325.12.
    return dValue == CPhantom::NotSet ? QString() : QString::number(dValue, 'g', 8);
}

// In the same order as ParameterEdits: RefreshAll pairs the two by index, so an entry added,
// removed or moved in one must be changed in the other.
const char* const PhantomParameterNames[] = {"Vx",          "Vy",          "Vz",           "Pressure",
                                             "Temperature", "GasFraction", "VaporFraction"};

} // namespace

CPhantomDataDock::CPhantomDataDock(int nShape, QWidget* pParent)
    : CItemDataDock(0, CPhantom::PhantomMask, pParent)
    , m_nShape(nShape)
    , m_pUi(new Ui::CPhantomDataDock)
{
    m_pUi->setupUi(this);
    m_pUi->m_pToolBox->layout()->setSpacing(2);
    m_pUi->m_pToolBox->setCurrentIndex(0);
    // The table ids double as the list numbers used throughout: 0 for kill and 1 for revive. They
    // come back in the table signals and the drag calls.
    m_pUi->m_pKillTable->m_nId = 0;
    m_pUi->m_pReviveTable->m_nId = 1;
    for (CTableWidget* pTable : {m_pUi->m_pKillTable, m_pUi->m_pReviveTable}) {
        connect(pTable, &CTableWidget::SignalDeleteItem, this, &CPhantomDataDock::SlotDeleteItem);
        connect(pTable, &CTableWidget::SignalMouseRelease, this, &CPhantomDataDock::SlotMouseRelease);
        pTable->m_pMimeHandler = this;
        pTable->m_pMimeSupplier = this;
    }
    CRefreshGuard qGuard(this);
    ClearControls();
}

CPhantomDataDock::~CPhantomDataDock()
{
    delete m_pUi;
}

// The page goes in at index 1, behind the first page, which is made current again. No phantom is
// shown yet at this point, so the new page starts empty and disabled.
void CPhantomDataDock::InsertGeometryPage(QWidget* pPage)
{
    m_pUi->m_pToolBox->insertItem(1, pPage, QIcon(":/Icons/ruler.png"), tr("Geometry"));
    m_pUi->m_pToolBox->setCurrentIndex(0);
    CRefreshGuard qGuard(this);
    ClearGeometry();
    SetControlsEnabled(false);
}

void CPhantomDataDock::SetTableDragEnabled(bool bEnabled)
{
    for (CTableWidget* pTable : {m_pUi->m_pKillTable, m_pUi->m_pReviveTable}) {
        pTable->setDragEnabled(bEnabled);
        // With dragging off, the tables still accept drops.
        pTable->setDragDropMode(bEnabled ? QAbstractItemView::DragDrop : QAbstractItemView::DropOnly);
    }
}

// Null when there is no single item, when it is not a phantom, or when its shape is not this
// dock's. Most handlers use this as their test for having something to edit.
CPhantom* CPhantomDataDock::ShownPhantom() const
{
    CPhantom* pPhantom = dynamic_cast<CPhantom*>(FindSingleItem());
    return pPhantom && pPhantom->GetSubType() == m_nShape ? pPhantom : nullptr;
}

// The route by which this dock's handlers change the phantom. The start and end calls must stay
// paired around fWrite, so the callback must not throw. Without a phantom or a simulation nothing
// is called and the result is false.
bool CPhantomDataDock::WritePhantom(const std::function<void(CPhantom*)>& fWrite)
{
    CPhantom* pPhantom = ShownPhantom();
    ISimulation* pSimulation = FindSimulation();
    if (!pPhantom || !pSimulation)
        return false;
    pSimulation->startAction();
    fWrite(pPhantom);
    pSimulation->endAction(false);
    return true;
}

QVector<CLineEdit*> CPhantomDataDock::ParameterEdits() const
{
    return {m_pUi->m_pUE, m_pUi->m_pVE, m_pUi->m_pWE, m_pUi->m_pPE, m_pUi->m_pTE, m_pUi->m_pGasFractionE,
            m_pUi->m_pVaporFractionE};
}

CTableWidget* CPhantomDataDock::SubjectTable(int nList) const
{
    // Any number other than 1 yields the kill table.
    return nList == 1 ? m_pUi->m_pReviveTable : m_pUi->m_pKillTable;
}

// Sets the text and records it as the shown one, which is the reference for IsFieldChanged. Code
// that fills a tracked field with plain setText would make the next editingFinished look like a
// user edit.
void CPhantomDataDock::ShowFieldText(QLineEdit* pEdit, const QString& sText)
{
    pEdit->setText(sText);
    for (auto& q : m_qShownTexts)
        if (q.first == pEdit) {
            q.second = sText;
            return;
        }
    m_qShownTexts.append(qMakePair(static_cast<const QLineEdit*>(pEdit), sText));
}

bool CPhantomDataDock::IsFieldChanged(const QLineEdit* pEdit) const
{
    for (const auto& q : m_qShownTexts)
        if (q.first == pEdit)
            return q.second != pEdit->text();
    // A field that was never filled through ShowFieldText counts as changed as soon as it holds
    // text.
    return !pEdit->text().isEmpty();
}

void CPhantomDataDock::ShowSpinValue(QDoubleSpinBox* pSpin, double dMinimum, double dMaximum, double dValue,
                                     bool bStep)
{
    // The range first, so that a value beyond the widget's default range is
    // shown as stored.
    pSpin->setRange(dMinimum, dMaximum);
    pSpin->setValue(dValue);
    // The step follows the value: 20 gives a step of 2.
    if (bStep && dValue >= 0.0)
        pSpin->setSingleStep(0.1 * dValue);
    // Must come after setValue, because the value is recorded as the box holds it, rounded to its
    // decimals.
    MarkSpinShown(pSpin);
}

void CPhantomDataDock::MarkSpinShown(const QDoubleSpinBox* pSpin)
{
    for (auto& q : m_qShownValues)
        if (q.first == pSpin) {
            q.second = pSpin->value();
            return;
        }
    m_qShownValues.append(qMakePair(pSpin, pSpin->value()));
}

// Compares the box with its own rounded value, not with the stored one. If 1.23456 is stored and
// the box shows 1.23, the box still counts as unchanged.
bool CPhantomDataDock::IsSpinChanged(const QDoubleSpinBox* pSpin) const
{
    for (const auto& q : m_qShownValues)
        if (q.first == pSpin)
            return q.second != pSpin->value();
    // A box that has never been shown a value has no reference, so it counts as changed.
    return true;
}

void CPhantomDataDock::ApplySpinValue(QDoubleSpinBox* pSpin, double dStored, const std::function<void(double)>& fSet,
                                      SpinStep_e eStep)
{
    // Focus passing through a box never writes its rounded value.
    if (m_bRefreshing || !ShownPhantom() || !IsSpinChanged(pSpin))
        return;
    const double dValue = pSpin->value();
    // Recorded before the comparison with the stored value, so that a further focus change with
    // the same number stops at the test above.
    MarkSpinShown(pSpin);
    // The user typed the value that is already stored: no action is started and the views are not
    // updated.
    if (dValue == dStored)
        return;
    WritePhantom([&](CPhantom*) { fSet(dValue); });
    if (eStep == TenthOfPositive && dValue >= 0.0)
        pSpin->setSingleStep(0.1 * dValue);
    else if (eStep == TenthOfMagnitude && dValue != 0.0)
        pSpin->setSingleStep(0.1 * std::fabs(dValue));
    FindSimulation()->UpdateViews();
}

// ---------------------------------------------------------------------------
// Taking, showing and forgetting a phantom

bool CPhantomDataDock::IsDockSelectable(const ISelectable* pSelectable) const
{
    if (!CItemDataDock::IsDockSelectable(pSelectable))
        return false;
    ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(pSelectable->GetSimulationId());
    const CItem* pItem = pSimulation ? pSimulation->FindItem(pSelectable->GetItemId(), -1) : nullptr;
    // A selectable whose item cannot be found still passes; only a found item of another shape is
    // turned away.
    return !pItem || pItem->GetSubType() == m_nShape;
}

// Takes a pick of exactly one selectable whose item exists.
bool CPhantomDataDock::AcceptsPick(const QVector<ISelectable*>& qSelectables) const
{
    if (qSelectables.size() != 1)
        return false;
    ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(qSelectables.first()->GetSimulationId());
    if (!pSimulation || !pSimulation->FindItem(qSelectables.first()->GetItemId(), -1))
        return false;
    // After the frame has shown the dock.
    QMetaObject::invokeMethod(m_pUi->m_pNameE, "setFocus", Qt::QueuedConnection);
    return true;
}

// A pending pick is ended first, so that the views do not go on sending clicks to a closed dock.
void CPhantomDataDock::CloseDock()
{
    EndPick();
    CItemDataDock::CloseDock();
}

void CPhantomDataDock::on_m_pCloseB_clicked()
{
    CloseDock();
}

void CPhantomDataDock::OnSelectableDeleted(ISelectable* pSelectable)
{
    const qint64 nItemId = pSelectable->GetItemId();
    // Item ids are compared only within the shown simulation, since another simulation may use the
    // same number.
    if (pSelectable->GetSimulationId() != GetSimulationId())
        return;
    if (m_qKillItemIdList.contains(nItemId))
        RefreshSubjectList(0);
    else if (m_qReviveItemIdList.contains(nItemId))
        RefreshSubjectList(1);
}

// ---------------------------------------------------------------------------
// Filling the controls

void CPhantomDataDock::SlotRefreshRelativeLists()
{
    RefreshSubjectList(0);
    RefreshSubjectList(1);
}

void CPhantomDataDock::RefreshAll()
{
    CPhantom* pPhantom = ShownPhantom();
    if (!pPhantom) {
        ClearControls();
        SetControlsEnabled(false);
        // Not the title of a phantom of another simulation.
        setWindowTitle(QStringLiteral("Phantom: NONAME"));
        return;
    }
    // Enabling comes before filling. The parameter fields follow the check box, which still shows
    // the previous phantom's state here, so they are set again below once the new state is known.
    SetControlsEnabled(true);
    {
        CRefreshGuard qGuard(this);
        m_pUi->m_pNameE->setText(pPhantom->GetText(0));
        m_pUi->m_pPosNameE->setText(pPhantom->GetPositionName());
        // Its change handler writes the value back, which changes nothing.
        m_pUi->m_pExternalCB->setCurrentIndex(pPhantom->GetBool("External", false) ? 1 : 0);
        RefreshGeometry(pPhantom);
        RefreshSubjectList(0);
        RefreshSubjectList(1);
        const bool bShape = pPhantom->GetBool("IsShape", false);
        // setChecked does not emit clicked, so the handler of the check box does not run and the
        // fields have to be enabled here.
        m_pUi->m_pInitialParameterCB->setChecked(bShape);
        EnableParameterControls(bShape);
        const QVector<CLineEdit*> qParameters = ParameterEdits();
        for (int i = 0; i < qParameters.size(); ++i)
            ShowFieldText(qParameters[i], PhantomParameterText(GetPhantomParameter(pPhantom, PhantomParameterNames[i])));
    }
    setWindowTitle(QString("Phantom: %1").arg(pPhantom->GetDisplayText()));
    update();
}

void CPhantomDataDock::SetControlsEnabled(bool bEnabled)
{
    const QList<QWidget*> qWidgets = {m_pUi->m_pNameT,      m_pUi->m_pNameE,       m_pUi->m_pPosNameT,
                                      m_pUi->m_pPosNameE,   m_pUi->m_pExternalT,   m_pUi->m_pExternalCB,
                                      m_pUi->m_pKillTable,  m_pUi->m_pReviveTable, m_pUi->m_pInitialParameterCB};
    for (QWidget* p : qWidgets)
        p->setEnabled(bEnabled);
    SetGeometryEnabled(bEnabled);
    // The parameter fields need both conditions: an enabled dock and a ticked check box.
    EnableParameterControls(bEnabled && m_pUi->m_pInitialParameterCB->isChecked());
}

void CPhantomDataDock::EnableParameterControls(bool bEnabled)
{
    const QList<QWidget*> qLabels = {m_pUi->m_pUT, m_pUi->m_pVT, m_pUi->m_pWT, m_pUi->m_pPT, m_pUi->m_pTT,
                                     m_pUi->m_pGasFractionT, m_pUi->m_pVaporFractionT};
    for (QWidget* p : qLabels)
        p->setEnabled(bEnabled);
    for (CLineEdit* p : ParameterEdits())
        p->setEnabled(bEnabled);
}

void CPhantomDataDock::ClearControls()
{
    CRefreshGuard qGuard(this);
    m_pUi->m_pNameE->clear();
    m_pUi->m_pPosNameE->clear();
    for (CLineEdit* p : ParameterEdits())
        ShowFieldText(p, QString());
    // The shape dock's page exists only once it is inserted.
    if (m_pUi->m_pToolBox->count() > 3)
        ClearGeometry();
    m_qKillTableItemList.clear();
    m_qReviveTableItemList.clear();
    // The item lists and the id lists run parallel, cell to id by index, so they are always
    // emptied together. They go before the rows, whose removal destroys the cells the item lists
    // point to.
    m_qKillItemIdList.clear();
    m_qReviveItemIdList.clear();
    m_pUi->m_pKillTable->setRowCount(0);
    m_pUi->m_pReviveTable->setRowCount(0);
    update();
}

// Fills the table, its cell list and its id list in one call, which keeps them matched. Without a
// phantom it passes no simulation and an empty id list.
void CPhantomDataDock::RefreshSubjectList(int nList)
{
    CPhantom* pPhantom = ShownPhantom();
    FillItemTableRows(SubjectTable(nList), pPhantom ? FindSimulation() : nullptr,
                      pPhantom ? GetPhantomSubjects(pPhantom, nList) : QVector<qint64>(),
                      nList == 1 ? m_qReviveTableItemList : m_qKillTableItemList,
                      nList == 1 ? m_qReviveItemIdList : m_qKillItemIdList);
}

// ---------------------------------------------------------------------------
// Name, position, cut side and initial values

void CPhantomDataDock::on_m_pNameE_editingFinished()
{
    const QString sText = m_pUi->m_pNameE->text();
    CPhantom* pPhantom = ShownPhantom();
    // An empty name is not written, and neither is an unchanged one, which would only add an empty
    // action. editingFinished also arrives when the field merely loses focus.
    if (m_bRefreshing || sText.isEmpty() || !pPhantom || sText == pPhantom->GetText(0))
        return;
    WritePhantom([&](CPhantom* p) { p->SetText(0, sText); });
    // The name is part of what is displayed for the phantom, so its selectables and the dock title
    // are brought up to date after the write.
    pPhantom->RefreshSelectables(-1);
    setWindowTitle(QString("Phantom: %1").arg(pPhantom->GetDisplayText()));
}

void CPhantomDataDock::on_m_pPosNameE_editingFinished()
{
    const QString sText = m_pUi->m_pPosNameE->text();
    CPhantom* pPhantom = ShownPhantom();
    // Unlike the name, the position name may be empty.
    if (m_bRefreshing || !pPhantom || sText == pPhantom->GetPositionName())
        return;
    WritePhantom([&](CPhantom* p) { p->SetPositionName(sText); });
    pPhantom->RefreshSelectables(-1);
    setWindowTitle(QString("Phantom: %1").arg(pPhantom->GetDisplayText()));
}

void CPhantomDataDock::on_m_pExternalCB_currentIndexChanged(int nIndex)
{
    WritePhantom([&](CPhantom* p) { p->SetBool("External", nIndex == 1, false); });
}

void CPhantomDataDock::on_m_pInitialParameterCB_clicked(bool bChecked)
{
    // The fields follow the tick at once, even during a refresh; only the write is held back by
    // the refresh flag.
    EnableParameterControls(bChecked);
    if (!m_bRefreshing)
        WritePhantom([&](CPhantom* p) { p->SetBool("IsShape", bChecked, false); });
}

// Writes one initial value under the key "Parameter." plus sName, for example "Parameter.Vx". A
// blank field writes NotSet, which takes the value back. A text that is not a valid number is left
// in the field and nothing is stored.
void CPhantomDataDock::ApplyParameter(const QString& sName, CLineEdit* pEdit)
{
    if (m_bRefreshing || !ShownPhantom() || !IsFieldChanged(pEdit))
        return;
    double dValue = CPhantom::NotSet;
    if (!pEdit->text().trimmed().isEmpty()) {
        if (!pEdit->IsValueValid())
            return;
        dValue = pEdit->GetValue();
    }
    // Marks the typed text as shown, so that a later loss of focus does not write the same value
    // again.
    ShowFieldText(pEdit, pEdit->text());
    WritePhantom([&](CPhantom* p) { p->SetDouble(QString("Parameter.%1").arg(sName), dValue, CPhantom::NotSet); });
    // Replaces a text of spaces by a truly empty one, the form in which a value that is not set is
    // shown.
    if (dValue == CPhantom::NotSet)
        ShowFieldText(pEdit, QString());
}

void CPhantomDataDock::on_m_pUE_editingFinished()
{
    ApplyParameter("Vx", m_pUi->m_pUE);
}

void CPhantomDataDock::on_m_pVE_editingFinished()
{
    ApplyParameter("Vy", m_pUi->m_pVE);
}

void CPhantomDataDock::on_m_pWE_editingFinished()
{
    ApplyParameter("Vz", m_pUi->m_pWE);
}

void CPhantomDataDock::on_m_pPE_editingFinished()
{
    ApplyParameter("Pressure", m_pUi->m_pPE);
}

void CPhantomDataDock::on_m_pTE_editingFinished()
{
    ApplyParameter("Temperature", m_pUi->m_pTE);
}

void CPhantomDataDock::on_m_pGasFractionE_editingFinished()
{
    ApplyParameter("GasFraction", m_pUi->m_pGasFractionE);
}

void CPhantomDataDock::on_m_pVaporFractionE_editingFinished()
{
    ApplyParameter("VaporFraction", m_pUi->m_pVaporFractionE);
}

// ---------------------------------------------------------------------------
// Points typed or picked in a view

bool CPhantomDataDock::ParseVector(const QString& sText, const QString& sSeparator, DVector3D& dPoint)
{
    // Empty parts are kept and then fail as numbers, so "1  2" with two spaces is refused, as is
    // an empty text. Fewer than three parts are accepted and the rest stay 0: "1 2" gives (1, 2,
    // 0).
    const QStringList qParts = sText.trimmed().split(sSeparator, Qt::KeepEmptyParts, Qt::CaseSensitive);
    if (qParts.size() > 3)
        return false;
    // Numbers are read in the C locale, with a point as decimal sign, whatever the user's system
    // settings are.
    const QLocale qC = QLocale::c();
    DVector3D dResult(0.0, 0.0, 0.0);
    for (int i = 0; i < qParts.size(); ++i) {
        bool bOk = false;
        const double d = qC.toDouble(qParts[i].trimmed(), &bOk);
        if (!bOk || !std::isfinite(d))
            return false;
        dResult[i] = d;
    }
    // Assigned only after all parts have been read, so a failure leaves the caller's point
    // unchanged and ParsePointText can try the other separator.
    dPoint = dResult;
    return true;
}

// Spaces are tried first, then commas. "0.5,1.5,2" is a single part without spaces and no number,
// so the first attempt fails and the second gives (0.5, 1.5, 2).
bool CPhantomDataDock::ParsePointText(const QString& sText, DVector3D& dPoint)
{
    return ParseVector(sText, " ", dPoint) || ParseVector(sText, ",", dPoint);
}

// Six significant digits: 0.123456789 is shown as 0.123457. This is why fields are compared by
// their text before a point is read back from them.
QString CPhantomDataDock::PointText(const DVector3D& dPoint)
{
    return QString("%1 %2 %3")
        .arg(QString::number(dPoint[0], 'g', 6), QString::number(dPoint[1], 'g', 6), QString::number(dPoint[2], 'g', 6));
}

// nPoint must not be -1, which stands for no pick in progress.
void CPhantomDataDock::StartPick(qint64 nPoint)
{
    m_nPickMode = nPoint;
    emit SignalMouseClickReceiver(this);
}

void CPhantomDataDock::EndPick()
{
    // Does nothing without a pick in progress, so that callers can use it freely without taking
    // the clicks away from another receiver.
    if (m_nPickMode == -1)
        return;
    m_nPickMode = -1;
    emit SignalMouseClickReceiver(nullptr);
}

void CPhantomDataDock::ReceiveMouseClick(const DVector3D& dPoint)
{
    // A click that arrives without a pick in progress is not used; the dock only gives up
    // receiving clicks.
    if (m_nPickMode == -1) {
        emit SignalMouseClickReceiver(nullptr);
        return;
    }
    // The target is read before SetPoint, which may end the pick and reset the mode it depends on.
    const qint64 nPoint = PickTarget();
    if (QLineEdit* pEdit = PointEdit(nPoint)) {
        // The guard covers only the text change. It has to be gone before SetPoint, which returns
        // at once while a refresh is on.
        CRefreshGuard qGuard(this);
        ShowFieldText(pEdit, PointText(dPoint));
    }
    // The picked point at full precision; this ends the pick.
    SetPoint(nPoint, dPoint);
}

void CPhantomDataDock::ApplyPointText(qint64 nPoint)
{
    QLineEdit* pEdit = PointEdit(nPoint);
    DVector3D dPoint;
    // A text that is not a point is left in the field, and neither the phantom nor a pending pick
    // is touched.
    if (m_bRefreshing || !pEdit || !ParsePointText(pEdit->text(), dPoint))
        return;
    if (!IsFieldChanged(pEdit)) {
        // The text the dock showed: the stored point stays at full precision.
        if (EndsPick(nPoint))
            EndPick();
        return;
    }
    SetPoint(nPoint, dPoint);
}

// Common end of typing and picking. It ends the pick, writes the point if it differs, then reads
// it back, because the phantom may store another one than it was given. The field and OnPointShown
// get the stored point.
void CPhantomDataDock::SetPoint(qint64 nPoint, const DVector3D& dPoint)
{
    if (m_bRefreshing)
        return;
    // Done before the test for a phantom, so the pick ends even when there is nothing left to
    // write to.
    if (EndsPick(nPoint))
        EndPick();
    CPhantom* pPhantom = ShownPhantom();
    if (!pPhantom)
        return;
    QLineEdit* pEdit = PointEdit(nPoint);
    // Makes the present text the remembered one, so that the next loss of focus does not parse the
    // rounded text and overwrite the full-precision point.
    if (pEdit)
        ShowFieldText(pEdit, pEdit->text());
    const DVector3D dOld = GetPhantomPoint(pPhantom, nPoint);
    // An exact comparison by component: the smallest change is written, while an identical point
    // starts no action and no view update.
    if (dOld[0] == dPoint[0] && dOld[1] == dPoint[1] && dOld[2] == dPoint[2])
        return;
    WritePhantom([&](CPhantom* p) { SetPhantomPoint(p, nPoint, dPoint); });
    // The point as stored (a fan moves it onto its plane).
    const DVector3D dStored = GetPhantomPoint(pPhantom, nPoint);
    if (pEdit && !(dStored == dPoint)) {
        CRefreshGuard qGuard(this);
        ShowFieldText(pEdit, PointText(dStored));
    }
    OnPointShown(nPoint, dStored);
    FindSimulation()->UpdateViews();
}

// ---------------------------------------------------------------------------
// The subject tables

void CPhantomDataDock::DropMimeData(qint64 nTableId, const QMimeData* pMime)
{
    CPhantom* pPhantom = ShownPhantom();
    SItemPanelDrag sDrag;
    if (!pPhantom || !ReadItemListDrag(pMime, sDrag))
        return;
    // Accepts drags from the item panel and from the dock's own two tables, whose tags are the
    // table ids 0 and 1. The simulation has to match, because the dragged item ids mean nothing in
    // another one.
    if ((sDrag.m_nTag != ItemPanelDragSource && sDrag.m_nTag != 0 && sDrag.m_nTag != 1) ||
        sDrag.m_nSimulationId != GetSimulationId() || sDrag.m_qItemIds.isEmpty())
        return;
    const int nList = nTableId != 0 ? 1 : 0;
    WritePhantom([&](CPhantom* p) {
        // Ids and masks are paired by index, so the loop stops at the shorter list. Items of other
        // kinds are skipped one by one and do not spoil the rest of the drop.
        for (int i = 0; i < sDrag.m_qItemIds.size() && i < sDrag.m_qMasks.size(); ++i)
            if (IsPhantomDockSubjectMask(sDrag.m_qMasks.at(i)))
                AddPhantomSubject(p, sDrag.m_qItemIds.at(i), nList);
    });
    SlotRefreshRelativeLists();
}

QMimeData* CPhantomDataDock::FillMimeData(qint64 nTableId, const QList<QTableWidgetItem*>& qItems)
{
    ISimulation* pSimulation = FindSimulation();
    if (!pSimulation)
        return new QMimeData;
    SItemPanelDrag sDrag;
    // The table id as tag is what lets DropMimeData recognise a drag between the two tables.
    sDrag.m_nTag = nTableId;
    sDrag.m_nViewId = FindActiveViewId();
    sDrag.m_nSimulationId = GetSimulationId();
    const QList<QTableWidgetItem*>& qCells = nTableId != 0 ? m_qReviveTableItemList : m_qKillTableItemList;
    const QVector<qint64>& qIds = nTableId != 0 ? m_qReviveItemIdList : m_qKillItemIdList;
    for (QTableWidgetItem* pCell : qItems) {
        const int nIndex = qCells.indexOf(pCell);
        // Cells missing from the cell list are passed over, so they add no id to the drag. The
        // list finds a row's item through the index it shares with the id list.
        if (nIndex < 0)
            continue;
        if (const CItem* pItem = pSimulation->FindItem(qIds.at(nIndex), -1)) {
            sDrag.m_qItemIds.append(qIds.at(nIndex));
            sDrag.m_qMasks.append(pItem->GetSelectableMask());
        }
    }
    return NewItemDragData(sDrag);
}

void CPhantomDataDock::SlotDeleteItem(QList<QTableWidgetItem*> qItems, qlonglong nTableId)
{
    if (!ShownPhantom())
        return;
    const int nList = nTableId != 0 ? 1 : 0;
    // The ids are collected before anything changes, since the cells identify their items only
    // until the table is filled again.
    const QVector<qint64> qRemoved = ItemIdsOfRows(qItems, nList == 1 ? m_qReviveTableItemList : m_qKillTableItemList,
                                                   nList == 1 ? m_qReviveItemIdList : m_qKillItemIdList);
    SubjectTable(nList)->clearSelection();
    WritePhantom([&](CPhantom* p) {
        for (qint64 nId : qRemoved) {
            RemovePhantomSubject(p, nId, 1);
            RemovePhantomSubject(p, nId, 0);
        }
    });
    RefreshSubjectList(nList);
}

void CPhantomDataDock::SlotMouseRelease(Qt::MouseButton eButton, qlonglong nTableId)
{
    if (eButton != Qt::RightButton || (nTableId != 0 && nTableId != 1))
        return;
    CTableWidget* pTable = SubjectTable(int(nTableId));
    QAction* pSelect = nTableId == 1 ? m_pUi->actionSelect_Revive_Items : m_pUi->actionSelect_Kill_Items;
    QAction* pModify = nTableId == 1 ? m_pUi->actionModify_Revive_Items : m_pUi->actionModify_Killed_Items;
    // Selecting needs marked rows, while modifying the list is offered even for an empty table.
    pSelect->setEnabled(!pTable->selectedItems().isEmpty());
    UserPrompt()->RunActionMenu({pSelect, pModify}, QCursor::pos());
}

// Selects in the active view the items behind the table's marked rows.
void CPhantomDataDock::SelectSubjectRows(int nList)
{
    if (!FindSimulation())
        return;
    const QVector<qint64> qSelected =
        ItemIdsOfRows(SubjectTable(nList)->selectedItems(), nList == 1 ? m_qReviveTableItemList : m_qKillTableItemList,
                      nList == 1 ? m_qReviveItemIdList : m_qKillItemIdList);
    CSelectableManager::Instance()->SelectItems(FindActiveViewId(), GetSimulationId(),
                                                qSelected);
}

void CPhantomDataDock::on_actionSelect_Kill_Items_triggered()
{
    SelectSubjectRows(0);
}

void CPhantomDataDock::on_actionSelect_Revive_Items_triggered()
{
    SelectSubjectRows(1);
}

// Lets the user tick the whole list anew and writes only the differences. The dialog works with
// selectable ids of one view and the phantom with item ids, so the preset and the result are
// converted in opposite directions with the same nViewId.
void CPhantomDataDock::RunSubjectCheckList(int nList)
{
    CPhantom* pPhantom = ShownPhantom();
    ISimulation* pSimulation = FindSimulation();
    if (!pPhantom || !pSimulation)
        return;
    const qint64 nViewId = FindActiveViewId();
    const QVector<qint64> qPreset = pSimulation->GetSelectableIdsOfItems(GetPhantomSubjects(pPhantom, nList), nViewId);
    CCheckList qDialog;
    qDialog.setWindowTitle(QString("Phantom: %1").arg(pPhantom->GetDisplayText()));
    qDialog.SetupBySelectableMask(true, GetSimulationId(), nViewId,
                                  QString("Check Phantom %1 Items").arg(pPhantom->GetDisplayText()), {512, 256, 128},
                                  qPreset, QVector<qint64>());
    if (UserPrompt()->RunDialog(qDialog) != QDialog::Accepted)
        return;
    // The dialog may have outlived the phantom or its simulation.
    pSimulation = FindSimulation();
    if (!ShownPhantom() || !pSimulation)
        return;
    const QVector<qint64> qNew = pSimulation->GetItemIdsOfSelectables(qDialog.m_qCheckedIdList, nViewId);
    // Taken after the dialog, so that the comparison starts from the list as it stands now.
    const QVector<qint64> qOld = nList == 1 ? m_qReviveItemIdList : m_qKillItemIdList;
    SubjectTable(nList)->clearSelection();
    WritePhantom([&](CPhantom* p) {
        // With 3 and 5 in the old list and 5 and 8 ticked, 3 is removed, 8 is added and 5 is not
        // touched. Both loops run inside one action.
        for (qint64 nId : qOld)
            if (!qNew.contains(nId)) {
                RemovePhantomSubject(p, nId, 1);
                RemovePhantomSubject(p, nId, 0);
            }
        for (qint64 nId : qNew)
            if (!qOld.contains(nId))
                AddPhantomSubject(p, nId, nList);
    });
    // Both tables are filled again, because the removal above works on both lists.
    SlotRefreshRelativeLists();
}

void CPhantomDataDock::on_actionModify_Killed_Items_triggered()
{
    RunSubjectCheckList(0);
}

void CPhantomDataDock::on_actionModify_Revive_Items_triggered()
{
    RunSubjectCheckList(1);
}

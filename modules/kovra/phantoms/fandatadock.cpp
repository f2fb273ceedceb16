/*
 * Edits the outline points and the span of the fan shown in the dock and keeps a marker at the
 * current point. The point spin box is the only store of the current point; it counts from 1,
 * while the fan's accessors count from 0. Point edits go from a slot into the fan, after which the
 * range, the text and the marker are brought up to date and the views redrawn; RefreshGeometry
 * carries the fan's values the other way. An import replaces the outline only after the whole file
 * has been parsed.
 */
#include "modules/kovra/phantoms/fandatadock.h"

#include "core/userprompt.h"
#include "docks/lineedit.h"
#include "mainwindow/widgetmanager.h"
#include "modules/kovra/phantoms/phantom.h"
#include "render/drawable/drawablemanager.h"
#include "render/drawable/pointdrawable.h"
#include "render/selectable/selectable.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"

#include "ui_fandatadock.h"

#include <QDoubleSpinBox>
#include <QFile>
#include <QLocale>

#include <cmath>
#include <limits>

namespace {

// A line of a points file longer than this is refused rather than read whole.
constexpr qint64 FanPointsMaxLineLength = 64 * 1024;

// One line without its line end; false for a line over the limit.
bool ReadFanPointsLine(QIODevice& qFile, QString& sLine)
{
    const QByteArray qLine = qFile.readLine(FanPointsMaxLineLength);
    // A line cut off at the limit comes back without its line end, but so does an unterminated
    // last line. Being at the end of the file tells the two apart.
    if (!qLine.endsWith('\n') && !qFile.atEnd())
        return false;
    sLine = QString::fromLatin1(qLine);
    // The import opens its file in binary mode, so a Windows line end arrives as CR LF and both
    // characters have to go.
    while (sLine.endsWith('\n') || sLine.endsWith('\r'))
        sLine.chop(1);
    return true;
}

} // namespace

CFanDataDock::CFanDataDock(QWidget* pParent)
    : CPhantomDataDock(CPhantom::Fan, pParent)
    , m_pGeometryUi(new Ui::CFanDataDock)
    , m_pPointDrawable(std::make_unique<CPointDrawable>(-1, -1, -1))
{
    setObjectName("CFanDataDock");
    setMinimumSize(265, 294);
    // Hidden until RefreshGeometry has a fan point to put it on.
    m_pPointDrawable->SetVisible(false);
    auto* pPage = new QWidget;
    Ui::CFanDataDock* u = m_pGeometryUi;
    u->setupUi(pPage);
    // setupUi connects slots by name on pPage, a plain widget without these slots, so the dock has
    // to connect its own by hand.
    connect(u->m_pPointSB, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &CFanDataDock::on_m_pPointSB_valueChanged);
    connect(u->m_pPointAddB, &QPushButton::clicked, this, &CFanDataDock::on_m_pPointAddB_clicked);
    connect(u->m_pPointRemoveB, &QPushButton::clicked, this, &CFanDataDock::on_m_pPointRemoveB_clicked);
    connect(u->m_pImportB, &QPushButton::clicked, this, &CFanDataDock::on_m_pImportB_clicked);
    connect(u->m_pXYZE, &QLineEdit::editingFinished, this, &CFanDataDock::on_m_pXYZE_editingFinished);
    connect(u->m_pXYZB, &QPushButton::clicked, this, &CFanDataDock::on_m_pXYZB_clicked);
    // A step applies at once; the second call finds the value stored.
    connect(u->m_pSpanE, &QDoubleSpinBox::editingFinished, this, &CFanDataDock::on_m_pSpanE_editingFinished);
    connect(u->m_pSpanE, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &CFanDataDock::on_m_pSpanE_editingFinished);
    InsertGeometryPage(pPage);
    // Items are dropped onto the fan's tables; no drag starts there.
    SetTableDragEnabled(false);
}

CFanDataDock::~CFanDataDock()
{
    // The manager was given a plain pointer, so the marker is taken out before the unique_ptr
    // destroys it, which happens after this body.
    CDrawableManager::Instance()->Unregister(m_pPointDrawable.get());
    delete m_pGeometryUi;
}

CFanPhantom* CFanDataDock::ShownFan() const
{
    // The cast is unchecked and relies on the frame, constructed with CPhantom::Fan, showing
    // nothing but fans. A null stays null, so callers test the result.
    return static_cast<CFanPhantom*>(ShownPhantom());
}

int CFanDataDock::GetCurrentPoint() const
{
    // The range set by SetPointRange starts at 1 even for an empty outline, so 0 does not prove
    // that a point exists.
    return m_pGeometryUi->m_pPointSB->value() - 1;
}

bool CFanDataDock::AcceptsPick(const QVector<ISelectable*>& qSelectables) const
{
    if (!CPhantomDataDock::AcceptsPick(qSelectables))
        return false;
    // first() needs a non-empty list; acceptance by the frame is taken to mean that there is one.
    const ISelectable* pSelectable = qSelectables.first();
    CDrawableManager* pManager = CDrawableManager::Instance();
    // The marker leaves its old view before its view id changes and is registered afterwards, so
    // it is not filed under one view while naming another.
    pManager->Unregister(m_pPointDrawable.get());
    m_pPointDrawable->SetViewId(pSelectable->GetViewId());
    pManager->Register(pSelectable->GetViewId(), pSelectable->GetSimulationId(), m_pPointDrawable.get());
    return true;
}

void CFanDataDock::SetItem(qint64 nViewId, qint64 nSimulationId)
{
    CDrawableManager* pManager = CDrawableManager::Instance();
    const qint64 nMarkerView = m_pPointDrawable->GetViewId();
    // A marker view of -1 means that no fan has been double-clicked yet, so there is nothing to
    // move. With nViewId -1 the marker stays in its view.
    if (nMarkerView != -1 && nViewId != -1 && nViewId != nMarkerView) {
        // Its simulation stays the one it was registered under.
        qint64 nMarkerSimulation = -1;
        // The search has to come before Unregister, which removes the very entry it looks for.
        for (qint64 nSimulation : pManager->GetSimulationIds(nMarkerView))
            if (pManager->GetDrawables(nMarkerView, nSimulation).contains(m_pPointDrawable.get()))
                nMarkerSimulation = nSimulation;
        pManager->Unregister(m_pPointDrawable.get());
        m_pPointDrawable->SetViewId(nViewId);
        pManager->Register(nViewId, nMarkerSimulation, m_pPointDrawable.get());
    }
    CPhantomDataDock::SetItem(nViewId, nSimulationId);
}

void CFanDataDock::CloseDock()
{
    m_pPointDrawable->SetVisible(false);
    CPhantomDataDock::CloseDock();
}

void CFanDataDock::SetPointRange(int nCount, int nCurrent)
{
    // setRange and setValue can both emit valueChanged. The guard lets the slot see m_bRefreshing
    // and return, so a change made by code is not taken for a step by the user.
    CRefreshGuard qGuard(this);
    m_pGeometryUi->m_pPointSB->setRange(1, qMax(1, nCount));
    m_pGeometryUi->m_pPointSB->setValue(nCurrent);
}

void CFanDataDock::ShowPoint(CFanPhantom* pFan, int i)
{
    const DVector3D dPoint = pFan->GetPoint(i);
    CRefreshGuard qGuard(this);
    ShowFieldText(m_pGeometryUi->m_pXYZE, PointText(dPoint));
    OnPointShown(i, dPoint);
}

void CFanDataDock::OnPointShown(qint64, const DVector3D& dPoint)
{
    // The index is not needed: one marker serves whichever point is current.
    m_pPointDrawable->SetPosition(dPoint);
}

void CFanDataDock::RefreshGeometry(CPhantom* pPhantom)
{
    auto* pFan = static_cast<CFanPhantom*>(pPhantom);
    // The fan counts in 64 bits and the spin box in int, so the count is capped before it is
    // narrowed.
    const int nCount = int(qMin<qint64>(pFan->GetPointCount(), std::numeric_limits<int>::max()));
    // A refresh of the fan already shown (every redraw of its views asks
    // for one) keeps the user's current point; another fan starts at 1.
    const bool bSameFan = pFan->GetId() == m_nGeometryFanId && GetSimulationId() == m_nGeometrySimulationId;
    // With point 5 current and the same fan cut down to 3 points, point 3 is shown. The inner qMax
    // keeps the upper bound at 1 or more for an empty outline.
    const int nCurrent = bSameFan ? qBound(1, m_pGeometryUi->m_pPointSB->value(), qMax(1, nCount)) : 1;
    m_nGeometryFanId = pFan->GetId();
    m_nGeometrySimulationId = GetSimulationId();
    SetPointRange(nCount, nCurrent);
    ShowPoint(pFan, nCurrent - 1);
    m_pPointDrawable->SetVisible(true);
    QDoubleSpinBox* pSpan = m_pGeometryUi->m_pSpanE;
    const double dSpan = pFan->GetSpan();
    pSpan->setValue(dSpan);
    // A span of 20 gives arrow steps of 2. A zero span would give a step of 0 and dead arrows, so
    // the previous step is kept.
    if (dSpan != 0.0)
        pSpan->setSingleStep(0.1 * std::fabs(dSpan));
    MarkSpinShown(pSpan);
    // The marker moved: the views are redrawn, but the docks are not asked
    // to refresh, since that refresh is what runs this.
    if (ISimulation* pSimulation = FindSimulation())
        for (qint64 nView : CSimulationManager::Instance()->GetViewerIdsOfSimulation(pSimulation->GetId()))
            CWidgetManager::Instance()->RedrawViewers(nView, true, false);
}

void CFanDataDock::ClearGeometry()
{
    // With the ids forgotten, the next fan shown starts at point 1, even if it is the same one
    // again.
    m_nGeometryFanId = -1;
    m_nGeometrySimulationId = -1;
    ShowFieldText(m_pGeometryUi->m_pXYZE, QString());
    m_pGeometryUi->m_pPointSB->setRange(1, 1);
    m_pPointDrawable->SetVisible(false);
    m_pGeometryUi->m_pSpanE->setValue(0.0);
    MarkSpinShown(m_pGeometryUi->m_pSpanE);
}

void CFanDataDock::SetGeometryEnabled(bool bEnabled)
{
    const Ui::CFanDataDock* u = m_pGeometryUi;
    // The import stays open: it needs no shown values.
    for (QWidget* p : std::initializer_list<QWidget*>{u->m_pPointT, u->m_pPointSB, u->m_pPointAddB, u->m_pPointRemoveB,
                                                      u->m_pXYZT, u->m_pXYZE, u->m_pXYZB, u->m_pSpanT, u->m_pSpanE})
        p->setEnabled(bEnabled);
}

QLineEdit* CFanDataDock::PointEdit(qint64) const
{
    return m_pGeometryUi->m_pXYZE;
}

DVector3D CFanDataDock::GetPhantomPoint(CPhantom* pPhantom, qint64 nPoint) const
{
    return static_cast<CFanPhantom*>(pPhantom)->GetPoint(int(nPoint));
}

void CFanDataDock::SetPhantomPoint(CPhantom* pPhantom, qint64 nPoint, const DVector3D& dPoint)
{
    static_cast<CFanPhantom*>(pPhantom)->SetPoint(int(nPoint), dPoint);
}

void CFanDataDock::on_m_pPointSB_valueChanged(int nValue)
{
    CFanPhantom* pFan = ShownFan();
    // Changes made under a refresh guard end here; their caller shows the point itself.
    if (m_bRefreshing || !pFan)
        return;
    ShowPoint(pFan, nValue - 1);
    FindSimulation()->UpdateViews();
}

void CFanDataDock::on_m_pXYZE_editingFinished()
{
    ApplyPointText(GetCurrentPoint());
}

void CFanDataDock::on_m_pXYZB_clicked()
{
    StartPick(0);
}

void CFanDataDock::on_m_pPointAddB_clicked()
{
    CFanPhantom* pFan = ShownFan();
    if (!pFan)
        return;
    const int nCount = int(pFan->GetPointCount());
    // The new point starts on top of the last one, to be moved by the user; an empty outline
    // starts at the origin.
    const DVector3D dLast = nCount > 0 ? pFan->GetPoint(nCount - 1) : DVector3D(0, 0, 0);
    WritePhantom([&](CPhantom*) { pFan->AddPoint(dLast); });
    // The count is read back from the fan, so the page follows what was really stored. With 4
    // points now, the spin box shows 4 and ShowPoint gets index 3.
    const int nNew = int(pFan->GetPointCount());
    SetPointRange(nNew, nNew);
    ShowPoint(pFan, nNew - 1);
    FindSimulation()->UpdateViews();
}

void CFanDataDock::on_m_pPointRemoveB_clicked()
{
    CFanPhantom* pFan = ShownFan();
    // A fan keeps at least three points.
    if (!pFan || pFan->GetPointCount() <= 3)
        return;
    const int nCurrent = m_pGeometryUi->m_pPointSB->value();
    WritePhantom([&](CPhantom*) { pFan->RemovePoint(nCurrent - 1); });
    // The point before the removed one becomes current: removing point 4 gives index 2, shown as
    // 3. After removing point 1 the index would be -1, so it is held at 0, the new first point.
    const int nShown = qMax(nCurrent - 2, 0);
    SetPointRange(int(pFan->GetPointCount()), nShown + 1);
    ShowPoint(pFan, nShown);
    FindSimulation()->UpdateViews();
}

void CFanDataDock::on_m_pSpanE_editingFinished()
{
    if (CFanPhantom* pFan = ShownFan())
        ApplySpinValue(m_pGeometryUi->m_pSpanE, pFan->GetSpan(), [pFan](double d) { pFan->SetSpan(d); },
                       TenthOfMagnitude);
}

// ---------------------------------------------------------------------------
// Points files

bool CFanDataDock::ParseFanPointsFile(QIODevice& qFile, QVector<DVector3D>& qPoints)
{
    // Cleared before the first line is read, so that every refusal leaves the list empty.
    qPoints.clear();
    QString sLine;
    if (!ReadFanPointsLine(qFile, sLine))
        return false;
    bool bOk = false;
    const qint64 nCount = sLine.trimmed().toLongLong(&bOk, 10);
    if (!bOk || nCount <= 3)
        return false;
    // The C locale reads "1.5" the same way whatever decimal sign the user's language has.
    const QLocale qC = QLocale::c();
    while (!qFile.atEnd()) {
        if (!ReadFanPointsLine(qFile, sLine)) {
            qPoints.clear();
            return false;
        }
        // Blanks alone separate the parts: a line of three numbers with tabs between them is one
        // part and is skipped, not refused.
        const QStringList qParts = sLine.split(' ', Qt::SkipEmptyParts);
        if (qParts.size() != 3)
            continue;
        DVector3D dPoint;
        for (int i = 0; i < 3; ++i) {
            dPoint[i] = qC.toDouble(qParts[i], &bOk);
            if (!bOk || !std::isfinite(dPoint[i])) {
                qPoints.clear();
                return false;
            }
        }
        // Checked only once a point line is complete, so skipped lines do not use up the count.
        // After a count of 4, a fifth point refuses the file, while empty lines at the end do no
        // harm.
        if (qPoints.size() >= nCount) {
            qPoints.clear();
            return false;
        }
        qPoints.append(dPoint);
    }
    // Fewer points than announced are accepted, even none; the import slot then finds an empty
    // list and leaves the fan alone.
    return true;
}

QVector<DVector3D> CFanDataDock::ReadFanPointsFile()
{
    const QString sPath = UserPrompt()->GetOpenFileName(tr("Choose fan points file name"), QString(),
                                                        tr("Data Files (*.dat);; All Files (*)"));
    if (sPath.isEmpty())
        return {};
    QFile qFile(sPath);
    if (!qFile.open(QIODevice::ReadOnly)) {
        UserPrompt()->Critical(tr("Read Error"), tr("Failed to open file %1").arg(sPath));
        return {};
    }
    QVector<DVector3D> qPoints;
    if (!ParseFanPointsFile(qFile, qPoints)) {
        UserPrompt()->Critical(tr("Read Error"), tr("Unknown points file type"));
        return {};
    }
    return qPoints;
}

void CFanDataDock::on_m_pImportB_clicked()
{
    // Checked before the dialog so that no file is asked for when there is no fan to take it.
    if (!ShownFan())
        return;
    const QVector<DVector3D> qPoints = ReadFanPointsFile();
    // The dialog may have outlived the fan.
    CFanPhantom* pFan = ShownFan();
    // An empty list stands for a cancelled dialog, a refused file and a file without point lines
    // alike.
    if (qPoints.isEmpty() || !pFan)
        return;
    WritePhantom([&](CPhantom*) { pFan->SetPoints(qPoints); });
    // The number of points may have changed, so the page is filled again from the fan.
    RefreshAll();
    FindSimulation()->UpdateViews();
}

// The streamline dock's seeding pages: a segment, a tube, a rectangle, a
// grid plane of one zone and a coordinate plane through the model, each
// with its preview in the view.
#include "postprocessing/streamlinedatadock.h"

#include "analysis/planeintersector.h"
#include "core/debuglog.h"
#include "core/item.h"
#include "docks/multiplehandleslider.h"
#include "grid/grid.h"
#include "grid/gridmanager.h"
#include "postprocessing/streamlineseeding.h"
#include "render/drawable/drawable.h"
#include "render/drawable/linedrawable.h"
#include "render/selectable/coordinatesurfaceselectable.h"
#include "render/selectable/selectablemanager.h"
#include "render/selectable/streamlineselectable.h"
#include "render/selectable/surfaceselectable.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"
#include "ui_streamlinedatadock.h"

#include <QRegularExpression>

#include <cmath>

using namespace StreamlineSeeding;

namespace {

// Six significant digits, not six decimals: 0.1234567 becomes 0.123457 and 1234567 becomes
// 1.23457e+06.
QString SeedPageNumberText(double d)
{
    return QString::number(d, 'g', 6);
}

// The kind of the grid-plane preview.
constexpr qint64 s_nPlaneSurfaceKind = 1;

} // namespace

// The segment, tube and rectangle pages share this one curve, so each preview replaces the one
// before it. An empty list clears the preview.
void CStreamlineDataDock::SetSeedCurve(const QVector<DVector3D>& qPoints)
{
    m_pSeedCurve->SetPoints(qPoints);
    m_pSeedCurve->Invalidate();
    RedrawSimulation();
}

const QVector<DVector3D>& CStreamlineDataDock::GetSeedCurvePoints() const
{
    return m_pSeedCurve->GetPoints();
}

bool CStreamlineDataDock::IsSeedCurveVisible() const
{
    return m_pSeedCurve->IsVisible();
}

// The last step of every page's Add button. The seeds go to the bound streamline and the table is
// then refilled from it.
void CStreamlineDataDock::AddSeedsFromPage(const QVector<DVector3D>& qPoints)
{
    CStreamlineSelectable* pStreamline = GetBoundStreamline();
    if (!pStreamline)
        return;
    // The flag is held while the seeds are added, so that slots which check it stay quiet. Its
    // former value is put back instead of false, because a caller may already have set it.
    const bool bUpdating = m_bUpdatingWidgets;
    m_bUpdatingWidgets = true;
    pStreamline->AddSeeds(qPoints);
    m_bUpdatingWidgets = bUpdating;
    FillSeedTable();
}

// ---------------------------------------------------------------- segment

QVector<DVector3D> CStreamlineDataDock::ReadSegmentEnds() const
{
    // The start point comes first and the end point second; the Add button relies on that order.
    return {DVector3D(ReadNumber(m_pUi->m_pXStartE->text()), ReadNumber(m_pUi->m_pYStartE->text()),
                      ReadNumber(m_pUi->m_pZStartE->text())),
            DVector3D(ReadNumber(m_pUi->m_pXEndE->text()), ReadNumber(m_pUi->m_pYEndE->text()),
                      ReadNumber(m_pUi->m_pZEndE->text()))};
}

void CStreamlineDataDock::UpdateSegmentPreview()
{
    SetSeedCurve(ReadSegmentEnds());
}

void CStreamlineDataDock::on_m_pXStartE_editingFinished() { UpdateSegmentPreview(); }
void CStreamlineDataDock::on_m_pYStartE_editingFinished() { UpdateSegmentPreview(); }
void CStreamlineDataDock::on_m_pZStartE_editingFinished() { UpdateSegmentPreview(); }
void CStreamlineDataDock::on_m_pXEndE_editingFinished() { UpdateSegmentPreview(); }
void CStreamlineDataDock::on_m_pYEndE_editingFinished() { UpdateSegmentPreview(); }
void CStreamlineDataDock::on_m_pZEndE_editingFinished() { UpdateSegmentPreview(); }

void CStreamlineDataDock::on_m_pSegmentAddSeeds_clicked()
{
    if (!GetBoundStreamline())
        return;
    const QVector<DVector3D> qEnds = ReadSegmentEnds();
    const qint64 nCount = ReadSegmentCount(m_pUi->m_pSegment_SeedingCountE->text());
    // The count is confirmed before any point is built, so a huge number typed by mistake can be
    // turned down at no cost. The other pages keep the same order.
    if (!ConfirmSeedCount(nCount))
        return;
    AddSeedsFromPage(SegmentSeeds(qEnds[0], qEnds[1], nCount));
}

// ---------------------------------------------------------------- tube

bool CStreamlineDataDock::ParseTubeVector(const QString& sText, DVector3D& dVector) const
{
    return ParsePoint(sText, false, dVector);
}

// While the normal or the centre cannot be parsed, the last preview stays in the view. The outline
// depends on centre, normal and radius alone; the ring and seed counts matter only to the Add
// button.
void CStreamlineDataDock::UpdateTubePreview()
{
    DVector3D dNormal, dCentre;
    if (!ParseTubeVector(m_pUi->m_pTubePlaneNormalE->text(), dNormal)
        || !ParseTubeVector(m_pUi->m_pTubeCenterPointE->text(), dCentre))
        return;
    // A zero normal has no plane: the preview is empty, as the seeds are.
    SetSeedCurve(TubeOutline(dCentre, dNormal, ReadNumber(m_pUi->m_pTubeRadiusE->text())));
}

void CStreamlineDataDock::on_m_pTubePlaneNormalE_editingFinished() { UpdateTubePreview(); }
void CStreamlineDataDock::on_m_pTubeCenterPointE_editingFinished() { UpdateTubePreview(); }
void CStreamlineDataDock::on_m_pTubeRadiusE_editingFinished() { UpdateTubePreview(); }
void CStreamlineDataDock::on_m_pTubeSubTubesE_editingFinished() { UpdateTubePreview(); }
void CStreamlineDataDock::on_m_pSeedsPerTubeE_editingFinished() { UpdateTubePreview(); }

void CStreamlineDataDock::on_m_pTubeAddSeedsB_clicked()
{
    DVector3D dNormal, dCentre;
    // Nothing is added unless both vectors parse and the normal has a length, since a zero normal
    // gives the rings no plane to lie in.
    if (!GetBoundStreamline() || !ParseTubeVector(m_pUi->m_pTubePlaneNormalE->text(), dNormal)
        || !ParseTubeVector(m_pUi->m_pTubeCenterPointE->text(), dCentre) || dNormal.Normalized().Length() == 0.0)
        return;
    const qint64 nRings = ReadCount(m_pUi->m_pTubeSubTubesE->text());
    const qint64 nPerRing = ReadCount(m_pUi->m_pSeedsPerTubeE->text());
    if (!ConfirmSeedCount(TubeSeedCount(nRings, nPerRing)))
        return;
    AddSeedsFromPage(TubeSeeds(dCentre, dNormal, ReadNumber(m_pUi->m_pTubeRadiusE->text()), nRings, nPerRing));
}

// ---------------------------------------------------------------- rectangle

void CStreamlineDataDock::UpdateRectangleLabels(int nPlane)
{
    // Each row holds the M, N and constant axis of one plane: row 1 is the XZ plane at a constant
    // Y. The rows must agree with the axis indices in ComputeRectangleRanges, or the labels would
    // name the wrong ranges.
    static const char* const s_szAxes[3][3] = {{"X", "Y", "Z"}, {"X", "Z", "Y"}, {"Y", "Z", "X"}};
    if (nPlane >= 0 && nPlane <= 2) {
        m_pUi->m_pMDirectionT_2->setText(s_szAxes[nPlane][0]);
        m_pUi->m_pNDirectionT_2->setText(s_szAxes[nPlane][1]);
        m_pUi->m_pRectConstantT->setText(s_szAxes[nPlane][2]);
    }
    ConnectRectangleSliders();
}

// Runs again on each change of plane. The unique connections make a repeat harmless; plain ones
// would pile up and call each slot several times per move.
void CStreamlineDataDock::ConnectRectangleSliders()
{
    for (CMultipleHandleSlider* p : std::initializer_list<CMultipleHandleSlider*>{
             m_pUi->m_pMDirectionRSlider, m_pUi->m_pNDirectionRSlider, m_pUi->m_pRectConstRSlider})
        p->SetInverted(false);
    m_pUi->m_pMDirectionRSlider->m_bFixedRange = true;
    m_pUi->m_pNDirectionRSlider->m_bFixedRange = true;
    m_pUi->m_pRectConstRSlider->m_bFixedRange = true;
    connect(m_pUi->m_pMDirectionRSlider, &CRangeSlider::MinValueChanged, this, &CStreamlineDataDock::SlotMMinChanged,
            Qt::UniqueConnection);
    connect(m_pUi->m_pMDirectionRSlider, &CRangeSlider::MaxValueChanged, this, &CStreamlineDataDock::SlotMMaxChanged,
            Qt::UniqueConnection);
    connect(m_pUi->m_pNDirectionRSlider, &CRangeSlider::MinValueChanged, this, &CStreamlineDataDock::SlotNMinChanged,
            Qt::UniqueConnection);
    connect(m_pUi->m_pNDirectionRSlider, &CRangeSlider::MaxValueChanged, this, &CStreamlineDataDock::SlotNMaxChanged,
            Qt::UniqueConnection);
    connect(m_pUi->m_pRectConstRSlider, &CSingleSlider::Changed, this, &CStreamlineDataDock::SlotValueChanged,
            Qt::UniqueConnection);
}

void CStreamlineDataDock::ComputeRectangleRanges()
{
    // All six limits are zeroed first, so an early return leaves flat ranges and not those of the
    // plane chosen before.
    m_dRectMMin = m_dRectMMax = m_dRectNMin = m_dRectNMax = m_dRectConstMin = m_dRectConstMax = 0.0;
    const int nPlane = m_pUi->m_pChoosePlaneCB->currentIndex();
    if (!m_pRangeIntersector || nPlane < 0 || nPlane > 2)
        return;
    // The M, N and constant axes as indices, 0 for X, 1 for Y and 2 for Z. Plane 2 reads M from Y,
    // N from Z and the constant from X.
    static const int s_nAxes[3][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}};
    m_pRangeIntersector->SetItems(GetZoneSelectableIds());
    double* pTargets[3][2] = {{&m_dRectMMin, &m_dRectMMax}, {&m_dRectNMin, &m_dRectNMax},
                              {&m_dRectConstMin, &m_dRectConstMax}};
    for (int a = 0; a < 3; ++a) {
        DVector3D dAxis;
        dAxis[s_nAxes[nPlane][a]] = 1.0;
        // The extent of the zones along one axis; it goes to the pair of members that stands for
        // this role in the chosen plane.
        const QPair<double, double> qRange = m_pRangeIntersector->GetPlaneRange(dAxis);
        *pTargets[a][0] = qRange.first;
        *pTargets[a][1] = qRange.second;
    }
}

// Resets the page to a default rectangle for the chosen plane: the middle half of the M and N
// ranges, at the middle of the constant range. Whatever the edits held before is overwritten.
void CStreamlineDataDock::SetupRectanglePage()
{
    if (!GetBoundStreamline())
        return;
    ComputeRectangleRanges();
    const auto fnQuarter = [](double lo, double hi, double& a, double& b) {
        // A range of 0 to 8 gives handles at 2 and 6. A flat range has a quarter of 0, so both
        // handles fall on its one value.
        const double e = std::fabs(hi - lo);
        a = lo + e / 4.0;
        b = hi - e / 4.0;
    };
    double m0, m1, n0, n1;
    fnQuarter(m_dRectMMin, m_dRectMMax, m0, m1);
    fnQuarter(m_dRectNMin, m_dRectNMax, n0, n1);
    // The midpoint of the constant range: 2 to 10 gives 2 + 8 / 2 = 6.
    const double c = m_dRectConstMin + std::fabs(m_dRectConstMax - m_dRectConstMin) / 2.0;
    const bool bUpdating = m_bUpdatingWidgets;
    // While the flag is set, CopyHandleToEdit ignores the sliders. Without it each SetValue below
    // would replace an edit's text with a two-decimal one and redraw a half-configured rectangle.
    m_bUpdatingWidgets = true;
    m_pUi->m_pMDirectionStartE_2->setText(SeedPageNumberText(m0));
    m_pUi->m_pMDirectionEndE_2->setText(SeedPageNumberText(m1));
    m_pUi->m_pNDirectionStartE_2->setText(SeedPageNumberText(n0));
    m_pUi->m_pNDirectionEndE_2->setText(SeedPageNumberText(n1));
    m_pUi->m_pConstDirectionStartE->setText(SeedPageNumberText(m_dRectConstMin));
    m_pUi->m_pConstDirectionEndE->setText(SeedPageNumberText(m_dRectConstMax));
    m_pUi->m_pConstantDirE->setText(SeedPageNumberText(c));
    // One row for each slider, with its range, its handle values in handle order and the edits
    // that are enabled or disabled with it. The constant slider has a single handle, and its row
    // also takes the two edits that show the ends of the range.
    const struct
    {
        CMultipleHandleSlider* pSlider;
        double dMin, dMax;
        QVector<double> qValues;
        QVector<QWidget*> qEdits;
    } qDirections[] = {
        {m_pUi->m_pMDirectionRSlider, m_dRectMMin, m_dRectMMax, {m0, m1},
         {m_pUi->m_pMDirectionStartE_2, m_pUi->m_pMDirectionEndE_2}},
        {m_pUi->m_pNDirectionRSlider, m_dRectNMin, m_dRectNMax, {n0, n1},
         {m_pUi->m_pNDirectionStartE_2, m_pUi->m_pNDirectionEndE_2}},
        {m_pUi->m_pRectConstRSlider, m_dRectConstMin, m_dRectConstMax, {c},
         {m_pUi->m_pConstantDirE, m_pUi->m_pConstDirectionStartE, m_pUi->m_pConstDirectionEndE}}};
    for (const auto& s : qDirections) {
        s.pSlider->setEnabled(true);
        // The range goes in before the values, so that the handles are placed within the new
        // limits and not those of the plane before.
        s.pSlider->SetRange(s.dMin, s.dMax);
        for (int h = 0; h < s.qValues.size(); ++h)
            s.pSlider->SetValue(h, s.qValues[h]);
        // A flat direction has nothing to choose: its slider and edits rest,
        // showing the one value it has.
        const bool bFlat = s.dMin == s.dMax;
        if (bFlat) {
            CDebugLog::Instance().Print("range should be 0", 2);
            s.pSlider->setEnabled(false);
        }
        for (QWidget* p : s.qEdits)
            p->setEnabled(!bFlat);
    }
    m_bUpdatingWidgets = bUpdating;
}

// The outline follows the slider handles, not the edits. An edit therefore has to move its handle
// before it calls this.
void CStreamlineDataDock::UpdateRectanglePreview()
{
    const int nPlane = m_pUi->m_pChoosePlaneCB->currentIndex();
    SetSeedCurve(RectangleOutline(nPlane, m_pUi->m_pMDirectionRSlider->GetValue(0),
                                  m_pUi->m_pMDirectionRSlider->GetValue(1), m_pUi->m_pNDirectionRSlider->GetValue(0),
                                  m_pUi->m_pNDirectionRSlider->GetValue(1), m_pUi->m_pRectConstRSlider->GetValue(0)));
}

// Shared by the four M and N edits. It limits the typed number, writes it back to the edit, moves
// the matching handle and redraws the outline.
void CStreamlineDataDock::FinishRectangleEdit(bool bStart, bool bM)
{
    QLineEdit* pEdit = bM ? (bStart ? m_pUi->m_pMDirectionStartE_2 : m_pUi->m_pMDirectionEndE_2)
                          : (bStart ? m_pUi->m_pNDirectionStartE_2 : m_pUi->m_pNDirectionEndE_2);
    CMultipleHandleSlider* pSlider = bM ? m_pUi->m_pMDirectionRSlider : m_pUi->m_pNDirectionRSlider;
    const double dMin = bM ? m_dRectMMin : m_dRectNMin;
    const double dMax = bM ? m_dRectMMax : m_dRectNMax;
    double x = ReadNumber(pEdit->text());
    // A start may not fall below the range or pass the end handle, and an end mirrors this. With a
    // range of 0 to 10 and the end handle at 6, a start of 8 becomes 6 and a start of -3 becomes
    // 0.
    if (bStart)
        x = x < dMin ? dMin : qMin(x, pSlider->GetValue(1));
    else
        x = x > dMax ? dMax : qMax(x, pSlider->GetValue(0));
    const bool bUpdating = m_bUpdatingWidgets;
    m_bUpdatingWidgets = true;
    // The edit shows two decimals while the handle receives the unrounded number, so 1.239 reads
    // 1.24 but the outline is asked for 1.239.
    pEdit->setText(QString::number(x, 'f', 2));
    pSlider->SetValue(bStart ? 0 : 1, x);
    m_bUpdatingWidgets = bUpdating;
    UpdateRectanglePreview();
}

void CStreamlineDataDock::on_m_pMDirectionStartE_2_editingFinished() { FinishRectangleEdit(true, true); }
void CStreamlineDataDock::on_m_pMDirectionEndE_2_editingFinished() { FinishRectangleEdit(false, true); }
void CStreamlineDataDock::on_m_pNDirectionStartE_2_editingFinished() { FinishRectangleEdit(true, false); }
void CStreamlineDataDock::on_m_pNDirectionEndE_2_editingFinished() { FinishRectangleEdit(false, false); }

void CStreamlineDataDock::on_m_pConstantDirE_editingFinished()
{
    double x = ReadNumber(m_pUi->m_pConstantDirE->text());
    // Kept within the constant range: with a range of 0 to 5, an entry of 7 becomes 5.
    x = x > m_dRectConstMax ? m_dRectConstMax : qMax(x, m_dRectConstMin);
    const bool bUpdating = m_bUpdatingWidgets;
    // Set so that the slider's change signal does not come back through CopyHandleToEdit and cut
    // the four decimals down to two.
    m_bUpdatingWidgets = true;
    m_pUi->m_pConstantDirE->setText(QString::number(x, 'f', 4));
    m_pUi->m_pRectConstRSlider->SetValue(0, x);
    m_bUpdatingWidgets = bUpdating;
    UpdateRectanglePreview();
}

// The way from a dragged handle to its edit; FinishRectangleEdit is the way back. The flag tells
// the two apart: when code moves the handle, this returns at once.
void CStreamlineDataDock::CopyHandleToEdit(QLineEdit* pEdit, double d)
{
    if (m_bUpdatingWidgets)
        return;
    m_bUpdatingWidgets = true;
    pEdit->setText(QString::number(d, 'f', 2));
    // Plain false is right here, because the check at the top lets the method go on only when the
    // flag was false.
    m_bUpdatingWidgets = false;
    UpdateRectanglePreview();
}

void CStreamlineDataDock::SlotMMinChanged(double d) { CopyHandleToEdit(m_pUi->m_pMDirectionStartE_2, d); }
void CStreamlineDataDock::SlotMMaxChanged(double d) { CopyHandleToEdit(m_pUi->m_pMDirectionEndE_2, d); }
void CStreamlineDataDock::SlotNMinChanged(double d) { CopyHandleToEdit(m_pUi->m_pNDirectionStartE_2, d); }
void CStreamlineDataDock::SlotNMaxChanged(double d) { CopyHandleToEdit(m_pUi->m_pNDirectionEndE_2, d); }
void CStreamlineDataDock::SlotValueChanged(double d) { CopyHandleToEdit(m_pUi->m_pConstantDirE, d); }

void CStreamlineDataDock::on_m_pRectangeAddSeedsB_clicked()
{
    if (!GetBoundStreamline())
        return;
    const qint64 nRows = ReadCount(m_pUi->m_pRectangleNRowsE->text());
    const qint64 nCols = ReadCount(m_pUi->m_pRectangleNColsE->text());
    // The total is rows times columns, and it is confirmed before RectangleSeeds builds a point.
    if (!ConfirmSeedCount(SaturatedProduct(nRows, nCols)))
        return;
    // The corners are read from the edits, so the seeds use the numbers as they are written there,
    // with their rounding.
    AddSeedsFromPage(RectangleSeeds(m_pUi->m_pChoosePlaneCB->currentIndex(),
                                    ReadNumber(m_pUi->m_pMDirectionStartE_2->text()),
                                    ReadNumber(m_pUi->m_pMDirectionEndE_2->text()),
                                    ReadNumber(m_pUi->m_pNDirectionStartE_2->text()),
                                    ReadNumber(m_pUi->m_pNDirectionEndE_2->text()),
                                    ReadNumber(m_pUi->m_pConstantDirE->text()), nRows, nCols));
}

// ---------------------------------------------------------------- computational plane

namespace {

// The in-plane directions of a constant direction 0 I, 1 J, 2 K.
void SeedPlaneDirections(int nConstant, int& nOne, int& nTwo)
{
    nOne = nConstant == 0 ? 1 : 0;
    nTwo = nConstant == 2 ? 1 : 2;
}

// Any text other than I, J or K gives -1, which callers take as no direction and leave their state
// alone.
int SeedPlaneDirectionOfText(const QString& s)
{
    return s == "I" ? 0 : (s == "J" ? 1 : (s == "K" ? 2 : -1));
}

} // namespace

// The rows follow the order of GetZoneSelectables, and the slots below use a row number as an
// index into that list. Sorting or filtering the combo alone would make them pick the wrong zone.
void CStreamlineDataDock::FillCPZoneList()
{
    QComboBox* pZones = m_pUi->m_pCPZoneCB;
    // Clearing the combo and adding its first item both change the current row, so unless signals
    // are blocked the zone slot already runs during the fill.
    pZones->clear();
    for (ISelectable* p : GetZoneSelectables())
        pZones->addItem(p->GetColumnText(0) + " " + p->GetColumnText(1), QVariant::fromValue(p->GetId()));
    PrepareCPLimitControls();
}

// Called on every fill and zone change, so each connection is unique. It does nothing while
// widgets are being updated by code.
void CStreamlineDataDock::PrepareCPLimitControls()
{
    if (m_bUpdatingWidgets)
        return;
    for (CRangeSlider* p : {m_pUi->m_pCPLimitOneRS, m_pUi->m_pCPLimitTwoRS}) {
        p->SetInverted(false);
        p->setEnabled(true);
    }
    // The constant value's spin box and slider drive each other. This does not loop, because each
    // emits valueChanged only when its value really changes.
    connect(m_pUi->m_pCPConstantValueSB, qOverload<int>(&QSpinBox::valueChanged), m_pUi->m_pCPConstantValueS,
            &QSlider::setValue, Qt::UniqueConnection);
    connect(m_pUi->m_pCPConstantValueS, &QSlider::valueChanged, m_pUi->m_pCPConstantValueSB, &QSpinBox::setValue,
            Qt::UniqueConnection);
    connect(m_pUi->m_pCPLimitOneRS, &CRangeSlider::MinValueChanged, this,
            &CStreamlineDataDock::SlotOneMinLimitChanged, Qt::UniqueConnection);
    connect(m_pUi->m_pCPLimitOneRS, &CRangeSlider::MaxValueChanged, this,
            &CStreamlineDataDock::SlotOneMaxLimitChanged, Qt::UniqueConnection);
    connect(m_pUi->m_pCPLimitTwoRS, &CRangeSlider::MinValueChanged, this,
            &CStreamlineDataDock::SlotTwoMinLimitChanged, Qt::UniqueConnection);
    connect(m_pUi->m_pCPLimitTwoRS, &CRangeSlider::MaxValueChanged, this,
            &CStreamlineDataDock::SlotTwoMaxLimitChanged, Qt::UniqueConnection);
}

void CStreamlineDataDock::on_m_pCPZoneCB_currentIndexChanged(int nIndex)
{
    PrepareCPLimitControls();
    ISimulation* pSimulation = GetBoundSimulation();
    if (!pSimulation)
        return;
    // An id of -1 stands for no zone, and the limits then stay as they were.
    const qint64 nZone = GetZoneIdByIndex(nIndex);
    CItem* pItem = nZone == -1 ? nullptr : pSimulation->FindItem(nZone, -1);
    if (!pItem)
        return;
    // Plane indices start at 1 and run up to the zone's own dimensions, so a new zone always
    // begins with its full extent.
    ConfigureCPLimits(m_pUi->m_pCPConstantDirectionCB->currentText(), pItem->GetDimensions(), IVector3D(1, 1, 1));
    update();
}

void CStreamlineDataDock::on_m_pCPConstantDirectionCB_currentIndexChanged(int)
{
    const QList<ISelectable*> qZones = GetZoneSelectables();
    const int nIndex = m_pUi->m_pCPZoneCB->currentIndex();
    // The row is checked against a freshly read zone list, since the combo may be empty or the
    // list may have changed since the fill.
    if (nIndex < 0 || nIndex >= qZones.size())
        return;
    // The zone item's own dimensions; a zone without an item has no plane.
    ISimulation* pSimulation = GetBoundSimulation();
    CItem* pItem = pSimulation ? pSimulation->FindItem(qZones[nIndex]->GetItemId(), -1) : nullptr;
    if (!pItem)
        return;
    // Changing the direction discards the limits set by hand: both pairs return to the full extent
    // and the constant value to its lowest index.
    ConfigureCPLimits(m_pUi->m_pCPConstantDirectionCB->currentText(), pItem->GetDimensions(), IVector3D(1, 1, 1));
    m_pUi->m_pCPLimitOneRS->update();
    // Follows the new limits, because the surface reads its position and extent back from the spin
    // boxes.
    UpdateCPSurface();
    update();
}

void CStreamlineDataDock::ConfigureCPLimits(const QString& sDirection, const IVector3D& nUpper,
                                            const IVector3D& nLower)
{
    const int c = SeedPlaneDirectionOfText(sDirection);
    if (c < 0) {
        update();
        return;
    }
    int d1 = 0, d2 = 0;
    SeedPlaneDirections(c, d1, d2);
    const bool bUpdating = m_bUpdatingWidgets;
    // Each range or value set below can fire a slot. The flag keeps SetCPLimit and
    // SetCPConstantValue from rebuilding the surface while only some of the boxes hold the new
    // limits.
    m_bUpdatingWidgets = true;
    m_qCPMinIJK = nLower;
    m_qCPMaxIJK = nUpper;
    // Grid indices are 64-bit and the spin boxes hold int, so values are brought into 0 to INT_MAX
    // before the cast.
    const auto fnClampInt = [](qint64 n) { return int(qBound<qint64>(0, n, INT_MAX)); };
    // Ranges are set before values, since a spin box forces a value into the range it has at that
    // moment.
    m_pUi->m_pCPConstantValueSB->setRange(fnClampInt(nLower[c]), fnClampInt(nUpper[c]));
    m_pUi->m_pCPConstantValueS->setRange(fnClampInt(nLower[c]), fnClampInt(nUpper[c]));
    m_pUi->m_pCPConstantValueSB->setValue(fnClampInt(nLower[c]));
    m_pUi->m_pCPConstantValueS->setValue(fnClampInt(nLower[c]));
    static const char* const s_szNames = "IJK";
    m_pUi->m_pCPIncrementOneT->setText(QString("Increment %1").arg(s_szNames[d1]));
    m_pUi->m_pCPIncrementTwoT->setText(QString("Increment %1").arg(s_szNames[d2]));
    m_pUi->m_pCPLimitOneT->setText(QString("Limit %1").arg(s_szNames[d1]));
    m_pUi->m_pCPLimitTwoT->setText(QString("Limit %1").arg(s_szNames[d2]));
    // The two in-plane directions with their widgets, so that one loop sets up both in the same
    // way.
    const struct
    {
        int d;
        QSpinBox *pLower, *pUpper, *pIncrement;
        CRangeSlider* pSlider;
    } qPairs[] = {{d1, m_pUi->m_pCPLimitOneLowerSB, m_pUi->m_pCPLimitOneUpperSB, m_pUi->m_pCPIncrementOneSB,
                   m_pUi->m_pCPLimitOneRS},
                  {d2, m_pUi->m_pCPLimitTwoLowerSB, m_pUi->m_pCPLimitTwoUpperSB, m_pUi->m_pCPIncrementTwoSB,
                   m_pUi->m_pCPLimitTwoRS}};
    for (const auto& s : qPairs) {
        const int lo = fnClampInt(nLower[s.d]), hi = fnClampInt(nUpper[s.d]);
        for (QSpinBox* p : {s.pLower, s.pUpper})
            p->setRange(lo, hi);
        s.pLower->setValue(lo);
        s.pUpper->setValue(hi);
        s.pSlider->setEnabled(true);
        s.pSlider->SetRange(lo, hi);
        s.pSlider->SetValue(0, lo);
        s.pSlider->SetValue(1, hi);
        // The number of indices in the direction, at least 1 even for an empty range. It is both
        // the top and the starting value of the increment: limits of 1 and 21 give 21.
        const int nCount = qMax(1, hi - lo + 1);
        s.pIncrement->setRange(1, nCount);
        s.pIncrement->setValue(nCount);
        m_qCPIncrement[s.d] = nCount;
    }
    // Zero marks the constant direction. The Add button takes it to mean a single index and builds
    // no lattice there.
    m_qCPIncrement[c] = 0;
    m_bUpdatingWidgets = bUpdating;
}

// Every change of a limit box ends here, typed or dragged. Pair 0 is the first in-plane direction
// and any other number the second. The accepted value goes to both the box and the slider, and the
// surface then follows.
void CStreamlineDataDock::SetCPLimit(int nPair, bool bUpper, int nValue)
{
    if (m_bUpdatingWidgets)
        return;
    QSpinBox* pLower = nPair == 0 ? m_pUi->m_pCPLimitOneLowerSB : m_pUi->m_pCPLimitTwoLowerSB;
    QSpinBox* pUpper = nPair == 0 ? m_pUi->m_pCPLimitOneUpperSB : m_pUi->m_pCPLimitTwoUpperSB;
    CRangeSlider* pSlider = nPair == 0 ? m_pUi->m_pCPLimitOneRS : m_pUi->m_pCPLimitTwoRS;
    m_bUpdatingWidgets = true;
    // The two limits may meet but not cross. With a lower limit of 4, an upper one of 2 becomes 4;
    // with an upper limit of 9, a lower one of 12 becomes 9.
    const int v = bUpper ? qBound(pLower->value(), nValue, pUpper->maximum()) : qBound(1, nValue, pUpper->value());
    QSpinBox* pBox = bUpper ? pUpper : pLower;
    // Writing the corrected value fires the box's slot again, which returns at once because the
    // flag is set.
    if (pBox->value() != v)
        pBox->setValue(v);
    pSlider->SetValue(bUpper ? 1 : 0, v);
    UpdateCPSurface();
    m_bUpdatingWidgets = false;
}

void CStreamlineDataDock::on_m_pCPLimitOneLowerSB_valueChanged(int v) { SetCPLimit(0, false, v); }
void CStreamlineDataDock::on_m_pCPLimitOneUpperSB_valueChanged(int v) { SetCPLimit(0, true, v); }
void CStreamlineDataDock::on_m_pCPLimitTwoLowerSB_valueChanged(int v) { SetCPLimit(1, false, v); }
void CStreamlineDataDock::on_m_pCPLimitTwoUpperSB_valueChanged(int v) { SetCPLimit(1, true, v); }

// Handle positions are doubles and the cast cuts the fraction off, so 7.9 selects index 7.
void CStreamlineDataDock::SetCPLimitFromHandle(QSpinBox* pBox, double d)
{
    // The spin box's own slot clamps the value.
    pBox->setValue(int(d));
    // A box that already shows the index emits nothing, so the surface is refreshed here for that
    // case as well.
    UpdateCPSurface();
}

void CStreamlineDataDock::SlotOneMinLimitChanged(double d) { SetCPLimitFromHandle(m_pUi->m_pCPLimitOneLowerSB, d); }
void CStreamlineDataDock::SlotOneMaxLimitChanged(double d) { SetCPLimitFromHandle(m_pUi->m_pCPLimitOneUpperSB, d); }
void CStreamlineDataDock::SlotTwoMinLimitChanged(double d) { SetCPLimitFromHandle(m_pUi->m_pCPLimitTwoLowerSB, d); }
void CStreamlineDataDock::SlotTwoMaxLimitChanged(double d) { SetCPLimitFromHandle(m_pUi->m_pCPLimitTwoUpperSB, d); }

// The spin box and the slider both report here. The flag stops the second one, which changes in
// response, from entering again.
void CStreamlineDataDock::SetCPConstantValue(int v)
{
    if (m_bUpdatingWidgets)
        return;
    m_bUpdatingWidgets = true;
    m_pUi->m_pCPConstantValueSB->setValue(v);
    m_pUi->m_pCPConstantValueS->setValue(v);
    m_bUpdatingWidgets = false;
    UpdateCPSurface();
}

void CStreamlineDataDock::on_m_pCPConstantValueSB_valueChanged(int v) { SetCPConstantValue(v); }
void CStreamlineDataDock::on_m_pCPConstantValueS_valueChanged(int v) { SetCPConstantValue(v); }

void CStreamlineDataDock::ReadCPLimits()
{
    const int c = SeedPlaneDirectionOfText(m_pUi->m_pCPConstantDirectionCB->currentText());
    if (c < 0)
        return;
    int d1 = 0, d2 = 0;
    SeedPlaneDirections(c, d1, d2);
    m_qCPMinIJK[d1] = m_pUi->m_pCPLimitOneLowerSB->value();
    m_qCPMaxIJK[d1] = m_pUi->m_pCPLimitOneUpperSB->value();
    m_qCPMinIJK[d2] = m_pUi->m_pCPLimitTwoLowerSB->value();
    m_qCPMaxIJK[d2] = m_pUi->m_pCPLimitTwoUpperSB->value();
    m_qCPMinIJK[c] = m_qCPMaxIJK[c] = m_pUi->m_pCPConstantValueSB->value();
}

// Only the in-plane increments are read. The constant direction keeps the 0 that ConfigureCPLimits
// stored, which the Add button depends on.
void CStreamlineDataDock::ReadCPIncrements()
{
    const int c = SeedPlaneDirectionOfText(m_pUi->m_pCPConstantDirectionCB->currentText());
    if (c < 0)
        return;
    int d1 = 0, d2 = 0;
    SeedPlaneDirections(c, d1, d2);
    m_qCPIncrement[d1] = m_pUi->m_pCPIncrementOneSB->value();
    m_qCPIncrement[d2] = m_pUi->m_pCPIncrementTwoSB->value();
}

// Brings the preview surface in line with the zone, direction, limits and constant value now on
// the page. Without a simulation, a zone or its item, it leaves the present surface as it is.
void CStreamlineDataDock::UpdateCPSurface()
{
    ISimulation* pSimulation = GetBoundSimulation();
    const qint64 nZone = GetZoneIdByIndex(m_pUi->m_pCPZoneCB->currentIndex());
    CItem* pItem = pSimulation && nZone != -1 ? pSimulation->FindItem(nZone, -1) : nullptr;
    if (!pItem)
        return;
    // The row number serves as the direction here, while ReadCPLimits goes by the row's text. The
    // combo must therefore list I, J and K in that order.
    const int nDirection = qBound(0, m_pUi->m_pCPConstantDirectionCB->currentIndex(), 2);
    ReadCPLimits();
    const qint64 v = qBound<qint64>(1, m_pUi->m_pCPConstantValueSB->value(), pItem->GetDimensions()[nDirection]);
    // Only modules 0 and 1 get a grid-plane surface. The limits have been read by then, so the
    // stored range is current for the others too.
    if (pSimulation->GetModuleId() != 0 && pSimulation->GetModuleId() != 1)
        return;
    // The same zone keeps its surface and only has it moved. The zone is fixed at construction, so
    // another one needs a new surface.
    if (m_pCPSurfaceSelectable && m_nCPSurfaceZoneId == nZone) {
        m_pCPSurfaceSelectable->SetConstantDirection(nDirection);
        m_pCPSurfaceSelectable->SetPosition(nDirection, v);
        m_pCPSurfaceSelectable->SetRangeMinIJK(m_qCPMinIJK);
        m_pCPSurfaceSelectable->SetRangeMaxIJK(m_qCPMaxIJK);
    } else {
        delete m_pCPSurfaceSelectable;
        m_pCPSurfaceSelectable = new CSurfaceSelectable(s_nPlaneSurfaceKind, m_nSimulationId, m_nViewId, nZone,
                                                        nDirection, v, m_qCPMinIJK, m_qCPMaxIJK, false);
        m_pCPSurfaceSelectable->SetWireframeColor(QColor(255, 255, 0), false);
        m_pCPSurfaceSelectable->SetDisplayType(1, false);
        // Remembered for the reuse test above; without it every change of a limit would build a
        // new surface.
        m_nCPSurfaceZoneId = nZone;
    }
    UpdateSeedingSurfaceVisibility();
    RedrawSimulation();
}

// Page 4 owns the grid plane and page 5 the coordinate plane, and each shows only on its own page
// with the box checked. Both are set on every call, so that leaving a page hides its surface.
void CStreamlineDataDock::UpdateSeedingSurfaceVisibility()
{
    const bool bShown = m_pUi->m_pShowSeedingSurfaceCB->isChecked();
    const int nPage = m_pUi->stackedWidget->currentIndex();
    if (m_pSeedingSurfaceSelectable)
        m_pSeedingSurfaceSelectable->SetVisible(nPage == 5 && bShown, false);
    if (m_pCPSurfaceSelectable)
        m_pCPSurfaceSelectable->SetVisible(nPage == 4 && bShown, false);
    RedrawSimulation();
}

void CStreamlineDataDock::on_m_pShowSeedingSurfaceCB_toggled(bool)
{
    if (!m_bUpdatingWidgets)
        UpdateSeedingSurfaceVisibility();
}

// Builds the lattice of grid nodes inside the limits and adds their positions as seeds. The order
// is limits, count, confirmation and only then the grid, so a refusal never fetches it.
void CStreamlineDataDock::on_m_pCPAddSeedB_clicked()
{
    ISimulation* pSimulation = GetBoundSimulation();
    const int nIndex = m_pUi->m_pCPZoneCB->currentIndex();
    const QList<ISelectable*> qZones = GetZoneSelectables();
    const qint64 nZone = GetZoneIdByIndex(nIndex);
    CItem* pItem = pSimulation && nZone != -1 ? pSimulation->FindItem(nZone, -1) : nullptr;
    if (!pItem || !GetBoundStreamline() || nIndex < 0 || nIndex >= qZones.size())
        return;
    // Both are read again from the widgets, because the stored increments are not updated when
    // their boxes change.
    ReadCPIncrements();
    ReadCPLimits();
    // The lattice covers what the limits and the preview show, and each index
    // once, however the increment divides the range.
    const IVector3D nDimensions = pItem->GetDimensions();
    QVector<qint64> qIndices[3];
    qint64 nCount = 1;
    for (int d = 0; d < 3; ++d) {
        // The limits are held inside the zone, and the upper one never falls below the lower. A
        // dimension below 1 counts as 1, which keeps the bounds of qBound in order.
        const qint64 lo = qBound<qint64>(1, m_qCPMinIJK[d], qMax<qint64>(1, nDimensions[d]));
        const qint64 hi = qBound<qint64>(lo, m_qCPMaxIJK[d], qMax<qint64>(1, nDimensions[d]));
        // An increment of 0 belongs to the constant direction and gives just its one index.
        qIndices[d] = m_qCPIncrement[d] == 0 ? QVector<qint64>{lo} : LatticeIndices(lo, hi, m_qCPIncrement[d]);
        // The count is the product over the three directions: 5 by 3 indices in a constant plane
        // make 5 * 3 * 1 = 15 seeds.
        nCount = SaturatedProduct(nCount, qIndices[d].size());
    }
    if (!ConfirmSeedCount(nCount))
        return;
    IGrid* pGrid = CGridManager::Instance()->getGrid(m_nSimulationId, qZones[nIndex]->GetItemId(), -1, -1.0);
    if (!pGrid)
        return;
    QVector<DVector3D> qPoints;
    qPoints.reserve(int(nCount));
    for (qint64 i : qIndices[0])
        for (qint64 j : qIndices[1])
            for (qint64 k : qIndices[2])
                qPoints.append(pGrid->PointAt(IVector3D(i, j, k)));
    // The grid is given back only after the last PointAt; from here on the points live in the list
    // alone.
    pGrid->Dispose();
    AddSeedsFromPage(qPoints);
}

// ---------------------------------------------------------------- coordinate surface

DVector3D CStreamlineDataDock::GetSeedingPlaneNormal() const
{
    // Row 1 is a plane of constant Y and row 2 of constant Z. Every other row, including -1 for no
    // selection, means constant X.
    switch (m_pUi->m_pSSPlaneCB->currentIndex()) {
    case 1:
        return DVector3D(0, 1, 0);
    case 2:
        return DVector3D(0, 0, 1);
    default:
        return DVector3D(1, 0, 0);
    }
}

// A null intersector is allowed and ignored. The items go in first, because the fit works on the
// items the intersector holds.
void CStreamlineDataDock::FitIntersectorToZones(CPlaneIntersector* pIntersector) const
{
    if (!pIntersector)
        return;
    pIntersector->SetItems(GetZoneSelectableIds());
    pIntersector->FitPlaneToItems();
}

// Creates the coordinate surface on first need and keeps it for later calls. False means that
// there is no bound simulation or that its module id lies outside 0 to 3, and the caller must not
// use the surface then.
bool CStreamlineDataDock::EnsureSeedingSurfaceSelectable()
{
    if (m_pSeedingSurfaceSelectable)
        return true;
    ISimulation* pSimulation = GetBoundSimulation();
    if (!pSimulation || pSimulation->GetModuleId() < 0 || pSimulation->GetModuleId() > 3)
        return false;
    // The kind of the cut: 2 over structured zones, 4 over unstructured ones.
    const qint64 nKind = pSimulation->GetModuleId() <= 1 ? 2 : 4;
    m_pSeedingSurfaceSelectable = new CCoordinateSurfaceSelectable(nKind, m_nSimulationId, m_nViewId, -1, false);
    // It starts hidden; UpdateSeedingSurfaceVisibility shows it once its page is open and the box
    // is checked.
    m_pSeedingSurfaceSelectable->SetVisible(false, false);
    return true;
}

// Measures the zones along X, Y and Z, then sets the slider and the edits for the chosen axis. It
// only prepares the widgets; ApplySeedingSurfacePlane moves the plane.
void CStreamlineDataDock::SetupSeedingSurfacePage()
{
    if (!GetBoundStreamline() || !m_pRangeIntersector)
        return;
    FitIntersectorToZones(m_pRangeIntersector);
    DVector3D lo, hi;
    for (int a = 0; a < 3; ++a) {
        DVector3D dAxis;
        dAxis[a] = 1.0;
        const QPair<double, double> q = m_pRangeIntersector->GetPlaneRange(dAxis);
        lo[a] = q.first;
        hi[a] = q.second;
    }
    // Kept for the Add button, which spreads the seeds over these bounds, so the page has to be
    // set up before seeds are added.
    m_dSSBoundsMin = lo;
    m_dSSBoundsMax = hi;
    EnsureSeedingSurfaceSelectable();
    const bool bUpdating = m_bUpdatingWidgets;
    double dLow = 0.0, dHigh = 0.0, dCurrent = 0.0;
    // For the selectable the page was last set up for, the chosen axis and position are kept. A
    // different one starts at row 0 with position 0.
    if (m_nSSSelectableId == m_nSelectableId) {
        const int a = m_pUi->m_pSSPlaneCB->currentIndex() == 1 ? 1 : (m_pUi->m_pSSPlaneCB->currentIndex() == 2 ? 2 : 0);
        dLow = lo[a];
        dHigh = hi[a];
        dCurrent = ReadNumber(m_pUi->m_pSSPlaneCurE->text());
    } else {
        // Without the flag, the change of row would run the combo's slot, which calls this method
        // again.
        m_bUpdatingWidgets = true;
        m_pUi->m_pSSPlaneCB->setCurrentIndex(0);
        m_bUpdatingWidgets = bUpdating;
        m_nSSSelectableId = m_nSelectableId;
        dLow = lo.x;
        dHigh = hi.x;
        dCurrent = 0.0;
    }
    // Pulls the position into the range: 0 becomes 2 for a range of 2 to 8 and stays 0 for a range
    // of -5 to 5.
    dCurrent = qMax(qMin(dCurrent, dHigh), dLow);
    // Set again for the slider, whose change signal would otherwise move the surface before the
    // edits hold the new numbers.
    m_bUpdatingWidgets = true;
    m_pUi->m_pSSPlaneSlider->SetInverted(false);
    m_pUi->m_pSSPlaneSlider->SetRange(dLow, dHigh);
    m_pUi->m_pSSPlaneSlider->SetValue(0, dCurrent);
    m_pUi->m_pSSPlaneMinE->setText(SeedPageNumberText(dLow));
    m_pUi->m_pSSPlaneMaxE->setText(SeedPageNumberText(dHigh));
    m_pUi->m_pSSPlaneCurE->setText(SeedPageNumberText(dCurrent));
    m_bUpdatingWidgets = bUpdating;
    connect(m_pUi->m_pSSPlaneSlider, &CSingleSlider::Changed, this, &CStreamlineDataDock::SlotSSPlaneSliderChanged,
            Qt::UniqueConnection);
}

// Moves the coordinate surface to the axis and position on the page. The position comes from the
// edit, so callers must write the edit first.
void CStreamlineDataDock::ApplySeedingSurfacePlane()
{
    if (!m_pSelectable || !GetBoundStreamline() || !EnsureSeedingSurfaceSelectable())
        return;
    CPlaneIntersector* pIntersector = m_pSeedingSurfaceSelectable->GetPlaneIntersector();
    // The fit comes before SetPlane, so that the plane chosen on the page is the one that stands
    // at the end.
    FitIntersectorToZones(pIntersector);
    if (pIntersector)
        pIntersector->SetPlane(GetSeedingPlaneNormal(), ReadNumber(m_pUi->m_pSSPlaneCurE->text()));
    // The drawables were built for the old plane and have to be invalidated before the redraw that
    // the visibility update asks for.
    for (IDrawable* p : m_pSeedingSurfaceSelectable->GetDrawables(false))
        p->Invalidate();
    UpdateSeedingSurfaceVisibility();
}

void CStreamlineDataDock::on_m_pSSPlaneCB_currentIndexChanged(int)
{
    if (m_bUpdatingWidgets)
        return;
    // The setup must come first: it loads the range of the new axis and clamps the position to it.
    // A position of 5 kept from X becomes 2 if Y only runs from 0 to 2, and the plane is then
    // placed there.
    SetupSeedingSurfacePage();
    ApplySeedingSurfacePlane();
}

void CStreamlineDataDock::SlotSSPlaneSliderChanged(double d)
{
    if (m_bUpdatingWidgets)
        return;
    m_bUpdatingWidgets = true;
    // The plane is placed from this text, so a dragged position reaches it with six significant
    // digits.
    m_pUi->m_pSSPlaneCurE->setText(SeedPageNumberText(d));
    m_bUpdatingWidgets = false;
    ApplySeedingSurfacePlane();
}

void CStreamlineDataDock::on_m_pSSPlaneCurE_editingFinished()
{
    if (m_bUpdatingWidgets)
        return;
    const double dLow = ReadNumber(m_pUi->m_pSSPlaneMinE->text());
    const double dHigh = ReadNumber(m_pUi->m_pSSPlaneMaxE->text());
    // The limits are read back from the two range edits. An entry outside them moves to the nearer
    // end: 12 becomes 8 for a range of 2 to 8.
    const double d = qMin(dHigh, qMax(dLow, ReadNumber(m_pUi->m_pSSPlaneCurE->text())));
    m_bUpdatingWidgets = true;
    m_pUi->m_pSSPlaneCurE->setText(SeedPageNumberText(d));
    // The handle follows the typed position under the flag, or its signal would come back through
    // SlotSSPlaneSliderChanged and apply the plane twice.
    m_pUi->m_pSSPlaneSlider->SetValue(0, d);
    m_bUpdatingWidgets = false;
    ApplySeedingSurfacePlane();
}

void CStreamlineDataDock::on_m_pSSAddSeedsB_clicked()
{
    if (!GetBoundStreamline())
        return;
    // At least one row and one column are used, so a count of 0 still gives a seed.
    const qint64 nRows = qMax<qint64>(1, ReadCount(m_pUi->m_pSSRowsE->text()));
    const qint64 nCols = qMax<qint64>(1, ReadCount(m_pUi->m_pSSColsE->text()));
    if (!ConfirmSeedCount(SaturatedProduct(nRows, nCols)))
        return;
    // The plane's axis and position come from the page, and the extent of the seeds comes from the
    // bounds stored by SetupSeedingSurfacePage.
    AddSeedsFromPage(CoordinatePlaneSeeds(m_pUi->m_pSSPlaneCB->currentIndex(),
                                          ReadNumber(m_pUi->m_pSSPlaneCurE->text()), m_dSSBoundsMin, m_dSSBoundsMax,
                                          nRows, nCols));
}

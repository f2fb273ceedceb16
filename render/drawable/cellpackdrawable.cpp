/*
 * Turns a list of (i, j, k) cells into coloured GL points, with pick entries that lead back to the
 * list. UpdateGeometry fills plain arrays in a fixed order: BuildPositions chooses the drawn
 * cells, then BuildValues and BuildThresholdValues add one entry for each of them. Draw creates
 * the GL model, and Upload sends the arrays whose built flag is clear and sets that flag. A new
 * cell list, a new time or a null model starts the cycle again.
 */
#include "render/drawable/cellpackdrawable.h"

#include "grid/grid.h"
#include "postprocessing/surfaceshaderprogram.h"
#include "render/drawable/drawinghelpers.h"
#include "render/drawable/surfaceservices.h"
#include "render/viewer/rawmodel.h"

#include <cfloat>

CCellPackDrawable::CCellPackDrawable(const QVector<IVector3D>& qCells, qint64 nSimulationId, qint64 nViewId,
                                     qint64 nItemId)
    : CDrawable(2, nSimulationId, nViewId, nItemId), m_pRawModel(new CSurfaceRawModel), m_qCells(qCells)
{
    Invalidate();
}

CCellPackDrawable::~CCellPackDrawable() = default;

STransform CCellPackDrawable::GetGridTransform() const
{
    return SurfaceServices().ItemTransform(OwnerSimulationId(), OwnerItemId(), GetTimeCode());
}

void CCellPackDrawable::SetCells(const QVector<IVector3D>& qCells)
{
    if (!qCells.isSharedWith(m_qCells))
        m_qCells = qCells;
    Invalidate();
}

void CCellPackDrawable::GetCellPosition(DVector3D& dPoint, qint64 nCell, IGrid* pGrid, double dTolerance) const
{
    const IVector3D c = nCell >= 0 && nCell < m_qCells.size() ? m_qCells[int(nCell)] : IVector3D(0, 0, 0);
    if (!pGrid || !pGrid->ContainsIJK(c.i, c.j, c.k)) {
        dPoint = DVector3D(0, 0, 0);
        return;
    }
    dPoint = pGrid->CellCenter(c.i, c.j, c.k, dTolerance);
}

DVector3D CCellPackDrawable::GetCellPoint(qint64 nCell, IGrid* pGrid, double dTolerance) const
{
    DVector3D d;
    GetCellPosition(d, nCell, pGrid, dTolerance);
    return d;
}

double CCellPackDrawable::GetCellValue(qint64 nCell, ISurfaceField* pField) const
{
    if (!pField || nCell < 0 || nCell >= m_qCells.size())
        return 0.0;
    const IVector3D& c = m_qCells[int(nCell)];
    return pField->ScalarAt(c.i, c.j, c.k);
}

// ------------------------------------------------------------ update

bool CCellPackDrawable::NeedsUpdate()
{
    const double t = SurfaceServices().Time(OwnerViewId(), OwnerSimulationId());
    if (!(t == GetTimeCode()) || m_pRawModel->IsNull() || !m_bGeometryBuilt || !m_bValuesBuilt)
        return true;
    return !m_bThresholdBuilt;
}

void CCellPackDrawable::UpdateGeometry()
{
    const double t = SurfaceServices().Time(OwnerViewId(), OwnerSimulationId());
    // The new time is stored before the builders run, because they ask for the transform, the grid
    // and the fields at GetTimeCode. A null model holds no uploaded data, so the built flags say
    // nothing about it and all three arrays are refilled.
    if (!(t == GetTimeCode()) || m_pRawModel->IsNull()) {
        Invalidate();
        StoreTimeCode(t);
    }
    // BuildPositions has to come first: it fills m_qDrawnCells, which the other two builders use
    // to size and index their arrays. The flags stay clear here, since Upload sets them once the
    // data has been handed to the model.
    if (!m_bGeometryBuilt)
        BuildPositions();
    if (!m_bValuesBuilt)
        BuildValues();
    if (!m_bThresholdBuilt)
        BuildThresholdValues();
}

void CCellPackDrawable::BuildPositions()
{
    const STransform t = GetGridTransform();
    m_modelMatrix = t.m_qMatrixF;
    // An inverted box: the first point that extends it replaces both ends, whereas a start at zero
    // would pull the origin into the box.
    m_boundsMin = DVector3D(DBL_MAX, DBL_MAX, DBL_MAX);
    m_boundsMax = DVector3D(-DBL_MAX, -DBL_MAX, -DBL_MAX);
    const double dTolerance = SurfaceServices().CellPointTolerance(OwnerSimulationId(), OwnerItemId());
    SGridHold qHold(OwnerSimulationId(), OwnerItemId(), GetTimeCode());
    IGrid* pGrid = qHold.Grid();

    // Entry d of the built arrays belongs to cell m_qDrawnCells[d]. With three cells of which the
    // second lies outside the grid, m_qDrawnCells is {0, 2}, so d = 1 stands for cell 2.
    m_qDrawnCells.clear();
    m_qDrawnCells.reserve(m_qCells.size());
    for (int c = 0; c < m_qCells.size(); ++c) {
        const IVector3D& n = m_qCells[c];
        if (!pGrid || pGrid->ContainsIJK(n.i, n.j, n.k))
            m_qDrawnCells.append(c);
    }
    const int nDrawn = m_qDrawnCells.size();
    m_qPositions.resize(nDrawn);
    m_qOutlineFlags.fill(0.0f, nDrawn);
    for (int d = 0; d < nDrawn; ++d) {
        GetCellPosition(m_qPositions[d], m_qDrawnCells[d], pGrid, dTolerance);
        ExtendBoundsByPoint(m_qPositions[d]);
    }
    FinishPickBounds();
    ResetPickAccumulator();
    // The payload carries the number in m_qCells and not d, because GetPickInfo looks the cell up
    // in the full list.
    for (int d = 0; d < nDrawn; ++d)
        AddPickVertex(m_qPositions[d], IVector3D(m_qDrawnCells[d], 0, 0), 0, t, false);
}

void CCellPackDrawable::BuildValues()
{
    const int nDrawn = m_qDrawnCells.size();
    m_qValues.resize(nDrawn);
    SValueExtremes q = ValueExtremes();
    q.ResetValues();
    std::unique_ptr<ISurfaceField> pField = SurfaceServices().GetField(
        Look().m_nScalarVariableId, OwnerSimulationId(), OwnerItemId(), WholeZoneBoxLow, WholeZoneBoxHigh, GetTimeCode());
    for (int d = 0; d < nDrawn; ++d) {
        // The value is rounded to float before it enters the extremes, so the colour range comes
        // from the same numbers that are uploaded.
        const float f = float(GetCellValue(m_qDrawnCells[d], pField.get()));
        m_qValues[d] = f;
        const double v = double(f);
        const DVector3D& p = d < m_qPositions.size() ? m_qPositions[d] : DVector3D();
        q.Take(v, p);
    }
    StoreValueExtremes(q);
    UpdateColormapLocalRange(q.m_dMinValue, q.m_dMaxValue);
}

void CCellPackDrawable::BuildThresholdValues()
{
    const int nDrawn = m_qDrawnCells.size();
    m_qThresholdValues.fill(DVector3D(0, 0, 0), nDrawn);
    const SThresholdFilter qFilter = GetThresholdFilter();
    const int k = qFilter.m_bEnabled ? qFilter.m_qEntries.size() : 0;
    // Three channels fit into one DVector3D, so filter entries after the third are not read. A
    // channel without an entry or without a field keeps the 0 it was filled with.
    for (int c = 0; c < 3 && c < k; ++c) {
        std::unique_ptr<ISurfaceField> pField =
            SurfaceServices().GetField(qFilter.m_qEntries[c].m_nVariableId, OwnerSimulationId(), OwnerItemId(),
                                       WholeZoneBoxLow, WholeZoneBoxHigh, GetTimeCode());
        if (!pField)
            continue;
        for (int d = 0; d < nDrawn; ++d)
            m_qThresholdValues[d][c] = GetCellValue(m_qDrawnCells[d], pField.get());
    }
}

// ------------------------------------------------------------ drawing

void CCellPackDrawable::Upload()
{
    const qint64 n = m_qPositions.size();
    if (!m_bGeometryBuilt) {
        UploadVertexArrays(*m_pRawModel, m_qPositions, QVector<DVector3D>(), m_qOutlineFlags);
        m_bGeometryBuilt = true;
    }
    if (!m_bValuesBuilt) {
        if (m_pRawModel->m_bHasGeometry && m_qValues.size() >= n)
            m_pRawModel->SetVertexAttribute(CSurfaceShaderProgram::AttrValue, 1, 4, n, m_qValues.constData(),
                                            GL_FLOAT);
        // Set even when nothing was sent, so an empty pack does not ask for an update before every
        // draw.
        m_bValuesBuilt = true;
    }
    if (!m_bThresholdBuilt) {
        if (m_pRawModel->m_bHasGeometry && m_qThresholdValues.size() >= n)
            m_pRawModel->SetVertexAttribute(CSurfaceShaderProgram::AttrThreshold, 3, 24, n,
                                            m_qThresholdValues.constData(), GL_DOUBLE);
        m_bThresholdBuilt = true;
    }
}

void CCellPackDrawable::Draw(bool)
{
    CSurfaceShaderProgram* pProgram = GetDrawProgram(*this);
    if (!pProgram)
        return;
    if (pProgram->GetConstColorLocation() != -1)
        pProgram->SetConstColor(Look().m_qWireframeColor);
    pProgram->SetEnableLight(0.0f);
    SetupHighlightAwareAlpha(pProgram, *this);
    SetupPointSize();
    SetupColormap(pProgram, *this);
    SetupThresholdMatrix(pProgram, *this);
    SetupModelAndNormalMatrices(pProgram, *this);
    // Has to be tested before Upload, which sets the flags; afterwards a change could no longer be
    // told from a plain redraw.
    if (!m_bGeometryBuilt || !m_bValuesBuilt || !m_bThresholdBuilt)
        ++m_nRevision;
    m_pRawModel->Create();
    Upload();
    if (m_pRawModel->m_bHasGeometry) {
        m_pRawModel->Bind();
        m_pRawModel->DrawArrays(GL_POINTS);
        m_pRawModel->Release();
    }
}

void CCellPackDrawable::ExtendBounds(double* pMin, double* pMax, const QMatrix4x4& qView)
{
    const QMatrix4x4 m = qView * GetGridTransform().m_qMatrixF;
    for (const DVector3D& p : qAsConst(m_qPositions))
        ExtendBoxByMappedPoint(pMin, pMax, m, p);
}

void CCellPackDrawable::GetPickInfo(const SPickHit& qHit, DVector3D& dPosition, IVector3D& nIndex,
                                    QString& sVariable, double& dValue, QString& sText)
{
    // A payload outside the list leaves the outputs untouched. For a valid one, the empty name and
    // DBL_MAX mark a pick without a value.
    const qint64 nId = qHit.m_nPayload.i;
    if (nId < 0 || nId >= m_qCells.size())
        return;
    nIndex = m_qCells[int(nId)];
    dPosition = qHit.m_dPosition;
    sVariable.clear();
    dValue = DBL_MAX;
    sText.clear();
}

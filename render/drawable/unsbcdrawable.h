#pragma once
// CUnsBCDrawable: one boundary-condition patch of an unstructured block, the
// faces its grid lists under one name. Every face of three or more nodes
// becomes its own corners (a node in four faces gives four corners), fan
// triangles from its first corner and one edge pair per side; the sides used
// by one face only form the patch's border. The patch shows as nodes, face
// edges, border, shaded faces, contour lines through the fan triangles or
// vector glyphs at the corners, coloured by a scalar variable and clipped by
// the threshold, on display lists or raw-model buffers.
//
// Each array and each mode's GL data remembers which state it was built
// from, so that a rebuild of one mode leaves the others alone and several
// modes can be shown together.

#include "render/drawable/drawable.h"

#include <QString>
#include <QVector>

#include <memory>

class CSurfaceRawModel;
class CSurfaceShaderProgram;
class IGrid;

class CUnsBCDrawable : public CDrawable
{
public:
    CUnsBCDrawable(qint64 nSimulationId, qint64 nViewId, qint64 nItemId, const QString& sName);
    ~CUnsBCDrawable() override;

    bool NeedsUpdate() override;
    void UpdateGeometry() override;
    void Draw(bool bPass) override;
    void ExtendBounds(double* pMin, double* pMax, const QMatrix4x4& qView) override;
    void GetPickInfo(const SPickHit& qHit, DVector3D& dPosition, IVector3D& nIndex, QString& sVariable,
                     double& dValue, QString& sText) override;
    // The block's grid transform, applied through the model matrix.
    STransform GetGridTransform() const override;

    void InvalidateGeometry() override;
    void InvalidateScalarRange() override;
    void InvalidateThreshold() override;
    void InvalidateVectors() override;
    void InvalidateColormap() override;

    // Builds run by UpdateGeometry.
    void BuildFaceGeometry();
    void BuildCornerValues();
    void BuildCornerThresholds();
    void BuildCornerVectors();
    void BuildVectorGeometry();
    void BuildContourGeometry();
    void SetShaderUniforms();

    const QString& GetName() const { return m_sName; }
    const QVector<DVector3D>& GetCornerPositions() const { return m_qPositions; }
    const QVector<qint64>& GetCornerNodeIds() const { return m_qNodeIds; }
    const QVector<DVector3D>& GetCornerNormals() const { return m_qNormals; }
    const QVector<float>& GetOutlineFlags() const { return m_qOutlineFlags; }
    const QVector<float>& GetCornerValues() const { return m_qValues; }
    const QVector<DVector3D>& GetThresholdTriples() const { return m_qThreshold; }
    const QVector<DVector3D>& GetCornerVectors() const { return m_qVectors; }
    const QVector<quint32>& GetWireframeIndices() const { return m_qWireIndices; }
    const QVector<quint32>& GetTriangleIndices() const { return m_qTriangleIndices; }
    const QVector<quint32>& GetOutlineIndices() const { return m_qOutlineIndices; }
    // Glyph line pairs: 14 per corner over its five glyph vertices 5c + role.
    const QVector<quint32>& GetGlyphIndices() const { return m_qGlyphIndices; }
    // Contour segments: two points each, the level value at both, and the
    // 1-based level index of each segment.
    const QVector<DVector3D>& GetContourPositions() const { return m_qContourPositions; }
    const QVector<float>& GetContourValues() const { return m_qContourValues; }
    const QVector<qint64>& GetContourLevels() const { return m_qContourLevels; }
    CSurfaceRawModel* GetSurfaceModel() const { return m_pSurfaceModel.get(); }

    // The patch's border: of the listed faces (each a list of node ids in
    // order), the sides used by one face only, as pairs of positions in the
    // face-by-face corner numbering of the listed faces; faces of fewer than
    // three nodes take no corners. Empty when the memory for the count is
    // not there.
    static QVector<quint32> FindBorderEdges(const QVector<QVector<qint64>>& qFaces);

private:
    // What a build or a mode's GL data was made from: the generation of each
    // of the five kinds of state when it was made.
    enum State_e { StateGeometry = 0, StateValues, StateThreshold, StateVectors, StateColormap, StateCount };
    struct SStamp
    {
        qint64 m_nGeneration[StateCount] = {0, 0, 0, 0, 0};
    };
    static constexpr unsigned MaskSurface = 0x7;  // geometry, values, threshold
    static constexpr unsigned MaskVectors = 0xF;  // and vectors
    static constexpr unsigned MaskContours = 0x13; // geometry, values, colormap
    bool IsCurrent(const SStamp& s, unsigned nMask) const;
    void Stamp(SStamp& s, unsigned nMask) const;
    void Bump(int nState) { ++m_nGeneration[nState]; }

    enum ListSlot_e { ListNodes = 0, ListOutline, ListWireframe, ListShaded, ListContours, ListVectors };
    bool IsSurfaceMode() const;
    bool IsModelMissing() const;
    // The colormap's upper bound, the value of a corner without a solution.
    double FallbackValue() const;
    void RebuildPicks();
    void DeleteList(int nSlot);
    void CallList(int nSlot);
    // A list over corners: points (value, threshold), lines (value, outline
    // flag, threshold) or faces (value, normal, threshold); -1 when none.
    enum CornerList_e { CornerPoints, CornerLines, CornerFaces };
    int CompileCornerList(unsigned int eMode, const QVector<quint32>& qIndices, int nKind);
    // The node, face-edge, shaded and border lists of the shown flags.
    void BuildSurfaceLists();
    void BuildVectorList();
    void BuildContourList();
    void UploadSurfaceModel();
    void UploadValues(CSurfaceRawModel& qModel, int nRepeat);
    void UploadThresholds(CSurfaceRawModel& qModel, int nRepeat);
    void UploadVectorModel();
    void UploadContourModel();
    void DrawSurfaceLists(CSurfaceShaderProgram* pProgram, bool bPass);
    void DrawSurfaceModel(CSurfaceShaderProgram* pProgram, bool bPass);
    void WireState(CSurfaceShaderProgram* pProgram);
    void FillState(CSurfaceShaderProgram* pProgram);

    QString m_sName;
    std::unique_ptr<CSurfaceRawModel> m_pSurfaceModel;
    std::unique_ptr<CSurfaceRawModel> m_pContourModel;
    std::unique_ptr<CSurfaceRawModel> m_pVectorModel;
    QVector<DVector3D> m_qPositions;
    QVector<float> m_qOutlineFlags;
    QVector<quint32> m_qOutlineIndices;
    QVector<DVector3D> m_qNormals;
    QVector<float> m_qValues;
    QVector<DVector3D> m_qThreshold;
    QVector<DVector3D> m_qVectors;
    QVector<quint32> m_qWireIndices;
    QVector<quint32> m_qTriangleIndices;
    QVector<qint64> m_qNodeIds;
    // Glyphs: the face normal of each corner and the 14 line indices per corner.
    QVector<DVector3D> m_qGlyphNormals;
    QVector<quint32> m_qGlyphIndices;
    QVector<DVector3D> m_qContourPositions;
    QVector<float> m_qContourValues;
    QVector<qint64> m_qContourLevels;

    qint64 m_nGeneration[StateCount] = {1, 1, 1, 1, 1};
    SStamp m_sFaceBuilt, m_sValuesBuilt, m_sThresholdBuilt, m_sVectorsBuilt, m_sGlyphsBuilt, m_sContoursBuilt;
    SStamp m_sSurfaceDrawn, m_sVectorsDrawn, m_sContoursDrawn;
    // The path the GL data was made for: -1 none, 0 buffers, 1 display lists.
    int m_nBuiltPath = -1;
    // Whether the threshold variable had values at the last threshold build.
    bool m_bThresholdValues = false;
    bool m_bSelectedState = false;
    bool m_bPreviewState = false;
};

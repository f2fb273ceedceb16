#pragma once
// A VTK render window of shaded faces coloured by their scalar, the anchor of
// the view benchmarks: a lookup table over the values' range, the scalar
// interpolated before mapping, a gradient background like the view's, that
// many samples per pixel (none by default). Include after VTK's headers (vtkActor, vtkLookupTable,
// vtkPolyDataMapper, vtkRenderer, vtkRenderWindow).
#ifdef ORVIK_HAVE_VTK

namespace BenchVtk {

class CFacesWindow
{
public:
    CFacesWindow(vtkPolyData* pFaces, double dMin, double dMax, int nWidth, int nHeight, int nSamples = 0)
        : CFacesWindow(nWidth, nHeight, nSamples)
    {
        Show(pFaces, dMin, dMax);
    }
    // A window with nothing to show yet: its context is made by its first
    // Frame(), so that an anchor can make it before its clock starts, as
    // the window it is compared with was made before.
    CFacesWindow(int nWidth, int nHeight, int nSamples = 0)
    {
        m_qRenderer->GradientBackgroundOn();
        m_qRenderer->SetBackground(0.1, 0.1, 0.3);
        m_qRenderer->SetBackground2(0.6, 0.6, 0.8);
        m_qWindow->SetSize(nWidth, nHeight);
        m_qWindow->SetMultiSamples(nSamples);
        m_qWindow->AddRenderer(m_qRenderer);
    }
    // The faces coloured over [dMin, dMax].
    void Show(vtkPolyData* pFaces, double dMin, double dMax)
    {
        m_qTable->SetHueRange(0.667, 0.0);
        m_qTable->SetTableRange(dMin, dMax);
        m_qTable->Build();
        m_qMapper->SetInputData(pFaces);
        m_qMapper->SetLookupTable(m_qTable);
        m_qMapper->SetScalarRange(dMin, dMax);
        m_qMapper->SetInterpolateScalarsBeforeMapping(true);
        m_qActor->SetMapper(m_qMapper);
        m_qRenderer->AddActor(m_qActor);
    }
    // One frame to the GPU's end.
    void Frame()
    {
        m_qWindow->Render();
        m_qWindow->WaitForCompletion();
    }
    // The camera reset to the faces, then one frame.
    void FirstFrame()
    {
        m_qRenderer->ResetCamera();
        Frame();
    }
    vtkActor* Actor() { return m_qActor; }
    vtkRenderer* Renderer() { return m_qRenderer; }
    vtkRenderWindow* Window() { return m_qWindow; }

private:
    vtkNew<vtkLookupTable> m_qTable;
    vtkNew<vtkPolyDataMapper> m_qMapper;
    vtkNew<vtkActor> m_qActor;
    vtkNew<vtkRenderer> m_qRenderer;
    vtkNew<vtkRenderWindow> m_qWindow;
};

} // namespace BenchVtk

#endif

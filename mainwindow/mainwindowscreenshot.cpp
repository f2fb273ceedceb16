// Pictures and display states of the main window: the screenshot dialog,
// the image it saves (one view, or the whole window with every view drawn
// again at the scale asked for) and the export of the active simulation's
// display state.
#include "mainwindow/mainwindow.h"

#include "analysis/analyzeitem.h"
#include "analysis/analyzeitemmanager.h"
#include "analysis/analyzeitemviewer.h"
#include "analysis/analyzeitemwidget.h"
#include "core/preferences.h"
#include "core/userprompt.h"
#include "render/viewer/oglviewer.h"
#include "render/viewer/opengldrawer.h"
#include "render/viewer/screenshotdialog.h"
#include "simulation/displaystatefile.h"

#include <QImage>
#include <QPainter>

#include <cmath>

void CMainWindow::SlotExportDisplayState()
{
    ISimulation* pSimulation = GetActiveSimulation();
    if (!pSimulation)
        return;
    CDisplayStateFile::ExportFile(pSimulation, GetActiveViewerId());
}

namespace {

// The display of the item an analysis view shows; null without an item or
// a display.
QWidget* AnalysisDisplayOf(CAnalyzeItemViewer* pPane)
{
    CAnalyzeItem* pItem = CAnalyzeItemManager::Instance()->GetItem(pPane->GetItemId());
    return pItem ? pItem->GetWidget(0) : nullptr;
}

// The display of the first expanded analysis view that has one.
QWidget* ExpandedAnalysisDisplay(const QVector<CAnalyzeItemViewer*>& qPanes)
{
    for (CAnalyzeItemViewer* pPane : qPanes)
        if (pPane->IsExpanded())
            if (QWidget* pDisplay = AnalysisDisplayOf(pPane))
                return pDisplay;
    return nullptr;
}

} // namespace

void CMainWindow::SlotExportScreenshot()
{
    CScreenshotDialog qDialog;
    // An expanded analysis view is what the picture shows, whatever the
    // target: its display's size is proposed for both; the 3-D view behind
    // it is hidden and keeps a size of no use here.
    if (const QWidget* pDisplay = ExpandedAnalysisDisplay(m_qAnalyzeViewers)) {
        qDialog.SetImageSize(pDisplay->size(), pDisplay->size());
    } else {
        // The active view's drawing area: what a picture of it holds.
        const COglViewer* pActive = GetActiveViewer();
        qDialog.SetImageSize(size(), pActive ? pActive->GetDrawer()->size() : size());
    }
    UserPrompt()->RunDialog(qDialog);
}

QImage CMainWindow::RenderScreenshot(int nWidth, int nHeight, int nBackground, bool bAxes, bool bAnnotations,
                                     bool bScaling, bool bActiveViewOnly)
{
    if (nWidth <= 0 || nHeight <= 0)
        return QImage();
    // One view alone: the expanded one whatever the target, else the
    // active one when asked; its own shape (the drawer's, which the dialogs
    // offer), at the requested width. A height within a pixel of that shape
    // is taken as asked, so that the image has the size the dialog showed.
    auto fViewAlone = [&](COglViewer* pViewer) {
        COpenGLDrawer* pDrawer = pViewer->GetDrawer();
        const double dScale = double(nWidth) / double(std::max(1, pDrawer->width()));
        const double dHeight = pDrawer->height() * dScale;
        const int nImageHeight = std::fabs(nHeight - dHeight) <= 1.0 ? nHeight : std::max(1, int(std::lround(dHeight)));
        return pDrawer->RenderImage(nBackground, bAxes, bAnnotations, bScaling, dScale, QSize(nWidth, nImageHeight));
    };
    for (COglViewer* pViewer : m_qViewers)
        if (pViewer->IsExpanded())
            return fViewAlone(pViewer);
    const int nRatio = int(metric(QPaintDevice::PdmDevicePixelRatio));
    // An expanded analysis view: its item's display alone, whole, in its
    // own shape at the requested width (as a 3-D view alone); the height
    // asked for does not crop it.
    if (QWidget* pDisplay = ExpandedAnalysisDisplay(m_qAnalyzeViewers)) {
        const double dScale = double(nWidth) / double(std::max(1, pDisplay->width()));
        const int nImageHeight = std::max(1, qRound(pDisplay->height() * dScale * nRatio));
        QImage qImage(qRound(nWidth * double(nRatio)), nImageHeight, QImage::Format_ARGB32_Premultiplied);
        qImage.fill(Qt::transparent);
        qImage.setDevicePixelRatio(dScale * nRatio);
        pDisplay->render(&qImage, QPoint(), QRegion(), QWidget::DrawChildren);
        qImage.setDevicePixelRatio(1);
        return qImage;
    }
    if (bActiveViewOnly) {
        COglViewer* pActive = GetActiveViewer();
        return pActive ? fViewAlone(pActive) : QImage();
    }

    // The whole window: the window as it is, then every view drawn again at
    // the scale, in a frame of the view background.
    const double dScale = double(nWidth) / double(std::max(1, width()));
    QImage qImage(nWidth * nRatio, nHeight * nRatio, QImage::Format_ARGB32_Premultiplied);
    qImage.fill(Qt::transparent);
    qImage.setDevicePixelRatio(nRatio);
    render(&qImage, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    {
        QPainter qPainter(&qImage);
        qPainter.setCompositionMode(QPainter::CompositionMode_Source);
        const QBrush qFrame = CPreferences::Instance().GetBackgroundBrush();
        for (COglViewer* pViewer : m_qViewers) {
            COpenGLDrawer* pDrawer = pViewer->GetDrawer();
            if (!pDrawer->isVisible())
                continue;
            QImage qView = pDrawer->RenderImage(nBackground, bAxes, bAnnotations, bScaling, dScale);
            const QPoint p = pDrawer->mapTo(this, QPoint(0, 0));
            const QPointF qAt(p.x() * dScale, p.y() * dScale);
            qPainter.fillRect(QRectF(qAt.x() - 1, qAt.y() - 1, pDrawer->width() * dScale + 2,
                                     pDrawer->height() * dScale + 2),
                              qFrame);
            qView.setDevicePixelRatio(nRatio);
            qPainter.drawImage(qAt, qView);
        }
        // Analysis views: their items' displays drawn again at the scale.
        for (CAnalyzeItemViewer* pPane : m_qAnalyzeViewers) {
            QWidget* pDisplay = AnalysisDisplayOf(pPane);
            if (!pDisplay || !pPane->isVisible())
                continue;
            const QPoint p = pPane->mapTo(this, QPoint(0, 0));
            QImage qView(qRound(pDisplay->width() * dScale), qRound(pDisplay->height() * dScale),
                         QImage::Format_ARGB32_Premultiplied);
            qView.fill(Qt::transparent);
            qView.setDevicePixelRatio(dScale);
            pDisplay->render(&qView, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
            // Placed like the 3-D views' images: its pixels at the scale.
            qView.setDevicePixelRatio(nRatio);
            qPainter.drawImage(QPointF(p.x() * dScale, p.y() * dScale), qView);
        }
    }
    qImage.setDevicePixelRatio(1);
    return qImage;
}

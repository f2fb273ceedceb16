#pragma once
// The dialog in which the user chooses how a picture of the main window or
// of the active 3-D view is made and where it goes. In image mode every
// press of its save button renders and writes one image and the dialog
// stays open; in movie mode the button only collects the settings and a
// file name and accepts the dialog, and the movie recorder that opened it
// reads them.

#include <QDialog>
#include <QSize>
#include <QStringList>

#include <functional>

namespace Ui {
class CScreenshotDialog;
}

class CScreenshotDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CScreenshotDialog(QWidget* pParent = nullptr);
    ~CScreenshotDialog() override;

    // The sizes of the whole main window and of the active view; the size
    // boxes show the one of the chosen target.
    void SetImageSize(QSize qWindowSize, QSize qViewSize);
    void SetMovieMode(bool bMovie);

    // Runs the dialog modally and returns its result. Tests install a runner
    // that plays the user instead of the prompt layer.
    int Run();
    typedef std::function<int(CScreenshotDialog&)> SRunner;
    static void SetRunner(const SRunner& fRunner);

    // The settings captured by the save button, read by the movie recorders,
    // and the file filters offered with the extension of each.
    QSize m_qWindowSize{-1, -1};
    QSize m_qViewSize{-1, -1};
    bool m_bUpdating = false;
    bool m_bMovieMode = false;
    int m_nImageWidth = -1;
    int m_nImageHeight = -1;
    double m_dPlaybackSpeed = 1.0;
    qint64 m_nBitRate = 0;
    qint64 m_nBackground = 0;
    bool m_bDrawAxes = false;
    bool m_bDrawAnnotations = true;
    bool m_bDrawScaling = false;
    bool m_bActiveViewOnly = true;
    QString m_sFileName;
    QStringList m_qFilters;
    QStringList m_qExtensions;
    qint64 m_nFilterIndex = 0;

public slots:
    void on_m_pImageWidthE_valueChanged(int nWidth);
    void on_m_pImageHeightE_valueChanged(int nHeight);
    void on_m_pBackgroundCB_currentIndexChanged(int nIndex);
    void on_m_pBackgroundB_clicked();
    void on_m_pSaveImageB_clicked();
    void on_m_pCloseB_clicked();
    void on_m_pScreenshotTargetCB_currentIndexChanged(int nIndex);

private:
    QSize TargetSize() const;
    void FillSizeBoxes();
    // Sets the other size box from the one that changed, keeping the
    // target's shape.
    void KeepShape(bool bWidthChanged, int nValue);
    void PaintColorButton();
    void SaveImage();

    Ui::CScreenshotDialog* m_pUi = nullptr;
};

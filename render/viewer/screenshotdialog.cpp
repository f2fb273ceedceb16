/*
 * Shows the picture settings, copies them from the widgets into public fields when the save button
 * is pressed, and in image mode renders and writes the file at once. The target box selects which
 * of two stored sizes fills the width and height boxes; editing one box then drives the other
 * through KeepShape(). The flag m_bUpdating keeps the changes made by the code itself from
 * starting that again. SetImageSize() has to supply real sizes before the proportions can be kept,
 * because both start at -1 by -1. The custom background colour lives in the preferences, not in
 * the dialog.
 */
#include "render/viewer/screenshotdialog.h"

#include "core/preferences.h"
#include "core/savefile.h"
#include "core/modaldialog.h"
#include "core/userprompt.h"
#include "render/viewer/viewerservices.h"
#include "ui_screenshotdialog.h"

#include <QApplication>
#include <QFileInfo>
#include <QImageWriter>
#include <QBuffer>

namespace {

// One runner serves every dialog of the process; setting an empty one brings back the modal run.
CScreenshotDialog::SRunner s_fScreenshotRunner;

QColor CustomBackgroundColor()
{
    return CPreferences::Instance().GetViewBackgroundColor(3);
}

} // namespace

CScreenshotDialog::CScreenshotDialog(QWidget* pParent) : QDialog(pParent), m_pUi(new Ui::CScreenshotDialog)
{
    // The generated code also connects the on_<object>_<signal> slots by name, so renaming a
    // widget or a slot alone silently breaks its connection.
    m_pUi->setupUi(this);
    m_qFilters = QStringList{"PNG Files (*.png)"};
    m_qExtensions = QStringList{"png"};
    PaintColorButton();
    m_pUi->m_pBackgroundB->hide();
    // Entry 0 is the whole window and entry 1 the active view, as TargetSize() reads them. Set
    // before the box may be hidden below, it leaves the active view as the target.
    m_pUi->m_pScreenshotTargetCB->setCurrentIndex(1);
    const CPreferences& qPrefs = CPreferences::Instance();
    m_pUi->m_pScalingCB->setChecked(qPrefs.m_bShowScaling);
    m_pUi->m_pAxesCB->setChecked(qPrefs.m_bShowAxes);
    SetMovieMode(false);
    // With a pane expanded the picture always shows that pane.
    if (ViewerServices().ExpandedPaneKind() != 2) {
        m_pUi->m_pScreenshotTargetT->hide();
        m_pUi->m_pScreenshotTargetCB->hide();
    }
}

CScreenshotDialog::~CScreenshotDialog()
{
    delete m_pUi;
}

void CScreenshotDialog::SetRunner(const SRunner& fRunner)
{
    s_fScreenshotRunner = fRunner;
}

int CScreenshotDialog::Run()
{
    return s_fScreenshotRunner ? s_fScreenshotRunner(*this) : RunModalDialog(*this);
}

QSize CScreenshotDialog::TargetSize() const
{
    return m_pUi->m_pScreenshotTargetCB->currentIndex() == 0 ? m_qWindowSize : m_qViewSize;
}

void CScreenshotDialog::FillSizeBoxes()
{
    const QSize q = TargetSize();
    // setValue() emits valueChanged; the flag makes KeepShape() ignore it, so both boxes take the
    // stored size unaltered.
    m_bUpdating = true;
    m_pUi->m_pImageWidthE->setValue(q.width());
    m_pUi->m_pImageHeightE->setValue(q.height());
    m_bUpdating = false;
}

void CScreenshotDialog::SetImageSize(QSize qWindowSize, QSize qViewSize)
{
    m_qWindowSize = qWindowSize;
    m_qViewSize = qViewSize;
    FillSizeBoxes();
}

void CScreenshotDialog::SetMovieMode(bool bMovie)
{
    m_bMovieMode = bMovie;
    m_pUi->m_pSaveImageB->setText(bMovie ? "Save Movie" : "Save Image");
    m_pUi->m_pSaveImageB->setIcon(QIcon(bMovie ? ":/Icons/video.png" : ":/Icons/camera.png"));
    for (QWidget* p : {static_cast<QWidget*>(m_pUi->m_pPlaybackSpeedT), static_cast<QWidget*>(m_pUi->m_pPlaybackSpeedE),
                       static_cast<QWidget*>(m_pUi->m_pBitRateT), static_cast<QWidget*>(m_pUi->m_pBitRateE)})
        p->setVisible(bMovie);
}

// The result is cut to a whole number. For a target of 800 x 600, a width of 401 gives 401 / 800 *
// 600 = 300.75, so a height of 300. Without m_bUpdating the height's own signal would then compute
// 300 / 600 * 800 = 400 and overwrite the 401 just typed.
void CScreenshotDialog::KeepShape(bool bWidthChanged, int nValue)
{
    const QSize r = TargetSize();
    // Without a size to keep the shape of, the other box stays as it is.
    if (m_bUpdating || r.width() <= 0 || r.height() <= 0)
        return;
    m_bUpdating = true;
    if (bWidthChanged)
        m_pUi->m_pImageHeightE->setValue(int(double(nValue) / double(r.width()) * double(r.height())));
    else
        m_pUi->m_pImageWidthE->setValue(int(double(nValue) / double(r.height()) * double(r.width())));
    m_bUpdating = false;
}

void CScreenshotDialog::on_m_pImageWidthE_valueChanged(int nWidth)
{
    KeepShape(true, nWidth);
}

void CScreenshotDialog::on_m_pImageHeightE_valueChanged(int nHeight)
{
    KeepShape(false, nHeight);
}

void CScreenshotDialog::on_m_pScreenshotTargetCB_currentIndexChanged(int)
{
    FillSizeBoxes();
}

void CScreenshotDialog::on_m_pBackgroundCB_currentIndexChanged(int nIndex)
{
    m_pUi->m_pBackgroundB->setVisible(nIndex == 1);
}

void CScreenshotDialog::PaintColorButton()
{
    m_pUi->m_pBackgroundB->setStyleSheet(QString("background-color: %1").arg(CustomBackgroundColor().name()));
}

void CScreenshotDialog::on_m_pBackgroundB_clicked()
{
    QColor qColor = CustomBackgroundColor();
    if (!UserPrompt()->GetColor("Background Color", qColor))
        return;
    // The colour is stored and saved at once, so closing the dialog afterwards does not undo it.
    // The button is repainted last because it reads the colour back from the preferences.
    CPreferences& qPrefs = CPreferences::Instance();
    qPrefs.SetColor("Color.BG.3", qColor, QColor());
    qPrefs.Save("Tamrel", "Orvik");
    PaintColorButton();
}

void CScreenshotDialog::on_m_pSaveImageB_clicked()
{
    // Goes in as the preselected filter and is read back below as the one the user chose.
    QString sFilter = m_qFilters.value(0);
    const QString sFile =
        UserPrompt()->GetSaveFileNameWithFilter("Choose file name", QString(), m_qFilters.join(";;"), sFilter);
    if (sFile.isEmpty())
        return;
    m_sFileName = sFile;
    // The filter's position selects the extension at the same position in m_qExtensions; a filter
    // not in the list gives -1 and the name stays as typed. With the PNG filter, "shot" becomes
    // "shot.png", "shot.png" is kept and "shot.jpg" becomes "shot.jpg.png".
    m_nFilterIndex = m_qFilters.indexOf(sFilter);
    const QString sExtension =
        m_nFilterIndex >= 0 && m_nFilterIndex < m_qExtensions.size() ? m_qExtensions[int(m_nFilterIndex)] : QString();
    if (!sExtension.isEmpty() && !m_sFileName.endsWith("." + sExtension))
        m_sFileName = QString("%1.%2").arg(m_sFileName, sExtension);
    m_nImageWidth = m_pUi->m_pImageWidthE->value();
    m_nImageHeight = m_pUi->m_pImageHeightE->value();
    m_dPlaybackSpeed = m_pUi->m_pPlaybackSpeedE->value();
    // The box holds millions of bits, so an entry of 2 is stored as 2000000.
    m_nBitRate = qint64(m_pUi->m_pBitRateE->value() * 1000000.0);
    m_nBackground = m_pUi->m_pBackgroundCB->currentIndex();
    m_bDrawAxes = m_pUi->m_pAxesCB->isChecked();
    m_bDrawScaling = m_pUi->m_pScalingCB->isChecked();
    m_bDrawAnnotations = m_pUi->m_pAnnotationCB->isChecked();
    m_bActiveViewOnly = m_pUi->m_pScreenshotTargetCB->currentIndex() == 1;
    if (m_bMovieMode) {
        accept();
        return;
    }
    SaveImage();
}

void CScreenshotDialog::SaveImage()
{
    // Override cursors stack, so each path from here must reach the restore below; that is why
    // errors are gathered in sError instead of returning early.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Lets pending repaints happen before the rendering blocks the event loop.
    QApplication::processEvents();
    const QImage qImage =
        ViewerServices().RenderScreenshot(m_nImageWidth, m_nImageHeight, int(m_nBackground), m_bDrawAxes,
                                          m_bDrawAnnotations, m_bDrawScaling, m_bActiveViewOnly);
    // Written beside the target and renamed over it, so a failed write
    // leaves any earlier file of that name as it was.
    QString sError;
    if (qImage.isNull()) {
        sError = "No image could be rendered.";
    } else {
        // The picture is encoded in memory first, so an encoding error is known before the target
        // file is touched. The lower-cased suffix of the file name selects the format.
        QByteArray qBytes;
        QBuffer qBuffer(&qBytes);
        qBuffer.open(QIODevice::WriteOnly);
        QImageWriter qWriter(&qBuffer, QFileInfo(m_sFileName).suffix().toLower().toLatin1());
        if (!qWriter.write(qImage))
            sError = qWriter.errorString();
        else if (SaveWholeFile(m_sFileName, qBytes, &sError) != FileSave_e::Saved && sError.isEmpty())
            sError = "The file could not be written.";
    }
    // Restored before the message box, so the user does not answer it under the wait cursor.
    QApplication::restoreOverrideCursor();
    if (!sError.isEmpty())
        UserPrompt()->Critical("Screenshot Not Saved",
                               QString("The screenshot could not be written to \"%1\": %2").arg(m_sFileName, sError));
}

void CScreenshotDialog::on_m_pCloseB_clicked()
{
    reject();
}

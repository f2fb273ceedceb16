/*
 * Turns blocks of release-note lines into formatted text in two views. The constructor sets up the
 * form and fills both views through FillReleaseNoteView, which hands each block to
 * AppendReleaseNoteBlock. The layout of a line follows from its place in the block, its leading
 * blanks and a closing colon, so the note texts and that method must agree.
 */
#include "mainwindow/whatsnew.h"

#include "core/preferences.h"
#include "ui_whatsnew.h"

#include <QTextCursor>
#include <QTextEdit>

#include <cmath>

void CWhatsNew::FillReleaseNoteView(QTextEdit* pEdit, const QVector<QStringList>& qBlocks)
{
    for (int i = 0; i < qBlocks.size(); ++i) {
        CWhatsNew::AppendReleaseNoteBlock(pEdit, qBlocks[i]);
        if (i + 1 < qBlocks.size())
            pEdit->append(QString());
    }
    // Brings the first block into view, however long the notes are.
    pEdit->moveCursor(QTextCursor::Start);
}

CWhatsNew::CWhatsNew(QWidget* pParent) : QDialog(pParent), m_pUi(new Ui::CWhatsNew)
{
    m_pUi->setupUi(this);
    // Done before the filling, since the notes take their font from the view's current format.
    CPreferences::Instance().ApplyFontIncToWidget(this, false);
    FillReleaseNotes();
}

CWhatsNew::~CWhatsNew()
{
    delete m_pUi;
}

// setupUi connects this slot by its name, so renaming it would cut it off from the button.
void CWhatsNew::on_m_pCloseB_clicked()
{
    accept();
}

void CWhatsNew::FillReleaseNotes()
{
    m_pUi->m_pStack->setCurrentIndex(0);
    FillReleaseNoteView(m_pUi->m_pFeaturesT, FeatureNotes());
    FillReleaseNoteView(m_pUi->m_pBugsT, BugFixNotes());
}

void CWhatsNew::AppendReleaseNoteBlock(QTextEdit* pEdit, const QStringList& qBlock)
{
    QTextCharFormat qFormat = pEdit->currentCharFormat();
    QFont qFont = qFormat.font();
    // Rounds to whole points, so 9.75 becomes 10.
    qFont.setPointSize(int(std::lround(qFont.pointSizeF())));
    for (int i = 0; i < qBlock.size(); ++i) {
        const QString& sLine = qBlock[i];
        QString sText;
        bool bBold = false;
        if (i == 0) {
            sText = QString("%1:").arg(sLine);
            bBold = true;
        } else {
            const QString sTrimmed = sLine.trimmed();
            // Four blanks also pass the test for two, so bFour has to be asked first below.
            const bool bFour = sLine.startsWith("    ");
            const bool bTwo = sLine.startsWith("  ");
            // The colon is tested before the depth, so "    Notes:" becomes a bold "  Notes:"
            // without a dash.
            if (sTrimmed.endsWith(':')) {
                sText = QString("%1%2").arg(bTwo ? "  " : "", sTrimmed);
                bBold = true;
            } else if (bFour) {
                sText = QString("    - %1").arg(sTrimmed);
            } else if (bTwo) {
                sText = QString("  - %1").arg(sTrimmed);
            } else {
                sText = QString("- %1").arg(sLine);
            }
        }
        // Set for both cases because qFont is carried from line to line; otherwise everything
        // after the heading would stay bold.
        qFont.setWeight(bBold ? QFont::Bold : QFont::Normal);
        qFormat.setFont(qFont);
        // append writes with the current format, so the format has to be set first.
        pEdit->setCurrentCharFormat(qFormat);
        pEdit->append(sText);
    }
}

// The first line gets its colon and the entries get their dashes when shown, so neither is written
// here. A sub-heading must carry its own colon, or it would be shown as an entry.
QVector<QStringList> CWhatsNew::FeatureNotes()
{
    return {
        {
            "v0.1 (Released December 2026)",
            "All modules:",
            "  Pre-processing:",
            "    Simulations are created, opened and saved with their grids, bodies and settings",
            "    Solver runs on this computer or on remote computers over SSH, with their logs followed",
            "  Post-processing:",
            "    Split 3-D views with linked cameras, mirrored and extended displays",
            "    Coordinate surfaces, iso-surfaces, extreme points and streamlines",
            "    Data filters and scatter plots in the analysis window",
            "    Display-state files, simulation and complete restart files, screenshots",
            "Kovra module:",
            "  Zones, bodies, boundary conditions, overset settings and solver input files",
            "  Solver logs and results",
            "PLOT3D module:",
            "  Grids, Q files and function files of any solver, single or multi-block, with time series",
            "Tirsa and Grusk modules:",
            "  Unstructured grids, solver input files, logs and results",
        },
    };
}

// With no blocks the loop in FillReleaseNoteView does not run and nothing is appended.
QVector<QStringList> CWhatsNew::BugFixNotes()
{
    // The first release: nothing fixed yet.
    return {};
}

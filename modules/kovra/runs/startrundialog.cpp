#include "modules/kovra/runs/startrundialog.h"

#include "core/preferences.h"
#include "core/userprompt.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "simulation/simulationmanager.h"
#include "ui_startrundialog.h"

#include <QCursor>
#include <QDir>
#include <QFileInfo>

namespace {

CKovraSimulation* FindStartRunSimulation(qint64 nSimulationId)
{
    return dynamic_cast<CKovraSimulation*>(CSimulationManager::Instance()->GetSimulation(nSimulationId));
}

// A "restart" folder in the run folder holding restart data ("*.load").
bool HasRestartData(const QString& sRunDirectory)
{
    const QString sRestart =
        QString("%1%2restart").arg(QFileInfo(sRunDirectory).absoluteFilePath(), QString(QDir::separator()));
    const QDir qRestart(sRestart);
    return qRestart.exists() &&
           !qRestart.entryList(QStringList{"*.load"}, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty();
}

} // namespace

CStartRunDialog::CStartRunDialog(QWidget* pParent)
    : QDialog(pParent)
    , m_pUi(new Ui::CStartRunDialog)
{
    m_pUi->setupUi(this);
    CPreferences::Instance().ApplyFontIncToWidget(this, false);
}

CStartRunDialog::~CStartRunDialog()
{
    delete m_pUi;
}

int CStartRunDialog::Run()
{
    return UserPrompt()->RunDialog(*this);
}

void CStartRunDialog::SetSimulationId(qint64 nSimulationId)
{
    CKovraSimulation* pSimulation = FindStartRunSimulation(nSimulationId);
    if (!pSimulation) {
        reject();
        return;
    }
    m_nSimulationId = nSimulationId;
    m_pUi->m_pSolverPathE->setText(pSimulation->GetString("Run.SolverPath", QString()));
    // The spin boxes clamp what the file holds into their ranges.
    const auto fClamp = [](qint64 nValue, qint64 nMin, qint64 nMax) { return int(qBound(nMin, nValue, nMax)); };
    m_pUi->m_pBoardCountE->setValue(fClamp(pSimulation->GetInt("Run.BoardCount", 1), 1, 1000));
    m_pUi->m_pCoresPerBoardE->setValue(fClamp(pSimulation->GetInt("Run.CorePerBoardCount", 1), 1, 1000));
    m_pUi->m_pWorkingDirectoryE->setText(pSimulation->GetString("Run.WorkingDirectory", QString()));
    const qint64 nCropMethod = pSimulation->GetInt("Run.CropMethod", 0);
    m_pUi->m_pCropMethodCB->setCurrentIndex(nCropMethod >= 0 && nCropMethod < m_pUi->m_pCropMethodCB->count()
                                                ? int(nCropMethod)
                                                : 0);
    m_pUi->m_pCropSizeE->setValue(fClamp(pSimulation->GetInt("Run.CropMaximumPoints", 0), 0, 1000000000));
    // The combo may not have changed its index: show the size rows anyway.
    on_m_pCropMethodCB_currentIndexChanged(m_pUi->m_pCropMethodCB->currentIndex());
    m_pUi->m_pSimPointsE->setText(QString::number(pSimulation->GetTotalPointCount()));
}

void CStartRunDialog::on_m_pCancelB_clicked()
{
    reject();
}

void CStartRunDialog::on_m_pStartB_clicked()
{
    CKovraSimulation* pSimulation = FindStartRunSimulation(m_nSimulationId);
    if (!pSimulation) {
        reject();
        return;
    }
    const QString sSolverPath = m_pUi->m_pSolverPathE->text();
    if (sSolverPath.isEmpty() || !QFileInfo::exists(sSolverPath)) {
        UserPrompt()->Critical(tr("Invalid Solver"), tr("Please select the desired solver to run"));
        return;
    }

    const QString sStoredDirectory = pSimulation->GetString("Run.WorkingDirectory", QString());
    pSimulation->SetString("Run.WorkingDirectory", m_pUi->m_pWorkingDirectoryE->text(), QString());
    const QString sRunDirectory = pSimulation->GetWorkingDirectory();
    if (sRunDirectory.isEmpty()) {
        pSimulation->SetString("Run.WorkingDirectory", sStoredDirectory, QString());
        UserPrompt()->Critical(tr("Invalid Directory"), tr("Please set the working directory"));
        return;
    }

    bool bContinue = false;
    if (HasRestartData(sRunDirectory)) {
        const int nChoice = UserPrompt()->ChooseFromMenu(
            QStringList{tr("Continue Simulation"), tr("Restart Simulation")}, QCursor::pos());
        if (nChoice < 0)
            return;
        bContinue = nChoice == 0;
    }

    const int nCropMethod = qMax(0, m_pUi->m_pCropMethodCB->currentIndex());
    pSimulation->SetInt("Run.CropMethod", nCropMethod, 0);
    if (nCropMethod == 1)
        pSimulation->SetInt("Run.CropMaximumPoints", m_pUi->m_pCropSizeE->value(), 0);
    pSimulation->SetString("Run.SolverPath", sSolverPath, QString());
    pSimulation->SetString("Run.WorkingDirectory", m_pUi->m_pWorkingDirectoryE->text(), QString());
    pSimulation->SetInt("Run.BoardCount", m_pUi->m_pBoardCountE->value(), 1);
    pSimulation->SetInt("Run.CorePerBoardCount", m_pUi->m_pCoresPerBoardE->value(), 1);
    pSimulation->SetContinueRun(bContinue);
    accept();
}

void CStartRunDialog::on_m_pSolverPathB_clicked()
{
    const QString sPath =
        UserPrompt()->GetOpenFileName(tr("Select solver path"), FirstDialogDirectory(QString()), tr("All Files (*)"));
    if (!sPath.isEmpty())
        m_pUi->m_pSolverPathE->setText(sPath);
}

void CStartRunDialog::on_m_pCropMethodCB_currentIndexChanged(int nIndex)
{
    if (nIndex < 0)
        return;
    const bool bBySize = nIndex == 1;
    for (QWidget* pWidget : {static_cast<QWidget*>(m_pUi->m_pCropSizeT), static_cast<QWidget*>(m_pUi->m_pCropSizeE),
                             static_cast<QWidget*>(m_pUi->m_pSimPointsT), static_cast<QWidget*>(m_pUi->m_pSimPointsE)})
        pWidget->setVisible(bBySize);
}

void CStartRunDialog::on_m_pWorkingDirectoryB_clicked()
{
    const QString sFolder = UserPrompt()->GetExistingDirectory(tr("Select working directory"),
                                                               FirstDialogDirectory(m_pUi->m_pWorkingDirectoryE->text()));
    if (!sFolder.isEmpty())
        m_pUi->m_pWorkingDirectoryE->setText(sFolder);
}

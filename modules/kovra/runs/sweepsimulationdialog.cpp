/*
 * Writes a series of simulation cases by editing the live simulation in place, saving it once per
 * value and then restoring it. SetParameters fills the parameter box and four parallel lists, and
 * the box's current index is the only link between them, so it has to run before the dialog is
 * shown. The create slot checks the input first and touches the simulation only once every check
 * has passed. The solver settings, file name and saved state are copied before the first change
 * and written back after the last case.
 */
#include "modules/kovra/runs/sweepsimulationdialog.h"

#include "core/numbertext.h"
#include "core/preferences.h"
#include "core/userprompt.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/kovra/simulation/solver.h"
#include "simulation/moduleinterface.h"
#include "simulation/simulationmanager.h"
#include "ui_sweepsimulationdialog.h"

#include <QDir>
#include <QFileInfo>

CSweepSimulationDialog::CSweepSimulationDialog(qint64 nSimulationId, QWidget* pParent)
    : QDialog(pParent)
    , m_pUi(new Ui::CSweepSimulationDialog)
    , m_nSimulationId(nSimulationId)
{
    m_pUi->setupUi(this);
    CPreferences::Instance().ApplyFontIncToWidget(this, false);
}

CSweepSimulationDialog::~CSweepSimulationDialog()
{
    delete m_pUi;
}

int CSweepSimulationDialog::Run()
{
    return UserPrompt()->RunDialog(*this);
}

void CSweepSimulationDialog::SetParameters(const QStringList& qNames, const QStringList& qKeys,
                                           const QVector<double>& qDefaults, const QVector<int>& qISAModes,
                                           const QVector<qint64>& qFlowEntries)
{
    // Only entries described by every list are offered.
    const int nCount = std::min({qNames.size(), qKeys.size(), qDefaults.size(), qISAModes.size(), qFlowEntries.size()});
    m_pUi->m_pParameterCB->clear();
    m_pUi->m_pParameterCB->addItems(qNames.mid(0, nCount));
    // An empty list selects -1, which the create slot turns down before it indexes the lists.
    m_pUi->m_pParameterCB->setCurrentIndex(nCount > 0 ? 0 : -1);
    m_qKeys = qKeys.mid(0, nCount);
    m_qDefaults = qDefaults.mid(0, nCount);
    m_qISAModes = qISAModes.mid(0, nCount);
    m_qFlowEntries = qFlowEntries.mid(0, nCount);
}

void CSweepSimulationDialog::on_m_pCreateB_2_clicked()
{
    double dMinimum = 0.0;
    if (!ParseFiniteNumber(m_pUi->m_pMinimumE->text(), dMinimum)) {
        UserPrompt()->Critical(tr("Invalid Value"), tr("Invalid minimum value"));
        return;
    }
    double dMaximum = 0.0;
    if (!ParseFiniteNumber(m_pUi->m_pMaximumE->text(), dMaximum)) {
        UserPrompt()->Critical(tr("Invalid Value"), tr("Invalid maximum value"));
        return;
    }
    // Equal limits are refused too, so the step between values is always positive.
    if (!(dMaximum > dMinimum)) {
        UserPrompt()->Critical(tr("Invalid Range"), tr("Please enter a valid range"));
        return;
    }
    const QString sBaseFolder =
        UserPrompt()->GetExistingDirectory(tr("Select Base Directory"), FirstDialogDirectory(QString()));
    // A cancelled folder choice leaves the dialog open with its entries intact.
    if (sBaseFolder.isEmpty())
        return;

    auto* pSimulation = dynamic_cast<CKovraSimulation*>(CSimulationManager::Instance()->GetSimulation(m_nSimulationId));
    const int nParameter = m_pUi->m_pParameterCB->currentIndex();
    if (!pSimulation || nParameter < 0 || nParameter >= m_qKeys.size())
        return;
    IModuleInterface* pModule =
        CModuleInterface::FindModuleById(CModuleInterface::GetModuleList(), pSimulation->GetModuleId());
    if (!pModule)
        return;

    // What the sweep changes, put back at the end.
    CSolver& qSolver = pSimulation->GetSolver();
    // This must be a copy, not a reference, because qSolver refers to the live settings that the
    // loop overwrites.
    const CSolver qKeptSolver = qSolver;
    const QString sKeptFileName = pSimulation->GetFileName();
    const QByteArray qKeptSavedState = pSimulation->GetSavedState();

    // Set once before the loop, as these two settings are the same in every case.
    if (m_qISAModes[nParameter] != 2)
        qSolver.SetBool("Flow.UseISA", m_qISAModes[nParameter] == 1, false);
    if (m_qFlowEntries[nParameter] != -1)
        qSolver.SetInt("Flow.Entry", m_qFlowEntries[nParameter], 0);
    const QString sKey = m_qKeys[nParameter];
    const double dDefault = m_qDefaults[nParameter];
    const int nValues = m_pUi->m_pValuesE->value();
    const QString sSeparator = QDir::separator();
    // With 0 to 10 and 5 values the cases get 0, 2.5, 5, 7.5 and 10, in folders case1 to case5. A
    // single value takes the maximum, which also avoids dividing by nValues - 1 = 0.
    for (int i = 0; i < nValues; ++i) {
        // The last case gets the maximum exactly, not a rounded sum.
        const double dValue =
            i == nValues - 1 ? dMaximum : dMinimum + double(i) * (dMaximum - dMinimum) / double(nValues - 1);
        qSolver.SetDouble(sKey, dValue, dDefault);
        const QString sCaseFolder = QString("%1%2case%3").arg(sBaseFolder, sSeparator).arg(i + 1);
        // An existing case folder is reused. A folder that can't be made costs only its own case,
        // and later cases keep their numbers.
        if (!QFileInfo(sCaseFolder).isDir() && !QDir().mkdir(sCaseFolder)) {
            UserPrompt()->Warning(tr("Create Directory"), tr("Failed to create directory %1").arg(sCaseFolder));
            continue;
        }
        pModule->SaveSimulation(QString("%1%2simulation.orvik").arg(sCaseFolder, sSeparator), m_nSimulationId);
        // Has to run inside the loop, while the settings still hold this case's value.
        pSimulation->PrepareRunFolders(false);
    }

    qSolver = qKeptSolver;
    // The assignment replaced the whole settings object, so its simulation id is set again.
    qSolver.SetSimulationId(pSimulation->GetId());
    pSimulation->SetFileName(sKeptFileName);
    pSimulation->SetSavedState(qKeptSavedState);
    accept();
}

void CSweepSimulationDialog::on_m_pCancelB_2_clicked()
{
    reject();
}

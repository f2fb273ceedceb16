// The display-file button of an analysis item panel: the simulation's own
// data dialog where it has one, else a list of the display files under the
// simulation's folder, else a file dialog; the chosen file is loaded into
// the panel's view as one undoable step.
#include "mainwindow/itempanel.h"

#include "core/preferences.h"
#include "core/userprompt.h"
#include "docks/listdialog.h"
#include "mainwindow/widgetmanager.h"
#include "simulation/displaystatefile.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"

#include <QAbstractItemView>
#include <QFileInfo>

#include <algorithm>

void CItemPanel::on_m_pDispFilesB_clicked()
{
    ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(m_nSimulationId);
    if (!pSimulation)
        return;
    const qint64 nViewId = m_nViewId;
    if (pSimulation->HasOwnDataLoad()) {
        if (pSimulation->LoadData())
            pSimulation->UpdateViews();
        return;
    }

    const QString sDirectory = pSimulation->GetString("Directory", QString());
    QStringList qPaths = CDisplayStateFile::CollectFiles(sDirectory);
    QString sChosen;
    if (!qPaths.isEmpty()) {
        // Newest first: the names begin with their time stamps.
        std::reverse(qPaths.begin(), qPaths.end());
        QStringList qNames;
        for (const QString& sPath : qPaths)
            qNames.append(QFileInfo(sPath).fileName());
        CListDialog qDialog;
        qDialog.setWindowTitle(tr("Select Display File"));
        qDialog.SetHeaderLabel(tr("Available Display Files"));
        qDialog.SetSelectionMode(QAbstractItemView::SingleSelection);
        qDialog.SetCancelText(tr("Skip"));
        qDialog.SetItems(qPaths, qNames, pSimulation->GetDisplayFileName());
        qDialog.SetSelectedRows({0});
        if (UserPrompt()->RunDialog(qDialog) != QDialog::Accepted) {
            pSimulation->UpdateViews();
            CWidgetManager::Instance()->ZoomToFit(nViewId);
            return;
        }
        if (qDialog.m_qSelectedRowList.isEmpty())
            return;
        const qint64 nRow = qDialog.m_qSelectedRowList.first();
        if (nRow < 0 || nRow >= qPaths.size())
            return;
        sChosen = qPaths[int(nRow)];
    } else {
        CPreferences& qPreferences = CPreferences::Instance();
        const QString sStart =
            sDirectory.isEmpty() ? qPreferences.GetString("IO.RecentDirectory", QString()) : sDirectory;
        sChosen = UserPrompt()->GetOpenFileName(tr("Select Display File"), FirstDialogDirectory(sStart),
                                                tr("Display Files (*.disp);;All Files (*)"));
        if (sChosen.isEmpty())
            return;
        qPreferences.SetString("IO.RecentDirectory", QFileInfo(sChosen).absolutePath(), QString());
        qPreferences.Save("Tamrel", "Orvik");
    }

    pSimulation->startAction();
    pSimulation->LoadDisplayFile(sChosen, nViewId);
    pSimulation->endAction(false);
    pSimulation->UpdateViews();
}

#pragma once
// A module for tests: answers the creation questions as it is told, counts
// its batch runs and can throw from its batch entry or fill context menus.
#include "simulation/moduleinterface.h"
#include "simulation/simulationmanager.h"
#include "support/testsimulation.h"

#include <QAction>
#include <QMap>
#include <QMenu>

#include <stdexcept>

class CTestModule : public CModuleInterface
{
public:
    CTestModule(int nId, const QString& sName, bool bCreates = false, bool bAnalyses = false)
        : CModuleInterface(nId, sName), m_bCreates(bCreates), m_bAnalyses(bAnalyses)
    {
    }

    bool CanCreateSimulation() const override { return m_bCreates; }
    bool CanOpenSimulation() const override { return m_bOpens; }
    // Shows a new test simulation in the view (-1: view 1) and remembers the path.
    qint64 OpenSimulation(const QString& sPath, qint64 nViewId) override
    {
        m_qOpened << sPath;
        if (m_bOpenFails)
            return -1;
        return CSimulationManager::Instance()->AddSimulation(new CTestSimulation, nViewId == -1 ? 1 : nViewId);
    }
    bool CanCreateAnalysisSimulation() const override { return m_bAnalyses; }
    int RunBatchMode(QApplication* pApplication, int nArgc, char** pArgv) override
    {
        ++m_nBatchRuns;
        if (m_bThrows)
            throw std::runtime_error("batch failed");
        return m_nBatchResult < 0 ? CModuleInterface::RunBatchMode(pApplication, nArgc, pArgv) : m_nBatchResult;
    }
    void UpdateGui(qint64) override {}
    void UpdateActionStates(qint64, qint64) override {}
    void FillContextMenu(QMenu* pMenu, qint64) override
    {
        if (!m_sContextEntry.isEmpty())
            pMenu->addAction(m_sContextEntry);
    }
    QVector<QAction*> GetToggleActions() const override { return {}; }
    QVector<QAction*> GetSimulationActions(qint64) override { return {}; }
    QVector<qint64> GetCreatableItemTypes(qint64) const override { return m_qCreatableItemTypes; }
    QString GetItemTypeText(qint64 nMask) const override { return m_qItemTypeTexts.value(nMask); }
    QString GetItemTypeName(qint64 nType) const override { return m_qItemTypeNames.value(nType); }
    QIcon GetItemTypeIcon(qint64) const override { return QIcon(); }
    qint64 GetToggleMask(qint64) const override { return m_nToggleMask; }
    // A preferences page of one check box, valid as told; applying it
    // writes "Test.Applied" into the preferences handed over.
    bool HasPreferencesPage() const override { return m_bPreferencesPage; }
    QWidget* CreatePreferencesPage(CDataPack*) override
    {
        auto* pPage = new QWidget;
        pPage->setObjectName("TestModulePage");
        return pPage;
    }
    bool ValidatePreferencesPage(QWidget* pPage) override
    {
        m_qPageCalls << "validate:" + (pPage ? pPage->objectName() : QString());
        return m_bPageValid;
    }
    void ApplyPreferencesPage(CDataPack* pPreferences, QWidget* pPage) override
    {
        m_qPageCalls << "apply:" + (pPage ? pPage->objectName() : QString());
        pPreferences->SetBool("Test.Applied", true, false);
    }

    bool m_bCreates;
    bool m_bAnalyses;
    bool m_bThrows = false;
    bool m_bOpens = false;
    bool m_bOpenFails = false;
    QStringList m_qOpened;
    int m_nBatchResult = -1; // -1: the base answer
    int m_nBatchRuns = 0;
    QString m_sContextEntry;
    qint64 m_nToggleMask = 0;
    QVector<qint64> m_qCreatableItemTypes;
    bool m_bPreferencesPage = false;
    bool m_bPageValid = true;
    QStringList m_qPageCalls;
    QMap<qint64, QString> m_qItemTypeTexts; // by selectable mask
    QMap<qint64, QString> m_qItemTypeNames; // by item type
};

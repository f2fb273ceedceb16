#include "simulation/moduleinterface.h"

#include "modules/grusk/gruskmodule.h"
#include "modules/kovra/module/kovramodule.h"
#include "modules/plot3d/plot3dmodule.h"
#include "modules/tirsa/tirsamodule.h"

#include "mainwindow/widgetmanager.h"
#include "simulation/simulationmanager.h"

#include <QAction>
#include <QCoreApplication>
#include <QDockWidget>
#include <QIcon>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include <cstdio>
#include <limits>

namespace {

// The registry: filled once, its modules deleted at process exit in
// registration order.
class CModuleList
{
public:
    ~CModuleList()
    {
        const QVector<IModuleInterface*> qCopy = m_qList;
        m_qList.clear();
        for (IModuleInterface* p : qCopy)
            delete p;
    }
    QVector<IModuleInterface*> m_qList;
};

} // namespace

CModuleInterface::CModuleInterface(int nId, const QString& sName)
    : m_nId(nId)
    , m_sName(sName)
{
}

CModuleInterface::~CModuleInterface()
{
    // Menus, tool bars and tool buttons belong to whoever placed them; those
    // never placed (a module registered after the window built its menus)
    // still belong to the module. After the application object is gone (the
    // registry empties at process exit) no widget may be touched.
    if (QCoreApplication::instance())
        for (const QPointer<QWidget>& pWidget : m_qWidgets)
            if (pWidget && !pWidget->parent())
                delete pWidget.data();
    m_qWidgets.clear();
    for (const QPointer<QAction>& pAction : m_qActionGuards)
        if (pAction)
            pAction->deleteLater();
}

void CModuleInterface::HideGui()
{
    for (QMenu* pMenu : QVector<QMenu*>(m_qMenus))
        if (pMenu && pMenu->menuAction())
            pMenu->menuAction()->setVisible(false);
    for (QToolBar* pToolBar : QVector<QToolBar*>(m_qToolBars))
        if (pToolBar)
            pToolBar->hide();
    for (QAction* pAction : QVector<QAction*>(m_qToolBarActions))
        if (pAction)
            pAction->setVisible(false);
    for (QDockWidget* pDock : QVector<QDockWidget*>(m_qDocks))
        if (pDock)
            pDock->hide();
    for (QAction* pAction : QVector<QAction*>(m_qImportActions))
        if (pAction)
            pAction->setVisible(false);
    for (QAction* pAction : QVector<QAction*>(m_qExportActions))
        if (pAction)
            pAction->setVisible(false);
    for (QAction* pAction : QVector<QAction*>(m_qActions))
        if (pAction)
            pAction->setVisible(false);
}

void CModuleInterface::ShowGui(const QVector<QAction*>& qToggles, const QVector<QAction*>& qShownToggles)
{
    for (QMenu* pMenu : QVector<QMenu*>(m_qMenus))
        if (pMenu && pMenu->menuAction())
            pMenu->menuAction()->setVisible(true);
    for (QToolBar* pToolBar : QVector<QToolBar*>(m_qToolBars))
        if (pToolBar)
            pToolBar->setVisible(true);
    for (QAction* pAction : m_qToolBarActions + m_qImportActions + m_qExportActions + m_qActions)
        if (pAction)
            pAction->setVisible(true);
    for (QAction* pAction : qToggles)
        if (pAction)
            pAction->setVisible(qShownToggles.contains(pAction));
}

qint64 CModuleInterface::BitIndex(qint64 nValue) const
{
    if (nValue <= 0)
        return -1;
    // Doubling stops before it can overflow: 2^62 is the last power below
    // every positive value that needs another step.
    qint64 nPower = 1;
    qint64 nCount = 0;
    while (nPower < nValue && nPower <= (std::numeric_limits<qint64>::max() >> 1)) {
        nPower <<= 1;
        ++nCount;
    }
    return nPower == nValue ? nCount : -1;
}

void CModuleInterface::RedrawViewers(qint64 nViewId)
{
    CWidgetManager::Instance()->RedrawViewers(nViewId, false, true);
}

qint64 CModuleInterface::GetActiveViewerId() const
{
    return CWidgetManager::Instance()->GetActiveViewerId();
}

qint64 CModuleInterface::GetActiveSimulationId() const
{
    return CWidgetManager::Instance()->GetActiveSimulationId();
}

ISimulation* CModuleInterface::GetActiveSimulation() const
{
    return CSimulationManager::Instance()->GetSimulation(GetActiveSimulationId());
}

QAction* CModuleInterface::CreateAction(const QString& sIconPath, const QString& sText, const QString& sToolTip)
{
    auto* pAction = new QAction(sIconPath.isEmpty() ? QIcon() : QIcon(sIconPath), sText,
                                CWidgetManager::Instance()->GetWidget(1));
    pAction->setToolTip(sToolTip.isEmpty() ? sText : sToolTip);
    m_qActions.append(pAction);
    m_qActionGuards.append(pAction);
    return pAction;
}

QToolBar* CModuleInterface::CreateToolBar(const QString& sTitle, int nArea, const QString& sActionText)
{
    auto* pToolBar = new QToolBar(sTitle);
    pToolBar->setObjectName(QString(sTitle).remove(' '));
    QAction* pAction = CreateAction(QString(), sActionText, QString());
    pAction->setCheckable(true);
    pAction->setChecked(true);
    QObject::connect(pAction, &QAction::toggled, pToolBar, &QToolBar::setVisible);
    QObject::connect(pToolBar, &QToolBar::visibilityChanged, pAction, &QAction::setChecked);
    m_qWidgets.append(pToolBar);
    m_qToolBars.append(pToolBar);
    m_qToolBarActions.append(pAction);
    m_qToolBarAreas.append(nArea);
    return pToolBar;
}

QMenu* CModuleInterface::CreateMenu(const QString& sTitle)
{
    auto* pMenu = new QMenu(sTitle);
    m_qMenus.append(pMenu);
    m_qWidgets.append(pMenu);
    return pMenu;
}

QToolButton* CModuleInterface::CreateToolButton()
{
    auto* pButton = new QToolButton;
    m_qWidgets.append(pButton);
    return pButton;
}

QVector<IModuleInterface*>& CModuleInterface::GetModuleList()
{
    static CModuleList s_qRegistry;
    return s_qRegistry.m_qList;
}

void CModuleInterface::RegisterModules(QVector<IModuleInterface*>& qList)
{
    if (!qList.isEmpty())
        return;
    // The solver modules in their fixed order: Kovra 0, PLOT3D 1, Tirsa 2,
    // Grusk 3.
    qList.append(new CKovraModule);
    qList.append(new CPlot3DModule);
    qList.append(new CTirsaModule);
    qList.append(new CGruskModule);
}

void CModuleInterface::InitialiseModules(QVector<IModuleInterface*>& qList)
{
    const QVector<IModuleInterface*> qCopy = qList;
    for (IModuleInterface* p : qCopy)
        p->Initialise();
}

IModuleInterface* CModuleInterface::FindModuleById(const QVector<IModuleInterface*>& qList, qint64 nId)
{
    const QVector<IModuleInterface*> qCopy = qList;
    for (IModuleInterface* p : qCopy)
        if (qint64(p->GetId()) == nId)
            return p;
    return nullptr;
}

IModuleInterface* CModuleInterface::FindModuleByName(const QVector<IModuleInterface*>& qList, const QString& sName)
{
    const QVector<IModuleInterface*> qCopy = qList;
    for (IModuleInterface* p : qCopy)
        if (p->GetName() == sName)
            return p;
    return nullptr;
}

int CModuleInterface::RunBatch(QApplication* pApplication, int nArgc, char** pArgv)
{
    QVector<IModuleInterface*>& qList = GetModuleList();
    RegisterModules(qList);
    InitialiseModules(qList);
    IModuleInterface* pModule =
        nArgc > 1 ? FindModuleByName(qList, QString::fromLocal8Bit(pArgv[1])) : nullptr;
    if (!pModule) {
        std::fputs("Failed to locate the given module\n", stderr);
        return 1;
    }
    return pModule->RunBatchMode(pApplication, nArgc, pArgv);
}

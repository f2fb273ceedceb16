#pragma once
// The tab widget of the item panels: one tab per simulation of the active
// view. Its tab bar knows each tab's simulation and renames a simulation
// when the user double-clicks the bar.

#include <QTabBar>
#include <QTabWidget>
#include <QVector>

class CTabBar : public QTabBar
{
public:
    using QTabBar::QTabBar;

    // Sets the text of every tab showing that simulation.
    void SetSimulationName(qint64 nSimulationId, const QString& sName);

    // One simulation id per tab, in tab order; kept by the tab widget's owner.
    QVector<qint64> m_qSimulationIds;

protected:
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
};

class CTabWidget : public QTabWidget
{
public:
    explicit CTabWidget(QWidget* pParent = nullptr);

    CTabBar* m_pTabBar; // owned by the tab widget
};

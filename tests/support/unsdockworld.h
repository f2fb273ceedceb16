#pragma once
// The solver docks of the unstructured solvers under test: simulations of
// one kind registered in one view, blocks with boundary conditions, removed
// again by Clear(); the dock's child widgets by name, and whether a settings
// pack holds a key.
#include "core/datapack.h"
#include "simulation/simulationmanager.h"
#include "simulation/unstructured/unsblock.h"
#include "simulation/unstructured/unsscopedialog.h"
#include "support/scriptedprompt.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QStringList>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVector>
#include <QWidget>
#include <QtTest>

#include <functional>

// Puts the keyword lists per category in place of a solver's help text;
// each keyword's description is "<keyword> text".
inline void SetUnsTestKeywords(QStringList& (*fnPlotKeywords)(int), QStringList& (*fnPlotTexts)(int),
                               QStringList& (*fnLogKeywords)(int), QStringList& (*fnLogTexts)(int),
                               const QVector<QStringList>& qPlot, const QVector<QStringList>& qLog)
{
    const auto Texts = [](const QStringList& qKeywords) {
        QStringList q;
        for (const QString& s : qKeywords)
            q << s + " text";
        return q;
    };
    for (int n = 0; n < qPlot.size() && n < qLog.size(); ++n) {
        fnPlotKeywords(n) = qPlot[n];
        fnPlotTexts(n) = Texts(qPlot[n]);
        fnLogKeywords(n) = qLog[n];
        fnLogTexts(n) = Texts(qLog[n]);
    }
}

// The dock's child widget of that name; a missing one ends the run, since
// a renamed widget would otherwise turn a test into a crash.
template<typename T = QWidget>
T* UnsDockChild(const QObject* pDock, const QString& sName)
{
    T* p = pDock->findChild<T*>(sName);
    if (!p)
        qFatal("no widget %s", qPrintable(sName));
    return p;
}

// Whether the pack holds the key, whatever its type.
inline bool PackHasKey(const CDataPack& qPack, const QString& sKey)
{
    return qPack.GetString(sKey, "#a") == qPack.GetString(sKey, "#b") ||
           qPack.GetDouble(sKey, -1.5) == qPack.GetDouble(sKey, 2.5) || qPack.GetInt(sKey, -7) == qPack.GetInt(sKey, 9) ||
           qPack.GetBool(sKey, true) == qPack.GetBool(sKey, false) ||
           !qPack.GetStringList(sKey, {"#a"}).contains("#a");
}

// As a user does it: the text typed over the whole edit (an empty text by
// deleting it), then Return.
inline void TypeOver(QLineEdit* pEdit, const QString& sText)
{
    pEdit->setFocus();
    pEdit->selectAll();
    if (sText.isEmpty())
        QTest::keyClick(pEdit, Qt::Key_Backspace);
    else
        QTest::keyClicks(pEdit, sText);
    QTest::keyClick(pEdit, Qt::Key_Return);
}

// The texts of a table's column, empty for a missing cell.
inline QStringList TableColumn(const QTableWidget* pTable, int nColumn)
{
    QStringList q;
    for (int r = 0; r < pTable->rowCount(); ++r)
        q << (pTable->item(r, nColumn) ? pTable->item(r, nColumn)->text() : QString());
    return q;
}

// The item texts of a combo box.
inline QStringList ComboTexts(const QComboBox* pCombo)
{
    QStringList q;
    for (int i = 0; i < pCombo->count(); ++i)
        q << pCombo->itemText(i);
    return q;
}

// A scope tree as indented "text[state]" lines; states 0, 1, 2.
inline QStringList ScopeTreeLines(const QTreeWidget* pTree)
{
    QStringList q;
    std::function<void(const QTreeWidgetItem*, int)> fAdd = [&](const QTreeWidgetItem* pItem, int nDepth) {
        q << QString(nDepth * 2, ' ') + QString("%1[%2]").arg(pItem->text(0)).arg(int(pItem->checkState(0)));
        for (int i = 0; i < pItem->childCount(); ++i)
            fAdd(pItem->child(i), nDepth + 1);
    };
    for (int i = 0; i < pTree->topLevelItemCount(); ++i)
        fAdd(pTree->topLevelItem(i), 0);
    return q;
}

// The next scope dialog answered by ticking exactly the leaves
// "keyword@parent text" of the list, then OK; the leaves offered are added
// to pOffered.
inline void TickInScopeDialog(CScriptedPrompt& qPrompt, const QStringList& qLeaves, QStringList* pOffered = nullptr)
{
    qPrompt.m_qDialogRunners << [qLeaves, pOffered](QDialog& qDialog) {
        auto& qScope = dynamic_cast<CUnsScopeDialog&>(qDialog);
        for (QTreeWidgetItem* pLeaf : qScope.GetEntryItems()) {
            const QString sLeaf = pLeaf->text(0) + "@" + pLeaf->parent()->text(0);
            if (pOffered)
                *pOffered << sLeaf;
            qScope.SetCheckStateRecursive(pLeaf, qLeaves.contains(sLeaf) ? Qt::Checked : Qt::Unchecked);
        }
        qScope.on_m_pOKB_clicked();
        return qScope.result();
    };
}

template<class TSimulation>
class CUnsDockWorld
{
public:
    static constexpr qint64 ViewId = 37;

    ~CUnsDockWorld() { Clear(); }

    TSimulation* AddSimulation()
    {
        auto* pSimulation = new TSimulation;
        m_qSimulationIds << CSimulationManager::Instance()->AddSimulation(pSimulation, ViewId);
        return pSimulation;
    }

    // A block named sName with one BC per name, its selectables made in the
    // view.
    static CUnsBlock* AddBlock(TSimulation& qSimulation, const QString& sName, const QStringList& qBCs = {})
    {
        const qint64 nId = qSimulation.CreateItem(0, -1, true, -1, -1, 0);
        auto* pBlock = dynamic_cast<CUnsBlock*>(qSimulation.FindItem(nId, -1));
        pBlock->SetText(0, sName);
        for (const QString& sBC : qBCs)
            pBlock->AddBC(sBC, 0, false);
        return pBlock;
    }

    void Clear()
    {
        for (qint64 nId : m_qSimulationIds)
            if (CSimulationManager::Instance()->GetSimulation(nId))
                CSimulationManager::Instance()->DiscardSimulation(nId);
        m_qSimulationIds.clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private:
    QVector<qint64> m_qSimulationIds;
};

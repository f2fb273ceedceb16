/*
 * Works on a list of (block id, BC index) references and keeps no state of its own. Reads, edits
 * and titles look the blocks up in the simulation on each call, while the transparency helpers
 * take the faces from the selectable manager by view, item and BC mask. The common-value getters
 * share one template walk that differs only in how a single BC is read. A null simulation or an
 * empty selection ends in a neutral result, not an error. Returned blocks and faces are looked up,
 * not created, so the caller must not delete them; only the title label is new.
 */
#include "simulation/unstructured/unsbcselection.h"

#include "mainwindow/widgetmanager.h"
#include "render/colormap/colormap.h"
#include "render/drawable/drawable.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/simulation.h"
#include "simulation/unstructured/unsbcselectable.h"
#include "simulation/unstructured/unsblock.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPixmap>

#include <cmath>

namespace UnsBCSelection {

namespace {

// Index 3 and "Name" give "BC.3.Name". The index is filled in first, so a percent sign in sName is
// not taken for a placeholder.
QString UnsBCSelectionKey(int nIndex, const QString& sName)
{
    return QString("BC.%1.%2").arg(nIndex).arg(sName);
}

// One walk for the integer and double getters: fRead gives the value of a
// BC, fSame compares it with the first one.
template <typename T, typename Read>
Agreement_e UnsBCCommonValue(const ISimulation* pSimulation, const QList<BCPair>& qSelection, Read fRead,
                             T& qValue)
{
    if (!pSimulation || qSelection.isEmpty())
        return Missing_e;
    // For values 4, 4, 7 the walk ends at the third BC with Differ_e and qValue 4. If the second
    // block is gone instead, the result is Missing_e, yet qValue already holds 4, so callers must
    // go by the result and not by the value.
    for (int n = 0; n < qSelection.size(); ++n) {
        const CUnsBlock* pBlock = FindBCBlock(pSimulation, qSelection[n]);
        if (!pBlock)
            return Missing_e;
        const T qRead = fRead(pBlock, qSelection[n].second);
        // The comparison is exact: doubles that differ only in the last digit count as different.
        if (n == 0)
            qValue = qRead;
        else if (!(qRead == qValue))
            return Differ_e;
    }
    return Common_e;
}

} // namespace

qint64 BCIndexOf(const ISelectable* pSelectable)
{
    // The cast also turns a null pointer into null, so no separate check is needed for the -1
    // result.
    const auto* pFace = dynamic_cast<const CUnsBCSelectable*>(pSelectable);
    return pFace ? pFace->GetBCIndex() : -1;
}

CUnsBlock* FindBCBlock(const ISimulation* pSimulation, const BCPair& qPair)
{
    // The cast gives null for an item that is no unstructured block, so a reference to an item of
    // another kind counts as missing.
    auto* pBlock = pSimulation ? dynamic_cast<CUnsBlock*>(pSimulation->FindItem(qint64(qPair.first), -1)) : nullptr;
    return pBlock && pBlock->GetBCIndexes().contains(qPair.second) ? pBlock : nullptr;
}

QList<QPair<CUnsBlock*, int>> LinkedTargets(const ISimulation* pSimulation, const QList<BCPair>& qSelection)
{
    QList<QPair<CUnsBlock*, int>> qTargets;
    if (!pSimulation)
        return qTargets;
    // Targets are not made unique. With blocks 5 and 6 linked and both (5, 2) and (6, 2) chosen,
    // each block appears twice with index 2, so an edit run over the list must give the same
    // result when repeated.
    for (const BCPair& qPair : qSelection)
        for (CItem* pItem : pSimulation->GetItemLinkGroupEx(qint64(qPair.first), true))
            // A block that lost the BC does not get it back through an edit.
            if (auto* pBlock = dynamic_cast<CUnsBlock*>(pItem); pBlock && pBlock->GetBCIndexes().contains(qPair.second))
                qTargets.append({pBlock, qPair.second});
    return qTargets;
}

Agreement_e CommonInteger(const ISimulation* pSimulation, const QList<BCPair>& qSelection, const QString& sName,
                          qint64 nDefault, qint64& nValue)
{
    // nDefault stands in for a key that is not set, so a BC without the key agrees with one that
    // stores the default.
    return UnsBCCommonValue<qint64>(
        pSimulation, qSelection,
        [&](const CUnsBlock* pBlock, int nIndex) { return pBlock->GetInt(UnsBCSelectionKey(nIndex, sName), nDefault); },
        nValue);
}

Agreement_e CommonParameter(const ISimulation* pSimulation, const QList<BCPair>& qSelection, const QString& sName,
                            double& dValue)
{
    // The lookup goes through GetBCParameter, so the key read is "BC.<index>.Parameter.<sName>".
    // An unset parameter reads as NotSet, and BCs that all lack it agree on that value.
    return UnsBCCommonValue<double>(
        pSimulation, qSelection,
        [&](const CUnsBlock* pBlock, int nIndex) { return pBlock->GetBCParameter(nIndex, sName); }, dValue);
}

ISelectable* FirstFace(qint64 nViewId, qint64 nSimulationId, const QList<BCPair>& qSelection)
{
    // A single view is required here; -1, which the block code uses for all views, finds nothing.
    if (nViewId == -1 || qSelection.isEmpty())
        return nullptr;
    const BCPair& qFirst = qSelection.first();
    for (ISelectable* pSelectable : CSelectableManager::Instance()->GetSelectablesOfItem(
             nViewId, nSimulationId, qint64(qFirst.first), CUnsBlock::BCMask))
        if (BCIndexOf(pSelectable) == qFirst.second)
            return pSelectable;
    return nullptr;
}

void ApplyTransparency(qint64 nViewId, qint64 nSimulationId, const QList<BCPair>& qSelection, int nTransparency)
{
    CSelectableManager* pManager = CSelectableManager::Instance();
    // The manager holds opacity and the docks hold transparency: 30 percent transparency is passed
    // on as alpha 70.
    for (const BCPair& qPair : qSelection)
        for (ISelectable* pSelectable :
             pManager->GetSelectablesOfItem(nViewId, nSimulationId, qint64(qPair.first), CUnsBlock::BCMask))
            if (BCIndexOf(pSelectable) == qPair.second)
                pSelectable->SetAlpha(100 - nTransparency, false);
    CWidgetManager::Instance()->RedrawViewers(nViewId, false, true);
}

int FaceTransparency(const ISelectable* pFace, QPixmap* pColormap)
{
    const QList<IDrawable*> qDrawables = pFace ? pFace->GetDrawables(false) : QList<IDrawable*>();
    if (qDrawables.isEmpty())
        return 0;
    // Without a drawable the function has already returned, so the caller's pixmap keeps its
    // content.
    if (pColormap)
        *pColormap = qDrawables.first()->GetColormap().CreatePixmap(18).scaled(18, 18, Qt::IgnoreAspectRatio,
                                                                                Qt::SmoothTransformation);
    // GetAlpha is a fraction: 0.7 gives 0.3 * 100 + 0.5 = 30.5, floored to 30. Without the added
    // half, a product just under 30 would show as 29.
    return int(std::floor((1.0 - qDrawables.first()->GetAlpha()) * 100.0 + 0.5));
}

QString TitleText(const ISimulation* pSimulation, const QList<BCPair>& qSelection)
{
    // Translations are looked up under this context name, so changing it would lose the translated
    // titles.
    const char* szContext = "CUnsBCDataDock";
    if (!pSimulation || qSelection.isEmpty())
        return QCoreApplication::translate(szContext, "Boundary: Not Selected");
    if (qSelection.size() > 1)
        return QCoreApplication::translate(szContext, "Boundary: <a href='show'>Multiple Selection</a>");
    // Only the item has to exist, not the BC: after the BC was removed from its block the title
    // shows an empty name.
    const CItem* pBlock = pSimulation->FindItem(qint64(qSelection.first().first), -1);
    if (!pBlock)
        return QCoreApplication::translate(szContext, "Boundary: Not Selected");
    // The name is the user's text: it shows as it stands, never as markup.
    return QCoreApplication::translate(szContext, "Boundary: %1")
        .arg(pBlock->GetString(UnsBCSelectionKey(qSelection.first().second, "Name"), QString()).toHtmlEscaped());
}

QStringList BCNames(const ISimulation* pSimulation, const QList<BCPair>& qSelection)
{
    QStringList qNames;
    if (!pSimulation)
        return qNames;
    // References to missing blocks are skipped, so the list can be shorter than the selection and
    // its positions need not match it. A BC without a stored name adds an empty string.
    for (const BCPair& qPair : qSelection)
        if (const CItem* pBlock = pSimulation->FindItem(qint64(qPair.first), -1))
            qNames << pBlock->GetString(UnsBCSelectionKey(qPair.second, "Name"), QString());
    return qNames;
}

QLabel* NewTitleLabel(QWidget* pParent)
{
    auto* pLabel = new QLabel(pParent);
    pLabel->setObjectName("m_pTitleT");
    // The format is fixed, not detected, because TitleText escapes names: taken as plain text,
    // "a&lt;b" would show its escape instead of "a<b".
    pLabel->setTextFormat(Qt::RichText);
    pLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse |
                                    Qt::LinksAccessibleByKeyboard);
    // With this off, a click on the "show" link emits linkActivated and is not handed to the
    // desktop as an address.
    pLabel->setOpenExternalLinks(false);
    pLabel->setCursor(Qt::PointingHandCursor);
    pLabel->setMinimumSize(200, 20);
    return pLabel;
}

} // namespace UnsBCSelection

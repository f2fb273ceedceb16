#pragma once
// Drag data as the item panel (tag -1) or a dock's table writes it, for the
// drop tests of the item docks, and a line edit finished as focus leaving it
// does.
#include "mainwindow/itempaneldrag.h"

#include <QLineEdit>
#include <QMimeData>

#include <memory>

// The payload with the given lists, its last nCut bytes cut off.
inline std::unique_ptr<QMimeData> MakeItemListDrop(qint64 nTag, qint64 nSimulationId, const QVector<qint64>& qIds,
                                                   const QVector<qint64>& qMasks, int nCut = 0)
{
    SItemPanelDrag sDrag;
    sDrag.m_nTag = nTag;
    sDrag.m_nViewId = 1;
    sDrag.m_nSimulationId = nSimulationId;
    sDrag.m_qItemIds = qIds;
    sDrag.m_qMasks = qMasks;
    QByteArray qData = WriteItemListDrag(sDrag);
    qData.chop(nCut);
    auto pMime = std::make_unique<QMimeData>();
    pMime->setData(ItemPanelDragFormat(), qData);
    return pMime;
}

// Types a text into a field and finishes the edit.
inline void FinishLineEdit(QLineEdit* pEdit, const QString& sText)
{
    pEdit->setText(sText);
    emit pEdit->editingFinished();
}

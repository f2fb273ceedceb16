/*
 * Packs item ids into a tagged byte stream for dragging and reads them back, accepting a value
 * only after the stream status has been checked.
 */
#include "analysis/analyzeitemdrag.h"

#include "analysis/analysisstream.h"
#include "mainwindow/itempaneldrag.h"

#include <QDataStream>
#include <QMimeData>

QMimeData* NewAnalyzeItemDrag(const QVector<qint64>& qItemIds)
{
    QByteArray qBytes;
    QDataStream s(&qBytes, QIODevice::WriteOnly);
    s << qint64(-2) << QList<qint64>(qItemIds.begin(), qItemIds.end());
    auto* pMime = new QMimeData;
    pMime->setData(ItemPanelDragFormat(), qBytes);
    return pMime;
}

bool ReadDragTag(const QMimeData* pMime, qint64& nTag)
{
    nTag = 0;
    if (!pMime)
        return false;
    const QByteArray qBytes = pMime->data(ItemPanelDragFormat());
    QDataStream s(qBytes);
    s >> nTag;
    // A payload without this format yields empty bytes, so reading the tag runs past the end and
    // the status is no longer Ok.
    if (s.status() == QDataStream::Ok)
        return true;
    nTag = 0;
    return false;
}

bool ReadAnalyzeItemDrag(const QMimeData* pMime, QVector<qint64>& qItemIds)
{
    qItemIds.clear();
    if (!pMime)
        return false;
    const QByteArray qBytes = pMime->data(ItemPanelDragFormat());
    QDataStream s(qBytes);
    qint64 nTag = 0;
    s >> nTag;
    // The tag is tested before the list, since bytes under another tag need not hold a list of
    // ids.
    if (s.status() != QDataStream::Ok || nTag != -2)
        return false;
    return AnalysisStream::ReadVector(s, qItemIds);
}

#pragma once
// The six sample signals that a data filter emits and the data-filter
// manager relays under the same names: connected, once each, to the
// receiver's members of the same parameter lists.

#include <QObject>
#include <QVector>

template <typename S, typename R>
void ConnectSampleSignals(S* pSender, R* pReceiver, void (R::*fCount)(qint64, qint64), void (R::*fData)(qint64),
                          void (R::*fSelection)(qint64, qint64, qint64),
                          void (R::*fSelected)(qint64, QVector<qint64>, qint64), void (R::*fVisible)(qint64, qint64),
                          void (R::*fVisibles)(qint64, QVector<qint64>))
{
    using CountSignal = void (S::*)(qint64, qint64);
    using ListSignal = void (S::*)(qint64, QVector<qint64>);
    const Qt::ConnectionType eOnce = Qt::UniqueConnection;
    QObject::connect(pSender, &S::SignalSampleCountChanged, pReceiver, fCount, eOnce);
    QObject::connect(pSender, &S::SignalSampleDataChanged, pReceiver, fData, eOnce);
    QObject::connect(pSender, &S::SignalSampleSelectionChanged, pReceiver, fSelection, eOnce);
    QObject::connect(pSender, &S::SignalSampleSelected, pReceiver, fSelected, eOnce);
    QObject::connect(pSender, static_cast<CountSignal>(&S::SignalSampleVisibleChanged), pReceiver, fVisible, eOnce);
    QObject::connect(pSender, static_cast<ListSignal>(&S::SignalSampleVisibleChanged), pReceiver, fVisibles, eOnce);
}

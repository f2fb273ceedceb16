#pragma once
// Drag and drop hooks of the shell's trees and tables: a supplier builds the
// drag data of a widget it owns, a handler takes over the drops on it. The
// id is the one the owner gave the widget.

#include <QList>
#include <QMimeData>

class QTableWidgetItem;
class QTreeWidgetItem;

class IMimeDataSupplier
{
public:
    virtual ~IMimeDataSupplier() = default;
    // New data owned by the caller; the base drags nothing.
    virtual QMimeData* CreateMimeData(qint64, const QList<QTreeWidgetItem*>&) { return new QMimeData; }
    virtual QMimeData* FillMimeData(qint64, const QList<QTableWidgetItem*>&) { return new QMimeData; }
};

class IMimeDataHandler
{
public:
    virtual ~IMimeDataHandler() = default;
    virtual void DropMimeData(qint64, const QMimeData*) {}
};

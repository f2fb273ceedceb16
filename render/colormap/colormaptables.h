#pragma once
// The 18 built-in colour tables and their 1,024-texel texture images. Five
// program-wide stores hold them, indexed by the table index (the position of
// the table's name in GetColormapNames). They are filled once, by the first
// colormap record, and only read afterwards.

#include <QByteArray>
#include <QVector>

// Number of texels of a table's texture image (three bytes each).
constexpr int ColormapTextureWidth = 1024;
// The table a new colormap record uses ("RGB LINEAR").
constexpr int DefaultColormapIndex = 17;

// Builds all tables unless they are built already.
void FillColormapTables();

const QVector<QVector<qint64>>& ColormapRedChannels();
const QVector<QVector<qint64>>& ColormapGreenChannels();
const QVector<QVector<qint64>>& ColormapBlueChannels();
const QVector<qint64>& ColormapEntryCounts();
const QVector<QByteArray>& ColormapTextureImages();

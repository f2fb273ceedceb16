#pragma once
// The program-wide list of the built-in colormap names. The position of a
// name is the index of its colour table; stored display states keep tables
// by these names, so neither the spelling nor the order may change.

class QStringList;

const QStringList& GetColormapNames();

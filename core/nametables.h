#pragma once
// The constant vocabulary shared by several subsystems. The position of an
// entry is its code, and codes are stored in packs, preferences and files:
// the order of every list is data format.

#include <QStringList>

// The built-in colormap names; the position of a name is its table index.
const QStringList& GetColormapNames();

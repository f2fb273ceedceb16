#pragma once
// Published perceptual colour maps, 255 entries of (red, green, blue) each.
#include <QtGlobal>

extern const quint8 g_nMagmaEntries[255][3];
extern const quint8 g_nInfernoEntries[255][3];
extern const quint8 g_nPlasmaEntries[255][3];
extern const quint8 g_nViridisEntries[255][3];

#pragma once
// The 1-D texture into which drawables upload their colour table. Its ends
// clamp: a value at the top of a range must show the table's last colour,
// which the default repeat wrap would replace by the first.

#include <QtGlobal>

// Creates the texture in the current context (linear filtering, clamped to
// the edge) and leaves it bound to GL_TEXTURE_1D; returns its name, 0 on failure.
quint32 CreateColormapTexture();

// Uploads an RGB table of nWidth texels into the 1-D texture bound on the
// active unit, unless that texture already holds exactly this table. A
// texture the rasterizer still reads must not be rewritten while its frame
// is queued: the software driver would finish every triangle drawn so far
// before the upload, so an upload per drawable and frame serialises the
// whole frame. The tables are compared byte for byte; every upload of a
// colour table goes through here.
void UploadColormapTable(const uchar* pData, int nWidth);

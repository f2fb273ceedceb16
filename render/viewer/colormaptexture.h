#pragma once
// The 1-D texture into which drawables upload their colour table. Its ends
// clamp: a value at the top of a range must show the table's last colour,
// which the default repeat wrap would replace by the first.

#include <QtGlobal>

// Creates the texture in the current context (linear filtering, clamped to
// the edge) and leaves it bound to GL_TEXTURE_1D; returns its name, 0 on failure.
quint32 CreateColormapTexture();

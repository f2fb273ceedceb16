#pragma once
// Display lists, buffers and textures let go of while no context is current: a
// drawable deleted by the event loop after its case was closed. The views'
// contexts share their objects with the process's shared context, so they
// are deleted there at the next turn of the event loop rather than staying
// with the views' contexts until the window closes. With a context
// current, they go at once, as before. Objects of contexts that share with
// no other stay with their context.

#include <QtGui/qopengl.h>

// Deletes display list n (a name from glGenLists; 0 or less: nothing).
void ReleaseDisplayList(int n);
// Deletes the buffers named (0: none).
void ReleaseBuffers(const GLuint* pNames, int nCount);
// Deletes the textures named (0: none).
void ReleaseTextures(const GLuint* pNames, int nCount);

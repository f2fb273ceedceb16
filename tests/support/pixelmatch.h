#pragma once
// Colour checks of pixels read back from a view: a pixel is a colour when
// every channel lies within 3 of it. PlainScene makes the views draw the
// scene alone over one background colour; NewSceneDrawer makes a bare 3-D
// view of one view id to draw and read back.
#include "core/preferences.h"
#include "render/viewer/opengldrawer.h"
#include "render/viewer/shadermanager.h"

#include <QColor>
#include <QImage>
#include <QtTest>

namespace PixelMatch {

// One background colour, and no axes triad, rotation marker or scale bar
// over the pixels read. Reloads the preferences, with what the caller set
// before.
inline void PlainScene(const QColor& qBackground)
{
    CPreferences& q = CPreferences::Instance();
    for (const char* s : {"Color.BG.0", "Color.BG.1", "Color.BG.2"})
        q.SetColor(s, qBackground, QColor());
    q.Load();
    q.m_bShowAxes = false;
    q.m_bShowScaling = false;
    q.m_nRotationAxisVisibility = 0;
}

inline bool Near(QRgb c, const QColor& q)
{
    return qAbs(qRed(c) - q.red()) <= 3 && qAbs(qGreen(c) - q.green()) <= 3 && qAbs(qBlue(c) - q.blue()) <= 3;
}

// The number of pixels of the colour.
inline int CountNear(const QImage& q, const QColor& c)
{
    int n = 0;
    for (int y = 0; y < q.height(); ++y)
        for (int x = 0; x < q.width(); ++x)
            n += Near(q.pixel(x, y), c);
    return n;
}

// A shown, exposed square view of the id with the programs built and a
// first frame drawn; null (with the test failed) when it never shows.
inline COpenGLDrawer* NewSceneDrawer(qint64 nViewId, int nSize)
{
    CShaderManager::Instance()->CreatePrograms();
    auto* pDrawer = new COpenGLDrawer;
    pDrawer->SetViewId(nViewId);
    pDrawer->resize(nSize, nSize);
    pDrawer->show();
    if (!QTest::qWaitForWindowExposed(pDrawer)) {
        delete pDrawer;
        QTest::qFail("the view is never exposed", __FILE__, __LINE__);
        return nullptr;
    }
    pDrawer->grabFramebuffer();
    return pDrawer;
}

} // namespace PixelMatch

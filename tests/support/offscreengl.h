#pragma once
// An OpenGL 2.1 compatibility context on an offscreen surface for tests and
// benchmarks that draw and read pixels back. Header only, so a benchmark can
// use it without linking the test support library.

#include <QCoreApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QSurfaceFormat>
#include <QString>

#include <cstdio>

namespace OffscreenGl {

// Chooses the offscreen platform unless one is set; call before the
// QGuiApplication is made.
inline void UseOffscreenPlatform()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The application attribute and default surface format of the tests that
// draw through real GL widgets: shared contexts, OpenGL 2.1 compatibility,
// a depth buffer and no multisampling (exact colours). Call before the
// application is made.
inline void SetWidgetTestDefaults()
{
    UseOffscreenPlatform();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QSurfaceFormat qFormat;
    qFormat.setRenderableType(QSurfaceFormat::OpenGL);
    qFormat.setVersion(2, 1);
    qFormat.setProfile(QSurfaceFormat::CompatibilityProfile);
    qFormat.setDepthBufferSize(24);
    qFormat.setSamples(0);
    QSurfaceFormat::setDefaultFormat(qFormat);
}

// The context with no multisampling, so colours read back exactly.
class CContext
{
public:
    // Creates the context and makes it current: empty on success, else why not.
    QString Create()
    {
        QSurfaceFormat qFormat;
        qFormat.setRenderableType(QSurfaceFormat::OpenGL);
        qFormat.setVersion(2, 1);
        qFormat.setProfile(QSurfaceFormat::CompatibilityProfile);
        qFormat.setSamples(0);
        m_qContext.setFormat(qFormat);
        if (!m_qContext.create())
            return QStringLiteral("No OpenGL context can be created");
        m_qSurface.setFormat(m_qContext.format());
        m_qSurface.create();
        if (!m_qSurface.isValid() || !m_qContext.makeCurrent(&m_qSurface))
            return QStringLiteral("No OpenGL context can be made current");
        return QString();
    }
    QOpenGLContext* Context() { return &m_qContext; }

private:
    QOpenGLContext m_qContext;
    QOffscreenSurface m_qSurface;
};

// Whether the default surface format gives a context here; a test that
// needs one exits skipped when not. Call with the application built.
inline bool HasDefaultContext()
{
    QOpenGLContext qContext;
    QOffscreenSurface qSurface;
    qSurface.create();
    if (!qContext.create() || !qContext.makeCurrent(&qSurface)) {
        std::fprintf(stderr, "No OpenGL context can be created: skipped\n");
        return false;
    }
    qContext.doneCurrent();
    return true;
}

// A new nSize x nSize framebuffer object bound as the render target, with the
// viewport set to it (0 samples: exact colours). Null when it cannot be bound.
inline QOpenGLFramebufferObject* BindFramebuffer(
    int nSize, QOpenGLFramebufferObject::Attachment eAttachment = QOpenGLFramebufferObject::NoAttachment)
{
    auto* pFbo = new QOpenGLFramebufferObject(nSize, nSize, eAttachment);
    if (!pFbo->bind()) {
        delete pFbo;
        return nullptr;
    }
    QOpenGLContext::currentContext()->functions()->glViewport(0, 0, nSize, nSize);
    return pFbo;
}

} // namespace OffscreenGl

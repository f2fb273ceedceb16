#include "render/viewer/glrelease.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <vector>

namespace {

using FnDeleteLists = void(QOPENGLF_APIENTRYP)(GLuint, GLsizei);

// Drawables may go on a worker, whose thread has no context current.
QMutex g_qMutex;
std::vector<GLuint> g_qLists;
std::vector<GLuint> g_qBuffers;
std::vector<GLuint> g_qTextures;
bool g_bQueued = false;

// Deletes what was let go of with no context current, in the process's
// shared context (or in the current one when it shares with it).
void DeletePending()
{
    std::vector<GLuint> qLists, qBuffers, qTextures;
    {
        const QMutexLocker qLock(&g_qMutex);
        g_bQueued = false;
        qLists.swap(g_qLists);
        qBuffers.swap(g_qBuffers);
        qTextures.swap(g_qTextures);
    }
    QOpenGLContext* pShared = QOpenGLContext::globalShareContext();
    if ((qLists.empty() && qBuffers.empty() && qTextures.empty()) || !pShared || !pShared->isValid())
        return;
    QOpenGLContext* pPrevious = QOpenGLContext::currentContext();
    QSurface* pPreviousSurface = pPrevious ? pPrevious->surface() : nullptr;
    const bool bInShared = pPrevious && QOpenGLContext::areSharing(pPrevious, pShared);
    if (!bInShared) {
        static QOffscreenSurface* s_pSurface = nullptr;
        if (!s_pSurface) {
            // The application's: gone with it.
            s_pSurface = new QOffscreenSurface(nullptr, QCoreApplication::instance());
            s_pSurface->setFormat(pShared->format());
            s_pSurface->create();
            QObject::connect(s_pSurface, &QObject::destroyed, []() { s_pSurface = nullptr; });
        }
        if (!s_pSurface->isValid() || !pShared->makeCurrent(s_pSurface))
            return;
    }
    QOpenGLContext* pContext = QOpenGLContext::currentContext();
    // A 1.0 entry point, looked up: the shared context's format may claim
    // less than the 2.1 set the views use.
    if (!qLists.empty() && !pContext->isOpenGLES())
        if (auto fnDelete = reinterpret_cast<FnDeleteLists>(pContext->getProcAddress("glDeleteLists")))
            for (GLuint n : qLists)
                fnDelete(n, 1);
    if (!qBuffers.empty())
        pContext->functions()->glDeleteBuffers(GLsizei(qBuffers.size()), qBuffers.data());
    if (!qTextures.empty())
        pContext->functions()->glDeleteTextures(GLsizei(qTextures.size()), qTextures.data());
    if (!bInShared) {
        pShared->doneCurrent();
        if (pPrevious && pPreviousSurface)
            pPrevious->makeCurrent(pPreviousSurface);
    }
}

// Whether names let go of now can wait for the shared context (the
// caller holds the lock).
bool Queue()
{
    if (!QOpenGLContext::globalShareContext() || !QCoreApplication::instance())
        return false;
    if (!g_bQueued) {
        g_bQueued = true;
        QMetaObject::invokeMethod(QCoreApplication::instance(), &DeletePending, Qt::QueuedConnection);
    }
    return true;
}

} // namespace

void ReleaseDisplayList(int n)
{
    if (n <= 0)
        return;
    if (QOpenGLContext* pContext = QOpenGLContext::currentContext()) {
        // Looked up once per context: drawables let go of their lists often.
        static QOpenGLContext* s_pContext = nullptr;
        static FnDeleteLists s_fnDelete = nullptr;
        if (pContext != s_pContext) {
            s_pContext = pContext;
            s_fnDelete = pContext->isOpenGLES()
                ? nullptr
                : reinterpret_cast<FnDeleteLists>(pContext->getProcAddress("glDeleteLists"));
        }
        if (s_fnDelete)
            s_fnDelete(GLuint(n), 1);
        return;
    }
    const QMutexLocker qLock(&g_qMutex);
    if (Queue())
        g_qLists.push_back(GLuint(n));
}

namespace {

// Names of one kind: deleted at once in the current context, or queued.
template <class FnDelete>
void ReleaseNames(const GLuint* pNames, int nCount, std::vector<GLuint>& qQueue, FnDelete fnDelete)
{
    if (nCount <= 0)
        return;
    if (QOpenGLContext* pContext = QOpenGLContext::currentContext()) {
        fnDelete(pContext->functions());
        return;
    }
    const QMutexLocker qLock(&g_qMutex);
    if (Queue())
        for (int i = 0; i < nCount; ++i)
            if (pNames[i] != 0)
                qQueue.push_back(pNames[i]);
}

} // namespace

void ReleaseBuffers(const GLuint* pNames, int nCount)
{
    ReleaseNames(pNames, nCount, g_qBuffers, [&](QOpenGLFunctions* f) { f->glDeleteBuffers(nCount, pNames); });
}

void ReleaseTextures(const GLuint* pNames, int nCount)
{
    ReleaseNames(pNames, nCount, g_qTextures, [&](QOpenGLFunctions* f) { f->glDeleteTextures(nCount, pNames); });
}

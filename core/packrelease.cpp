#include "core/packrelease.h"

#include "core/datapack.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

using PackBatch = std::vector<CDataPack>;

// Packs holding a font, sorted out of a batch by the worker: a font's
// engines belong to the GUI thread, which frees them (FreeHandedBack).
std::mutex g_qFontMutex;
PackBatch g_qFontPacks;

// A batch of packs taken over on the GUI thread. The worker destroys it:
// it first hands back those that hold a font, so that the GUI thread need
// not walk every nested pack of every item it deletes.
struct SPackBatch
{
    PackBatch qPacks;
    ~SPackBatch()
    {
        PackBatch qFonts;
        for (CDataPack& qPack : qPacks)
            if (qPack.HoldsFonts())
                qFonts.emplace_back(std::move(qPack));
        if (qFonts.empty())
            return;
        bool bFirst = false;
        {
            std::lock_guard<std::mutex> qLock(g_qFontMutex);
            bFirst = g_qFontPacks.empty();
            for (CDataPack& qPack : qFonts)
                g_qFontPacks.emplace_back(std::move(qPack));
        }
        // The GUI thread frees them in its next event round, or sooner when
        // a release scope opens there.
        if (QCoreApplication* pApplication = bFirst ? QCoreApplication::instance() : nullptr)
            QMetaObject::invokeMethod(pApplication, [] { CPackRelease::FreeHandedBack(); }, Qt::QueuedConnection);
    }
};

// One thread, started with the first batch and joined when the process ends.
class CPackReleaseWorker
{
public:
    static CPackReleaseWorker& Instance()
    {
        static CPackReleaseWorker s_qWorker;
        return s_qWorker;
    }

    void Give(std::shared_ptr<void> pHeld)
    {
        std::unique_lock<std::mutex> qLock(m_qMutex);
        m_qQueue.push_back(std::move(pHeld));
        if (!m_qThread.joinable())
            m_qThread = std::thread([this] { Run(); });
        m_qWake.notify_one();
    }

    void WaitIdle()
    {
        std::unique_lock<std::mutex> qLock(m_qMutex);
        m_qIdle.wait(qLock, [this] { return m_qQueue.empty() && !m_bBusy; });
    }

    ~CPackReleaseWorker()
    {
        {
            std::unique_lock<std::mutex> qLock(m_qMutex);
            m_bStop = true;
            m_qWake.notify_one();
        }
        if (m_qThread.joinable())
            m_qThread.join();
    }

private:
    void Run()
    {
        std::unique_lock<std::mutex> qLock(m_qMutex);
        for (;;) {
            m_qWake.wait(qLock, [this] { return m_bStop || !m_qQueue.empty(); });
            if (m_qQueue.empty())
                return;
            std::shared_ptr<void> pHeld = std::move(m_qQueue.front());
            m_qQueue.pop_front();
            m_bBusy = true;
            qLock.unlock();
            pHeld.reset();
            qLock.lock();
            m_bBusy = false;
            if (m_qQueue.empty())
                m_qIdle.notify_all();
        }
    }

    std::mutex m_qMutex;
    std::condition_variable m_qWake;
    std::condition_variable m_qIdle;
    std::deque<std::shared_ptr<void>> m_qQueue;
    bool m_bBusy = false;
    bool m_bStop = false;
    std::thread m_qThread;
};

// The scopes open on the GUI thread and the batch they gather.
int g_nScopes = 0;
PackBatch g_qBatch;
// Whether the application frees what is handed back when it ends.
bool g_bFreedAtExit = false;

bool OnGuiThread()
{
    const QCoreApplication* pApplication = QCoreApplication::instance();
    return pApplication && QThread::currentThread() == pApplication->thread();
}

} // namespace

CPackRelease::CPackRelease() : m_bCounted(OnGuiThread())
{
    if (m_bCounted && g_nScopes++ == 0)
        FreeHandedBack();
}

CPackRelease::~CPackRelease()
{
    if (!m_bCounted || --g_nScopes > 0 || g_qBatch.empty())
        return;
    auto pBatch = std::make_shared<SPackBatch>();
    pBatch->qPacks.swap(g_qBatch);
    Give(std::move(pBatch));
    // What the worker hands back after the event loop's last round is freed
    // as the application ends, while its fonts' engines still exist.
    if (!g_bFreedAtExit) {
        g_bFreedAtExit = true;
        qAddPostRoutine([] {
            g_bFreedAtExit = false;
            CPackRelease::WaitIdle();
        });
    }
}

void CPackRelease::Give(std::shared_ptr<void> pHeld)
{
    CPackReleaseWorker::Instance().Give(std::move(pHeld));
}

bool CPackRelease::TakeOver(CDataPack& qPack)
{
    // The scope count belongs to the GUI thread: asked there only.
    if (!OnGuiThread() || g_nScopes == 0)
        return false;
    g_qBatch.emplace_back();
    g_qBatch.back().TakeForRelease(qPack);
    return true;
}

void CPackRelease::Reserve(size_t n)
{
    // Grown at least twofold, so that many reservations in one scope do not
    // move the batch each time.
    if (OnGuiThread() && g_nScopes > 0 && g_qBatch.capacity() < g_qBatch.size() + n)
        g_qBatch.reserve(std::max(g_qBatch.size() + n, 2 * g_qBatch.capacity()));
}

void CPackRelease::WaitIdle()
{
    CPackReleaseWorker::Instance().WaitIdle();
    FreeHandedBack();
}

size_t CPackRelease::FreeHandedBack()
{
    if (!OnGuiThread())
        return 0;
    PackBatch qFonts;
    {
        std::lock_guard<std::mutex> qLock(g_qFontMutex);
        qFonts.swap(g_qFontPacks);
    }
    return qFonts.size();
}

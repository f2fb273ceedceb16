#include "core/packrelease.h"

#include "core/datapack.h"

#include <QCoreApplication>
#include <QThread>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

using PackBatch = std::vector<CDataPack>;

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

bool OnGuiThread()
{
    const QCoreApplication* pApplication = QCoreApplication::instance();
    return pApplication && QThread::currentThread() == pApplication->thread();
}

} // namespace

CPackRelease::CPackRelease() : m_bCounted(OnGuiThread())
{
    if (m_bCounted)
        ++g_nScopes;
}

CPackRelease::~CPackRelease()
{
    if (!m_bCounted || --g_nScopes > 0 || g_qBatch.empty())
        return;
    auto pBatch = std::make_shared<PackBatch>();
    pBatch->swap(g_qBatch);
    Give(std::move(pBatch));
}

void CPackRelease::Give(std::shared_ptr<void> pHeld)
{
    CPackReleaseWorker::Instance().Give(std::move(pHeld));
}

bool CPackRelease::TakeOver(CDataPack& qPack)
{
    // The scope count belongs to the GUI thread: asked there only.
    if (!OnGuiThread() || g_nScopes == 0 || qPack.HoldsFonts())
        return false;
    g_qBatch.emplace_back(std::move(qPack));
    return true;
}

void CPackRelease::Reserve(size_t n)
{
    if (OnGuiThread() && g_nScopes > 0)
        g_qBatch.reserve(g_qBatch.size() + n);
}

void CPackRelease::WaitIdle()
{
    CPackReleaseWorker::Instance().WaitIdle();
}

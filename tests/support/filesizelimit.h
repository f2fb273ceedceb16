#pragma once
// Lowers the process's file-size limit for the lifetime of the object, so
// that writes past it fail (EFBIG; the signal is ignored meanwhile), then
// restores the limit and the signal's handler.
#include <csignal>
#include <sys/resource.h>

class CFileSizeLimit
{
public:
    explicit CFileSizeLimit(rlim_t nBytes)
    {
        m_bSet = getrlimit(RLIMIT_FSIZE, &m_sOld) == 0;
        m_pOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit sLimit = m_sOld;
        sLimit.rlim_cur = nBytes;
        m_bSet = m_bSet && setrlimit(RLIMIT_FSIZE, &sLimit) == 0;
    }
    ~CFileSizeLimit()
    {
        if (m_bSet)
            setrlimit(RLIMIT_FSIZE, &m_sOld);
        std::signal(SIGXFSZ, m_pOldHandler);
    }
    CFileSizeLimit(const CFileSizeLimit&) = delete;
    CFileSizeLimit& operator=(const CFileSizeLimit&) = delete;

    bool IsSet() const { return m_bSet; }

private:
    rlimit m_sOld{};
    void (*m_pOldHandler)(int) = SIG_DFL;
    bool m_bSet = false;
};

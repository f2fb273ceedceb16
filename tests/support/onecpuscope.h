#pragma once
// Restricts this process to the first CPU of its affinity mask while in
// scope, and gives the mask back after (as a one-CPU batch slot or taskset
// would run the code under test).

#include <sched.h>

class COneCpuScope
{
public:
    COneCpuScope()
    {
        CPU_ZERO(&m_qAll);
        if (sched_getaffinity(0, sizeof m_qAll, &m_qAll) != 0)
            return;
        int nFirst = 0;
        while (nFirst < CPU_SETSIZE && !CPU_ISSET(nFirst, &m_qAll))
            ++nFirst;
        cpu_set_t qOne;
        CPU_ZERO(&qOne);
        CPU_SET(nFirst, &qOne);
        m_bOk = nFirst < CPU_SETSIZE && sched_setaffinity(0, sizeof qOne, &qOne) == 0;
    }
    ~COneCpuScope() { Release(); }
    COneCpuScope(const COneCpuScope&) = delete;
    COneCpuScope& operator=(const COneCpuScope&) = delete;

    // Whether the process now runs on one CPU.
    bool Ok() const { return m_bOk; }
    // The whole mask back before the scope ends; true when it was given back.
    bool Release()
    {
        if (!m_bOk)
            return true;
        m_bOk = false;
        return sched_setaffinity(0, sizeof m_qAll, &m_qAll) == 0;
    }

private:
    cpu_set_t m_qAll;
    bool m_bOk = false;
};

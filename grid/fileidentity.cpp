/*
 * Turns a file's stat status into an identity that facts can be kept under and found by. A caller
 * about to gather facts reads the clock first, then takes the status and passes both in; a mere
 * lookup needs only the name.
 */
#include "grid/fileidentity.h"

#include <QFile>

#include <sys/stat.h>
#include <ctime>

namespace {
constexpr qint64 SettledNanoseconds = 50000000;

qint64 Nanoseconds(const timespec& t)
{
    // Widened before multiplying, since the product overflows 32 bits; 64 bits last until the year
    // 2262.
    return qint64(t.tv_sec) * 1000000000 + qint64(t.tv_nsec);
}
} // namespace

qint64 FileIdentityClock()
{
    timespec qNow{};
    clock_gettime(CLOCK_REALTIME, &qNow);
    return Nanoseconds(qNow);
}

SFileIdentity IdentityOfStatus(const struct stat& qStatus, qint64 nNow)
{
    SFileIdentity sIdentity;
    sIdentity.m_nDevice = quint64(qStatus.st_dev);
    sIdentity.m_nInode = quint64(qStatus.st_ino);
    sIdentity.m_nSize = qint64(qStatus.st_size);
    sIdentity.m_nModified = Nanoseconds(qStatus.st_mtim);
    sIdentity.m_nChanged = Nanoseconds(qStatus.st_ctim);
    // A time 30 ms before nNow gives 30000000, below the limit, so unsettled; a time ahead of the
    // clock gives a negative difference and fails too.
    sIdentity.m_bSettled = qStatus.st_mtim.tv_nsec != 0 && qStatus.st_ctim.tv_nsec != 0
                        && nNow - sIdentity.m_nModified >= SettledNanoseconds
                        && nNow - sIdentity.m_nChanged >= SettledNanoseconds;
    return sIdentity;
}

bool FileIdentityOfStatus(const struct stat& qStatus, qint64 nNow, SFileIdentity& sIdentity)
{
    if (!S_ISREG(qStatus.st_mode))
        return false;
    sIdentity = IdentityOfStatus(qStatus, nNow);
    return true;
}

bool ReadFileIdentity(const QString& sFileName, SFileIdentity& sIdentity)
{
    // Looking facts up needs no settling: a kept identity was settled.
    struct stat qStatus;
    // With 0 for the clock, times since 1970 come out unsettled: Find ignores that flag, but Keep
    // would drop facts offered under this identity.
    return ::stat(QFile::encodeName(sFileName).constData(), &qStatus) == 0
        && FileIdentityOfStatus(qStatus, 0, sIdentity);
}

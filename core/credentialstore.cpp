#include "core/credentialstore.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <qt5keychain/keychain.h>

#include <atomic>

namespace {

// The desktop credential store (freedesktop Secret Service on Linux) through
// QtKeychain. Its jobs are asynchronous; each call waits for its job in a
// local event loop. Never falls back to a clear-text file.
class CKeychainCredentialStore final : public ICredentialStore
{
public:
    bool WriteSecret(const QString& sKey, const QString& sSecret) override
    {
        QKeychain::WritePasswordJob qJob(s_sService);
        qJob.setKey(sKey);
        qJob.setTextData(sSecret);
        return Run(qJob) == QKeychain::NoError;
    }

    bool ReadSecret(const QString& sKey, QString& sSecret) override
    {
        QKeychain::ReadPasswordJob qJob(s_sService);
        qJob.setKey(sKey);
        if (Run(qJob) != QKeychain::NoError)
            return false;
        sSecret = qJob.textData();
        return true;
    }

    bool RemoveSecret(const QString& sKey) override
    {
        QKeychain::DeletePasswordJob qJob(s_sService);
        qJob.setKey(sKey);
        const QKeychain::Error eError = Run(qJob);
        return eError == QKeychain::NoError || eError == QKeychain::EntryNotFound;
    }

private:
    static QKeychain::Error Run(QKeychain::Job& qJob)
    {
        if (!QCoreApplication::instance())
            return QKeychain::OtherError;
        qJob.setAutoDelete(false);
        qJob.setInsecureFallback(false);
        bool bDone = false;
        QEventLoop qLoop;
        QObject::connect(&qJob, &QKeychain::Job::finished, &qLoop, [&bDone, &qLoop]() {
            bDone = true;
            qLoop.quit();
        });
        // The store answers within the bus timeout; this only guards against
        // a store that never answers at all.
        QTimer::singleShot(60000, &qLoop, &QEventLoop::quit);
        qJob.start();
        if (!bDone)
            qLoop.exec(QEventLoop::ExcludeUserInputEvents);
        return bDone ? qJob.error() : QKeychain::OtherError;
    }

    static const QString s_sService;
};

const QString CKeychainCredentialStore::s_sService = QStringLiteral("Orvik");

CKeychainCredentialStore g_qKeychainStore;
std::atomic<ICredentialStore*> g_pStore{nullptr};
std::atomic<bool> g_bRefused{false};

} // namespace

ICredentialStore* CredentialStore()
{
    ICredentialStore* p = g_pStore.load();
    return p ? p : &g_qKeychainStore;
}

void SetCredentialStore(ICredentialStore* pStore)
{
    g_pStore.store(pStore);
    g_bRefused.store(false);
}

bool CredentialStoreRefused()
{
    return g_bRefused.load();
}

void NoteCredentialStoreRefused()
{
    g_bRefused.store(true);
}

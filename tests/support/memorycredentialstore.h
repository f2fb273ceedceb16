#pragma once
// A credential store for tests: keeps secrets in memory, or refuses every
// call to stand for a desktop without a store. Installs itself while it lives.
#include "core/credentialstore.h"

#include <QHash>

class CMemoryCredentialStore : public ICredentialStore
{
public:
    CMemoryCredentialStore() { SetCredentialStore(this); }
    ~CMemoryCredentialStore() override { SetCredentialStore(nullptr); }

    bool WriteSecret(const QString& sKey, const QString& sSecret) override
    {
        ++m_nWriteAttempts; // each one may be a keyring prompt on a desktop
        if (!m_bAvailable)
            return false;
        ++m_nWrites;
        m_qSecrets.insert(sKey, sSecret);
        return true;
    }
    bool ReadSecret(const QString& sKey, QString& sSecret) override
    {
        if (!m_bAvailable || !m_qSecrets.contains(sKey))
            return false;
        sSecret = m_qSecrets.value(sKey);
        return true;
    }
    bool RemoveSecret(const QString& sKey) override
    {
        if (!m_bAvailable)
            return false;
        m_qSecrets.remove(sKey);
        return true;
    }

    bool m_bAvailable = true;
    int m_nWrites = 0;        // secrets kept
    int m_nWriteAttempts = 0; // kept or refused
    QHash<QString, QString> m_qSecrets;
};

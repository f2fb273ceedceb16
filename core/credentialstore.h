#pragma once
// Secrets (passwords of remote computers) live in the desktop credential
// store, never in the settings file. Callers use CredentialStore(); tests may
// install an in-memory store.

#include <QString>

class ICredentialStore
{
public:
    virtual ~ICredentialStore() = default;
    // Each call blocks until the store answers (or fails). sKey names the
    // secret, for example "Remote.3.Password" for remote computer 3.
    virtual bool WriteSecret(const QString& sKey, const QString& sSecret) = 0;
    virtual bool ReadSecret(const QString& sKey, QString& sSecret) = 0;
    virtual bool RemoveSecret(const QString& sKey) = 0;
};

// The store in force. Never null.
ICredentialStore* CredentialStore();
// Installs a store (not owned); null restores the default. Forgets a refusal.
void SetCredentialStore(ICredentialStore* pStore);

// Whether the store in force refused to keep a secret in this run. Callers
// then offer it no further secret until the program ends: with no usable
// keyring, each attempt can bring the desktop's keyring prompt back.
bool CredentialStoreRefused();
void NoteCredentialStoreRefused();

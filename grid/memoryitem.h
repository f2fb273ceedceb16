#pragma once
// Memory items: data that the memory manager loads on first access and may
// unload again when nobody uses it. IDisposable is how a user hands back a grid
// or solution it received from a manager.

#include <QtGlobal>

#include <memory>

class IDisposable
{
public:
    IDisposable() {}
    virtual ~IDisposable() {}
    virtual void Dispose() = 0;
};

class IMemoryItem
{
public:
    virtual ~IMemoryItem() {}

    virtual qint64 GetMemoryId() const = 0;
    virtual void SetMemoryId(qint64 nId) = 0;
    virtual bool GetLoadNotified() const = 0;
    virtual void SetLoadNotified(bool bNotified) = 0;
    virtual qint32 GetLoadStatus() const = 0;
    virtual void SetLoadStatus(qint32 eStatus) = 0;
    // Bytes now held.
    virtual qint64 GetLoadedSize() const = 0;
    // Bytes the complete data needs.
    virtual qint64 GetDataSize() const = 0;
    // Reads the data; a TaskStatus_e code.
    virtual qint32 Load() = 0;
    virtual void Unload() = 0;
    virtual void SetUseCount(qint64 nCount) = 0;
    virtual qint64 GetUseCount() const = 0;
    virtual void SetLastUse(qint64 nStamp) = 0;
    virtual qint64 GetLastUse() const = 0;
    // The memory manager's records of the item, kept by the manager alone
    // under its lock: the bytes of it counted in the manager's total, and the
    // manager's load count at the load that made it resident (0 while it is
    // not).
    virtual qint64 GetCountedSize() const = 0;
    virtual void SetCountedSize(qint64 nBytes) = 0;
    virtual qint64 GetResidentSince() const = 0;
    virtual void SetResidentSince(qint64 nStamp) = 0;
};

class CMemoryItem : public IMemoryItem
{
public:
    CMemoryItem() {}
    CMemoryItem(const CMemoryItem& o) : IMemoryItem(o), m_pState(o.m_pState ? new SState(*o.m_pState) : nullptr) {}
    CMemoryItem& operator=(const CMemoryItem& o)
    {
        if (this != &o)
            m_pState.reset(o.m_pState ? new SState(*o.m_pState) : nullptr);
        return *this;
    }

    qint64 GetMemoryId() const override { return State().m_nMemoryId; }
    void SetMemoryId(qint64 nId) override { StateForWrite().m_nMemoryId = nId; }
    bool GetLoadNotified() const override { return State().m_bLoadNotified; }
    void SetLoadNotified(bool bNotified) override { StateForWrite().m_bLoadNotified = bNotified; }
    qint32 GetLoadStatus() const override { return State().m_eLoadStatus; }
    void SetLoadStatus(qint32 eStatus) override { StateForWrite().m_eLoadStatus = eStatus; }
    qint64 GetLoadedSize() const override { return 0; }
    qint64 GetDataSize() const override { return 0; }
    qint32 Load() override { return 3; }
    void Unload() override {}
    void SetUseCount(qint64 nCount) override { StateForWrite().m_nUseCount = qint32(nCount); }
    qint64 GetUseCount() const override { return State().m_nUseCount; }
    void SetLastUse(qint64 nStamp) override { StateForWrite().m_nLastUse = qint32(nStamp); }
    qint64 GetLastUse() const override { return State().m_nLastUse; }
    qint64 GetCountedSize() const override { return State().m_nCountedSize; }
    void SetCountedSize(qint64 nBytes) override { StateForWrite().m_nCountedSize = nBytes; }
    qint64 GetResidentSince() const override { return State().m_nResidentSince; }
    void SetResidentSince(qint64 nStamp) override { StateForWrite().m_nResidentSince = nStamp; }

private:
    // What the memory manager keeps of an item: made by the first write
    // (the manager registers storage, never the views over it: a zone's
    // grid has three views beside its storage, each of which held these
    // six fields of defaults). The manager's own two records of an item
    // are here too, where they took two map entries of its own an item.
    struct SState
    {
        qint64 m_nMemoryId = -1;
        qint64 m_nCountedSize = 0;
        qint64 m_nResidentSince = 0;
        // Holders at a time, and a use stamp, which the manager starts
        // again from 1 before it passes ten million: 32 bits each, so that
        // the record is 40 bytes (a malloc step below 48).
        qint32 m_nUseCount = 0;
        qint32 m_nLastUse = 0;
        qint32 m_eLoadStatus = 6; // NotLoaded
        bool m_bLoadNotified = false;
    };
    static_assert(sizeof(SState) <= 40, "the state record of an item takes a 48-byte malloc chunk");
    const SState& State() const
    {
        static const SState s_qDefaults;
        return m_pState ? *m_pState : s_qDefaults;
    }
    SState& StateForWrite()
    {
        if (!m_pState)
            m_pState.reset(new SState);
        return *m_pState;
    }
    std::unique_ptr<SState> m_pState;
};

#pragma once
// Frees the data of items deleted in bulk on a worker thread. While a
// CPackRelease lives on the GUI thread (they nest), an item's destructor
// hands its pack data (its values and nested packs, which nothing else
// refers to once the item is gone) to the scope instead of freeing it; the
// outermost scope gives the batch to the worker. A restore or a closing
// simulation that deletes a hundred thousand items spent a fifth of its time
// in those frees. A font's engines belong to the GUI thread: the worker hands
// packs holding fonts back, and the GUI thread frees them when the next scope
// opens (or in WaitIdle). Other bulk data that nothing else refers to can be
// handed to the worker too (FreeLater).

#include <memory>
#include <type_traits>
#include <vector>

class CDataPack;

class CPackRelease
{
public:
    CPackRelease();
    ~CPackRelease();
    CPackRelease(const CPackRelease&) = delete;
    CPackRelease& operator=(const CPackRelease&) = delete;

    // Moves the pack's own data (not that of a class deriving from it) into
    // the open scope's batch, leaving the pack empty (its nested packs are
    // not visited); false, the pack untouched, when no scope is open on this
    // thread.
    static bool TakeOver(CDataPack& qPack);
    // Makes room in the open scope's batch for n more packs at once.
    static void Reserve(size_t n);
    // Hands q (moved) to the worker, which destroys it: for plain data that
    // nothing else refers to and whose destruction touches no object of the
    // GUI thread (tables of pointers, say).
    template <typename T>
    static void FreeLater(T&& q)
    {
        Give(std::make_shared<std::decay_t<T>>(std::move(q)));
    }
    // Returns once the worker has freed every batch handed to it, and on the
    // GUI thread frees the packs with fonts it handed back (tests).
    static void WaitIdle();
    // On the GUI thread, frees the packs with fonts the worker handed back
    // and returns how many; elsewhere frees nothing and returns 0. Posted to
    // the GUI thread's event loop by the worker, and called as a scope opens.
    static size_t FreeHandedBack();

private:
    static void Give(std::shared_ptr<void> pHeld);
    // Whether this scope counts among the open ones (made on the GUI thread).
    bool m_bCounted = false;
};

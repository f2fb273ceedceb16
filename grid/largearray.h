#pragma once
// Zero-filled storage for large coordinate and value arrays. Large blocks come
// from anonymous mappings aligned to 2 MiB and advised for transparent huge
// pages: a first touch of fresh 4 KiB pages costs far more than the read that
// fills them. Small blocks come from calloc. Free with the same byte count.

#include <QtGlobal>

// Null when nBytes is negative or the memory cannot be had; a valid pointer
// that must still be freed for nBytes == 0 is never returned (null then too).
void* AllocateLargeArray(qint64 nBytes);
void FreeLargeArray(void* pData, qint64 nBytes);

template <typename T>
T* AllocateLargeArrayOf(qint64 nCount)
{
    if (nCount <= 0 || nCount > qint64(0x7fffffffffffffffLL / qint64(sizeof(T))))
        return nullptr;
    return static_cast<T*>(AllocateLargeArray(nCount * qint64(sizeof(T))));
}

template <typename T>
void FreeLargeArrayOf(T*& pData, qint64 nCount)
{
    FreeLargeArray(pData, nCount * qint64(sizeof(T)));
    pData = nullptr;
}

// Three arrays of nCount each, all or none: when one cannot be had, those
// already made are freed, the slots left null and false returned.
template <typename T>
bool AllocateLargeArraysOf(T* pArrays[3], qint64 nCount)
{
    for (int a = 0; a < 3; ++a) {
        pArrays[a] = AllocateLargeArrayOf<T>(nCount);
        if (!pArrays[a]) {
            for (int b = 0; b < a; ++b)
                FreeLargeArrayOf(pArrays[b], nCount);
            return false;
        }
    }
    return true;
}

// A new array of nCount values converted from pSource; null when it cannot be had.
template <typename TTo, typename TFrom>
TTo* ConvertedLargeArrayOf(const TFrom* pSource, qint64 nCount)
{
    TTo* p = AllocateLargeArrayOf<TTo>(nCount);
    if (p)
        for (qint64 n = 0; n < nCount; ++n)
            p[n] = TTo(pSource[n]);
    return p;
}

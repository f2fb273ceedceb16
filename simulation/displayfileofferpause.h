#pragma once
// While a pause lives, the display-file offer at the end of a read
// (CDisplayStateFile::LoadFileDialog) asks nothing and answers that no file
// was chosen. A restart import holds one: it applies its own display state
// over the simulation afterwards, so any answer would be discarded. GUI
// thread only.

class CDisplayFileOfferPause
{
public:
    CDisplayFileOfferPause() { ++Depth(); }
    ~CDisplayFileOfferPause() { --Depth(); }
    CDisplayFileOfferPause(const CDisplayFileOfferPause&) = delete;
    CDisplayFileOfferPause& operator=(const CDisplayFileOfferPause&) = delete;

    static bool IsActive() { return Depth() > 0; }

private:
    static int& Depth()
    {
        static int s_nDepth = 0;
        return s_nDepth;
    }
};

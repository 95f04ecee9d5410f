#pragma once

// Address filter marks of the bus monitor: which terminals count and, per
// terminal, which subaddresses count for receive and for transmit.  Every run
// of 32 flags is a plain bool array, so number tables read and write it whole.
namespace mt {

struct SubAddrMask
{
    bool in[32];
    bool out[32];

    // 0: all 64 flags set; 1: some but not all; 2: none.
    int selectState() const
    {
        int set = 0;
        for (int s = 0; s < 32; ++s)
            set += int(in[s]) + int(out[s]);
        return set == 64 ? 0 : (set == 0 ? 2 : 1);
    }
};

struct AddrMaskModel
{
    bool rt[32];
    SubAddrMask sa[32];

    // Everything marked: all terminals, all subaddresses in both directions.
    AddrMaskModel()
    {
        for (int t = 0; t < 32; ++t) {
            rt[t] = true;
            for (int s = 0; s < 32; ++s) {
                sa[t].in[s] = true;
                sa[t].out[s] = true;
            }
        }
    }
};

} // namespace mt

#pragma once

#include <QtGlobal>

#include <vector>

// The data words of one response as the hexadecimal editor shows them: the
// low 16 bits of each data word's cod_data.  The editor keeps a raw pointer
// to words, so the buffer lives as long as its tree item.
struct WordBuffer
{
    std::vector<ushort> words;
};

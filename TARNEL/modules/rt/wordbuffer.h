#pragma once

#include <QtGlobal>

#include <cstddef>
#include <vector>

// The data words of one response as the hexadecimal editor shows them: the
// low 16 bits of each data word's cod_data.  The editor keeps a raw pointer
// to words, so the buffer lives as long as its tree item, and a resize (which
// may move the words) must come after the editor has let the buffer go.
struct WordBuffer
{
    WordBuffer() = default;
    explicit WordBuffer(int n) : words(size_t(n > 0 ? n : 0), 0) {}

    // Keeps the first words, adds zero words; n of 0 or less empties it.
    void resize(int n)
    {
        if (n <= 0)
            std::vector<ushort>().swap(words);
        else
            words.resize(size_t(n), 0);
    }
    // As many words as the response has data words, each the low 16 bits
    // of its cod_data.
    template<class DataWords>
    void load(const DataWords &datawords)
    {
        resize(int(datawords.size()));
        for (std::size_t i = 0; i < words.size(); ++i)
            words[i] = ushort(datawords[i].co_da & 0xFFFFu);
    }
    ushort *data() { return words.empty() ? nullptr : words.data(); }
    int size() const { return int(words.size()); }

    std::vector<ushort> words;
};

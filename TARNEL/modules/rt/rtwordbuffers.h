#pragma once

#include "wordbuffer.h"

#include <map>
#include <memory>

namespace zor::device {
class RtResponse;
}

// The data-word buffers of a terminal's responses as the window's
// hexadecimal editor shows them, one for each response item of the tree
// (named here by the item's address), owned here; and the one the editor
// shows.  Which response the shown words belong to is not kept here: the
// terminal's model holds the current response and hands it over, so a
// response re-tagged (a new address) never leaves a stale name behind.
class RtWordBuffers
{
public:
    using Item = const void *;

    RtWordBuffers() = default;
    RtWordBuffers(const RtWordBuffers &) = delete;
    RtWordBuffers &operator=(const RtWordBuffers &) = delete;

    // The item's buffer; fallback when it has none.
    WordBuffer *value(Item item, WordBuffer *fallback = nullptr) const;
    // A new buffer for the item, holding the response's words (bits 0-15 of
    // each co_da); an item's earlier buffer is freed.
    WordBuffer *insert(Item item, const zor::device::RtResponse &response);
    // Frees the item's buffer and forgets it as the shown one; false when it
    // had none.
    bool remove(Item item);

    // The editor shows the item's buffer; hide(): none.
    void show(Item item);
    void hide();
    Item shownItem() const { return shownItem_; }
    // The buffer shown while it is still its item's; null otherwise.
    WordBuffer *shownBuffer() const;
    // Copies the words of the buffer shown into response, the one its item
    // stands for; true when a word changed.  Nothing when the item's buffer
    // is no longer the one shown or there is no response (null).
    bool storeShown(zor::device::RtResponse *response) const;
    // Resizes the response's data words (added ones get the data-word
    // defaults) and the item's buffer to n, printing the new size and each
    // word added; true when the number changed.
    static bool resize(WordBuffer &buffer, zor::device::RtResponse &response, int n);

private:
    std::map<Item, std::unique_ptr<WordBuffer>> buffers_;
    Item shownItem_ = nullptr;
    WordBuffer *shownBuffer_ = nullptr;
};

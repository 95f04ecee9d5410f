#pragma once

#include "rt_section.h"
#include "wordbuffer.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

class RtTerminalEditor;

namespace zor::device {
class RtResponse;
}

// The data-word buffers of a terminal's responses as the window's
// hexadecimal editor shows them, one for each response item of the tree
// (named here by the item's address), owned here; and the one the editor
// shows, with the section and tag of its response, so that words typed into
// it reach their response even while its item is on its way out.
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
    // each co_da), or n zero words; an item's earlier buffer is freed.
    WordBuffer *insert(Item item, const zor::device::RtResponse &response);
    WordBuffer *insert(Item item, int n);
    // Frees the item's buffer and forgets it as the shown one; false when it
    // had none.
    bool remove(Item item);

    // The editor shows the item's buffer, of the response with the tag in
    // the section (none outside one); hide(): none.
    void show(Item item, std::optional<RtSection> section, std::uint16_t tag);
    void hide();
    Item shownItem() const { return shownItem_; }
    // The buffer shown while it is still its item's; null otherwise.
    WordBuffer *shownBuffer() const;
    // Copies the words of the buffer shown into its response, found in the
    // terminal; true when a word changed.  Nothing when the item's buffer is
    // no longer the one shown or the response is gone.
    bool storeShown(const RtTerminalEditor &terminal) const;
    // Resizes the response's data words (added ones get the data-word
    // defaults) and the item's buffer to n, printing the new size and each
    // word added; true when the number changed.
    static bool resize(WordBuffer &buffer, zor::device::RtResponse &response, int n);

private:
    WordBuffer *put(Item item, std::unique_ptr<WordBuffer> buffer);

    std::map<Item, std::unique_ptr<WordBuffer>> buffers_;
    Item shownItem_ = nullptr;
    WordBuffer *shownBuffer_ = nullptr;
    std::uint16_t shownTag_ = 0;
    std::optional<RtSection> shownSection_;
};

/*
 * Keeps the word buffers of the tree's items and remembers which item and buffer the editor shows.
 * Words go from a response into a buffer by insert() or resize() and come back through
 * storeShown(), which relies on shownBuffer(). Items are map keys that are compared and not
 * dereferenced, so remove() has to run before an item's address can be reused.
 */
#include "rtwordbuffers.h"

#include "rt_config.h"
#include "rtresponseeditor.h"

#include <cstdio>

using zor::device::RtResponse;

WordBuffer *RtWordBuffers::value(Item item, WordBuffer *fallback) const
{
    const auto it = buffers_.find(item);
    return it != buffers_.end() ? it->second.get() : fallback;
}

WordBuffer *RtWordBuffers::insert(Item item, const RtResponse &response)
{
    // Replacing the buffer of the shown item also hides it, so show() must be called again
    // afterwards.
    remove(item);
    auto buffer = std::make_unique<WordBuffer>();
    buffer->load(response.datawords);
    return (buffers_[item] = std::move(buffer)).get();
}

bool RtWordBuffers::remove(Item item)
{
    const auto it = buffers_.find(item);
    if (it == buffers_.end())
        return false;
    // An item or buffer made later at the same address would be taken for
    // this one.
    if (shownItem_ == item || shownBuffer_ == it->second.get())
        hide();
    buffers_.erase(it);
    return true;
}

void RtWordBuffers::show(Item item)
{
    shownItem_ = item;
    shownBuffer_ = value(item);
}

void RtWordBuffers::hide()
{
    shownItem_ = nullptr;
    shownBuffer_ = nullptr;
}

WordBuffer *RtWordBuffers::shownBuffer() const
{
    return shownItem_ != nullptr && value(shownItem_) == shownBuffer_ ? shownBuffer_ : nullptr;
}

bool RtWordBuffers::storeShown(RtResponse *response) const
{
    const WordBuffer *buffer = shownBuffer();
    return buffer != nullptr && response != nullptr && RtResponseEditor(*response).storeWordValues(buffer->words);
}

bool RtWordBuffers::resize(WordBuffer &buffer, RtResponse &response, int n)
{
    // Taken before the resize, because the loop and the result need it: going from 3 words to 5
    // prints words 3 and 4, going from 5 to 3 prints none, and both return true.
    const std::size_t old = response.datawords.size();
    RtResponseEditor(response).resizeWords(n);
    std::printf("response->datawords resized to %lu elements\n", static_cast<unsigned long>(n));
    for (std::size_t i = old; i < std::size_t(n); ++i)
        std::printf("reseted word N%d\n", int(i));
    // The buffer is filled again from the response, so typed words have to be stored there
    // beforehand.
    buffer.load(response.datawords);
    return old != std::size_t(n);
}

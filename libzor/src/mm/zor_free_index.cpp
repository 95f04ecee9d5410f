// The free-block index of a pool: a tree of the largest free size over
// buckets of addresses, for first fit and for the place of a freed block.
#include "zor_internal.h"

#include <algorithm>

void zor_free_index::reset(const zor_chunk *head, ViUInt32 base, ViUInt32 size)
{
    head_ = head;
    base_ = base;
    const ViUInt32 buckets = std::max<ViUInt32>(1, (size + kBucketWords - 1) / kBucketWords);
    leaves_ = 1;
    while (leaves_ < buckets)
        leaves_ *= 2;
    tree_.assign(2 * std::size_t(leaves_), 0);
    lowest_.assign(leaves_, nullptr);
}

void zor_free_index::clear()
{
    std::fill(tree_.begin(), tree_.end(), 0);
    std::fill(lowest_.begin(), lowest_.end(), nullptr);
}

void zor_free_index::add(zor_chunk *block)
{
    const ViUInt32 bucket = bucket_of(block->address);
    zor_chunk *&lowest = lowest_[bucket];
    if (lowest == nullptr || block->address < lowest->address)
        lowest = block;
    refresh(bucket, nullptr);
}

void zor_free_index::remove(zor_chunk *block)
{
    const ViUInt32 bucket = bucket_of(block->address);
    zor_chunk *&lowest = lowest_[bucket];
    if (lowest == block)
        lowest = in_bucket(block->next, bucket) ? block->next : nullptr;
    refresh(bucket, block);
}

void zor_free_index::refresh(ViUInt32 bucket, const zor_chunk *gone)
{
    ViUInt32 largest = 0;
    for (const zor_chunk *c = lowest_[bucket]; c != nullptr && in_bucket(c, bucket); c = c->next) {
        if (c != gone)
            largest = std::max(largest, c->size);
    }
    std::size_t i = leaves_ + std::size_t(bucket);
    tree_[i] = largest;
    for (i /= 2; i >= 1; i /= 2)
        tree_[i] = std::max(tree_[2 * i], tree_[2 * i + 1]);
}

zor_chunk *zor_free_index::first_fit(ViUInt32 size) const
{
    if (tree_.empty() || tree_[1] < size)
        return nullptr;
    // The leftmost bucket holding a block that is large enough holds the
    // lowest such block.
    std::size_t i = 1;
    while (i < leaves_)
        i = tree_[2 * i] >= size ? 2 * i : 2 * i + 1;
    const ViUInt32 bucket = ViUInt32(i - leaves_);
    for (zor_chunk *c = lowest_[bucket]; c != nullptr && in_bucket(c, bucket); c = c->next) {
        if (c->size >= size)
            return c;
    }
    return nullptr; // not reached while the tree agrees with the list
}

zor_chunk *zor_free_index::before(ViUInt32 address) const
{
    if (tree_.empty())
        return nullptr;
    ViUInt32 bucket = bucket_of(address);
    zor_chunk *found = nullptr;
    for (zor_chunk *c = lowest_[bucket]; c != nullptr && in_bucket(c, bucket) && c->address < address; c = c->next)
        found = c;
    if (found != nullptr)
        return found;
    // The last free block of the nearest bucket before this one that has any:
    // up the tree until a left sibling holds a free block, then down its
    // right-most such path.
    std::size_t i = leaves_ + std::size_t(bucket);
    while (i > 1 && ((i & 1) == 0 || tree_[i - 1] == 0))
        i /= 2;
    if (i <= 1)
        return nullptr;
    for (--i; i < leaves_;)
        i = tree_[2 * i + 1] != 0 ? 2 * i + 1 : 2 * i;
    bucket = ViUInt32(i - leaves_);
    for (zor_chunk *c = lowest_[bucket]; c != nullptr && in_bucket(c, bucket); c = c->next)
        found = c;
    return found;
}

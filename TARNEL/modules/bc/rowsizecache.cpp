/*
 * Keeps row sizes in up to four sets, one per key, so returning to a recent width or font finds
 * its sizes again. Reading and storing both go through follow, which picks the set and blanks it
 * when its length differs from the row count. Row changes go to every set, since all share the
 * same row indexes.
 */
#include "rowsizecache.h"

#include <algorithm>

RowSizeCache::Set &RowSizeCache::follow(int rows, const Key &key)
{
    auto it = std::find_if(sets_.begin(), sets_.end(), [&key](const Set &s) { return s.key == key; });
    if (it == sets_.end()) {
        if (sets_.size() < kSets) {
            sets_.emplace_back();
            it = sets_.end() - 1;
        } else {
            // A fifth key takes over the set with the smallest lastUse.
            it = std::min_element(sets_.begin(), sets_.end(),
                                  [](const Set &a, const Set &b) { return a.lastUse < b.lastUse; });
        }
        it->key = key;
        it->sizes.clear();
    }
    if (int(it->sizes.size()) != rows)
        it->sizes.assign(std::size_t(rows), Entry());
    it->lastUse = ++uses_;
    return *it;
}

QSize RowSizeCache::size(int row, int rows, const Key &key, const std::function<QString()> &text)
{
    Set &set = follow(rows, key);
    if (row < 0 || row >= rows)
        return QSize();
    Entry &e = set.sizes[std::size_t(row)];
    if (e.check && e.size.isValid()) {
        // On a mismatch the flag stays set, so later calls compare again until store replaces the
        // entry.
        if (e.text != text())
            return QSize();
        e.check = false;
    }
    return e.size;
}

void RowSizeCache::store(int row, int rows, const Key &key, QSize size, const QString &text)
{
    Set &set = follow(rows, key);
    if (row >= 0 && row < rows)
        set.sizes[std::size_t(row)] = Entry{size, text, false};
}

void RowSizeCache::insert(int row)
{
    for (Set &set : sets_) {
        // A row equal to the length appends; one beyond it empties the set, which follow then
        // refills with blank entries.
        if (row >= 0 && row <= int(set.sizes.size()))
            set.sizes.insert(set.sizes.begin() + row, Entry());
        else
            set.sizes.clear();
    }
}

void RowSizeCache::remove(int row)
{
    for (Set &set : sets_) {
        if (row >= 0 && row < int(set.sizes.size()))
            set.sizes.erase(set.sizes.begin() + row);
        else
            set.sizes.clear();
    }
}

void RowSizeCache::forget(int row)
{
    for (Set &set : sets_)
        if (row >= 0 && row < int(set.sizes.size()))
            set.sizes[std::size_t(row)] = Entry();
}

void RowSizeCache::forgetAll()
{
    // Keeping the length leaves each set in step for follow.
    for (Set &set : sets_)
        set.sizes.assign(set.sizes.size(), Entry());
}

void RowSizeCache::check(int row)
{
    for (Set &set : sets_)
        if (row >= 0 && row < int(set.sizes.size()))
            set.sizes[std::size_t(row)].check = true;
}

void RowSizeCache::checkAll()
{
    for (Set &set : sets_)
        for (Entry &e : set.sizes)
            e.check = true;
}

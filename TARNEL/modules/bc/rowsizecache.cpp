#include "rowsizecache.h"

void RowSizeCache::follow(int rows, const Key &key)
{
    if (!(key == key_) || rows != int(sizes_.size())) {
        key_ = key;
        sizes_.assign(std::size_t(rows), QSize());
    }
}

QSize RowSizeCache::size(int row, int rows, const Key &key)
{
    follow(rows, key);
    if (row < 0 || row >= rows)
        return QSize();
    return sizes_[std::size_t(row)];
}

void RowSizeCache::store(int row, int rows, const Key &key, QSize size)
{
    follow(rows, key);
    if (row >= 0 && row < rows)
        sizes_[std::size_t(row)] = size;
}

void RowSizeCache::insert(int row)
{
    if (row >= 0 && row <= int(sizes_.size()))
        sizes_.insert(sizes_.begin() + row, QSize());
    else
        sizes_.clear();
}

void RowSizeCache::remove(int row)
{
    if (row >= 0 && row < int(sizes_.size()))
        sizes_.erase(sizes_.begin() + row);
    else
        sizes_.clear();
}

void RowSizeCache::forget(int row)
{
    if (row >= 0 && row < int(sizes_.size()))
        sizes_[std::size_t(row)] = QSize();
}

void RowSizeCache::forgetAll()
{
    sizes_.assign(sizes_.size(), QSize());
}

#pragma once

#include <algorithm>
#include <vector>

namespace zor::device {

// Lists of owned objects in the configuration: the roles use every entry
// without a null check, so a list never keeps a null entry.

// Deletes every object in list order and empties the list.
template<class T>
void delete_all(std::vector<T *> &list)
{
    for (T *p : list)
        delete p;
    list.clear();
}

// Removes null entries (a file may hold "NULL" entries, which the writer
// never produces), keeping the order of the others.
template<class T>
void drop_null_entries(std::vector<T *> &list)
{
    list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
}

} // namespace zor::device

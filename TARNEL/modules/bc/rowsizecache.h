#pragma once

// The typeset sizes of the frame list's rows, kept until a row's text may
// change.  A list view in list mode asks for every row's size after any
// change of the model; typesetting each row's HTML again would cost about
// 0.15 ms a row, every keystroke.  The model says which rows may have new
// texts; the delegate fills and reads the sizes.  A size belongs to the text
// width, font and text kind it was typeset with: asking with another drops
// every size.

#include <QFont>
#include <QSize>

#include <vector>

class RowSizeCache
{
public:
    struct Key
    {
        int textWidth = -1;
        QFont font;
        bool html = false;
        bool operator==(const Key &other) const
        {
            return textWidth == other.textWidth && html == other.html && font == other.font;
        }
    };

    // The stored size of the row, invalid when unknown.  `rows` is the
    // list's current row count: a cache that lost step with it (a change
    // made without announcement) starts afresh rather than give a size of
    // another row.
    QSize size(int row, int rows, const Key &key);
    void store(int row, int rows, const Key &key, QSize size);

    // Row `row` of the list comes into being, every later row moves down.
    void insert(int row);
    void remove(int row);
    void forget(int row);
    void forgetAll();

private:
    struct Set
    {
        Key key;
        std::vector<QSize> sizes;
        unsigned lastUse = 0;
    };
    static constexpr std::size_t kSets = 4;

    // The set of the key, made in step with the list's row count.
    Set &follow(int rows, const Key &key);

    std::vector<Set> sets_;
    unsigned uses_ = 0;
};

#pragma once

// The typeset sizes of the frame list's rows, kept until a row's text may
// change.  A list view in list mode asks for every row's size after any
// change of the model; typesetting each row's HTML again would cost about
// 0.15 ms a row, every keystroke.  The model says which rows may have new
// texts; the delegate fills and reads the sizes.  A size belongs to the text
// width, font and text kind it was typeset with: asking with another drops
// every size.  When every text may have changed (a change of the module's
// rules), the sizes are kept with their texts and each is checked against
// the row's text when next asked for: most texts stay as they were.

#include <QFont>
#include <QSize>
#include <QString>

#include <functional>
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
    // `text` gives the row's text now, asked for only when a kept size must
    // be checked against it.
    QSize size(int row, int rows, const Key &key, const std::function<QString()> &text);
    void store(int row, int rows, const Key &key, QSize size, const QString &text);

    // Row `row` of the list comes into being, every later row moves down.
    void insert(int row);
    void remove(int row);
    void forget(int row);
    void forgetAll();
    // The row's text may have changed: its size stays valid only for the
    // text it was typeset from.
    void check(int row);
    // Every row's text may have changed: each size stays valid only for the
    // text it was typeset from.
    void checkAll();

private:
    struct Entry
    {
        QSize size;
        QString text;       // typeset from
        bool check = false; // valid only while the row's text is still `text`
    };
    struct Set
    {
        Key key;
        std::vector<Entry> sizes;
        unsigned lastUse = 0;
    };
    static constexpr std::size_t kSets = 4;

    // The set of the key, made in step with the list's row count.
    Set &follow(int rows, const Key &key);

    std::vector<Set> sets_;
    unsigned uses_ = 0;
};

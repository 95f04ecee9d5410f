#pragma once

// What the trace viewer's words table shows of a prepared message, row by
// row: what each word is ("КС   ", "КС 2 ", "ОС   ", "СД 3 "), its bus word,
// whether it carries command/status sync and whether the decoder flagged it.
// The table and its model read these; the viewer compares them to leave a
// table that would show the same alone.

#include "tracepage.h"

#include <QString>

#include <vector>

namespace trace {

// Rows of a message: its decoded word count, never more words than were
// read for it.
int wordRows(const PreparedMessage &message);
// Whether a word record carries command/status sync.
bool hasCommandSync(const WordRecord &word);
// What word `row` of a message is; an empty text for a row outside the
// message's three parts.
QString wordLabel(const PreparedMessage &message, int row);

struct WordsRow
{
    QString label;
    quint16 value = 0;
    bool command = false;
    bool flagged = false;
    bool operator==(const WordsRow &other) const
    {
        return value == other.value && command == other.command && flagged == other.flagged && label == other.label;
    }
};
// Every row of `message`; none for no message.
std::vector<WordsRow> wordsRowsOf(const PreparedMessage *message);

// What the words table shows now, row by row; an update that would show the
// same leaves the table (and its fit) alone.
class ShownWords
{
public:
    // Whether the table was filled with exactly `rows`.
    bool same(const std::vector<WordsRow> &rows) const { return shown_ && rows == rows_; }
    void take(std::vector<WordsRow> rows)
    {
        rows_ = std::move(rows);
        shown_ = true;
    }
    // A binding: nothing is taken for shown until the table is filled.
    void forget() { shown_ = false; }
    // The rows the table was last filled with.
    const std::vector<WordsRow> &rows() const { return rows_; }

private:
    std::vector<WordsRow> rows_;
    bool shown_ = false;
};

} // namespace trace

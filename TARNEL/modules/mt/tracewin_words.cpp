// The trace viewer's words table and the flags of the word selected in it.
#include "tracewin.h"

#include "filteredtrace.h"
#include "tracewinrules.h"
#include "ui_tracewin.h"

#include <QBrush>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QTableWidget>

namespace {

// Whether the row's colour changed.
bool setRowColour(QTableWidget *table, int row, const QColor &colour)
{
    bool changed = false;
    for (int column = 0; column < 2; ++column) {
        QTableWidgetItem *item = table->item(row, column);
        const QVariant before = item->data(Qt::ForegroundRole);
        if (before.isValid() && before.value<QBrush>() == QBrush(colour))
            continue;
        item->setForeground(QBrush(colour));
        changed = true;
    }
    return changed;
}

} // namespace

const trace::PreparedMessage *Tracewin::currentMessage()
{
    return page.currentReady() ? page.page().messages[page.page().currentIndex].get() : nullptr;
}

void Tracewin::fitFlagsTable()
{
    // The table's own size hint knows nothing of its texts, and the
    // description column, stretched into what is left, would be cut.
    QTableWidget *table = ui->tabRecogn;
    const QAbstractItemView *flags = table;
    QHeaderView *header = table->horizontalHeader();
    const int values = qMax(qMax(flags->sizeHintForColumn(0), header->sectionSizeHint(0)),
                            header->minimumSectionSize());
    const int descriptions = qMax(flags->sizeHintForColumn(1), header->sectionSizeHint(1));
    table->setMinimumWidth(values + descriptions + 2 * table->frameWidth());
}

void Tracewin::wordsViewCurrentChanged(const QModelIndex &current, const QModelIndex &)
{
    using tracewinrules::FlagRowText;
    const WordRecord *word = nullptr;
    quint16 flags = 0;
    if (current.isValid()) {
        const trace::PreparedMessage *message = currentMessage();
        if (!message || current.row() >= trace::wordRows(*message))
            return;
        word = &message->words[current.row()];
        flags = message->decoded.word_flags[size_t(current.row())];
    }
    QTableWidget *table = ui->tabRecogn;
    const tracewinrules::FlagRows rows = tracewinrules::flagRowsOf(word, flags);
    // Heard one by one, every changed item would fit the table's columns to
    // their contents again and repaint its cell: up to sixteen fits for one
    // word.  The items change unheard, and the table hears of them once,
    // and not at all when every row reads as before (the next message of a
    // repeating frame): it is neither fitted nor repainted then.
    QAbstractItemModel *model = table->model();
    bool changed = false;
    {
        const QSignalBlocker quiet(model);
        for (int row = 0; row < tracewinrules::FLAG_ROWS; ++row) {
            const FlagRowText &text = rows[size_t(row)];
            QTableWidgetItem *value = table->item(row, 0);
            if (value->text() != text.value) {
                value->setText(text.value);
                changed = true;
            }
            if (text.colour != FlagRowText::Colour::Keep)
                changed |= setRowColour(table, row, text.colour == FlagRowText::Colour::Red ? Qt::red : Qt::black);
        }
    }
    if (changed)
        emit model->dataChanged(model->index(0, 0), model->index(tracewinrules::FLAG_ROWS - 1, 1));
}

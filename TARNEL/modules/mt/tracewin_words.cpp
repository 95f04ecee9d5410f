// The trace viewer's words table and the flags of the word selected in it.
#include "tracewin.h"

#include "filteredtrace.h"
#include "ui_tracewin.h"
#include "wordsmodel.h"

#include <QBrush>
#include <QHeaderView>
#include <QTableWidget>

namespace {

enum FlagRow {
    ROW_BUS,
    ROW_CS_DS,
    ROW_CONTIG_PREV,
    ROW_CONTIG_NEXT,
    ROW_GAP_ERR,
    ROW_PAR_ERR,
    ROW_LB_ERR,
    ROW_HB_ERR,
    ROW_ENC_ERR,
    ROW_FERB,
    ROW_DT_ERR,
    ROW_EXTRA_WORD,
    FLAG_ROWS
};

// Decoder flags of a word that say it is more than the message expects.
constexpr quint16 EXTRA_WORD_FLAGS = msgflag::EXTRA_WORD | msgflag::TOO_MANY_WORDS;

QString bitText(bool set)
{
    return set ? QStringLiteral("1") : QStringLiteral("0");
}

void setRowColour(QTableWidget *table, int row, const QColor &colour)
{
    for (int column = 0; column < 2; ++column)
        table->item(row, column)->setForeground(QBrush(colour));
}

} // namespace

const trace::PreparedMessage *Tracewin::currentMessage()
{
    return currentReady() ? page.messages[page.currentIndex].get() : nullptr;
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

bool Tracewin::currentReady()
{
    return view->count() > 0 && page.currentPosition < view->count() && ensureCurrent();
}

void Tracewin::wordsViewCurrentChanged(const QModelIndex &current, const QModelIndex &)
{
    QTableWidget *flags = ui->tabRecogn;
    if (!current.isValid()) {
        for (int row = 0; row < FLAG_ROWS; ++row) {
            flags->item(row, 0)->setText(QStringLiteral("0"));
            if (row != ROW_BUS && row != ROW_FERB)
                setRowColour(flags, row, Qt::black);
        }
        return;
    }
    const trace::PreparedMessage *message = currentMessage();
    if (!message || current.row() >= message->decoded.word_count
        || size_t(current.row()) >= message->decoded.word_flags.size())
        return;
    const WordRecord &w = message->words[current.row()];
    const quint16 f = message->decoded.word_flags[size_t(current.row())];
    const auto bit = [&w](quint32 mask) { return (w.word & mask) != 0; };
    const auto errorRow = [&](int row, bool set) {
        flags->item(row, 0)->setText(bitText(set));
        setRowColour(flags, row, set ? Qt::red : Qt::black);
    };

    flags->item(ROW_BUS, 0)->setText(bitText(w.isBusB()));
    flags->item(ROW_CS_DS, 0)->setText(bitText(bit(WordRecord::CS_DS)));
    setRowColour(flags, ROW_CS_DS, (f & msgflag::WRONG_SYNC) ? Qt::red : Qt::black);
    flags->item(ROW_CONTIG_PREV, 0)->setText(bitText(bit(WordRecord::CONTIG_PREV)));
    flags->item(ROW_CONTIG_NEXT, 0)->setText(bitText(bit(WordRecord::CONTIG_NEXT)));
    errorRow(ROW_GAP_ERR, bit(WordRecord::GAP_ERR));
    errorRow(ROW_PAR_ERR, bit(WordRecord::PAR_ERR));
    errorRow(ROW_LB_ERR, bit(WordRecord::LB_ERR));
    errorRow(ROW_HB_ERR, bit(WordRecord::HB_ERR));
    errorRow(ROW_ENC_ERR, bit(WordRecord::ENC_ERR));
    flags->item(ROW_FERB, 0)->setText(QString::number((w.word & WordRecord::FERB_MASK) >> WordRecord::FERB_SHIFT));
    errorRow(ROW_DT_ERR, bit(WordRecord::DT_ERR));
    errorRow(ROW_EXTRA_WORD, (f & EXTRA_WORD_FLAGS) != 0);
}

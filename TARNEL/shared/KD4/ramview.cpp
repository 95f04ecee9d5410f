#include "ramview.h"

#include "hextext.h"
#include "kd4device.h"
#include "ui_ramview.h"

#include <QFontMetricsF>
#include <QItemDelegate>
#include <QLineEdit>
#include <QPointer>
#include <QShortcut>
#include <QWheelEvent>
#include <QtMath>

#include <cmath>

namespace {

const QString kFailedRead = QStringLiteral("XXXXXXXX");
constexpr qint32 kPage = 32;

} // namespace

// The grid's cell editor: eight hexadecimal places, red text.  It remembers
// the one editor it has open so the page can spare that cell in a refresh
// and drop the editor when the page moves.
class RamView::Delegate : public QItemDelegate
{
public:
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        auto *editor = new QLineEdit(parent);
        editor->setInputMask(QStringLiteral("HHHHHHHH;_"));
        QPalette palette = editor->palette();
        palette.setColor(QPalette::Text, Qt::red);
        editor->setPalette(palette);
        editor_ = editor;
        index_ = index;
        return editor;
    }

    void destroyEditor(QWidget *editor, const QModelIndex &index) const override
    {
        if (editor == editor_)
            editor_ = nullptr;
        QItemDelegate::destroyEditor(editor, index);
    }

    // The cell whose editor is open; invalid when none is.
    QModelIndex editedIndex() const { return editor_ ? QModelIndex(index_) : QModelIndex(); }

    // Closes the open editor without handing its text to the grid.
    void discardEditor()
    {
        if (editor_)
            emit closeEditor(editor_, QAbstractItemDelegate::NoHint);
    }

private:
    mutable QPointer<QWidget> editor_;
    mutable QPersistentModelIndex index_;
};

RamView::RamView(Kd4Device *device, QWidget *parent)
    : QWidget(parent), device_(device), ui_(new Ui_RamView), delegate_(new Delegate)
{
    ui_->setupUi(this);

    // Measured as the grid will paint, in fractions of a pixel: eight times
    // one character's whole-pixel width falls short where the substitute
    // font is 8.4 pixels wide, and every cell then shows six digits and "...".
    QTableWidget *grid = ui_->tableWidget;
    const QFont cellFont(QStringLiteral("Courier New"), 10);
    const QFontMetricsF metrics(cellFont, grid);
    const int cellWidth = qCeil(8 * metrics.horizontalAdvance(QLatin1Char('A')));
    const int cellHeight = qCeil(metrics.height());

    grid->setItemDelegate(delegate_);
    grid->setFixedSize(9 * (cellWidth + 10) + 2, 9 * (cellHeight + 10) + 2);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setFont(cellFont);
    for (int k = 0; k < 8; ++k) {
        grid->setColumnWidth(k, cellWidth + 10);
        grid->setRowHeight(k, cellHeight + 10);
    }
    for (int i = 0; i < 8; ++i) {
        for (int j = 0; j < 8; ++j) {
            auto *item = new QTableWidgetItem(QStringLiteral("UNDEF"));
            item->setFont(cellFont);
            grid->setItem(i, j, item);
        }
    }

    ui_->edAddress->recv(0, 1);
    updateHeaders();

    connect(grid, &QTableWidget::cellChanged, this, &RamView::onCellChanged);
    connect(ui_->btnPgUp, &QPushButton::clicked, this, qOverload<bool>(&RamView::PgUp));
    connect(ui_->btnPgDn, &QPushButton::clicked, this, qOverload<bool>(&RamView::PgDn));
    connect(ui_->edAddress, &SmartyLineEdit32::update_value32, this, &RamView::setAddress);

    updateGeometry();
    // At least what the layout needs: the grid alone leaves out the page's
    // margins, three button heights the style's button rows and spacing, and
    // the grid's last column and row would be cut off.
    const QSize needed = layout()->minimumSize();
    setMinimumWidth(qMax(grid->width(), needed.width()));
    setMinimumHeight(qMax(grid->height() + 3 * ui_->RAM->height(), needed.height()));
    updateGeometry();

    auto *next = new QShortcut(QKeySequence(QKeySequence::MoveToNextPage), this);
    next->setContext(Qt::WindowShortcut);
    connect(next, &QShortcut::activated, this, qOverload<>(&RamView::PgDn));
    auto *previous = new QShortcut(QKeySequence(QKeySequence::MoveToPreviousPage), this);
    previous->setContext(Qt::WindowShortcut);
    connect(previous, &QShortcut::activated, this, qOverload<>(&RamView::PgUp));

    connect(ui_->bDump, &QPushButton::clicked, this, &RamView::dump);
    connect(ui_->bClear, &QPushButton::clicked, this, &RamView::clear);

    initRegionButtons();
}

RamView::~RamView()
{
    // The grid holds the delegate through a guarded pointer and outlives
    // this body as a child of the page.
    delete delegate_;
    delete ui_;
}

void RamView::refresh()
{
    const QModelIndex edited = delegate_->editedIndex();
    updating_ = true;
    for (int i = 0; i < 8; ++i) {
        for (int j = 0; j < 8; ++j) {
            const quint32 address = base_ + quint32(8 * i + j);
            ViUInt32 word = 0;
            const bool read = device_->readRam(address, &word) == VI_SUCCESS;
            // The operator's typing stays; the word shows again once the
            // editor is closed.
            if (edited.isValid() && edited.row() == i && edited.column() == j)
                continue;
            ui_->tableWidget->item(i, j)->setText(read ? hexText(word) : kFailedRead);
        }
    }
    updating_ = false;
}

void RamView::setBase(quint32 address)
{
    // An editor left open would later write its value to the word that
    // takes its cell at the new base, one the operator never chose.
    delegate_->discardEditor();
    base_ = address;
    updateHeaders();
    refresh();
}

void RamView::scroll(qint32 delta)
{
    setBase(base_ + quint32(delta));
}

void RamView::PgDn(bool)
{
    scroll(kPage);
}

void RamView::PgUp(bool)
{
    scroll(-kPage);
}

void RamView::PgDn()
{
    scroll(kPage);
}

void RamView::PgUp()
{
    scroll(-kPage);
}

void RamView::setAddress(int, int y)
{
    setBase(quint32(y));
}

void RamView::onCellChanged(int i, int j)
{
    if (updating_)
        return;
    // The changed cell itself, not the grid's current cell: an editor that
    // is committed because the current cell moved would otherwise hand the
    // text of its new neighbour to this word.
    QTableWidgetItem *item = ui_->tableWidget->item(i, j);
    if (!item)
        return;
    bool ok = false;
    const quint32 value = item->text().toUInt(&ok, 16);
    if (!ok)
        return;
    device_->writeRam(base_ + quint32(8 * i + j), value);
}

void RamView::onButtonPressed(bool)
{
    auto *button = qobject_cast<QPushButton *>(sender());
    if (!button)
        return;
    bool ok = false;
    const quint32 address = button->toolTip().toUInt(&ok, 16);
    if (ok)
        setBase(address);
}

void RamView::wheelEvent(QWheelEvent *event)
{
    // Eighths of a degree to degrees, to the nearest, a half going up.
    const QPoint delta = event->angleDelta();
    const int x = int(std::floor(delta.x() / 8.0 + 0.5));
    const int y = int(std::floor(delta.y() / 8.0 + 0.5));
    if (x != 0 || y != 0) {
        if (y < 0)
            PgDn();
        else if (y > 0)
            PgUp();
    }
    event->accept();
}

void RamView::updateHeaders()
{
    ui_->edAddress->set_value32(0, int(base_));
    QStringList columns, rows;
    for (int k = 0; k < 8; ++k) {
        columns << hexText(base_ + quint32(k));
        rows << hexText(base_ + quint32(8 * k));
    }
    ui_->tableWidget->setHorizontalHeaderLabels(columns);
    ui_->tableWidget->setVerticalHeaderLabels(rows);
}

void RamView::addRegionButton(QPushButton *button, quint32 address)
{
    button->setToolTip(hexText(address));
    connect(button, &QPushButton::clicked, this, &RamView::onButtonPressed);
}

void RamView::initRegionButtons()
{
    addRegionButton(ui_->RAM, 0x400000);
    addRegionButton(ui_->IRAM, 0x600000);
    addRegionButton(ui_->BC_DATA, 0x400000);
    addRegionButton(ui_->RT_SW, 0x480000);
    addRegionButton(ui_->RT_SW_MC, 0x482000);
    addRegionButton(ui_->RT_DATA, 0x486000);
    addRegionButton(ui_->MT_DATA, 0x500000);
    addRegionButton(ui_->IMT_DATA, 0x600000);
    addRegionButton(ui_->IBC_DATA, 0x608000);
    addRegionButton(ui_->IRT_DATA, 0x60C000);
}

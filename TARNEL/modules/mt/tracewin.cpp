#include "tracewin.h"

#include "filteredtrace.h"
#include "mtwidgeticons.h"
#include "searchandfilterdialog.h"
#include "textbuilder.h"
#include "tracefile.h"
#include "tracemessagereader.h"
#include "tracetextformatter.h"
#include "tracewinrules.h"
#include "ui_tracewin.h"
#include "wordsitemdelegate.h"
#include "wordsmodel.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <new>

using trace::BOX_PADDING;
using trace::GAP;
using trace::TEXT_INSET;

namespace {

// Prepared messages kept beyond the last visible one; one more is kept
// above the first.
constexpr unsigned KEPT_BELOW = 10;
constexpr qint64 KEPT_ABOVE = 10;

// Made once: every prepared message sets it on its document.  Kept to the
// end of the process, so it never goes after the application's font cache.
const QFont &messageFont()
{
    static const QFont *const font = [] {
        auto *f = new QFont(QStringLiteral("Courier New"), 8);
        f->setStyleHint(QFont::TypeWriter);
        return f;
    }();
    return *font;
}

// At most this many messages that arrived at once are prepared one by one
// to follow the newest; a larger jump builds the page afresh, which then
// prepares only what is in sight.
constexpr quint64 FOLLOWED_STEPS = 32;

// The reader's windows: a page and its neighbours, not a whole walk.
constexpr quint32 READ_INDEX_WINDOW = 64;
constexpr quint32 READ_WORD_WINDOW = 4096;

zor::core::TextFormat messageBaseFormat()
{
    return zor::core::TextFormat(zor::core::TextFormat::Bold);
}

} // namespace

PaintRedir::PaintRedir(QWidget *parent) : QWidget(parent) {}

PaintRedir::~PaintRedir() = default;

void PaintRedir::mousePressEvent(QMouseEvent *event)
{
    if (viewer_)
        viewer_->mousePressOnArea(event);
}

void PaintRedir::wheelEvent(QWheelEvent *event)
{
    if (viewer_)
        viewer_->wheelOnArea(event);
}

void PaintRedir::paintEvent(QPaintEvent *event)
{
    if (viewer_)
        viewer_->paintPage(event);
}

Tracewin::Tracewin(QWidget *parent, QWidget *outer)
    : QWidget(parent), ui(new Ui_Tracewin), outer(outer), formatter(new TraceTextFormatter),
      view(new IdenticalFilteredTrace(nullptr))
{
    initMtWidgetIcons();
    page.reset();
    formatter->setLayout(0);
    formatter->setBaseTime(0);
    wordsModel = new WordsModel(this, this);

    ui->setupUi(this);

    // The message documents and the samples share one font: "Courier New"
    // 8 pt, the font of lineHeight.  Left to the defaults, the documents take
    // the application's font size and <pre> the platform's fixed font, so the
    // text outgrows the boxes (height is lineCount x lineHeight) and the
    // layouts' widths.  Resolving the font's family asks the font
    // configuration: once, not for every message.
    documentFont_ = messageFont();
    documentFont_.setFamily(QFontInfo(messageFont()).family());
    for (int i = 0; i < 3; ++i) {
        QTextDocument sample;
        setupDocument(sample);
        zor::core::TextBuilder builder;
        builder.setHtml(1);
        builder.setBaseFormat(messageBaseFormat());
        builder.append(TraceTextFormatter::sampleText(i));
        setDocumentText(sample, builder);
        layoutWidths[i] = int(std::ceil(sample.idealWidth()));
    }
    lineHeight = QFontMetrics(messageFont()).height();

    ui->wordview->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    ui->wordview->setItemDelegate(new WordsItemDelegate(ui->wordview));
    ui->tabRecogn->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    QPalette recognPalette = ui->tabRecogn->palette();
    recognPalette.setColor(QPalette::Base, recognPalette.color(QPalette::Window));
    ui->tabRecogn->setPalette(recognPalette);
    fitFlagsTable();

    paintArea = new PaintRedir(ui->traceview);
    paintArea->viewer_ = this;
    paintArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    paintArea->setMinimumWidth(layoutWidths[0] + BOX_PADDING);
    auto *areaLayout = new QHBoxLayout(ui->traceview);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    areaLayout->addWidget(paintArea);
    ui->traceview->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    ui->traceview->setMinimumWidth(0);

    connect(ui->scrollUp, &QToolButton::clicked, this, &Tracewin::scrollUp);
    connect(ui->scrollDown, &QToolButton::clicked, this, &Tracewin::scrollDown);
    connect(ui->scrollPgUp, &QToolButton::clicked, this, &Tracewin::scrollPgUp);
    connect(ui->scrollPgDown, &QToolButton::clicked, this, &Tracewin::scrollPgDown);
    connect(ui->scrollToHome, &QToolButton::clicked, this, &Tracewin::scrollToHome);
    connect(ui->scrollToEnd, &QToolButton::clicked, this, &Tracewin::scrollToEnd);
    connect(ui->slider, &QSlider::actionTriggered, this, &Tracewin::sliderActionTriggered);
    connect(ui->slider, &QSlider::sliderMoved, this, &Tracewin::sliderMoved);
    connect(ui->slider, &QSlider::sliderReleased, this, &Tracewin::sliderReleased);
    connect(ui->incWidth, &QToolButton::clicked, this, &Tracewin::expand);
    connect(ui->decWidth, &QToolButton::clicked, this, &Tracewin::shrink);

    updateWidthButtons();

    ui->wordview->setModel(wordsModel);
    connect(ui->wordview->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &Tracewin::wordsViewCurrentChanged);

    // The dialogs open over the main window, which would also delete them
    // if it went first; the viewer deletes them when it goes.
    searchDialog = new SearchAndFilterDialog(walkParent());
    searchDialog->setMode(0);
    connect(searchDialog.data(), &SearchAndFilterDialog::findNext, this, &Tracewin::search_next);
    filterDialog = new SearchAndFilterDialog(walkParent());
    filterDialog->setMode(1);
    searchDialog->setFilter(MtFilter());
    filterDialog->setFilter(MtFilter());

    followTimer_.setSingleShot(true);
    connect(&followTimer_, &QTimer::timeout, this, &Tracewin::followAppended);

    connect(ui->search, &QToolButton::clicked, this, &Tracewin::search);
    connect(ui->filter, &QToolButton::clicked, this,
            &Tracewin::filter); // Unbound, every move does nothing; the buttons say so from the start.
    updateButtons();
}

Tracewin::~Tracewin()
{
    // The paint area outlives the viewer's own members only by a moment;
    // it must not forward anything in between.
    paintArea->viewer_ = nullptr;
    delete searchDialog.data();
    delete filterDialog.data();
}

void Tracewin::setupDocument(QTextDocument &document) const
{
    document.setDocumentMargin(0);
    document.setDefaultFont(documentFont_);
}

void Tracewin::setDocumentText(QTextDocument &document, const zor::core::TextBuilder &builder)
{
    // The text is one <pre> element; as a paragraph that keeps its blanks it
    // reads the same and takes the document's font, where <pre> would ask
    // the font configuration for the platform's fixed font every time.
    const QString html = builder.text();
    const QString paragraph = zor::core::preAsParagraph(html);
    document.setHtml(paragraph.isNull() ? html : paragraph);
}

void Tracewin::setTraceFile(TraceFile *file)
{
    if (traceFile) {
        disconnect(traceFile, &TraceFile::appended, this, &Tracewin::appended);
        disconnect(traceFile, &TraceFile::reset, this, &Tracewin::filereset);
    }
    page.reset();
    // A follow still waiting belongs to the trace bound before.
    followTimer_.stop();
    sinceFollow_.invalidate();
    wordsShown_ = false;
    traceFile = file;
    view.reset(new IdenticalFilteredTrace(file));
    reader_.reset();
    if (file) {
        decoderSettings.reset(new TraceDecoderSettings(decoderSettingsOf(file)));
        reader_.reset(new TraceMessageReader(file, decoderSettings.get(), READ_INDEX_WINDOW, READ_WORD_WINDOW));
        formatter->setBaseTime(file->header().start_time);
    }
    updateButtons();
    paintArea->update();
    updateWords();
    setSlider(0);
    followTail = view->count() <= 1;
    if (file) {
        connect(file, &TraceFile::appended, this, &Tracewin::appended);
        connect(file, &TraceFile::reset, this, &Tracewin::filereset);
    }
    // A binding drops any filter; a new recording must not show "Применен фильтр".
    updateFilterButton();
}

void Tracewin::setSearchFilterEnabled(bool enabled)
{
    ui->search->setEnabled(enabled);
    ui->filter->setEnabled(enabled);
}

void Tracewin::filereset()
{
    setTraceFile(traceFile);
}

void Tracewin::appended()
{
    // Following, a burst soon after the last follow waits for the timer,
    // which shows the newest message of every burst until then; a burst
    // after a quiet spell is shown at once.  Not following, only the slider
    // moves, and it moves with every burst as before.
    if (followTail) {
        if (followTimer_.isActive())
            return;
        if (sinceFollow_.isValid() && !sinceFollow_.hasExpired(FOLLOW_PERIOD_MS)) {
            followTimer_.start(FOLLOW_PERIOD_MS - int(sinceFollow_.elapsed()));
            return;
        }
    }
    followAppended();
}

void Tracewin::followAppended()
{
    const quint64 count = view->count();
    if (count == 0)
        return;
    // A view that did not grow (a filter's result) keeps its page as it is,
    // without a repaint.
    if (followTail && !(page.hasCurrent() && page.currentPosition == count - 1)) {
        prepareUpTo(count - 1);
        showPage(count - 1, -1);
        followTail = true;
        sinceFollow_.start();
    }
    if (!sliderGuard)
        setSlider(page.currentPosition, count);
}

void Tracewin::setSlider(quint64 position)
{
    setSlider(position, view->count());
}

void Tracewin::setSlider(quint64 position, quint64 count)
{
    sliderGuard = true;
    // The value too: with tracking off Qt keeps it apart from the position,
    // ends a drag with a move action from the stale value and steps the
    // wheel from it.
    ui->slider->setValue(sliderValue(position, count));
    sliderGuard = false;
}

// ---- Preparing messages ----

std::unique_ptr<trace::PreparedMessage> Tracewin::prepareMessage(quint64 position)
{
    if (!traceFile || !reader_)
        return nullptr;
    const quint64 n = view->messageAt(position);
    if (reader_->read(n, read_) != TraceMessageReader::Status::Read)
        return nullptr;
    std::unique_ptr<trace::PreparedMessage> message(new (std::nothrow) trace::PreparedMessage);
    if (!message)
        return nullptr;
    const quint32 count = read_.record.word_count;
    message->words.reset(new (std::nothrow) WordRecord[count ? count : 1]);
    if (!message->words)
        return nullptr;
    std::copy(read_.words, read_.words + count, message->words.get());
    // The message keeps the decoded form; the reader decodes the next one
    // into the empty record it gets back.
    std::swap(message->decoded, read_.decoded);
    zor::core::TextBuilder builder;
    builder.setHtml(1);
    builder.setBaseFormat(messageBaseFormat());
    formatter->buildMessageText(builder, n, message->decoded, message->words.get(), read_.previousOrNull());
    setupDocument(message->document);
    setDocumentText(message->document, builder);
    message->height = message->document.lineCount() * lineHeight;
    return message;
}

bool Tracewin::appendNext()
{
    if (!traceFile)
        return false;
    auto message = prepareMessage(page.currentPosition - page.currentIndex + page.size());
    if (!message)
        return false;
    page.messages.push_back(std::move(message));
    return true;
}

void Tracewin::prepareUpTo(quint64 position)
{
    // Several messages arrived since the last one shown: the run is prepared
    // up to the one before the newest, so that showPage takes the newest as
    // one step forward instead of building the whole page again.
    if (!page.hasCurrent() || position <= page.currentPosition)
        return;
    const quint64 first = page.currentPosition - page.currentIndex;
    if (position - page.currentPosition > FOLLOWED_STEPS)
        return;
    while (first + page.size() < position) {
        if (!appendNext())
            return;
    }
}

bool Tracewin::prependPrevious()
{
    if (!traceFile)
        return false;
    const quint64 first = page.currentPosition - page.currentIndex;
    if (first == 0)
        return false;
    auto message = prepareMessage(first - 1);
    if (!message)
        return false;
    page.messages.insert(page.messages.begin(), std::move(message));
    ++page.currentIndex;
    return true;
}

bool Tracewin::ensureCurrent()
{
    while (page.currentIndex >= page.size()) {
        if (!appendNext())
            return false;
    }
    return true;
}

int Tracewin::boxHeight(unsigned i) const
{
    // at(): a box that is not prepared is a fault to stop at, not to read.
    return page.messages.at(i)->height + BOX_PADDING;
}

int Tracewin::areaHeight() const
{
    return paintArea->height();
}

bool Tracewin::runEndsAtLast() const
{
    const quint64 count = view->count();
    return page.size() > 0 && count > 0 && page.currentPosition - page.currentIndex + page.size() == count;
}

int Tracewin::runBottom() const
{
    int total = page.currentTop;
    for (unsigned i = page.currentIndex; i < page.size(); ++i)
        total += boxHeight(i) + GAP;
    return total;
}

// ---- The page ----

void Tracewin::showPage(quint64 position, int top)
{
    const quint64 count = view->count();
    if (position >= count)
        return;
    if (position == page.currentPosition && page.hasCurrent()) {
        clampPage();
        return;
    }
    bool rebuild = position == page.currentPosition;
    if (position < page.currentPosition) {
        const qint64 back = qint64(page.currentPosition - position);
        qint64 k = back > qint64(page.currentIndex) + 1 ? -2 : qint64(page.currentIndex) - back;
        if (k == -1 && prependPrevious())
            k = 0;
        if (k < 0) {
            rebuild = true;
        } else {
            for (qint64 i = qint64(page.currentIndex) - 1; i >= k; --i)
                page.currentTop -= boxHeight(unsigned(i)) + GAP;
            page.currentPosition = position;
            page.currentIndex = unsigned(k);
            if (top >= 0)
                page.currentTop = top;
            fillPage();
            paintArea->update();
            trimPage(true, false);
        }
    } else if (position > page.currentPosition) {
        const quint64 ahead = position - page.currentPosition;
        const quint64 k = ahead > page.size() ? quint64(page.size()) + 1 : page.currentIndex + ahead;
        if (k == page.size())
            appendNext();
        if (k >= page.size()) {
            rebuild = true;
        } else {
            for (unsigned i = page.currentIndex; i < k; ++i)
                page.currentTop += boxHeight(i) + GAP;
            page.currentPosition = position;
            page.currentIndex = unsigned(k);
            if (top >= 0)
                page.currentTop = top;
            fillPage();
            paintArea->update();
            trimPage(false, true);
        }
    }
    if (rebuild) {
        page.reset();
        page.currentPosition = position;
        if (top >= 0)
            page.currentTop = top;
        fillPage();
    }
    paintArea->update();
    updateButtons();
    updateWords();
    if (!sliderGuard)
        setSlider(page.currentPosition, count);
    followTail = position == count - 1;
}

void Tracewin::fillPage()
{
    const quint64 count = view->count();
    if (count == 0 || !ensureCurrent())
        return;
    const int height = areaHeight();

    // Below: entry `below` at position `next` is the next to count.
    int bottom = page.currentTop;
    unsigned below = page.currentIndex;
    quint64 next = page.currentPosition;
    const auto growDown = [&]() {
        if (below == page.size() && !appendNext())
            return false;
        bottom += boxHeight(below) + (next == count - 1 ? 0 : GAP);
        ++below;
        ++next;
        return true;
    };
    // Above: entry `above` holds position `first` - 1, the next to count.
    int top = page.currentTop;
    qint64 above = qint64(page.currentIndex) - 1;
    quint64 first = page.currentPosition;
    const auto growUp = [&]() {
        if (above < 0) {
            if (!prependPrevious())
                return false;
            above = 0;
            ++below;
        }
        top -= boxHeight(unsigned(above)) + GAP;
        --above;
        --first;
        return true;
    };

    // A message that cannot be read ends the filling in its direction only:
    // the messages on the other side still fill the area, and the rest of
    // it stays green (the last box is not pulled to the bottom edge).
    bool downBlocked = false;
    bool upBlocked = false;
    while (!downBlocked && bottom < height && next < count)
        downBlocked = !growDown();
    while (!upBlocked && top > 0 && first > 0)
        upBlocked = !growUp();
    while (!upBlocked && bottom - top < height && first > 0)
        upBlocked = !growUp();
    while (!downBlocked && bottom - top < height && next < count)
        downBlocked = !growDown();
    if (bottom < height && !downBlocked) {
        page.currentTop += height - bottom;
        top += height - bottom;
    }
    if (top > 0 && !upBlocked)
        page.currentTop -= top;
    clampPage();
}

void Tracewin::clampPage()
{
    if (!page.hasCurrent())
        return;
    const tracewinrules::PageGeometry geometry{areaHeight(), GAP, page.currentIndex, page.currentPosition,
                                               runEndsAtLast()};
    page.currentTop = tracewinrules::clampedTop(page.currentTop, geometry, page.size(),
                                                [this](unsigned i) { return boxHeight(i); });
    paintArea->update();
}

void Tracewin::trimPage(bool below, bool above)
{
    if (!page.hasCurrent())
        return;
    const int height = areaHeight();
    if (below) {
        int y = page.currentTop;
        unsigned i = page.currentIndex;
        while (i < page.size() && y < height) {
            y += boxHeight(i) + GAP;
            ++i;
        }
        if (i + KEPT_BELOW < page.size())
            page.erase(i + KEPT_BELOW, page.size() - (i + KEPT_BELOW));
    }
    if (above) {
        int y = page.currentTop;
        qint64 n = qint64(page.currentIndex) - 1;
        while (n >= 0 && y >= 0) {
            y -= boxHeight(unsigned(n)) + GAP;
            --n;
        }
        n -= KEPT_ABOVE;
        if (n > 0) {
            page.erase(0, unsigned(n));
            page.currentIndex -= unsigned(n);
        }
    }
}

int Tracewin::sliderValue(quint64 position) const
{
    return sliderValue(position, view->count());
}

int Tracewin::sliderValue(quint64 position, quint64 count) const
{
    return tracewinrules::sliderValue(position, count, ui->slider->maximum() - ui->slider->minimum());
}

void Tracewin::updateButtons()
{
    const quint64 count = view->count();
    bool up = false;
    bool down = false;
    if (count > 0) {
        up = page.currentPosition > 0 || page.currentTop < 0;
        down = page.currentPosition < count - 1
               || (traceFile && page.hasCurrent() && runEndsAtLast() && runBottom() - GAP > areaHeight());
    }
    ui->scrollToHome->setEnabled(up);
    ui->scrollPgUp->setEnabled(up);
    ui->scrollUp->setEnabled(up);
    ui->scrollDown->setEnabled(down);
    ui->scrollPgDown->setEnabled(down);
    ui->scrollToEnd->setEnabled(down);
}

void Tracewin::updateWidthButtons()
{
    ui->incWidth->setEnabled(formatter->layout() < 2);
    ui->decWidth->setEnabled(formatter->layout() > 0);
}

void Tracewin::updateWords()
{
    // A message whose words read the same as those shown (a frame repeats
    // its messages) leaves the table as it is: a reset would lay it out,
    // fit it and repaint it for nothing.
    std::vector<WordsRow> rows;
    if (const trace::PreparedMessage *message = currentMessage()) {
        const int count = wordsModel->rowCount();
        rows.reserve(size_t(count));
        for (int row = 0; row < count; ++row) {
            const WordRecord &word = message->words[row];
            rows.push_back({WordsModel::wordLabel(*message, row), word.busWord(), (word.word & WordRecord::CS_DS) != 0,
                            message->decoded.word_flags[size_t(row)] != 0});
        }
    }
    const QModelIndex first = wordsModel->index(0, 0);
    if (wordsShown_ && rows == shownWords_) {
        // Row 0 becomes current and selected, and in sight, as after a reset.
        // The flags table reads the whole word record, which the rows above
        // do not all hold: it is asked again, and repaints only what changed.
        const bool wasCurrent = ui->wordview->currentIndex() == first;
        ui->wordview->setCurrentIndex(first);
        if (wasCurrent && first.isValid()) {
            // Row 0 is in sight exactly when the table is scrolled to its top;
            // scrollTo would repaint its cell even then.
            if (ui->wordview->isVisible() && ui->wordview->verticalScrollBar()->value() != 0)
                ui->wordview->scrollTo(first);
            wordsViewCurrentChanged(first, first);
        }
        return;
    }
    shownWords_ = std::move(rows);
    wordsShown_ = true;
    wordsModel->beginReset();
    wordsModel->endReset();
    fitWordsView();
    ui->wordview->setCurrentIndex(wordsModel->index(0, 0));
}

void Tracewin::fitWordsView()
{
    QTableView *words = ui->wordview;
    const int need = words->horizontalHeader()->length() + words->verticalScrollBar()->width() + 10;
    if (words->width() >= need)
        return;
    if (outer)
        outer->resize(outer->width() + need - words->width(), outer->height());
    words->setFixedWidth(need);
}

// ---- Painting ----

void Tracewin::paintPage(QPaintEvent *event)
{
    QPainter painter(paintArea);
    const QRect rect = paintArea->rect();
    painter.save();
    painter.setBrush(QBrush(Qt::green, Qt::SolidPattern));
    painter.setPen(QColor(QStringLiteral("red")));
    painter.drawRect(rect);
    painter.restore();
    painter.setBrush(QBrush(paintArea->palette().color(QPalette::Base), Qt::SolidPattern));

    const quint64 count = view->count();
    if (count == 0) {
        painter.drawRect(rect);
        event->accept();
        return;
    }

    int y = page.currentTop;
    quint64 p = page.currentPosition;
    unsigned i = page.currentIndex;
    bool blocked = false;
    while (y < rect.height() && p < count) {
        // What is not drawn keeps the green: the message cannot be read.
        // The messages above are still drawn.
        if (i == page.size() && !appendNext()) {
            blocked = true;
            break;
        }
        drawMessage(painter, *page.messages[i], y, true, p == page.currentPosition);
        y += boxHeight(i);
        if (p != count - 1) {
            drawSeparator(painter, y);
            y += GAP;
        }
        ++p;
        ++i;
    }
    if (!blocked && y < rect.height())
        painter.drawRect(rect.adjusted(0, y, 0, 0));

    if (page.currentTop > 0 && page.currentPosition > 0) {
        y = page.currentTop;
        quint64 above = page.currentPosition;
        qint64 j = qint64(page.currentIndex) - 1;
        while (y >= 0 && above > 0) {
            y -= GAP;
            drawSeparator(painter, y);
            if (j < 0) {
                if (!prependPrevious())
                    break;
                j = 0;
            }
            drawMessage(painter, *page.messages[unsigned(j)], y, false, false);
            y -= boxHeight(unsigned(j));
            --above;
            --j;
        }
    }
    event->accept();
}

void Tracewin::drawMessage(QPainter &painter, trace::PreparedMessage &message, int y, bool down, bool selected)
{
    const int box = message.height + BOX_PADDING;
    const int width = paintArea->width();
    const QRect rect(0, down ? y : y - box, width, box);
    painter.save();
    if (selected) {
        const QPalette palette = paintArea->palette();
        const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
        const QColor base = palette.color(QPalette::Base);
        painter.setPen(QPen(highlight, 2));
        painter.setBrush(QBrush(QColor::fromHsv(highlight.hsvHue(), 35, base.value(), 255), Qt::SolidPattern));
        painter.drawRect(rect.adjusted(1, 1, -1, -1));
    } else {
        painter.setPen(Qt::NoPen);
        painter.drawRect(rect);
    }
    painter.save();
    painter.translate(TEXT_INSET, rect.top() + TEXT_INSET);
    message.document.drawContents(&painter, QRectF(0, 0, width - BOX_PADDING, message.height));
    painter.restore();
    painter.restore();
}

void Tracewin::drawSeparator(QPainter &painter, int y)
{
    const int width = paintArea->width();
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.drawRect(QRect(0, y, width, GAP));
    painter.setPen(QColor(QStringLiteral("maroon")));
    painter.drawLine(3, y + 1, width - 4, y + 1);
    painter.restore();
}

// ---- Keys, shortcuts and resizing ----

bool Tracewin::event(QEvent *event)
{
    // Ctrl+S is the main window's save shortcut too: while the focus is in
    // the viewer, it belongs to the viewer.  (A window shortcut on the button
    // would be ambiguous with the save action and with other viewers, and
    // Qt would then trigger none of them.)
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::Save)
            || (key->key() == Qt::Key_S && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier)) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void Tracewin::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_S && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
        ui->scrollToEnd->click();
    } else {
        switch (event->key()) {
        case Qt::Key_Home:
            scrollToHome();
            break;
        case Qt::Key_End:
            scrollToEnd();
            break;
        case Qt::Key_Up:
            scrollUp();
            break;
        case Qt::Key_Down:
            scrollDown();
            break;
        case Qt::Key_PageUp:
            scrollPgUp();
            break;
        case Qt::Key_PageDown:
            scrollPgDown();
            break;
        default:
            break;
        }
    }
    event->accept();
}

void Tracewin::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    QMetaObject::invokeMethod(this, &Tracewin::deferredResize, Qt::QueuedConnection);
}

void Tracewin::deferredResize()
{
    const int width = paintArea->width();
    const int layout = layoutForWidth(width);
    if (layout != formatter->layout()) {
        formatter->setLayout(layout);
        const quint64 position = page.currentPosition;
        const int top = page.currentTop;
        page.reset();
        page.currentPosition = position;
        page.currentTop = top;
        updateWidthButtons();
    }
    fillPage();
    // A lower area leaves more prepared messages out of sight.
    trimPage(true, true);
}

void Tracewin::expand()
{
    const int layout = formatter->layout();
    if (layout >= 2 || !outer)
        return;
    outer->resize(outer->width() + layoutWidths[layout + 1] + BOX_PADDING - paintArea->width(), outer->height());
}

void Tracewin::shrink()
{
    const int layout = formatter->layout();
    if (layout <= 0 || !outer)
        return;
    outer->resize(outer->width() + layoutWidths[layout - 1] + BOX_PADDING - paintArea->width(), outer->height());
}

void Tracewin::scrollToHome()
{
    showPage(0, -1);
}

void Tracewin::scrollToEnd()
{
    const quint64 count = view->count();
    if (count > 0)
        showPage(count - 1, -1);
}

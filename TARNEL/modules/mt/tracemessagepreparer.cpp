#include "tracemessagepreparer.h"

#include "textbuilder.h"
#include "tracefile.h"
#include "tracetextformatter.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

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

zor::core::TextBuilder messageBuilder()
{
    zor::core::TextBuilder builder;
    builder.setHtml(1);
    builder.setBaseFormat(zor::core::TextFormat(zor::core::TextFormat::Bold));
    return builder;
}

// The reader's windows: a page and its neighbours, not a whole walk.
constexpr quint32 kReadIndexWindow = 64;
constexpr quint32 kReadWordWindow = 4096;

bool sameRecord(const TraceIndexRecord &a, const TraceIndexRecord &b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

TraceTypesetter::TraceTypesetter()
{
    // The message documents and the samples share one font: "Courier New"
    // 8 pt, the font of lineHeight.  Left to the defaults, the documents take
    // the application's font size and <pre> the platform's fixed font, so the
    // text outgrows the boxes (height is lineCount x lineHeight) and the
    // layouts' widths.
    documentFont_ = messageFont();
    documentFont_.setFamily(QFontInfo(messageFont()).family());
    lineHeight_ = QFontMetrics(messageFont()).height();
}

std::shared_ptr<QTextDocument> TraceTypesetter::typeset(const zor::core::TextBuilder &builder) const
{
    auto document = std::make_shared<QTextDocument>();
    document->setDocumentMargin(0);
    document->setDefaultFont(documentFont_);
    // The text is one <pre> element; as a paragraph that keeps its blanks it
    // reads the same and takes the document's font, where <pre> would ask
    // the font configuration for the platform's fixed font every time.
    const QString html = builder.text();
    const QString paragraph = zor::core::preAsParagraph(html);
    document->setHtml(paragraph.isNull() ? html : paragraph);
    return document;
}

int TraceTypesetter::sampleWidth(int layout) const
{
    zor::core::TextBuilder builder = messageBuilder();
    builder.append(TraceTextFormatter::sampleText(layout));
    return int(std::ceil(typeset(builder)->idealWidth()));
}

TraceMessagePreparer::TraceMessagePreparer(const TraceFile *file, const TraceDecoderSettings *settings,
                                           const TraceTextFormatter *formatter, const TraceTypesetter *typesetter,
                                           std::size_t capacity)
    : formatter_(formatter), typesetter_(typesetter), reader_(file, settings, kReadIndexWindow, kReadWordWindow),
      capacity_(capacity)
{}

TraceMessagePreparer::~TraceMessagePreparer() = default;

std::unique_ptr<trace::PreparedMessage> TraceMessagePreparer::prepare(quint64 n)
{
    if (capacity_ == 0)
        return make(n);
    // What the text is made of besides the words, which a trace never
    // rewrites at an offset its index has handed out.
    Kept key;
    key.number = n;
    key.hasPrevious = n > 0;
    key.layout = formatter_->layout();
    if (!reader_.indexRecord(n, key.record) || (key.hasPrevious && !reader_.indexRecord(n - 1, key.previous)))
        return nullptr;
    for (Kept &kept : kept_) {
        if (kept.number == n && kept.layout == key.layout && sameRecord(kept.record, key.record)
            && (!key.hasPrevious || sameRecord(kept.previous, key.previous))) {
            kept.used = ++uses_;
            return copyOf(kept);
        }
    }
    std::unique_ptr<trace::PreparedMessage> message = make(n);
    if (!message)
        return nullptr;
    key.used = ++uses_;
    key.message = copyOf(key.record, *message);
    if (!key.message)
        return message;
    if (kept_.size() < capacity_) {
        kept_.push_back(std::move(key));
    } else {
        auto oldest = std::min_element(kept_.begin(), kept_.end(),
                                       [](const Kept &a, const Kept &b) { return a.used < b.used; });
        *oldest = std::move(key);
    }
    return message;
}

void TraceMessagePreparer::forget()
{
    kept_.clear();
}

std::unique_ptr<trace::PreparedMessage> TraceMessagePreparer::copyOf(const TraceIndexRecord &record,
                                                                     const trace::PreparedMessage &message)
{
    std::unique_ptr<trace::PreparedMessage> copy(new (std::nothrow) trace::PreparedMessage);
    if (!copy)
        return nullptr;
    const quint32 count = record.word_count;
    copy->words.reset(new (std::nothrow) WordRecord[count ? count : 1]);
    if (!copy->words)
        return nullptr;
    std::copy(message.words.get(), message.words.get() + (count ? count : 1), copy->words.get());
    try {
        copy->decoded = message.decoded;
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
    copy->document = message.document;
    copy->height = message.height;
    return copy;
}

std::unique_ptr<trace::PreparedMessage> TraceMessagePreparer::copyOf(const Kept &kept)
{
    return copyOf(kept.record, *kept.message);
}

std::unique_ptr<trace::PreparedMessage> TraceMessagePreparer::make(quint64 n)
{
    if (reader_.read(n, read_) != TraceMessageReader::Status::Read)
        return nullptr;
    std::unique_ptr<trace::PreparedMessage> message(new (std::nothrow) trace::PreparedMessage);
    if (!message)
        return nullptr;
    const quint32 count = read_.record.word_count;
    message->words.reset(new (std::nothrow) WordRecord[count ? count : 1]);
    if (!message->words)
        return nullptr;
    std::copy(read_.words, read_.words + (count ? count : 1), message->words.get());
    // The message keeps the decoded form; the reader decodes the next one
    // into the empty record it gets back.
    std::swap(message->decoded, read_.decoded);
    zor::core::TextBuilder builder = messageBuilder();
    formatter_->buildMessageText(builder, n, message->decoded, message->words.get(), read_.previousOrNull());
    message->document = typesetter_->typeset(builder);
    message->height = message->document->lineCount() * typesetter_->lineHeight();
    ++typeset_;
    return message;
}

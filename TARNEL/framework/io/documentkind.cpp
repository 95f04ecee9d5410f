#include "documentkind.h"

#include "fieldcontent.h"
#include "field.h"
#include "metaobject.h"
#include "tagscan.h"
#include "xmlblank.h"
#include "xmldepth.h"
#include "xmlreader.h"
#include "xmltext.h"

#include <QIODevice>
#include <QXmlStreamReader>

#include <algorithm>
#include <vector>

namespace qvo::io {

struct KindRule::State
{
    explicit State(const IMetaobject &metaobject)
        : metaobject(metaobject), rootTag(to_dom(metaobject.tag_name())), sections(has_sections(metaobject))
    {}

    // Whether a field the reading reads holds more than its own text: a
    // class of atoms alone is known by their names under its root's tag,
    // as it has nothing else to be known by.
    static bool has_sections(const IMetaobject &metaobject)
    {
        for (auto it = metaobject.fields_begin(); it != metaobject.fields_end(); ++it)
            if (read_by_reading(*it) && content_place((*it)->type()) != ContentPlace::OwnText)
                return true;
        return false;
    }

    const IMetaobject &metaobject;
    const QString rootTag;
    const bool sections;
    // The root bears the class's tag.
    bool rootOwn = false;
    bool rootHasElements = false;
    // The fields whose element among the root's children was met: the
    // reading reads the first of a name only.
    std::vector<const IField *> met;
    // The section whose content is still looked for, and where it stands.
    const IField *section = nullptr;
    ContentSearch search;
};

KindRule::KindRule(const IMetaobject &metaobject) : state_(std::make_unique<State>(metaobject)) {}

KindRule::~KindRule() = default;

std::optional<bool> KindRule::start(int depth, QStringView tag)
{
    State &s = *state_;
    if (depth == 1) {
        s.rootOwn = tag == s.rootTag;
    } else if (depth == 2) {
        s.rootHasElements = true;
        s.section = nullptr;
        const IField *field = s.metaobject.field(from_dom(tag.toString()));
        if (field == nullptr || !read_by_reading(field))
            return std::nullopt;
        if (std::find(s.met.begin(), s.met.end(), field) != s.met.end())
            return std::nullopt;
        s.met.push_back(field);
        if (content_place(field->type()) == ContentPlace::OwnText) {
            // The root's own tag over the atoms' texts alone ("rsname",
            // "datetime") is no sign of the class where it has sections:
            // beside prefixed sections they were read as the defaults.
            if (s.rootOwn && !s.sections)
                return true;
            return std::nullopt;
        }
        s.section = field;
        s.search = ContentSearch(field->type());
    } else if (depth == kDeepest && s.section != nullptr) {
        // The section's content, found where the reading takes it from,
        // whatever stands before it; an element the reading would take for
        // want of that one is no sign of the class.
        if (s.search.element(tag) == ContentSearch::Step::Found)
            return true;
    }
    return std::nullopt;
}

void KindRule::text(int depth)
{
    // Text never hides a section's content; told all the same, as the
    // reading's search is told it.
    State &s = *state_;
    if (depth == 2 && s.section != nullptr)
        s.search.text();
}

std::optional<bool> KindRule::end(int depth)
{
    State &s = *state_;
    if (depth == 2)
        s.section = nullptr;
    if (depth == 1)
        return s.rootOwn && !s.rootHasElements;
    return std::nullopt;
}

namespace {

// Bytes read at a time.
constexpr qint64 kPiece = 64 * 1024;

// The decision, fed the document a piece at a time.
class KindScan
{
public:
    explicit KindScan(const IMetaobject &metaobject) : rule_(metaobject) { set_up_xml_reader(&reader_); }

    // The decision, once the document so far allows one.
    std::optional<DocumentKind> take(const char *bytes, qint64 size)
    {
        QByteArray kept;
        // Before the stream reader sees the tags: it takes time that grows
        // with the square of one tag's attribute count, and the whole
        // reading's plain pass refuses such a tag.
        if (tags_.feed(bytes, size, &kept).line != 0)
            return DocumentKind::Unknown;
        reader_.addData(kept);
        return read();
    }

    DocumentKind end()
    {
        QByteArray kept;
        if (tags_.finish(&kept).line != 0)
            return DocumentKind::Unknown;
        reader_.addData(kept);
        // Cut short before anything was decided: the whole reading refuses
        // it with its place.
        return read().value_or(DocumentKind::Unknown);
    }

private:
    std::optional<DocumentKind> read();
    static DocumentKind kind(bool of) { return of ? DocumentKind::Of : DocumentKind::Other; }

    KindRule rule_;
    TagScan tags_{TagScan::Gives::ShortenedDocument};
    QXmlStreamReader reader_;
    StructureLimits limits_{kMaxElementDepth, kMaxElements};
    qint64 elements_ = 0;
    int depth_ = 0; // the root is at 1
};

std::optional<DocumentKind> KindScan::read()
{
    for (;;) {
        switch (reader_.readNext()) {
        case QXmlStreamReader::Invalid:
            if (reader_.error() == QXmlStreamReader::PrematureEndOfDocumentError)
                return std::nullopt;
            return DocumentKind::Unknown;
        case QXmlStreamReader::StartElement:
            if (limits_.enter(reader_).line != 0)
                return DocumentKind::Unknown;
            if (++elements_ > kDocumentHeadElements)
                return DocumentKind::Other;
            if (const std::optional<bool> of = rule_.start(++depth_, element_tag(reader_)))
                return kind(*of);
            break;
        case QXmlStreamReader::EndElement:
            limits_.leave();
            if (const std::optional<bool> of = rule_.end(depth_--))
                return kind(*of);
            break;
        case QXmlStreamReader::Characters:
            if (!blank_text(reader_.text()))
                rule_.text(depth_);
            break;
        default:
            break;
        }
    }
}

} // namespace

DocumentKind document_kind(const QByteArray &document, const IMetaobject &metaobject)
{
    KindScan scan(metaobject);
    for (qint64 at = 0; at < document.size(); at += kPiece) {
        if (const auto kind = scan.take(document.constData() + at, std::min(kPiece, document.size() - at)))
            return *kind;
    }
    return scan.end();
}

DocumentKind document_kind(QIODevice *device, const IMetaobject &metaobject)
{
    KindScan scan(metaobject);
    QByteArray piece(int(kPiece), Qt::Uninitialized);
    for (;;) {
        const qint64 n = device->read(piece.data(), kPiece);
        // A failed read is the whole reading's to report.
        if (n < 0)
            return DocumentKind::Unknown;
        if (n == 0)
            return scan.end();
        if (const auto kind = scan.take(piece.constData(), n))
            return *kind;
    }
}

} // namespace qvo::io

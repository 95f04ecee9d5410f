#include "documentkind.h"

#include "fieldcontent.h"
#include "field.h"
#include "metaobject.h"
#include "tagscan.h"
#include "xmlblank.h"
#include "xmldepth.h"
#include "xmlreader.h"
#include "xmltext.h"

#include <QXmlStreamReader>

#include <algorithm>
#include <vector>

namespace qvo::io {

struct KindRule::State
{
    explicit State(const IMetaobject &metaobject) : metaobject(metaobject), rootTag(to_dom(metaobject.tag_name())) {}

    const IMetaobject &metaobject;
    const QString rootTag;
    // The root bears the class's tag.
    bool rootOwn = false;
    bool rootHasElements = false;
    // The fields whose element among the root's children was met: the
    // reading reads the first of a name only.
    std::vector<const IField *> met;
    // Under another root tag, the section whose content is still looked
    // for, and where it stands.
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
        if (s.rootOwn)
            return true;
        if (std::find(s.met.begin(), s.met.end(), field) != s.met.end())
            return std::nullopt;
        s.met.push_back(field);
        if (content_place(field->type()) == ContentPlace::OwnText)
            return std::nullopt;
        s.section = field;
        s.search = ContentSearch(field->type());
    } else if (depth == kDeepest && s.section != nullptr) {
        if (s.search.element(tag) == ContentSearch::Step::Found) {
            if (own_content(s.section->type(), tag))
                return true;
            s.section = nullptr;
        }
    }
    return std::nullopt;
}

void KindRule::text(int depth)
{
    State &s = *state_;
    if (depth == 2 && s.section != nullptr && s.search.text() == ContentSearch::Step::Found)
        s.section = nullptr;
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

} // namespace

struct DocumentKindScan::State
{
    explicit State(const IMetaobject &metaobject) : rule(metaobject), classTag(to_dom(metaobject.tag_name()))
    {
        set_up_xml_reader(&reader);
    }

    // The decision, once the document given so far allows one.
    std::optional<DocumentKind> read();
    static DocumentKind kind(bool of) { return of ? DocumentKind::Of : DocumentKind::Other; }

    KindRule rule;
    QXmlStreamReader reader;
    StructureLimits limits{kMaxElementDepth, kMaxElements};
    qint64 elements = 0;
    int depth = 0; // the root is at 1
    qint64 taken = 0;
    const QString classTag;
    bool rootOfClass = false;
};

DocumentKindScan::DocumentKindScan(const IMetaobject &metaobject) : state_(std::make_unique<State>(metaobject)) {}

DocumentKindScan::~DocumentKindScan() = default;

std::optional<DocumentKind> DocumentKindScan::take(const char *bytes, qint64 size)
{
    state_->taken += size;
    state_->reader.addData(QByteArray(bytes, int(size)));
    const std::optional<DocumentKind> kind = state_->read();
    // Undecided past the bound: a root of the class's tag is read whole, the
    // check after the reading deciding (a person's long note before the
    // sections hides none of them); another is another program's.
    if (!kind && state_->taken > kUndecidedBytes)
        return state_->rootOfClass ? DocumentKind::Of : DocumentKind::Other;
    return kind;
}

DocumentKind DocumentKindScan::end()
{
    // Cut short before anything was decided: the whole reading refuses it
    // with its place.
    return state_->read().value_or(DocumentKind::Unknown);
}

std::optional<DocumentKind> DocumentKindScan::State::read()
{
    for (;;) {
        switch (reader.readNext()) {
        case QXmlStreamReader::Invalid:
            if (reader.error() == QXmlStreamReader::PrematureEndOfDocumentError)
                return std::nullopt;
            return DocumentKind::Unknown;
        case QXmlStreamReader::StartElement:
            if (limits.enter(reader).line != 0)
                return DocumentKind::Unknown;
            if (++elements > kDocumentHeadElements)
                return DocumentKind::Other;
            rootOfClass = rootOfClass || (depth == 0 && element_tag(reader) == classTag);
            if (const std::optional<bool> of = rule.start(++depth, element_tag(reader)))
                return kind(*of);
            break;
        case QXmlStreamReader::EndElement:
            limits.leave();
            if (const std::optional<bool> of = rule.end(depth--))
                return kind(*of);
            break;
        case QXmlStreamReader::Characters:
            if (!blank_text(reader.text()))
                rule.text(depth);
            break;
        default:
            break;
        }
    }
}

DocumentKind document_kind(const QByteArray &document, const IMetaobject &metaobject)
{
    // Fed as the whole reading feeds it; what the scan refuses, the reading
    // refuses with its place.
    TagScan scan(TagScan::Gives::ReadingDocument);
    DocumentKindScan decision(metaobject);
    QByteArray kept;
    for (qint64 at = 0; at < document.size(); at += kPiece) {
        const int before = kept.size();
        if (scan.feed(document.constData() + at, std::min(kPiece, document.size() - at), &kept).line != 0)
            return DocumentKind::Unknown;
        if (scan.lost())
            break;
        if (const auto kind = decision.take(kept.constData() + before, kept.size() - before))
            return *kind;
    }
    const int before = kept.size();
    if (!scan.lost() && scan.finish(&kept).line != 0)
        return DocumentKind::Unknown;
    if (!scan.lost()) {
        if (const auto kind = decision.take(kept.constData() + before, kept.size() - before))
            return *kind;
        return decision.end();
    }
    // A run left out that the reader is to take: the document as it stands.
    DocumentKindScan whole(metaobject);
    for (qint64 at = 0; at < document.size(); at += kPiece)
        if (const auto kind = whole.take(document.constData() + at, std::min(kPiece, document.size() - at)))
            return *kind;
    return whole.end();
}

} // namespace qvo::io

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
    // The atom among the root's children whose element is open, where no
    // element was met inside it since.
    const IField *atom = nullptr;
};

KindRule::KindRule(const IMetaobject &metaobject) : state_(std::make_unique<State>(metaobject)) {}

KindRule::~KindRule() = default;

std::optional<bool> KindRule::start(int depth, QStringView tag)
{
    State &s = *state_;
    s.atom = nullptr;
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
            s.atom = field;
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

bool KindRule::open_text_may_be_the_classs() const
{
    return state_->rootOwn || state_->atom != nullptr;
}

std::optional<bool> KindRule::end(int depth)
{
    State &s = *state_;
    s.atom = nullptr;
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
    explicit State(const IMetaobject &metaobject) : rule(metaobject) { set_up_xml_reader(&reader); }

    // The decision, once the document given so far allows one.
    std::optional<DocumentKind> read();
    static DocumentKind kind(bool of) { return of ? DocumentKind::Of : DocumentKind::Other; }

    KindRule rule;
    QXmlStreamReader reader;
    StructureLimits limits{kMaxElementDepth, kMaxElements};
    qint64 elements = 0;
    int depth = 0; // the root is at 1
    qint64 taken = 0;
};

DocumentKindScan::DocumentKindScan(const IMetaobject &metaobject) : state_(std::make_unique<State>(metaobject)) {}

DocumentKindScan::~DocumentKindScan() = default;

std::optional<DocumentKind> DocumentKindScan::take(const char *bytes, qint64 size)
{
    state_->taken += size;
    state_->reader.addData(QByteArray(bytes, int(size)));
    const std::optional<DocumentKind> kind = state_->read();
    // Undecided past the bound, inside a long text.  Where the text may be
    // the class's (under its root's tag, or an atom's such as a long name
    // the operator typed), the document is read whole and the check after
    // the reading decides: refusing it would refuse a configuration the
    // workbench itself wrote.  Any other is another program's.
    if (!kind && state_->taken > kUndecidedBytes)
        return state_->rule.open_text_may_be_the_classs() ? DocumentKind::Of : DocumentKind::Other;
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

#include "documentkind.h"

#include "domarchive_parts.h"
#include "field.h"
#include "metaobject.h"
#include "tagscan.h"
#include "xmldepth.h"
#include "xmlreader.h"
#include "xmltext.h"

#include <QIODevice>
#include <QXmlStreamReader>

#include <algorithm>
#include <optional>
#include <vector>

namespace qvo::io {

namespace {

// Bytes read at a time.
constexpr qint64 kPiece = 64 * 1024;

// Whether an element so tagged is an object of the class: its own tag, or,
// for a class with replacements, one of theirs.
bool tagged_of(IMetaobject &metaobject, QStringView tag)
{
    if (tag == to_dom(metaobject.tag_name()))
        return true;
    return metaobject.has_replacements() && metaobject.resolve(from_dom(tag.toString()), false) != nullptr;
}

// The decision, fed the document a piece at a time.
class KindScan
{
public:
    explicit KindScan(const IMetaobject &metaobject) : metaobject_(metaobject), rootTag_(to_dom(metaobject.tag_name()))
    {
        set_up_xml_reader(&reader_);
    }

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

    const IMetaobject &metaobject_;
    const QString rootTag_;
    TagScan tags_{TagScan::Gives::ShortenedDocument};
    QXmlStreamReader reader_;
    StructureLimits limits_{kMaxElementDepth, kMaxElements};
    qint64 elements_ = 0;
    // The fields whose element among the root's children was met.
    std::vector<const IField *> met_;
    // The field whose element is open with nothing but blanks inside it yet.
    const IField *section_ = nullptr;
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
        case QXmlStreamReader::StartElement: {
            if (limits_.enter(reader_).line != 0)
                return DocumentKind::Unknown;
            if (++elements_ > kDocumentHeadElements)
                return DocumentKind::Other;
            const QStringRef tag = element_tag(reader_);
            ++depth_;
            if (depth_ == 1 && tag == rootTag_)
                return DocumentKind::Of;
            if (depth_ == 2) {
                const IField *field = metaobject_.field(from_dom(tag.toString()));
                const bool first = field && std::find(met_.begin(), met_.end(), field) == met_.end();
                if (first)
                    met_.push_back(field);
                section_ = first && !as_atom(field->type()) ? field : nullptr;
            } else if (depth_ == 3 && section_ != nullptr) {
                if (own_content(section_->type(), tag))
                    return DocumentKind::Of;
                section_ = nullptr;
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            limits_.leave();
            section_ = nullptr;
            if (--depth_ == 0)
                return DocumentKind::Other;
            break;
        case QXmlStreamReader::Characters:
            // Text before the content makes the reading of a pointee or a
            // collection take the text for it.
            if (reader_.isCDATA() || !reader_.isWhitespace())
                section_ = nullptr;
            break;
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction:
        case QXmlStreamReader::EntityReference:
            section_ = nullptr;
            break;
        default:
            break;
        }
    }
}

} // namespace

bool own_content(const IType *type, QStringView tag)
{
    if (const IClassType *cls = as_class(type))
        return tag == to_dom(cls->metaobject()->tag_name());
    if (as_container(type))
        return tag == QLatin1String("sequence");
    if (const IPointerType *pointer = as_pointer(type)) {
        if (const IClassType *target = as_class(pointer->target_type()))
            return tagged_of(*target->metaobject(), tag);
    }
    return false;
}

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

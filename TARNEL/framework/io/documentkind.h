#pragma once

#include <QByteArray>
#include <QStringView>

class QIODevice;

namespace qvo::io {

class IMetaobject;
class IType;

// How many elements of a document are looked at, at most, to tell whether
// it is of a class.  A file the workbench writes shows it by its fifth
// element; a document of another kind, however large, is refused after
// this many, before the rest of it is read or built.  Elements, not bytes:
// a comment, a processing instruction, blank space or a long text before
// them is read through at no cost in memory, however long.
constexpr qint64 kDocumentHeadElements = 1024;

// What the first elements of a document say of it.
enum class DocumentKind {
    // One of the class's: it is read whole.
    Of,
    // Well-formed as far as it was looked at, and of another kind.
    Other,
    // No XML, or beyond the reader's limits, where it was looked at: the
    // whole reading refuses it with its place and reason.
    Unknown,
};

// Whether the document is one of the class's: its root element bears the
// class's tag or, under another tag, a child of the root named after a
// field holds that field's own content (own_content) as every writer puts
// it there, before any other text, comment or element inside it.  A child
// that only bears a field's name (an atom's text, a section of some other
// content) is not enough: the names are common words ("common", "bc") that
// other programs' documents use.  Only the root's first child of a name
// counts, the one the reading reads.  Tags are taken as the reading takes
// them (element_tag, xmlreader.h), prefix included.  The one place that
// decides it, from a stream read up to the root's end or the
// kDocumentHeadElements'th element, whichever comes first: nothing is
// built, and memory stays the same however long the document's texts,
// comments and processing instructions are.
DocumentKind document_kind(const QByteArray &document, const IMetaobject &metaobject);

// The same for the document on the device, read from its position on as far
// as the decision needs; the caller puts the device back where it was.
DocumentKind document_kind(QIODevice *device, const IMetaobject &metaobject);

// Whether an element so tagged, inside the element of a field of this type,
// is what the writers put there: the element of the field's class (an
// embedded object), of the pointee's class or one of its replacements (a
// pointee), or a collection's "sequence".
bool own_content(const IType *type, QStringView tag);

} // namespace qvo::io

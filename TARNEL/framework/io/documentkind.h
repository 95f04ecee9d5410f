#pragma once

#include <QByteArray>

class QIODevice;

namespace qvo::io {

class IMetaobject;

// How much of a document is looked at to tell whether it is of a class.  A
// file the workbench writes shows it by its fifth element, within its first
// few hundred bytes; a document of another kind, however large, is refused
// after this much, before the rest of it is read or built.
constexpr qint64 kDocumentHeadBytes = 64 * 1024;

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

// Whether the document that head begins (all of it where whole) is one of
// the class's: its root element bears the class's tag or, under another
// tag, a child of the root named after a field holds that field's own
// content as every writer puts it there: the element of the field's class
// (an embedded object, a pointee) or a collection's "sequence".  A child
// that only bears a field's name (an atom's text, a section of some other
// content) is not enough: the names are common words ("common", "bc") that
// other programs' documents use.  Only the root's first child of a name
// counts, the one the reading reads.  The one place that decides it, from a
// stream read of the head: nothing is built.
DocumentKind document_kind(const QByteArray &head, bool whole, const IMetaobject &metaobject);

// The same for the document on the device, from its first
// kDocumentHeadBytes, peeked at: a read that follows gets them again.
DocumentKind document_kind(QIODevice *device, const IMetaobject &metaobject);

} // namespace qvo::io

#pragma once

#include "archive.h"
#include "xmltree.h"

#include <QDomDocument>
#include <QDomElement>

#include <string>

class QFileDevice;
class QIODevice;

namespace zor::files {
class SaveFile;
} // namespace zor::files

namespace qvo::io {

class IAtomType;
class IContainerType;
class IField;
class IMetaobject;
class IPointerType;

// The XML archive: the archive is the DOM document that serialize fills and
// write_file writes.  read_file and read fill a lighter tree of their own
// instead, which deserialize reads; without one, deserialize reads the DOM
// (a document set with setContent).  One archive serves one serialize +
// write_file, or one read_file + deserialize.
class DOMArchive : public IArchive, public QDomDocument
{
public:
    DOMArchive() = default;

    // Appends the root's element as the document element and writes the root.
    void serialize(ISerializable *root) override;
    // Reads the root from the document element, whatever its tag.
    void deserialize(ISerializable *root) override;
    // Statuses: see IArchive.  Paths are in the system's local 8-bit encoding.
    int read_file(const std::string &path) override;
    // read_file for a document of the class's only: one of another kind,
    // which deserialize would read as the class's defaults, is refused with
    // status kOtherDocument (OtherDocument thrown under set_throw), from its
    // first elements (document_kind, documentkind.h) before the rest of it is
    // read, or else after the whole reading (is_document_of), nothing of it
    // kept.
    int read_file(const std::string &path, const IMetaobject &metaobject);
    // Whether the document read (or set) is one of the class's as
    // deserialize reads it: the one rule (KindRule, documentkind.h) told the
    // nodes as deserialize finds them.  What document_kind takes for the
    // class's always is.
    bool is_document_of(const IMetaobject &metaobject) const;
    // Writes to a temporary file in the same folder, which replaces the old
    // file only when the whole document is written and its size checked; a
    // failed write leaves the old file as it was.  A file that already holds
    // exactly the document's bytes is left alone, time stamp included.
    int write_file(const std::string &path) override;
    // The root's document written to the file as write_file writes it, the
    // text made straight from the objects a piece at a time, compared with
    // the file's bytes while they agree; the archive's own document is
    // built only for a root the direct text cannot hold (an element with
    // more than one attribute).
    int write_file(const std::string &path, ISerializable *root);
    // The root's document as write_file(path, root) writes it; false, with
    // bytes empty, for a root only the DOM can write.  expected: about how
    // many bytes it will take (the buffer is made that large at once).
    bool text_of(ISerializable *root, QByteArray *bytes, qint64 expected = 0) const;

    // When set, read_file, write_file and write throw instead of returning a
    // failure status: QFileError for the file system, std::runtime_error for
    // XML syntax and size mismatches, qvo::io::exception (code 101) for write.
    void set_throw(bool on) { throw_on_error = on; }

    // For callers holding a device rather than a path; the device is opened
    // here (read-only / write-only).
    int read(QIODevice *device);
    int write(QIODevice *device);

    void write_object(QDomElement element, ISerializable *object);
    void read_object(QDomElement element, ISerializable *object);
    void write_body(QDomElement element, ISerializable *object, IMetaobject *metaobject);
    void read_body(QDomElement element, ISerializable *object, IMetaobject *metaobject);

    bool write_ids = false;
    int indent = 2;
    bool throw_on_error = false;
    // Set by write_file once the new file stands in the old one's place,
    // also where what came after it (the folder's sync) failed.
    bool replaced = false;
    // The digest (ContentDigest) of the bytes read_file read,
    // or of those write_file wrote into a new file; empty where it wrote
    // none (the file held the document already) or read nothing.
    QByteArray digest;

private:
    void write_field(QDomElement element, IField *field, ISerializable *object);
    void write_atom(QDomElement element, const IAtomType *type, const void *address);
    void write_pointer(QDomElement element, const IPointerType *type, void *address);
    void write_container(QDomElement element, const IContainerType *type, void *address);

    // read_file's body; with a metaobject, only for a document of its class.
    int read_named(const std::string &path, const IMetaobject *metaobject);
    // The device's document read into the tree.  bytesDigest, where given,
    // takes the digest of the bytes read; with a metaobject, a document the
    // decision (document_kind) takes for another kind's is refused from its
    // first elements, before the rest of it is read.
    int parse(QIODevice *device, QByteArray *bytesDigest, const IMetaobject *metaobject);

    // What read and read_file read, which deserialize then walks in place of
    // the DOM; empty while nothing was read.
    XmlTree tree;
    int write_to_device(QIODevice *device, qint64 *count);
    // The file's text: the document at the archive's indentation, in UTF-8.
    QByteArray text() const;
    // write_file's body; with a root, the text is made from it.
    int write_bytes(const std::string &path, ISerializable *root);
    // Flushes a new file of count bytes and puts it in place of the old.
    int commit(zor::files::SaveFile &file, qint64 count);
    // Whether the regular file at name holds exactly these bytes.
    static bool holds(const QString &name, const QByteArray &bytes);
    int file_error(QFileDevice *device, int fallback);
    // The file at name did not open for reading: a lack of descriptors or
    // memory with the system's reason, anything else as an open error.
    int open_failure(const QString &name);
    // A failed save: the new file's own code and reason (a write error
    // where it reports none, as a size that came out wrong).
    int save_error(zor::files::SaveFile &file);
    // A well-formed document of another kind than the one asked for:
    // kOtherDocument, or OtherDocument thrown naming the file.
    int other_document(const QString &name);
    // A path refused before opening: status 5, as a file that cannot be
    // opened; thrown with the refusal's reason on a line of its own.
    int refused_file(const QString &name);
};

// The place of one object in a DOMArchive, alive during its save or load.
class DOMArchiveNode : public IArchiveNode
{
public:
    DOMArchiveNode(QDomElement *element, DOMArchive *archive) : element(element), archive(archive) {}
    void write_body(ISerializable *object, IMetaobject *metaobject) override;
    void read_body(ISerializable *object, IMetaobject *metaobject) override;

    QDomElement *element;
    DOMArchive *archive;
};

} // namespace qvo::io

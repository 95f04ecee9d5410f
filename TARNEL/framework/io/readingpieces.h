#pragma once

#include <QByteArray>

#include <vector>

namespace qvo::io {

// What the reading's stream reader is given of a document held whole in
// memory, a piece at a time: the same elements, attributes, texts and
// declarations, without what the reader would hold whole in memory only for
// the tree to drop it (XmlTree): the content of comments and processing
// instructions (each stays, empty, where it stood) and text of blanks alone
// between two tags.  Behind 200 MB of comment or blank space a configuration
// would otherwise cost a gigabyte and seconds to read.
//
// What the reader would refuse stays as it stands, so that it refuses the
// same documents: a comment or processing instruction whose content is no
// well-formed UTF-8, holds a character XML does not allow or, in a comment,
// "--".  Only UTF-8 documents (no declared encoding, or UTF-8) are
// shortened; any other is given as it stands.  The reading reads a document
// the reader refused this way again as it stands, for the refusal's place.
class ReadingPieces
{
public:
    // document must outlive the pieces.
    explicit ReadingPieces(const QByteArray &document);

    // Whether anything is left out of the document.
    bool shortens() const { return shortens_; }
    // The next piece, some 64 KiB; empty once the document was given whole.
    QByteArray next();

private:
    // A comment, processing instruction or blank text met since the last tag
    // while nothing else was: left out (but for the first two, empty) where
    // the next tag comes before any other text.
    struct Held
    {
        enum class Kind { Blanks, Comment, Instruction } kind;
        qint64 begin;
        qint64 end;
        // An instruction's target ends here.
        qint64 target_end;
    };

    void step();
    void hold(const Held &held);
    // A comment or instruction the reader would take as it stands is held;
    // any other is given whole, after what was held (a reader refusing it
    // refuses the document as it stands).  Either way the step goes past it.
    void hold_or_give(bool plain, const Held &held);
    // The held items, the blank texts among them given where the text
    // between the two tags is content.
    void give_held(bool content);
    void give(qint64 begin, qint64 end);
    void give(const char *text);
    // The end of what starts at at: a tag, a declaration, or a construct
    // closed by close; the document's end where it is not closed.
    qint64 tag_end(qint64 at) const;
    qint64 declaration_end(qint64 at) const;
    qint64 closed_by(qint64 from, const char *close) const;

    QByteArray document_;
    const char *bytes_;
    qint64 size_;
    qint64 at_ = 0;
    bool shortens_ = false;
    // Text other than blanks (or CDATA, or a reference) met since the last
    // tag: the blanks that follow belong to it.
    bool content_ = false;
    std::vector<Held> held_;
    QByteArray out_;
};

} // namespace qvo::io

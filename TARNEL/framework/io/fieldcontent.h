#pragma once

#include "field.h"

#include <QStringView>

namespace qvo::io {

class IType;

// Where a field's content stands among the children of the field's element,
// as every writer puts it there.  The one rule that the reading, the check
// after the parse and the decision whether a document is of a class ask
// (ContentSearch): where one of them took another child than the others, a
// document was taken for a configuration the reading then found empty, or
// the other way round.
//
// Comments, processing instructions and text of blanks alone (blank_text)
// are no children here: a person may write them between any two tags of a
// file, and they change no value.  Text is the element's text, joined
// across them.
enum class ContentPlace {
    // An embedded object: the first child element, whatever its tag; text
    // before it is passed over.
    FirstElement,
    // A collection of atoms other than strings: the first child element
    // tagged "sequence", whatever comes before it.
    Sequence,
    // A pointer, or a collection of strings, objects, pointers or
    // collections: the first child, an element or text (a null pointer's
    // "NULL"; text before an element hides the element).
    FirstChild,
    // An atom: no child, the element's own text.
    OwnText,
};

ContentPlace content_place(const IType *type);

// The search for a field's content among the children of its element, fed
// them in document order.
class ContentSearch
{
public:
    enum class Step {
        // Not this one: the next child may be.
        Next,
        // This child holds the content.
        Found,
    };

    // Finds nothing.
    ContentSearch() = default;
    explicit ContentSearch(const IType *type) : place_(content_place(type)) {}
    // A child element so tagged.
    Step element(QStringView tag) const;
    // A child text (not blank).
    Step text() const;

private:
    ContentPlace place_ = ContentPlace::OwnText;
};

// Whether the reading reads a field at all: a field marked skipped (for one
// save, by a class's hook) is neither written nor read.  Inline: the
// reading asks it of every field of every object.
inline bool read_by_reading(const IField *field)
{
    return !field->skipped();
}

// Whether an element so tagged, found where a field of this type holds its
// content (ContentSearch), is what the writers put there: the element of
// the field's class (an embedded object), of the pointee's class or one of
// its replacements (a pointee), or a collection's "sequence".
bool own_content(const IType *type, QStringView tag);

} // namespace qvo::io

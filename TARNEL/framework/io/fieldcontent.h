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
// file, and they change no value.  Nor does other text, or an element of no
// field, beside the element that holds the content: a person writes a
// heading or a note there ("terminals of the stand", <note/>), and the
// first of them once hid the terminals, the frame or a message behind it.
// Text decides only where no element stands (a pointer's "NULL", an atom's
// own text).
enum class ContentPlace {
    // An embedded object, or a collection of strings, objects, pointers or
    // collections: the element the writers put there (own_content: the
    // class's element, the collection's "sequence") where there is one,
    // else the first child element whatever its tag (a file of other names
    // reads as it always did); text is passed over.
    OwnOrFirstElement,
    // A pointer: as OwnOrFirstElement (the element of the pointee's class or
    // one of its replacements), and where no element stands at all, its text.
    // Where its text says it is null (null_pointer_text), that beats an
    // element of another tag: a note beside a null pointer's "NULL" made a
    // pointee of it.
    OwnOrFirstElementOrText,
    // A collection of atoms other than strings: the first child element
    // tagged "sequence", whatever comes before it.
    Sequence,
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
        // Not this one.
        Next,
        // This one holds the content unless a later child is Found: it
        // replaces any child that was a candidate before.
        Candidate,
        // This one holds the content: the children after it change nothing.
        Found,
    };

    // Finds nothing.
    ContentSearch() = default;
    explicit ContentSearch(const IType *type) : type_(type), place_(content_place(type)) {}
    // A child element so tagged.
    Step element(QStringView tag);
    // A child text (not blank).
    Step text();

private:
    const IType *type_ = nullptr;
    ContentPlace place_ = ContentPlace::OwnText;
    bool candidate_element_ = false;
    bool candidate_text_ = false;
};

// Whether the reading reads a field at all: a field marked skipped (for one
// save, by a class's hook) is neither written nor read.  Inline: the
// reading asks it of every field of every object.
inline bool read_by_reading(const IField *field)
{
    return !field->skipped();
}

// Whether an element so tagged, found among the children of a field's
// element, is what the writers put there: the element of the field's class
// (an embedded object), of the pointee's class or one of its replacements
// (a pointee), or a collection's "sequence".  ContentSearch finds it
// whatever stands before it.
bool own_content(const IType *type, QStringView tag);

// Whether a pointer's text, joined across what stands between its pieces,
// says it is null as the writers write a null pointer: "NULL", blanks
// around it left out as around an atom's text.
bool null_pointer_text(const QString &text);

} // namespace qvo::io

#pragma once

// What people add to a configuration file between its tags: comments and
// processing instructions, with or without blank lines around them; beside
// the element that holds a field's content, a heading, a line or a note
// element; around a value, blanks.  The io and model tests and the
// configuration reader's fuzz target put them into files the writers made,
// where they must change no value.  Header only, through zor_test_headers.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace modeltest {

// Notes of every kind the reading must see through.  Those with blanks of
// their own go only where blanks alone stand between two tags: next to a
// value's text, their blanks would be the value's (they are, without the
// note as well).
struct Note
{
    std::string text;
    bool blanks;
};

inline const std::vector<Note> &kinds_of_note()
{
    static const std::vector<Note> notes = {
        {"<!-- terminals of the stand -->", false},
        {"<?note x?>", false},
        {"\n<!-- комментарий -->\n", true},
        {"<!---->", false},
        {"<?pi?>", false},
        {"\n\t<?note a=\"1\" ?>  ", true},
        {"<!-- a > b, <tag> & \"quotes\" -->", false},
    };
    return notes;
}

// A place between two tokens of a document the writers made: before a
// tag's '<' or after its closing '>'.  A '>' in a value is text (the writers
// need not escape it), and one inside an attribute's quotes is not the
// tag's end.  between_tags: only blanks stand between it and the tags on
// either side.
struct Place
{
    std::size_t at;
    bool between_tags;
};

inline std::vector<Place> places_between_tokens(const std::string &document)
{
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    std::vector<Place> places;
    // The text between two tags, [from, to): its both ends are places.
    auto text_run = [&](std::size_t from, std::size_t to) {
        bool blanks_only = true;
        for (std::size_t k = from; k < to && blanks_only; ++k)
            blanks_only = blank(document[k]);
        if (places.empty() || places.back().at != from)
            places.push_back({from, blanks_only});
        if (to != from)
            places.push_back({to, blanks_only});
    };
    std::size_t text_from = 0;
    char quote = 0;
    bool in_tag = false;
    for (std::size_t k = 0; k < document.size(); ++k) {
        const char c = document[k];
        if (!in_tag) {
            if (c == '<') {
                text_run(text_from, k);
                in_tag = true;
            }
        } else if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            in_tag = false;
            text_from = k + 1;
        }
    }
    if (!in_tag)
        text_run(text_from, document.size());
    return places;
}

// The document with a note put at each of the places (ascending), the k-th
// one note(k) where it may stand there, else the first note without blanks.
template<typename ChooseNote>
std::string with_notes_at(const std::string &document, const std::vector<Place> &places, ChooseNote note)
{
    std::string out;
    out.reserve(document.size() + places.size() * 16);
    std::size_t from = 0;
    for (std::size_t k = 0; k < places.size(); ++k) {
        out.append(document, from, places[k].at - from);
        const Note &chosen = note(k);
        out += chosen.blanks && !places[k].between_tags ? kinds_of_note().front().text : chosen.text;
        from = places[k].at;
    }
    out.append(document, from, std::string::npos);
    return out;
}

// What a person writes beside the element that holds a field's content (a
// collection's sequence, a pointee's or an embedded object's element): a
// word, a line of its own, Cyrillic, an element of no field, empty or not,
// and these together.
inline const std::vector<std::string> &kinds_of_aside()
{
    static const std::vector<std::string> asides = {
        "<note/>",
        "<note>x</note>",
        "terminals",
        "\nterminals of the stand:\n",
        "терминалы стенда",
        "<note>заметка <b>1</b></note>",
        "frame 1<!-- c --><note/>\n",
    };
    return asides;
}

// What an editor puts around a value that it sets on a line of its own.
inline const std::vector<std::string> &kinds_of_blanks()
{
    static const std::vector<std::string> blanks = {"\n", "  ", "\n\t\t", "\r\n", " \n "};
    return blanks;
}

// An element of a document the writers made: where its start and end tags
// stand, [open_begin, open_end) and [close_begin, close_end) (the same span
// for an empty element), its child elements and whether it holds text.
struct ElementSpan
{
    std::string tag;
    std::size_t open_begin = 0, open_end = 0, close_begin = 0, close_end = 0;
    std::vector<std::size_t> children;
    bool text = false;
};

// The elements of a document the writers made, in document order: tags
// without comments, instructions or CDATA, a '>' in a text or a quoted value
// being no tag's end.
inline std::vector<ElementSpan> element_spans(const std::string &document)
{
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    std::vector<ElementSpan> spans;
    std::vector<std::size_t> open;
    std::size_t k = 0;
    while (k < document.size()) {
        if (document[k] != '<') {
            if (!blank(document[k]) && !open.empty())
                spans[open.back()].text = true;
            ++k;
            continue;
        }
        if (k + 1 == document.size())
            break;
        std::size_t end = k + 1;
        char quote = 0;
        for (; end < document.size(); ++end) {
            const char c = document[end];
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                break;
            }
        }
        const std::size_t after = std::min(end + 1, document.size());
        if (document[k + 1] == '/') {
            if (!open.empty()) {
                spans[open.back()].close_begin = k;
                spans[open.back()].close_end = after;
                open.pop_back();
            }
        } else if (document[k + 1] != '?' && document[k + 1] != '!') {
            std::size_t name_end = k + 1;
            while (name_end < end && !blank(document[name_end]) && document[name_end] != '/')
                ++name_end;
            ElementSpan span;
            span.tag = document.substr(k + 1, name_end - k - 1);
            span.open_begin = k;
            span.open_end = after;
            const std::size_t index = spans.size();
            if (!open.empty())
                spans[open.back()].children.push_back(index);
            const bool empty = end < document.size() && document[end - 1] == '/';
            if (empty) {
                span.close_begin = k;
                span.close_end = after;
            }
            spans.push_back(span);
            if (!empty)
                open.push_back(index);
        }
        k = after;
    }
    return spans;
}

// Where a person writes beside the element that holds a field's content:
// before and after the one child element of an element that holds no text,
// the only child a writer puts into a field's element, a pointee's item
// or an object's element of one field.  Not inside a sequence, whose every
// element is an item.
inline std::vector<std::size_t> places_beside_content(const std::string &document)
{
    std::vector<std::size_t> places;
    const std::vector<ElementSpan> spans = element_spans(document);
    for (const ElementSpan &span : spans) {
        if (span.tag == "sequence" || span.text || span.children.size() != 1)
            continue;
        const ElementSpan &content = spans[span.children.front()];
        places.push_back(content.open_begin);
        places.push_back(content.close_end);
    }
    std::sort(places.begin(), places.end());
    return places;
}

// Both ends of the text of every element that holds text alone and is no
// string (its tag not among string_tags): an atom's value, the numbers of a
// sequence, a null pointer's "NULL".
inline std::vector<std::size_t> atom_text_ends(const std::string &document, const std::set<std::string> &string_tags)
{
    std::vector<std::size_t> places;
    for (const ElementSpan &span : element_spans(document)) {
        if (!span.text || !span.children.empty() || string_tags.count(span.tag) != 0)
            continue;
        places.push_back(span.open_end);
        places.push_back(span.close_begin);
    }
    std::sort(places.begin(), places.end());
    return places;
}

// Both ends of a null pointer's "NULL" (of any element holding that text
// alone): a note element may stand there, text would be the pointer's.
inline std::vector<std::size_t> null_pointer_ends(const std::string &document)
{
    std::vector<std::size_t> places;
    for (const ElementSpan &span : element_spans(document)) {
        if (!span.text || !span.children.empty() || span.close_begin < span.open_end
            || document.compare(span.open_end, span.close_begin - span.open_end, "NULL") != 0)
            continue;
        places.push_back(span.open_end);
        places.push_back(span.close_begin);
    }
    std::sort(places.begin(), places.end());
    return places;
}

// The note elements of kinds_of_aside: what may stand where text may not.
inline std::vector<std::string> note_elements()
{
    std::vector<std::string> elements;
    for (const std::string &aside : kinds_of_aside())
        if (aside.front() == '<')
            elements.push_back(aside);
    return elements;
}

// A text put in at a place of a document.
struct Insert
{
    std::size_t at;
    std::string text;
};

// The document with every insert put in (those at one place in the order
// given).
inline std::string with_inserts(const std::string &document, std::vector<Insert> inserts)
{
    std::stable_sort(inserts.begin(), inserts.end(), [](const Insert &a, const Insert &b) { return a.at < b.at; });
    std::string out;
    std::size_t from = 0;
    for (const Insert &insert : inserts) {
        out.append(document, from, insert.at - from);
        out += insert.text;
        from = insert.at;
    }
    out.append(document, from, std::string::npos);
    return out;
}

// A small generator of its own, so that a seed gives the same places on
// every machine.
class NotePlaces
{
public:
    explicit NotePlaces(std::uint64_t seed) : state_(seed | 1) {}
    std::uint64_t next()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }
    // About one place in every, chosen from places.
    std::vector<Place> some_of(const std::vector<Place> &places, std::uint64_t every)
    {
        std::vector<Place> chosen;
        for (const Place &place : places)
            if (next() % every == 0)
                chosen.push_back(place);
        return chosen;
    }

private:
    std::uint64_t state_;
};

} // namespace modeltest

#pragma once

// What people add to a configuration file between its tags: comments and
// processing instructions, with or without blank lines around them.  The
// model's tests and the configuration reader's fuzz target put them into
// files the writers made, where they must change no value.

#include <cstddef>
#include <cstdint>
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

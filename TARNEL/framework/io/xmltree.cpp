#include "xmltree.h"

#include "headencoding.h"
#include "xmlblank.h"
#include "xmldepth.h"
#include "xmlreader.h"

#include <QCoreApplication>
#include <QTextCodec>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstring>
#include <functional>

namespace qvo::io {

namespace {

// The DOM builder's own refusals, in its words (and its translation, when
// Qt's are loaded), so that a document reads the same either way.
QString dom_parser_text(const char *text)
{
    return QCoreApplication::translate("QDomParser", text);
}

bool name_start(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool name_char(char c)
{
    return name_start(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

// The reader's refusal of an undeclared entity, in its words, which
// parser_message_in_russian puts into Russian.
QString undeclared_entity(const QString &name)
{
    return QCoreApplication::translate("QXmlStream", "Entity '%1' not declared.").arg(name);
}

// Of a document type's entities, those whose text is outside the document
// (a system or public identifier, parsed: no notation), and those whose own
// text refers to one of them.
QStringList outside_entities(const QXmlStreamEntityDeclarations &declarations)
{
    QStringList outside;
    for (const QXmlStreamEntityDeclaration &d : declarations)
        if ((!d.systemId().isEmpty() || !d.publicId().isEmpty()) && d.notationName().isEmpty())
            outside << d.name().toString();
    for (bool grew = !outside.isEmpty(); grew;) {
        grew = false;
        for (const QXmlStreamEntityDeclaration &d : declarations) {
            const QString name = d.name().toString();
            if (outside.contains(name))
                continue;
            for (const QString &o : qAsConst(outside)) {
                if (d.value().contains(QLatin1Char('&') + o + QLatin1Char(';'))) {
                    outside << name;
                    grew = true;
                    break;
                }
            }
        }
    }
    return outside;
}

// The document's characters, decoded as the reader decodes them.
QString decoded(const QByteArray &bytes)
{
    const HeadEncoding head = head_encoding(bytes.left(kEncodingHead));
    QTextCodec *codec = nullptr;
    if (head.wide)
        codec = QTextCodec::codecForName(head.little ? "UTF-16LE" : "UTF-16BE");
    else if (!head.one_byte.isEmpty())
        codec = QTextCodec::codecForName(head.one_byte);
    if (codec == nullptr)
        codec = QTextCodec::codecForUtfText(bytes, QTextCodec::codecForName("UTF-8"));
    return codec->toUnicode(bytes);
}

// The index just past what starts at from and ends with end, or the text's
// size.
int past(const QString &text, int from, QLatin1String end)
{
    const int at = text.indexOf(end, from);
    return at < 0 ? text.size() : at + end.size();
}

// The index just past a document type declaration starting at from: its
// internal subset may hold quoted '>' and ']', comments and instructions.
int past_document_type(const QString &text, int from)
{
    QChar quote;
    bool subset = false;
    for (int k = from; k < text.size(); ++k) {
        const QChar c = text.at(k);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (subset && text.midRef(k, 4) == QLatin1String("<!--")) {
            k = past(text, k + 4, QLatin1String("-->")) - 1;
        } else if (subset && text.midRef(k, 2) == QLatin1String("<?")) {
            k = past(text, k + 2, QLatin1String("?>")) - 1;
        } else if (c == QLatin1Char('[')) {
            subset = true;
        } else if (c == QLatin1Char(']')) {
            subset = false;
        } else if (c == QLatin1Char('>') && !subset) {
            return k + 1;
        }
    }
    return text.size();
}

} // namespace

XmlTree::Failure XmlTree::outside_reference(const QByteArray &bytes, const QStringList &outside)
{
    const QString text = decoded(bytes);
    qint64 line = 1;
    int line_start = 0;
    for (int k = 0; k < text.size(); ++k) {
        const QChar c = text.at(k);
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            // A carriage return and a line feed end one line, as the reader
            // counts them.
            if (c == QLatin1Char('\r') && k + 1 < text.size() && text.at(k + 1) == QLatin1Char('\n'))
                ++k;
            ++line;
            line_start = k + 1;
            continue;
        }
        int skip_to = -1;
        if (c == QLatin1Char('<')) {
            const QStringRef rest = text.midRef(k);
            if (rest.startsWith(QLatin1String("<!--")))
                skip_to = past(text, k + 4, QLatin1String("-->"));
            else if (rest.startsWith(QLatin1String("<![CDATA[")))
                skip_to = past(text, k + 9, QLatin1String("]]>"));
            else if (rest.startsWith(QLatin1String("<?")))
                skip_to = past(text, k + 2, QLatin1String("?>"));
            else if (rest.startsWith(QLatin1String("<!DOCTYPE")))
                skip_to = past_document_type(text, k + 9);
        } else if (c == QLatin1Char('&')) {
            const int end = text.indexOf(QLatin1Char(';'), k);
            if (end > k && outside.contains(text.mid(k + 1, end - k - 1)))
                return {line, end - line_start + 1, undeclared_entity(text.mid(k + 1, end - k - 1)), false};
        }
        if (skip_to < 0)
            continue;
        // The lines passed over still count.
        for (int j = k; j < skip_to; ++j) {
            const QChar d = text.at(j);
            if (d == QLatin1Char('\n') || d == QLatin1Char('\r')) {
                if (d == QLatin1Char('\r') && j + 1 < skip_to && text.at(j + 1) == QLatin1Char('\n'))
                    ++j;
                ++line;
                line_start = j + 1;
            }
        }
        k = skip_to - 1;
    }
    return {};
}

void XmlTree::clear()
{
    outside_.clear();
    nodes_.clear();
    attributes_.clear();
    chars_.clear();
    root_ = kNone;
}

int XmlTree::add_chars(QStringView chars)
{
    const int at = chars_.size();
    chars_.append(chars.data(), int(chars.size()));
    return at;
}

int XmlTree::add_chars(QLatin1String chars)
{
    const int at = chars_.size();
    chars_.append(chars);
    return at;
}

void XmlTree::reserve(qint64 bytes, qint64 nodes_expected)
{
    // Growing the node array copies it and touches twice the memory, which
    // costs more here than the parse; memory reserved and never used is
    // never touched.
    nodes_.reserve(std::size_t(std::min<qint64>(nodes_expected, 2 * kMaxElements + 2)));
    // Names and text take no more characters than the file has bytes, but
    // for what entities expand to.
    chars_.reserve(int(bytes));
}

bool XmlTree::parse_plain(const QByteArray &bytes, qint64 nodes_expected)
{
    clear();
    reserve(bytes.size(), nodes_expected);
    auto other = [this] {
        clear();
        return false;
    };
    struct Open
    {
        int node;
        int last_child;
        const char *name;
        int name_size;
    };
    std::vector<Open> open;
    open.reserve(kMaxElementDepth);
    qint64 elements = 0;
    bool closed = false;
    const char *p = bytes.constData();
    const char *const end = p + bytes.size();
    while (p < end) {
        if (*p != '<') {
            const char *const start = p;
            bool ascii = true;
            for (; p < end && *p != '<'; ++p) {
                const auto c = static_cast<unsigned char>(*p);
                // References, line ends the reader normalises, characters it
                // refuses and the end of a CDATA section: the reader's.
                if (c == '&' || c == '\r' || (c < 0x20 && c != '\t' && c != '\n'))
                    return other();
                if (c == '>' && p - start >= 2 && p[-1] == ']' && p[-2] == ']')
                    return other();
                if (c >= 0x80)
                    ascii = false;
            }
            if (open.empty()) {
                // Around the document element only blanks.
                if (!std::all_of(start, p, blank))
                    return other();
                continue;
            }
            const int size = int(p - start);
            int at = 0;
            if (ascii) {
                // Blanks as the reader's text takes them: of the characters
                // let through, space, tab and line feed.
                if (std::all_of(start, p, blank))
                    continue;
                at = add_chars(QLatin1String(start, size));
            } else {
                const QString text = QString::fromUtf8(start, size);
                // A byte sequence that is no UTF-8 decodes to U+FFFD; the
                // reader refuses it, and U+FFFE and U+FFFF as well.
                for (const QChar ch : text)
                    if (ch.unicode() >= 0xFFFD)
                        return other();
                if (blank_text(QStringView(text)))
                    continue;
                at = add_chars(QStringView(text));
            }
            const int index = add_node(Kind::Text, open.back().node, &open.back().last_child);
            nodes_[std::size_t(index)].text = at;
            nodes_[std::size_t(index)].text_size = chars_.size() - at;
            continue;
        }
        if (end - p < 2)
            return other();
        if (p[1] == '/') {
            // An end tag: exactly the name of the element it closes.
            if (open.empty())
                return other();
            const Open &o = open.back();
            const char *const name = p + 2;
            if (end - name < o.name_size + 1 || std::memcmp(name, o.name, std::size_t(o.name_size)) != 0
                || name[o.name_size] != '>')
                return other();
            p = name + o.name_size + 1;
            open.pop_back();
            closed = open.empty();
            continue;
        }
        // A start tag: a name of ASCII letters, digits, '_', '-' and '.',
        // then '>' or "/>".
        const char *const name = p + 1;
        if (closed || !name_start(*name))
            return other();
        const char *q = name + 1;
        while (q < end && name_char(*q))
            ++q;
        if (q == end)
            return other();
        const bool empty = *q == '/';
        if (empty ? end - q < 2 || q[1] != '>' : *q != '>')
            return other();
        if (int(open.size()) >= kMaxElementDepth || ++elements > kMaxElements)
            return other();
        int index;
        if (open.empty()) {
            index = int(nodes_.size());
            nodes_.push_back(Node{Kind::Element});
            root_ = index;
        } else {
            index = add_node(Kind::Element, open.back().node, &open.back().last_child);
        }
        const int name_size = int(q - name);
        nodes_[std::size_t(index)].text = add_chars(QLatin1String(name, name_size));
        nodes_[std::size_t(index)].text_size = name_size;
        if (empty)
            closed = open.empty();
        else
            open.push_back({index, kNone, name, name_size});
        p = q + (empty ? 2 : 1);
    }
    if (!closed || !open.empty())
        return other();
    return true;
}

int XmlTree::add_node(Kind kind, int parent, int *last_child)
{
    const int index = int(nodes_.size());
    nodes_.push_back(Node{kind});
    if (*last_child != kNone)
        nodes_[std::size_t(*last_child)].next_sibling = index;
    else
        nodes_[std::size_t(parent)].first_child = index;
    *last_child = index;
    return index;
}

bool XmlTree::parse(const QByteArray &bytes, Failure *failure, qint64 nodes_expected)
{
    if (parse_plain(bytes, nodes_expected))
        return true;
    bool given = false;
    return parse_pieces(
               [&] {
                   const bool first = !given;
                   given = true;
                   return first ? bytes : QByteArray();
               },
               bytes.size(), failure, nodes_expected)
           && refuse_outside_reference(bytes, failure);
}

bool XmlTree::refuse_outside_reference(const QByteArray &bytes, Failure *failure)
{
    if (outside_.isEmpty())
        return true;
    const Failure reference = outside_reference(bytes, outside_);
    if (reference.line == 0)
        return true;
    clear();
    *failure = reference;
    return false;
}

bool XmlTree::parse_pieces(const std::function<QByteArray()> &next_piece, qint64 bytes, Failure *failure,
                           qint64 nodes_expected)
{
    clear();
    reserve(bytes, nodes_expected);

    QXmlStreamReader reader;
    set_up_xml_reader(&reader);
    // Given before the first token is asked for: a reader asked with no data
    // yet takes the next document type for its first.
    reader.addData(next_piece());
    StructureLimits limits(kMaxElementDepth, kMaxElements);

    // The open elements, innermost last, each with its last child so far;
    // nothing outside the document element is kept, as the archive reads
    // only that.
    struct Open
    {
        int node;
        int last_child;
    };
    std::vector<Open> open;
    // The text since the last tag, joined across comments and processing
    // instructions: a person may write them anywhere in a file, and a value
    // read up to the first of them (1<!-- c -->4 read as 1) would be lost.
    QString run;
    auto end_run = [&] {
        if (run.isEmpty())
            return;
        if (!open.empty() && !blank_text(run)) {
            const int index = add_node(Kind::Text, open.back().node, &open.back().last_child);
            nodes_[std::size_t(index)].text = add_chars(QStringView(run));
            nodes_[std::size_t(index)].text_size = run.size();
        }
        run.truncate(0);
    };
    // A refusal of the DOM builder's own stops the tree but not the limits:
    // the depth and count scan used to run over the whole document first.
    Failure refused;
    bool prolog = true;
    bool doctype = false;
    auto refuse = [&](const char *text) {
        refused = {reader.lineNumber(), reader.columnNumber(), dom_parser_text(text), false};
    };

    for (;;) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::Invalid) {
            // The pieces so far end inside a token, or the document ends.
            if (reader.error() == QXmlStreamReader::PrematureEndOfDocumentError) {
                const QByteArray piece = next_piece();
                if (!piece.isEmpty()) {
                    reader.addData(piece);
                    continue;
                }
            }
            break;
        }
        if (token == QXmlStreamReader::StartElement) {
            if (const TagRefusal limit = limits.enter(reader); limit.line != 0) {
                clear();
                *failure = {limit.line, 0, limit.reason, true};
                return false;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            limits.leave();
        }
        if (token == QXmlStreamReader::EndDocument)
            break;
        if (!refused.reason.isEmpty())
            continue;

        // Before the document element: the declaration, one document type,
        // comments and processing instructions, up to the first other token.
        if (prolog) {
            if (token == QXmlStreamReader::DTD) {
                if (doctype)
                    refuse(QT_TRANSLATE_NOOP("QDomParser", "Multiple DTD sections are not allowed"));
                doctype = true;
                outside_ = outside_entities(reader.entityDeclarations());
                continue;
            }
            if (token == QXmlStreamReader::StartDocument || token == QXmlStreamReader::Comment
                || token == QXmlStreamReader::ProcessingInstruction)
                continue;
            prolog = false;
        }

        switch (token) {
        case QXmlStreamReader::StartElement: {
            end_run();
            int index;
            if (open.empty()) {
                index = int(nodes_.size());
                nodes_.push_back(Node{Kind::Element});
                if (root_ == kNone)
                    root_ = index;
            } else {
                index = add_node(Kind::Element, open.back().node, &open.back().last_child);
            }
            Node &node = nodes_[std::size_t(index)];
            const QStringRef name = element_tag(reader);
            node.text = add_chars(name);
            node.text_size = name.size();
            const QXmlStreamAttributes attributes = reader.attributes();
            node.attributes = int(attributes_.size());
            node.attribute_count = attributes.size();
            for (const QXmlStreamAttribute &a : attributes) {
                const QStringRef n = a.qualifiedName();
                const QStringRef v = a.value();
                const int at_name = add_chars(n);
                const int at_value = add_chars(v);
                attributes_.push_back({at_name, n.size(), at_value, v.size()});
            }
            open.push_back({index, kNone});
            break;
        }
        case QXmlStreamReader::EndElement:
            end_run();
            open.pop_back();
            break;
        case QXmlStreamReader::Characters: {
            // Text or CDATA; of blanks alone (whatever QChar takes for a
            // blank) it is left out, as Qt's DOM leaves it out.
            const QStringRef text = reader.text();
            if (open.empty()) {
                if (!blank_text(text))
                    refuse(QT_TRANSLATE_NOOP("QDomParser", "Error occurred while processing the element content"));
                break;
            }
            run.append(text);
            break;
        }
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction:
            // No content: the text around them is one.
            break;
        case QXmlStreamReader::EntityReference:
            // One the reader could not expand: under a document type naming
            // an outside one (nothing is ever read from outside), not
            // declared at all.  Passed over, it read as nothing
            // (<resp_tout>&foo;</resp_tout> as 0) and the next save wrote
            // that; refused as the reader refuses an undeclared one, with
            // its place.
            refused = {reader.lineNumber(), reader.columnNumber(), undeclared_entity(reader.name().toString()), false};
            break;
        default:
            refuse(QT_TRANSLATE_NOOP("QDomParser", "Unexpected token"));
            break;
        }
    }

    if (refused.reason.isEmpty() && reader.hasError())
        refused = {reader.lineNumber(), reader.columnNumber(), reader.errorString(), false};
    if (!refused.reason.isEmpty()) {
        clear();
        *failure = refused;
        return false;
    }
    return true;
}

QStringView XmlTree::text(int node) const
{
    if (node == kNone)
        return {};
    const Node &n = nodes_[std::size_t(node)];
    return QStringView(chars_.constData() + n.text, n.text_size);
}

bool XmlTree::attribute(int node, QStringView name, QStringView *value) const
{
    if (node == kNone)
        return false;
    const Node &n = nodes_[std::size_t(node)];
    // From the last: of two attributes of one name the DOM keeps the later.
    for (int k = n.attribute_count - 1; k >= 0; --k) {
        const Attribute &a = attributes_[std::size_t(n.attributes + k)];
        if (QStringView(chars_.constData() + a.name, a.name_size) == name) {
            *value = QStringView(chars_.constData() + a.value, a.value_size);
            return true;
        }
    }
    return false;
}

} // namespace qvo::io

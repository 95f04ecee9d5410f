#include "xmltree.h"

#include "xmldepth.h"

#include <QCoreApplication>
#include <QXmlStreamReader>

#include <algorithm>

namespace qvo::io {

namespace {

// The DOM builder's own refusals, in its words (and its translation, when
// Qt's are loaded), so that a document reads the same either way.
QString dom_parser_text(const char *text)
{
    return QCoreApplication::translate("QDomParser", text);
}

} // namespace

void XmlTree::clear()
{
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
    clear();
    // Growing the node array copies it and touches twice the memory, which
    // costs more here than the parse; memory reserved and never used is
    // never touched.
    nodes_.reserve(std::size_t(std::min<qint64>(nodes_expected, 2 * kMaxElements + 2)));
    // Names and text take no more characters than the file has bytes, but
    // for what entities expand to.
    chars_.reserve(bytes.size());

    QXmlStreamReader reader(bytes);
    set_up_xml_reader(&reader);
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
    // A refusal of the DOM builder's own stops the tree but not the limits:
    // the depth and count scan used to run over the whole document first.
    Failure refused;
    bool prolog = true;
    bool doctype = false;
    auto refuse = [&](const char *text) {
        refused = {reader.lineNumber(), reader.columnNumber(), dom_parser_text(text), false};
    };

    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (reader.hasError())
            break;
        if (token == QXmlStreamReader::StartElement) {
            if (const TagRefusal limit = limits.enter(reader); limit.line != 0) {
                clear();
                *failure = {limit.line, 0, limit.reason, true};
                return false;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            limits.leave();
        }
        if (!refused.reason.isEmpty() || token == QXmlStreamReader::EndDocument)
            continue;

        // Before the document element: the declaration, one document type,
        // comments and processing instructions, up to the first other token.
        if (prolog) {
            if (token == QXmlStreamReader::DTD) {
                if (doctype)
                    refuse(QT_TRANSLATE_NOOP("QDomParser", "Multiple DTD sections are not allowed"));
                doctype = true;
                continue;
            }
            if (token == QXmlStreamReader::StartDocument || token == QXmlStreamReader::Comment
                || token == QXmlStreamReader::ProcessingInstruction)
                continue;
            prolog = false;
        }

        switch (token) {
        case QXmlStreamReader::StartElement: {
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
            const QStringRef name = reader.qualifiedName();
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
            open.pop_back();
            break;
        case QXmlStreamReader::Characters: {
            // Text of blanks alone (whatever QChar takes for a blank) is left
            // out, CDATA as well.
            const QStringRef text = reader.text();
            if (text.trimmed().isEmpty())
                break;
            if (open.empty()) {
                refuse(QT_TRANSLATE_NOOP("QDomParser", "Error occurred while processing the element content"));
                break;
            }
            const int index = add_node(Kind::Text, open.back().node, &open.back().last_child);
            nodes_[std::size_t(index)].text = add_chars(text);
            nodes_[std::size_t(index)].text_size = text.size();
            break;
        }
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction:
        case QXmlStreamReader::EntityReference:
            if (!open.empty())
                add_node(Kind::Other, open.back().node, &open.back().last_child);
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

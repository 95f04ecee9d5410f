/*
 * Turns the XML parser's English error texts into Russian and puts file, line and column before a
 * reason. Each row of the table becomes an anchored regular expression whose groups catch the
 * words Qt inserted; parser_message_in_russian() tries them in table order and fills the Russian
 * template of the first match from its groups. A text without a match keeps its own language.
 * Caught words and unmatched texts both pass through visible().
 */
#include "xmlerrortext.h"

#include <QRegularExpression>
#include <QVector>

namespace qvo::io {

namespace {

// In the English text %1 must come before %2, because regular expression groups are numbered in
// the order they stand. Rows are tried from the top, so a narrower text belongs above a pattern
// that would match it too, as "Unexpected ''." stands above "Unexpected '%1'.".
struct Translation
{
    const char *qt;      // Qt's English text, %1 and %2 where it inserts words
    const char *russian; // the same with the inserted words in the same places
};

// The texts of Qt's stream reader and of its DOM builder that a
// configuration file can meet (namespace processing is off).
const Translation kTranslations[] = {
    {"Premature end of document.", "документ оборван раньше своего конца"},
    {"Opening and ending tag mismatch.", "закрывающий тег не совпадает с открывающим"},
    {"Extra content at end of document.", "лишний текст после конца документа"},
    // Qt quotes nothing for a NUL.
    {"Unexpected ''.", "неожиданный непечатный символ"},
    {"Unexpected '%1'.", "неожиданный текст «%1»"},
    {"Expected %1, but got '%2'.", "ожидалось %1, а встретилось «%2»"},
    {"Entity '%1' not declared.", "сущность «%1» не объявлена"},
    {"Attribute '%1' redefined.", "атрибут «%1» повторяется"},
    {"Invalid character reference.", "недопустимая ссылка на символ"},
    {"Invalid XML character.", "недопустимый в XML символ"},
    {"Invalid XML name.", "недопустимое имя XML"},
    {"Invalid document.", "недопустимый документ"},
    {"Start tag expected.", "ожидался открывающий тег"},
    {"Expected character data.", "ожидался текст"},
    {"Encountered incorrectly encoded content.", "текст в неверной кодировке"},
    {"Encoding %1 is unsupported", "кодировка %1 не поддерживается"},
    {"%1 is an invalid encoding name.", "%1 не является именем кодировки"},
    {"Sequence ']]>' not allowed in content.", "последовательность «]]>» недопустима в тексте"},
    {"XML declaration not at start of document.", "объявление XML стоит не в начале документа"},
    {"Invalid XML version string.", "недопустимая строка версии XML"},
    {"Unsupported XML version.", "неподдерживаемая версия XML"},
    {"Invalid attribute in XML declaration.", "недопустимый атрибут в объявлении XML"},
    {"Standalone accepts only yes or no.", "standalone допускает только yes или no"},
    {"The standalone pseudo attribute must appear after the encoding.",
     "псевдоатрибут standalone должен стоять после encoding"},
    {"Invalid processing instruction name.", "недопустимое имя инструкции обработки"},
    {"%1 is an invalid processing instruction name.", "%1 не является именем инструкции обработки"},
    {"Invalid entity value.", "недопустимое значение сущности"},
    {"Self-referencing entity detected.", "сущность ссылается сама на себя"},
    {"Entity expands to more characters than the entity expansion limit.",
     "сущность раскрывается в текст длиннее допустимого"},
    {"Reference to unparsed entity '%1'.", "ссылка на неразбираемую сущность «%1»"},
    {"Reference to external entity '%1' in attribute value.", "ссылка на внешнюю сущность «%1» в значении атрибута"},
    {"Unexpected character '%1' in public id literal.", "неожиданный символ «%1» в публичном идентификаторе"},
    {"%1 is an invalid PUBLIC identifier.", "%1 не является идентификатором PUBLIC"},
    {"NDATA in parameter entity declaration.", "NDATA в объявлении параметрической сущности"},
    {"Multiple DTD sections are not allowed", "больше одного раздела DTD"},
    {"Unexpected end element '%1'", "неожиданный закрывающий тег «%1»"},
    {"Tag mismatch", "закрывающий тег не совпадает с открывающим"},
    {"Unexpected token", "неожиданная лексема"},
};

struct Pattern
{
    QRegularExpression english;
    QString russian;
};

QVector<Pattern> build_patterns()
{
    QVector<Pattern> patterns;
    for (const Translation &t : kTranslations) {
        QString expression = QRegularExpression::escape(QString::fromLatin1(t.qt));
        // escape() puts a backslash before the percent sign, so the marker is looked for with one.
        // The row "Entity '%1' not declared." gets one group this way, and the message "Entity
        // 'foo' not declared." yields foo as group 1.
        expression.replace(QLatin1String("\\%1"), QLatin1String("(.*)"));
        expression.replace(QLatin1String("\\%2"), QLatin1String("(.*)"));
        // The anchors demand that the whole message matches and not a part of it; the dot option
        // lets an inserted word hold a line feed.
        patterns.push_back({QRegularExpression(QLatin1Char('^') + expression + QLatin1Char('$'),
                                               QRegularExpression::DotMatchesEverythingOption),
                            QString::fromUtf8(t.russian)});
    }
    return patterns;
}

// A NUL or another control character quoted by the parser would cut the
// text short or be invisible in a box.
QString visible(const QString &word)
{
    QString out;
    for (const QChar c : word) {
        // Tab and line feed count as control characters here as well: a line feed comes out as
        // U+000A, its code padded to four hex digits.
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            out += QStringLiteral("U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
        else
            out += c;
    }
    return out;
}

} // namespace

QString located_message(const QString &file_name, qint64 line, qint64 column, const QString &reason)
{
    QString where = file_name.isEmpty() ? QStringLiteral("Строка %1").arg(line)
                                        : QStringLiteral("Файл %1, строка %2").arg(file_name).arg(line);
    if (column > 0)
        where += QStringLiteral(", столбец %1").arg(column);
    // Appended and not passed through arg(), so a %1 inside the reason stays as written.
    return where + QStringLiteral(": ") + reason;
}

QString parser_message_in_russian(const QString &qt_message)
{
    // Built at the first call and kept, so that the table's expressions are not put together again
    // for each message.
    static const QVector<Pattern> patterns = build_patterns();
    for (const Pattern &p : patterns) {
        const QRegularExpressionMatch match = p.english.match(qt_message);
        if (!match.hasMatch())
            continue;
        const QString &text = p.russian;
        // One pass over the template: an inserted word holding "%2" stays as it is.
        QString out;
        for (int i = 0; i < text.size(); ++i) {
            if (text.at(i) == QLatin1Char('%') && i + 1 < text.size() && text.at(i + 1).isDigit()) {
                // The digit is the group number, so %1 takes captured(1); captured(0) would be the
                // whole message. A single digit is read, and the step past it keeps it out of the
                // result.
                out += visible(match.captured(text.at(i + 1).digitValue()));
                ++i;
            } else {
                out += text.at(i);
            }
        }
        return out;
    }
    // Reached by a text outside the table, such as one Qt has already translated; only its control
    // characters change.
    return visible(qt_message);
}

} // namespace qvo::io

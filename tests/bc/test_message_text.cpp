// The text of a bus-controller message, written out by hand from the column
// layout: frames in the session's configuration, judged by the real checks.
// Each expected text marks its colours ("{r:...}" red, "{b:...}" blue); the
// plain text, the HTML text and the HTML read back must all agree with it.
#include "bc_rig.h"
#include "bccontrol.h"
#include "bcmessagetext.h"
#include "colour_markup.h"
#include "devicesession.h"
#include "textbuilder.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QStringList>
#include <QTextDocument>

#include <memory>
#include <string>
#include <vector>

using namespace bctest;
using zor::core::TextBuilder;

namespace {

// A word item with both control words given.
wgword item(std::uint32_t wg, std::uint32_t coda)
{
    wgword w;
    w.wg_pw = wg | kWord;
    w.co_da = coda;
    return w;
}

// Format 1 to terminal 1, subaddress 1, two data words 1111 and 2222 on bus A
// or B; the first word counts `gap` ticks with its own pause control word.
Msg format1(std::uint32_t gap, std::uint32_t firstWg = kStart, bool busB = false)
{
    Msg m;
    m.format = 1;
    m.busB = busB;
    m.gap = gap;
    const std::uint32_t bus = busB ? kBusB : 0u;
    m.commands = {cw(firstWg | bus | gapField(gap), 0x0822)};
    m.data = {dw(busB, 0x1111), dw(busB, 0x2222)};
    return m;
}

struct TextCase
{
    const char *what;
    std::vector<Msg> frame;
    int row;
    int widthMode;
    bool details;
    std::vector<const char *> lines; // marked, joined with line ends
};

std::vector<TextCase> textCases()
{
    std::vector<TextCase> cases;

    // Format 1 alone in its frame: W = 240, R = 48, end 368; the minimum gap
    // from the message's own start is 368 + 8 = 376 ticks, 94.00 us.
    cases.push_back({"format 1 with two data words",
                     {format1(376)},
                     0,
                     0,
                     true,
                     {"0000 А {b:0822} (01-0-01-02)", "       КШОУ", "     * ИНТЕРВАЛ 94.00 МКС ",
                      "       ОТ НАЧАЛА ПРЕД.", "       СЕГМЕНТА", "       {b:1111 2222}"}});
    cases.push_back({"row 12",
                     std::vector<Msg>(13, format1(376)),
                     12,
                     0,
                     true,
                     {"0012 А {b:0822} (01-0-01-02)", "       КШОУ", "     * ИНТЕРВАЛ 94.00 МКС ",
                      "       ОТ НАЧАЛА ПРЕД.", "       СЕГМЕНТА", "       {b:1111 2222}"}});

    // Seventeen data words: W = 1440, end 1568, minimum gap 1576 (394.00 us).
    Msg long1;
    long1.format = 1;
    long1.gap = 1576;
    long1.commands = {cw(kStart | gapField(1576), 0x0831)};
    for (std::uint16_t i = 0; i < 17; ++i)
        long1.data.push_back(dw(false, i));
    cases.push_back(
        {"17 data words in width 0",
         {long1},
         0,
         0,
         true,
         {"0000 А {b:0831} (01-0-01-17)", "       КШОУ", "     * ИНТЕРВАЛ 394.00 МКС ", "       ОТ НАЧАЛА ПРЕД.",
          "       СЕГМЕНТА", "       {b:0000 0001 0002 0003", "       0004 0005 0006 0007",
          "       0008 0009 000A 000B", "       000C 000D 000E 000F", "       0010}"}});
    cases.push_back(
        {"17 data words in width 2",
         {long1},
         0,
         2,
         true,
         {"0000 А {b:0831} (01-0-01-17)", "       КШОУ", "     * ИНТЕРВАЛ 394.00 МКС ОТ НАЧАЛА ПРЕД. СЕГМЕНТА",
          "       {b:0000 0001 0002 0003 0004 0005 0006 0007 0008 0009 000A 000B 000C 000D 000E 000F",
          "       0010}"}});

    // Terminal to terminal: W = 160, n = 3, end 160 + 48 + 240 + 48 + 80 =
    // 576, minimum gap 584 (146.00 us).
    Msg rtrt;
    rtrt.format = 3;
    rtrt.gap = 584;
    rtrt.commands = {cw(kStart | gapField(584), 0x0822), cw(false, 0x1442)};
    cases.push_back({"format 3: the second command word on its own line",
                     {rtrt},
                     0,
                     0,
                     true,
                     {"0000 А {b:0822} (01-0-01-02)", "       {b:1442} (02-1-02-02)", "       ОУОУ",
                      "     * ИНТЕРВАЛ 146.00 МКС ", "       ОТ НАЧАЛА ПРЕД.", "       СЕГМЕНТА"}});

    // Mode 17 with its data word: W = 160, end 288, minimum gap 296 (74.00).
    Msg mode6;
    mode6.format = 6;
    mode6.gap = 296;
    mode6.commands = {cw(kStart | gapField(296), 0x0811)};
    mode6.data = {dw(false, 0x1234)};
    cases.push_back({"format 6 with the mode code's name wrapped",
                     {mode6},
                     0,
                     0,
                     true,
                     {"0000 А {b:0811} (01-0-00-17)", "       КУ \"Синхронизация", "       (с СД)\"",
                      "     * ИНТЕРВАЛ 74.00 МКС ", "       ОТ НАЧАЛА ПРЕД.", "       СЕГМЕНТА", "       {b:1234}"}});
    cases.push_back({"format 6 in width 1",
                     {mode6},
                     0,
                     1,
                     true,
                     {"0000 А {b:0811} (01-0-00-17)", "       КУ \"Синхронизация (с СД)\"",
                      "     * ИНТЕРВАЛ 74.00 МКС ОТ НАЧАЛА ПРЕД.", "       СЕГМЕНТА", "       {b:1234}"}});

    // No command words: data word 0 carries the command (c_d 1).  Format 0
    // sends no response: end 160, minimum gap 168 (42.00).
    Msg noFormat;
    noFormat.gap = 168;
    noFormat.data = {item(kStart | gapField(168), 0x10822), dw(false, 0x1111)};
    cases.push_back({"no command words",
                     {noFormat},
                     0,
                     0,
                     true,
                     {"0000 А {r:НФ}", "     * ИНТЕРВАЛ 42.00 МКС ", "       ОТ НАЧАЛА ПРЕД.", "       СЕГМЕНТА",
                      "       {b:0822 1111}"}});

    // Mode 2 is a transmit command; sent with T/R 0 it is no valid command:
    // end 80 + 48 + 80 = 208, minimum gap 216 (54.00).
    Msg reserved;
    reserved.format = 4;
    reserved.gap = 216;
    reserved.commands = {cw(kStart | gapField(216), 0x0802)};
    const std::vector<const char *> reservedLines = {
        "0000 А {r:0802} (01-0-00-02)", "       КУ \"Резерв\"", "     * ИНТЕРВАЛ 54.00 МКС ",
        "       ОТ НАЧАЛА ПРЕД.",       "       СЕГМЕНТА",      "     {r:* ОШИБКИ ФОРМАТА}",
        "  КС 0 00D80021 00010802"};
    cases.push_back({"mode code against its direction", {reserved}, 0, 0, true, reservedLines});
    cases.push_back({"details off",
                     {reserved},
                     0,
                     0,
                     false,
                     std::vector<const char *>(reservedLines.begin(), reservedLines.end() - 1)});

    // From the start of the response (phase 3 at 288): minimum gap 368 - 288
    // + 8 = 88, so a gap of 100 is kept.
    cases.push_back(
        {"from the start of the response",
         {format1(100, kStart | kAact)},
         0,
         2,
         true,
         {"0000 А {b:0822} (01-0-01-02)", "       КШОУ", "     * ИНТЕРВАЛ 25.00 МКС ОТ НАЧАЛА ОТВЕТНОГО СЕГМЕНТА",
          "       {b:1111 2222}", "       КС 0 00640025 00010822"}});
    // From the end of the second response: the module waits at least 8
    // ticks, so the interval is not the gap; the minimum pause is missing.
    Msg second = format1(0, kAact);
    second.wait1rt = true;
    cases.push_back(
        {"from the end of the second response",
         {second},
         0,
         2,
         true,
         {"0000 А {b:0822} (01-0-01-02)", "       КШОУ",
          "     {r:* ИНТЕРВАЛ 2.00 МКС ОТ КОНЦА 2-ГО ОТВЕТНОГО СЕГМЕНТА}", "     {r:* НЕТ МИНИМАЛЬНОЙ ПАУЗЫ}",
          "       {b:1111 2222}", "     {r:* ОШИБКИ ФОРМАТА}", "       КС 0 00000005 00010822"}});
    cases.push_back({"wrapped missing minimum pause in width 0",
                     {second},
                     0,
                     0,
                     false,
                     {"0000 А {b:0822} (01-0-01-02)", "       КШОУ", "     {r:* ИНТЕРВАЛ 2.00 МКС ",
                      "       ОТ КОНЦА 2-ГО", "       ОТВЕТНОГО СЕГМЕНТА}", "     {r:* НЕТ МИНИМАЛЬНОЙ",
                      "       ПАУЗЫ}", "       {b:1111 2222}", "     {r:* ОШИБКИ ФОРМАТА}"}});
    cases.push_back({"on the other bus and with the sync signal",
                     {format1(100, kStart | kAlt | kSync)},
                     0,
                     2,
                     true,
                     {"0000 А {b:0822} (01-0-01-02)", "       КШОУ",
                      "     * ИНТЕРВАЛ 25.00 МКС ОТ НАЧАЛА ПРЕД. СЕГМЕНТА ПО ШИНЕ Б И СИНХРОСИГНАЛА",
                      "       {b:1111 2222}", "     * СИНХРОНИЗАЦИЯ", "       КС 0 00640039 00010822"}});
    // From the end of the controller's words (240): minimum gap 136.
    cases.push_back(
        {"from the end of the previous segment on bus A",
         {format1(200, kAlt, true)},
         0,
         2,
         true,
         {"0000 Б {b:0822} (01-0-01-02)", "       КШОУ", "     * ИНТЕРВАЛ 50.00 МКС ОТ КОНЦА ПРЕД. СЕГМЕНТА ПО ШИНЕ А",
          "       {b:1111 2222}", "       КС 0 00C8000B 00010822"}});

    // Message 1 starts 300 ticks after message 0, which lasts 368.
    cases.push_back(
        {"overlap on the other bus",
         {format1(376), format1(300, kStart, true)},
         1,
         2,
         true,
         {"0001 Б {b:0822} (01-0-01-02)", "       КШОУ", "     * ИНТЕРВАЛ 75.00 МКС ОТ НАЧАЛА ПРЕД. СЕГМЕНТА",
          "     * НАЛОЖЕНИЕ", "       {b:1111 2222}"}});
    cases.push_back(
        {"overlap on the same bus",
         {format1(376), format1(300)},
         1,
         2,
         true,
         {"0001 А {b:0822} (01-0-01-02)", "       КШОУ", "     * ИНТЕРВАЛ 75.00 МКС ОТ НАЧАЛА ПРЕД. СЕГМЕНТА",
          "     {r:* НАЛОЖЕНИЕ}", "       {b:1111 2222}", "     {r:* ОШИБКИ ФОРМАТА}"}});
    // 370 is past the end (368) but short of the minimum pause (376).
    cases.push_back(
        {"no minimum pause rather than overlap",
         {format1(376), format1(370)},
         1,
         2,
         true,
         {"0001 А {b:0822} (01-0-01-02)", "       КШОУ", "     * ИНТЕРВАЛ 92.50 МКС ОТ НАЧАЛА ПРЕД. СЕГМЕНТА",
          "     {r:* НЕТ МИНИМАЛЬНОЙ ПАУЗЫ}", "       {b:1111 2222}", "     {r:* ОШИБКИ ФОРМАТА}"}});

    // An error type in the command word and in both data words: coding
    // errors, every word in detail; two items fit a line of 86.
    Msg coding = format1(376);
    coding.commands = {item(kStart | gapField(376), 0x30822)};
    coding.data = {item(kStart, 0x21111), item(kStart, 0x22222)};
    cases.push_back(
        {"coding errors with details in width 2",
         {coding},
         0,
         2,
         true,
         {"0000 А {r:0822} (01-0-01-02)", "       КШОУ", "     * ИНТЕРВАЛ 94.00 МКС ОТ НАЧАЛА ПРЕД. СЕГМЕНТА",
          "       {r:1111 2222}", "     {r:* ОШИБКИ КОДИРОВАНИЯ}", "       КС 0 01780021 00030822",
          "       СД 0 00000021 00021111 СД 1 00000021 00022222"}});
    cases.push_back(
        {"coding errors without details",
         {coding},
         0,
         2,
         false,
         {"0000 А {r:0822} (01-0-01-02)", "       КШОУ", "     * ИНТЕРВАЛ 94.00 МКС ОТ НАЧАЛА ПРЕД. СЕГМЕНТА",
          "       {r:1111 2222}", "     {r:* ОШИБКИ КОДИРОВАНИЯ}"}});
    Msg codingOne = coding;
    codingOne.data[0] = dw(false, 0x1111);
    cases.push_back({"one faulty data word, details in width 0",
                     {codingOne},
                     0,
                     0,
                     true,
                     {"0000 А {r:0822} (01-0-01-02)", "       КШОУ", "     * ИНТЕРВАЛ 94.00 МКС ",
                      "       ОТ НАЧАЛА ПРЕД.", "       СЕГМЕНТА", "       {b:1111 }{r:2222}",
                      "     {r:* ОШИБКИ КОДИРОВАНИЯ}", "  КС 0 01780021 00030822", "  СД 1 00000021 00022222"}});
    return cases;
}

QString joined(const std::vector<const char *> &lines)
{
    QStringList list;
    for (const char *l : lines)
        list << QString::fromUtf8(l);
    return list.join(QLatin1Char('\n'));
}

class MessageText : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // QTextDocument lays out with fonts, which need the application.
        if (QCoreApplication::instance() == nullptr) {
            static int argc = 1;
            static char name[] = "bc_message_text";
            static char *argv[] = {name, nullptr};
            new QGuiApplication(argc, argv);
        }
    }
    void SetUp() override
    {
        resetConfig();
        control = std::make_unique<BcControl>(currentConfig()->bc.equip());
    }
    void TearDown() override
    {
        control.reset();
        resetConfig();
    }
    QString textOf(const TextCase &c, bool html)
    {
        setFrame(c.frame);
        BcMessageText text(control.get());
        text.setWidthMode(msglayout::WidthMode(c.widthMode));
        text.setDetails(c.details);
        TextBuilder tb;
        tb.setHtml(html);
        text.write(tb, quint16(c.row), currentConfig()->bc.messages[std::size_t(c.row)]);
        return tb.text();
    }

    std::unique_ptr<BcControl> control;
};

} // namespace

TEST_F(MessageText, PlainTextsFollowTheColumns)
{
    for (const TextCase &c : textCases()) {
        const QString want = colourmarkup::plainOf(joined(c.lines));
        EXPECT_EQ(textOf(c, false).toStdString(), want.toStdString()) << c.what;
    }
}

TEST_F(MessageText, HtmlColoursJustWhatIsFaultyOrCorrect)
{
    for (const TextCase &c : textCases()) {
        const QString marked = joined(c.lines);
        const QString html = textOf(c, true);
        EXPECT_EQ(html.toStdString(), colourmarkup::htmlOf(marked).toStdString()) << c.what;
        QTextDocument doc;
        doc.setHtml(html);
        EXPECT_EQ(doc.toPlainText().toStdString(), colourmarkup::plainOf(marked).toStdString()) << c.what;
    }
}

TEST_F(MessageText, WidthModes)
{
    BcMessageText text(control.get());
    EXPECT_EQ(int(text.widthMode()), 0);
    EXPECT_EQ(text.width(), 26);
    EXPECT_TRUE(text.details());
    const int widths[] = {26, 46, 86};
    for (int mode = 0; mode < 3; ++mode) {
        text.setWidthMode(msglayout::WidthMode(mode));
        EXPECT_EQ(int(text.widthMode()), mode);
        EXPECT_EQ(text.width(), widths[mode]);
        EXPECT_EQ(BcMessageText::widthSample(msglayout::WidthMode(mode)), QString(widths[mode], QLatin1Char('A')));
    }
    for (int bad : {3, -1}) {
        text.setWidthMode(msglayout::WidthMode(bad));
        EXPECT_EQ(int(text.widthMode()), 0);
        EXPECT_EQ(text.width(), 26);
        EXPECT_EQ(BcMessageText::widthSample(msglayout::WidthMode(bad)).size(), 26);
    }
}

TEST_F(MessageText, DetailItemsShareALineOnlyAfterOneOfTheirKind)
{
    setFrame({format1(376)});
    const BcMessage *m = currentConfig()->bc.messages.front();
    BcMessageText text(control.get());
    text.setWidthMode(msglayout::WidthMode::Wide);
    TextBuilder tb;
    tb.append(QStringLiteral("0123456789"));
    // The first of its kind always starts a line, even where it would fit.
    text.writeDetail(tb, m, true, 0, true);
    text.writeDetail(tb, m, true, 1, false);
    text.writeDetail(tb, m, false, 0, false);
    // The fourth no longer fits: 7 + 3 x 23 - 1 = 75, 86 - 75 < 23.
    text.writeDetail(tb, m, true, 1, false);
    EXPECT_EQ(tb.text().toStdString(), "0123456789\n"
                                       "       СД 0 00000021 00001111 СД 1 00000021 00002222 КС 0 01780021 00010822\n"
                                       "       СД 1 00000021 00002222");
}

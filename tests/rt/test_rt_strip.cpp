// What the terminal window's status and button strips show as the terminal's
// configuration is changed, loaded or saved and as the terminal runs, without
// a window.
#include "rt_strip.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace {

// Calls the state functions of rt_strip with fixed arguments and compares the Strip they return,
// field by field, with a row of expected values. Each row of the table holds a function pointer
// and the two texts and four button states it should give, so one test body serves the whole
// table. Null strings and empty optionals mean "leave this widget alone" and are compared as such,
// apart from empty text or a disabled button. No state passes from one row to the next.
const QString kChanged = QStringLiteral("<font color='red'>КОНФИГУРАЦИЯ ИЗМЕНЕНА</font>");
const QString kLoaded = QStringLiteral("<font color='green'>КОНФИГУРАЦИЯ ЗАГРУЖЕНА</font>");
const QString kSaved = QStringLiteral("<font color='black'>КОНФИГУРАЦИЯ СОХРАНЕНА</font>");

struct StripCase
{
    const char *name;
    // A lambda without captures converts to this plain pointer, so the strip is computed when the
    // test runs, not when the table is built.
    rt_strip::Strip (*state)();
    QString confStatus; // null: left as it is
    QString devStatus;
    std::optional<bool> load; // none: left as it is
    std::optional<bool> start;
    std::optional<bool> stop;
    std::optional<bool> address;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// StripCase; otherwise a failure would print the struct's raw bytes.
void PrintTo(const StripCase &c, std::ostream *os)
{
    *os << c.name;
}

class Strips : public ::testing::TestWithParam<StripCase>
{};

TEST_P(Strips, TextsAndButtons)
{
    const StripCase &c = GetParam();
    const rt_strip::Strip s = c.state();
    // Qt compares a null and an empty QString as equal, so the text comparison alone would let
    // "clear the text" pass for "leave it".
    EXPECT_EQ(s.confStatus.isNull(), c.confStatus.isNull());
    EXPECT_EQ(s.confStatus, c.confStatus);
    EXPECT_EQ(s.devStatus.isNull(), c.devStatus.isNull());
    EXPECT_EQ(s.devStatus, c.devStatus);
    // An empty optional is unequal to one holding false, so a button left alone is told from one
    // switched off.
    EXPECT_EQ(s.load, c.load);
    EXPECT_EQ(s.start, c.start);
    EXPECT_EQ(s.stop, c.stop);
    EXPECT_EQ(s.address, c.address);
}

// The last four values of a row are load, start, stop and address, in that order.
INSTANTIATE_TEST_SUITE_P(
    Terminal, Strips,
    ::testing::Values(StripCase{"Modified", [] { return rt_strip::modifiedChanged(true, true, false); }, kChanged,
                                QString(), true, std::nullopt, std::nullopt, std::nullopt},
                      StripCase{"ModifiedWhileLoaded", [] { return rt_strip::modifiedChanged(true, true, true); },
                                kChanged, QString(), true, std::nullopt, std::nullopt, std::nullopt},
                      StripCase{"Saved", [] { return rt_strip::modifiedChanged(false, false, false); }, kSaved,
                                QString(), std::nullopt, std::nullopt, std::nullopt, std::nullopt},
                      // A loaded terminal keeps saying so.
                      StripCase{"ClearedWhileLoaded", [] { return rt_strip::modifiedChanged(false, false, true); },
                                QString(), QString(), std::nullopt, std::nullopt, std::nullopt, std::nullopt},
                      StripCase{"ClearedButStillModified", [] { return rt_strip::modifiedChanged(false, true, false); },
                                QString(), QString(), std::nullopt, std::nullopt, std::nullopt, std::nullopt},
                      StripCase{"Loaded", [] { return rt_strip::loadedChanged(true, false); }, kLoaded, QString(),
                                false, true, std::nullopt, std::nullopt},
                      StripCase{"LoadedWhileRunning", [] { return rt_strip::loadedChanged(true, true); }, kLoaded,
                                QString(), false, std::nullopt, std::nullopt, std::nullopt},
                      StripCase{"Unloaded", [] { return rt_strip::loadedChanged(false, false); }, kChanged, QString(),
                                true, true, std::nullopt, std::nullopt},
                      StripCase{"Started", [] { return rt_strip::runningChanged(true); }, QString(),
                                QStringLiteral("<font color='green'>УСТРОЙСТВО РАБОТАЕТ</font>"), std::nullopt, false,
                                true, false},
                      StripCase{"Stopped", [] { return rt_strip::runningChanged(false); }, QString(),
                                QStringLiteral("УСТРОЙСТВО ОСТАНОВЛЕНО"), std::nullopt, true, false, true}));

} // namespace

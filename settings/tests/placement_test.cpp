/*
 * Table-driven tests of startPlacement and startMaximized. Each case passes its name into the
 * failure message.
 */
#include "settings/placement.h"
#include "settings/settings_store.h"

#include <gtest/gtest.h>

namespace molvik {
namespace {

TEST(StartPlacement, FollowsFirstStartSavedValuesAndArguments)
{
    const QRect defaults(0, 0, 1024, 736);
    const QRect saved(40, 30, 900, 600);
    // Argument 0 is skipped, and 20, 10, 800, 500 are top, left, width and height, giving
    // QRect(10, 20, 800, 500).
    const QStringList arguments = {"0000000001", "20", "10", "800", "500", "0000000002"};
    struct Case {
        const char* name;
        bool firstTime;
        std::optional<QRect> saved;
        QStringList arguments;
        QRect workArea;
        QRect expected;
    };
    // Only a width above 1024 or a height above 768 switches to the defaults, so exactly 1024 x
    // 768 fills the screen. When arguments are present the work area is not consulted, hence
    // QRect(). With too few arguments, QStringList::value gives an empty string, which fails
    // toInt.
    const Case cases[] = {
        {"first start on a small screen fills it", true, saved, {}, QRect(0, 0, 800, 570), QRect(0, 0, 800, 570)},
        {"first start on exactly 1024 x 768 fills it", true, {}, {}, QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768)},
        {"first start on a wide screen", true, saved, {}, QRect(0, 0, 1920, 1040), defaults},
        {"first start on a tall screen", true, {}, {}, QRect(0, 0, 1024, 1000), defaults},
        {"first start ignores arguments", true, {}, arguments, QRect(0, 0, 1920, 1040), defaults},
        {"saved placement", false, saved, {}, QRect(0, 0, 1920, 1040), saved},
        {"nothing saved", false, {}, {}, QRect(0, 0, 1920, 1040), defaults},
        {"arguments are top, left, width, height", false, saved, arguments, QRect(), QRect(10, 20, 800, 500)},
        {"arguments that are not numbers", false, saved, {"1", "x", "10", "800", "500", "2"}, QRect(), defaults},
        {"too few arguments", false, saved, {"1", "20", "10"}, QRect(), defaults},
    };
    for (const Case& c : cases) {
        MainPlacement stored;
        // Only geometry matters to startPlacement; maximized stays false.
        stored.geometry = c.saved;
        EXPECT_EQ(startPlacement(c.firstTime, stored, c.arguments, c.workArea), c.expected) << c.name;
    }
}

TEST(StartPlacement, OpensMaximisedOnlyWhenClosedSoOnALaterPlainStart)
{
    // Any non-empty argument list means single-estimate mode for startMaximized; its contents are
    // not read.
    const QStringList arguments = {"0000000001", "20", "10", "800", "500", "0000000002"};
    struct Case {
        const char* name;
        bool firstTime;
        bool closedMaximized;
        QStringList arguments;
        bool expected;
    };
    const Case cases[] = {
        {"closed maximised", false, true, {}, true},
        {"closed normal", false, false, {}, false},
        {"first start", true, true, {}, false},
        {"single-estimate mode", false, true, arguments, false},
    };
    for (const Case& c : cases) {
        MainPlacement stored;
        stored.maximized = c.closedMaximized;
        EXPECT_EQ(startMaximized(c.firstTime, stored, c.arguments), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace molvik

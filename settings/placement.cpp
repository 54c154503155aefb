/*
 * Chooses the main window's opening geometry with a fixed precedence: a first start first, then
 * command-line arguments, then the saved placement. startMaximized follows the same precedence.
 */
#include "settings/placement.h"

#include "settings/settings_store.h"

namespace molvik {
namespace {

const QRect kDefaultPlacement(0, 0, 1024, 736);

// Arguments 1 to 4 are read, skipping argument 0. A single missing or non-numeric value gives the
// whole default. Top comes first but QRect takes left first, so "20", "10", "800", "500" gives
// QRect(10, 20, 800, 500).
QRect fromArguments(const QStringList& arguments)
{
    int values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = arguments.value(i + 1).toInt(&ok);
        if (!ok)
            return kDefaultPlacement;
    }
    const auto [top, left, width, height] = values;
    return QRect(left, top, width, height);
}

}  // namespace

QRect startPlacement(bool firstTime, const MainPlacement& saved, const QStringList& arguments,
                     const QRect& workArea)
{
    if (firstTime) {
        // A small screen is filled; a larger one gets the default size.
        if (workArea.width() > 1024 || workArea.height() > 768)
            return kDefaultPlacement;
        return workArea;
    }
    if (!arguments.isEmpty())
        return fromArguments(arguments);
    return saved.geometry.value_or(kDefaultPlacement);
}

bool startMaximized(bool firstTime, const MainPlacement& saved, const QStringList& arguments)
{
    return !firstTime && arguments.isEmpty() && saved.maximized;
}

}  // namespace molvik

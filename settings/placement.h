#pragma once

#include <QRect>
#include <QStringList>

namespace molvik {

struct MainPlacement;

// Where the main window opens. `firstTime` is the "FirstTime" setting as read
// at start; `arguments` the command line without the program (single-estimate
// mode passes top, left, width and height as arguments 2 to 5); `workArea`
// the desktop's work area. Anything missing or not a number gives the default
// 0, 0, 1024 x 736.
QRect startPlacement(bool firstTime, const MainPlacement& saved, const QStringList& arguments,
                     const QRect& workArea);

// Whether the window opens maximised: when it was closed maximised ("State"
// "wsMaximized"), except on the first start and in single-estimate mode,
// which take their placement from elsewhere.
bool startMaximized(bool firstTime, const MainPlacement& saved, const QStringList& arguments);

}  // namespace molvik

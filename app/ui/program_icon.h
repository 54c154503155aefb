#pragma once

#include <QIcon>

namespace molvik {

// The program's icon (icon/tarvek.svg) in every size the build drew.
QIcon programIcon();

}  // namespace molvik

#pragma once

#include <QString>

namespace molvik {

// `name` with every character no file name may hold (control characters and
// / \ : * ? " < > |) replaced by "_": a construction name such as "A棟/B棟"
// offered as a file name stays one name.
QString safeFileName(const QString& name);

}  // namespace molvik

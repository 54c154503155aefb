/*
 * Copies the name and replaces each control character or character in the forbidden set with an
 * underscore.
 */
#include "common/file_name.h"

namespace molvik {

QString safeFileName(const QString& name)
{
    QString safe = name;
    for (QChar& c : safe) {
        if (c.unicode() < 0x20 || QStringView(u"/\\:*?\"<>|").contains(c))
            c = u'_';
    }
    return safe;
}

}  // namespace molvik

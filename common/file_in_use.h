#pragma once

#include "common/error.h"

#include <QString>

namespace molvik {

// True when the file exists and another program has it open for work:
// LibreOffice's lock file ".~lock.NAME#" lies beside it, another process
// holds a lock on it (fcntl or flock), or it cannot be moved aside within
// its folder and back (what a Windows share mounted here answers for a file
// that someone has open). The workbook writers call it before overwriting.
bool XLS_OPENED_CHK(const QString& path);

// The refusal of a writer whose output file is in use: the path followed by
// "は使用されているので作成できません。", with the code kFileInUse, so that
// a command can show it as the warning it is.
constexpr long kFileInUse = 32;  // ERROR_SHARING_VIOLATION, as the message means
Error fileInUseError(const QString& path);

}  // namespace molvik

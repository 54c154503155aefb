#pragma once

#include <QDate>
#include <QString>

namespace molvik {

// The name offered for a backup on request: "MOLVIK_<version>_<yyyymmdd>.GBK".
QString suggestedBackupName(const QString& version, const QDate& day);

// The automatic backups rotate through auto1.gbk .. auto<countMax>.gbk:
// the file after `count` (the last one written), or the first again once
// `count` has reached `countMax`.
int nextAutoBackupNumber(int count, int countMax);
QString autoBackupFileName(int number);

}  // namespace molvik

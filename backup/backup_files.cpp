/*
 * Builds backup file names and picks the next slot of the automatic rotation: 3 of 3 gives 1, 1 of
 * 50 gives 2, and 7 of 1 also gives 1.
 */
#include "backup/backup_files.h"

namespace molvik {

QString suggestedBackupName(const QString& version, const QDate& day)
{
    return QStringLiteral("MOLVIK_%1_%2.GBK").arg(version, day.toString(QStringLiteral("yyyyMMdd")));
}

int nextAutoBackupNumber(int count, int countMax)
{
    return count < countMax ? count + 1 : 1;
}

QString autoBackupFileName(int number)
{
    return QStringLiteral("auto%1.gbk").arg(number);
}

}  // namespace molvik

#pragma once

class QCoreApplication;
class QTranslator;

namespace molvik {

// Qt's own texts (standard buttons such as はい/いいえ/キャンセル, file
// dialogs, the calendar) in Japanese, and Japanese conventions (the week
// starts on Sunday), whatever language the environment names. Returns the
// installed translator, owned by `app`; null when Qt's Japanese
// translation is not installed, and Qt's own texts then stay English.
QTranslator* useJapaneseQt(QCoreApplication& app);

}  // namespace molvik

#pragma once

#include <QString>

// Full-width and half-width forms of the same characters, as Japanese
// Windows maps them for the system locale: Latin letters, digits, ASCII
// symbols (not the backslash, which is the yen sign in Shift-JIS), the
// space, katakana with their punctuation, and voiced or semi-voiced kana,
// which are one full-width character but two half-width ones (ガ ⇔ ｶﾞ).
// Everything else, hiragana and kanji included, stays as it is. Searches
// use both directions to match a text whatever width it was typed in.
namespace molvik {

QString ZENKAKU_TO_HANKAKU(const QString& text);
QString HANKAKU_TO_ZENKAKU(const QString& text);

}  // namespace molvik

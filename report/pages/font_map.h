#pragma once

#include <QString>

namespace molvik::pages {

// The installed face that stands in for a font a template names: the ＭＳ
// Gothic faces print with IPAexGothic, the ＭＳ Mincho faces with
// IPAexMincho, メイリオ and the Yu faces with Noto CJK JP (the same table
// LibreOffice gets as fontconfig aliases). Other names pass unchanged.
QString fontFamily(const QString& templateFont);

}  // namespace molvik::pages

#pragma once

#include <QString>

#include <functional>

// The names Excel accepts for sheets.
namespace molvik::xlsx {

// Throws Error with the reason when Excel would refuse the name; `taken`
// says whether another sheet already has it.
void checkSheetName(const QString& name, const std::function<bool(const QString&)>& taken);

// The name Excel gives a copy: "内訳 (2)", "内訳 (3)", ... within 31 characters.
QString copyName(const QString& source, const std::function<bool(const QString&)>& taken);

}  // namespace molvik::xlsx

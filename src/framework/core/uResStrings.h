#pragma once
// Every user-visible text is looked up by its key ("uterminal.sterdiscon") with its German text as
// the built-in default. A translator installed on the application (the language catalogues) maps
// keys to the texts of another language; without one, or for a key it lacks, the German text
// stands.

#include <QString>

QString ResStr(const char *key, const char *german);

// Context under which translators are asked for resource keys.
inline constexpr const char *ResStrContext = "norvak";

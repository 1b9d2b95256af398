#pragma once

#include <string>

// UTF-8 text folded for a match that ignores letter case and, in the Latin letters, accents:
// "Été" and "ETE" fold alike. ASCII letters fold to lower case; the accented letters of
// Latin-1 and Latin Extended-A to their base letters ("ß" to "ss", "Æ" to "ae"); Greek and
// Cyrillic capitals to their small letters. Every other byte stays as it is, broken
// sequences included.
//
//     TextFold::forMatch("Two Voices").find(TextFold::forMatch("voices"))  // found
//     TextFold::forMatch("Déjà Vu") == TextFold::forMatch("deja vu")        // true
namespace TextFold
{
std::string forMatch(const std::string& inText);
}

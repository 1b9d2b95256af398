#pragma once

#include <cstddef>
#include <string>

// Cuts UTF-8 text to a number of characters, never inside a character's bytes.
//
//     TextCut::firstCharacters("été", 2)   // "ét"
namespace TextCut
{
std::string firstCharacters(const std::string& inText, std::size_t inMaxCharacters);
}

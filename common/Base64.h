#pragma once

#include <optional>
#include <string>

// Base64 as RFC 4648 defines it (section 4: "+" and "/", "=" padding, no line breaks).
//
//     Base64::Encode(":secret")     // "OnNlY3JldA=="
//     Base64::Decode("OnNlY3JldA==") // ":secret"; std::nullopt for text that is not Base64
class Base64
{
public:
	static std::string Encode(const std::string& inBytes);
	// Takes padded text only, without white space.
	static std::optional<std::string> Decode(const std::string& inText);
};

#include "common/Base64.h"

#include <array>
#include <cstdint>

namespace
{
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int kNotInAlphabet = -1;

// The value of each character, kNotInAlphabet for those outside the alphabet.
std::array<int, 256> makeValues()
{
	std::array<int, 256> values{};
	values.fill(kNotInAlphabet);
	for (int i = 0; i < 64; ++i)
		values[static_cast<unsigned char>(kAlphabet[i])] = i;
	return values;
}
}

std::string Base64::Encode(const std::string& inBytes)
{
	std::string text;
	text.reserve((inBytes.size() + 2) / 3 * 4);
	std::size_t i = 0;
	const auto byte = [&](std::size_t index) -> std::uint32_t { return static_cast<unsigned char>(inBytes[index]); };
	for (; i + 3 <= inBytes.size(); i += 3)
	{
		const std::uint32_t group = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
		for (int shift = 18; shift >= 0; shift -= 6)
			text += kAlphabet[(group >> shift) & 0x3F];
	}
	const std::size_t rest = inBytes.size() - i;
	if (rest == 0)
		return text;
	const std::uint32_t group = byte(i) << 16 | (rest == 2 ? byte(i + 1) << 8 : 0);
	text += kAlphabet[(group >> 18) & 0x3F];
	text += kAlphabet[(group >> 12) & 0x3F];
	text += rest == 2 ? kAlphabet[(group >> 6) & 0x3F] : '=';
	text += '=';
	return text;
}

std::optional<std::string> Base64::Decode(const std::string& inText)
{
	static const std::array<int, 256> values = makeValues();
	if (inText.size() % 4 != 0)
		return std::nullopt;
	std::string bytes;
	bytes.reserve(inText.size() / 4 * 3);
	for (std::size_t at = 0; at < inText.size(); at += 4)
	{
		const bool last = at + 4 == inText.size();
		// Padding: the last group's last character, or its last two.
		const int padding = !last ? 0 : inText[at + 3] != '=' ? 0 : inText[at + 2] != '=' ? 1 : 2;
		std::uint32_t group = 0;
		for (int k = 0; k < 4; ++k)
		{
			const int value = k < 4 - padding ? values[static_cast<unsigned char>(inText[at + k])] : 0;
			if (value == kNotInAlphabet)
				return std::nullopt;
			group = group << 6 | static_cast<std::uint32_t>(value);
		}
		bytes += static_cast<char>(group >> 16);
		if (padding < 2)
			bytes += static_cast<char>((group >> 8) & 0xFF);
		if (padding < 1)
			bytes += static_cast<char>(group & 0xFF);
	}
	return bytes;
}

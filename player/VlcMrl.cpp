#include "player/VlcMrl.h"

#include <algorithm>
#include <cstddef>

#include "player/HexDigit.h"

namespace
{
const char kHexDigits[] = "0123456789ABCDEF";

bool isAsciiLetter(char inByte)
{
	return (inByte >= 'A' && inByte <= 'Z') || (inByte >= 'a' && inByte <= 'z');
}

bool isAsciiDigit(char inByte)
{
	return inByte >= '0' && inByte <= '9';
}

bool isUnreserved(char inByte)
{
	return isAsciiLetter(inByte) || isAsciiDigit(inByte) || inByte == '-' || inByte == '.' || inByte == '_' ||
	       inByte == '~';
}

// The characters of a path that a file:// URL carries as they are.
bool isPlainInPath(char inByte)
{
	return isUnreserved(inByte) || inByte == '/';
}

// What a URL given whole must not hold unencoded: a space, a control byte, a byte beyond ASCII.
bool isPlainInUrl(char inByte)
{
	const auto byte = static_cast<unsigned char>(inByte);
	return byte > 0x20 && byte < 0x7F;
}

template <typename Keeps>
std::string percentEncoded(const std::string& inText, Keeps inKeeps)
{
	std::string encoded;
	encoded.reserve(inText.size());
	for (const char byte : inText)
	{
		if (inKeeps(byte))
		{
			encoded += byte;
			continue;
		}
		const auto value = static_cast<unsigned char>(byte);
		encoded += '%';
		encoded += kHexDigits[value >> 4];
		encoded += kHexDigits[value & 0x0F];
	}
	return encoded;
}

std::string withoutSurroundingSpace(const std::string& inText)
{
	const auto isSpace = [](char inByte) { return inByte == ' ' || (inByte >= '\t' && inByte <= '\r'); };
	const auto first = std::find_if_not(inText.begin(), inText.end(), isSpace);
	const auto last = std::find_if_not(inText.rbegin(), inText.rend(), isSpace).base();
	return first < last ? std::string(first, last) : std::string();
}

// "C:\..." or "C:/...".
bool isWindowsDrivePath(const std::string& inText)
{
	return inText.size() >= 3 && isAsciiLetter(inText[0]) && inText[1] == ':' && (inText[2] == '\\' || inText[2] == '/');
}

// "\\server\share\...".
bool isWindowsSharePath(const std::string& inText)
{
	return inText.size() > 2 && inText[0] == '\\' && inText[1] == '\\';
}

// A scheme of two or more characters (one letter is a drive), then ":".
bool hasScheme(const std::string& inText)
{
	const std::size_t colon = inText.find(':');
	if (colon == std::string::npos || colon < 2 || !isAsciiLetter(inText[0]))
		return false;
	return std::all_of(inText.begin() + 1, inText.begin() + static_cast<std::ptrdiff_t>(colon), [](char inByte) {
		return isAsciiLetter(inByte) || isAsciiDigit(inByte) || inByte == '+' || inByte == '-' || inByte == '.';
	});
}

// Each "%XX" as its byte; a "%" without two hex digits after it stays as it is.
std::string percentDecoded(const std::string& inText)
{
	std::string decoded;
	decoded.reserve(inText.size());
	for (std::size_t at = 0; at < inText.size(); ++at)
	{
		const int high = inText[at] == '%' && at + 2 < inText.size() ? HexDigit::value(inText[at + 1]) : -1;
		const int low = high >= 0 ? HexDigit::value(inText[at + 2]) : -1;
		if (low < 0)
		{
			decoded += inText[at];
			continue;
		}
		decoded += static_cast<char>(high * 16 + low);
		at += 2;
	}
	return decoded;
}

std::string withForwardSlashes(std::string inPath)
{
	std::replace(inPath.begin(), inPath.end(), '\\', '/');
	return inPath;
}
}

std::string VlcMrl::fromMedia(const std::string& inMedia)
{
	const std::string media = withoutSurroundingSpace(inMedia);
	if (isWindowsDrivePath(media))
		return "file:///" + media.substr(0, 2) + percentEncoded(withForwardSlashes(media.substr(2)), isPlainInPath);
	if (isWindowsSharePath(media))
		return "file:" + percentEncoded(withForwardSlashes(media), isPlainInPath);
	if (!media.empty() && media[0] == '/')
		return "file://" + percentEncoded(media, isPlainInPath);
	if (hasScheme(media))
		return percentEncoded(media, isPlainInUrl);
	return media;
}

std::string VlcMrl::localPath(const std::string& inMedia)
{
	const std::string media = withoutSurroundingSpace(inMedia);
	if (isWindowsDrivePath(media) || isWindowsSharePath(media) || (!media.empty() && media[0] == '/'))
		return media;
	const std::string scheme = "file://";
	if (media.compare(0, scheme.size(), scheme) != 0)
		return {};
	// "file:///x" names /x on the local host; "file:///C:/x" a drive path; "file://server/x" a share.
	std::string path = percentDecoded(media.substr(scheme.size()));
	if (path.empty())
		return {};
	if (path[0] != '/')
		return "//" + path;
	if (isWindowsDrivePath(path.substr(1)))
		return path.substr(1);
	return path;
}

std::string VlcMrl::queryValue(const std::string& inText)
{
	return percentEncoded(inText, isUnreserved);
}

bool VlcMrl::sameMedia(const std::string& inLeft, const std::string& inRight)
{
	return !inLeft.empty() && percentDecoded(inLeft) == percentDecoded(inRight);
}

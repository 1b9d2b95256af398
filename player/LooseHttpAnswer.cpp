#include "player/LooseHttpAnswer.h"

#include <cctype>

namespace
{
bool isDigits(const std::string& inText)
{
	if (inText.empty() || inText.size() > 18)
		return false;
	for (const char c : inText)
		if (!std::isdigit(static_cast<unsigned char>(c)))
			return false;
	return true;
}

std::string trimmed(const std::string& inText)
{
	const std::size_t first = inText.find_first_not_of(" \t");
	if (first == std::string::npos)
		return {};
	return inText.substr(first, inText.find_last_not_of(" \t") - first + 1);
}

bool equalsIgnoringCase(const std::string& inText, const char* inWanted)
{
	std::size_t i = 0;
	for (; i < inText.size() && inWanted[i] != '\0'; ++i)
		if (std::tolower(static_cast<unsigned char>(inText[i])) != std::tolower(static_cast<unsigned char>(inWanted[i])))
			return false;
	return i == inText.size() && inWanted[i] == '\0';
}

// "HTTP/1.x NNN" and an optional reason phrase.
bool readStatusLine(const std::string& inLine, unsigned& outStatus)
{
	if (inLine.size() < 12 || inLine.compare(0, 7, "HTTP/1.") != 0 || !std::isdigit(static_cast<unsigned char>(inLine[7])) ||
	    inLine[8] != ' ' || !isDigits(inLine.substr(9, 3)) || (inLine.size() > 12 && inLine[12] != ' '))
		return false;
	outStatus = static_cast<unsigned>(std::stoul(inLine.substr(9, 3)));
	return true;
}
}

LooseHttpAnswer::Progress LooseHttpAnswer::parse(const std::string& inBytes, bool inEnded, std::uint64_t inBodyLimit,
                                                 unsigned& outStatus, std::string& outBody, std::string& outFailure)
{
	bool haveLength = false;
	std::uint64_t length = 0;
	bool statusRead = false;
	std::size_t at = 0;
	for (;;)
	{
		const std::size_t end = inBytes.find('\n', at);
		if (end == std::string::npos || end >= kHeaderLimit)
		{
			if (inBytes.size() >= kHeaderLimit)
			{
				outFailure = "header limit exceeded";
				return Progress::Failed;
			}
			return Progress::Incomplete;
		}
		std::string line = inBytes.substr(at, end - at);
		if (!line.empty() && line.back() == '\r')
			line.pop_back();
		at = end + 1;
		if (!statusRead)
		{
			if (!readStatusLine(line, outStatus))
			{
				outFailure = "the answer is not HTTP";
				return Progress::Failed;
			}
			statusRead = true;
			continue;
		}
		if (line.empty())
			break;
		const std::size_t colon = line.find(':');
		if (colon == std::string::npos || colon == 0)
		{
			outFailure = "bad header line in the answer";
			return Progress::Failed;
		}
		if (!equalsIgnoringCase(line.substr(0, colon), "Content-Length"))
			continue;
		const std::string value = trimmed(line.substr(colon + 1));
		if (haveLength || !isDigits(value))
		{
			outFailure = "bad Content-Length in the answer";
			return Progress::Failed;
		}
		haveLength = true;
		length = std::stoull(value);
	}

	const std::size_t received = inBytes.size() - at;
	if (haveLength ? length > inBodyLimit : received > inBodyLimit)
	{
		outFailure = "body limit exceeded";
		return Progress::Failed;
	}
	if (haveLength ? received < length : !inEnded)
		return Progress::Incomplete;
	outBody = inBytes.substr(at, haveLength ? static_cast<std::size_t>(length) : received);
	return Progress::Complete;
}

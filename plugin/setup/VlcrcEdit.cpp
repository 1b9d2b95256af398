/*
 * Edits the text of a VLC settings file so that the web interface is on, changing only the lines
 * of four options. apply() checks the values, splits the text into lines, checks the version, then
 * finds or appends a line for each option and puts the text together again. Lines are kept as
 * offsets into the original text along with their own endings, so that untouched lines come out
 * byte for byte. The text is refused as a whole when a line does not look like VLC's.
 */
#include "plugin/setup/VlcrcEdit.h"

#include <cstddef>
#include <map>
#include <vector>

namespace
{
const std::string kByteOrderMark = "\xEF\xBB\xBF";
// VLC's header: "###  vlc 3.0.24" on the file's second line.
const std::string kHeaderMark = "###  vlc ";
const std::size_t kHeaderLines = 8;

struct Line
{
	std::size_t begin = 0;  // the first byte of its text
	std::size_t end = 0;    // one past its text, where its ending begins
	std::string ending;     // "\n", "\r\n", or nothing for a last line without one
};

// The value an option gets from the settings and what its line held in effect before.
struct Option
{
	const char* name;
	// Plain function pointers, so the lambdas in the table below must not capture anything.
	std::string (*value)(const VlcrcEdit::Settings& inSettings, const std::string& inBefore);
};

// Options that the file lacks are appended in this order. Only extraintf uses the value before,
// because it is a list that may name other modules to keep.
const Option kOptions[] = {
	{"extraintf", [](const VlcrcEdit::Settings&, const std::string& inBefore) { return VlcrcEdit::withHttp(inBefore); }},
	{"http-password", [](const VlcrcEdit::Settings& inSettings, const std::string&) { return inSettings.password; }},
	{"http-port", [](const VlcrcEdit::Settings& inSettings, const std::string&) { return inSettings.port; }},
	{"http-host",
	 [](const VlcrcEdit::Settings& inSettings, const std::string&) {
		 return std::string(inSettings.everyAddress ? "" : "127.0.0.1");
	 }},
};

bool isNameCharacter(char inCharacter)
{
	return (inCharacter >= 'a' && inCharacter <= 'z') || (inCharacter >= 'A' && inCharacter <= 'Z') ||
	       (inCharacter >= '0' && inCharacter <= '9') || inCharacter == '-' || inCharacter == '_';
}

// A line as VLC writes them: empty, a comment, a section or "name=value".
bool isVlcLine(const std::string& inText)
{
	if (inText.empty() || inText[0] == '#' || inText[0] == '[')
		return true;
	const std::size_t equals = inText.find('=');
	// Refuses both "=value", which has no name, and a line of plain words without an equals sign.
	if (equals == 0 || equals == std::string::npos)
		return false;
	for (std::size_t index = 0; index < equals; ++index)
		if (!isNameCharacter(inText[index]))
			return false;
	return true;
}

// The lines of the text after its byte order mark; false for bytes VLC does not write.
bool splitLines(const std::string& inText, std::size_t inStart, std::vector<Line>& outLines)
{
	std::size_t begin = inStart;
	// A text that ends in a newline yields no extra empty line, and an empty text yields no lines
	// at all.
	while (begin < inText.size())
	{
		Line line;
		line.begin = begin;
		const std::size_t newline = inText.find('\n', begin);
		line.end = newline == std::string::npos ? inText.size() : newline;
		if (newline != std::string::npos)
		{
			line.ending = "\n";
			// For "a=b\r\n" the text is "a=b" and the ending "\r\n", so files with Windows line
			// endings keep them.
			if (line.end > begin && inText[line.end - 1] == '\r')
			{
				--line.end;
				line.ending = "\r\n";
			}
		}
		const std::string text = inText.substr(line.begin, line.end - line.begin);
		// After the ending is split off, a carriage return left in the text is a stray one.
		if (text.find('\r') != std::string::npos || text.find('\0') != std::string::npos || !isVlcLine(text))
			return false;
		begin = line.end + line.ending.size();
		outLines.push_back(std::move(line));
	}
	return true;
}

// Whether the file has VLC's header, and the version it names ("3.0.24").
bool headerVersion(const std::string& inText, const std::vector<Line>& inLines, std::string& outVersion)
{
	for (std::size_t index = 0; index < inLines.size() && index < kHeaderLines; ++index)
	{
		const std::string text = inText.substr(inLines[index].begin, inLines[index].end - inLines[index].begin);
		if (text.compare(0, kHeaderMark.size(), kHeaderMark) == 0)
		{
			// Without a space after the version, find() gives npos and the count becomes huge;
			// substr() cuts it to the rest of the line.
			outVersion = text.substr(kHeaderMark.size(), text.find(' ', kHeaderMark.size()) - kHeaderMark.size());
			return true;
		}
		// The header can only stand among the leading comments, so the first other line ends the
		// search.
		if (text.empty() || text[0] != '#')
			break;
	}
	return false;
}

int majorOf(const std::string& inVersion)
{
	int major = 0;
	std::size_t index = 0;
	// Stops at the first character that is no digit, so "3.0.24" gives 3; the limit of four digits
	// keeps the number from overflowing. Without a leading digit the result is -1.
	for (; index < inVersion.size() && index < 4 && inVersion[index] >= '0' && inVersion[index] <= '9'; ++index)
		major = major * 10 + (inVersion[index] - '0');
	return index == 0 ? -1 : major;
}

bool isPort(const std::string& inPort)
{
	// At most five digits keep the sum below 100000, well within a long. The test for a leading
	// zero refuses "0" as well as "08080".
	if (inPort.empty() || inPort.size() > 5 || inPort[0] == '0')
		return false;
	long number = 0;
	for (char digit : inPort)
	{
		if (digit < '0' || digit > '9')
			return false;
		number = number * 10 + (digit - '0');
	}
	return number <= 65535;
}

bool fitsOneLine(const std::string& inValue)
{
	// The length is given because the zero byte would otherwise end the literal. A line break in a
	// password would start a new line in the file, and with it another option.
	return inValue.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}
}

std::string VlcrcEdit::withHttp(const std::string& inModules)
{
	std::size_t begin = 0;
	// Compares whole items between colons: "oldrc:http" comes back unchanged, while "ihttp" is
	// another module and becomes "ihttp:http". After the last item begin is one past the size,
	// which ends the loop.
	while (begin <= inModules.size())
	{
		std::size_t end = inModules.find(':', begin);
		if (end == std::string::npos)
			end = inModules.size();
		if (inModules.compare(begin, end - begin, "http") == 0)
			return inModules;
		begin = end + 1;
	}
	return inModules.empty() ? "http" : inModules + ":http";
}

VlcrcEdit::Result VlcrcEdit::apply(const std::string& inText, const Settings& inSettings)
{
	Result result;
	if (!isPort(inSettings.port) || !fitsOneLine(inSettings.password))
	{
		result.refusal = Refusal::BadValue;
		return result;
	}
	// The mark is skipped for parsing, since it would make the first line look foreign, and is put
	// back in front of the result.
	const std::size_t start = inText.compare(0, kByteOrderMark.size(), kByteOrderMark) == 0 ? kByteOrderMark.size() : 0;
	std::vector<Line> lines;
	if (!splitLines(inText, start, lines))
	{
		result.refusal = Refusal::NotVlcFile;
		return result;
	}
	std::string version;
	// A text without the header is accepted, which lets a new, empty file through; only a header
	// that names another major version is refused.
	if (headerVersion(inText, lines, version) && majorOf(version) != kMajorVersion)
	{
		result.refusal = Refusal::OtherVersion;
		result.version = version;
		return result;
	}

	// New lines follow the first line's ending, or "\n" when there is none to follow.
	const std::string ending = lines.empty() || lines.front().ending.empty() ? "\n" : lines.front().ending;
	std::map<std::size_t, std::string> replaced;  // line index: its new text
	std::string appended;
	for (const Option& option : kOptions)
	{
		const std::string active = std::string(option.name) + "=";
		const std::string commented = "#" + active;
		std::size_t found = lines.size();
		bool inEffect = false;
		// The last active line wins over earlier ones, and a commented line counts only while no
		// active one has been seen. With "#http-port=8080" followed by "http-port=9090", the
		// second line is the one replaced.
		for (std::size_t index = 0; index < lines.size(); ++index)
		{
			const std::size_t begin = lines[index].begin;
			if (inText.compare(begin, active.size(), active) == 0)
			{
				found = index;
				inEffect = true;
			}
			else if (!inEffect && inText.compare(begin, commented.size(), commented) == 0)
				found = index;
		}
		// A comment holds VLC's default, which is not in effect: the value starts from nothing.
		std::string before;
		if (inEffect)
			before = inText.substr(lines[found].begin + active.size(), lines[found].end - lines[found].begin - active.size());
		const std::string line = active + option.value(inSettings, before);
		// A commented line is replaced in place, so the option stays beside VLC's own description
		// of it. Options have different names, so no two of them claim the same line.
		if (found < lines.size())
			replaced[found] = line;
		else
			appended += line + ending;
	}

	result.text = inText.substr(0, start);
	for (std::size_t index = 0; index < lines.size(); ++index)
	{
		const Line& line = lines[index];
		const auto change = replaced.find(index);
		result.text += change != replaced.end() ? change->second : inText.substr(line.begin, line.end - line.begin);
		result.text += line.ending;
	}
	// A last line without an ending gets one first, or the first appended option would run on in
	// the same line: "a=1" must become "a=1\n" before "http-port=8080" follows.
	if (!appended.empty() && !lines.empty() && lines.back().ending.empty())
		result.text += ending;
	result.text += appended;
	return result;
}

#include "StaticFiles.h"

#include <climits>
#include <cstdlib>
#include <map>

#include <sys/stat.h>

namespace
{
int hexValue(char c)
{
	if (c >= '0' && c <= '9')
		return c - '0';
	if (c >= 'a' && c <= 'f')
		return c - 'a' + 10;
	if (c >= 'A' && c <= 'F')
		return c - 'A' + 10;
	return -1;
}

bool percentDecode(const std::string& text, std::string& decoded)
{
	decoded.clear();
	for (std::size_t i = 0; i < text.size(); ++i)
	{
		if (text[i] != '%')
		{
			decoded += text[i];
			continue;
		}
		if (i + 2 >= text.size())
			return false;
		const int high = hexValue(text[i + 1]);
		const int low = hexValue(text[i + 2]);
		if (high < 0 || low < 0)
			return false;
		decoded += static_cast<char>(high * 16 + low);
		i += 2;
	}
	return decoded.find('\0') == std::string::npos;
}

// True when every segment of the relative path is a plain name.
bool hasOnlyPlainSegments(const std::string& path)
{
	std::size_t start = 0;
	while (start <= path.size())
	{
		const std::size_t end = std::min(path.find('/', start), path.size());
		const std::string segment = path.substr(start, end - start);
		if (segment.empty() || segment == "." || segment == ".." || segment.find('\\') != std::string::npos)
			return false;
		start = end + 1;
	}
	return true;
}

std::string realPath(const std::string& path)
{
	char resolved[PATH_MAX];
	return ::realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

bool isRegularFile(const std::string& path)
{
	struct stat info;
	return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}
}

std::string findFileInFolder(const std::string& folder, const std::string& requestPath)
{
	std::string relative;
	if (!percentDecode(requestPath, relative))
		return std::string();
	while (!relative.empty() && relative.front() == '/')
		relative.erase(0, 1);
	if (relative.empty() || !hasOnlyPlainSegments(relative))
		return std::string();
	const std::string root = realPath(folder);
	if (root.empty())
		return std::string();
	for (const char* suffix : {"", "@2x.png", ".png", ".svg"})
	{
		const std::string candidate = realPath(root + "/" + relative + suffix);
		if (!candidate.empty() && candidate.compare(0, root.size() + 1, root + "/") == 0 && isRegularFile(candidate))
			return candidate;
	}
	return std::string();
}

std::string mediaTypeFor(const std::string& fileName)
{
	static const std::map<std::string, std::string> types = {
		{"html", "text/html; charset=utf-8"}, {"htm", "text/html; charset=utf-8"},
		{"js", "text/javascript; charset=utf-8"}, {"mjs", "text/javascript; charset=utf-8"},
		{"css", "text/css; charset=utf-8"}, {"json", "application/json"},
		{"png", "image/png"}, {"svg", "image/svg+xml"}, {"jpg", "image/jpeg"}, {"jpeg", "image/jpeg"},
		{"gif", "image/gif"}, {"ico", "image/x-icon"}, {"woff2", "font/woff2"}, {"txt", "text/plain; charset=utf-8"},
	};
	const std::size_t slash = fileName.rfind('/');
	const std::size_t dot = fileName.rfind('.');
	if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
		return "application/octet-stream";
	const auto type = types.find(fileName.substr(dot + 1));
	return type == types.end() ? "application/octet-stream" : type->second;
}

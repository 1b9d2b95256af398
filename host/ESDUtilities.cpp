#include "host/ESDUtilities.h"

#include <optional>
#include <unistd.h>

#include "host/ESDPlatform.h"

namespace
{
char GetFileSystemPathDelimiter()
{
	return '/';
}

bool IsDelimiter(char inCharacter)
{
	return inCharacter == GetFileSystemPathDelimiter() || inCharacter == '/';
}

// Trailing delimiters removed, never shortening the path below one character.
std::string WithoutTrailingDelimiters(std::string inPath)
{
	while (inPath.size() > 1 && IsDelimiter(inPath.back()))
		inPath.pop_back();
	return inPath;
}

// Path operations that the folder search walks with. They work on the text alone and
// never touch the file system. A missing result ends the walk.

bool IsRoot(const std::string& inPath)
{
	return inPath.size() == 1 && IsDelimiter(inPath[0]);
}

// The location with its last component removed; none above the root.
std::optional<std::string> ParentOf(const std::string& inPath)
{
	if (IsRoot(WithoutTrailingDelimiters(inPath)))
		return std::nullopt;
	std::string parent = ESDUtilities::GetFolderPath(inPath);
	if (parent.empty())
		return std::nullopt;
	return parent;
}

// The last component; "/" for the root itself.
std::optional<std::string> LastComponentOf(const std::string& inPath)
{
	const std::string path = WithoutTrailingDelimiters(inPath);
	if (path.empty())
		return std::nullopt;
	if (IsRoot(path))
		return path;
	const size_t delimiter = path.find_last_of(GetFileSystemPathDelimiter());
	return delimiter == std::string::npos ? path : path.substr(delimiter + 1);
}

// The text after the last dot of a component, without the dot; none without a dot.
std::optional<std::string> ExtensionOf(const std::string& inComponent)
{
	const size_t dot = inComponent.find_last_of('.');
	if (dot == std::string::npos)
		return std::nullopt;
	return inComponent.substr(dot + 1);
}
}

void ESDUtilities::DoSleep(int inMilliseconds)
{
	if (inMilliseconds > 0)
		usleep(static_cast<useconds_t>(inMilliseconds) * 1000u);
}

std::string ESDUtilities::AddPathComponent(const std::string& inPath, const std::string& inComponentToAdd)
{
	if (inPath.empty())
		return inComponentToAdd;

	const bool pathEndsWithDelimiter = IsDelimiter(inPath.back());
	const bool componentStartsWithDelimiter = !inComponentToAdd.empty() && IsDelimiter(inComponentToAdd.front());

	if (pathEndsWithDelimiter && componentStartsWithDelimiter)
		return inPath + inComponentToAdd.substr(1);
	if (pathEndsWithDelimiter || componentStartsWithDelimiter)
		return inPath + inComponentToAdd;
	return inPath + GetFileSystemPathDelimiter() + inComponentToAdd;
}

std::string ESDUtilities::GetFolderPath(const std::string& inPath)
{
	const std::string path = WithoutTrailingDelimiters(inPath);
	const size_t delimiter = path.find_last_of(GetFileSystemPathDelimiter());
	if (delimiter == std::string::npos)
		return {};
	const std::string parent = WithoutTrailingDelimiters(path.substr(0, delimiter));
	return parent.empty() ? std::string(1, GetFileSystemPathDelimiter()) : parent;
}

std::string ESDUtilities::FindPluginFolder(const std::string& inExecutablePath)
{
	for (std::optional<std::string> folder = ParentOf(inExecutablePath); folder; folder = ParentOf(*folder))
	{
		const std::optional<std::string> component = LastComponentOf(*folder);
		if (!component || *component == "/" || *component == "..")
			return {};
		const std::optional<std::string> folderExtension = ExtensionOf(*component);
		if (folderExtension && *folderExtension == "sdPlugin")
			return *folder;
	}
	return {};
}

std::string ESDUtilities::GetPluginPath()
{
	// Found once, then kept for the rest of the process. A search that finds nothing
	// leaves it empty, and the next call searches again.
	static std::string sPluginPath;
	if (!sPluginPath.empty())
		return sPluginPath;

	const std::string executable = ESDPlatform::GetExecutablePath();
	if (executable.empty())
		return sPluginPath;

	sPluginPath = FindPluginFolder(executable);
	return sPluginPath;
}

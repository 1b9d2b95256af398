// The plugin-folder search and the path helpers it walks with, on any text as the
// executable's path. The first NUL byte, if any, splits the input into a path and a
// component to add to it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "host/ESDUtilities.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
	const std::string input(reinterpret_cast<const char*>(inData), inSize);
	const std::size_t split = input.find('\0');
	const std::string path = input.substr(0, split);
	const std::string component = split == std::string::npos ? std::string() : input.substr(split + 1);

	const std::string folder = ESDUtilities::FindPluginFolder(path);
	// A folder found is a beginning of the path.
	if (!folder.empty() && path.compare(0, folder.size(), folder) != 0)
		__builtin_trap();
	ESDUtilities::GetFolderPath(path);
	ESDUtilities::AddPathComponent(path, component);
	return 0;
}

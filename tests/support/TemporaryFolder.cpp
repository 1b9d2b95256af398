#include "TemporaryFolder.h"

#include <random>

namespace
{
// Six characters from [0-9a-z], as mkdtemp would put in place of its XXXXXX.
std::string randomSuffix(std::mt19937& inGenerator)
{
	static const char kCharacters[] = "0123456789abcdefghijklmnopqrstuvwxyz";
	std::uniform_int_distribution<std::size_t> pick(0, sizeof kCharacters - 2);
	std::string suffix;
	for (int i = 0; i < 6; ++i)
		suffix += kCharacters[pick(inGenerator)];
	return suffix;
}
}

TemporaryFolder::TemporaryFolder(const std::string& inPrefix)
{
	namespace fs = std::filesystem;
	std::error_code error;
	const fs::path parent = fs::temp_directory_path(error);
	if (error)
		return;
	// Making a folder is atomic: a name that another process took fails, and the next
	// try takes another name. Only the owner may enter it, as with mkdtemp.
	std::mt19937 generator(std::random_device{}());
	for (int attempt = 0; attempt < 100; ++attempt)
	{
		const fs::path candidate = parent / (inPrefix + "-" + randomSuffix(generator));
		if (fs::create_directory(candidate, error))
		{
			fs::permissions(candidate, fs::perms::owner_all, error);
			mPath = candidate;
			return;
		}
		if (error && error != std::errc::file_exists)
			return;
	}
}

TemporaryFolder::~TemporaryFolder()
{
	if (mPath.empty())
		return;
	std::error_code ignored;  // a folder that cannot be removed is left to the system
	std::filesystem::remove_all(mPath, ignored);
}

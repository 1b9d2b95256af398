#include "TemporaryFolder.h"

#include <cstdlib>

TemporaryFolder::TemporaryFolder(const std::string& inPrefix)
{
	std::error_code error;
	const std::filesystem::path parent = std::filesystem::temp_directory_path(error);
	if (error)
		return;
	std::string pattern = (parent / (inPrefix + "-XXXXXX")).string();
	if (mkdtemp(pattern.data()) != nullptr)
		mPath = pattern;
}

TemporaryFolder::~TemporaryFolder()
{
	if (mPath.empty())
		return;
	std::error_code ignored;  // a folder that cannot be removed is left to the system
	std::filesystem::remove_all(mPath, ignored);
}

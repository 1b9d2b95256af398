#pragma once

#include <filesystem>
#include <string>

// A fresh, empty folder in the system's temporary folder, removed with everything in it
// when the object goes.
//
//     TemporaryFolder folder("vsd-localizer");
//     ASSERT_TRUE(folder.made());
//     std::ofstream(folder.path() / "en.json") << "{}";
class TemporaryFolder
{
public:
	// The folder's name is the prefix followed by a dash and six random characters.
	explicit TemporaryFolder(const std::string& inPrefix = "vsd");
	~TemporaryFolder();

	TemporaryFolder(const TemporaryFolder&) = delete;
	TemporaryFolder& operator=(const TemporaryFolder&) = delete;

	// False when the folder could not be made; path() is then empty.
	bool made() const { return !mPath.empty(); }
	const std::filesystem::path& path() const { return mPath; }

private:
	std::filesystem::path mPath;
};

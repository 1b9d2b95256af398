#pragma once

// A fresh folder under /tmp for one test, removed with everything in it at the end:
//   TemporaryFolder folder("settings");
//   std::ofstream(folder.path() + "/file") << "x";

#include <filesystem>
#include <string>
#include <system_error>

#include <gtest/gtest.h>
#include <stdlib.h>

class TemporaryFolder
{
public:
	explicit TemporaryFolder(const std::string& name)
	{
		std::string pattern = "/tmp/deck-simulator-" + name + "-XXXXXX";
		EXPECT_NE(::mkdtemp(pattern.data()), nullptr) << pattern;
		mPath = pattern;
	}
	~TemporaryFolder()
	{
		std::error_code ignored;  // a folder that is gone already is fine
		std::filesystem::remove_all(mPath, ignored);
	}
	TemporaryFolder(const TemporaryFolder&) = delete;
	TemporaryFolder& operator=(const TemporaryFolder&) = delete;

	const std::string& path() const { return mPath; }

private:
	std::string mPath;
};

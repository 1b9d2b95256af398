#pragma once

#include <string>

// Path helpers and the search for the plugin folder (the "*.sdPlugin" folder holding the executable).
class ESDUtilities
{
public:
	static void DoSleep(int inMilliseconds);
	static std::string AddPathComponent(const std::string& inPath, const std::string& inComponentToAdd);
	static std::string GetFolderPath(const std::string& inPath);
	static std::string GetPluginPath();

	// The search behind GetPluginPath on a plain path: the nearest folder with the
	// extension "sdPlugin" that holds the executable at `inExecutablePath`, or empty text.
	static std::string FindPluginFolder(const std::string& inExecutablePath);
};

#include "plugin/OfflineImages.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <websocketpp/base64/base64.hpp>

#include "host/ESDUtilities.h"

namespace
{
struct OfflineImage
{
	const char* action;
	const char* file;
};

// The 144-pixel images: the host scales them down for keys that are smaller.
const OfflineImage kOfflineImages[] = {
	{"com.brisko.vlc.play", "play@2x.png"},
	{"com.brisko.vlc.pause", "pause@2x.png"},
	{"com.brisko.vlc.playpause", "playpause@2x.png"},
	{"com.brisko.vlc.next", "next@2x.png"},
	{"com.brisko.vlc.prev", "prev@2x.png"},
	{"com.brisko.vlc.volumeup", "volumeup@2x.png"},
	{"com.brisko.vlc.volumedown", "volumedown@2x.png"},
	{"com.brisko.vlc.title", "title@2x.png"},
	{"com.brisko.vlc.stop", "stop@2x.png"},
	{"com.brisko.vlc.mute", "mute@2x.png"},
	{"com.brisko.vlc.seekback", "seekback@2x.png"},
	{"com.brisko.vlc.seekforward", "seekforward@2x.png"},
	{"com.brisko.vlc.time", "time@2x.png"},
	{"com.brisko.vlc.loop", "loop@2x.png"},
	{"com.brisko.vlc.repeat", "repeat@2x.png"},
	{"com.brisko.vlc.shuffle", "shuffle@2x.png"},
	{"com.brisko.vlc.fullscreen", "fullscreen@2x.png"},
	{"com.brisko.vlc.speed", "speed@2x.png"},
	{"com.brisko.vlc.hotkey", "hotkey@2x.png"},
};

const char* const kPngSignature = "\x89PNG\r\n\x1a\n";

// The whole file at a UTF-8 path, or empty text when it cannot be read or is no PNG
// image. A directory opens like a file and fails only on reading, with an exception.
std::string readPng(const std::string& inPath)
{
	// The path is UTF-8 text; Windows would take a narrow file name in the ANSI code page.
	const std::filesystem::path path = std::filesystem::u8path(inPath);
	std::error_code error;
	if (!std::filesystem::is_regular_file(path, error))
		return {};
	std::ifstream file(path, std::ios::binary);
	if (!file)
		return {};
	std::string bytes;
	try
	{
		bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
	}
	catch (const std::exception&)
	{
		// A read error: the image is left out like a missing one.
		return {};
	}
	if (bytes.compare(0, 8, kPngSignature) != 0)
		return {};
	return bytes;
}
}

OfflineImages OfflineImages::load(const std::string& inPluginFolder)
{
	OfflineImages images;
	if (inPluginFolder.empty())
		return images;
	const std::string folder =
		ESDUtilities::AddPathComponent(ESDUtilities::AddPathComponent(inPluginFolder, "images"), "offline");
	for (const OfflineImage& entry : kOfflineImages)
	{
		const std::string bytes = readPng(ESDUtilities::AddPathComponent(folder, entry.file));
		if (!bytes.empty())
			images.mImages[entry.action] = "data:image/png;base64," + websocketpp::base64_encode(bytes);
	}
	return images;
}

std::string OfflineImages::forAction(const std::string& inAction) const
{
	const auto found = mImages.find(inAction);
	return found != mImages.end() ? found->second : std::string();
}

#include "plugin/deck/OfflineImages.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/Base64.h"
#include "host/ESDUtilities.h"
#include "plugin/controls/Controls.h"

namespace
{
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
	// The keys' 144-pixel images: the host scales them down for keys that are smaller. The
	// dials keep their own look: their strips show that VLC is away.
	for (const Control& control : Controls::all())
	{
		if (control.dial)
			continue;
		const std::string bytes =
		    readPng(ESDUtilities::AddPathComponent(folder, std::string(control.image) + "@2x.png"));
		if (!bytes.empty())
			images.mImages[control.action] = "data:image/png;base64," + Base64::Encode(bytes);
	}
	return images;
}

std::string OfflineImages::forAction(const std::string& inAction) const
{
	const auto found = mImages.find(inAction);
	return found != mImages.end() ? found->second : std::string();
}

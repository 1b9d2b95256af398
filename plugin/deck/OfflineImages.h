#pragma once

#include <map>
#include <string>

// The look of the keys while VLC cannot be reached: every action has a dimmed
// image of its own in the plugin folder, images/offline/<name>@2x.png. They are
// read once, at start, and handed to setImage as data URLs:
//
//     const OfflineImages offline = OfflineImages::load(ESDUtilities::GetPluginPath());
//     connection->SetImage(offline.forAction("com.brisko.vlc.next"), context, 0);
//     ...
//     connection->SetImage("", context, 0);  // back to the manifest's image
class OfflineImages
{
public:
	OfflineImages() = default;

	// Reads the offline image of every action from the plugin folder. An image that
	// cannot be read is left out; the others are still loaded.
	static OfflineImages load(const std::string& inPluginFolder);

	// "data:image/png;base64,..." for the action identifier, or empty text for an
	// action without an offline image (setImage with empty text restores the
	// manifest's image).
	std::string forAction(const std::string& inAction) const;

	// Action identifier to data URL, for every image that was read.
	const std::map<std::string, std::string>& all() const { return mImages; }

private:
	std::map<std::string, std::string> mImages;
};

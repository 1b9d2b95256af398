#pragma once

#include <string>

// What VLC is asked to open (a media resource locator), made from what a person typed: a
// file's path or a URL.
//
//     VlcMrl::fromMedia("/music/Été 85.flac")        // "file:///music/%C3%89t%C3%A9%2085.flac"
//     VlcMrl::fromMedia("C:\\Music\\a b.mp3")         // "file:///C:/Music/a%20b.mp3"
//     VlcMrl::fromMedia("http://radio.example/live")  // kept as it is
//     "...&input=" + VlcMrl::queryValue(mrl)          // never pasted into a query as it is
//     VlcMrl::sameMedia(mrl, playlistItem.uri)        // the item that the MRL opened
class VlcMrl
{
public:
	// An absolute path (POSIX, a Windows drive path or a Windows share) becomes a file:// URL
	// with each byte outside a path's plain characters percent-encoded; a URL (a scheme and
	// "://", or one VLC knows without slashes such as "cdda:") is kept, with only its spaces,
	// control bytes and non-ASCII bytes percent-encoded. Surrounding white space is dropped;
	// anything else is kept as it is. Empty for empty text.
	static std::string fromMedia(const std::string& inMedia);

	// The local file a path or a file:// URL names, as a path: VLC 3's "addsubtitle" takes a
	// path, which it makes into an MRL itself (it would take an MRL for a relative path). An
	// absolute path is kept as typed; a file:// URL gives its path percent-decoded
	// ("file:///C:/a%20b.srt" gives "C:/a b.srt"). Empty for anything else: a remote URL, a
	// relative path, empty text.
	//     VlcMrl::localPath("file:///films/%C3%89t%C3%A9.srt")  // "/films/Été.srt"
	static std::string localPath(const std::string& inMedia);

	// The text percent-encoded for a query's value: every byte but the letters, digits and
	// "-._~", so that nothing in it can end the value or add a parameter.
	static std::string queryValue(const std::string& inText);

	// Whether two MRLs name the same media once percent-decoded: VLC's playlist gives an
	// item's uri with some of the bytes decoded that it was opened with encoded.
	static bool sameMedia(const std::string& inLeft, const std::string& inRight);
};

#pragma once

#include <cstddef>
#include <string>
#include <vector>

// One entry of VLC's playlist that can be played (a leaf of "/requests/playlist.json").
struct VlcPlaylistItem
{
	int id = -1;            // what pl_play takes
	std::string name;       // cut as titles are
	std::string uri;        // the MRL it plays; empty when longer than kMaxUriBytes
	double duration = -1;   // seconds; -1 when unknown (a stream)
	bool current = false;   // the item that plays (or is paused)

	bool operator==(const VlcPlaylistItem& inOther) const;
	bool operator!=(const VlcPlaylistItem& inOther) const { return !(*this == inOther); }
};

// VLC's playlist, flat: the items of the playlist node (items of nodes inside it, such as a
// folder or a playlist file opened, in their place), in VLC's order; the media library left out.
//
//     VlcPlaylist playlist;
//     if (!VlcPlaylist::read(body, playlist))
//         ... not JSON, or nested too deep ...
//     const VlcPlaylistItem* second = playlist.atPosition(2);
//     const VlcPlaylistItem* radio = playlist.firstNamed("radio");
class VlcPlaylist
{
public:
	// The most items kept; the text read beyond them is only checked.
	static constexpr std::size_t kMaxItems = 20000;
	// A longer uri is kept as an empty one: no MRL a person opens is as long.
	static constexpr std::size_t kMaxUriBytes = 4096;

	// Reads the text of "/requests/playlist.json" as strictly as EPLJSONParser::Parse judges
	// it, without building the document. True with the items in outPlaylist; false, with
	// outPlaylist empty, for a text that EPLJSONParser::Parse refuses. A document of another
	// shape is an empty playlist.
	static bool read(const std::string& inText, VlcPlaylist& outPlaylist);

	const std::vector<VlcPlaylistItem>& items() const { return mItems; }
	std::size_t size() const { return mItems.size(); }
	bool empty() const { return mItems.empty(); }

	// The item at a position counted from 1, or nullptr.
	const VlcPlaylistItem* atPosition(long long inPosition) const;
	// The first item whose name holds inText, letter case and Latin accents aside
	// (TextFold), or nullptr; nullptr for empty text.
	const VlcPlaylistItem* firstNamed(const std::string& inText) const;
	// The item with that id, or nullptr.
	const VlcPlaylistItem* withId(int inId) const;
	// The first item that plays that MRL (VlcMrl::sameMedia), or nullptr.
	const VlcPlaylistItem* firstWithMrl(const std::string& inMrl) const;
	// The item marked current, or nullptr.
	const VlcPlaylistItem* current() const;
	// The position (from 1) of the item with that id; 0 for none.
	std::size_t positionOf(int inId) const;

	bool operator==(const VlcPlaylist& inOther) const { return mItems == inOther.mItems; }
	bool operator!=(const VlcPlaylist& inOther) const { return !(*this == inOther); }

private:
	friend class PlaylistTextReader;
	template <typename Wanted>
	const VlcPlaylistItem* firstWhere(Wanted inWanted) const;
	std::vector<VlcPlaylistItem> mItems;
};

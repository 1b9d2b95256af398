#include "player/VlcPlaylist.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

#include "common/EPLJSONParser.h"
#include "player/DecimalText.h"
#include "player/TextFold.h"
#include "player/VlcMrl.h"
#include "player/StrictJsonScanner.h"
#include "player/TextCut.h"
#include "player/VlcStatus.h"

using nlohmann::json;

namespace
{
// A playlist id: a text of digits, as VLC 3 writes it, or a number; -1 for anything else.
int playlistIdFrom(const json& inValue)
{
	if (inValue.is_number_integer())
		return inValue.get<long long>() >= 0 && inValue.get<long long>() <= 2147483647LL
		           ? static_cast<int>(inValue.get<long long>())
		           : -1;
	if (!inValue.is_string())
		return -1;
	return DecimalText::wholeNumber(inValue.get_ref<const std::string&>());
}

double durationFrom(const json& inValue)
{
	if (!inValue.is_number())
		return -1;
	const double seconds = inValue.get<double>();
	return std::isfinite(seconds) && seconds >= 0 ? seconds : -1;
}

std::string textFrom(const json& inValue)
{
	return inValue.is_string() ? inValue.get<std::string>() : std::string();
}

// What one node of the tree says of itself, besides its children.
struct PlaylistEntry
{
	VlcPlaylistItem item;
	bool leaf = false;
	// How many items there were before its children: children named twice count once, the
	// last, as in the whole document.
	std::optional<std::size_t> childrenFrom;
};
}

// Walks the text: the root's first child is the playlist, whose leaves are kept at any depth.
class PlaylistTextReader
{
public:
	PlaylistTextReader(const std::string& inText, VlcPlaylist& outPlaylist) : mScanner(inText), mPlaylist(outPlaylist)
	{
	}

	bool read()
	{
		if (!mScanner.skipByteOrderMark())
			return false;
		const bool ok = mScanner.peek() == '{' ? readNode(Role::Root, 1) : mScanner.skipValue(0);
		return ok && mScanner.finish();
	}

private:
	enum class Role
	{
		Root,      // the tree: only its first child is read
		Playlist,  // the playlist node and the nodes inside it: their leaves are the items
	};

	// The object that begins here, at inDepth.
	bool readNode(Role inRole, int inDepth)
	{
		PlaylistEntry entry;
		mScanner.advance();
		if (!mScanner.consume('}'))
		{
			do
			{
				if (!readMember(inRole, inDepth, entry))
					return false;
			} while (mScanner.consume(','));
			if (!mScanner.consume('}'))
				return false;
		}
		// A leaf has no children, so that its place in the list is where its object ends.
		if (inRole == Role::Playlist && entry.leaf && mPlaylist.mItems.size() < VlcPlaylist::kMaxItems)
			mPlaylist.mItems.push_back(std::move(entry.item));
		return true;
	}

	bool readMember(Role inRole, int inDepth, PlaylistEntry& ioEntry)
	{
		std::string_view name;
		if (!mScanner.readName(name, mNameBuffer) || !mScanner.consume(':'))
			return false;
		if (name == "children")
		{
			std::vector<VlcPlaylistItem>& items = mPlaylist.mItems;
			if (ioEntry.childrenFrom)
				items.erase(items.begin() + static_cast<std::ptrdiff_t>(*ioEntry.childrenFrom), items.end());
			ioEntry.childrenFrom = items.size();
			return mScanner.peek() == '[' ? readChildren(inRole, inDepth + 1) : mScanner.skipValue(inDepth);
		}
		if (inRole == Role::Root || !isKept(name))
			return mScanner.skipValue(inDepth);
		const std::string member(name);
		json value;
		if (mScanner.peek() == '{' || mScanner.peek() == '[')
			return mScanner.skipValue(inDepth);
		if (!mScanner.readScalar(value))
			return false;
		keep(member, value, ioEntry);
		return true;
	}

	// The children array that begins here, at inDepth: the root's first child is the playlist.
	bool readChildren(Role inRole, int inDepth)
	{
		if (inDepth > EPLJSONParser::kMaxDepth)
			return false;
		mScanner.advance();
		if (mScanner.consume(']'))
			return true;
		bool first = true;
		do
		{
			const bool read = inRole == Role::Playlist || first;
			first = false;
			if (mScanner.peek() != '{' || !read)
			{
				if (!mScanner.skipValue(inDepth))
					return false;
				continue;
			}
			if (inDepth + 1 > EPLJSONParser::kMaxDepth || !readNode(Role::Playlist, inDepth + 1))
				return false;
		} while (mScanner.consume(','));
		return mScanner.consume(']');
	}

	static bool isKept(std::string_view inName)
	{
		return inName == "id" || inName == "name" || inName == "uri" || inName == "duration" ||
		       inName == "current" || inName == "type";
	}

	static void keep(const std::string& inName, const json& inValue, PlaylistEntry& ioEntry)
	{
		VlcPlaylistItem& item = ioEntry.item;
		if (inName == "id")
			item.id = playlistIdFrom(inValue);
		else if (inName == "name")
			item.name = TextCut::firstCharacters(textFrom(inValue), VlcStatus::kMaxSongTitleCharacters);
		else if (inName == "uri")
			item.uri = inValue.is_string() && inValue.get_ref<const std::string&>().size() <= VlcPlaylist::kMaxUriBytes
			               ? inValue.get<std::string>()
			               : std::string();
		else if (inName == "duration")
			item.duration = durationFrom(inValue);
		else if (inName == "current")
			item.current = inValue.is_string() && !inValue.get_ref<const std::string&>().empty();
		else
			ioEntry.leaf = textFrom(inValue) == "leaf";
	}

	StrictJsonScanner mScanner;
	VlcPlaylist& mPlaylist;
	std::string mNameBuffer;
};

template <typename Wanted>
const VlcPlaylistItem* VlcPlaylist::firstWhere(Wanted inWanted) const
{
	const auto found = std::find_if(mItems.begin(), mItems.end(), inWanted);
	return found == mItems.end() ? nullptr : &*found;
}

bool VlcPlaylistItem::operator==(const VlcPlaylistItem& inOther) const
{
	return id == inOther.id && name == inOther.name && uri == inOther.uri && duration == inOther.duration &&
	       current == inOther.current;
}

bool VlcPlaylist::read(const std::string& inText, VlcPlaylist& outPlaylist)
{
	VlcPlaylist playlist;
	if (!PlaylistTextReader(inText, playlist).read())
	{
		outPlaylist = VlcPlaylist();
		return false;
	}
	outPlaylist = std::move(playlist);
	return true;
}

const VlcPlaylistItem* VlcPlaylist::atPosition(long long inPosition) const
{
	if (inPosition < 1 || static_cast<unsigned long long>(inPosition) > mItems.size())
		return nullptr;
	return &mItems[static_cast<std::size_t>(inPosition - 1)];
}

const VlcPlaylistItem* VlcPlaylist::firstNamed(const std::string& inText) const
{
	if (inText.empty())
		return nullptr;
	const std::string wanted = TextFold::forMatch(inText);
	return firstWhere(
	    [&wanted](const VlcPlaylistItem& inItem) { return TextFold::forMatch(inItem.name).find(wanted) != std::string::npos; });
}

const VlcPlaylistItem* VlcPlaylist::firstWithMrl(const std::string& inMrl) const
{
	return firstWhere([&inMrl](const VlcPlaylistItem& inItem) { return VlcMrl::sameMedia(inMrl, inItem.uri); });
}

const VlcPlaylistItem* VlcPlaylist::current() const
{
	return firstWhere([](const VlcPlaylistItem& inItem) { return inItem.current; });
}

const VlcPlaylistItem* VlcPlaylist::withId(int inId) const
{
	const std::size_t position = positionOf(inId);
	return position == 0 ? nullptr : &mItems[position - 1];
}

std::size_t VlcPlaylist::positionOf(int inId) const
{
	const auto found =
	    std::find_if(mItems.begin(), mItems.end(), [inId](const VlcPlaylistItem& inItem) { return inItem.id == inId; });
	return found == mItems.end() ? 0 : static_cast<std::size_t>(found - mItems.begin()) + 1;
}

#include "player/VlcTracks.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "common/EPLJSONUtils.h"
#include "player/DecimalText.h"
#include "player/TextCut.h"
#include "player/VlcStatus.h"

namespace
{
constexpr std::string_view kStreamPrefix = "Stream ";

struct TrackTypeName
{
	std::string_view name;
	VlcTrackType type;
};

const TrackTypeName kTrackTypeNames[] = {
	{"Audio", VlcTrackType::Audio},
	{"Video", VlcTrackType::Video},
	{"Subtitle", VlcTrackType::Subtitle},
};

VlcTrackType typeNamed(const std::string& inName)
{
	for (const TrackTypeName& entry : kTrackTypeNames)
		if (entry.name == inName)
			return entry.type;
	return VlcTrackType::Other;
}

// The N of "Stream N", else -1.
int streamNumber(const std::string& inName)
{
	if (inName.compare(0, kStreamPrefix.size(), kStreamPrefix) != 0)
		return -1;
	return DecimalText::wholeNumber(inName.substr(kStreamPrefix.size()));
}

std::string cutText(const nlohmann::json& inStream, const char* inName)
{
	return TextCut::firstCharacters(EPLJSONUtils::GetStringByName(inStream, inName, ""),
	                                VlcStatus::kMaxSongTitleCharacters);
}

// VLC writes a codec as its long name and its short one, "FLAC (Free Lossless Audio Codec)
// (flac)" or "MPEG Audio layer 1/2 (mpga)": the name before the first " (" is what a key has
// room for. A codec without such a name keeps its text.
std::string shortCodec(const std::string& inCodec)
{
	const std::size_t open = inCodec.find(" (");
	return open == std::string::npos || open == 0 ? inCodec : inCodec.substr(0, open);
}

// The place of inId among the tracks, with "off" as one more place after them.
std::ptrdiff_t placeOf(const std::vector<VlcTrack>& inTracks, int inId)
{
	const auto found =
	    std::find_if(inTracks.begin(), inTracks.end(), [inId](const VlcTrack& inTrack) { return inTrack.id == inId; });
	return found - inTracks.begin();
}
}

bool VlcTrack::operator==(const VlcTrack& inOther) const
{
	return id == inOther.id && type == inOther.type && language == inOther.language &&
	       description == inOther.description && codec == inOther.codec;
}

std::vector<VlcTrack> VlcTracks::fromCategories(const nlohmann::json& inCategories)
{
	std::vector<VlcTrack> tracks;
	if (!inCategories.is_object())
		return tracks;
	// The streams by their number, not by their names' text ("Stream 10" before "Stream 2"):
	// beyond the limit, the lowest numbers are the ones kept.
	std::vector<std::pair<int, const nlohmann::json*>> streams;
	for (const auto& category : inCategories.items())
	{
		const int id = streamNumber(category.key());
		if (id >= 0 && category.value().is_object())
			streams.emplace_back(id, &category.value());
	}
	const auto byNumber = [](const auto& inA, const auto& inB) { return inA.first < inB.first; };
	const std::size_t kept = std::min(streams.size(), kMaxTracks);
	std::partial_sort(streams.begin(), streams.begin() + static_cast<std::ptrdiff_t>(kept), streams.end(), byNumber);
	streams.resize(kept);
	for (const auto& [id, stream] : streams)
		tracks.push_back({id, typeNamed(EPLJSONUtils::GetStringByName(*stream, "Type", "")),
		                  cutText(*stream, "Language"), cutText(*stream, "Description"), cutText(*stream, "Codec")});
	return tracks;
}

std::vector<VlcTrack> VlcTracks::ofType(const std::vector<VlcTrack>& inTracks, VlcTrackType inType)
{
	std::vector<VlcTrack> chosen;
	std::copy_if(inTracks.begin(), inTracks.end(), std::back_inserter(chosen),
	             [inType](const VlcTrack& inTrack) { return inTrack.type == inType; });
	return chosen;
}

int VlcTracks::next(const std::vector<VlcTrack>& inTracks, int inCurrentId, bool inWithOff)
{
	return step(inTracks, inCurrentId, inWithOff, 1);
}

int VlcTracks::step(const std::vector<VlcTrack>& inTracks, int inCurrentId, bool inWithOff, int inSteps)
{
	if (inTracks.empty())
		return kOff;
	// The places: the tracks, then "off" when it is one. An unknown id stands between the last
	// place and the first: a step forwards reaches the first, a step back the last.
	const std::ptrdiff_t places = static_cast<std::ptrdiff_t>(inTracks.size()) + (inWithOff ? 1 : 0);
	std::ptrdiff_t place = placeOf(inTracks, inCurrentId);
	if (place == static_cast<std::ptrdiff_t>(inTracks.size()) && !(inWithOff && inCurrentId == kOff))
		place = inSteps > 0 ? -1 : places;
	const std::ptrdiff_t moved = ((place + inSteps) % places + places) % places;
	return moved < static_cast<std::ptrdiff_t>(inTracks.size()) ? inTracks[static_cast<std::size_t>(moved)].id : kOff;
}

std::string VlcTracks::label(const VlcTrack& inTrack)
{
	if (!inTrack.language.empty())
		return inTrack.language;
	return inTrack.description.empty() ? shortCodec(inTrack.codec) : inTrack.description;
}

const VlcTrack* VlcTracks::find(const std::vector<VlcTrack>& inTracks, int inId)
{
	const std::ptrdiff_t place = placeOf(inTracks, inId);
	return place < static_cast<std::ptrdiff_t>(inTracks.size()) ? &inTracks[static_cast<std::size_t>(place)] : nullptr;
}

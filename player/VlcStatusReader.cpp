#include "player/VlcStatusReader.h"

#include <algorithm>
#include <string_view>

#include "common/EPLJSONParser.h"
#include "player/StrictJsonScanner.h"
#include "player/VlcStatus.h"

using nlohmann::json;

namespace
{
// Where in the document an object lies, for what of it is kept.
enum class Level
{
	Top,          // the document
	Information,  // information
	Category,     // information › category
	Meta,         // information › category › meta
	Stream,       // information › category › Stream N
	Equalizer,    // equalizer
	Bands,        // equalizer › bands
	Presets,      // equalizer › presets
	Skipped,      // anything else: read for its syntax only
};

// The members that VlcStatus::readJsonPayload reads at each level: a leaf keeps its value,
// a branch the object below it.
struct Member
{
	Level level;
	std::string_view name;
	Level branch;  // Skipped for a leaf
	bool prefix = false;  // whether the name only begins the member's ("Stream " for "Stream 2")
	// An array whose entries are counted, not read: kept as that many nulls (at most
	// VlcStatus::kMaxListed).
	bool counted = false;
};

const Member kMembers[] = {
	{Level::Top, "state", Level::Skipped},
	{Level::Top, "volume", Level::Skipped},
	{Level::Top, "time", Level::Skipped},
	{Level::Top, "length", Level::Skipped},
	{Level::Top, "position", Level::Skipped},
	{Level::Top, "rate", Level::Skipped},
	{Level::Top, "random", Level::Skipped},
	{Level::Top, "loop", Level::Skipped},
	{Level::Top, "repeat", Level::Skipped},
	{Level::Top, "fullscreen", Level::Skipped},
	{Level::Top, "currentplid", Level::Skipped},
	{Level::Top, "information", Level::Information},
	{Level::Information, "category", Level::Category},
	{Level::Category, "meta", Level::Meta},
	{Level::Meta, "artist", Level::Skipped},
	{Level::Meta, "album", Level::Skipped},
	{Level::Meta, "artwork_url", Level::Skipped},
	{Level::Meta, "title", Level::Skipped},
	{Level::Meta, "now_playing", Level::Skipped},
	{Level::Meta, "filename", Level::Skipped},
	{Level::Category, "Stream ", Level::Stream, true},
	{Level::Stream, "Type", Level::Skipped},
	{Level::Stream, "Language", Level::Skipped},
	{Level::Stream, "Description", Level::Skipped},
	{Level::Stream, "Codec", Level::Skipped},
	// The equalizer (VlcEqualizer): its preamp, and each band's gain and preset's name by id.
	{Level::Top, "equalizer", Level::Equalizer},
	{Level::Equalizer, "preamp", Level::Skipped},
	{Level::Equalizer, "bands", Level::Bands},
	{Level::Equalizer, "presets", Level::Presets},
	{Level::Bands, "band id=", Level::Skipped, true},
	{Level::Presets, "preset id=", Level::Skipped, true},
	// The delays, the chapters and titles, the aspect ratio and the versions.
	{Level::Top, "subtitledelay", Level::Skipped},
	{Level::Top, "audiodelay", Level::Skipped},
	{Level::Top, "aspectratio", Level::Skipped},
	{Level::Top, "version", Level::Skipped},
	{Level::Top, "apiversion", Level::Skipped},
	{Level::Information, "chapter", Level::Skipped},
	{Level::Information, "chapters", Level::Skipped, false, true},
	{Level::Information, "title", Level::Skipped},
	{Level::Information, "titles", Level::Skipped, false, true},
};

// The member read at inLevel under inName; none for a member that is not read.
const Member* find(Level inLevel, std::string_view inName)
{
	// Most names of a status are of no member read: the length and the first byte tell.
	for (const Member& member : kMembers)
		if (member.level == inLevel && (member.prefix ? member.name.size() <= inName.size()
		                                              : member.name.size() == inName.size()) &&
		    member.name[0] == inName[0] && inName.compare(0, member.name.size(), member.name) == 0)
			return &member;
	return nullptr;
}

// A counted member's array as it is kept: a null for each of inCount entries, up to
// VlcStatus::kMaxListed.
json countedNulls(std::size_t inCount)
{
	return json::array_t(std::min(inCount, static_cast<std::size_t>(VlcStatus::kMaxListed)), nullptr);
}

// The kept members of an object of a whole document at inLevel, as the text's reader keeps them.
json selectObject(const json& inObject, Level inLevel)
{
	json object = json::object();
	for (const auto& member : inObject.items())
	{
		const Member* kept = find(inLevel, member.key());
		if (kept == nullptr)
			continue;
		const json& value = member.value();
		if (value.is_object())
			object[member.key()] = kept->branch != Level::Skipped ? selectObject(value, kept->branch) : json::object();
		else if (value.is_array())
			object[member.key()] = kept->counted ? countedNulls(value.size()) : json::array();
		else
			object[member.key()] = value;
	}
	return object;
}

// Walks the text, keeping the members read and only checking the rest.
class FieldsReader
{
public:
	explicit FieldsReader(const std::string& inText) : mScanner(inText) {}

	bool read(json& outFields)
	{
		if (!mScanner.skipByteOrderMark())
			return false;
		// A document of another kind than an object leaves the fields empty.
		const bool ok = mScanner.peek() == '{' ? readObject(Level::Top, outFields, 1) : mScanner.skipValue(0);
		return ok && mScanner.finish();
	}

private:
	// The object that begins here, at inDepth, its kept members in outObject.
	bool readObject(Level inLevel, json& outObject, int inDepth)
	{
		outObject = json::object();
		mScanner.advance();
		if (mScanner.consume('}'))
			return true;
		do
		{
			std::string_view name;
			if (!mScanner.readName(name, mNameBuffer) || !mScanner.consume(':'))
				return false;
			const Member* member = find(inLevel, name);
			// A name given twice: the last value counts, as in the whole document.
			if (member != nullptr ? !readMember(*member, outObject[std::string(name)], inDepth)
			                      : !mScanner.skipValue(inDepth))
				return false;
		} while (mScanner.consume(','));
		return mScanner.consume('}');
	}

	// A kept member's value: a scalar as it is, an array as an empty one, an object with
	// its own kept members if it is a branch, else as an empty one.
	bool readMember(const Member& inMember, json& outValue, int inDepth)
	{
		const int next = mScanner.peek();
		if (next == '{' && inMember.branch != Level::Skipped)
		{
			if (inDepth + 1 > EPLJSONParser::kMaxDepth)
				return false;
			return readObject(inMember.branch, outValue, inDepth + 1);
		}
		if (next == '[' && inMember.counted)
			return readCounted(outValue, inDepth);
		if (next == '{' || next == '[')
		{
			outValue = next == '{' ? json::object() : json::array();
			return mScanner.skipValue(inDepth);
		}
		return mScanner.readScalar(outValue);
	}

	// An array of a counted member: a null for each of its entries, up to VlcStatus::kMaxListed.
	bool readCounted(json& outValue, int inDepth)
	{
		if (inDepth + 1 > EPLJSONParser::kMaxDepth)
			return false;
		outValue = json::array();
		mScanner.advance();
		if (mScanner.consume(']'))
			return true;
		do
		{
			if (!mScanner.skipValue(inDepth + 1))
				return false;
			if (outValue.size() < static_cast<std::size_t>(VlcStatus::kMaxListed))
				outValue.push_back(nullptr);
		} while (mScanner.consume(','));
		return mScanner.consume(']');
	}

	StrictJsonScanner mScanner;
	std::string mNameBuffer;  // a name with escapes, decoded
};
}

bool VlcStatusReader::Read(const std::string& inText, json& outFields)
{
	json fields;
	if (!FieldsReader(inText).read(fields))
	{
		outFields = nullptr;
		return false;
	}
	outFields = std::move(fields);
	return true;
}

json VlcStatusReader::Select(const json& inDocument)
{
	return inDocument.is_object() ? selectObject(inDocument, Level::Top) : json();
}

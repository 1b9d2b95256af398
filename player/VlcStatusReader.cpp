#include "player/VlcStatusReader.h"

#include <cstring>
#include <vector>

#include "host/EPLJSONParser.h"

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
	Skipped,      // anything else: read for its syntax only
};

// The members that VlcStatus::readJsonPayload reads at each level: a leaf keeps its value,
// a branch the object below it.
struct Member
{
	Level level;
	const char* name;
	Level branch;  // Skipped for a leaf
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
};

// The parser's events, kept where they belong to a member read, dropped elsewhere.
class FieldsHandler
{
public:
	explicit FieldsHandler(json& outFields) : mFields(outFields) {}

	bool null() { return keep(nullptr); }
	bool boolean(bool inValue) { return keep(inValue); }
	bool number_integer(json::number_integer_t inValue) { return keep(inValue); }
	bool number_unsigned(json::number_unsigned_t inValue) { return keep(inValue); }
	bool number_float(json::number_float_t inValue, const std::string&) { return keep(inValue); }
	bool string(std::string& inValue) { return keep(inValue); }
	bool binary(json::binary_t&) { return keep(nullptr); }

	bool start_object(std::size_t)
	{
		if (++mDepth > EPLJSONParser::kMaxDepth)
			return false;
		json* target = mPending;
		Level level = mPendingBranch;
		if (mOpen.empty())
		{
			target = &mFields;
			level = Level::Top;
		}
		if (target != nullptr)
			*target = json::object();
		mOpen.push_back({target, target != nullptr ? level : Level::Skipped});
		mPending = nullptr;
		return true;
	}

	bool key(std::string& inName)
	{
		mPending = nullptr;
		const Open& open = mOpen.back();
		if (open.level == Level::Skipped)
			return true;
		for (const Member& member : kMembers)
		{
			if (member.level == open.level && inName == member.name)
			{
				// A name given twice: the last value counts, as in the whole document.
				mPending = &(*open.object)[inName];
				mPendingBranch = member.branch;
				return true;
			}
		}
		return true;
	}

	bool end_object()
	{
		mOpen.pop_back();
		--mDepth;
		return true;
	}

	bool start_array(std::size_t)
	{
		if (++mDepth > EPLJSONParser::kMaxDepth)
			return false;
		if (mPending != nullptr)
			*mPending = json::array();
		mPending = nullptr;
		mOpen.push_back({nullptr, Level::Skipped});
		return true;
	}

	bool end_array()
	{
		mOpen.pop_back();
		--mDepth;
		return true;
	}

	bool parse_error(std::size_t, const std::string&, const json::exception&) { return false; }

private:
	struct Open
	{
		json* object;  // where the object's kept members go; null when nothing of it is kept
		Level level;
	};

	template <typename Value>
	bool keep(Value&& inValue)
	{
		// Inside an array nothing is kept; a scalar document leaves the fields empty.
		if (mPending != nullptr)
			*mPending = std::forward<Value>(inValue);
		mPending = nullptr;
		return true;
	}

	json& mFields;
	std::vector<Open> mOpen;
	json* mPending = nullptr;
	Level mPendingBranch = Level::Skipped;
	int mDepth = 0;
};
}

bool VlcStatusReader::Read(const std::string& inText, json& outFields)
{
	// The library's parser ends the text at a NUL byte; the depth check looks at all of it,
	// and refuses what Parse refuses there too.
	json fields;
	FieldsHandler handler(fields);
	if (!EPLJSONParser::WithinDepth(inText) || !json::sax_parse(inText, &handler, json::input_format_t::json, true))
	{
		outFields = nullptr;
		return false;
	}
	outFields = std::move(fields);
	return true;
}

#include "StripLayouts.h"

#include "JsonFields.h"

using nlohmann::json;

namespace
{
const StripItem kTitle = {"title", "text", {16, 10, 136, 24}};

const StripLayout kLayouts[] = {
	{"$X1", {kTitle, {"icon", "pixmap", {76, 40, 48, 48}}}},
	{"$A0", {{"full-canvas", "pixmap", {0, 0, 200, 100}}, kTitle, {"canvas", "pixmap", {16, 40, 168, 50}}}},
	{"$A1", {kTitle, {"icon", "pixmap", {16, 40, 48, 48}}, {"value", "text", {76, 40, 108, 32}}}},
	{"$B1", {kTitle, {"icon", "pixmap", {16, 40, 48, 48}}, {"value", "text", {76, 40, 108, 32}},
	         {"indicator", "bar", {76, 74, 108, 20}}}},
	{"$B2", {kTitle, {"icon", "pixmap", {16, 40, 48, 48}}, {"value", "text", {76, 40, 108, 32}},
	         {"indicator", "gbar", {76, 74, 108, 20}}}},
	{"$C1", {kTitle, {"icon1", "pixmap", {16, 40, 24, 24}}, {"icon2", "pixmap", {16, 70, 24, 24}},
	         {"indicator1", "bar", {48, 46, 136, 12}}, {"indicator2", "bar", {48, 76, 136, 12}}}},
};

enum class Kind { Text, Number, Integer, Boolean, Object };

// The properties a layout item takes besides "value", and the item types that take them.
struct Property
{
	const char* name;
	Kind kind;
	const char* itemTypes;  // space-separated; "" for every type
};

const Property kProperties[] = {
	{"enabled", Kind::Boolean, ""},
	{"opacity", Kind::Number, ""},
	{"background", Kind::Text, ""},
	{"zOrder", Kind::Integer, ""},
	{"color", Kind::Text, "text"},
	{"font", Kind::Object, "text"},
	{"alignment", Kind::Text, "text"},
	{"text-overflow", Kind::Text, "text"},
	{"range", Kind::Object, "bar gbar"},
	{"subtype", Kind::Integer, "bar gbar"},
	{"bar_bg_c", Kind::Text, "bar gbar"},
	{"bar_border_c", Kind::Text, "bar gbar"},
	{"bar_fill_c", Kind::Text, "bar gbar"},
	{"border_w", Kind::Number, "bar gbar"},
	{"bar_h", Kind::Number, "gbar"},
};

bool takes(const char* itemTypes, const std::string& type)
{
	if (!*itemTypes)
		return true;
	const std::string spaced = std::string(" ") + itemTypes + " ";
	return spaced.find(" " + type + " ") != std::string::npos;
}

const Property* findProperty(const std::string& name, const std::string& type)
{
	for (const Property& property : kProperties)
		if (name == property.name && takes(property.itemTypes, type))
			return &property;
	return nullptr;
}

Kind valueKind(const std::string& type)
{
	return type == "bar" || type == "gbar" ? Kind::Number : Kind::Text;
}

bool hasKind(const json& value, Kind kind)
{
	switch (kind)
	{
	case Kind::Text: return value.is_string();
	case Kind::Number: return value.is_number();
	case Kind::Integer: return value.is_number_integer();
	case Kind::Boolean: return value.is_boolean();
	case Kind::Object: return value.is_object();
	}
	return false;
}

const char* kindName(Kind kind)
{
	switch (kind)
	{
	case Kind::Text: return "text";
	case Kind::Number: return "a number";
	case Kind::Integer: return "an integer";
	case Kind::Boolean: return "true or false";
	case Kind::Object: return "an object";
	}
	return "";
}

std::string inQuotes(const std::string& text)
{
	return "\"" + text + "\"";
}

std::string checkProperty(const std::string& item, const std::string& type, const std::string& name, const json& value)
{
	Kind wanted = valueKind(type);
	if (name != "value")
	{
		const Property* property = findProperty(name, type);
		if (!property)
			return "the " + type + " item " + inQuotes(item) + " has no property " + inQuotes(name);
		wanted = property->kind;
	}
	const std::string where = inQuotes(item + "." + name);
	if (!hasKind(value, wanted))
		return where + " must be " + kindName(wanted);
	if (name == "range")
	{
		const json* min = jsonMember(value, "min");
		const json* max = jsonMember(value, "max");
		if (!min || !max || !min->is_number() || !max->is_number())
			return where + " needs the numbers \"min\" and \"max\"";
	}
	return "";
}

std::string checkItem(const StripItem& item, const json& value)
{
	if (value.is_null())
		return "";  // the item goes back to what the layout shows by itself
	if (!value.is_object())
	{
		const Kind kind = valueKind(item.type);
		return hasKind(value, kind) ? "" : inQuotes(item.key) + " must be " + kindName(kind) + " or an object of its properties";
	}
	for (const auto& [name, property] : value.items())
	{
		const std::string problem = checkProperty(item.key, item.type, name, property);
		if (!problem.empty())
			return problem;
	}
	return "";
}
}

const StripLayout* findStripLayout(const std::string& id)
{
	for (const StripLayout& layout : kLayouts)
		if (id == layout.id)
			return &layout;
	return nullptr;
}

std::string checkFeedback(const json& payload, const StripLayout* layout)
{
	if (!payload.is_object())
		return "\"payload\" must be an object";
	if (!layout)
		return "";
	for (const auto& [key, value] : payload.items())
	{
		const StripItem* item = nullptr;
		for (const StripItem& candidate : layout->items)
			if (key == candidate.key)
				item = &candidate;
		if (!item)
			return std::string("the layout ") + layout->id + " has no item " + inQuotes(key);
		const std::string problem = checkItem(*item, value);
		if (!problem.empty())
			return problem;
	}
	return "";
}

std::string checkFeedbackLayout(const json& payload)
{
	if (!payload.is_object())
		return "\"payload\" must be an object";
	const json* layout = jsonMember(payload, "layout");
	if (!layout || !layout->is_string() || layout->get<std::string>().empty())
		return "\"payload\" needs the text \"layout\"";
	const std::string id = layout->get<std::string>();
	if (id[0] == '$' && !findStripLayout(id))
		return "\"layout\" " + inQuotes(id) + " is no built-in layout";
	if (id[0] != '$' && (id.size() < 5 || id.compare(id.size() - 5, 5, ".json") != 0))
		return "\"layout\" must be a built-in layout or the path of a layout file (.json)";
	return "";
}

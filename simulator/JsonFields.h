#pragma once

// Members of a JSON object read with a fallback for a member that is missing or of
// another type, and for a value that is not an object at all:
//   const std::string title = jsonText(payload, "title");           // "" when absent
//   const int state = jsonInt(payload, "state", -1);
//   const bool show = jsonBool(state, "ShowTitle", true);
//   if (const nlohmann::json* target = jsonMember(payload, "target")) ...

#include <string>

#include <nlohmann/json.hpp>

inline const nlohmann::json* jsonMember(const nlohmann::json& object, const char* name)
{
	if (!object.is_object())
		return nullptr;
	const auto it = object.find(name);
	return it == object.end() ? nullptr : &*it;
}

inline std::string jsonText(const nlohmann::json& object, const char* name, const std::string& fallback = std::string())
{
	const nlohmann::json* value = jsonMember(object, name);
	return value && value->is_string() ? value->get<std::string>() : fallback;
}

inline int jsonInt(const nlohmann::json& object, const char* name, int fallback)
{
	const nlohmann::json* value = jsonMember(object, name);
	return value && value->is_number_integer() ? value->get<int>() : fallback;
}

inline bool jsonBool(const nlohmann::json& object, const char* name, bool fallback)
{
	const nlohmann::json* value = jsonMember(object, name);
	return value && value->is_boolean() ? value->get<bool>() : fallback;
}

// The member when it is an object, else an empty object.
inline const nlohmann::json& jsonObject(const nlohmann::json& object, const char* name)
{
	static const nlohmann::json empty = nlohmann::json::object();
	const nlohmann::json* value = jsonMember(object, name);
	return value && value->is_object() ? *value : empty;
}

// The text a peer receives for a value; invalid UTF-8 in texts is replaced, not thrown on.
inline std::string jsonForPeer(const nlohmann::json& value)
{
	return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

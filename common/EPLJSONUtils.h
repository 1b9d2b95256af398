#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

// Typed, never-failing reads of one named member of a JSON object.
// A missing member or one of another type gives the caller's fallback.
class EPLJSONUtils
{
public:
	// The member itself, read in place; a null shared by every caller when inJSON is not an
	// object or has no such member. Chains of lookups need no checks in between.
	static const nlohmann::json& GetMemberByName(const nlohmann::json& inJSON, const std::string& inName)
	{
		static const nlohmann::json kMissing;
		const nlohmann::json* member = FindMember(inJSON, inName);
		return member != nullptr ? *member : kMissing;
	}

	static std::string GetStringByName(const nlohmann::json& inJSON, const std::string& inName,
	                                   const std::string& inDefaultValue)
	{
		const nlohmann::json* member = FindMember(inJSON, inName);
		if (member != nullptr && member->is_string())
			return member->get<std::string>();
		return inDefaultValue;
	}

	static bool GetObjectByName(const nlohmann::json& inJSON, const std::string& inName,
	                            nlohmann::json& outObject)
	{
		const nlohmann::json* member = FindMember(inJSON, inName);
		if (member == nullptr || !member->is_object())
			return false;
		outObject = *member;
		return true;
	}

	static int GetIntByName(const nlohmann::json& inJSON, const std::string& inName, int inDefaultValue)
	{
		const nlohmann::json* member = FindMember(inJSON, inName);
		if (member == nullptr)
			return inDefaultValue;
		// Keep the low 32 bits, two's complement, as a cast of the 64-bit value does.
		if (member->is_number_unsigned())
			return static_cast<int>(static_cast<std::uint32_t>(member->get<std::uint64_t>()));
		if (member->is_number_integer())
			return static_cast<int>(static_cast<std::uint32_t>(member->get<std::int64_t>()));
		return inDefaultValue;
	}

private:
	static const nlohmann::json* FindMember(const nlohmann::json& inJSON, const std::string& inName)
	{
		if (!inJSON.is_object())
			return nullptr;
		const auto it = inJSON.find(inName);
		return it == inJSON.end() ? nullptr : &*it;
	}
};

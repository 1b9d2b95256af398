#pragma once

#include <string>
#include <vector>

#include "player/VlcHotkeys.h"

// The hotkeys a hotkey key offers, with the English names the settings page shows for them.
//
//     for (const HotkeyTable::Choice& choice : HotkeyTable::choices())
//         menu.add(choice.label, VlcHotkeys::name(choice.hotkey));   // "Take snapshot", "snapshot"
class HotkeyTable
{
public:
	struct Choice
	{
		VlcHotkey hotkey;
		const char* label;
	};

	// Every hotkey once, in the order a menu lists them.
	static const std::vector<Choice>& choices();
	// The English name of a hotkey; empty for a value outside the enumeration.
	static std::string label(VlcHotkey inHotkey);
	// The hotkey with exactly this English name; false for any other text.
	static bool fromLabel(const std::string& inLabel, VlcHotkey& outHotkey);
};

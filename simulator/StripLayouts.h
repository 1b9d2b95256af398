#pragma once

// The built-in layouts of a dial's part of the touch strip (200 by 100 pixels), and the
// checks of what a plugin sends them:
//   const StripLayout* layout = findStripLayout("$B1");
//   checkFeedback(payload, layout);       // "" for {"value":"64 %","indicator":{"value":64}}
//   checkFeedbackLayout("$Z9");          // "\"layout\" \"$Z9\" is no built-in layout"
// A layout whose name does not start with "$" is a file of the plugin's own; its items are
// not known here, so its feedback is taken as it comes.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

struct StripItem
{
	const char* key;
	const char* type;  // "text", "pixmap", "bar" or "gbar" (a bar with a gradient)
	int rect[4];       // x, y, width, height
};

struct StripLayout
{
	const char* id;
	std::vector<StripItem> items;
};

// The built-in layout of this id ("$X1", "$A0", "$A1", "$B1", "$B2", "$C1"); nullptr otherwise.
const StripLayout* findStripLayout(const std::string& id);

// The problem with a setFeedback payload for a dial showing this layout (nullptr: a layout
// of the plugin's own), or empty text.
std::string checkFeedback(const nlohmann::json& payload, const StripLayout* layout);
// The problem with the "layout" of a setFeedbackLayout payload, or empty text.
std::string checkFeedbackLayout(const nlohmann::json& payload);

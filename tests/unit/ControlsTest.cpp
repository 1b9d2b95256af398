#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "TestPaths.h"
#include "plugin/controls/Controls.h"
#include "plugin/deck/KeyActions.h"

using nlohmann::json;
namespace fs = std::filesystem;

// The table of controls against the manifest that declares them to the host: every action has
// its row, its pictures and its strings, and every row its action.
namespace
{
const char* const kLanguages[] = {"de", "en", "es", "fr", "ja", "zh_CN"};

fs::path sdplugin()
{
	return fs::path(TestPaths::sourceDir()) / "sdplugin";
}

json readJson(const fs::path& inPath)
{
	std::ifstream file(inPath);
	return json::parse(file, nullptr, false);
}

// A picture the manifest names without its extension: both sizes are there.
void expectPicture(const std::string& inName, const std::string& inAction)
{
	for (const char* suffix : {".png", "@2x.png"})
		EXPECT_TRUE(fs::is_regular_file(sdplugin() / (inName + suffix))) << inAction << ": " << inName << suffix;
}

bool isDial(const json& inAction)
{
	for (const json& controller : inAction.value("Controllers", json::array()))
		if (controller == "Encoder")
			return true;
	return false;
}

class ManifestControls : public testing::Test
{
protected:
	const json manifest = readJson(sdplugin() / "manifest.json");
	const json& actions = manifest["Actions"];
};
}

TEST_F(ManifestControls, EveryActionHasItsRowInTheManifestsOrder)
{
	ASSERT_TRUE(actions.is_array());
	ASSERT_EQ(actions.size(), Controls::all().size());
	for (std::size_t i = 0; i < actions.size(); ++i)
	{
		const std::string action = actions[i].value("UUID", "");
		const Control* control = Controls::find(action);
		ASSERT_NE(control, nullptr) << action;
		EXPECT_EQ(control, &Controls::all()[i]) << action;
		EXPECT_EQ(control->dial, isDial(actions[i])) << action;
		EXPECT_EQ(actions[i].value("Icon", ""), "images/actions/" + std::string(control->image)) << action;
	}
	std::set<std::string> labels;
	for (const Control& control : Controls::all())
		EXPECT_TRUE(labels.insert(control.label).second) << "one label a control: " << control.label;
}

TEST_F(ManifestControls, EveryActionHasItsPicturesInBothSizesOfflineIncluded)
{
	for (const json& entry : actions)
	{
		const std::string action = entry.value("UUID", "");
		const Control* control = Controls::find(action);
		ASSERT_NE(control, nullptr) << action;
		expectPicture(entry.value("Icon", ""), action);
		for (const json& state : entry.value("States", json::array()))
			expectPicture(state.value("Image", ""), action);
		if (entry.contains("Encoder"))
			expectPicture(entry["Encoder"].value("Icon", ""), action);
		expectPicture("images/offline/" + std::string(control->image), action);
	}
}

TEST_F(ManifestControls, EveryActionHasItsStringsInEveryLanguage)
{
	for (const char* language : kLanguages)
	{
		const json strings = readJson(sdplugin() / (std::string(language) + ".json"));
		ASSERT_TRUE(strings.is_object()) << language;
		for (const json& entry : actions)
		{
			const std::string action = entry.value("UUID", "");
			const json& own = strings.value(action, json());
			EXPECT_FALSE(own.value("Name", "").empty()) << language << " " << action;
			EXPECT_FALSE(own.value("Tooltip", "").empty()) << language << " " << action;
			const json states = entry.value("States", json::array());
			if (states.size() > 1)
			{
				const json named = own.value("States", json::array());
				ASSERT_EQ(named.size(), states.size()) << language << " " << action;
				for (const json& state : named)
					EXPECT_FALSE(state.value("Name", "").empty()) << language << " " << action;
			}
		}
	}
}

// Every key of the table has its press in KeyActions' rows (the title key's press does nothing),
// and the rows are the table's.
TEST(Controls, EveryKeyActionIsARowAndUnknownActionsAreNone)
{
	for (const std::string& action : KeyActions::actions())
		EXPECT_NE(Controls::find(action), nullptr) << action;
	for (const Control& control : Controls::all())
	{
		const bool pressed = KeyActions::handles(control.action) || KeyActions::isBasic(control.action);
		EXPECT_EQ(pressed, !control.dial && std::string(control.action) != ControlIds::kTitle) << control.action;
	}
	EXPECT_EQ(Controls::find("com.brisko.vlc.Play"), nullptr);
	EXPECT_EQ(Controls::find("com.brisko.vlc.play "), nullptr);
	EXPECT_EQ(Controls::find(""), nullptr);
	EXPECT_TRUE(Controls::settingsOf("com.brisko.vlc.nothing").empty());
}

// A key's row shows a state and a title (or says it has none), a dial's a strip online and
// offline and sends a turn: a row without one of them would fail at its first status or turn.
TEST(Controls, EveryRowSaysWhatItsControlDoesAndShows)
{
	for (const Control& control : Controls::all())
	{
		const KeyRow& key = control.key;
		const DialActions::Row& dial = control.turns;
		if (control.dial)
		{
			EXPECT_TRUE(dial.turn != nullptr && dial.strip != nullptr && dial.offlineStrip != nullptr)
			    << control.action;
			EXPECT_TRUE(key.press == nullptr && key.state == nullptr && key.title == nullptr) << control.action;
			EXPECT_EQ(DialActions::row(control.action), &dial) << control.action;
		}
		else
		{
			EXPECT_TRUE(key.state != nullptr && key.title != nullptr) << control.action;
			EXPECT_TRUE(dial.turn == nullptr && dial.strip == nullptr && dial.offlineStrip == nullptr)
			    << control.action;
			EXPECT_EQ(DialActions::row(control.action), nullptr) << control.action;
		}
	}
}

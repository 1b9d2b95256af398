#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "ChildProcess.h"
#include "PluginLaunch.h"
#include "TemporaryFolder.h"
#include "TestPaths.h"

using nlohmann::json;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace
{
// A temporary tree with a plugin folder that holds the localization files, the probe
// copied to its bin/ folder, and a second copy of the probe outside any plugin folder.
class LocalizerTree : public ::testing::Test
{
protected:
	void SetUp() override
	{
		ASSERT_TRUE(folder.made());
		root = folder.path();
		// A folder name outside ASCII, as a user profile's may be.
		pluginFolder = root / fs::u8path("J\xc3\xa9r\xc3\xb4me \xe6\x97\xa5\xe6\x9c\xac") / "Name.sdPlugin";
		fs::create_directories(pluginFolder / "bin");
		fs::create_directories(root / "plain" / "bin");
		const fs::path probe = TestPaths::localizerProbe();
		pluginProbe = pluginFolder / "bin" / fs::path("probe").replace_extension(probe.extension());
		plainProbe = root / "plain" / "bin" / pluginProbe.filename();
		fs::copy_file(probe, pluginProbe);
		fs::copy_file(probe, plainProbe);

		write(pluginFolder / "en.json", R"({"Localization": {"A": "B", "N": 5}, "Other": {"A": "no"}})");
		write(pluginFolder / "de.json", R"({"Localization": {"A": "Deutsch"}})");
		write(pluginFolder / "pt-BR.json", R"({"Localization": {"A": "Brasil"}})");
		write(pluginFolder / "zh_CN.json", "{\"Localization\": {\"A\": \"\xe4\xb8\xad\"}}");
		write(pluginFolder / "broken.json", R"({"Localization": {"A": "B")");
		write(pluginFolder / "comment.json", R"(/* c */ {"Localization": {"A": "B"}})");
		write(pluginFolder / "trailing.json", R"({"Localization": {"A": "B"}} x)");
		write(pluginFolder / "nolocal.json", R"({"Other": {"A": "B"}})");
		write(pluginFolder / "array.json", R"({"Localization": [["A", "B"]]})");
		fs::create_directories(pluginFolder / "folder.json");
		// Files that a language naming a path would reach.
		write(pluginFolder.parent_path() / "escape.json", R"({"Localization": {"A": "escaped"}})");
		write(pluginFolder / "sub" / "en.json", R"({"Localization": {"A": "nested"}})");
		write(root / "plain" / "en.json", R"({"Localization": {"A": "plain"}})");
	}

	static void write(const fs::path& file, const std::string& text)
	{
		fs::create_directories(file.parent_path());
		std::ofstream(file) << text;
	}

	// Runs a probe and returns its report.
	static json probe(const fs::path& executable, const std::vector<std::string>& arguments)
	{
		const auto child = launchProgram(executable.string(), arguments);
		EXPECT_TRUE(child->waitForExit(20s));
		EXPECT_EQ(child->exitStatus(), 0);
		EXPECT_EQ(child->standardError(), "");
		return json::parse(child->standardOutput(), nullptr, false);
	}

	TemporaryFolder folder{"vsd-localizer"};
	fs::path root;
	fs::path pluginFolder;
	fs::path pluginProbe;
	fs::path plainProbe;
};

struct LanguageCase
{
	const char* language;
	const char* lookupOfA;
};
}

TEST_F(LocalizerTree, LoadsTheLanguageFileFromThePluginFolderAboveTheExecutable)
{
	const json report = probe(pluginProbe, {"en", "en", "A", "N", "Z"});
	EXPECT_EQ(report["pluginPath"], TestPaths::asSeenByPlugin(pluginFolder.string()));
	EXPECT_EQ(report["before"], "A");
	EXPECT_EQ(report["lookups"], json::array({"B", "N", "Z"}));
}

TEST_F(LocalizerTree, KeepsTheFirstLanguage)
{
	const json report = probe(pluginProbe, {"de", "en", "A"});
	EXPECT_EQ(report["lookups"], json::array({"Deutsch"}));
}

TEST_F(LocalizerTree, FilesThatCannotBeLoadedLeaveTheKeys)
{
	// Windows file names (the build run through Wine) ignore letter case.
	const bool namesIgnoreCase = !TestPaths::pluginLauncher().empty();
	const LanguageCase cases[] = {
		{"pt-BR", "Brasil"}, {"zh_CN", "\xe4\xb8\xad"},
		{"", "A"}, {"fr", "A"}, {"EN", namesIgnoreCase ? "B" : "A"}, {"broken", "A"}, {"comment", "A"}, {"trailing", "A"},
		{"nolocal", "A"}, {"array", "A"}, {"folder", "A"},
		// A language is a plain tag: anything that would make a path loads nothing.
		{"../escape", "A"}, {"sub/en", "A"}, {"en.json", "A"}, {"de ", "A"},
	};
	for (const LanguageCase& c : cases)
	{
		const json report = probe(pluginProbe, {c.language, "en", "A"});
		EXPECT_EQ(report["lookups"], json::array({c.lookupOfA})) << '"' << c.language << '"';
	}
}

TEST_F(LocalizerTree, WithoutAPluginFolderNothingIsLoaded)
{
	const json report = probe(plainProbe, {"en", "en", "A"});
	EXPECT_EQ(report["pluginPath"], "");
	EXPECT_EQ(report["lookups"], json::array({"A"}));
}

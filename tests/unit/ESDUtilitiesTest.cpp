#include <gtest/gtest.h>

#include "host/ESDUtilities.h"

namespace
{
struct PathCase
{
	const char* input;
	const char* expected;
};

struct JoinCase
{
	const char* path;
	const char* component;
	const char* expected;
};
}

TEST(ESDUtilitiesPluginFolder, FindsTheNearestSdPluginFolderAboveTheExecutable)
{
	const PathCase cases[] = {
		{"/x/y/Name.sdPlugin/bin/tool", "/x/y/Name.sdPlugin"},
		{"/x/y/Name.sdPlugin/tool", "/x/y/Name.sdPlugin"},
		{"/Outer.sdPlugin/Inner.sdPlugin/bin/tool", "/Outer.sdPlugin/Inner.sdPlugin"},
		{"/x/a.b.sdPlugin/tool", "/x/a.b.sdPlugin"},
		{"/x//Name.sdPlugin//bin//tool", "/x//Name.sdPlugin"},
		{"/Name.sdPlugin/tool", "/Name.sdPlugin"},
		// Only the executable's folders count, never the executable itself.
		{"/x/y/tool.sdPlugin", ""},
		{"/x/y/tool", ""},
		{"/x/Name.SDPLUGIN/tool", ""},
		{"/x/Name.sdplugin/tool", ""},
		{"/x/sdPlugin/tool", ""},
		{"/x/Name.sdPlugin.old/tool", ""},
		{"/x/Name.sdPlugin/../bin/tool", ""},
		{"/tool", ""},
		{"tool", ""},
		{"", ""},
	};
	for (const PathCase& c : cases)
		EXPECT_EQ(ESDUtilities::FindPluginFolder(c.input), c.expected) << c.input;
}

TEST(ESDUtilitiesPath, JoinsWithExactlyOneDelimiterWhereOneIsMissing)
{
	const JoinCase cases[] = {
		{"", "en.json", "en.json"},
		{"", "/en.json", "/en.json"},
		{"/p", "en.json", "/p/en.json"},
		{"/p/", "en.json", "/p/en.json"},
		{"/p", "/en.json", "/p/en.json"},
		{"/p/", "/en.json", "/p/en.json"},
		{"a//", "//b", "a///b"},
		{"a", "", "a/"},
		{"a/", "", "a/"},
	};
	for (const JoinCase& c : cases)
		EXPECT_EQ(ESDUtilities::AddPathComponent(c.path, c.component), c.expected) << c.path << " + " << c.component;
}

TEST(ESDUtilitiesPath, ParentFolder)
{
	const PathCase cases[] = {
		{"/a/b/", "/a"}, {"/a/b", "/a"}, {"/a", "/"}, {"/", "/"}, {"a", ""},
		{"a/b", "a"}, {"/a//b//", "/a"}, {"//a", "/"}, {"", ""},
	};
	for (const PathCase& c : cases)
		EXPECT_EQ(ESDUtilities::GetFolderPath(c.input), c.expected) << c.input;
}

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "plugin/deck/DeckOutput.h"

using nlohmann::json;
using Kind = KeyCommand::Kind;

// What the deck output lets through: what a control does not show yet, and everything again
// once it was told to forget.
namespace
{
KeyCommand title(const char* inContext, const char* inText)
{
	return {Kind::Title, inContext, inText, 0, nullptr, nullptr};
}

KeyCommand state(const char* inContext, int inState)
{
	return {Kind::State, inContext, "", inState, nullptr, nullptr};
}

KeyCommand strip(const char* inContext, int inValue)
{
	return {Kind::Feedback, inContext, "", 0, {{"indicator", {{"value", inValue}}}}, nullptr};
}

class DeckOutputTest : public testing::Test
{
protected:
	// Whether the command went out.
	bool shows(const KeyCommand& inCommand)
	{
		bool sent = false;
		deck.show(inCommand, [&](const KeyCommand& inSent) { sent = inSent == inCommand; });
		return sent;
	}

	DeckOutput deck;
};
}

TEST_F(DeckOutputTest, OnlyWhatChangedGoesOut)
{
	struct Step
	{
		const char* what;
		KeyCommand command;
		bool sent;
	};
	const Step steps[] = {
		{"a first title", title("a", "0:07"), true},
		{"the same title", title("a", "0:07"), false},
		{"the same title on another key", title("b", "0:07"), true},
		{"a new title", title("a", "0:08"), true},
		{"a state", state("a", 1), true},
		{"the same state", state("a", 1), false},
		{"a strip", strip("d", 5), true},
		{"the same strip", strip("d", 5), false},
		{"a new strip", strip("d", 6), true},
		{"the manifest's picture, which a key starts with", {Kind::Image, "a", "", 0, nullptr, nullptr}, false},
		{"a picture", {Kind::Image, "a", "data:1", 0, nullptr, nullptr}, true},
		{"the same picture, shared", {Kind::Image, "a", "data:1", 0, nullptr, std::make_shared<const std::string>("data:1")}, false},
		{"settings always", {Kind::Settings, "a", "", 0, {{"show", "total"}}, nullptr}, true},
		{"settings always, again", {Kind::Settings, "a", "", 0, {{"show", "total"}}, nullptr}, true},
	};
	for (const Step& step : steps)
		EXPECT_EQ(shows(step.command), step.sent) << step.what;
}

TEST_F(DeckOutputTest, AfterForgettingEverythingGoesOutAgain)
{
	ASSERT_TRUE(shows(title("a", "x")));
	ASSERT_TRUE(shows(state("b", 1)));
	ASSERT_TRUE(shows(strip("d", 5)));
	deck.forgetAll();
	EXPECT_TRUE(shows(title("a", "x")));
	EXPECT_TRUE(shows(state("b", 1)));
	EXPECT_TRUE(shows(strip("d", 5)));
	EXPECT_TRUE(shows({Kind::Image, "a", "", 0, nullptr, nullptr})) << "the picture is not known after the look";

	deck.forget("a", Kind::Title);
	EXPECT_TRUE(shows(title("a", "x")));
	EXPECT_FALSE(shows(state("b", 1)));
	deck.forget("b");
	EXPECT_TRUE(shows(state("b", 1)));
	EXPECT_FALSE(shows({Kind::Image, "b", "", 0, nullptr, nullptr})) << "a control shown anew has its own picture";
}

TEST_F(DeckOutputTest, WhatIsSentWhateverTheControlShowsIsNotKnownAfterwards)
{
	ASSERT_TRUE(shows(title("t", "Song")));
	deck.sendTitles("Song", {"t"});  // as the basic title keys get it with every answer
	EXPECT_TRUE(shows(title("t", "Song")));
	ASSERT_TRUE(shows(state("p", 1)));
	deck.sendStates(0, {"p"});
	EXPECT_TRUE(shows(state("p", 1)));
	deck.send(title("t", ""));  // the offline look's empty title
	EXPECT_TRUE(shows(title("t", "Song")));
}

#include <gtest/gtest.h>

#include <string>

#include "EventLog.h"

namespace
{
std::string lastShown(const EventLog& log)
{
	return log.entries().back().value("text", "");
}
}

// A frame is masked before it is cut: a secret across the cut shows none of itself, and the
// cut falls where a character starts.
TEST(EventLog, AFrameIsMaskedFirstAndThenCut)
{
	const std::string secret = "correct-horse-battery";
	struct Case { const char* what; std::size_t secretAt; };
	const Case cases[] = {
		{"the secret across the cut", 290},
		{"the secret just before the cut", 270},
		{"the secret starting at the cut", 300},
		{"the secret at the start", 0},
	};
	for (const Case& c : cases)
	{
		EventLog log(false);
		log.addSecrets({secret});
		const std::string frame = std::string(c.secretAt, 'a') + secret + std::string(400, 'b');
		log.add("error", "the plugin sent: ", frame);
		const std::string shown = lastShown(log);
		for (std::size_t length = 4; length <= secret.size(); ++length)
			EXPECT_EQ(shown.find(secret.substr(0, length)), std::string::npos) << c.what << ": " << shown;
		EXPECT_EQ(shown.rfind("the plugin sent: " + std::string(c.secretAt, 'a').substr(0, 300), 0), 0u) << c.what;
		EXPECT_LT(shown.size(), 17 + 300 + 4u) << c.what;
	}
}

TEST(EventLog, AFrameIsCutAtTheStartOfACharacter)
{
	EventLog log(false);
	// "é" is two bytes: the 300th byte is the first half of one.
	std::string frame(299, 'a');
	for (int i = 0; i < 10; ++i)
		frame += "\xC3\xA9";
	log.add("info", "", frame);
	EXPECT_EQ(lastShown(log), std::string(299, 'a') + "…");
	log.add("info", "short: ", "kept whole");
	EXPECT_EQ(lastShown(log), "short: kept whole");
}

#include <string>

#include <gtest/gtest.h>

#include "player/LooseHttpAnswer.h"

using Progress = LooseHttpAnswer::Progress;

TEST(LooseHttpAnswer, TakesVlcsArtAnswersAndStrictOnesAlike)
{
	// A body limit of 16 bytes; the JPEG start holds LF and CR LF bytes of its own.
	const std::string jpeg("\xFF\xD8\xFF\xE0\0\x10JFIF\0\n\n\r\n", 16);
	struct Case { const char* what; std::string bytes; bool ended; Progress progress; unsigned status; std::string body; std::string failure; };
	const Case cases[] = {
		{"VLC's art", "HTTP/1.0 200 OK\r\nContent-Type: image/jpeg\nContent-Length: 16\n\n" + jpeg, false,
		 Progress::Complete, 200, jpeg, ""},
		{"VLC's missing art", "HTTP/1.0 404 Not found\r\nContent-Type: text/plain\nContent-Length: 5\n\nError", false,
		 Progress::Complete, 404, "Error", ""},
		{"CR LF throughout", "HTTP/1.1 401 Unauthorized\r\ncontent-length: 2\r\n\r\nno", false, Progress::Complete, 401, "no", ""},
		{"no reason phrase", "HTTP/1.1 500\r\nContent-Length: 0\r\n\r\n", false, Progress::Complete, 500, "", ""},
		{"bytes after the body are left", "HTTP/1.0 200 OK\nContent-Length: 2\n\nabcdef", false, Progress::Complete, 200, "ab", ""},
		{"no length: the body runs to the end", "HTTP/1.0 200 OK\n\nabc", true, Progress::Complete, 200, "abc", ""},
		{"no length, still open", "HTTP/1.0 200 OK\n\nabc", false, Progress::Incomplete, 0, "", ""},
		{"body still coming", "HTTP/1.0 200 OK\nContent-Length: 9\n\nabc", false, Progress::Incomplete, 0, "", ""},
		{"header still coming", "HTTP/1.0 200 OK\r\nContent-Ty", false, Progress::Incomplete, 0, "", ""},
		{"nothing yet", "", false, Progress::Incomplete, 0, "", ""},
		{"length over the limit", "HTTP/1.0 200 OK\nContent-Length: 17\n\n", false, Progress::Failed, 0, "", "body limit exceeded"},
		{"no length, over the limit", "HTTP/1.0 200 OK\n\n" + std::string(17, 'x'), false, Progress::Failed, 0, "",
		 "body limit exceeded"},
		{"not HTTP", "SSH-2.0-OpenSSH_9.2\r\n", false, Progress::Failed, 0, "", "the answer is not HTTP"},
		{"HTTP/2", "HTTP/2 200 OK\r\n\r\n", false, Progress::Failed, 0, "", "the answer is not HTTP"},
		{"a status of two digits", "HTTP/1.1 20 OK\r\n\r\n", false, Progress::Failed, 0, "", "the answer is not HTTP"},
		{"a header line without a colon", "HTTP/1.0 200 OK\nbroken\n\n", false, Progress::Failed, 0, "",
		 "bad header line in the answer"},
		{"a length that is no number", "HTTP/1.0 200 OK\nContent-Length: 1e3\n\n", false, Progress::Failed, 0, "",
		 "bad Content-Length in the answer"},
		{"a negative length", "HTTP/1.0 200 OK\nContent-Length: -1\n\n", false, Progress::Failed, 0, "",
		 "bad Content-Length in the answer"},
		{"two lengths", "HTTP/1.0 200 OK\nContent-Length: 1\nContent-Length: 1\n\nx", false, Progress::Failed, 0, "",
		 "bad Content-Length in the answer"},
		{"a header beyond 8 KiB", "HTTP/1.0 200 OK\nX: " + std::string(9000, 'p'), false, Progress::Failed, 0, "",
		 "header limit exceeded"},
	};
	for (const Case& c : cases)
	{
		unsigned status = 0;
		std::string body;
		std::string failure;
		EXPECT_EQ(LooseHttpAnswer::parse(c.bytes, c.ended, 16, status, body, failure), c.progress) << c.what;
		EXPECT_EQ(failure, c.failure) << c.what;
		if (c.progress != Progress::Complete)
			continue;
		EXPECT_EQ(status, c.status) << c.what;
		EXPECT_EQ(body, c.body) << c.what;
	}
}

#if defined(_WIN32)

#include "host/ESDPlatform.h"

#include <algorithm>

#include <windows.h>
#include <shellapi.h>

namespace
{
// UTF-16 text as UTF-8; empty text for text that is not valid UTF-16.
std::string Utf8FromWide(const wchar_t* inText, int inLength)
{
	if (inLength <= 0)
		return {};
	const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, inText, inLength, nullptr, 0, nullptr, nullptr);
	if (size <= 0)
		return {};
	std::string text(static_cast<size_t>(size), '\0');
	WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, inText, inLength, text.data(), size, nullptr, nullptr);
	return text;
}

// Releases what CommandLineToArgvW allocated.
struct LocalMemory
{
	explicit LocalMemory(void* inMemory) : mMemory(inMemory) {}
	~LocalMemory() { LocalFree(mMemory); }
	LocalMemory(const LocalMemory&) = delete;
	LocalMemory& operator=(const LocalMemory&) = delete;
	void* mMemory;
};
}

std::string ESDPlatform::GetExecutablePath()
{
	// The buffer grows until the whole path fits (paths may be longer than MAX_PATH).
	std::wstring buffer(MAX_PATH, L'\0');
	for (;;)
	{
		const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
		if (length == 0)
			return {};
		if (length < buffer.size())
		{
			std::string path = Utf8FromWide(buffer.data(), static_cast<int>(length));
			std::replace(path.begin(), path.end(), '\\', '/');
			return path;
		}
		if (buffer.size() >= 32768)
			return {};
		buffer.resize(buffer.size() * 2);
	}
}

std::vector<std::string> ESDPlatform::GetCommandLineArguments(int argc, const char* const argv[])
{
	// argv holds the arguments in the ANSI code page, which loses every character outside
	// it; the UTF-16 command line holds them all.
	int count = 0;
	wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
	if (arguments == nullptr)
		return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>{};
	const LocalMemory release(arguments);

	std::vector<std::string> result;
	for (int index = 1; index < count; ++index)
		result.push_back(Utf8FromWide(arguments[index], static_cast<int>(wcslen(arguments[index]))));
	return result;
}

void ESDPlatform::KeepFreedMemoryForReuse()
{
	// The process heap keeps freed blocks for reuse on its own; nothing to set.
}

#endif

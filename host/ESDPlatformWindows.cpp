#if defined(_WIN32)

#include "host/ESDPlatform.h"

#include <algorithm>

#include <climits>
#include <cstdlib>
#include <cwchar>

#include <windows.h>
#include <bcrypt.h>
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

// UTF-8 text as UTF-16; empty text for text that is not valid UTF-8.
std::wstring WideFromUtf8(const std::string& inText)
{
	if (inText.empty())
		return {};
	const int length = static_cast<int>(inText.size());
	const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, inText.data(), length, nullptr, 0);
	if (size <= 0)
		return {};
	std::wstring text(static_cast<size_t>(size), L'\0');
	MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, inText.data(), length, text.data(), size);
	return text;
}

// The part of a path before its last separator, or empty text for a name alone.
std::wstring FolderOf(const std::wstring& inPath)
{
	const size_t separator = inPath.find_last_of(L"\\/");
	return separator == std::wstring::npos ? std::wstring() : inPath.substr(0, separator);
}

// Closes a file handle when it goes.
struct FileHandle
{
	explicit FileHandle(HANDLE inHandle) : mHandle(inHandle) {}
	~FileHandle()
	{
		if (valid())
			CloseHandle(mHandle);
	}
	FileHandle(const FileHandle&) = delete;
	FileHandle& operator=(const FileHandle&) = delete;
	bool valid() const { return mHandle != INVALID_HANDLE_VALUE; }
	HANDLE mHandle;
};

bool WriteAllAndFlush(HANDLE inFile, const std::string& inContents)
{
	size_t written = 0;
	while (written < inContents.size())
	{
		const DWORD chunk = static_cast<DWORD>(std::min<size_t>(inContents.size() - written, 1 << 20));
		DWORD step = 0;
		if (!WriteFile(inFile, inContents.data() + written, chunk, &step, nullptr) || step == 0)
			return false;
		written += step;
	}
	return FlushFileBuffers(inFile) != 0;
}

// Writes a new file, or fails when one is there (ERROR_FILE_EXISTS); a file that could not be
// written whole is deleted.
bool WriteNewFile(const std::wstring& inPath, const std::string& inContents, DWORD& outError)
{
	bool written = false;
	{
		const FileHandle file(CreateFileW(inPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
		                                  FILE_ATTRIBUTE_NORMAL, nullptr));
		outError = file.valid() ? ERROR_SUCCESS : GetLastError();
		if (!file.valid())
			return false;
		written = WriteAllAndFlush(file.mHandle, inContents);
		if (!written)
			outError = GetLastError();
	}
	if (!written)
		DeleteFileW(inPath.c_str());
	return written;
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

std::vector<std::string> ESDPlatform::GetVlcSettingsFiles()
{
	const wchar_t* roaming = _wgetenv(L"APPDATA");
	if (roaming == nullptr || roaming[0] == L'\0')
		return {};
	const std::string folder = Utf8FromWide(roaming, static_cast<int>(wcslen(roaming)));
	if (folder.empty())
		return {};
	return {folder + "\\vlc\\vlcrc"};
}

bool ESDPlatform::FillWithSecureRandom(unsigned char* outBytes, std::size_t inSize)
{
	return inSize <= ULONG_MAX &&
	       BCryptGenRandom(nullptr, outBytes, static_cast<ULONG>(inSize), BCRYPT_USE_SYSTEM_PREFERRED_RNG) == 0;
}

ESDPlatform::FileRead ESDPlatform::ReadWholeFile(const std::string& inPath, std::size_t inLimit,
                                                 std::string& outContents)
{
	outContents.clear();
	const std::wstring path = WideFromUtf8(inPath);
	const FileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
	                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
	if (!file.valid())
	{
		const DWORD error = GetLastError();
		return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? FileRead::Missing : FileRead::Unreadable;
	}
	LARGE_INTEGER size{};
	if (!GetFileSizeEx(file.mHandle, &size) || size.QuadPart < 0 || static_cast<unsigned long long>(size.QuadPart) > inLimit)
		return FileRead::Unreadable;
	std::string contents(static_cast<size_t>(size.QuadPart), '\0');
	size_t done = 0;
	while (done < contents.size())
	{
		DWORD step = 0;
		if (!ReadFile(file.mHandle, contents.data() + done, static_cast<DWORD>(contents.size() - done), &step, nullptr) ||
		    step == 0)
			return FileRead::Unreadable;
		done += step;
	}
	outContents = std::move(contents);
	return FileRead::Read;
}

bool ESDPlatform::MakeFolderOf(const std::string& inPath)
{
	const std::wstring folder = FolderOf(WideFromUtf8(inPath));
	if (folder.empty())
		return !inPath.empty();
	// Each step from the drive down; "C:" and the like are there already.
	for (size_t separator = folder.find_first_of(L"\\/");; separator = folder.find_first_of(L"\\/", separator + 1))
	{
		const std::wstring step = folder.substr(0, separator);
		if (!step.empty() && step.back() != L':' && !CreateDirectoryW(step.c_str(), nullptr) &&
		    GetLastError() != ERROR_ALREADY_EXISTS && GetLastError() != ERROR_ACCESS_DENIED)
			return false;
		if (separator == std::wstring::npos)
			break;
	}
	const DWORD attributes = GetFileAttributesW(folder.c_str());
	return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

ESDPlatform::FileCreate ESDPlatform::CreateNewFile(const std::string& inPath, const std::string& inContents)
{
	DWORD error = ERROR_SUCCESS;
	if (WriteNewFile(WideFromUtf8(inPath), inContents, error))
		return FileCreate::Created;
	return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? FileCreate::Exists : FileCreate::Failed;
}

bool ESDPlatform::ReplaceFile(const std::string& inPath, const std::string& inContents)
{
	const std::wstring path = WideFromUtf8(inPath);
	if (path.empty())
		return false;
	// A name of its own beside the file: the process id and a random number.
	unsigned char random[8] = {};
	if (!FillWithSecureRandom(random, sizeof random))
		return false;
	std::wstring temporary = path + L"." + std::to_wstring(GetCurrentProcessId()) + L".";
	for (unsigned char byte : random)
		temporary += L"0123456789abcdef"[byte % 16];
	DWORD error = ERROR_SUCCESS;
	if (!WriteNewFile(temporary, inContents, error))
		return false;
	if (!MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
	{
		DeleteFileW(temporary.c_str());
		return false;
	}
	return true;
}

#endif

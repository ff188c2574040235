// Stored files on Windows: the steps of a replacement (platform/file_replacement.h), reading a
// file whole, and the questions about folders. Paths arrive as UTF-8 and go to the wide-character
// functions, so any name the file dialogs give works whatever the system's code page. A symbolic
// link is followed to its target, which is looked at before anything opens it: a folder or a file
// marked read-only is refused, and opening it for writing (which changes nothing yet) tells
// whether this user may write it at all and whether it is a file on a disk. The new content goes
// to a temporary file beside it, flushed to the disk, that ReplaceFileW puts in its place (keeping
// the old file's attributes and permissions). The system's error codes become the errno values
// that platform/system_text.h describes in Spanish.
#include "platform/stored_files.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cwchar>

#include "platform/file_replacement.h"
#include "platform/windows/windows_names.h"

namespace visor {

namespace {

std::string Utf8(const std::wstring& wide) {
    if (wide.empty()) return std::string();
    const int size = static_cast<int>(wide.size());
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(std::max(length, 0)), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, text.data(), length, nullptr, nullptr);
    return text;
}

class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() {
        if (valid()) ::CloseHandle(handle_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle_; }
    // Closes now, for the errors a delayed write reports only at the close.
    bool close() {
        const HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return ::CloseHandle(handle) != 0;
    }

private:
    HANDLE handle_;
};

constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

Handle OpenExisting(const std::wstring& path, DWORD access) {
    return Handle(::CreateFileW(path.c_str(), access, SHARE_ALL, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
}

// A file on a disk, not a device, a pipe or a console that happens to answer to a file name.
bool OnDisk(const Handle& file) { return ::GetFileType(file.get()) == FILE_TYPE_DISK; }

bool WriteAll(HANDLE file, const std::vector<std::uint8_t>& content) {
    std::size_t done = 0;
    while (done < content.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(content.size() - done, 1u << 30));
        DWORD put = 0;
        if (!::WriteFile(file, content.data() + done, chunk, &put, nullptr)) return false;
        done += put;
    }
    return true;
}

bool ReadAll(HANDLE file, std::vector<std::uint8_t>& content) {
    std::uint8_t chunk[8192];
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(file, chunk, sizeof chunk, &got, nullptr)) return false;
        if (got == 0) return true;
        content.insert(content.end(), chunk, chunk + got);
    }
}

bool SetSize(HANDLE file, long long size) {
    LARGE_INTEGER position;
    position.QuadPart = size;
    return ::SetFilePointerEx(file, position, nullptr, FILE_BEGIN) && ::SetEndOfFile(file);
}

bool Rewind(HANDLE file) {
    LARGE_INTEGER start;
    start.QuadPart = 0;
    return ::SetFilePointerEx(file, start, nullptr, FILE_BEGIN) != 0;
}

// A path the system gives back ("\\?\C:\dir\file", "\\?\UNC\server\share\file") as people write it.
std::wstring WithoutLongPrefix(const std::wstring& path) {
    if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) return L"\\\\" + path.substr(8);
    if (path.rfind(L"\\\\?\\", 0) == 0) return path.substr(4);
    return path;
}

// The file `path` stands for: a symbolic link (or a chain of them) is followed to its end.
// `exists` is false when nothing is there yet.
bool ResolveLinks(const std::string& path, std::wstring& target, DWORD& attributes, bool& exists,
                  std::string& error) {
    target = Wide(path);
    attributes = ::GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD code = ::GetLastError();
        if (code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND) {
            error = Described("no se puede examinar", path, ErrnoFrom(code));
            return false;
        }
        exists = false;
        return true;
    }
    exists = true;
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return true;
    // Opening without FILE_FLAG_OPEN_REPARSE_POINT follows the links; the handle names the end.
    Handle end(::CreateFileW(target.c_str(), 0, SHARE_ALL, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                             nullptr));
    if (!end.valid()) {
        error = Described("no se puede seguir el enlace", path, LastErrno());
        return false;
    }
    std::wstring final(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetFinalPathNameByHandleW(end.get(), final.data(), static_cast<DWORD>(final.size()), 0);
        if (length == 0) {
            error = Described("no se puede seguir el enlace", path, LastErrno());
            return false;
        }
        if (length < final.size()) {
            final.resize(length);
            break;
        }
        final.resize(length + 1);
    }
    target = WithoutLongPrefix(final);
    attributes = ::GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        error = Described("no se puede examinar", Utf8(target), LastErrno());
        return false;
    }
    return true;
}

// Creates a fresh temporary file next to `path`; invalid with the error in `failure`.
Handle CreateTemporary(const std::wstring& path, std::wstring& tempPath, DWORD& failure) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath =
            path + L".tmp-" + std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(attempt);
        HANDLE file = ::CreateFileW(tempPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) return Handle(file);
        failure = ::GetLastError();
        if (failure != ERROR_FILE_EXISTS && failure != ERROR_ALREADY_EXISTS)
            return Handle(INVALID_HANDLE_VALUE);
    }
    return Handle(INVALID_HANDLE_VALUE);
}

// Writes `content` to a temporary file beside `target` and puts it in the target's place.
// `replacing`: a file is there, which keeps its attributes and permissions through ReplaceFileW;
// when the folder refuses the temporary file the answer is WouldChangeTheFile.
Beside WriteBeside(const std::wstring& target, const std::vector<std::uint8_t>& content, bool replacing,
                   std::string& error) {
    std::wstring tempPath;
    DWORD failure = 0;
    Handle file = CreateTemporary(target, tempPath, failure);
    if (!file.valid()) {
        if (replacing && (failure == ERROR_ACCESS_DENIED || failure == ERROR_WRITE_PROTECT))
            return Beside::WouldChangeTheFile;
        error = Described("no se puede crear", Utf8(tempPath), ErrnoFrom(failure));
        return Beside::Failed;
    }
    bool ok = WriteAll(file.get(), content) && ::FlushFileBuffers(file.get());
    failure = ::GetLastError();
    if (!file.close() && ok) {
        ok = false;
        failure = ::GetLastError();
    }
    if (!ok) {
        error = Described("no se puede escribir", Utf8(tempPath), ErrnoFrom(failure));
        ::DeleteFileW(tempPath.c_str());
        return Beside::Failed;
    }
    const auto moveOver = [&] {
        return ::MoveFileExW(tempPath.c_str(), target.c_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    };
    const bool moved = replacing ? ::ReplaceFileW(target.c_str(), tempPath.c_str(), nullptr,
                                                  REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0
                                 : moveOver();
    if (moved) return Beside::Written;
    failure = ::GetLastError();
    // The old file went aside under a name of the system's, the new one kept its own: put it in place.
    if (failure == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2 && moveOver()) return Beside::Written;
    ::DeleteFileW(tempPath.c_str());
    // The old file is untouched when another program holds it open or the folder lets nothing be
    // renamed in it: written in place it stays the same file.
    if (replacing &&
        (failure == ERROR_SHARING_VIOLATION || failure == ERROR_ACCESS_DENIED ||
         failure == ERROR_UNABLE_TO_REMOVE_REPLACED || failure == ERROR_UNABLE_TO_MOVE_REPLACEMENT))
        return Beside::WouldChangeTheFile;
    error = Described("no se puede reemplazar", Utf8(target), ErrnoFrom(failure));
    return Beside::Failed;
}

// Makes room for the file to grow to `newSize` before any byte of it changes, so that a full disk
// refuses the write while the old content is still whole.
bool ReserveGrowth(HANDLE file, long long oldSize, long long newSize) {
    if (newSize <= oldSize) return true;
    if (SetSize(file, newSize)) return true;
    const DWORD failure = ::GetLastError();
    SetSize(file, oldSize);
    ::SetLastError(failure);
    return false;
}

// `oldContent`, when it could be read, is put back if the write fails half-way.
bool WriteInPlace(const std::wstring& target, const std::vector<std::uint8_t>& content, bool keepOldTail,
                  long long oldSize, const std::vector<std::uint8_t>* oldContent, std::string& error) {
    Handle file = OpenExisting(target, GENERIC_READ | GENERIC_WRITE);
    if (!file.valid()) {
        error = Described("no se puede escribir", Utf8(target), LastErrno());
        return false;
    }
    const long long newSize = static_cast<long long>(content.size());
    if (!ReserveGrowth(file.get(), oldSize, newSize)) {
        error = Described("no se puede escribir", Utf8(target), LastErrno());
        return false;
    }
    bool ok = Rewind(file.get()) && WriteAll(file.get(), content) &&
              (keepOldTail || SetSize(file.get(), newSize)) && ::FlushFileBuffers(file.get());
    DWORD failure = ::GetLastError();
    if (!ok && oldContent && Rewind(file.get()) && WriteAll(file.get(), *oldContent) &&
        SetSize(file.get(), oldSize)) {
        ::FlushFileBuffers(
            file.get());  // the old bytes lie where they were: rewriting them needs no new space
    }
    if (!file.close() && ok) {
        ok = false;
        failure = ::GetLastError();
    }
    if (!ok) error = Described("no se puede escribir", Utf8(target), ErrnoFrom(failure));
    return ok;
}

}  // namespace

struct FileReplacement::System {
    std::string path;
    std::wstring target;  // the end of the path's links
    std::string shown;
    bool exists = false;
    long long size = 0;
};

FileReplacement::FileReplacement(const std::string& path) : system_(std::make_unique<System>()) {
    system_->path = path;
}

FileReplacement::~FileReplacement() = default;

bool FileReplacement::find(FoundFile& found, std::string& error) {
    System& s = *system_;
    DWORD attributes = 0;
    if (!ResolveLinks(s.path, s.target, attributes, s.exists, error)) return false;
    s.shown = s.target == Wide(s.path) ? s.path : Utf8(s.target);
    found.exists = s.exists;
    // A device or a pipe shows only once opened.
    found.regular = s.exists && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    found.readOnlyMark = s.exists && (attributes & FILE_ATTRIBUTE_READONLY);
    found.shown = s.shown;
    return true;
}

bool FileReplacement::openForWriting(WritableFile& file, std::string& error) {
    System& s = *system_;
    // Closed again at once: the write in place opens it anew, and an open handle would stand in
    // the way of the rename.
    Handle writer = OpenExisting(s.target, GENERIC_WRITE);
    if (!writer.valid()) {
        error = Described("no se puede escribir", s.shown, LastErrno());
        return false;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!OnDisk(writer) || !::GetFileInformationByHandle(writer.get(), &info)) {
        error = NotRegular(s.shown);
        return false;
    }
    s.size = (static_cast<long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    file.size = s.size;
    file.links = info.nNumberOfLinks;
    return true;
}

OldBytes FileReplacement::readOld() {
    OldBytes old;
    Handle reader = OpenExisting(system_->target, GENERIC_READ);
    if (!reader.valid()) {
        const DWORD code = ::GetLastError();
        old.errorNumber = ErrnoFrom(code);
        // Refused by its permissions, or held by a program that lets nobody read it.
        const bool refused =
            code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION;
        old.outcome = refused ? OldBytes::Refused : OldBytes::Failed;
        return old;
    }
    if (!ReadAll(reader.get(), old.bytes)) {
        old.errorNumber = LastErrno();
        old.bytes.clear();
        return old;
    }
    old.outcome = OldBytes::Read;
    return old;
}

Beside FileReplacement::writeBeside(const std::vector<std::uint8_t>& content, std::string& error) {
    return WriteBeside(system_->target, content, system_->exists, error);
}

bool FileReplacement::writeInPlace(const std::vector<std::uint8_t>& content, bool keepOldTail,
                                   const std::vector<std::uint8_t>* oldContent, std::string& error) {
    return WriteInPlace(system_->target, content, keepOldTail, system_->size, oldContent, error);
}

StoredFileRead ReadRegularFile(const std::string& path, std::uint64_t largest) {
    StoredFileRead result;
    const std::wstring name = Wide(path);
    const DWORD attributes = path.empty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        result.errorNumber = path.empty() ? ENOENT : LastErrno();
        return result;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        result.errorNumber = EISDIR;
        return result;
    }
    Handle file = OpenExisting(name, GENERIC_READ);
    if (!file.valid()) {
        result.errorNumber = LastErrno();
        return result;
    }
    if (!OnDisk(file)) {
        result.errorNumber = EINVAL;
        return result;
    }
    LARGE_INTEGER size{};
    if (::GetFileSizeEx(file.get(), &size) && static_cast<std::uint64_t>(size.QuadPart) > largest) {
        result.errorNumber = EFBIG;
        return result;
    }
    if (!ReadAll(file.get(), result.bytes)) {
        result.errorNumber = LastErrno();
        result.bytes.clear();
        return result;
    }
    if (result.bytes.size() > largest) {  // it grew while it was read
        result.errorNumber = EFBIG;
        result.bytes.clear();
        return result;
    }
    result.ok = true;
    return result;
}

bool FileExists(const std::string& path) {
    if (path.empty()) return false;
    const std::wstring name = Wide(path);
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    Handle file = OpenExisting(name, GENERIC_READ);
    return file.valid() && OnDisk(file);
}

bool ReadableByOthers(const std::string&) { return false; }

bool PathExists(const std::string& path) {
    return !path.empty() && ::GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool FileWritable(const std::string& path) {
    if (path.empty()) return false;
    const std::wstring name = Wide(path);
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)))
        return false;
    Handle file = OpenExisting(name, GENERIC_WRITE);
    return file.valid() && OnDisk(file);
}

bool DirectoryWritable(const std::string& directory) {
    // Windows ignores the read-only mark on folders and keeps the real answer in their
    // permissions: the one way to know is to create a file there, which goes when it is closed.
    const std::wstring probe =
        Wide(directory) + L"\\visor-probe-" + std::to_wstring(::GetCurrentProcessId()) + L".tmp";
    Handle file(::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    return file.valid();
}

bool MakeDirectories(const std::string& directory) {
    if (directory.empty()) return false;
    const std::wstring name = Wide(directory);
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const auto slash = directory.find_last_of("/\\");
    if (slash != std::string::npos && slash > 0 && !MakeDirectories(directory.substr(0, slash))) return false;
    return ::CreateDirectoryW(name.c_str(), nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS;
}

}  // namespace visor

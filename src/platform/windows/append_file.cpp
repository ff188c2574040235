// Appending files on Windows: one WriteFile per append at the file's end straight into the
// system's cache, the file cut back to its size before when one fails half-way, and the file's
// volume and index compared with what its name leads to, to notice a removed folder. The disk is
// asked for its copy (FlushFileBuffers) by the file's BackgroundSync, or by the caller of
// syncNow(); the file waits for a sync under way before it closes. A name is never followed: a
// reparse point (a symbolic link, a junction) is opened as itself and refused, a new file is
// created with CREATE_NEW, and a device or a file with other hard links is refused.
#include "platform/append_file.h"

#include <windows.h>

#include <cerrno>

#include "platform/background_sync.h"
#include "platform/windows/windows_names.h"

namespace visor {

namespace {

constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool SameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow;
}

class WindowsAppendFile : public AppendFile {
public:
    WindowsAppendFile(HANDLE file, std::wstring path, long long size, const BY_HANDLE_FILE_INFORMATION& id)
        : file_(file), path_(std::move(path)), size_(size), id_(id) {}
    ~WindowsAppendFile() override {
        syncer_.reset();  // after the sync asked for last
        ::CloseHandle(file_);
    }
    WindowsAppendFile(const WindowsAppendFile&) = delete;
    WindowsAppendFile& operator=(const WindowsAppendFile&) = delete;

    bool append(std::string_view bytes) override {
        LARGE_INTEGER end{};
        end.QuadPart = size_;
        if (!::SetFilePointerEx(file_, end, nullptr, FILE_BEGIN)) {
            error_ = LastErrno();
            return false;
        }
        std::size_t done = 0;
        while (done < bytes.size()) {
            DWORD wrote = 0;
            const auto chunk = static_cast<DWORD>(bytes.size() - done);
            if (!::WriteFile(file_, bytes.data() + done, chunk, &wrote, nullptr) || wrote == 0) {
                error_ = wrote == 0 && ::GetLastError() == ERROR_SUCCESS ? ENOSPC : LastErrno();
                // What went in of this append is taken back: the file ends with whole appends.
                if (done > 0 &&
                    !(::SetFilePointerEx(file_, end, nullptr, FILE_BEGIN) && ::SetEndOfFile(file_)))
                    size_ += static_cast<long long>(done);
                return false;
            }
            done += wrote;
        }
        size_ += static_cast<long long>(done);
        return true;
    }

    bool sync() override {
        // The thread comes with the first sync: a file synced by its writer thread has none.
        if (!syncer_) syncer_ = std::make_unique<BackgroundSync>([this] { return flush(); });
        if (const int failed = syncer_->error()) {
            error_ = failed;
            return false;
        }
        syncer_->request();
        return true;
    }

    bool syncNow() override {
        int failed = syncer_ ? syncer_->error() : 0;
        if (failed == 0) failed = flush();
        if (failed != 0) error_ = failed;
        return failed == 0;
    }

    long long size() const override { return size_; }

    bool stillNamed() const override {
        const HANDLE byName = ::CreateFileW(path_.c_str(), 0, SHARE_ALL, nullptr, OPEN_EXISTING,
                                            FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (byName == INVALID_HANDLE_VALUE) return false;
        BY_HANDLE_FILE_INFORMATION info{};
        const bool same = ::GetFileInformationByHandle(byName, &info) && SameFile(info, id_);
        ::CloseHandle(byName);
        return same;
    }

    int errorNumber() const override { return error_; }

private:
    // On the sync thread, or on the caller's for syncNow().
    int flush() { return ::FlushFileBuffers(file_) ? 0 : LastErrno(); }

    HANDLE file_;
    std::wstring path_;
    long long size_;
    BY_HANDLE_FILE_INFORMATION id_;
    int error_ = 0;
    std::unique_ptr<BackgroundSync> syncer_;  // from the first sync()
};

class WindowsAppendFiles : public AppendFiles {
public:
    std::unique_ptr<AppendFile> open(const std::string& path, int& errorNumber) override {
        const std::wstring wide = Wide(path);
        const DWORD attributes = ::GetFileAttributesW(wide.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            errorNumber = EISDIR;
            return nullptr;
        }
        const auto openAs = [&](DWORD disposition) {
            return ::CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                 disposition, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        };
        HANDLE file = openAs(CREATE_NEW);
        if (file == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_FILE_EXISTS)
            file = openAs(OPEN_EXISTING);
        if (file == INVALID_HANDLE_VALUE) {
            errorNumber = LastErrno();
            return nullptr;
        }
        LARGE_INTEGER size{};
        BY_HANDLE_FILE_INFORMATION id{};
        errorNumber = 0;
        if (::GetFileType(file) != FILE_TYPE_DISK || !::GetFileSizeEx(file, &size) ||
            !::GetFileInformationByHandle(file, &id)) {
            errorNumber = EINVAL;
        } else if (id.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            errorNumber = ELOOP;
        } else if (id.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            errorNumber = EISDIR;
        } else if (id.nNumberOfLinks > 1) {
            errorNumber = EMLINK;
        }
        if (errorNumber != 0) {
            ::CloseHandle(file);
            return nullptr;
        }
        return std::make_unique<WindowsAppendFile>(file, wide, size.QuadPart, id);
    }

    bool isFolder(const std::string& path) override {
        const DWORD attributes = ::GetFileAttributesW(Wide(path).c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    }

    // The folder's own permissions tell only at the first file; a folder marked read-only still
    // takes new files on Windows.
    bool canCreateIn(const std::string& path) override { return isFolder(path); }

    bool exists(const std::string& path) override {
        return ::GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
    }

    std::string tail(const std::string& path, std::size_t count) override {
        const HANDLE file = ::CreateFileW(Wide(path).c_str(), GENERIC_READ, SHARE_ALL, nullptr, OPEN_EXISTING,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return {};
        std::string bytes;
        LARGE_INTEGER size{};
        if (::GetFileType(file) == FILE_TYPE_DISK && ::GetFileSizeEx(file, &size) && size.QuadPart > 0) {
            const auto total = static_cast<unsigned long long>(size.QuadPart);
            const std::size_t n = total < count ? static_cast<std::size_t>(total) : count;
            LARGE_INTEGER from{};
            from.QuadPart = static_cast<long long>(total - n);
            bytes.resize(n);
            DWORD got = 0;
            if (!::SetFilePointerEx(file, from, nullptr, FILE_BEGIN) ||
                !::ReadFile(file, bytes.data(), static_cast<DWORD>(n), &got, nullptr))
                got = 0;
            bytes.resize(got);
        }
        ::CloseHandle(file);
        return bytes;
    }
};

}  // namespace

AppendFiles& SystemAppendFiles() {
    static WindowsAppendFiles files;
    return files;
}

}  // namespace visor

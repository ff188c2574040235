// Appending files on Windows: one WriteFile per append at the file's end straight into the
// system's cache, the file cut back to its size before when one fails half-way, and the file's
// volume and index compared with what its name leads to, to notice a removed folder. The disk is
// asked for its copy (FlushFileBuffers) by a thread of the file's own, so that a slow card or stick
// never holds the program's thread; the file waits for it before it closes.
#include "platform/append_file.h"

#include <windows.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>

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
        : file_(file), path_(std::move(path)), size_(size), id_(id), syncer_([this] { syncLoop(); }) {}
    ~WindowsAppendFile() override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            closing_ = true;
        }
        wake_.notify_one();
        syncer_.join();  // after the sync asked for last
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
        if (const int failed = syncError_.load()) {
            error_ = failed;
            return false;
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            syncWanted_ = true;
        }
        wake_.notify_one();
        return true;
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
    void syncLoop() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return syncWanted_ || closing_; });
            if (!syncWanted_) return;
            syncWanted_ = false;
            lock.unlock();
            if (!::FlushFileBuffers(file_)) syncError_.store(LastErrno());
            lock.lock();
        }
    }

    HANDLE file_;
    std::wstring path_;
    long long size_;
    BY_HANDLE_FILE_INFORMATION id_;
    int error_ = 0;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool syncWanted_ = false;
    bool closing_ = false;
    std::atomic<int> syncError_{0};
    std::thread syncer_;  // last: it starts once the rest is there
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
        const HANDLE file = ::CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                          nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            errorNumber = LastErrno();
            return nullptr;
        }
        LARGE_INTEGER size{};
        BY_HANDLE_FILE_INFORMATION id{};
        if (::GetFileType(file) != FILE_TYPE_DISK || !::GetFileSizeEx(file, &size) ||
            !::GetFileInformationByHandle(file, &id)) {
            errorNumber = EINVAL;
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

#pragma once
// Real files that aren't plain files, and a disk that is full: a FIFO that
// tells whether anyone opened it, a device node, a small tmpfs.
#include <QDir>
#include <QFile>
#include <QString>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace disctrace::testing {

inline std::string localPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// What is at the path, links not followed: 'f' file, 'd' folder, 'l' link,
// 'p' FIFO, 'c' character device, '-' nothing, '?' anything else.
inline char kindOf(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return '-';
    if (S_ISREG(st.st_mode))
        return 'f';
    if (S_ISDIR(st.st_mode))
        return 'd';
    if (S_ISLNK(st.st_mode))
        return 'l';
    if (S_ISFIFO(st.st_mode))
        return 'p';
    if (S_ISCHR(st.st_mode))
        return 'c';
    return '?';
}

// A device node that reads as empty and swallows writes, as /dev/null does.
// Empty when it was made, else why it couldn't be.
inline std::string makeNullDevice(const std::string& path)
{
    if (::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        return "mknod of a character device failed: " + std::generic_category().message(errno);
    return {};
}

// A FIFO, watched from another thread: if anyone opens it for reading, the
// watcher sees it (its non-blocking open for writing then succeeds) and lets
// the reader go at once with an end of file, so that a reader that would
// have hung is seen instead.
class WatchedFifo {
public:
    explicit WatchedFifo(std::string path) : path_(std::move(path))
    {
        made_ = ::mkfifo(path_.c_str(), 0644) == 0;
        if (made_)
            watcher_ = std::thread([this] { watch(); });
    }
    ~WatchedFifo()
    {
        stop_ = true;
        if (watcher_.joinable())
            watcher_.join();
    }
    WatchedFifo(const WatchedFifo&) = delete;
    WatchedFifo& operator=(const WatchedFifo&) = delete;

    bool made() const { return made_; }
    const std::string& path() const { return path_; }
    bool openedForReading() const { return opened_; }

private:
    void watch()
    {
        while (!stop_) {
            const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                opened_ = true;
                ::close(fd);
            }
            ::usleep(1000);
        }
    }

    std::string path_;
    bool made_ = false;
    std::atomic<bool> stop_{false};
    std::atomic<bool> opened_{false};
    std::thread watcher_;
};

// A tmpfs of 64 kB mounted over a folder for the life of the object, which
// fill() fills to its last byte. Mounting needs a privilege: why() says why
// it isn't mounted.
class SmallTmpfs {
public:
    explicit SmallTmpfs(const QString& folder) : folder_(localPath(folder))
    {
        if (::mount("tmpfs", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0755") != 0)
            why_ = "can't mount a tmpfs here: " + std::generic_category().message(errno);
    }
    ~SmallTmpfs()
    {
        if (why_.empty())
            ::umount2(folder_.c_str(), MNT_DETACH);
    }
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;

    bool mounted() const { return why_.empty(); }
    const std::string& why() const { return why_; }
    std::string filler() const { return folder_ + "/filler"; }

    // Writes the filler until the file system refuses a single byte more.
    bool fill() const
    {
        const int fd = ::open(filler().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        static const char block[4096] = {};
        for (std::size_t size : {sizeof block, std::size_t(1)}) {
            while (::write(fd, block, size) > 0) {
            }
        }
        const bool full = errno == ENOSPC;
        ::close(fd);
        return full;
    }
    void unfill() const { ::unlink(filler().c_str()); }

private:
    std::string folder_;
    std::string why_;
};

// The names in a folder, dot files included, sorted.
inline std::vector<std::string> entriesOf(const std::string& folder)
{
    std::vector<std::string> names;
    const QStringList list = QDir(QFile::decodeName(folder.c_str()))
                                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : list)
        names.push_back(QFile::encodeName(name).toStdString());
    return names;
}

} // namespace disctrace::testing

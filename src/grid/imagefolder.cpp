#include "grid/imagefolder.h"

#include "grid/imagetextreader.h"
#include "grid/picturecodec.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string_view>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace disctrace {

namespace {

ImageFolder::WriteFault& writeFault()
{
    static ImageFolder::WriteFault fault;
    return fault;
}

QString qpath(const std::string& path) { return QString::fromStdString(path); }

// The system's own sentence for an error; strerror_r, as writes may run on
// more than one thread.
Failure reasonOf(int error)
{
    char buffer[256];
    return Failure::ofSystem(::strerror_r(error, buffer, sizeof buffer));
}

// A NUL in a path would end it early, naming another file.
bool cutShort(const std::string& path) { return path.find('\0') != std::string::npos; }

const Failure isFolder = Failure::of(FailureReason::IsFolder);
const Failure linkOutside = Failure::of(FailureReason::LinkOutsideFolder);
const Failure linkToNothing = Failure::of(FailureReason::LinkToNothing);
const Failure noReader = Failure::of(FailureReason::FifoWithoutReader);
const Failure tooLarge = Failure::of(FailureReason::TooLargeForImage);
const Failure tooLargePicture = Failure::of(FailureReason::TooLargeForPicture);
const Failure changed = Failure::of(FailureReason::ChangedWhileWritten);

WriteResult failure(const std::string& path, const Failure& reason)
{
    return AbstractImageFolder::writeFailure(path, reason);
}

// Why that is no regular file; none when it is one.
Failure notRegularReason(const struct stat& st)
{
    if (S_ISREG(st.st_mode))
        return {};
    return S_ISDIR(st.st_mode) ? isFolder : Failure::of(FailureReason::NotRegularFile);
}

// A descriptor, closed when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept
    {
        reset(std::exchange(other.fd_, -1));
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    void reset(int fd = -1)
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }
    // Closes now; the error of the close, or 0.
    int close()
    {
        const int error = fd_ >= 0 && ::close(fd_) != 0 ? errno : 0;
        fd_ = -1;
        return error;
    }

private:
    int fd_;
};

std::string realPath(const std::string& path, int& error)
{
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) {
        error = errno;
        return {};
    }
    std::string result(real);
    std::free(real);
    error = 0;
    return result;
}

// ---- Reading ----------------------------------------------------------------

struct OpenedForReading {
    Fd fd;
    bool missing = false;
    Failure failure;
    std::int64_t size = 0;
};

// Looked at before it is opened, so that no FIFO or device is ever opened
// (that can block, or do things of its own); the open can't block either,
// and what it opened is looked at again, in case the name changed hands.
OpenedForReading openRegular(const std::string& path)
{
    OpenedForReading r;
    struct stat st {};
    auto refuse = [&](int error) {
        r.missing = error == ENOENT;
        r.failure = reasonOf(error);
        r.fd.reset();
        return std::move(r);
    };
    if (cutShort(path))
        return refuse(EINVAL);
    if (::stat(path.c_str(), &st) != 0)
        return refuse(errno);
    if (Failure why = notRegularReason(st); why.failed()) {
        r.failure = std::move(why);
        return r;
    }
    r.fd.reset(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!r.fd || ::fstat(r.fd.get(), &st) != 0)
        return refuse(errno);
    if (Failure why = notRegularReason(st); why.failed()) {
        r.fd.reset();
        r.failure = std::move(why);
        return r;
    }
    r.size = std::int64_t(st.st_size);
    return r;
}

// Bytes read, 0 at the end, -1 on an error.
ssize_t readSome(int fd, char* buffer, std::size_t size)
{
    for (;;) {
        const ssize_t n = ::read(fd, buffer, size);
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

// ---- Writing ----------------------------------------------------------------

std::optional<std::size_t> faultFor(const std::string& fileName)
{
    if (!writeFault())
        return std::nullopt;
    return writeFault()(fileName);
}

// Every byte, on through short writes; the error that stopped it, or 0.
int writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return EIO;
        data += n;
        size -= std::size_t(n);
    }
    return 0;
}

int writeBytes(int fd, const std::string& bytes, const std::string& faultName)
{
    const std::optional<std::size_t> faultAt = faultFor(faultName);
    const std::size_t count = faultAt ? std::min(bytes.size(), *faultAt) : bytes.size();
    if (const int error = writeAll(fd, bytes.data(), count))
        return error;
    return faultAt ? ENOSPC : 0;
}

// While it lives, a reader that went away makes a write fail with EPIPE
// instead of ending the program.
class PipeSignalHeld {
public:
    PipeSignalHeld()
    {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        wasPending_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
    }
    ~PipeSignalHeld()
    {
        sigset_t pending;
        sigpending(&pending);
        if (!wasPending_ && sigismember(&pending, SIGPIPE) == 1) {
            const timespec now{};
            sigtimedwait(&pipe_, nullptr, &now);
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    PipeSignalHeld(const PipeSignalHeld&) = delete;
    PipeSignalHeld& operator=(const PipeSignalHeld&) = delete;

private:
    sigset_t pipe_;
    sigset_t old_;
    bool wasPending_ = false;
};

} // namespace

std::string ImageFolder::temporaryName()
{
    static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    std::string name = ImageFolder::temporaryPrefix;
    for (int k = 0; k < 6; ++k)
        name += letters[random() % (sizeof letters - 1)];
    return name + ImageFolder::temporarySuffix;
}

namespace {

// Writes the bytes to a new file in the folder dir, syncs it and renames it
// to name, replacing whatever had that name; a rename never follows a link.
// The temporary file is made with O_EXCL and O_NOFOLLOW, so no link is
// followed there either. mode: the permissions of the file replaced, none
// for a new file. An old file the user may not write is refused, as a
// shell's > would refuse it: the rename alone asks only the folder.
WriteResult replaceIn(int dir, const std::string& name, std::optional<mode_t> mode, const std::string& bytes,
                      const std::string& shown, const std::string& faultName)
{
    if (mode && ::faccessat(dir, name.c_str(), W_OK, AT_EACCESS) != 0)
        return failure(shown, reasonOf(errno));
    std::string temporary;
    Fd fd;
    for (int attempt = 1; !fd; ++attempt) {
        temporary = ImageFolder::temporaryName();
        fd.reset(::openat(dir, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (!fd && (errno != EEXIST || attempt == 100))
            return failure(shown, reasonOf(errno));
    }
    if (mode)
        ::fchmod(fd.get(), *mode & 0777); // as the old file was; no reason to fail the write
    int error = writeBytes(fd.get(), bytes, faultName);
    if (!error && ::fsync(fd.get()) != 0)
        error = errno;
    if (const int closeError = fd.close(); !error)
        error = closeError;
    if (!error && ::renameat(dir, temporary.c_str(), dir, name.c_str()) != 0)
        error = errno;
    if (error) {
        ::unlinkat(dir, temporary.c_str(), 0);
        return failure(shown, reasonOf(error));
    }
    // The new name lasts through a power cut once the folder is synced. Some
    // file systems can't sync a folder; the file is whole either way.
    ::fsync(dir);
    return {};
}

std::pair<std::string, std::string> splitPath(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// A device or a FIFO: written where it is, never replaced.
WriteResult writeInPlace(const std::string& path, const struct stat& st, const std::string& bytes,
                         const std::string& faultName)
{
    Fd fd(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd)
        return failure(path, S_ISFIFO(st.st_mode) && errno == ENXIO ? noReader : reasonOf(errno));
    struct stat now {};
    if (::fstat(fd.get(), &now) != 0)
        return failure(path, reasonOf(errno));
    if (S_ISREG(now.st_mode) || S_ISDIR(now.st_mode))
        return failure(path, changed); // writing over a regular file in place would tear it
    // Opened without waiting for a reader; the writing itself waits for a
    // slow one.
    if (const int flags = ::fcntl(fd.get(), F_GETFL); flags >= 0)
        ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
    int error = 0;
    {
        const PipeSignalHeld held;
        error = writeBytes(fd.get(), bytes, faultName);
    }
    if (const int closeError = fd.close(); !error)
        error = closeError;
    if (error)
        return failure(path, reasonOf(error));
    return {};
}

} // namespace

void ImageFolder::setWriteFault(WriteFault fault) { writeFault() = std::move(fault); }

std::string ImageFolder::pathOf(const std::string& fileName) const
{
    return QDir(qpath(folder_)).filePath(qpath(fileName)).toStdString();
}

WriteResult ImageFolder::write(const std::string& fileName, const std::string& bytes) const
{
    const std::string shown = pathOf(fileName);
    if (!isNameInFolder(fileName) || cutShort(folder_))
        return notANameFailure(shown);
    int error = 0;
    const std::string canonical = realPath(folder_, error);
    if (error)
        return failure(shown, reasonOf(error));
    Fd dir(::open(canonical.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir)
        return failure(shown, reasonOf(errno));

    struct stat st {};
    if (::fstatat(dir.get(), fileName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT)
            return failure(shown, reasonOf(errno));
        return replaceIn(dir.get(), fileName, std::nullopt, bytes, shown, fileName);
    }
    if (S_ISREG(st.st_mode))
        return replaceIn(dir.get(), fileName, st.st_mode, bytes, shown, fileName);
    if (!S_ISLNK(st.st_mode))
        return failure(shown, notRegularReason(st));

    // A link is followed only to a regular file inside the folder. That file
    // is reached again from the folder one name at a time, following no
    // link, so the file replaced is the one checked, even if links change
    // meanwhile.
    const std::string resolved = realPath(canonical + "/" + fileName, error);
    if (error)
        return failure(shown, error == ENOENT ? linkToNothing : reasonOf(error));
    if (resolved == canonical)
        return failure(shown, isFolder);
    const std::string inside = canonical == "/" ? canonical : canonical + "/";
    if (resolved.compare(0, inside.size(), inside) != 0)
        return failure(shown, linkOutside);
    std::string rest = resolved.substr(inside.size());
    for (std::size_t slash; (slash = rest.find('/')) != std::string::npos; rest.erase(0, slash + 1)) {
        Fd sub(::openat(dir.get(), rest.substr(0, slash).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!sub)
            return failure(shown, reasonOf(errno));
        dir = std::move(sub);
    }
    if (::fstatat(dir.get(), rest.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return failure(shown, reasonOf(errno));
    if (!S_ISREG(st.st_mode))
        return failure(shown, S_ISLNK(st.st_mode) ? changed : notRegularReason(st));
    return replaceIn(dir.get(), rest, st.st_mode, bytes, shown, fileName);
}

WriteResult ImageFolder::writeFile(const std::string& path, const std::string& bytes)
{
    if (cutShort(path))
        return failure(path, reasonOf(EINVAL));
    const std::string faultName = splitPath(path).second;
    struct stat st {};
    std::string target = path;
    std::optional<mode_t> mode;
    if (::stat(path.c_str(), &st) != 0) {
        if (errno != ENOENT)
            return failure(path, reasonOf(errno));
        if (::lstat(path.c_str(), &st) == 0)
            return failure(path, linkToNothing);
    } else if (S_ISDIR(st.st_mode)) {
        return failure(path, isFolder);
    } else if (!S_ISREG(st.st_mode)) {
        return writeInPlace(path, st, bytes, faultName);
    } else {
        // The file a link names is replaced; the link stays.
        int error = 0;
        target = realPath(path, error);
        if (error)
            return failure(path, reasonOf(error));
        mode = st.st_mode;
    }
    const auto [folder, name] = splitPath(target);
    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir)
        return failure(path, reasonOf(errno));
    if (name.empty())
        return failure(path, isFolder);
    return replaceIn(dir.get(), name, mode, bytes, path, faultName);
}

WriteResult ImageFolder::writeDescriptor(int fd, const std::string& shownName, const std::string& bytes)
{
    int error = 0;
    {
        const PipeSignalHeld held;
        error = writeBytes(fd, bytes, shownName);
    }
    // Sent to a file, the bytes are written only once they are on its disk.
    struct stat st {};
    if (!error && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::fsync(fd) != 0)
        error = errno;
    if (error)
        return {false, reasonOf(error).doing(FailedAction::WriteTo, shownName)};
    return {};
}

namespace {

// An image file opened for reading: a regular file within the size bound,
// or none, with why in the file's missing and failure.
OpenedForReading openImageFile(const std::string& path, std::int64_t maxBytes = ImageFolder::maxImageFileBytes,
                               const Failure& tooLargeReason = tooLarge)
{
    OpenedForReading file = openRegular(path);
    if (file.fd && file.size > maxBytes) {
        file.fd.reset();
        file.failure = tooLargeReason;
    }
    return file;
}

enum class BlockRead { End, Stopped, Failed, TooLarge };

// Hands the file's blocks to take until the file ends or take returns false.
// A file that grows past the size bound while it is read is too large; after
// Failed, errno holds the read's error.
template <class Take>
BlockRead readBlocks(int fd, Take take, std::int64_t maxBytes = ImageFolder::maxImageFileBytes)
{
    char block[65536];
    std::int64_t total = 0;
    for (;;) {
        const ssize_t n = readSome(fd, block, sizeof block);
        if (n < 0)
            return BlockRead::Failed;
        if (n == 0)
            return BlockRead::End;
        total += n;
        if (total > maxBytes)
            return BlockRead::TooLarge;
        if (!take(std::string_view(block, std::size_t(n))))
            return BlockRead::Stopped;
    }
}

} // namespace

ImageRead ImageFolder::readImage(const std::string& path)
{
    ImageRead result;
    OpenedForReading file = openImageFile(path);
    if (!file.fd) {
        result.missing = file.missing;
        result.failure = std::move(file.failure);
        return result;
    }
    result.opened = true;

    // Streamed in blocks, so a file of any size costs no more memory.
    ImageTextReader text;
    switch (readBlocks(file.fd.get(), [&](std::string_view block) { return text.feed(block); })) {
    case BlockRead::TooLarge: {
        ImageRead refused;
        refused.failure = tooLarge;
        return refused;
    }
    case BlockRead::Failed: result.failed = true; break; // end quietly with what was read
    case BlockRead::End: text.endOfBytes(); break;
    case BlockRead::Stopped: break;
    }
    text.finish(result);
    return result;
}

FileBytes ImageFolder::readFileBytes(const std::string& path, const HeadJudge& judge)
{
    FileBytes result;
    // A judged file is a picture's, bounded by its judge below the bound of
    // any picture.
    OpenedForReading file = judge ? openImageFile(path, maxPictureFileBytes, tooLargePicture) : openImageFile(path);
    if (!file.fd) {
        result.missing = file.missing;
        result.failure = std::move(file.failure);
        return result;
    }
    std::int64_t maxBytes = maxImageFileBytes;
    Failure tooLargeReason = tooLarge;
    if (judge) {
        // The head, then the judgement of the whole by it and the size.
        std::string head(std::size_t(std::min<std::int64_t>(file.size, std::int64_t(headBytes))), '\0');
        std::size_t got = 0;
        while (got < head.size()) {
            const ssize_t n = readSome(file.fd.get(), head.data() + got, head.size() - got);
            if (n <= 0)
                break;
            got += std::size_t(n);
        }
        head.resize(got);
        HeadJudgement judged = judge(head, file.size);
        if (!judged.refusal.failed() && file.size > judged.maxBytes)
            judged.refusal = judged.tooLarge;
        if (judged.refusal.failed()) {
            result.failure = std::move(judged.refusal);
            return result;
        }
        maxBytes = judged.maxBytes - std::int64_t(got);
        tooLargeReason = std::move(judged.tooLarge);
        result.bytes = std::move(head);
    }
    result.opened = true;
    result.bytes.reserve(std::size_t(file.size));
    switch (readBlocks(
        file.fd.get(),
        [&](std::string_view block) {
            result.bytes.append(block);
            return true;
        },
        maxBytes)) {
    case BlockRead::TooLarge: {
        FileBytes refused;
        refused.failure = tooLargeReason;
        return refused;
    }
    case BlockRead::Failed:
        result.failure = reasonOf(errno);
        result.bytes.clear();
        break;
    case BlockRead::End:
    case BlockRead::Stopped: break;
    }
    return result;
}

std::optional<std::string> ImageFolder::readFirstLine(const std::string& fileName) const
{
    OpenedForReading file = openRegular(pathOf(fileName));
    if (!file.fd)
        return std::nullopt;
    std::string head(maxFirstLine + 1, '\0');
    std::size_t got = 0;
    while (got < head.size()) {
        const ssize_t n = readSome(file.fd.get(), head.data() + got, head.size() - got);
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        got += std::size_t(n);
    }
    head.resize(got);
    return firstLineOf(head);
}

WriteResult ImageFolder::remove(const std::string& fileName) const
{
    const std::string shown = pathOf(fileName);
    if (!isNameInFolder(fileName) || cutShort(folder_))
        return removeFailure(shown, Failure::of(FailureReason::NotANameInFolder));
    Fd dir(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir)
        return removeFailure(shown, reasonOf(errno));
    struct stat st {};
    if (::fstatat(dir.get(), fileName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? WriteResult{} : removeFailure(shown, reasonOf(errno));
    if (const Failure why = notRegularReason(st); why.failed())
        return removeFailure(shown, why);
    // Should the name change hands meanwhile, unlinkat still follows no
    // link and removes no folder.
    if (::unlinkat(dir.get(), fileName.c_str(), 0) != 0 && errno != ENOENT)
        return removeFailure(shown, reasonOf(errno));
    return {};
}

bool ImageFolder::exists(const std::string& fileName) const
{
    if (fileName.empty())
        return false;
    return QFileInfo::exists(qpath(pathOf(fileName)));
}

bool ImageFolder::isPlainFile(const std::string& fileName) const
{
    const QFileInfo file(qpath(pathOf(fileName)));
    return file.isFile() && !file.isSymLink();
}

std::vector<std::string> ImageFolder::imageFiles() const
{
    std::vector<std::string> names;
    const QStringList list = QDir(qpath(folder_)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& name : list)
        if (std::string file = name.toStdString(); isListedName(file))
            names.push_back(std::move(file));
    return names;
}

bool ImageFolder::isTemporaryName(const std::string& name)
{
    const std::string prefix = temporaryPrefix;
    const std::string suffix = temporarySuffix;
    constexpr std::size_t letters = 6;
    if (name.size() != prefix.size() + letters + suffix.size() || name.compare(0, prefix.size(), prefix) != 0
        || name.compare(prefix.size() + letters, suffix.size(), suffix) != 0)
        return false;
    return std::all_of(name.begin() + std::ptrdiff_t(prefix.size()),
                       name.begin() + std::ptrdiff_t(prefix.size() + letters), [](char ch) {
                           return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9');
                       });
}

int ImageFolder::removeStaleTemporaries() const
{
    Fd dir(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir)
        return 0;
    DIR* listing = ::fdopendir(::dup(dir.get()));
    if (!listing)
        return 0;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(listing))
        if (isTemporaryName(entry->d_name))
            names.emplace_back(entry->d_name);
    ::closedir(listing);

    int removed = 0;
    for (const std::string& name : names) {
        struct stat st {};
        if (::fstatat(dir.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)
            && ::unlinkat(dir.get(), name.c_str(), 0) == 0)
            ++removed;
    }
    return removed;
}

} // namespace disctrace

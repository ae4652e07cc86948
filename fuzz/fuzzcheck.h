#pragma once
// Shared by the fuzz targets: a check that aborts (libFuzzer then keeps the
// input as a crash) and a private folder for the files a target writes.
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#define FUZZ_CHECK(cond)                                                                    \
    do {                                                                                    \
        if (!(cond)) {                                                                      \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond);   \
            std::abort();                                                                   \
        }                                                                                   \
    } while (0)

namespace disctrace::fuzz {

// One folder per fuzzing process, removed when the process ends normally.
// Saves are synced to disk; in memory (/dev/shm, when there is one) that
// costs nothing, so many more inputs run in the same time.
inline QString scratchParent()
{
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    return shm.isDir() && shm.isWritable() ? shm.filePath() : QDir::tempPath();
}

inline const std::string& scratchFolder()
{
    static QTemporaryDir dir(scratchParent() + QStringLiteral("/disctrace-fuzz-XXXXXX"));
    static const std::string path = [] {
        if (!dir.isValid()) {
            std::fprintf(stderr, "no temporary folder\n");
            std::abort();
        }
        return dir.path().toStdString();
    }();
    return path;
}

// Replaces the file with exactly these bytes.
inline void writeBytes(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    FUZZ_CHECK(f != nullptr);
    if (size > 0)
        FUZZ_CHECK(std::fwrite(data, 1, size, f) == size);
    FUZZ_CHECK(std::fclose(f) == 0);
}

} // namespace disctrace::fuzz

#pragma once
// A folder's listing, to show that nothing in it was written.
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>

#include <sys/stat.h>

namespace disctrace::testing {

// Every entry of a folder with its kind, size and modification time to the
// nanosecond: two listings are equal only if nothing was written.
using Listing = std::map<std::string, std::tuple<unsigned, long long, long long, long long>>;

inline Listing listing(const QString& folder)
{
    Listing entries;
    const QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        struct stat st {};
        EXPECT_EQ(lstat(QFile::encodeName(folder + '/' + name).constData(), &st), 0);
        entries[name.toStdString()] = {unsigned(st.st_mode), (long long)st.st_size, (long long)st.st_mtim.tv_sec,
                                       (long long)st.st_mtim.tv_nsec};
    }
    return entries;
}

} // namespace disctrace::testing

// Where the images are kept: the folder given with --folder, the program's
// own folder when it can be written, else the per-user data folder, set up
// once with the built-in samples.
#include "fakes.h"
#include "session/imagehome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

#include <optional>
#include <vector>

namespace disctrace::testing {
namespace {

// No one creates files under /proc, root included.
const QString procFolder = QStringLiteral("/proc/self");

// A file that can't be opened reads as "<missing>", so an absent copy is told from an empty one.
// Two absent files would compare equal, so the names passed in come from a listing of a folder
// that is known to hold them.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The images: the text ones and the pictures.
QStringList imageFiles(const QString& folder)
{
    // The list is sorted by name, so the listings of two folders can be compared as they stand. A
    // folder that doesn't exist gives an empty list, and subfolders are left out.
    return QDir(folder).entryList({QStringLiteral("*.txt"), QStringLiteral("*.png"), QStringLiteral("*.jpg"),
                                   QStringLiteral("*.bmp"), QStringLiteral("*.ppm")},
                                  QDir::Files, QDir::Name);
}

QString shown(const QString& folder) { return QDir::toNativeSeparators(folder); }

// Folders the program may not write: /proc anywhere, and where the tests
// don't run as root (which writes anyway), one without write permission.
class UnwritableFolders {
public:
    // /proc/self is in the list for every user. The locked folder joins it only for a user other
    // than root, since root writes whatever the permission bits say.
    UnwritableFolders()
    {
        list.push_back(procFolder);
        if (geteuid() != 0) {
            locked_ = tmp_.filePath(QStringLiteral("locked"));
            QDir().mkdir(locked_);
            // Read and execute without write: the folder can be entered and listed, but no file
            // can be made in it.
            QFile::setPermissions(locked_, QFile::ReadOwner | QFile::ExeOwner);
            list.push_back(locked_);
        }
    }
    // This body runs before the members are destroyed, so the folder is writable again by the time
    // tmp_ deletes its tree.
    ~UnwritableFolders()
    {
        if (!locked_.isEmpty())
            QFile::setPermissions(locked_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    std::vector<QString> list;

private:
    QTemporaryDir tmp_;
    // Empty when the tests run as root, which tells the destructor that there is nothing to
    // unlock.
    QString locked_;
};

TEST(ImageHome, BuiltInSamplesAreTheExamples)
{
    const QString examples = QStringLiteral(DISCTRACE_EXAMPLES);
    // Without this, two empty folders would pass the comparisons below.
    ASSERT_FALSE(imageFiles(examples).isEmpty());
    EXPECT_FALSE(imageFiles(examples).filter(QStringLiteral(".png")).isEmpty()) << "pictures among them";
    EXPECT_EQ(imageFiles(builtInSamples), imageFiles(examples));
    for (const QString& name : imageFiles(examples)) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(bytesOf(builtInSamples + '/' + name), bytesOf(examples + '/' + name));
    }
}

// One start of the program. The combination missing from the table, an unwritable own folder with
// none given, is the one that leads to the data folder and has a test of its own below.
struct Kept {
    const char* name;
    bool ownWritable;
    bool folderGiven;
};

TEST(ImageHome, AGivenFolderOrAWritableOwnFolderIsKeptAndNothingIsTold)
{
    const Kept table[] = {
        {"given, own folder writable", true, true},
        {"given, own folder unwritable", false, true},
        {"own folder writable", true, false},
    };
    for (const Kept& k : table) {
        SCOPED_TRACE(k.name);
        QTemporaryDir own, given, home;
        const QString ownDir = k.ownWritable ? own.path() : procFolder;
        // Only a path: neither it nor its parent "share" exists, so the check below shows that
        // choosing a folder didn't create it.
        const QString data = home.filePath(QStringLiteral("share/disctrace"));
        const std::optional<QString> option = k.folderGiven ? std::optional(given.path()) : std::nullopt;

        const ImageHome chosen = chooseImageHome(ownDir, option, data);
        // The given folder wins even where the own folder could be written.
        EXPECT_EQ(chosen.folder, k.folderGiven ? given.path() : ownDir);
        EXPECT_EQ(chosen.notice, std::nullopt);
        EXPECT_FALSE(QFileInfo::exists(data));
        // The write probe leaves nothing behind.
        EXPECT_EQ(QDir(own.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        ScriptedDialogs dialogs;
        tellImageHome(chosen, dialogs);
        EXPECT_TRUE(dialogs.messages.empty());
    }
}

// A sample the user deleted comes back at the next start, as the build does
// for the examples beside the executable; one the user changed is kept.
TEST(ImageHome, AnUnwritableOwnFolderSetsUpTheDataFolderAndTellsOnce)
{
    UnwritableFolders unwritable;
    for (const QString& own : unwritable.list) {
        SCOPED_TRACE(own.toStdString());
        // A new home for each unwritable folder, so that each round begins as a first start, with
        // no data folder yet.
        QTemporaryDir home;
        const QString data = home.filePath(QStringLiteral("local/share/disctrace")); // parents missing too
        const QStringList samples = imageFiles(builtInSamples);
        // One sample is changed and another deleted below, so at least two are needed.
        ASSERT_GE(samples.size(), 2);

        // Each start has its own dialogs, so the message count is that of one start and not a
        // running total.
        ScriptedDialogs first;
        const ImageHome set = chooseImageHome(own, std::nullopt, data);
        tellImageHome(set, first);
        EXPECT_EQ(set.folder, data);
        ASSERT_EQ(first.messages.size(), 1u);
        EXPECT_EQ(first.buttons.front(), Dialogs::Buttons::Ok);
        EXPECT_EQ(first.messages.front(), ("disctrace keeps its images in " + shown(data)
                                           + ", because its own folder " + shown(own) + " cannot be written.")
                                              .toStdString());
        EXPECT_EQ(imageFiles(data), samples);
        for (const QString& name : samples) {
            SCOPED_TRACE(name.toStdString());
            EXPECT_EQ(bytesOf(data + '/' + name), bytesOf(builtInSamples + '/' + name));
            // The resource's copy is read-only; the user's may be saved over.
            EXPECT_TRUE(QFile::permissions(data + '/' + name) & QFile::WriteOwner);
        }

        const QString changed = data + '/' + samples[0];
        const QString deleted = data + '/' + samples[1];
        {
            // The inner block closes the file, which flushes the write before the second start
            // looks at the folder.
            QFile f(changed);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(" 0 \r\n");
        }
        ASSERT_TRUE(QFile::remove(deleted));

        ScriptedDialogs second;
        // The second start finds the data folder in place. It restores the deleted sample without
        // a message, and leaves the changed one because its name is taken.
        const ImageHome again = chooseImageHome(own, std::nullopt, data);
        tellImageHome(again, second);
        EXPECT_EQ(again.folder, data);
        EXPECT_TRUE(second.messages.empty());
        EXPECT_EQ(bytesOf(changed), " 0 \r\n");
        EXPECT_EQ(bytesOf(deleted), bytesOf(builtInSamples + '/' + samples[1]));
    }
}

TEST(ImageHome, AnInstalledProgramKeepsItsImagesInTheDataFolderAlsoWhereItsFolderIsWritable)
{
    QTemporaryDir prefix, home;
    const QString bin = prefix.filePath(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    // The folder counts as installed only once ../share/applications/disctrace.desktop exists
    // beside it. An empty entry is enough, as the assertion after it shows.
    EXPECT_FALSE(isInstalledIn(bin)); // a bin folder alone is no installed program
    ASSERT_TRUE(QDir().mkpath(prefix.filePath(QStringLiteral("share/applications"))));
    QFile entry(prefix.filePath(QStringLiteral("share/applications/disctrace.desktop")));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.close();
    ASSERT_TRUE(isInstalledIn(bin));

    const QString data = home.filePath(QStringLiteral("disctrace"));
    ScriptedDialogs dialogs;
    // bin is writable here, so it is the desktop entry alone that sends the images to the data
    // folder, and the message gives that as the reason.
    const ImageHome chosen = chooseImageHome(bin, std::nullopt, data);
    tellImageHome(chosen, dialogs);
    EXPECT_EQ(chosen.folder, data);
    EXPECT_EQ(imageFiles(data), imageFiles(builtInSamples));
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{("disctrace keeps its images in " + shown(data)
                                                          + ", not beside the installed program in " + shown(bin) + ".")
                                                             .toStdString()});
    EXPECT_EQ(imageFiles(bin), QStringList());
    // --folder still wins.
    EXPECT_EQ(chooseImageHome(bin, std::optional(home.path()), data).folder, home.path());
}

struct Unusable {
    const char* name;
    // QDir::filePath returns an absolute path unchanged, so the two /proc rows stay as they are,
    // while "a-file/disctrace" becomes a path below the temporary folder.
    QString data; // a relative one lies in a temporary folder
};

TEST(ImageHome, AnUnusableDataFolderLeavesTheOwnFolderAndIsToldAtEachStart)
{
    const Unusable table[] = {
        {"can't be created", procFolder + "/disctrace"},
        {"can't be written", procFolder},
        {"is a file", QStringLiteral("a-file")},
        {"lies under a file", QStringLiteral("a-file/disctrace")},
    };
    for (const Unusable& u : table) {
        SCOPED_TRACE(u.name);
        QTemporaryDir tmp;
        QFile file(tmp.filePath(QStringLiteral("a-file")));
        // Opening for writing creates the empty file that blocks the last two rows; the /proc rows
        // don't use it.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        const QString data = QDir(tmp.path()).filePath(u.data);

        // A data folder that was set up is told once; a failed one leaves nothing behind to
        // remember it by, so the second start must show the message again.
        for (int start = 1; start <= 2; ++start) {
            SCOPED_TRACE(start);
            ScriptedDialogs dialogs;
            const ImageHome fallback = chooseImageHome(procFolder, std::nullopt, data);
            tellImageHome(fallback, dialogs);
            EXPECT_EQ(fallback.folder, procFolder);
            ASSERT_EQ(dialogs.messages.size(), 1u);
            const QString told = QString::fromStdString(dialogs.messages.front());
            // The folder, a reason after it, and the folder used instead.
            EXPECT_TRUE(told.startsWith("disctrace cannot keep its images in " + shown(data) + ": ")) << told.toStdString();
            // An empty reason would leave the full stop right after the colon.
            EXPECT_FALSE(told.startsWith("disctrace cannot keep its images in " + shown(data) + ": .")) << told.toStdString();
            // The spaces on both sides matter: in the first row the data folder is
            // /proc/self/disctrace, which contains the own folder's path but has no space after
            // it.
            EXPECT_TRUE(told.contains(" " + shown(procFolder) + " ")) << told.toStdString();
        }
    }
}

TEST(ImageHome, PlacingSamplesLeavesEveryNameThatIsTaken)
{
    QTemporaryDir folder;
    const QStringList samples = imageFiles(builtInSamples);
    // The first three names are taken in three ways: by a file, by a dangling link and by a
    // folder.
    ASSERT_GE(samples.size(), 3);
    {
        QFile mine(folder.filePath(samples[0]));
        ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
        mine.write("mine");
    }
    // A link to nowhere: writing through it would make a file elsewhere.
    const QString nowhere = folder.filePath(QStringLiteral("gone/elsewhere.txt"));
    // The folder "gone" is never made, so the link dangles. QFileInfo::exists follows links and
    // says false for such a name, so that check alone would take it for free.
    ASSERT_TRUE(QFile::link(nowhere, folder.filePath(samples[1])));
    ASSERT_TRUE(QDir(folder.path()).mkdir(samples[2]));

    const QStringList placed = placeMissingSamples(builtInSamples, folder.path());
    // The names placed are returned in listing order: all but the first three.
    EXPECT_EQ(placed, samples.mid(3));
    EXPECT_EQ(bytesOf(folder.filePath(samples[0])), "mine");
    EXPECT_EQ(QFileInfo(folder.filePath(samples[1])).symLinkTarget(), nowhere);
    EXPECT_FALSE(QFileInfo::exists(nowhere));
    EXPECT_TRUE(QFileInfo(folder.filePath(samples[2])).isDir());
    // Now every name is taken, so a second call places nothing.
    EXPECT_EQ(placeMissingSamples(builtInSamples, folder.path()), QStringList());
}

} // namespace
} // namespace disctrace::testing

// The writer and the readers on real fixtures: a full tmpfs, links in and out
// of the image folder, device nodes, FIFOs, a writer killed half-way.
#include "follower/tracer.h"
#include "grid/imagefolder.h"
#include "not_root.h"
#include "session_fixture.h"
#include "special_files.h"
#include "texts/messages.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>

using namespace disctrace;
using namespace disctrace::testing;
using namespace std::string_literals;

namespace {

// A file that can't be opened gives "<missing>", which tells it from an empty file, whose result
// is an empty string.
std::string bytesAt(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "<missing>";
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces what the file held. A failed ASSERT in a helper leaves the helper alone: the test is
// marked as failed but goes on.
void put(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    ASSERT_TRUE(out.good()) << path;
}

// The whole text expected of failureString. The path is the one handed to the writer, also when
// that is a link, not the file the link leads to.
std::string writeError(const std::string& path, const std::string& reason)
{
    return "Could not write the file \"" + path + "\": " + reason;
}

// The system's own text for ENOSPC.
const std::string noSpace = "No space left on device";

// ---- A full disk --------------------------------------------------------------

struct FullDisk : ::testing::Test {
    // Members are destroyed in reverse order, so disk goes before the folder it was mounted on is
    // removed.
    QTemporaryDir dir;
    std::optional<SmallTmpfs> disk;
    std::string folder;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        disk.emplace(dir.path());
        // Mounting may not be possible where the tests run. A skip in SetUp keeps the test's body
        // from running, so the bodies can take the disk as mounted.
        if (!disk->mounted())
            GTEST_SKIP() << disk->why();
        folder = localPath(dir.path());
    }
    std::string at(const std::string& name) const { return folder + "/" + name; }
    void fill() const { ASSERT_TRUE(disk->fill()) << "the tmpfs did not fill up"; }
};

TEST_F(FullDisk, AWriteThatCanNotBeFinishedFailsWithTheReasonAndLeavesTheOldFile)
{
    const ImageFolder images(folder);
    // An image, the autosave and the record of the last name: the three kinds of file that go
    // through write.
    const std::vector<std::string> names = {"star.txt", autosaveFileName, lastNameFileName};
    for (const std::string& name : names)
        ASSERT_TRUE(images.write(name, " 1 \r\n"));
    // Written while there is room, as are the three files above: the writes that fail below need
    // old contents to leave whole.
    ASSERT_TRUE(ImageFolder::writeFile(at("old.png"), "old picture"));
    fill();
    // Listed after the disk is filled, so a file that the filling itself makes is in both lists
    // and doesn't count as a difference.
    const std::vector<std::string> before = entriesOf(folder);

    const std::string image(4000, '7');
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const WriteResult r = images.write(name, image);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(failureString(r.failure), writeError(at(name), noSpace));
        EXPECT_EQ(bytesAt(at(name)), " 1 \r\n");
    }
    // Exports alike: no new file, an old one whole.
    for (const char* name : {"new.png", "old.png"}) {
        SCOPED_TRACE(name);
        const WriteResult r = ImageFolder::writeFile(at(name), image);
        EXPECT_EQ(failureString(r.failure), writeError(at(name), noSpace));
    }
    EXPECT_EQ(bytesAt(at("old.png")), "old picture");
    EXPECT_EQ(entriesOf(folder), before) << "no file made, no temporary file left";

    // With room again every write goes through.
    disk->unfill();
    // The same writes as before, now with room: a failed one must leave nothing behind that stops
    // a later one.
    for (const std::string& name : names) {
        ASSERT_TRUE(images.write(name, image)) << name;
        EXPECT_EQ(bytesAt(at(name)), image);
    }
}

TEST_F(FullDisk, FailedAutosaveAndSaveLeaveTheSaveStateTheFilesAndTheRecord)
{
    StartedSession started{folder};
    ScriptedDialogs& dialogs = started.dialogs;
    Session& session = started.session;
    // Row 19, column 3 is cell 19 * 20 + 3 = 383, the line that both files hold from here on.
    started.click(19, 3);
    dialogs.inputs = {"pic"};
    session.saveAs();
    ASSERT_EQ(session.tracer().document().saveState(), SaveState::Saved);
    ASSERT_EQ(bytesAt(at("pic.txt")), " 383 \r\n");
    fill();

    started.click(19, 5); // the autosave fails
    ASSERT_EQ(dialogs.messages, std::vector<std::string>{writeError(at(autosaveFileName), noSpace)});
    EXPECT_TRUE(session.tracer().document().isUnsaved());
    EXPECT_EQ(bytesAt(at(autosaveFileName)), " 383 \r\n");

    // The image has had the name "pic" since Save As, so this goes straight to pic.txt, and its
    // failure is the second box.
    session.save();
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[1], writeError(at("pic.txt"), noSpace));
    EXPECT_TRUE(session.tracer().document().isUnsaved()) << "a save that wrote nothing saved nothing";
    EXPECT_EQ(bytesAt(at("pic.txt")), " 383 \r\n");
    // The record was written with Save As, before the disk was full, and the two failures must not
    // empty it.
    EXPECT_EQ(bytesAt(at(lastNameFileName)), "pic\r\n");
    EXPECT_EQ(session.tracer().grid().state(19 * 20 + 5), Blue) << "the drawing stays on screen";

    disk->unfill();
    session.save();
    // Still the two boxes of the failures: a save that goes through opens none.
    EXPECT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(session.tracer().document().saveState(), SaveState::Saved);
    // One line a cell, in the order of the cells: 383 from the first click, 385 from the one whose
    // autosave failed.
    EXPECT_EQ(bytesAt(at("pic.txt")), " 383 \r\n 385 \r\n");
}

// ---- The program's own files stay in the folder ------------------------------

struct Tree {
    QTemporaryDir root;
    std::string images;  // the image folder
    std::string outside; // a folder beside it
    Tree()
    {
        images = localPath(root.path()) + "/images";
        outside = localPath(root.path()) + "/outside";
        ::mkdir(images.c_str(), 0755);
        ::mkdir(outside.c_str(), 0755);
        ::mkdir((images + "/sub").c_str(), 0755);
        // The three files hold different texts, so a write that lands in the wrong one can be told
        // from their contents.
        put(images + "/real.txt", "real");
        put(images + "/sub/real.txt", "deeper");
        put(outside + "/victim", "precious");
    }
    // The target goes into the link as it is given and need not exist. A relative one is followed
    // from the image folder, so "../outside/victim" leads to the folder beside it.
    void link(const std::string& target, const std::string& name) const
    {
        ASSERT_EQ(::symlink(target.c_str(), (images + "/" + name).c_str()), 0) << name;
    }
};

// What stands under the autosave's name before a write, and what the write must then do. Each row
// sets either reason, for a refusal with that text, or landsIn, for a write that goes through.
struct ConfineCase {
    const char* name;
    const char* linkTo;  // the target of the link under the name; nullptr: no link
    const char* special; // "fifo", "device" or "folder" under the name, or nullptr
    const char* reason;  // nullptr: written through
    const char* landsIn; // where the bytes land, within the image folder
    bool folderViaLink = false;
    // GoogleTest finds this by its name and prints the row with it; otherwise a failure would show
    // the struct's raw bytes.
    friend void PrintTo(const ConfineCase& c, std::ostream* os) { *os << c.name; }
};

// Compares the texts, not the pointers. A null a is no match, so rows that leave a field out can
// be passed as they are; b must not be null.
bool same(const char* a, const char* b) { return a && std::strcmp(a, b) == 0; }

// A target that begins with "@" is a path under the temporary root, which is known only when the
// test runs: "@images/real.txt" becomes the root's path followed by "/images/real.txt".
const ConfineCase confineCases[] = {
    {"LinkToAFileInside", "real.txt", nullptr, nullptr, "real.txt"},
    {"LinkToAFileInASubfolder", "sub/real.txt", nullptr, nullptr, "sub/real.txt"},
    {"AbsoluteLinkInside", "@images/real.txt", nullptr, nullptr, "real.txt"},
    {"LinkThroughTheParentBackIn", "../images/real.txt", nullptr, nullptr, "real.txt"},
    // The folder is given as a link to it: inside is inside the folder it leads to.
    {"FolderGivenThroughALink", "@images/real.txt", nullptr, nullptr, "real.txt", true},
    {"LinkOutside", "@outside/victim", nullptr, "It is a link to a file outside the image folder", nullptr},
    {"LinkUpAndOut", "../outside/victim", nullptr, "It is a link to a file outside the image folder", nullptr},
    {"LinkToRoot", "/", nullptr, "It is a link to a file outside the image folder", nullptr},
    {"DanglingOutside", "@outside/new", nullptr, "It is a link to a file that does not exist", nullptr},
    {"DanglingInside", "gone.txt", nullptr, "It is a link to a file that does not exist", nullptr},
    {"LinkToItself", "unsaved.dat", nullptr, "Too many levels of symbolic links", nullptr},
    {"LinkToTheFolder", ".", nullptr, "It is a folder", nullptr},
    {"LinkToASubfolder", "sub", nullptr, "It is a folder", nullptr},
    {"Fifo", nullptr, "fifo", "It is not a regular file", nullptr},
    {"DeviceNode", nullptr, "device", "It is not a regular file", nullptr},
    {"LinkToADeviceNodeInside", "node", "device", "It is not a regular file", nullptr},
    {"Folder", nullptr, "folder", "It is a folder", nullptr},
};

struct Confined : ::testing::TestWithParam<ConfineCase> {};

TEST_P(Confined, OwnFilesAreWrittenInsideTheFolderOrNotAtAll)
{
    const ConfineCase& c = GetParam();
    const Tree tree;
    ASSERT_TRUE(tree.root.isValid());
    // The row LinkToItself has "unsaved.dat" as its target, so this must be that same name: with
    // another one the link would dangle and a different reason would come back.
    const std::string name = autosaveFileName;
    const std::string path = tree.images + "/" + name;
    // Where the special file goes: under the name, or beside it for a link.
    const std::string special = tree.images + "/" + (c.linkTo ? "node" : name);
    if (same(c.special, "fifo")) {
        ASSERT_EQ(::mkfifo(special.c_str(), 0644), 0);
    }
    // Making a device node takes rights that the process may not have; the row is then skipped,
    // not failed.
    if (same(c.special, "device")) {
        if (const std::string why = makeNullDevice(special); !why.empty())
            GTEST_SKIP() << why;
    }
    if (same(c.special, "folder")) {
        ASSERT_EQ(::mkdir(special.c_str(), 0755), 0);
    }
    // A row may set both fields: LinkToADeviceNodeInside has its device made above as "node", and
    // the link to it is made here.
    if (c.linkTo) {
        std::string target = c.linkTo;
        if (target[0] == '@')
            target = localPath(tree.root.path()) + "/" + target.substr(1);
        tree.link(target, name);
    }
    // kindOf looks at the name itself and gives 'l' for a link. A writer that put a regular file
    // in the link's place would change the kind, even if the bytes were right.
    const char kindBefore = kindOf(path);
    const std::vector<std::string> outsideBefore = entriesOf(tree.outside);

    std::string folder = tree.images;
    // The folder is then given by a path that differs from the one its links lead to. A check that
    // compared the path as given with the resolved target would take real.txt for a file outside.
    if (c.folderViaLink) {
        folder = localPath(tree.root.path()) + "/link-to-images";
        ASSERT_EQ(::symlink(tree.images.c_str(), folder.c_str()), 0);
    }

    const WriteResult r = ImageFolder(folder).write(name, " 9 \r\n");

    if (c.reason) {
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(failureString(r.failure), writeError(path, c.reason));
    } else {
        EXPECT_TRUE(r.ok) << failureString(r.failure);
        EXPECT_EQ(bytesAt(tree.images + "/" + c.landsIn), " 9 \r\n");
    }
    EXPECT_EQ(kindOf(path), kindBefore) << "the name keeps what it was";
    // Checked for the writes that go through as well as for the refused ones: no row may change
    // the folder outside.
    EXPECT_EQ(bytesAt(tree.outside + "/victim"), "precious");
    EXPECT_EQ(entriesOf(tree.outside), outsideBefore);
    // real.txt changes just in the rows that land in it. The refused rows have a null landsIn,
    // which same takes as no match, so there the old text is expected.
    EXPECT_EQ(bytesAt(tree.images + "/real.txt"), std::string(same(c.landsIn, "real.txt") ? " 9 \r\n" : "real"));
    // A link into the subfolder may have its temporary file beside the target, so both folders are
    // searched.
    for (const std::string& folder : {tree.images, tree.images + "/sub"}) {
        for (const std::string& entry : entriesOf(folder)) {
            EXPECT_FALSE(ImageFolder::isTemporaryName(entry)) << "left behind: " << entry;
        }
    }
}

// The row's name becomes part of the test's name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Writer, Confined, ::testing::ValuesIn(confineCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The name must be a single component. "sub/real.txt" is refused here although it lies inside the
// folder, while a link in the folder that leads to the same file is followed, as the table above
// shows.
TEST(Writer, ANameThatLeavesTheFolderIsRefused)
{
    const Tree tree;
    // A NUL would end the name early, at "a".
    for (const std::string& name : std::vector<std::string>{"../outside/victim", "sub/real.txt", "..", ".", "a\0b.txt"s}) {
        SCOPED_TRACE(name);
        const WriteResult r = ImageFolder(tree.images).write(name, " 9 \r\n");
        EXPECT_FALSE(r.ok);
        EXPECT_NE(failureString(r.failure).find("It is not a file name in the image folder"), std::string::npos)
            << failureString(r.failure);
    }
    EXPECT_EQ(bytesAt(tree.outside + "/victim"), "precious");
    EXPECT_EQ(bytesAt(tree.images + "/sub/real.txt"), "deeper");
    // For a name that nothing has kindOf gives '-'. Had the name been cut at the NUL, the bytes
    // would have gone into a new file "a".
    EXPECT_EQ(kindOf(tree.images + "/a"), '-');
    // writeFile takes a whole path and has no image folder to hold it to, so the NUL is refused
    // with the system's text for an invalid argument instead.
    EXPECT_EQ(failureString(ImageFolder::writeFile(tree.images + "/a\0b.png"s, "x").failure),
              writeError(tree.images + "/a\0b.png"s, "Invalid argument"));
    EXPECT_EQ(kindOf(tree.images + "/a"), '-');
}

// Every one of the program's own files goes through the one check, each with
// its box naming it.
TEST(Writer, LinksOutOfTheFolderAreRefusedForTheImageAndTheRecord)
{
    const Tree tree;
    tree.link(tree.outside + "/victim", lastNameFileName);
    tree.link(tree.outside + "/victim", "pic.txt");
    StartedSession started{tree.images};
    ScriptedDialogs& dialogs = started.dialogs;
    // Drops the boxes that start-up may have opened, so the indices below count from the click.
    dialogs.messages.clear();

    started.click(19, 3);
    dialogs.inputs = {"pic"};
    dialogs.answers = {Dialogs::Answer::Yes}; // overwrite "pic"
    started.session.saveAs();

    const std::string outside = "It is a link to a file outside the image folder";
    // In order: the record refused at the click's autosave, the question about overwriting "pic",
    // and the image refused after the answer Yes.
    ASSERT_EQ(dialogs.messages.size(), 3u);
    EXPECT_EQ(dialogs.messages[0], writeError(tree.images + "/" + lastNameFileName, outside));
    EXPECT_EQ(dialogs.messages[2], writeError(tree.images + "/pic.txt", outside));
    EXPECT_EQ(bytesAt(tree.outside + "/victim"), "precious");
    EXPECT_EQ(bytesAt(tree.images + "/" + autosaveFileName), " 383 \r\n") << "the autosave itself is inside";
    EXPECT_TRUE(started.session.tracer().document().isUnsaved());
}

// ---- Exports go where the user says, and never replace a device ------------

struct Export : ::testing::Test {
    QTemporaryDir dir;
    std::string at(const std::string& name) const { return localPath(dir.path()) + "/" + name; }
};

TEST_F(Export, ADeviceNodeIsWrittenInPlace)
{
    const std::string node = at("null");
    if (const std::string why = makeNullDevice(node); !why.empty())
        GTEST_SKIP() << why;
    struct stat before {};
    ASSERT_EQ(::lstat(node.c_str(), &before), 0);

    // Renaming a temporary file over the node would leave a regular file in its place, so the
    // bytes have to go into the node that is there.
    const WriteResult r = ImageFolder::writeFile(node, "picture bytes");

    EXPECT_TRUE(r.ok) << failureString(r.failure);
    struct stat after {};
    // lstat again, as before the write. A regular file in its place would fail the check of the
    // type, and a device node made anew the check of the inode.
    ASSERT_EQ(::lstat(node.c_str(), &after), 0);
    EXPECT_TRUE(S_ISCHR(after.st_mode));
    EXPECT_EQ(after.st_rdev, before.st_rdev);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the same node, not a new one";
    EXPECT_EQ(entriesOf(at("")), std::vector<std::string>{"null"});
}

TEST_F(Export, AFifoThatNoOneReadsIsRefusedAtOnce)
{
    const std::string fifo = at("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // A plain open of a FIFO for writing waits until a reader comes. That this call returns at all
    // is therefore part of the check.
    const WriteResult r = ImageFolder::writeFile(fifo, "picture bytes");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(failureString(r.failure), writeError(fifo, "It is a FIFO that no program is reading"));
    EXPECT_EQ(kindOf(fifo), 'p');
    EXPECT_EQ(entriesOf(at("")), std::vector<std::string>{"pipe"});
}

// More than a pipe holds: the writing waits for the reader, it doesn't fail.
TEST_F(Export, AFifoWithAReaderGetsEveryByte)
{
    const std::string fifo = at("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // Opened before the writer starts, as a FIFO without a reader is refused, see above.
    // O_NONBLOCK lets this open return with no writer there yet; without it this thread would wait
    // for one that it hasn't started.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    // 1,048,576 bytes against the 65,536 that a Linux pipe holds by default, so the writer has to
    // wait for the reader many times.
    std::string bytes(1 << 20, '\0');
    // The term i / 4096 makes neighbouring blocks differ. With i * 7 alone byte 4096 would equal
    // byte 0, as 28672 is a multiple of 256, and a lost or swapped block of that size might go
    // unseen; with it the two are 1 and 0.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7 + i / 4096);

    std::atomic<bool> done{false};
    WriteResult r;
    std::thread writer([&] {
        r = ImageFolder::writeFile(fifo, bytes);
        done = true;
    });
    std::string got;
    char block[65536];
    // read gives 0 while no writer is connected, which is also so before the thread has opened the
    // FIFO, and -1 while one is connected but the pipe is empty. Neither is the end by itself;
    // just a 0 after the writer has finished is.
    for (;;) {
        // Must be taken before the read. Taken after it, the writer could send its last bytes and
        // finish between the two, and the loop would end on the earlier 0 with those bytes still
        // in the pipe.
        const bool finished = done;
        const ssize_t n = ::read(reader, block, sizeof block);
        if (n > 0)
            got.append(block, std::size_t(n));
        else if (n == 0 && finished)
            break; // no writer any more and nothing left
        else
            ::usleep(200);
    }
    // r is a plain variable that the thread writes, so it may be looked at only after the join.
    writer.join();
    ::close(reader);
    EXPECT_TRUE(r.ok) << failureString(r.failure);
    EXPECT_EQ(got.size(), bytes.size());
    // Compared inside EXPECT_TRUE, so a difference doesn't print two strings of a megabyte.
    EXPECT_TRUE(got == bytes);
    EXPECT_EQ(kindOf(fifo), 'p');
}

// A link to a file is followed, as the user meant that file; a link to
// nothing or a folder can't be written.
TEST_F(Export, LinksAreFollowedToAFileAndRefusedToNothingOrAFolder)
{
    put(at("real.png"), "old");
    // 0640 is not the mode a new file gets under the common umask 022, which is 0644, so the check
    // below can tell a kept mode from a fresh one.
    ASSERT_EQ(::chmod(at("real.png").c_str(), 0640), 0);
    ASSERT_EQ(::symlink("real.png", at("link.png").c_str()), 0);
    ASSERT_EQ(::mkdir(at("folder").c_str(), 0755), 0);
    ASSERT_EQ(::symlink("nowhere/x.png", at("dangling.png").c_str()), 0);

    ASSERT_TRUE(ImageFolder::writeFile(at("link.png"), "new"));
    EXPECT_EQ(failureString(ImageFolder::writeFile(at("folder"), "x").failure),
              writeError(at("folder"), "It is a folder"));
    EXPECT_EQ(failureString(ImageFolder::writeFile(at("dangling.png"), "x").failure),
              writeError(at("dangling.png"), "It is a link to a file that does not exist"));

    // Read by the file's own name: the bytes written through link.png must be in the file it leads
    // to, and the link must still be a link.
    EXPECT_EQ(bytesAt(at("real.png")), "new");
    struct stat st {};
    ASSERT_EQ(::stat(at("real.png").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "the replaced file keeps its permissions";
    EXPECT_EQ(kindOf(at("link.png")), 'l');
    EXPECT_EQ(kindOf(at("dangling.png")), 'l');
    EXPECT_EQ(entriesOf(at("")), (std::vector<std::string>{"dangling.png", "folder", "link.png", "real.png"}));
}

// ---- Files the user may not write ------------------------------------------

// A folder that anyone may write, holding precious.txt, which belongs to this
// process's user: a check run by NotRoot may replace it by renaming, so only
// the file's own mode stops the writer.
struct Guarded : ::testing::Test {
    QTemporaryDir dir;
    // Root passes over a file's mode bits, so 0444 would not stop it. What is to be refused is
    // therefore run through this user.
    NotRoot user;
    std::string folder;

    void SetUp() override
    {
        if (!user.why().empty())
            GTEST_SKIP() << user.why();
        ASSERT_TRUE(dir.isValid());
        folder = localPath(dir.path());
        // QTemporaryDir makes its folder for the owner alone. Left so, a refusal could come from
        // the folder and say nothing of the file's mode.
        ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
    }
    std::string at(const std::string& name) const { return folder + "/" + name; }
    // The mode is set after the bytes are written and by chmod, which the umask doesn't cut: 0666
    // stays 0666. As in put, a failed ASSERT ends just this helper.
    void guard(const std::string& name, const std::string& bytes, mode_t mode) const
    {
        put(at(name), bytes);
        ASSERT_EQ(::chmod(at(name).c_str(), mode), 0);
    }
    // Follows links, so it gives the mode of the file and not of the link, and gives 0 when the
    // path can't be looked up.
    static mode_t modeOf(const std::string& path)
    {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    }
    // In the child: 0 when what was said is what was expected.
    static int expectSaid(const std::string& said, const std::string& expected)
    {
        if (said == expected)
            return 0;
        // A failed expectation in the child would not reach the parent's result. The child prints
        // the difference and returns 1, and the parent checks that status.
        std::cerr << "said \"" << said << "\", expected \"" << expected << "\"\n";
        return 1;
    }
};

struct GuardCase {
    const char* name;
    bool own;      // ImageFolder::write, else ImageFolder::writeFile
    bool viaLink;  // through link.txt, which leads to precious.txt
    bool readOnly; // precious.txt 0444, else 0666
    friend void PrintTo(const GuardCase& c, std::ostream* os) { *os << c.name; }
};

// The read-only rows take both writers, with and without the link. The writable rows show that a
// refusal comes from the mode and not from the setup.
const GuardCase guardCases[] = {
    {"OwnFileReadOnly", true, false, true},
    {"OwnFileReadOnlyThroughALink", true, true, true},
    {"NamedFileReadOnly", false, false, true},
    {"NamedFileReadOnlyThroughALink", false, true, true},
    {"OwnFileWritable", true, false, false},
    {"NamedFileWritableThroughALink", false, true, false},
};

// Guarded already is a Test, so only the parameter's interface is added.
struct GuardedWrite : Guarded, ::testing::WithParamInterface<GuardCase> {};

TEST_P(GuardedWrite, AFileTheUserMayNotWriteIsRefusedAndAWritableOneReplacedKeepingItsMode)
{
    const GuardCase& c = GetParam();
    const mode_t mode = c.readOnly ? 0444 : 0666;
    guard("precious.txt", "precious", mode);
    const std::string name = c.viaLink ? "link.txt" : "precious.txt";
    if (c.viaLink) {
        ASSERT_EQ(::symlink("precious.txt", at(name).c_str()), 0);
    }
    const std::vector<std::string> before = entriesOf(folder);

    // Only the write and the check of its text run in the child. The checks of the disk come after
    // it, in the parent, which can read the files whatever their mode.
    const int status = user.run([&] {
        const WriteResult r = c.own ? ImageFolder(folder).write(name, " 9 \r\n") : ImageFolder::writeFile(at(name), " 9 \r\n");
        // A write that goes through is expected to have an empty failure text, so one comparison
        // serves both kinds of row.
        return expectSaid(failureString(r.failure), c.readOnly ? writeError(at(name), "Permission denied") : "");
    });

    EXPECT_EQ(status, 0);
    EXPECT_EQ(bytesAt(at("precious.txt")), c.readOnly ? "precious" : " 9 \r\n");
    // In the writable rows 0666 must survive the replacement, though a file newly made under umask
    // 022 would have 0644.
    EXPECT_EQ(modeOf(at("precious.txt")), mode);
    EXPECT_EQ(entriesOf(folder), before) << "the link stays, no temporary file is left";
    if (c.viaLink) {
        EXPECT_EQ(kindOf(at(name)), 'l');
    }
}

INSTANTIATE_TEST_SUITE_P(Writer, GuardedWrite, ::testing::ValuesIn(guardCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The window's Save of an image whose file is read-only: the box says why,
// and the image stays unsaved with its file whole.
TEST_F(Guarded, SavingAReadOnlyImageShowsTheBoxAndKeepsItUnsaved)
{
    guard("precious.txt", " 1 \r\n", 0444);
    // The record makes the session start with "precious" as its image, so the save below has a
    // name and goes to the read-only file without asking for one.
    put(at(lastNameFileName), "precious\r\n");

    // The whole session runs in the child, as its start, its autosave and its save must all meet
    // the files as that user.
    const int status = user.run([&] {
        StartedSession started{folder};
        started.click(19, 3);
        started.session.save();
        const Document& document = started.session.tracer().document();
        if (!document.isUnsaved() || document.fileName() != "precious") {
            std::cerr << "the image is no longer unsaved \"precious\"\n";
            return 1;
        }
        // The boxes are joined with a newline after each, so the comparison also fails on a second
        // box, such as one from an autosave that went wrong.
        std::string boxes;
        for (const std::string& message : started.dialogs.messages)
            boxes += message + "\n";
        return expectSaid(boxes, writeError(at("precious.txt"), "Permission denied") + "\n");
    });

    EXPECT_EQ(status, 0);
    EXPECT_EQ(bytesAt(at("precious.txt")), " 1 \r\n");
    EXPECT_EQ(modeOf(at("precious.txt")), 0444u);
    // Cell 1 was loaded from precious.txt and 383 comes from the click.
    EXPECT_EQ(bytesAt(at(autosaveFileName)), " 1 \r\n 383 \r\n") << "the folder itself was the user's to write";
}

// ---- Readers read regular files only ------------------------------------------

struct SpecialRead : ::testing::Test {
    QTemporaryDir dir;
    std::string at(const std::string& name) const { return localPath(dir.path()) + "/" + name; }
    // ftruncate sets the size without writing data, so a file of 64 MB takes next to no room; what
    // was not written reads as NUL bytes.
    static void sparse(const std::string& path, std::int64_t size)
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, off_t(size)), 0);
        ::close(fd);
    }
    // A refusal is neither a file that was opened nor a missing one. Callers tell the two apart: a
    // missing image is a new one, a refused one gets a box. No cells may come with it.
    static void expectRefused(const ImageRead& read, const std::string& reason)
    {
        EXPECT_FALSE(read.opened);
        EXPECT_FALSE(read.missing);
        EXPECT_EQ(reasonString(read.failure), reason);
        EXPECT_TRUE(read.cells.none());
    }
};

TEST_F(SpecialRead, AFifoIsNeverOpened)
{
    WatchedFifo fifo(at("pipe.txt"));
    ASSERT_TRUE(fifo.made());
    ASSERT_EQ(::symlink("pipe.txt", at("link.txt").c_str()), 0);
    expectRefused(ImageFolder::readImage(fifo.path()), "It is not a regular file");
    expectRefused(ImageFolder::readImage(at("link.txt")), "It is not a regular file");
    // Asked after both reads. Opening a FIFO for reading can wait for a writer without end, so its
    // kind has to be found out before any open, through the link as well.
    EXPECT_FALSE(fifo.openedForReading());
}

TEST_F(SpecialRead, ADeviceNodeOrAFolderIsRefused)
{
    // Comes before the device, so the folder is still checked where no device node can be made.
    expectRefused(ImageFolder::readImage(localPath(dir.path())), "It is a folder");
    if (const std::string why = makeNullDevice(at("null")); !why.empty())
        GTEST_SKIP() << why;
    expectRefused(ImageFolder::readImage(at("null")), "It is not a regular file");
}

TEST_F(SpecialRead, AFileOverSixtyFourMegabytesIsRefusedUnread)
{
    // One byte over the bound here and the bound itself below: together they fix on which side of
    // the comparison the limit lies.
    sparse(at("huge.txt"), ImageFolder::maxImageFileBytes + 1);
    expectRefused(ImageFolder::readImage(at("huge.txt")), "It is larger than 64 MB, far too large for an image");

    // At the bound it is read: one line of NUL bytes, which is cell 0.
    sparse(at("bound.txt"), ImageFolder::maxImageFileBytes);
    const ImageRead read = ImageFolder::readImage(at("bound.txt"));
    EXPECT_TRUE(read.opened);
    EXPECT_EQ(read.cells.indices(), std::vector<int>{0});
    EXPECT_EQ(read.lines, 1);
}

TEST_F(SpecialRead, AMissingFileSaysSo)
{
    const ImageRead read = ImageFolder::readImage(at("nothere.txt"));
    EXPECT_FALSE(read.opened);
    EXPECT_TRUE(read.missing);
    EXPECT_EQ(reasonString(read.failure), "No such file or directory");

    // A NUL ends no path early: "a" is there, "a\0b" is not read as it.
    put(at("a"), " 5 \r\n");
    // The suffix s keeps the NUL in the string. As a plain literal it would end at once and add
    // nothing, and the readable file "a" would be read.
    expectRefused(ImageFolder::readImage(at("a") + "\0b"s), "Invalid argument");
}

// A cell read a million times is one cell to paint.
TEST_F(SpecialRead, AMillionBlankLinesKeepOneCell)
{
    std::string bytes;
    for (int i = 0; i < 1000000; ++i)
        bytes += "\r\n";
    bytes += " 399 \r\n";
    put(at("blank.txt"), bytes);
    const ImageRead read = ImageFolder::readImage(at("blank.txt"));
    EXPECT_TRUE(read.opened);
    // A blank line reads as cell 0, so a million of them give one entry, and 399 is the last cell
    // of 20 x 20. The count of lines still has them all: 1000000 + 1.
    EXPECT_EQ(read.cells.indices(), (std::vector<int>{0, 399}));
    EXPECT_EQ(read.lines, 1000001);
}

TEST_F(SpecialRead, ARecordThatIsAFifoOrADeviceIsNoRecord)
{
    {
        // Held in a scope of its own, so the watcher is gone before the name is used again for a
        // device node.
        WatchedFifo fifo(at(lastNameFileName));
        ASSERT_TRUE(fifo.made());
        EXPECT_EQ(Document(localPath(dir.path())).lastName(), "");
        EXPECT_FALSE(fifo.openedForReading());
    }
    // The FIFO outlives its watcher and still has the record's name, which must be free before the
    // node can be made.
    ASSERT_EQ(::unlink(at(lastNameFileName).c_str()), 0);
    if (const std::string why = makeNullDevice(at(lastNameFileName)); !why.empty())
        GTEST_SKIP() << why;
    EXPECT_EQ(Document(localPath(dir.path())).lastName(), "");
}

// The window's start-up: the recorded image is a FIFO. No hang, and a box
// names the file, as the grid alone can't say why it is white.
TEST_F(SpecialRead, StartUpWithARecordedImageThatIsAFifoSaysWhy)
{
    WatchedFifo fifo(at("pipe.txt"));
    ASSERT_TRUE(fifo.made());
    // The record holds the name without its ending: "pipe" leads to pipe.txt.
    put(at(lastNameFileName), "pipe\r\n");
    ScriptedDialogs dialogs;
    FakeClock clock;
    FakePump pump{clock};
    Tracer tracer{localPath(dir.path()), dialogs, clock, pump};

    tracer.startUp();

    EXPECT_EQ(dialogs.messages,
              std::vector<std::string>{"Could not open the file \"" + fifo.path() + "\": It is not a regular file"});
    EXPECT_EQ(tracer.document().fileName(), "pipe");
    // The white grid is what is left after the failed read, not a drawing to be saved, so the
    // image doesn't count as unsaved.
    EXPECT_EQ(tracer.document().saveState(), SaveState::Saved);
    for (int i = 0; i < GridSize::textCellCount; ++i)
        ASSERT_EQ(tracer.grid().state(i), White) << i;
    EXPECT_FALSE(fifo.openedForReading());

    // A missing image is a new one: no box.
    dialogs.messages.clear();
    // No file new.txt exists, so this reload takes the path for a missing image and not the one
    // for a refused file.
    tracer.nameImage("new");
    tracer.reload();
    EXPECT_TRUE(dialogs.messages.empty());
}

// ---- Temporary files ---------------------------------------------------------

TEST(Temporaries, TheWritersTemporaryHasTheProgramsFormAndGoesWithTheWrite)
{
    QTemporaryDir dir;
    const ImageFolder folder(localPath(dir.path()));
    std::vector<std::string> during;
    // The fault hook runs while the temporary file is open: it only looks.
    ImageFolder::setWriteFault([&](const std::string&) -> std::optional<std::size_t> {
        // Listed from inside the hook, as the temporary file is gone once write returns.
        during = entriesOf(folder.folder());
        return std::nullopt;
    });
    const WriteResult r = folder.write("star.txt", " 1 \r\n");
    // The hook is shared by every ImageFolder and holds references to this test's locals. It is
    // taken out before the first ASSERT, which could leave the test with the hook still set.
    ImageFolder::setWriteFault(nullptr);

    ASSERT_TRUE(r.ok) << failureString(r.failure);
    // Just the temporary file: star.txt gets its name only when the bytes are complete.
    ASSERT_EQ(during.size(), 1u);
    EXPECT_TRUE(ImageFolder::isTemporaryName(during[0])) << during[0];
    // rfind with position 0 can match at the start alone, so this checks the prefix.
    EXPECT_EQ(during[0].rfind(".disctrace-", 0), 0u) << during[0];
    EXPECT_EQ(entriesOf(folder.folder()), std::vector<std::string>{"star.txt"});
}

TEST(Temporaries, AWriterKilledHalfWayLeavesTheOldFileAndATemporaryTheCleanupRemoves)
{
    QTemporaryDir dir;
    const ImageFolder folder(localPath(dir.path()));
    ASSERT_TRUE(folder.write("star.txt", " 1 \r\n"));

    // The child has its own copy of the hook, so setting it there leaves the parent's writer as it
    // was.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Killed with its temporary file open and half written.
        ImageFolder::setWriteFault([](const std::string&) -> std::optional<std::size_t> {
            ::raise(SIGKILL);
            return std::nullopt;
        });
        // Not expected to return. If it does, _exit ends the child without running the remaining
        // tests in it, and the parent's check for SIGKILL fails.
        folder.write("star.txt", " 2 \r\n");
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    const std::vector<std::string> left = entriesOf(folder.folder());
    ASSERT_EQ(left.size(), 2u);
    // The temporary comes first in the sorted list, as "." sorts before "s".
    EXPECT_TRUE(ImageFolder::isTemporaryName(left[0])) << left[0];
    EXPECT_EQ(bytesAt(folder.pathOf("star.txt")), " 1 \r\n");

    EXPECT_EQ(folder.removeStaleTemporaries(), 1);
    EXPECT_EQ(entriesOf(folder.folder()), std::vector<std::string>{"star.txt"});
}

TEST(Temporaries, TheCleanupRemovesOnlyItsOwnLeftovers)
{
    const Tree tree;
    // The form that is removed: ".disctrace-", six letters or digits, ".tmp". The names kept below
    // each miss it in some way, such as five or seven characters or a dash among the six.
    const std::string mine = ".disctrace-Ab3dE9.tmp";
    put(tree.images + "/" + mine, "left over");
    put(tree.images + "/.disctrace-000000.tmp", "left over too");
    // Not of its form, not regular, or a link: all kept.
    const std::vector<std::string> others = {
        ".disctrace-Ab3dE.tmp", ".disctrace-Ab3dE99.tmp", ".disctrace-Ab-dE9.tmp", ".disctrace-Ab3dE9.txt",
        "disctrace-Ab3dE9.tmp", "unsaved.dat.Ab3dE9", "x.txt", ".disctrace-Ab3dE9.tmp~",
    };
    for (const std::string& name : others)
        put(tree.images + "/" + name, "keep");
    // These three names have the right form, with "link00", "fold00" and "fifo00" as the six
    // characters, so just their kind keeps them from being removed.
    ASSERT_EQ(::symlink((tree.outside + "/victim").c_str(), (tree.images + "/.disctrace-link00.tmp").c_str()), 0);
    ASSERT_EQ(::mkdir((tree.images + "/.disctrace-fold00.tmp").c_str(), 0755), 0);
    ASSERT_EQ(::mkfifo((tree.images + "/.disctrace-fifo00.tmp").c_str(), 0644), 0);
    put(tree.images + "/sub/" + mine, "not in the folder itself");

    // Two are removed: the one named mine and the one with six zeros. The namesake in the
    // subfolder is not counted, as the cleanup doesn't go into folders.
    EXPECT_EQ(ImageFolder(tree.images).removeStaleTemporaries(), 2);

    EXPECT_EQ(kindOf(tree.images + "/" + mine), '-');
    EXPECT_EQ(kindOf(tree.images + "/.disctrace-000000.tmp"), '-');
    for (const std::string& name : others)
        EXPECT_EQ(bytesAt(tree.images + "/" + name), "keep") << name;
    EXPECT_EQ(kindOf(tree.images + "/.disctrace-link00.tmp"), 'l');
    EXPECT_EQ(kindOf(tree.images + "/.disctrace-fold00.tmp"), 'd');
    EXPECT_EQ(kindOf(tree.images + "/.disctrace-fifo00.tmp"), 'p');
    // The link of the right form leads here, so a cleanup that followed links would show in this
    // file.
    EXPECT_EQ(bytesAt(tree.outside + "/victim"), "precious");
    EXPECT_EQ(bytesAt(tree.images + "/sub/" + mine), "not in the folder itself");
}

} // namespace

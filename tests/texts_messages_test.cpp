/*
 * Pins down the English words that failures, messages and prompts turn into. One test walks the
 * enumerations by number and asks only that each value has some words; another compares chosen
 * messages with their full text. The remaining tests cover bytes that aren't UTF-8 and words
 * supplied by an installed translator. Messages are built by chained calls that put in the
 * arguments, then turned into a string to compare. The failures used as arguments come largely
 * from one helper with fixed numbers, which reappear in the expected sentences.
 */
#include "texts/messages.h"

#include <QCoreApplication>
#include <QTranslator>

#include <gtest/gtest.h>

#include <string>

using namespace disctrace;

namespace {

using Kind = Message::Kind;

// The last of each enumeration: a kind added after it needs its words and
// this line moved.
constexpr int lastReason = int(FailureReason::GifPixels);
// The loops cast every int from 0 to this value to a kind, so they rely on the enumerators being
// numbered without gaps.
constexpr int lastKind = int(Kind::RadiusDuringRun);
constexpr int lastPrompt = int(Prompt::Kind::Radius);

// A failure with the given reason and every detail filled in, so that it suits whichever words the
// reason has. PictureBytes shows all three numbers (5000000 bytes, 300 x 200, at most 241000),
// PictureUndecodable shows the system's text, and IsFolder shows none of them.
Failure because(FailureReason reason)
{
    Failure f = Failure::ofSystem("Permission denied");
    f.reason = reason;
    f.size = {300, 200};
    f.bytes = 5000000;
    f.limit = 241000;
    return f;
}

TEST(Texts, EveryReasonMessageAndPromptHasWords)
{
    // A default failure is the one case expected to give an empty string, so the loop below starts
    // one past None.
    EXPECT_EQ(reasonString(Failure{}), "");
    for (int k = int(FailureReason::None) + 1; k <= lastReason; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NE(reasonString(because(FailureReason(k))), "");
    }
    for (int k = 0; k <= lastKind; ++k) {
        SCOPED_TRACE(k);
        // The kind decides which arguments its words use, so each message gets a text, path, name,
        // failure and number alike.
        const Message m = Message::of(Kind(k))
                              .withText("words")
                              .withPath("images/a.txt")
                              .withName("a")
                              .withFailure(because(FailureReason::IsFolder))
                              .withNumber(128);
        EXPECT_NE(messageString(m), "");
        // The two forms must agree; the arguments here are plain ASCII, so converting between them
        // loses nothing.
        EXPECT_EQ(messageText(m).toStdString(), messageString(m));
    }
    for (int k = 0; k <= lastPrompt; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NE(promptString(Prompt{Prompt::Kind(k), "words"}), "");
    }
}

// One row of the table below: the name only labels a failed comparison, and words is the whole
// expected string, punctuation and line breaks included.
struct Said {
    const char* name;
    Message message;
    std::string words;
};

TEST(Texts, WordForWord)
{
    // Shared by several rows: it is const, so doing() can't change it and gives a failure with the
    // action and target added. LockNotWritten uses it without an action, and only the system's
    // text appears.
    const Failure noSpace = Failure::ofSystem("No space left on device");
    const Said table[] = {
        {"Text", Message::ofText("Exported."), "Exported."},
        {"Write", Message::ofFailure(noSpace.doing(FailedAction::Write, "images/a.txt")),
         "Could not write the file \"images/a.txt\": No space left on device"},
        {"WriteTo", Message::ofFailure(noSpace.doing(FailedAction::WriteTo, "the standard output")),
         "Could not write the standard output: No space left on device"},
        {"Remove", Message::ofFailure(because(FailureReason::IsFolder).doing(FailedAction::Remove, "images/b.txt")),
         "Could not remove the file \"images/b.txt\": It is a folder"},
        {"Lock",
         Message::ofFailure(Failure::of(FailureReason::NotRegularFile).doing(FailedAction::Lock, "i/disctrace.lock")),
         "Could not lock the image folder with the file \"i/disctrace.lock\": it is not a regular file."},
        {"Unreadable",
         Message::ofFailure(because(FailureReason::PictureBytes).doing(FailedAction::Open, "i/a.png")),
         "Could not open the file \"i/a.png\": It is 5000000 bytes, more than a picture of 300 x 200 pixels needs "
         "(at most 241000)"},
        {"PictureSide", Message::ofFailure(because(FailureReason::PictureSide)),
         "It is 300 x 200 pixels, larger than 241000 a side"},
        {"Undecodable", Message::ofFailure(because(FailureReason::PictureUndecodable)),
         "It can't be read as a picture: Permission denied"},
        {"NotAnImage", Message::of(Kind::NotAnImage).withPath("cup.gif"),
         "cup.gif is neither a text image (.txt) nor a picture (PNG, JPEG, BMP, GIF, PBM, PGM, PPM, XBM, TIFF, "
         "WebP)"},
        {"ImageTooLarge", Message::of(Kind::ImageTooLarge).withPath("i/big.png").withSize({300, 200}).withNumber(128),
         "The image \"i/big.png\" is 300 x 200 cells; the window opens images up to 128 x 128."},
        {"TextImageSize", Message::of(Kind::TextImageSize).withSize({40, 30}).withName("cup"),
         "Text images are 20 x 20; this image is 40 x 30. Save it as cup.png."},
        {"PictureSuffix", Message::of(Kind::PictureSuffix).withName("cup"),
         "Save As writes PNG pictures (cup.png) and text images (cup.txt)."},
        {"FileExists", Message::of(Kind::FileExists).withName("star"), "File star exists, OverWrite?"},
        {"UnopenedTooLarge",
         Message::of(Kind::UnopenedDrawing)
             .withPath("i/unsaved.png")
             .withSize({300, 200})
             .withNumber(128)
             .withKept(true),
         "The unsaved drawing in i/unsaved.png could not be opened: it is 300 x 200 cells, and the window opens "
         "images "
         "up to 128 x 128. It stays in i/unsaved.png."},
        {"UnopenedUnread",
         Message::of(Kind::UnopenedDrawing)
             .withPath("i/unsaved.png")
             .withFailure(Failure::of(FailureReason::Unreadable)),
         "The unsaved drawing in i/unsaved.png could not be opened: it could not be read."},
        {"TooLargeForWindow", Message::of(Kind::TooLargeForWindow).withSize({300, 200}).withNumber(128),
         "The window opens images up to 128 x 128; 300 x 200 is too large."},
        {"AnotherWindow", Message::of(Kind::AnotherWindow).withNumber(4242).withPath("/home/u/images"),
         "Another disctrace (process 4242) is using the image folder /home/u/images. Use --folder to work in "
         "another "
         "folder."},
        {"LockNotWritten", Message::of(Kind::LockNotWritten).withPath("/i").withFailure(noSpace),
         "disctrace could not lock the image folder /i: No space left on device. Another window could use it too, "
         "and "
         "a crash could not be recovered."},
        {"HomeUnusable",
         Message::of(Kind::HomeUnusable).withFailure(Failure::of(FailureReason::NoDataFolder)).withName("/opt/bin"),
         "disctrace cannot keep its images in a per-user data folder: no such folder is known for this user.\n"
         "It opens its own folder /opt/bin instead, where it cannot save them."},
        // An argument that looks like a place holder is kept as it is.
        {"Percent", Message::of(Kind::FileExists).withName("100%2"), "File 100%2 exists, OverWrite?"},
    };
    for (const Said& c : table) {
        // EXPECT_EQ goes on after a mismatch, so the row's name tells which of the messages
        // differ.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(messageString(c.message), c.words);
    }
    EXPECT_EQ(promptString(Prompt::of(Prompt::Kind::NewImageSize)), "Size of the new image (columns x rows)?");
}

// A path that is no UTF-8 is said byte for byte, as the file is named.
TEST(Texts, BytesOfAPathStay)
{
    // The bytes 0xff and 0xfe never occur in UTF-8. A trip through QString would replace each with
    // U+FFFD, three bytes in UTF-8, and the name would no longer match the file's. The second
    // escape ends at the dot, which is no hex digit.
    const std::string path = "images/\xff\xfe.txt";
    EXPECT_EQ(messageString(Message::of(Kind::FileExists).withName(path)), "File " + path + " exists, OverWrite?");
}

// A translation is a translator installed, not a change of the code: its
// words, with the arguments put in.
TEST(Texts, ATranslatorGivesTheWords)
{
    // QCoreApplication keeps a reference to argc and uses argv, so both are locals that outlive
    // app.
    int argc = 1;
    char program[] = "core_tests";
    char* argv[] = {program, nullptr};
    const QCoreApplication app(argc, argv);
    struct Pirate : QTranslator {
        // A QTranslator with no file loaded reports itself empty; this one makes its words in
        // code, so it says otherwise.
        bool isEmpty() const override { return false; }
        QString translate(const char* context, const char* source, const char*, int) const override
        {
            // The source text is the lookup key, %1 included: rewording that message in the code
            // means changing it here too.
            if (QByteArrayView(context) == "Messages" && QByteArrayView(source) == "File %1 exists, OverWrite?")
                return QStringLiteral("Arr, %1 be there already. Sink it?");
            // A null string tells Qt that there is no translation here, so it falls back to the
            // source text.
            return {};
        }
    } pirate;
    // Translators are installed on the application, so app has to exist by now.
    QCoreApplication::installTranslator(&pirate);
    EXPECT_EQ(messageString(Message::of(Kind::FileExists).withName("star")), "Arr, star be there already. Sink it?");
    // The translator doesn't know this text, so the English stays, showing that a partial
    // translation still leaves words for the rest.
    EXPECT_EQ(messageString(Message::of(Kind::NoSavedFiles)), "No saved files yet!");
    QCoreApplication::removeTranslator(&pirate);
}

} // namespace

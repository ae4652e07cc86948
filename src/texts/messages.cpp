/*
 * Turns failures, messages and prompts, which travel as a kind or reason with plain fields, into
 * the sentences a user reads. messageString picks a sentence by kind; a failure goes on to
 * failureString, which frames the text of reasonString by the action that failed, and reasonString
 * hands the reasons it does not name to structureReason. Fixed wording runs through say to
 * translated, which looks it up and fills in the values. Nothing is kept between calls, so a value
 * is worded in the language whose translator is installed when it is asked for.
 */
#include "texts/messages.h"

#include "disc/discshape.h"

#include <QCoreApplication>
#include <QDir>

namespace disctrace {

// Fills the places %1 to %9 in a single pass over the translated words. An argument goes straight
// to the output and is not scanned again, so a file called "a%2.png" put in for %1 keeps its "%2";
// filling the places one after another would replace it. A translation may reorder or repeat the
// places. Working byte by byte suits UTF-8: no byte of a multi-byte character equals '%' or a
// digit.
std::string translated(const char* context, const char* source, std::initializer_list<std::string> args)
{
    // Without a matching translation Qt gives back the source text, so the English wording is the
    // fallback.
    const std::string words = QCoreApplication::translate(context, source).toStdString();
    std::string out;
    out.reserve(words.size());
    for (std::size_t k = 0; k < words.size(); ++k) {
        // At the last character the '\0' stands in for the missing neighbour, so a closing '%' is
        // copied as it is.
        const char next = k + 1 < words.size() ? words[k + 1] : '\0';
        // The range test must come before the subtraction is cast: a smaller character would wrap
        // to a huge index. With two arguments "%2" gives index 1 and is replaced, while "%3" gives
        // index 2 and stays in the text. One digit is read, so "%10" is the first argument
        // followed by "0".
        if (words[k] == '%' && next >= '1' && next <= '9' && std::size_t(next - '1') < args.size()) {
            out += args.begin()[next - '1'];
            // Steps over the digit; the loop's own step then passes the '%'.
            ++k;
        } else {
            out += words[k];
        }
    }
    return out;
}

namespace {

// Must equal the first argument of each QT_TRANSLATE_NOOP below. The translation tools file the
// texts under that literal and the lookup uses this one; if they differ, the texts stay English.
constexpr const char* context = "Messages";

// QT_TRANSLATE_NOOP only marks a literal for the translation tools and yields it unchanged; the
// lookup happens here, at run time. Values must come as finished strings, in the order of their
// numbers.
std::string say(const char* source, std::initializer_list<std::string> args = {})
{
    return translated(context, source, args);
}

// A path as the platform spells it.
std::string shown(const std::string& path)
{
    return QDir::toNativeSeparators(QString::fromStdString(path)).toStdString();
}

std::string number(long long n) { return std::to_string(n); }

// A limit is kept as one side and told as a whole size: 500 becomes the size of 500 by 500 cells.
// The side must fit an int.
std::string square(long long side) { return sizeText({int(side), int(side)}); }

// Why a picture's structure is refused before it is decoded.
std::string structureReason(const Failure& failure)
{
    // What this counts depends on the reason: bytes for a PNG chunk or an XBM, the claimed length
    // for a JPEG segment, rows for a BMP, pixels for a GIF. The limit is then the full amount it
    // is held against, or the highest number of scans allowed.
    const std::string bytes = number(failure.bytes);
    const std::string limit = number(failure.limit);
    switch (failure.reason) {
    case FailureReason::PngChunkTooLong:
        return say(QT_TRANSLATE_NOOP("Messages",
                                     "It is damaged or cut short: its PNG chunk \"%1\" claims %2 bytes, more than the "
                                     "file holds"),
                   {failure.part, bytes});
    case FailureReason::PngWithoutEnd:
        return say(QT_TRANSLATE_NOOP("Messages", "It is cut short: the PNG ends before its last chunk (IEND)"));
    case FailureReason::JpegWithoutEnd:
        return say(QT_TRANSLATE_NOOP("Messages", "It is cut short: the JPEG ends before its end marker"));
    case FailureReason::JpegSegmentPastEnd:
        return say(QT_TRANSLATE_NOOP("Messages", "It is cut short: a JPEG segment ends past the end of the file"));
    case FailureReason::JpegSegmentLength:
        return say(QT_TRANSLATE_NOOP("Messages", "It is damaged: a JPEG segment claims a length of %1"), {bytes});
    case FailureReason::JpegTooManyScans:
        return say(QT_TRANSLATE_NOOP("Messages", "It is a JPEG of more than %1 scans, too many to decode"), {limit});
    case FailureReason::JpegScansEndEarly:
        return say(QT_TRANSLATE_NOOP("Messages", "It is cut short: the data of its JPEG scans ends early"));
    case FailureReason::BmpInsideHeader:
        return say(QT_TRANSLATE_NOOP("Messages", "It is cut short: the BMP ends inside its header"));
    case FailureReason::BmpBeforePixels:
        return say(QT_TRANSLATE_NOOP("Messages", "It is cut short: the BMP ends before its pixels"));
    case FailureReason::BmpInsidePixels:
        return say(QT_TRANSLATE_NOOP("Messages", "It is cut short: the BMP ends before the end of its pixels"));
    case FailureReason::BmpRows:
        // Here the two numbers are rows: 10 and 40 read as "holds 10 of the 40 rows".
        return say(QT_TRANSLATE_NOOP("Messages",
                                     "It is cut short: the BMP holds %1 of the %2 rows of pixels its header "
                                     "claims"),
                   {bytes, limit});
    case FailureReason::XbmBytes:
        return say(QT_TRANSLATE_NOOP("Messages",
                                     "It is cut short: the XBM holds %1 of the %2 bytes of pixels its header "
                                     "claims"),
                   {bytes, limit});
    case FailureReason::GifWithoutTrailer:
        return say(QT_TRANSLATE_NOOP("Messages", "It is cut short: the GIF ends before its trailer"));
    case FailureReason::GifUnknownBlock:
        return say(QT_TRANSLATE_NOOP("Messages", "It is damaged: the GIF holds a block of no known kind"));
    case FailureReason::GifPixels:
        return say(QT_TRANSLATE_NOOP("Messages", "It is cut short: the data of the GIF's picture makes %1 of its %2 "
                                                 "pixels"),
                   {bytes, limit});
    // Reached by a reason that neither this switch nor reasonString names. The default also keeps
    // the compiler quiet about such a reason, so a new one needs a case in one of the two or its
    // text is empty.
    default: return {};
    }
}

} // namespace

// The wordings here end without a full stop, because they are also set inside longer sentences,
// and some of those, such as LockNotWritten, add their own.
std::string reasonString(const Failure& failure)
{
    switch (failure.reason) {
    case FailureReason::None: return {};
    // The system's words pass through as they came, with no lookup here.
    case FailureReason::System: return failure.systemReason;
    case FailureReason::Unreadable: return say(QT_TRANSLATE_NOOP("Messages", "it could not be read"));
    case FailureReason::IsFolder: return say(QT_TRANSLATE_NOOP("Messages", "It is a folder"));
    case FailureReason::NotRegularFile: return say(QT_TRANSLATE_NOOP("Messages", "It is not a regular file"));
    case FailureReason::LinkOutsideFolder:
        return say(QT_TRANSLATE_NOOP("Messages", "It is a link to a file outside the image folder"));
    case FailureReason::LinkToNothing:
        return say(QT_TRANSLATE_NOOP("Messages", "It is a link to a file that does not exist"));
    case FailureReason::FifoWithoutReader:
        return say(QT_TRANSLATE_NOOP("Messages", "It is a FIFO that no program is reading"));
    case FailureReason::ChangedWhileWritten:
        return say(QT_TRANSLATE_NOOP("Messages", "It changed while it was being written"));
    case FailureReason::NotANameInFolder:
        return say(QT_TRANSLATE_NOOP("Messages", "It is not a file name in the image folder"));
    case FailureReason::TooLargeForImage:
        // The 64 MB is part of the wording and not taken from failure.limit, so another limit
        // needs a new text and new translations. The same goes for the 128 MB below.
        return say(QT_TRANSLATE_NOOP("Messages", "It is larger than 64 MB, far too large for an image"));
    case FailureReason::TooLargeForPicture:
        return say(QT_TRANSLATE_NOOP("Messages", "It is larger than 128 MB, far too large for a picture"));
    case FailureReason::PictureBytes:
        return say(QT_TRANSLATE_NOOP("Messages", "It is %1 bytes, more than a picture of %2 pixels needs (at most %3)"),
                   {number(failure.bytes), sizeText(failure.size), number(failure.limit)});
    case FailureReason::PictureSide:
        // The limit is a single side here, told as a bare number and not as a size.
        return say(QT_TRANSLATE_NOOP("Messages", "It is %1 pixels, larger than %2 a side"),
                   {sizeText(failure.size), number(failure.limit)});
    case FailureReason::PictureEmpty: return say(QT_TRANSLATE_NOOP("Messages", "It is empty, not a picture"));
    case FailureReason::PictureUndecodable:
        return say(QT_TRANSLATE_NOOP("Messages", "It can't be read as a picture: %1"), {failure.systemReason});
    case FailureReason::NotAnImage:
        // Kind::NotAnImage in messageString repeats this list of formats; change both together.
        return say(QT_TRANSLATE_NOOP("Messages",
                                     "It is neither a text image (.txt) nor a picture (PNG, JPEG, BMP, GIF, "
                                     "PBM, PGM, PPM, XBM, TIFF, WebP)"));
    case FailureReason::PicturesUnreadable: return say(QT_TRANSLATE_NOOP("Messages", "Pictures can't be read here"));
    case FailureReason::PicturesUnwritable: return say(QT_TRANSLATE_NOOP("Messages", "Pictures can't be written here"));
    case FailureReason::PictureKindUnwritable:
        return say(QT_TRANSLATE_NOOP("Messages", "Pictures of that kind can't be written"));
    case FailureReason::PictureNotMade: return say(QT_TRANSLATE_NOOP("Messages", "The picture could not be made"));
    case FailureReason::TextImageSize:
        // A default GridSize is the size of a text image, so the text follows that default.
        return say(QT_TRANSLATE_NOOP("Messages", "Text images are %1 cells"), {sizeText(GridSize{})});
    case FailureReason::PngEncoderFailed: return say(QT_TRANSLATE_NOOP("Messages", "the PNG encoder failed"));
    case FailureReason::GifEncoderFailed:
        return say(QT_TRANSLATE_NOOP("Messages", "the GIF encoder failed: %1"), {failure.systemReason});
    case FailureReason::SvgGeneratorFailed: return say(QT_TRANSLATE_NOOP("Messages", "the SVG generator failed"));
    case FailureReason::NotAContourKind:
        return say(QT_TRANSLATE_NOOP("Messages", "its suffix is none of .csv, .json and .svg"));
    case FailureReason::NotAFolder: return say(QT_TRANSLATE_NOOP("Messages", "it is not a folder"));
    case FailureReason::NoSuchFolder: return say(QT_TRANSLATE_NOOP("Messages", "it does not exist"));
    case FailureReason::FolderPermissions: return say(QT_TRANSLATE_NOOP("Messages", "its permissions do not allow it"));
    case FailureReason::NoFileInFolder:
        return say(QT_TRANSLATE_NOOP("Messages", "no file can be made in it (%1)"), {failure.systemReason});
    case FailureReason::FolderNotMade:
        return say(QT_TRANSLATE_NOOP("Messages", "it cannot be made (%1)"), {failure.systemReason});
    case FailureReason::NoDataFolder:
        return say(QT_TRANSLATE_NOOP("Messages", "no such folder is known for this user"));
    default: return structureReason(failure);
    }
    return {};
}

// The action picks the sentence and the reason fills its end. With no action the reason stands
// alone.
std::string failureString(const Failure& failure)
{
    const std::string why = reasonString(failure);
    switch (failure.action) {
    case FailedAction::None: return why;
    case FailedAction::Open:
        // The path goes in as the caller gave it, without the platform's separators that Write,
        // Remove and Lock use. WriteTo does the same, and without quotes.
        return say(QT_TRANSLATE_NOOP("Messages", "Could not open the file \"%1\": %2"), {failure.path, why});
    case FailedAction::Write:
        return say(QT_TRANSLATE_NOOP("Messages", "Could not write the file \"%1\": %2"), {shown(failure.path), why});
    case FailedAction::WriteTo:
        return say(QT_TRANSLATE_NOOP("Messages", "Could not write %1: %2"), {failure.path, why});
    case FailedAction::Remove:
        return say(QT_TRANSLATE_NOOP("Messages", "Could not remove the file \"%1\": %2"), {shown(failure.path), why});
    case FailedAction::Lock:
        // The general wording of this reason is a sentence of its own, "It is not a regular file",
        // which would read badly after the colon. FolderLock::acquire reports this pair when a
        // FIFO, link or folder stands under a name of the lock.
        if (failure.reason == FailureReason::NotRegularFile)
            return say(
                QT_TRANSLATE_NOOP("Messages",
                                  "Could not lock the image folder with the file \"%1\": it is not a regular file."),
                {shown(failure.path)});
        return say(QT_TRANSLATE_NOOP("Messages", "Could not lock the image folder with the file \"%1\": %2."),
                   {shown(failure.path), why});
    }
    return why;
}

// The kind decides which fields are read, so whoever makes a message must fill those its case
// uses: FolderInUse, for one, needs the number and the path. The switch has no default, which lets
// a compiler warn of a kind without a case.
std::string messageString(const Message& m)
{
    using Kind = Message::Kind;
    switch (m.kind) {
    case Kind::Text: return m.text;
    case Kind::Failure: return failureString(m.failure);
    case Kind::NotAnImage:
        return say(QT_TRANSLATE_NOOP("Messages",
                                     "%1 is neither a text image (.txt) nor a picture (PNG, JPEG, BMP, GIF, "
                                     "PBM, PGM, PPM, XBM, TIFF, WebP)"),
                   {m.path});
    case Kind::ImageTooLarge:
        // The number is the longest side the window opens, while the size is the image's own.
        return say(QT_TRANSLATE_NOOP("Messages", "The image \"%1\" is %2 cells; the window opens images up to %3."),
                   {m.path, sizeText(m.size), square(m.number)});
    case Kind::NoStart:
        return say(QT_TRANSLATE_NOOP(
            "Messages", "You should have at least 2 blue edge pixels with a semi-continuous path between them."));
    case Kind::SaveFirst: return say(QT_TRANSLATE_NOOP("Messages", "This image is not saved, save it now"));
    case Kind::RefusedCharacters:
        return say(QT_TRANSLATE_NOOP("Messages", "A name may not hold / ? < > \\ : * | \" or control characters."));
    case Kind::AutosaveName:
        // The file's name is spelled out in the wording, so renaming the autosave picture means
        // changing this text too.
        return say(
            QT_TRANSLATE_NOOP("Messages", "unsaved.png is where the unsaved drawing is kept; choose another name."));
    case Kind::TextImageSize:
        // The name must come without its suffix, as the text adds one: "moon" is offered as
        // "moon.png".
        return say(QT_TRANSLATE_NOOP("Messages", "Text images are %1; this image is %2. Save it as %3.png."),
                   {sizeText(GridSize{}), sizeText(m.size), m.name});
    case Kind::PictureSuffix:
        return say(QT_TRANSLATE_NOOP("Messages", "Save As writes PNG pictures (%1.png) and text images (%1.txt)."),
                   {m.name});
    case Kind::FileExists: return say(QT_TRANSLATE_NOOP("Messages", "File %1 exists, OverWrite?"), {m.name});
    case Kind::ForeignPicture:
        return say(QT_TRANSLATE_NOOP("Messages",
                                     "%1 was not made by disctrace. Saving it replaces its colours with blue "
                                     "on white. Replace it?"),
                   {m.name});
    case Kind::RestoreQuestion:
        return say(QT_TRANSLATE_NOOP("Messages",
                                     "disctrace ended without closing last time, and its image was not saved. "
                                     "Restore it?"));
    // Two causes share this kind. A set failure gives the reason; without one the drawing was too
    // large, and the size and number must be filled. The cause is worded first and then put in as
    // a value, so a '%' in a system's reason is left alone.
    case Kind::UnopenedDrawing: {
        const std::string why
            = m.failure.failed()
                  ? reasonString(m.failure)
                  : say(QT_TRANSLATE_NOOP("Messages", "it is %1 cells, and the window opens images up to %2"),
                        {sizeText(m.size), square(m.number)});
        // %1 stands twice in this text, and the one path fills both places.
        if (m.kept)
            return say(
                QT_TRANSLATE_NOOP("Messages", "The unsaved drawing in %1 could not be opened: %2. It stays in %1."),
                {m.path, why});
        return say(QT_TRANSLATE_NOOP("Messages", "The unsaved drawing in %1 could not be opened: %2."), {m.path, why});
    }
    case Kind::NoSavedFiles: return say(QT_TRANSLATE_NOOP("Messages", "No saved files yet!"));
    case Kind::RadiusAnswer:
        return say(QT_TRANSLATE_NOOP("Messages", "The radius is a whole number from %1 to %2."),
                   {std::to_string(DiscShape::minRadius), std::to_string(DiscShape::maxRadius)});
    case Kind::RadiusDuringRun:
        return say(QT_TRANSLATE_NOOP("Messages", "The radius can change when no run is under way."));
    case Kind::TooLargeForWindow:
        // The limit comes first here and the image's size second, the reverse of ImageTooLarge.
        return say(QT_TRANSLATE_NOOP("Messages", "The window opens images up to %1; %2 is too large."),
                   {square(m.number), sizeText(m.size)});
    case Kind::FolderInUse:
        // Comes from FolderLock::retry, when a window already at work finds that another process
        // holds the folder. AnotherWindow is told by openFolder, which then refuses the folder,
        // hence its advice on --folder.
        return say(QT_TRANSLATE_NOOP("Messages", "Another disctrace (process %1) is using the image folder %2."),
                   {number(m.number), shown(m.path)});
    case Kind::AnotherWindow:
        return say(QT_TRANSLATE_NOOP("Messages", "Another disctrace (process %1) is using the image folder %2. Use "
                                                 "--folder to work in another folder."),
                   {number(m.number), shown(m.path)});
    case Kind::LockNotWritten:
        // FolderLock::writeFailed fills the path and the failure, and does so once for each lock,
        // however many retries fail.
        return say(QT_TRANSLATE_NOOP("Messages",
                                     "disctrace could not lock the image folder %1: %2. Another window could "
                                     "use it too, and a crash could not be recovered."),
                   {shown(m.path), reasonString(m.failure)});
    case Kind::HomeUnusable:
        // An empty path means there is no folder to name, so a phrase takes its place. That phrase
        // is looked up by itself and has to fit into the translated sentence. The name field
        // carries a folder here, as in the two kinds below.
        return say(QT_TRANSLATE_NOOP("Messages",
                                     "disctrace cannot keep its images in %1: %2.\nIt opens its own folder %3 "
                                     "instead, where it cannot save them."),
                   {m.path.empty() ? say(QT_TRANSLATE_NOOP("Messages", "a per-user data folder")) : shown(m.path),
                    reasonString(m.failure), shown(m.name)});
    case Kind::HomeNotBesideProgram:
        return say(
            QT_TRANSLATE_NOOP("Messages", "disctrace keeps its images in %1, not beside the installed program in %2."),
            {shown(m.path), shown(m.name)});
    case Kind::HomeOwnUnwritable:
        return say(QT_TRANSLATE_NOOP("Messages",
                                     "disctrace keeps its images in %1, because its own folder %2 cannot be written."),
                   {shown(m.path), shown(m.name)});
    }
    return {};
}

// Words the question alone; the default answer is handed to the dialog separately.
std::string promptString(const Prompt& prompt)
{
    switch (prompt.kind) {
    case Prompt::Kind::Text: return prompt.text;
    case Prompt::Kind::SaveName: return say(QT_TRANSLATE_NOOP("Messages", "What filename to save it as?"));
    case Prompt::Kind::NewImageSize:
        return say(QT_TRANSLATE_NOOP("Messages", "Size of the new image (columns x rows)?"));
    case Prompt::Kind::Pause: return say(QT_TRANSLATE_NOOP("Messages", "Seconds to pause after each move?"));
    case Prompt::Kind::Radius:
        // The bounds come from DiscShape, as in RadiusAnswer, so the question and the complaint
        // about a wrong answer name the same range.
        return say(QT_TRANSLATE_NOOP("Messages", "Radius of the disc (%1 to %2 cells)?"),
                   {std::to_string(DiscShape::minRadius), std::to_string(DiscShape::maxRadius)});
    }
    return {};
}

// The same texts for callers that work with QString. The conversion reads the bytes as UTF-8, so a
// path or system reason in another encoding shows replacement characters.
QString reasonText(const Failure& failure) { return QString::fromStdString(reasonString(failure)); }
QString failureText(const Failure& failure) { return QString::fromStdString(failureString(failure)); }
QString messageText(const Message& message) { return QString::fromStdString(messageString(message)); }
QString promptText(const Prompt& prompt) { return QString::fromStdString(promptString(prompt)); }

} // namespace disctrace

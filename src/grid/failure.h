#pragma once
#include "grid/gridsize.h"

#include <cstdint>
#include <string>

namespace disctrace {

// What was being done when a file failed.
enum class FailedAction {
    None,    // the reason alone: no file is named with it
    Open,    // opening an image file
    Write,   // writing a file, whole or not at all
    WriteTo, // writing to a stream the path names as it is shown ("the standard output")
    Remove,  // removing a file
    Lock     // using a file of the image folder's lock
};

// Why, in the program's own terms; System when the system said why, in
// Failure::systemReason.
enum class FailureReason {
    None,
    System,
    Unreadable, // it could not be read, for no reason known
    IsFolder,
    NotRegularFile,
    LinkOutsideFolder,
    LinkToNothing,
    FifoWithoutReader,
    ChangedWhileWritten,
    NotANameInFolder,
    TooLargeForImage,   // beyond ImageFolder::maxImageFileBytes
    TooLargeForPicture, // beyond maxPictureFileBytes
    PictureBytes,       // bytes, more than a picture of size needs (at most limit)
    PictureSide,        // size pixels, larger than limit a side
    PictureEmpty,
    PictureUndecodable, // the decoder's reason in systemReason
    NotAnImage,         // neither a text image nor a picture
    PicturesUnreadable, // no codec
    PicturesUnwritable, // no codec
    PictureKindUnwritable,
    PictureNotMade,
    TextImageSize, // a text image holds only GridSize{}
    PngEncoderFailed,
    GifEncoderFailed, // the encoder's reason in systemReason
    SvgGeneratorFailed,
    NotAContourKind, // its suffix names no kind of contour file
    // Of a folder to keep the images in:
    NotAFolder,
    NoSuchFolder,
    FolderPermissions, // its permissions forbid writing
    NoFileInFolder,    // no file can be made in it, for the system's reason
    FolderNotMade,     // it can't be made, for the system's reason
    NoDataFolder,      // no per-user data folder is known
    // Of a picture's structure, found before it is decoded:
    PngChunkTooLong, // part (the chunk's type), bytes (its length): more than the file holds
    PngWithoutEnd,   // no IEND chunk
    JpegWithoutEnd,  // no end marker
    JpegSegmentPastEnd,
    JpegSegmentLength, // bytes: a length below 2
    JpegTooManyScans,  // limit: the most scans
    JpegScansEndEarly, // the decoder found the data of its scans cut short
    BmpInsideHeader,   // it ends inside its header
    BmpBeforePixels,
    BmpInsidePixels, // its runs end before its pixels do
    BmpRows,         // bytes (the rows present) of limit (those claimed)
    XbmBytes,        // bytes (the bytes present) of limit (those claimed)
    GifWithoutTrailer,
    GifUnknownBlock,
    GifPixels // bytes (the pixels its data makes) of limit (those claimed)
};

// One failure, in values: what was done to which file, and why. The words
// are the texts layer's; only the system's own reason comes as text.
struct [[nodiscard]] Failure {
    FailedAction action = FailedAction::None;
    std::string path;
    FailureReason reason = FailureReason::None;
    std::string systemReason; // strerror, a decoder's message
    std::int64_t bytes = 0;   // PictureBytes: the file's; a count found, as the reason says
    std::int64_t limit = 0;   // PictureBytes: the most bytes; PictureSide: the longest side; a count allowed
    GridSize size;            // PictureBytes, PictureSide
    std::string part;         // PngChunkTooLong: the chunk's type, as the file spells it

    bool failed() const { return reason != FailureReason::None; }
    static Failure of(FailureReason reason, std::int64_t bytes = 0, std::int64_t limit = 0)
    {
        return {FailedAction::None, {}, reason, {}, bytes, limit, {}, {}};
    }
    static Failure ofSystem(std::string systemReason, FailureReason reason = FailureReason::System)
    {
        return {FailedAction::None, {}, reason, std::move(systemReason), 0, 0, {}, {}};
    }
    // The same reason, said of that action on that path.
    Failure doing(FailedAction what, std::string where) const
    {
        Failure f = *this;
        f.action = what;
        f.path = std::move(where);
        return f;
    }
    friend bool operator==(const Failure&, const Failure&) = default;
};

} // namespace disctrace

#pragma once
#include "grid/failure.h"
#include "grid/gridsize.h"

#include <string>

namespace disctrace {

// What a message box says, as values: its kind and what it names. The
// texts layer puts it into words; the model only chooses what to say.
struct Message {
    enum class Kind {
        Text,                 // text: words the window composed itself
        Failure,              // failure: a file not opened, written, removed or locked
        NotAnImage,           // path: neither a text image nor a picture
        ImageTooLarge,        // path, size, number (the longest side): beyond what the window opens
        NoStart,              // no blue border cell to start from
        SaveFirst,            // the image is unsaved: save it now?
        RefusedCharacters,    // a typed name holds characters no name may hold
        AutosaveName,         // the typed name is the autosave picture's
        TextImageSize,        // size, name: Save As with ".txt" at another size
        PictureSuffix,        // name (the stem): Save As writes only PNG and text images
        FileExists,           // name: replace it?
        ForeignPicture,       // name (the file): a picture disctrace did not make, replace it?
        RestoreQuestion,      // the last window ended with its image unsaved
        UnopenedDrawing,      // path, failure or size with number (the longest side), kept
        NoSavedFiles,         // Load, with nothing to list
        TooLargeForWindow,    // size, number (the longest side): a new image's size refused
        FolderInUse,          // number (the process), path (the folder)
        AnotherWindow,        // the same, at a start, and how to start anyway
        LockNotWritten,       // path (the folder), failure: the lock could not be written
        HomeUnusable,         // path (the data folder, empty when none is known), failure, name (its own folder)
        HomeNotBesideProgram, // path (the data folder), name (the installed program's folder)
        HomeOwnUnwritable,    // path (the data folder), name (the program's folder)
        RadiusAnswer,         // the radius answered is no whole number in range
        RadiusDuringRun       // the radius asked for while a run is under way
    };
    Kind kind = Kind::Text;
    std::string text;
    std::string path;
    std::string name;
    Failure failure;
    GridSize size;
    long long number = 0;
    bool kept = false; // UnopenedDrawing: the file is there, and stays

    static Message of(Kind kind) { return {kind, {}, {}, {}, {}, {}, 0, false}; }
    static Message ofText(std::string text) { return of(Kind::Text).withText(std::move(text)); }
    static Message ofFailure(Failure failure) { return of(Kind::Failure).withFailure(std::move(failure)); }
    // The same message with one more thing named.
    Message withText(std::string value) && { text = std::move(value); return std::move(*this); }
    Message withPath(std::string value) && { path = std::move(value); return std::move(*this); }
    Message withName(std::string value) && { name = std::move(value); return std::move(*this); }
    Message withFailure(Failure value) && { failure = std::move(value); return std::move(*this); }
    Message withSize(GridSize value) && { size = value; return std::move(*this); }
    Message withNumber(long long value) && { number = value; return std::move(*this); }
    Message withKept(bool value) && { kept = value; return std::move(*this); }
    friend bool operator==(const Message&, const Message&) = default;
};

// What an input box asks.
struct Prompt {
    enum class Kind {
        Text,         // text: words the caller composed itself
        SaveName,     // the name to save the image under
        NewImageSize, // the columns and rows of a new image
        Pause,        // the seconds to pause after each move
        Radius        // the disc's contact radius
    };
    Kind kind = Kind::Text;
    std::string text;

    static Prompt of(Kind kind) { return {kind, {}}; }
    static Prompt ofText(std::string text) { return {Kind::Text, std::move(text)}; }
};

} // namespace disctrace

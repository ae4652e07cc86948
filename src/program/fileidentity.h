#pragma once
#include <string>

#include <sys/types.h>

namespace disctrace {

// Where a path leads: the file it names, or, when there is none yet, the
// folder it would be made in and its last name.
struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::string name; // of a file that does not exist
    bool known = false; // false: neither the file nor its folder could be looked at

    bool operator==(const FileIdentity&) const = default;
};

// A link to nothing yet is followed as far as it leads: once another output
// has made its file, a write through the link lands there.
FileIdentity identityOf(const std::string& path, int linksLeft = 40);

// Whether writing to the output would write over that file: the same file,
// or the same new file, reached by whatever spelling or link. Nothing is
// known of a path that could not be looked at, nor of standard output.
inline bool wouldReplace(const FileIdentity& output, const FileIdentity& file)
{
    return output.known && output == file;
}

} // namespace disctrace

#include "program/fileidentity.h"

#include <sys/stat.h>
#include <unistd.h>

namespace disctrace {

FileIdentity identityOf(const std::string& path, int linksLeft)
{
    FileIdentity id;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        id.exists = id.known = true;
    } else {
        const std::size_t slash = path.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
        if (linksLeft > 0 && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
            std::string target(std::size_t(st.st_size) + 1, '\0');
            const ssize_t size = ::readlink(path.c_str(), target.data(), target.size());
            if (size > 0 && std::size_t(size) < target.size()) {
                target.resize(std::size_t(size));
                return identityOf(target[0] == '/' || slash == std::string::npos ? target : folder + target,
                                  linksLeft - 1);
            }
        }
        id.name = path.substr(slash == std::string::npos ? 0 : slash + 1);
        id.known = ::stat(folder.c_str(), &st) == 0;
    }
    if (id.known) {
        id.device = st.st_dev;
        id.inode = st.st_ino;
    }
    return id;
}

// Whether writing to the output would write over that file: the same file,
// or the same new file, reached by whatever spelling or link. Nothing is

} // namespace disctrace

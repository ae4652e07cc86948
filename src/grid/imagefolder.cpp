#include "grid/imagefolder.h"

#include "grid/imageformat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace disctrace {

namespace {

ImageFolder::WriteFault& writeFault()
{
    static ImageFolder::WriteFault fault;
    return fault;
}

QString qpath(const std::string& path) { return QString::fromStdString(path); }

WriteResult failure(const std::string& path, const QString& reason)
{
    return {false, "Could not write the file \"" + QDir::toNativeSeparators(qpath(path)).toStdString()
                       + "\": " + reason.toStdString()};
}

} // namespace

void ImageFolder::setWriteFault(WriteFault fault) { writeFault() = std::move(fault); }

std::string ImageFolder::pathOf(const std::string& fileName) const
{
    return QDir(qpath(folder_)).filePath(qpath(fileName)).toStdString();
}

WriteResult ImageFolder::write(const std::string& fileName, const std::string& bytes) const
{
    return writeFile(pathOf(fileName), bytes);
}

WriteResult ImageFolder::writeFile(const std::string& path, const std::string& bytes)
{
    // Written aside and renamed over the old file on commit: a write that
    // fails or is cut short leaves the old file whole.
    QSaveFile file(qpath(path));
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return failure(path, file.errorString());

    std::size_t count = bytes.size();
    std::optional<std::size_t> faultAt;
    if (writeFault())
        faultAt = writeFault()(QFileInfo(qpath(path)).fileName().toStdString());
    if (faultAt)
        count = std::min(count, *faultAt);

    if (file.write(bytes.data(), qint64(count)) != qint64(count)) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return failure(path, reason);
    }
    if (faultAt) {
        file.cancelWriting();
        return failure(path, QStringLiteral("No space left on device"));
    }
    if (!file.commit())
        return failure(path, file.errorString());
    return {};
}

ImageRead ImageFolder::readImage(const std::string& path)
{
    ImageRead result;
    QFile file(qpath(path));
    if (!file.open(QIODevice::ReadOnly))
        return result;
    result.opened = true;

    // Streamed in blocks, one number reader per line, so lines of any length
    // cost no memory. CR LF, a lone CR and a lone LF all end a line.
    LineValueReader reader;
    bool inLine = false;
    bool afterCr = false;
    auto endLine = [&]() {
        ++result.lines;
        const std::optional<int> cell = reader.cellIndex();
        reader.reset();
        inLine = false;
        if (!cell) {
            result.stoppedOutOfRange = true;
            return false;
        }
        result.cells.push_back(*cell);
        return true;
    };

    char block[65536];
    for (;;) {
        const qint64 n = file.read(block, sizeof block);
        if (n < 0) {
            result.failed = true; // end quietly with what was read
            return result;
        }
        if (n == 0)
            break;
        for (qint64 k = 0; k < n; ++k) {
            const char ch = block[k];
            if (ch == '\n' && afterCr) {
                afterCr = false;
                continue;
            }
            afterCr = ch == '\r';
            if (ch == '\r' || ch == '\n') {
                if (!endLine())
                    return result;
                continue;
            }
            inLine = true;
            reader.feed(ch);
        }
    }
    if (inLine)
        endLine();
    return result;
}

std::optional<std::string> ImageFolder::readFirstLine(const std::string& fileName) const
{
    QFile file(qpath(pathOf(fileName)));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A name is short: a first line longer than this is no record we wrote,
    // and cutting it would name another file.
    constexpr qint64 maxLine = 4096;
    const QByteArray head = file.read(maxLine + 1);
    if (head.isEmpty())
        return std::nullopt;
    qsizetype end = head.indexOf('\r');
    const qsizetype lf = head.indexOf('\n');
    if (end < 0 || (lf >= 0 && lf < end))
        end = lf;
    if (end < 0)
        end = head.size();
    if (end > maxLine)
        return std::nullopt;
    return head.left(end).toStdString();
}

bool ImageFolder::exists(const std::string& path) const
{
    if (path.empty())
        return false;
    return QFileInfo::exists(qpath(path));
}

std::vector<std::string> ImageFolder::imageFiles() const
{
    // Exactly the files that choosing opens: a name, then ".txt" as Save As
    // writes it. Case counts (UP.TXT would open UP.txt), and a name that
    // begins with a dot is a name like any other.
    std::vector<std::string> names;
    const QStringList list = QDir(qpath(folder_)).entryList({QStringLiteral("*.txt")},
                                                            QDir::Files | QDir::Hidden | QDir::CaseSensitive, QDir::Name);
    for (const QString& name : list)
        if (name.endsWith(QLatin1String(".txt")) && name.size() > 4)
            names.push_back(name.toStdString());
    return names;
}

} // namespace disctrace

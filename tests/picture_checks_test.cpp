// Pictures judged before they are decoded: hostile and cut-short pictures of
// every format refused with the reason, files read by their content, the
// limits of a picture file's size, EXIF orientation, and the decoders kept
// quiet. Real pictures, made here with QtGui.
#include "program/trace.h"
#include "grid/imagefolder.h"
#include "hostile_pictures.h"
#include "picture/picturecheck.h"
#include "picture/qtpicturecodec.h"
#include "texts/messages.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using namespace disctrace;
using namespace disctrace::pictures;

namespace {

// Some tests here hand bytes straight to this one codec and check the result and its reason;
// others write the bytes to a file and run the trace command on it, checking exit status and
// standard error. Both ways share the codec, which is const and built with its default argument,
// so it is the quiet one that the last test compares with a loud one.
const QtPictureCodec codec;

// The tail of a message: it starts with a space because the file's path goes right before it,
// without the quotes that the "cannot open" messages put round a path.
const std::string notAnImage =
    " is neither a text image (.txt) nor a picture (PNG, JPEG, BMP, GIF, PBM, PGM, PPM, XBM, TIFF, WebP)";

// One picture with what is expected of it. The name is a label in the first test and the file's
// name in the Trace tests. The reason is the whole text in the first test, only its beginning
// where the trace command is checked, and empty for pictures that must open.
struct Refusal {
    const char* name;
    std::string bytes;
    std::string reason;
};

TEST(PictureChecks, HostilePicturesAreRefusedWithTheReasonBeforeDecoding)
{
    const std::string png = written(diagonal(40, 30), "png");
    // Each cut is sized to reach one check. Dropping 100 bytes of the BMP breaks only its last
    // row, as 40 pixels of 3 bytes or more take at least 120, so 29 rows stay whole. The second
    // JPEG gets its end marker back, or the missing marker would be reported instead of the short
    // scan data. A PNG's IEND chunk is exactly 12 bytes, so that cut leaves the chunks before it
    // whole.
    const Refusal cases[] = {
        {"PngOfAHugeChunk", hugeChunkPng(),
         "It is damaged or cut short: its PNG chunk \"zTXt\" claims 4294967280 bytes, more than the file holds"},
        {"JpegOf20000Scans", manyScanJpeg(20000), "It is a JPEG of more than 100 scans, too many to decode"},
        {"BmpCutShort", cutShort(written(diagonal(40, 30), "bmp"), 100),
         "It is cut short: the BMP holds 29 of the 30 rows of pixels its header claims"},
        {"JpegCutShort", cutShort(written(diagonal(40, 30), "jpeg"), 10),
         "It is cut short: the JPEG ends before its end marker"},
        {"JpegScansCutShort", cutShort(written(diagonal(40, 30), "jpeg"), 40) + "\xff\xd9",
         "It is cut short: the data of its JPEG scans ends early"},
        {"PngWithoutItsEnd", cutShort(png, 12), "It is cut short: the PNG ends before its last chunk (IEND)"},
        {"GifWithoutItsTrailer", cutShort(smallGif(), 1), "It is cut short: the GIF ends before its trailer"},
        // Whole blocks, but the picture's data makes one pixel of four.
        {"GifOfTooLittleData", cutShort(smallGif(), 5) + std::string("\x01\x84\0\x3b", 4),
         "It is cut short: the data of the GIF's picture makes 1 of its 4 pixels"},
    };
    // 33 bytes of signature and header chunk, 4 of length, 4 of chunk type and 5 of data. The
    // claimed length 0xfffffff0 is the 4294967280 in the reason.
    EXPECT_EQ(hugeChunkPng().size(), 46u);
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        const PictureRead read = codec.decode(c.bytes);
        EXPECT_FALSE(read.ok);
        EXPECT_EQ(reasonString(read.failure), c.reason);
    }
    // 100 scans are many, not too many.
    EXPECT_EQ(reasonString(structureProblem(manyScanJpeg(100 - 10), "jpeg")), "");
}

// Whole, each picture reads; cut anywhere, it is refused, and no cell ever
// comes from bytes the file did not hold.
TEST(PictureChecks, APictureCutShortIsRefusedInEveryFormat)
{
    struct Format {
        const char* name;
        std::string bytes;
    };
    const QImage image = diagonal(40, 30);
    const Format formats[] = {
        {"png", written(image, "png")},   {"jpeg", written(image, "jpeg")},
        {"progressive", written(image, "jpeg", true)},
        {"bmp", written(image, "bmp")},   {"gif", smallGif()},
        {"pbm", written(image.convertToFormat(QImage::Format_Mono), "pbm")},
        {"pgm", written(image, "pgm")},   {"ppm", written(image, "ppm")},
        {"xbm", written(image.convertToFormat(QImage::Format_Mono), "xbm")},
        {"tiff", written(image, "tiff")}, {"webp", written(image, "webp")},
    };
    for (const Format& f : formats) {
        SCOPED_TRACE(f.name);
        // An empty string means that Qt could not write the format, for instance without its
        // plugin. The ASSERT then ends the whole test, so the formats after it are not tried.
        ASSERT_FALSE(f.bytes.empty());
        const PictureRead whole = codec.decode(f.bytes);
        ASSERT_TRUE(whole.ok) << reasonString(whole.failure);
        // Text formats end with a line end, which holds no pixel.
        const bool text = std::string(f.name) == "xbm";
        // Cuts at a third, at two thirds and just before the end: for the 35 bytes of the small
        // GIF, 11, 23 and 34 bytes are kept.
        for (const std::size_t kept : {f.bytes.size() / 3, f.bytes.size() * 2 / 3, f.bytes.size() - (text ? 8 : 1)}) {
            SCOPED_TRACE(kept);
            const PictureRead cut = codec.decode(f.bytes.substr(0, kept));
            EXPECT_FALSE(cut.ok);
            EXPECT_FALSE(reasonString(cut.failure).empty());
        }
    }
}

// ---- Read by content ------------------------------------------------------------

struct Trace : ::testing::Test {
    // Deleted with its files when the fixture goes, so each test starts with an empty folder.
    QTemporaryDir dir;
    std::ostringstream out, err;

    // Writes the bytes unchanged, as the file is not opened in text mode, and returns the path for
    // trace(). The QFile closes on return, which flushes it, so the command finds the whole file.
    std::string file(const std::string& name, const std::string& bytes)
    {
        const QString path = dir.filePath(QString::fromStdString(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        EXPECT_EQ(f.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size()));
        return path.toStdString();
    }
    // Runs the command on one path and returns its exit status. Both streams are emptied first, so
    // out and err hold the text of the latest call only; check them before calling it again.
    int trace(const std::string& path)
    {
        out.str("");
        err.str("");
        return traceCommand({"--runs", "0", "--summary", path}, out, err, {}, {}, &codec);
    }
};

TEST_F(Trace, AFileIsAPictureByItsContentWhateverItsName)
{
    const QImage image = diagonal(30, 20);
    // The reasons are empty and unused, since all of these must open. The telling cases are
    // "photo", which has no extension, and "named.png", which holds a BMP.
    const Refusal pictures[] = {
        {"cup.jpeg", written(image, "jpeg"), ""},
        {"anim.gif", smallGif(), ""},
        {"scan.tif", written(image, "tiff"), ""},
        {"photo", written(image, "png"), ""},
        {"photo.webp", written(image, "webp"), ""},
        {"named.png", written(image, "bmp"), ""},
    };
    for (const Refusal& c : pictures) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(trace(file(c.name, c.bytes)), 0) << err.str();
        EXPECT_EQ(err.str(), "");
    }
    // Names of text images are text images, whatever they hold.
    EXPECT_EQ(trace(file("unsaved.DAT", written(image, "png"))), 0);
    EXPECT_EQ(trace(file("notes.txt", " 1 \r\n")), 0);
}

TEST_F(Trace, AFileThatIsNoImageIsRefusedWithStatusTwo)
{
    std::string noise(3000, '\0');
    unsigned seed = 12345;
    // A fixed seed gives the same noise in every run. The unsigned product wraps round by
    // definition, and the byte is taken from bit 16 up because the low bits of such a generator
    // repeat after a short cycle.
    for (char& byte : noise)
        byte = char((seed = seed * 1103515245u + 12345u) >> 16);
    for (const char* name : {"noise", "noise.png", "noise.jpg", "page.pdf"}) {
        SCOPED_TRACE(name);
        // Made a std::string so that the texts are compared, not the two pointers. The same noise
        // goes under the other three names, and the message must not change with the extension.
        const std::string path = file(name, name == std::string("page.pdf") ? "%PDF-1.4\n" : noise);
        EXPECT_EQ(trace(path), 2);
        EXPECT_EQ(out.str(), "");
        EXPECT_EQ(err.str(), "disctrace trace: " + path + notAnImage + "\n");
    }
}

TEST_F(Trace, EachHostilePictureIsRefusedWithItsReasonAndStatusTwo)
{
    // Here the PNG loses 30 bytes: the 12 of IEND and 18 more, so the cut falls inside the chunk
    // before it and the reason is about a chunk, not about a missing end.
    const Refusal cases[] = {
        {"bomb.png", hugeChunkPng(), "It is damaged or cut short: its PNG chunk \"zTXt\" claims 4294967280 bytes"},
        {"scans.jpg", manyScanJpeg(20000), "It is a JPEG of more than 100 scans"},
        {"cut.bmp", cutShort(written(diagonal(40, 30), "bmp"), 100), "It is cut short: the BMP holds"},
        {"cut.jpg", cutShort(written(diagonal(40, 30), "jpeg"), 10), "It is cut short: the JPEG ends"},
        {"cut.png", cutShort(written(diagonal(40, 30), "png"), 30), "It is damaged or cut short: its PNG chunk"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = file(c.name, c.bytes);
        EXPECT_EQ(trace(path), 2);
        // rfind with position 0 can match only at the start, so this checks a prefix and the rest
        // of the reason may vary.
        EXPECT_EQ(err.str().rfind("disctrace trace: cannot open \"" + path + "\": " + c.reason, 0), 0u) << err.str();
    }
}

// ---- Sizes -----------------------------------------------------------------------

TEST(PictureChecks, APictureFileMayHoldFourBytesAPixelAndAMegabyte)
{
    EXPECT_EQ(pictureFileLimit(GridSize{10, 10}), 400 + (1 << 20));
    // 64 MiB of pixels and 1 MiB more, still below the ceiling of 128 MiB. At 8192 a side the
    // pixels alone would take 256 MiB, so the ceiling applies.
    EXPECT_EQ(pictureFileLimit(GridSize{4096, 4096}), 4LL * 4096 * 4096 + (1 << 20));
    EXPECT_EQ(pictureFileLimit(GridSize{8192, 8192}), 128LL << 20);
    // Four bytes for each of 2^60 pixels is 2^62, far beyond an int: the limit has to be worked
    // out in 64 bits to end at the ceiling.
    EXPECT_EQ(pictureFileLimit(GridSize{1 << 30, 1 << 30}), 128LL << 20);
    // With no size known, the ceiling alone is the limit.
    EXPECT_EQ(pictureFileLimit(std::nullopt), 128LL << 20);
}

TEST_F(Trace, AFileLargerThanItsHeaderAllowsIsRefusedUnread)
{
    // A whole PNG followed by 2 MiB of zeros. Its 2 x 2 pixels allow 16 + 1048576 = 1048592 bytes,
    // the number in the message.
    const std::string padded = written(diagonal(2, 2), "png") + std::string(2 << 20, '\0');
    const std::string path = file("padded.png", padded);
    EXPECT_EQ(trace(path), 2);
    EXPECT_EQ(err.str(), "disctrace trace: cannot open \"" + path + "\": It is " + std::to_string(padded.size())
                             + " bytes, more than a picture of 2 x 2 pixels needs (at most 1048592)\n");
}

// The largest picture at 4 bytes a pixel: 67 MB, more than a text image may
// be, and it opens.
TEST_F(Trace, A4096By4096BmpOf32BitsOpens)
{
    std::string bmp = bmpHeader32(4096, 4096);
    // Every byte 0xff makes every pixel white, which is why no cell may be set below. With its
    // header the file is 67108918 bytes, within the 68157440 allowed for this size.
    bmp.resize(bmp.size() + std::size_t(4096) * 4096 * 4, '\xff');
    // Guards the point of the test: if the limit for text images grew past this file, opening it
    // would no longer show that pictures have a limit of their own.
    ASSERT_GT(std::int64_t(bmp.size()), ImageFolder::maxImageFileBytes);
    const std::string path = file("large.bmp", bmp);
    bmp.clear();
    const ImageRead read = readPicture(
        ImageFolder::readFileBytes(path, [](std::string_view head,
                                            std::int64_t bytes) { return judgePictureHead(&codec, head, bytes); }),
        &codec);
    ASSERT_TRUE(read.opened) << reasonString(read.failure);
    EXPECT_EQ(read.size, (GridSize{4096, 4096}));
    EXPECT_TRUE(read.cells.none());
}

TEST(PictureChecks, APictureLargerThanTheCallersLimitKeepsItsSizeUndecoded)
{
    const std::string png = written(diagonal(200, 100), "png");
    const PictureRead read = codec.decode(png, 128);
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(reasonString(read.failure), "It is 200 x 100 pixels, larger than 128 a side");
    EXPECT_EQ(read.tooLargeSize, (GridSize{200, 100}));
    // Read for the window, it opens at its size with no cells, for the
    // window's box that says it is too large.
    FileBytes file;
    file.opened = true;
    file.bytes = png;
    const ImageRead forWindow = readPicture(file, &codec, 128);
    EXPECT_TRUE(forWindow.opened);
    EXPECT_EQ(forWindow.size, (GridSize{200, 100}));
    EXPECT_TRUE(forWindow.cells.none());
    EXPECT_TRUE(readPicture(file, &codec).opened);
    // Without the caller's limit the same bytes are decoded: the diagonal stops at the shorter
    // side, giving 100 blue cells.
    EXPECT_EQ(readPicture(file, &codec).cells.count(), 100u);
}

// ---- Orientation and quiet ----------------------------------------------------

TEST(PictureChecks, AJpegIsTurnedAsItsExifSays)
{
    // Orientation 1 means as stored, so width and height stay.
    const PictureRead upright = codec.decode(exifTurnedJpeg(8, 4, 1));
    ASSERT_TRUE(upright.ok) << reasonString(upright.failure);
    EXPECT_EQ(upright.cells.size(), (GridSize{8, 4}));
    const PictureRead turned = codec.decode(exifTurnedJpeg(8, 4, 6));
    ASSERT_TRUE(turned.ok) << reasonString(turned.failure);
    EXPECT_EQ(turned.cells.size(), (GridSize{4, 8}));
    // A quarter turn clockwise: the top left corner goes to the top right.
    EXPECT_TRUE(turned.cells.test(3));
    // This corner shows the stored bottom left pixel, which is white. Cell 3 above is row 0,
    // column 3 of a picture now 4 wide.
    EXPECT_FALSE(turned.cells.test(0));
}

// Standard error written while f runs.
template <class F>
std::string standardErrorOf(F f)
{
    // Text buffered earlier must go to the real standard error, not into the capture.
    std::fflush(stderr);
    std::FILE* file = std::tmpfile();
    const int captured = ::fileno(file);
    // The swap is made on the descriptor, so it also catches C libraries that write to stderr
    // themselves. This copy is what puts the real one back.
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(captured, STDERR_FILENO);
    f();
    // Flushed before the descriptor is put back, or buffered text from f would escape the capture.
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    std::string text(4096, '\0');
    // pread reads from offset 0 wherever the writes left the file position. A failed read, -1,
    // counts as no text, and anything past 4096 bytes is left out.
    text.resize(std::size_t(std::max<ssize_t>(0, ::pread(captured, text.data(), text.size(), 0))));
    std::fclose(file);
    return text;
}

TEST(PictureChecks, TheDecodersSayNothingOnStandardError)
{
    // Whole in structure, wrong within: libpng finds its CRC wrong, libjpeg
    // a marker inside its data, libtiff its directory.
    std::string png = written(diagonal(40, 30), "png");
    // Six past the start of "IDAT" is the third byte of the chunk's data. The XOR is sure to
    // change it, while the chunk's length and type stay valid.
    png[png.find("IDAT") + 6] ^= 0x55;
    std::string jpeg = written(diagonal(40, 30), "jpeg");
    jpeg[jpeg.rfind("\xff\xda") + 20] = '\xff';
    const std::string tiff = written(diagonal(40, 30), "tiff").substr(0, 200);
    for (const std::string& bytes : {png, jpeg, tiff}) {
        PictureRead read;
        EXPECT_EQ(standardErrorOf([&] { read = codec.decode(bytes); }), "");
        EXPECT_FALSE(read.ok);
        EXPECT_FALSE(reasonString(read.failure).empty());
    }
    // Not kept quiet, libpng says it.
    const QtPictureCodec loud(false);
    // Also proves the capture itself: if it caught nothing, the empty texts above would mean
    // nothing.
    EXPECT_NE(standardErrorOf([&] { (void)loud.decode(png); }).find("libpng error"), std::string::npos);
}

} // namespace

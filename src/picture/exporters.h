#pragma once
#include "picture/indexpicture.h"
#include "picture/tracewriters.h"

#include <QImage>
#include <QKeySequence>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace disctrace {

// What an export writes: one picture of the model as it stands, or the
// frames of a run, one a step.
enum class ExportKind { Picture, Animation };

// One way to export: the window's command for it and the option of "trace"
// that write it, and the functions that do. A new format is one more entry
// of exporters(); the window and "trace" find it there.
struct Exporter {
    ExportKind kind;
    const char* option; // "trace --OPTION FILE"
    const char* suffix; // without the dot
    const char* filter; // the file dialog's
    // The window's command: its action's object name, its text (also the
    // file dialog's title), its key and what it does.
    const char* actionName;
    const char* command;
    QKeySequence key;
    const char* toolTip;

    // A Picture's writers: the picture the window shows to a file, and the
    // tracer's model as "trace" draws it to a file or to standard output
    // ("-"). Each returns an empty text or the reason naming the file.
    QString (*writePicture)(const QImage& picture, const QString& path) = nullptr;
    std::string (*writeTracePicture)(const Tracer& tracer, const std::string& path) = nullptr;
    // An Animation's writers: frames 0 .. frameCount-1, drawn as inks and
    // shown in the colours given, to a file, goOn told of each before it is
    // encoded (see writeInkGif()); and the writer "trace" gives the frames
    // of its last run as they come.
    QString (*writeFrames)(std::int64_t frameCount, const std::function<IndexPicture(std::int64_t)>& frameAt,
                           const PictureColours& colours, long long delayMs, const QString& path,
                           const std::function<bool(std::int64_t done)>& goOn) = nullptr;
    std::unique_ptr<AnimationWriter> (*makeTraceAnimation)(long long delayMs) = nullptr;
};

// Every format, in the order the window offers them.
std::span<const Exporter> exporters();
// The first of a kind: "trace" writes one of each.
const Exporter& exporterOf(ExportKind kind);

} // namespace disctrace

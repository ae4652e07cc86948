/*
 * Holds the fixed list of export formats, PNG then GIF, and hands it out whole or by kind; each
 * entry pairs the window's texts and key with the functions that write the format.
 */
#include "picture/exporters.h"

#include "picture/gif.h"
#include "picture/picture.h"

#include <QtGlobal>

#include <array>

namespace disctrace {

namespace {

const std::array<Exporter, 2>& table()
{
    // Built on the first call and kept until the program ends, so spans and references into it
    // stay valid. The texts are only marked for translation here. Writers an entry doesn't name
    // stay null, so check kind before calling one. A third entry needs the array's size raised
    // here and in the return type.
    static const std::array<Exporter, 2> entries{{
        {.kind = ExportKind::Picture,
         .option = "png",
         .suffix = "png",
         .filter = QT_TRANSLATE_NOOP("MainWindow", "PNG pictures (*.png)"),
         .actionName = "exportPictureAction",
         .command = QT_TRANSLATE_NOOP("MainWindow", "Export Picture"),
         .key = QKeySequence(Qt::CTRL | Qt::Key_E),
         .toolTip = QT_TRANSLATE_NOOP("MainWindow", "Export the canvas as a PNG picture"),
         .writePicture = writePng,
         .writeTracePicture = writeTracePng},
        {.kind = ExportKind::Animation,
         .option = "gif",
         .suffix = "gif",
         .filter = QT_TRANSLATE_NOOP("MainWindow", "GIF pictures (*.gif)"),
         .actionName = "exportAnimationAction",
         .command = QT_TRANSLATE_NOOP("MainWindow", "Export Animation"),
         .key = QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E),
         .toolTip = QT_TRANSLATE_NOOP("MainWindow", "Export the last run as an animated GIF picture"),
         .writeFrames = writeInkGif,
         .makeTraceAnimation = makeTraceGif},
    }};
    return entries;
}

} // namespace

std::span<const Exporter> exporters() { return table(); }

const Exporter& exporterOf(ExportKind kind)
{
    // With two entries of one kind, the earlier wins.
    for (const Exporter& exporter : table())
        if (exporter.kind == kind)
            return exporter;
    return table().front(); // every kind has an entry
}

} // namespace disctrace

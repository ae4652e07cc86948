#include "picture/exporters.h"

#include "picture/gif.h"
#include "picture/picture.h"

#include <array>

namespace disctrace {

namespace {

const std::array<Exporter, 2>& table()
{
    static const std::array<Exporter, 2> entries{{
        {.kind = ExportKind::Picture,
         .option = "png",
         .suffix = "png",
         .filter = "PNG pictures (*.png)",
         .actionName = "exportPictureAction",
         .command = "Export Picture",
         .key = QKeySequence(Qt::CTRL | Qt::Key_E),
         .toolTip = "Export the canvas as a PNG picture",
         .writePicture = writePng,
         .writeTracePicture = writeTracePng},
        {.kind = ExportKind::Animation,
         .option = "gif",
         .suffix = "gif",
         .filter = "GIF pictures (*.gif)",
         .actionName = "exportAnimationAction",
         .command = "Export Animation",
         .key = QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E),
         .toolTip = "Export the last run as an animated GIF picture",
         .writeFrames = writeGif,
         .makeTraceAnimation = makeTraceGif},
    }};
    return entries;
}

} // namespace

std::span<const Exporter> exporters() { return table(); }

const Exporter& exporterOf(ExportKind kind)
{
    for (const Exporter& exporter : table())
        if (exporter.kind == kind)
            return exporter;
    return table().front(); // every kind has an entry
}

} // namespace disctrace

#pragma once

#include <QStringList>

class QString;
class QTextStream;

// The stages measured in one process, as keys of the figures it prints.
namespace BenchStage {
inline const QString load = QStringLiteral("load");
// The same data as a long and as a wide table, next to the data file.
inline const QString loadLong = QStringLiteral("load-long");
inline const QString loadWide = QStringLiteral("load-wide");
inline const QString redrawPlain = QStringLiteral("redraw");
inline const QString redrawLabelled = QStringLiteral("labels");
inline const QString render = QStringLiteral("render");
inline const QString renderFirst = QStringLiteral("render-first");
// Encoding the rendered image as PNG, measured with the render stage.
inline const QString pngByQt = QStringLiteral("png-qt");
inline const QString pngByQtSize = QStringLiteral("png-qt-kb");
inline const QString png = QStringLiteral("png");
inline const QString pngSize = QStringLiteral("png-kb");
inline const QString paint = QStringLiteral("paint");
inline const QString paintFirst = QStringLiteral("paint-first");
inline const QString paintZoomedIn = QStringLiteral("paint-in");
inline const QString paintZoomedOut = QStringLiteral("paint-out");
inline const QString panStep = QStringLiteral("pan");
inline const QString details = QStringLiteral("details");
inline const QString peakMemory = QStringLiteral("peak");
} // namespace BenchStage

// Loads fileName and runs each stage up to `runs` times, printing one line "key<TAB>figure" per
// stage: the median in milliseconds (the load in MB/s, PNG files in KB), and last the peak memory
// in MB. False when the file gives no layers.
bool measureStages(const QString &fileName, const QStringList &stages, int runs, QTextStream &out);

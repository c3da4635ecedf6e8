#pragma once

#include <QColor>
#include <QSize>
#include <QString>

class GraphScene;

// What an exported drawing looks like: its size (pixels for bitmaps and SVG, points for PDF),
// whether the drawing keeps its proportions, and the colour behind it (none when invalid).
struct ExportSettings
{
    QSize size;
    bool keepAspect = false;
    QColor background;
};

// Writes the scene's drawing to fileName in the format its suffix names: SVG and PDF as vector
// graphics, PNG through writePng, anything else through Qt's image writers. The file is replaced
// only once it is complete. Returns why it could not be written, or an empty string.
QString exportScene(GraphScene &scene, const QString &fileName, const ExportSettings &settings);

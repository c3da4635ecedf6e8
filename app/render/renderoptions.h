#pragma once

#include "view/sceneexport.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <QVector>

class GraphScene;

// One drawing to make: the data to draw and the file to write it to.
struct RenderJob
{
    // Empty for random data.
    QString input;
    QString output;
};

// Everything the command line asks for; the defaults are the window's state at start-up.
struct RenderOptions
{
    QVector<RenderJob> jobs;
    // The time, series and value columns of long tables, or the time and layer columns of wide
    // ones; empty to let the reader find them.
    QStringList columns;
    // The directory the files go into when one was given (-o DIR/); made when it is missing.
    QString outputDirectory;
    // How many of the largest layers to draw, the others as one; 0 draws every layer.
    int top = 0;
    // Positions in the scene's lists of layouters and sorters; order 0 leaves the layers unsorted
    // and order i the scene's sorter i - 1.
    int baseline = 0;
    int order = 0;
    int attribute = 0;
    int interpolation = 0;
    int coloring = 0;
    QColor beginColor = QColor(255, 255, 0);
    QColor endColor = QColor(255, 0, 0);
    bool opacityByTotal = false;
    bool labels = true;
    ExportSettings image {QSize(1920, 1080), false, QColor()};
    bool verbose = false;
    bool quiet = false;
};

// Sets the scene's drawing options as the window's controls would.
void applyRenderOptions(GraphScene &scene, const RenderOptions &options);

/*
 * Draws a list of jobs one after another and writes each to its file. runRenderCommand() parses
 * the arguments and gives the options to a Renderer, which takes each job through loading, the
 * choice of layers, drawing and export. All jobs share one loader and one scene, whose options are
 * set once before the first. A failed job comes back as a text, is reported on stderr and turns
 * the exit status to 1, but does not stop the jobs after it.
 */
#include "app/render/rendercommand.h"

#include "app/render/rendercommandline.h"
#include "model/dataset.h"
#include "model/fileloader.h"
#include "model/largestlayers.h"
#include "model/loadreport.h"
#include "view/graphscene.h"
#include "view/sceneexport.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

#include <cstdio>

namespace {

// A message handler is a plain function without user data, so the choice is kept here. It is false
// while the command line is parsed.
bool verboseMessages = false;

void filterMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // A dropped warning hides no failed job, since the renderer reports those itself.
    if (verboseMessages || type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

QString tr(const char *text)
{
    return QCoreApplication::translate("RenderCommand", text);
}

// One line on stderr, named after the program as the command-line tools do.
void report(QTextStream &err, const QString &line)
{
    // Qt::endl flushes, which keeps these lines in order with those filterMessage() writes to
    // stderr directly.
    err << QCoreApplication::applicationName() << ": " << line << Qt::endl;
}

// "-" reads standard input, through the name Linux gives it, so that it is opened as any file.
QString pathOf(const RenderJob &job)
{
    // Only the loader sees this path; messages use the job's input and so show "-".
    return job.input == QLatin1String("-") ? QStringLiteral("/dev/stdin") : job.input;
}

QString nameOf(const RenderJob &job)
{
    return job.input.isEmpty() ? tr("random data") : job.input;
}

// Keeps references to the options and the stream, so both must outlive it.
class Renderer
{
public:
    Renderer(const RenderOptions &options, QTextStream &err)
        : options(options)
        , err(err)
    {
        applyRenderOptions(scene, options);
    }

    // Writes every job's file; returns whether all of them were written.
    bool renderAll()
    {
        // A single job says nothing on success.
        const bool progress = options.jobs.size() > 1 && !options.quiet;
        // A directory that cannot be made shows in every job's "Cannot write".
        if (!options.outputDirectory.isEmpty())
            QDir().mkpath(options.outputDirectory);
        bool allWritten = true;
        for (int i = 0; i < options.jobs.size(); ++i) {
            const RenderJob &job = options.jobs.at(i);
            // If the second of three jobs fails, the first and third are still written and the
            // result is false.
            const QString failure = render(job);
            if (!failure.isEmpty()) {
                report(err, failure);
                allWritten = false;
            } else if (progress) {
                // Prints "[2/3] b.csv -> out/b.png". The two names go in with one arg() call, so a
                // "%4" within the input's name is not taken for a placeholder.
                err << QStringLiteral("[%1/%2] %3 -> %4")
                                .arg(i + 1)
                                .arg(options.jobs.size())
                                .arg(nameOf(job), job.output)
                    << Qt::endl;
            }
        }
        return allWritten;
    }

private:
    // Returns what went wrong, naming the file, or an empty string once the file is written.
    QString render(const RenderJob &job)
    {
        // A new data set for each job, so that no layers carry over from the one before.
        DataSet data;
        if (job.input.isEmpty()) {
            loader.GenerateRandomData(data);
        } else {
            LoadReport loadReport;
            if (!loader.LoadFile(pathOf(job), data, loadReport, options.columns))
                return tr("Cannot load %1: %2").arg(job.input, loadReport.error);
            if (!options.quiet)
                reportNotes(job, loadReport);
        }
        // A file can load without bringing any layers; stopping here leaves the output unwritten.
        if (data.layers.isEmpty())
            return tr("%1 holds no data.").arg(nameOf(job));

        data = largestLayers(data, options.top);
        // No event loop runs in this program, so the drawing is completed by direct calls, in this
        // order, before the export.
        scene.redraw(data);
        scene.polishItems();
        const QString error = exportScene(scene, job.output, options.image);
        return error.isEmpty() ? QString() : tr("Cannot write %1: %2").arg(job.output, error);
    }

    // These notes do not make the job fail: its values are drawn with the substitutes named here.
    void reportNotes(const RenderJob &job, const LoadReport &loadReport)
    {
        if (loadReport.unreadableValues > 0)
            report(err,
                   tr("%1: values that could not be read count as -1: %2, the first on line %3.")
                           .arg(job.input, QString::number(loadReport.unreadableValues),
                                QString::number(loadReport.firstUnreadableLine)));
        const QString firstMissing = QString::number(loadReport.firstMissingLine);
        if (loadReport.missingValues == 1)
            report(err,
                   tr("%1: 1 value was missing and counts as 0 (first on line %2).")
                           .arg(job.input, firstMissing));
        else if (loadReport.missingValues > 1)
            report(err,
                   tr("%1: %2 values were missing and count as 0 (first on line %3).")
                           .arg(job.input, QString::number(loadReport.missingValues),
                                firstMissing));
        if (loadReport.nulLine > 0)
            report(err, job.input + QStringLiteral(": ") + nulNote(loadReport));
    }

    const RenderOptions &options;
    QTextStream &err;
    DataLoader loader;
    GraphScene scene;
};

} // namespace

void applyRenderOptions(GraphScene &scene, const RenderOptions &options)
{
    // The indexes are word positions in the command line's choices, so those words must follow the
    // order of the scene's lists. Sorters are shifted by one because "unsorted" has no sorter:
    // "insideout" is 2 and picks sorters().at(1).
    scene.setLayouter(scene.layouters().at(options.baseline));
    scene.setSorter(options.order == 0 ? nullptr : scene.sorters().at(options.order - 1));
    scene.setSortAttribute(options.attribute);
    scene.setInterpolation(options.interpolation);
    scene.setColoring(options.coloring);
    scene.setColors(options.beginColor, options.endColor);
    scene.setTwoDColoring(options.opacityByTotal);
    scene.setLabeling(options.labels);
}

void installRenderMessageFilter()
{
    // The handler replaced here is not kept, so a message that is filtered out goes nowhere else.
    qInstallMessageHandler(filterMessage);
}

int runRenderCommand(const QStringList &arguments)
{
    RenderCommandLine commandLine;
    QTextStream err(stderr);
    if (!commandLine.parse(arguments)) {
        // Nothing has been loaded or written at this point.
        report(err, commandLine.errorText());
        return 2;
    }

    // Set before the renderer exists, so that messages from building the scene are shown as well.
    verboseMessages = commandLine.options().verbose;
    Renderer renderer(commandLine.options(), err);
    return renderer.renderAll() ? 0 : 1;
}

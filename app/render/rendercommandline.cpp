/*
 * Turns the command line into a RenderOptions value with its list of jobs, or into one error text.
 * The constructor declares the options; parse() lets QCommandLineParser split the arguments and
 * then runs the read functions in turn, each checking its own options and storing them in parsed.
 * The first one to fail sets error and ends the parse, so parsed is complete only after parse()
 * has returned true. Words, formats and limits come from shared tables, which keeps the help, the
 * checks and the messages in step.
 */
#include "app/render/rendercommandline.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <climits>

namespace {

// An option that picks one of a few words; the first word is the default.
struct Choice
{
    // The name without its dashes, used both to declare the option and to look it up.
    const char *option;
    // Opens the help text and, in lower case, names the option in errors: "Unknown layer order
    // 'x': use unsorted, ontop, insideout or weighted."
    const char *subject;
    // A word's position is the value stored, so reordering the words changes what they select.
    QStringList words;
    // The member of RenderOptions that receives the position, which lets one loop serve every
    // choice.
    int RenderOptions::*field;
};

const QVector<Choice> &choices()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const QVector<Choice> all {
            {"baseline",
             "Baseline",
             {"stacked", "themeriver", "minwiggle", "stream"},
             &RenderOptions::baseline},
            {"order",
             "Layer order",
             {"unsorted", "ontop", "insideout", "weighted"},
             &RenderOptions::order},
            {"attribute",
             "Sort attribute",
             {"onset-asc", "onset-desc", "volatility-asc", "volatility-desc"},
             &RenderOptions::attribute},
            {"interpolation", "Interpolation", {"cubic", "linear"}, &RenderOptions::interpolation},
            {"coloring", "Coloring attribute", {"onset", "volatility"}, &RenderOptions::coloring},
    };
    return all;
}

// The first is the default. Both --format and the suffix of a single output file must be one of
// these.
const QStringList formats {"png", "jpg", "bmp", "svg", "pdf"};
constexpr int largestSide = 10000;

// "a, b or c", from at least two words.
QString alternatives(const QStringList &words)
{
    // {"png", "jpg", "bmp"} gives "png, jpg or bmp". A single word would come out with a stray "
    // or " before it.
    return words.mid(0, words.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" or ")
            + words.last();
}

QString choiceDescription(const Choice &choice)
{
    return QStringLiteral("%1: %2 (default %3).")
            .arg(QLatin1String(choice.subject), alternatives(choice.words), choice.words.first());
}

} // namespace

RenderCommandLine::RenderCommandLine()
{
    parser.setApplicationDescription(
            tr("Draws data files as stacked graphs or streamgraphs into PNG, JPEG, BMP, SVG or "
               "PDF files, as the Corvella window does."));
    parser.addHelpOption();
    // Only declared here: QCommandLineParser::parse() acts on neither this option nor help, so
    // parse() below handles both.
    parser.addOption({QStringLiteral("version"), tr("Displays version information.")});
    parser.addPositionalArgument(QStringLiteral("INPUT"),
                                 tr("Data files or tables to draw; - reads standard input."),
                                 QStringLiteral("[INPUT...]"));
    // The last argument names the value and thereby makes the option take one; options declared
    // without it are plain switches.
    parser.addOption({{QStringLiteral("o"), QStringLiteral("output")},
                      tr("The file to write (.png, .jpg, .bmp, .svg or .pdf), or a directory DIR/ "
                         "to write one file per input into."),
                      QStringLiteral("OUTPUT")});
    parser.addOption({QStringLiteral("format"),
                      tr("Format of the files written into a directory: %1 (default png).")
                              .arg(alternatives(formats)),
                      QStringLiteral("FORMAT")});
    parser.addOption({QStringLiteral("random"), tr("Draws 20 random layers instead of a file.")});
    parser.addOption({QStringLiteral("columns"),
                      tr("Reads tables from these columns: a time, a series and a value column "
                         "of one row per observation, or a time column and the layer columns of "
                         "one row per time point."),
                      QStringLiteral("TIME,SERIES,VALUE|TIME,LAYER,…")});
    parser.addOption({QStringLiteral("top"),
                      tr("Draws the N layers with the largest totals and adds all others into "
                         "one layer, \"Other\"."),
                      QStringLiteral("N")});
    // The same table drives readChoices(), so a new entry is declared, described and read without
    // further code.
    for (const Choice &choice : choices())
        parser.addOption(
                {QLatin1String(choice.option), choiceDescription(choice), QStringLiteral("WORD")});
    parser.addOption({QStringLiteral("colors"),
                      tr("The colours of the colour ramp, as colour names or #rrggbb "
                         "(default yellow,red)."),
                      QStringLiteral("BEGIN,END")});
    parser.addOption({QStringLiteral("opacity-by-total"),
                      tr("Shows each layer's total as its opacity (2D coloring).")});
    parser.addOption({QStringLiteral("no-labels"), tr("Draws no layer names.")});
    parser.addOption({QStringLiteral("size"),
                      tr("Size in pixels, in points for PDF, 1 to %1 each (default 1920x1080).")
                              .arg(largestSide),
                      QStringLiteral("WIDTHxHEIGHT")});
    parser.addOption({QStringLiteral("keep-aspect"), tr("Keeps the drawing's proportions.")});
    parser.addOption({QStringLiteral("background"),
                      tr("Colour behind the drawing (default transparent, which JPEG and BMP "
                         "show black)."),
                      QStringLiteral("COLOR")});
    parser.addOption({{QStringLiteral("q"), QStringLiteral("quiet")},
                      tr("Reports neither progress nor values that could not be read.")});
    parser.addOption({{QStringLiteral("v"), QStringLiteral("verbose")},
                      tr("Also shows the drawing's diagnostic messages.")});
}

bool RenderCommandLine::parse(const QStringList &arguments)
{
    // Clears the results of an earlier call, so that its jobs and error cannot mix with this
    // one's.
    parsed = RenderOptions();
    error.clear();
    // Unlike process(), parse() returns on a bad option instead of ending the program, which
    // leaves the reporting and the exit status to the caller.
    if (!parser.parse(arguments)) {
        error = parser.errorText();
        return false;
    }
    // showVersion() prints and ends the process, so nothing below runs, and no input or output
    // needs to be given.
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    // With a help option set, process() prints the help and ends the process too.
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all")))
        parser.process(arguments);
    // Evaluated from left to right up to the first failure, so one error is reported even if
    // several options are wrong.
    if (!readChoices() || !readColors() || !readColumns() || !readTop() || !readImage()
        || !readJobs())
        return false;

    parsed.opacityByTotal = parser.isSet(QStringLiteral("opacity-by-total"));
    parsed.labels = !parser.isSet(QStringLiteral("no-labels"));
    parsed.quiet = parser.isSet(QStringLiteral("quiet"));
    parsed.verbose = parser.isSet(QStringLiteral("verbose"));
    return true;
}

bool RenderCommandLine::readChoices()
{
    for (const Choice &choice : choices()) {
        const QString option = QLatin1String(choice.option);
        // An option that is not given leaves the field as RenderOptions() set it.
        if (!parser.isSet(option))
            continue;
        const QString word = parser.value(option);
        // The match is exact and case-sensitive. For example, "--baseline minwiggle" stores 2,
        // while "Minwiggle" is refused.
        const int index = choice.words.indexOf(word);
        if (index < 0) {
            error = tr("Unknown %1 '%2': use %3.")
                            .arg(QString::fromLatin1(choice.subject).toLower(), word,
                                 alternatives(choice.words));
            return false;
        }
        parsed.*choice.field = index;
    }
    return true;
}

bool RenderCommandLine::readColors()
{
    if (parser.isSet(QStringLiteral("colors"))) {
        const QString value = parser.value(QStringLiteral("colors"));
        const QStringList names = value.split(QLatin1Char(','));
        // The count is checked first: "red" and "red,blue,green" are refused whatever their names.
        // Both colours must be valid before either is stored.
        if (names.size() != 2 || !QColor::isValidColor(names.first())
            || !QColor::isValidColor(names.last())) {
            error = tr("Invalid colors '%1': use BEGIN,END with colour names or #rrggbb.")
                            .arg(value);
            return false;
        }
        parsed.beginColor = QColor(names.first());
        parsed.endColor = QColor(names.last());
    }
    if (parser.isSet(QStringLiteral("background"))) {
        const QString name = parser.value(QStringLiteral("background"));
        if (!QColor::isValidColor(name)) {
            error = tr("Invalid background colour '%1': use a colour name or #rrggbb.").arg(name);
            return false;
        }
        parsed.image.background = QColor(name);
    }
    return true;
}

bool RenderCommandLine::readColumns()
{
    if (!parser.isSet(QStringLiteral("columns")))
        return true;
    const QString value = parser.value(QStringLiteral("columns"));
    const QStringList names = value.split(QLatin1Char(','));
    // "Year,Sales" passes as a time and one layer; "Year,,Sales" has an empty name in the middle
    // and is refused. The names are not compared with any table here, since no file has been
    // opened yet.
    if (names.size() < 2 || names.contains(QString())) {
        error = tr("Invalid columns '%1': use TIME,SERIES,VALUE for a long table or "
                   "TIME,LAYER,… for a wide one.")
                        .arg(value);
        return false;
    }
    parsed.columns = names;
    return true;
}

bool RenderCommandLine::readTop()
{
    if (!parser.isSet(QStringLiteral("top")))
        return true;
    // Leading zeros are skipped and the captured number starts with a non-zero digit: "007" gives
    // 7, while "0", "-5" and "2.5" do not match.
    static const QRegularExpression number(QStringLiteral("^0*([1-9][0-9]*)$"));
    const QString value = parser.value(QStringLiteral("top"));
    const QRegularExpressionMatch match = number.match(value);
    if (!match.hasMatch()) {
        error = tr("Invalid number of layers '%1': use a whole number of at least 1.").arg(value);
        return false;
    }
    // A number beyond int is more than any data set's layers: every layer is drawn.
    bool fits = false;
    const int top = match.captured(1).toInt(&fits);
    parsed.top = fits ? top : INT_MAX;
    return true;
}

bool RenderCommandLine::readImage()
{
    // Stored before the early return, because it applies with the default size as well.
    parsed.image.keepAspect = parser.isSet(QStringLiteral("keep-aspect"));
    if (!parser.isSet(QStringLiteral("size")))
        return true;

    // At most five digits a side, so toInt() cannot overflow; the range check below does the rest.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,5})x(\\d{1,5})$"));
    const QString value = parser.value(QStringLiteral("size"));
    const QRegularExpressionMatch match = pattern.match(value);
    // Without a match the size is QSize(), which is -1 by -1, so the one check below catches bad
    // syntax as well as "0x600" and "800x10001".
    const QSize size = match.hasMatch()
            ? QSize(match.captured(1).toInt(), match.captured(2).toInt())
            : QSize();
    if (size.width() < 1 || size.width() > largestSide || size.height() < 1
        || size.height() > largestSide) {
        error = tr("Invalid size '%1': use WIDTHxHEIGHT, each 1 to %2.")
                        .arg(value, QString::number(largestSide));
        return false;
    }
    parsed.image.size = size;
    return true;
}

// The word is returned unchecked; readJobs() compares it with the known formats.
QString RenderCommandLine::outputFormat() const
{
    return parser.isSet(QStringLiteral("format")) ? parser.value(QStringLiteral("format"))
                                                  : formats.first();
}

// Checks what holds for any output first, then takes one of two ways: a single file named by the
// user, or a directory with file names made here.
bool RenderCommandLine::readJobs()
{
    const QStringList inputs = parser.positionalArguments();
    const bool random = parser.isSet(QStringLiteral("random"));
    if (random && !inputs.isEmpty()) {
        error = tr("--random takes no input files.");
        return false;
    }
    if (!random && inputs.isEmpty()) {
        error = tr("No input given: name a data file, or use --random.");
        return false;
    }
    // The first job would read standard input to its end and leave nothing for a second.
    if (inputs.count(QStringLiteral("-")) > 1) {
        error = tr("Standard input (-) can be read only once.");
        return false;
    }
    if (!parser.isSet(QStringLiteral("output"))) {
        error = tr("No output given: use -o FILE or -o DIR/.");
        return false;
    }
    // Checked for a single file too, so "--format gif -o a.png" fails on the unknown format.
    const QString format = outputFormat();
    if (!formats.contains(format)) {
        error = tr("Unknown format '%1': use %2.").arg(format, alternatives(formats));
        return false;
    }

    const QString output = parser.value(QStringLiteral("output"));
    // A trailing slash marks a directory that need not exist yet; without one, only an existing
    // directory counts, and anything else is a file name.
    if (!output.endsWith(QLatin1Char('/')) && !QFileInfo(output).isDir()) {
        if (inputs.size() > 1) {
            error = tr("Several inputs need an output directory: use -o DIR/.");
            return false;
        }
        // Lower case for the comparison only: "Graph.PNG" is accepted and keeps its name.
        const QString suffix = QFileInfo(output).suffix().toLower();
        if (!formats.contains(suffix)) {
            QStringList suffixes;
            for (const QString &known : formats)
                suffixes.append(QLatin1Char('.') + known);
            error = tr("Cannot tell the format of '%1': end it in %2.")
                            .arg(output, alternatives(suffixes));
            return false;
        }
        // Compared only when --format was given; otherwise the default png would refuse "-o
        // a.svg".
        if (parser.isSet(QStringLiteral("format")) && suffix != format) {
            error = tr("--format %1 does not match the output file '%2'.").arg(format, output);
            return false;
        }
        // An empty input stands for random data, which the renderer then generates instead of
        // loading a file.
        parsed.jobs = {{random ? QString() : inputs.first(), output}};
        return true;
    }

    // One file per input, named after it; two inputs of the same name would overwrite each other.
    const QDir directory(output);
    // Set in this branch only; the renderer creates the directory when this is not empty.
    parsed.outputDirectory = output;
    // Maps each output path to the input that claimed it, so that the error can name both.
    QHash<QString, QString> inputOf;
    // Random data becomes a list of one empty input and so takes the same way as a file.
    for (const QString &input : random ? QStringList {QString()} : inputs) {
        // Only the last suffix is dropped: "in/a.b.csv" becomes "a.b.png" in the output directory,
        // while "x/data.csv" and "y/data.dat" both become "data.png" and are refused.
        const QString name = random           ? QStringLiteral("random")
                : input == QLatin1String("-") ? QStringLiteral("stdin")
                                              : QFileInfo(input).completeBaseName();
        const QString path = directory.filePath(name + QLatin1Char('.') + format);
        if (inputOf.contains(path)) {
            error = tr("'%1' and '%2' would both be written to '%3'.")
                            .arg(inputOf.value(path), input, path);
            return false;
        }
        inputOf.insert(path, input);
        parsed.jobs.append({input, path});
    }
    return true;
}

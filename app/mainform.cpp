#include "app/mainform.h"
#include "ui_mainform.h"

#include "app/busycursor.h"
#include "app/firstwindowsize.h"
#include "app/logging.h"
#include "model/dataset.h"
#include "model/fileloader.h"
#include "model/largestlayers.h"
#include "model/loadreport.h"
#include "strategies/graphlayouter.h"
#include "strategies/graphsorter.h"
#include "view/graphscene.h"
#include "view/graphview.h"
#include "view/sceneexport.h"

#include <QColorDialog>
#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QMessageBox>
#include <QScreen>

struct MainForm::Private
{
    DataLoader *loader = nullptr;
    // Whether there is data to draw: set by a successful load or by random data, and kept
    // through a failed load, which leaves the previous data in place.
    bool dataLoaded = false;
    // As loaded or generated, kept whole so that another choice of layers needs no new load.
    DataSet data;
    // What is drawn: the data, or its largest layers and the others as one.
    DataSet shown;
    // How many of the largest layers are drawn; 0 for all of them.
    int topLayers = 0;
    Ui::MainFormClass form;
    GraphScene *scene = nullptr;
    GraphView *view = nullptr;
};

namespace {

const char defaultDataFile[] = "data/boxoffice2013.dat";

// The working directory comes first; the copies beside the build and the installed
// application serve when it has none.
QString locateDefaultDataFile()
{
    const QString relative = QString::fromLatin1(defaultDataFile);
    const QDir applicationDir(QCoreApplication::applicationDirPath());
    const QString candidates[] = {
            relative,
            applicationDir.filePath(relative),
            QDir::cleanPath(
                    applicationDir.filePath(QStringLiteral("../share/corvella/") + relative)),
    };
    for (const QString &path : candidates) {
        if (QFileInfo::exists(path))
            return path;
    }
    return relative;
}

QString swatchStyle(const QColor &color)
{
    return QStringLiteral("background-color: ") + color.name();
}

QString gradientStyle(const QColor &begin, const QColor &end)
{
    return QStringLiteral("background-color: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 ")
            + begin.name() + QStringLiteral(", stop:1 ") + end.name() + QStringLiteral(");");
}

// Said in the success message only when some values did not convert, or were missing.
QString valueNotes(const LoadReport &report)
{
    QString notes;
    if (report.unreadableValues > 0)
        notes += QLatin1Char(' ')
                + (report.unreadableValues == 1
                           ? MainForm::tr("1 value could not be read and counts as -1 (first on "
                                          "line %1).")
                                     .arg(report.firstUnreadableLine)
                           : MainForm::tr("%1 values could not be read and count as -1 (first on "
                                          "line %2).")
                                     .arg(QString::number(report.unreadableValues),
                                          QString::number(report.firstUnreadableLine)));
    if (report.nulLine > 0)
        notes += QLatin1Char(' ') + nulNote(report);
    if (report.missingValues > 0)
        notes += QLatin1Char(' ')
                + (report.missingValues == 1
                           ? MainForm::tr("1 value was missing and counts as 0 (first on line %1).")
                                     .arg(report.firstMissingLine)
                           : MainForm::tr("%1 values were missing and count as 0 (first on line "
                                          "%2).")
                                     .arg(QString::number(report.missingValues),
                                          QString::number(report.firstMissingLine)));
    return notes;
}

} // namespace

MainForm::MainForm(QWidget *parent)
    : QMainWindow(parent)
    , d(std::make_unique<Private>())
{
    d->loader = new DataLoader(this);
    d->form.setupUi(this);
    resize(firstWindowSize(size(), sizeHint(), screen()->availableGeometry().size()));

    auto *graphLayout = new QGridLayout(d->form.graphContainerFrame);
    graphLayout->setContentsMargins(2, 2, 2, 2);
    d->scene = new GraphScene(this);
    connect(d->scene, &GraphScene::redrawRequired, this, &MainForm::redrawRequest);
    d->view = new GraphView(d->scene, this);
    graphLayout->addWidget(d->view);

    // The slots are connected by now, so each list's first entry reaches the scene as it is
    // inserted: the scene leaves these options unset until then.
    const QVector<GraphLayouter *> layouters = d->scene->layouters();
    for (int i = 0; i < layouters.size(); ++i)
        d->form.baseLineComboBox->insertItem(i, layouters[i]->name());
    d->form.sortingComboBox->insertItem(0, QStringLiteral("Unsorted"));
    const QVector<GraphSorter *> sorters = d->scene->sorters();
    for (int k = 0; k < sorters.size(); ++k)
        d->form.sortingComboBox->insertItem(k + 1, sorters[k]->name());
    d->form.interpolationComboBox->insertItems(0,
                                               {QStringLiteral("Cubic"), QStringLiteral("Linear")});
    d->form.sortattributeComboBox->insertItems(
            0,
            {QStringLiteral("OnsetTime asc"), QStringLiteral("OnsetTime desc"),
             QStringLiteral("Volatility asc"), QStringLiteral("Volatility desc")});
    d->form.coloringComboBox->insertItems(
            0, {QStringLiteral("OnsetTime"), QStringLiteral("Volatility")});
    for (const int top : {0, 10, 20, 50, 100, 500, 1000})
        d->form.topLayersComboBox->addItem(top == 0 ? QStringLiteral("All layers")
                                                    : QStringLiteral("Largest %1").arg(top),
                                           top);

    applyColors(QColor(255, 255, 0, 255), QColor(255, 0, 0, 255));
    show();

    const QString defaultFile = locateDefaultDataFile();
    qDebug() << "Loading default file: " << defaultFile;
    loadFile(defaultFile, false);
}

MainForm::~MainForm() = default;

bool MainForm::loadFile(const QString &path, bool showSuccessMessage)
{
    // Read aside: what is drawn stays unless the file brings layers of its own.
    DataSet loaded;
    LoadReport report;
    bool read = false;
    {
        // Not over the message boxes below, which wait for the user.
        const BusyCursor busy;
        // A named pipe or a device would keep the window waiting, or reading without end.
        LoadLimits limits;
        limits.regularFilesOnly = true;
        read = d->loader->LoadFile(path, loaded, report, QStringList(), limits);
    }
    if (!read) {
        // The loader has logged why a file could not be opened, and the table reader where a
        // table went wrong; any other file that could be opened failed as its reason says.
        const QFileInfo file(path);
        QString reason;
        if (!file.exists() || file.isDir() || !file.isReadable()) {
            qWarning() << "Data file could not be opened";
        } else if (report.errorLine == 0) {
            qWarning() << "Data file could not be loaded due to an invalid or empty file header";
            // Why the file is neither a data file nor a table.
            reason = report.error;
        } else {
            reason = tr("Table error: %1.").arg(report.error);
        }
        showLoadError(path, reason);
        return false;
    }
    if (loaded.layers.isEmpty()) {
        qWarning() << "Data file holds no layers";
        showLoadError(path, tr("The file holds no data."));
        return false;
    }

    d->data = std::move(loaded);
    d->dataLoaded = true;
    qDebug() << "Data loaded successfully";
    if (showSuccessMessage)
        QMessageBox::information(this, tr("Data loaded successfully"),
                                 tr("Data file %1 loaded successfully.").arg(path)
                                         + valueNotes(report));
    else if (report.nulLine > 0)
        qWarning().noquote() << nulNote(report);
    showData();
    return true;
}

bool MainForm::exportImage(const QString &fileName)
{
    ExportSettings settings;
    settings.keepAspect = d->form.exportAspectCheckBox->isChecked();
    settings.size
            = QSize(d->form.exportWidthSpinBox->value(), d->form.exportHeigthSpinBox->value());
    QString error;
    {
        // Not over the error box, which waits for the user.
        const BusyCursor busy;
        error = exportScene(*d->scene, fileName, settings);
    }
    if (error.isEmpty())
        return true;

    qWarning().noquote() << "Could not export the image to" << fileName << "-" << error;
    QMessageBox::critical(this, tr("Error exporting image"),
                          tr("The image could not be exported to %1: %2").arg(fileName, error));
    return false;
}

void MainForm::on_btnLoad_clicked()
{
    const QString fileName = QFileDialog::getOpenFileName(
            this, tr("Select data file to open"), QStringLiteral("data"),
            tr("Data files (*.dat *.csv *.tsv *.txt);;"
               "Corvella metadata (*.dat)"));
    if (fileName.isNull()) {
        qDebug() << "User canceled file loading";
        return;
    }
    qDebug() << "User selected file " << QFileInfo(fileName).absoluteFilePath();
    loadFile(fileName, true);
}

void MainForm::on_btnRandom_clicked()
{
    d->loader->GenerateRandomData(d->data);
    d->dataLoaded = true;
    showData();
}

void MainForm::on_topLayersComboBox_currentIndexChanged(int i)
{
    d->topLayers = d->form.topLayersComboBox->itemData(i).toInt();
    if (d->dataLoaded)
        showData();
}

void MainForm::on_begincolorLabel_clicked()
{
    const QColor initial = d->form.gradientLabel->property("Color1").value<QColor>();
    applyColors(QColorDialog::getColor(initial, this), QColor());
}

void MainForm::on_endcolorLabel_clicked()
{
    const QColor initial = d->form.gradientLabel->property("Color2").value<QColor>();
    applyColors(QColor(), QColorDialog::getColor(initial, this));
}

void MainForm::on_baseLineComboBox_currentIndexChanged(int i)
{
    d->scene->setLayouter(d->scene->layouters()[i]);
}

void MainForm::on_sortingComboBox_currentIndexChanged(int i)
{
    // The attribute choice is kept while unsorted and applies again with the next sorter.
    if (i == 0) {
        d->scene->setSorter(nullptr);
        d->form.sortattributeLabel->setEnabled(false);
        d->form.sortattributeComboBox->setEnabled(false);
    } else {
        d->form.sortattributeLabel->setEnabled(true);
        d->form.sortattributeComboBox->setEnabled(true);
        d->scene->setSorter(d->scene->sorters()[i - 1]);
    }
}

void MainForm::on_interpolationComboBox_currentIndexChanged(int i)
{
    d->scene->setInterpolation(i);
}

void MainForm::on_sortattributeComboBox_currentIndexChanged(int i)
{
    d->scene->setSortAttribute(i);
}

void MainForm::on_coloringComboBox_currentIndexChanged(int i)
{
    d->scene->setColoring(i);
}

void MainForm::on_labelCheckBox_clicked(bool val)
{
    d->scene->setLabeling(val);
}

void MainForm::on_twodcoloringCheckBox_clicked(bool val)
{
    d->scene->setTwoDColoring(val);
}

void MainForm::on_exportButton_clicked()
{
    const QString fileName = QFileDialog::getSaveFileName(
            this, tr("Select file to save"), QString(),
            tr("PNG (*.png);;JPEG (*.jpg);;BMP (*.bmp);;SVG (*.svg);;PDF (*.pdf)"));
    if (fileName.isNull())
        return;
    exportImage(fileName);
}

void MainForm::redrawRequest()
{
    if (d->dataLoaded)
        redraw();
}

void MainForm::applyColors(const QColor &beginColor, const QColor &endColor)
{
    QLabel *gradient = d->form.gradientLabel;
    if (beginColor.isValid()) {
        gradient->setProperty("Color1", beginColor);
        d->form.begincolorLabel->setStyleSheet(swatchStyle(beginColor));
    }
    if (endColor.isValid()) {
        gradient->setProperty("Color2", endColor);
        d->form.endcolorLabel->setStyleSheet(swatchStyle(endColor));
    }
    if (!beginColor.isValid() && !endColor.isValid())
        return;

    // A colour that was not passed keeps its stored value in the gradient.
    gradient->setStyleSheet(gradientStyle(gradient->property("Color1").value<QColor>(),
                                          gradient->property("Color2").value<QColor>()));
    d->scene->setColors(beginColor, endColor);
}

void MainForm::showLoadError(const QString &path, const QString &reason)
{
    QStringList sentences {tr("There was an error loading the data file %1. Check the log for "
                              "more information.")
                                   .arg(path)};
    if (!reason.isEmpty())
        sentences << reason;
    const QString log = logFilePath();
    sentences << (log.isEmpty() ? tr("No log file could be opened.")
                                : tr("The log file is %1.").arg(log));
    QMessageBox::critical(this, tr("Error loading data file"), sentences.join(QLatin1Char(' ')));
}

void MainForm::showData()
{
    const BusyCursor busy;
    d->shown = largestLayers(d->data, d->topLayers);
    redraw();
}

void MainForm::redraw()
{
    const BusyCursor busy;
    d->scene->redraw(d->shown);
    d->view->fitScene();
}

#pragma once

#include "model/loadlimits.h"

#include <QObject>
#include <QStringList>

struct DataSet;
struct Layer;
struct LoadReport;

// Fills a data set from a data file or with random layers. Seeds the C library's random source
// once, so the first generation after start-up is the same in every run.
class LoadText;

class DataLoader : public QObject
{
    Q_OBJECT

public:
    explicit DataLoader(QObject *parent = nullptr);

    // False when the file cannot be read, lacks the header line or would not fit; data is then
    // untouched.
    bool LoadData(const QString &fileName, DataSet &data) const;
    bool LoadData(const QString &fileName, DataSet &data, LoadReport &report,
                  const LoadLimits &limits = LoadLimits()) const;
    // Any file a user may open: a data file, or a delimited table; the report says what went
    // wrong or what was not read. columns, when given, names the time, series and value
    // columns of a table.
    bool LoadFile(const QString &fileName, DataSet &data, LoadReport &report,
                  const QStringList &columns = QStringList(),
                  const LoadLimits &limits = LoadLimits()) const;
    void GenerateRandomData(DataSet &data);

private:
    // Logs the load and reads the file's text; false, with the reason in report, when it cannot
    // be read or is of no kind asked for.
    bool openFile(const QString &fileName, LoadText &file, const LoadLimits &limits, bool tablesToo,
                  LoadReport &report) const;
    bool readDataFile(const QString &fileName, const LoadText &file, DataSet &data,
                      LoadReport &report) const;
    void GenerateRandomLayer(Layer &layer);
};

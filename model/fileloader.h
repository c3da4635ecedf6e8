#pragma once

#include <QObject>
#include <QStringList>

#include <string_view>

struct DataSet;
struct Layer;
struct LoadReport;

// Fills a data set from a data file or with random layers. Seeds the C library's random source
// once, so the first generation after start-up is the same in every run.
class FileBytes;

class DataLoader : public QObject
{
    Q_OBJECT

public:
    explicit DataLoader(QObject *parent = nullptr);

    // False when the file cannot be opened or lacks the header line; data is then untouched.
    bool LoadData(const QString &fileName, DataSet &data) const;
    bool LoadData(const QString &fileName, DataSet &data, LoadReport &report) const;
    // Any file a user may open: a data file, or a delimited table; the report says what went
    // wrong or what was not read. columns, when given, names the time, series and value
    // columns of a table.
    bool LoadFile(const QString &fileName, DataSet &data, LoadReport &report,
                  const QStringList &columns = QStringList()) const;
    void GenerateRandomData(DataSet &data);

private:
    // Logs the load and opens the file; false, with the reason in report, when it cannot be read.
    bool openFile(const QString &fileName, FileBytes &file, LoadReport &report) const;
    bool readDataFile(const QString &fileName, std::string_view bytes, DataSet &data,
                      LoadReport &report) const;
    void GenerateRandomLayer(Layer &layer);
};

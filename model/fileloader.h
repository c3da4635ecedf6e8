#pragma once

#include <QObject>

class QString;
struct DataSet;
struct Layer;

// Fills a data set from a data file or with random layers. Seeds the C library's random source
// once, so the first generation after start-up is the same in every run.
class DataLoader : public QObject
{
    Q_OBJECT

public:
    explicit DataLoader(QObject *parent = nullptr);

    // False when the file cannot be opened or lacks the header line; data is then untouched.
    bool LoadData(const QString &fileName, DataSet &data) const;
    void GenerateRandomData(DataSet &data);

private:
    void GenerateRandomLayer(Layer &layer);
};

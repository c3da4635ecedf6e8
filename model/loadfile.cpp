#include "model/dataset.h"
#include "model/fileloader.h"
#include "model/loadreport.h"
#include "model/tablereader.h"

#include <QDebug>
#include <QFile>

#include <string_view>

namespace {

const std::string_view byteOrderMark = "\xEF\xBB\xBF";

// Long enough for a byte order mark, "#CORVELLA" and "\r\n".
const int headerBytes = 16;

bool startsWithDataFileHeader(QFile &file)
{
    QByteArray line = file.peek(headerBytes);
    const int end = line.indexOf('\n');
    if (end >= 0)
        line.truncate(end);
    if (line.endsWith('\r'))
        line.chop(1);
    if (line.startsWith("\xEF\xBB\xBF"))
        line.remove(0, 3);
    return line == "#CORVELLA";
}

bool loadDataFile(const DataLoader &loader, const QString &fileName, DataSet &data,
                  LoadReport &report)
{
    if (!loader.LoadData(fileName, data, report))
        return false;
    data.timeLabels.clear();
    data.timeHeader.clear();
    return true;
}

} // namespace

bool DataLoader::LoadFile(const QString &fileName, DataSet &data, LoadReport &report,
                          const QStringList &columns) const
{
    QFile file(fileName);
    // Data files, and whatever is neither a data file nor a table, meet the loader's own
    // checks and messages.
    if (!file.open(QIODevice::ReadOnly) || startsWithDataFileHeader(file))
        return loadDataFile(*this, fileName, data, report);
    const QByteArray bytes = file.readAll();
    // Like a data file, the text ends at the first NUL byte, after a byte order mark.
    std::string_view text(bytes.constData(), std::size_t(bytes.size()));
    text = text.substr(0, text.find('\0'));
    if (text.substr(0, byteOrderMark.size()) == byteOrderMark)
        text.remove_prefix(byteOrderMark.size());
    if (!TableReader::isTable(text))
        return loadDataFile(*this, fileName, data, report);
    qDebug() << "Loading file: " << fileName;
    report = LoadReport();
    return TableReader::read(fileName, text, columns, data, report);
}

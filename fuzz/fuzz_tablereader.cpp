// The table reader on arbitrary bytes, through the entry that also chooses between data file and
// table. The first byte decides whether the long-form columns are named, as --columns does.

#include "fuzzchecks.h"
#include "model/fileloader.h"
#include "model/loadreport.h"

#include <QStringList>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(ignoreMessages);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    if (size == 0)
        return 0;
    static const DataLoader loader;
    const QStringList columns = bytes[0] & 1
            ? QStringList {QStringLiteral("time"), QStringLiteral("series"),
                           QStringLiteral("value")}
            : QStringList();
    DataSet data;
    LoadReport report;
    if (loader.LoadFile(asFile(bytes + 1, size - 1), data, report, columns)) {
        FUZZ_CHECK(report.error.isEmpty());
        FUZZ_CHECK(data.timeLabels.isEmpty() || data.timeLabels.size() == data.count);
        checkLoaded(data);
    } else {
        FUZZ_CHECK(!report.error.isEmpty() || size == 1);
    }
    return 0;
}

// The data file loader on arbitrary bytes.

#include "fuzzchecks.h"
#include "model/fileloader.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(ignoreMessages);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    static const DataLoader loader;
    DataSet data;
    // Input that LoadData rejects is a normal outcome; only an accepted data set has to keep the
    // promises of checkLoaded.
    if (loader.LoadData(asFile(bytes, size), data))
        checkLoaded(data);
    return 0;
}

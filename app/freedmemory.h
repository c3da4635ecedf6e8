#pragma once

// Keeps the memory of a freed data set in the process for the next one. By default the C library
// hands a data set's heap back to the system once it is freed and gets every page again, one
// fault each, as the next file is read: a good part of the time a load of many layers takes.
void keepFreedMemory();

#pragma once

// The cores this process may run on, which Qt's idealThreadCount ignores: held to two of many
// cores (taskset, a container), a thread for each core would take turns on the two and evict
// each other's buffers.
int usableCores();

#pragma once

// Helpers shared by the database benchmarks: a label database of any size made
// through the layer, and timing.

#include <QString>

#include <chrono>
#include <functional>

namespace benchdb {

inline const QString password = QStringLiteral("vb5861");

QString connectionString(const QString &file);

// Creates `file` (which must not exist) with the label table and `labels` rows of
// varied Polish sample data, all through the layer.
void makeLabelDatabase(const QString &file, int labels);

// Median wall time of `runs` calls, in milliseconds.
double medianMs(int runs, const std::function<void()> &work);

// Peak resident memory of the process so far, in MiB.
double peakMemoryMiB();

} // namespace benchdb

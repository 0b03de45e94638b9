#pragma once

#include <QApplication>
#include <QCursor>

// The wait cursor while the window cannot answer (reading a large file, waiting for a tool),
// put back however the work ends.
class BusyCursor
{
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

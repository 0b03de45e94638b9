#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <ostream>
#include <vector>

// Template files made to harm: each stands for a way a file could exhaust or crash
// the program. They are generated (some are hundreds of megabytes), never stored.
struct HostileTemplate
{
    const char *name;
    std::function<QByteArray()> content;
    QString reason; // part of the error it must end in
};

std::vector<HostileTemplate> hostileTemplates();

// For test output: the name alone (the content may be hundreds of megabytes).
inline void PrintTo(const HostileTemplate &t, std::ostream *out) { *out << t.name; }

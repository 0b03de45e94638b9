#pragma once

class QPrinter;
class Report;

// Prints the report's prepared pages on the printer as it has been set up (page
// range, copies), each page at its own paper size, from the paper's corner.
// Raises Exception when the printer cannot be started.
void printReport(const Report &report, QPrinter &printer);

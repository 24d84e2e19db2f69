// Interface of the print spool: finished jobs held in memory and sent to their port a little
// at every input wait, so that a slow, busy or stuck printer never holds the program.
#pragma once

#include <string>

// Queues a job (the bytes of printer kind 0..2) for the port 0..3. A destination "pdf:PATH"
// or "png:DIR" is written at once as a PDF or as PNG pages; "pdf|COMMAND" sends the PDF.
void SpoolJob(int port, int kind, std::string bytes);
// The same for a destination of the forms of XQ_LPTn in place of the port's.
void SpoolJobTo(int port, int kind, std::string bytes, const std::string &destination);
// True for a destination that is a file or device (no command, no PDF or PNG).
bool PlainDestination(const std::string &destination);
// Failures reported so far (out of paper, errors, time-outs, files not written).
int SpoolFailures();
// One step of sending; the input wait calls it while jobs are waiting (printer_f).
void PrinterPoll();
// Jobs waiting or being sent.
int SpoolJobs();
// Sends until every job has ended, failed or timed out (for programs without an input wait);
// gives up after seconds when seconds > 0.
void DrainPrintJobs(double seconds);
// Seconds a printer may take no byte before its job is dropped: XQ_PRINT_TIMEOUT, default 30;
// 0 waits without limit.
double PrintTimeout();

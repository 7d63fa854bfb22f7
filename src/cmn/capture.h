// The capture log: library text meant for a log rather than the screen (the
// texture manager's state dump and its overflow message). Its sink is
// replaceable; by default the text goes to standard output.
#pragma once

using CaptureSink = void (*)(const char *text);

// Formats into 1,024 bytes (longer text is cut) and hands it to the sink.
void captureprintf(const char *format, ...) __attribute__((format(printf, 1, 2)));
CaptureSink setcapturesink(CaptureSink sink);   // null: standard output; answers the previous sink

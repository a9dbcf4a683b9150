#pragma once

#include <QString>
#include <ostream>

// Qt text as GoogleTest prints it in a failure. Every test file that compares QStrings includes
// this, so that the one printer the linker keeps is this one.
inline void PrintTo(const QString& text, std::ostream* stream) {
    *stream << '"' << text.toStdString() << '"';
}

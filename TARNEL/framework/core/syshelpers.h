#pragma once

#include <QString>

#include <string>

// Text conversions and system folders shared by the whole program.  The
// driver, the carrier and many of the program's own literals speak
// Windows-1251; the user interface speaks QString; file paths are byte
// strings in the local 8-bit code page (the locale's).

// Decodes a NUL-terminated Windows-1251 string; null gives an empty string.
QString fromCp1251(const char *text);
// Encodes in Windows-1251; the result ends at the first NUL.
std::string toCp1251(const QString &text);

// Decodes the bytes up to the first NUL in the local 8-bit code page.
QString fromLocal8BitString(const std::string &text);
// Encodes in the local 8-bit code page; the result ends at the first NUL.
std::string toLocal8BitString(const QString &text);
// Decodes a NUL-terminated UTF-8 string (exception texts, for example); null
// gives an empty string.
QString fromCString(const char *text);

// Shell folder numbers understood by specialFolderPath.
constexpr int kCsidlPersonal = 5; // the user's documents
constexpr int kCsidlAppData = 26; // the user's application data

// The program's data folder "TARNEL" under the user's documents (under the
// current drive root when there are no documents), created when missing;
// "" when it cannot be created.
std::string programDataDir();
// The path of a shell folder, created when missing; "" for an unknown
// folder number or a folder that cannot be created.
std::string specialFolderPath(int csidl);
// The path with the folder separator appended unless it already ends with
// one; "" gives the separator alone.
std::string appendBackslash(const std::string &path);
// The current directory up to and including its first separator: the root
// of the file system it lies on.
std::string currentDriveRoot();
// Creates the folder and every missing parent; the path when the folder
// exists afterwards, else "".
std::string makePath(const std::string &path);
// The temporary folder.
std::string tempDir();
// The operating system's own folder; none here, so "".
std::string windowsDir();
// The user's application-data folder; failing that the operating system's
// folder, the temporary folder or the current drive root, the first that is
// not empty.
std::string appDataDir();
// The environment variable's value; null when it is unset or empty.
const char *envValue(const char *name);

// Holds the system timer resolution at 1 ms while it lives.  The host's
// timers are used as they are, so it does nothing here; it stays so that
// the program's start-up and shut-down keep their order.
class timerResolutionGuard
{
public:
    timerResolutionGuard();
    ~timerResolutionGuard();
    timerResolutionGuard(const timerResolutionGuard &) = delete;
    timerResolutionGuard &operator=(const timerResolutionGuard &) = delete;
};

#pragma once
// Where the loaders of the data files report: the info list and, for a file
// that is there but cannot be read, a warning box.  The window side answers
// it; tests record it.
#include <QString>

class DataFileHost {
public:
    virtual ~DataFileHost() = default;
    // A line for the info list.
    virtual void AddInfoLine(const QString& line) = 0;
    // A warning box with an OK button.
    virtual void Warn(const QString& text) = 0;
};

// The file to open for a relative name ("extra/..."): the name itself when
// such a file exists below the current folder, else the name below the
// program folder.
QString LocateDataFile(const QString& relativeName);

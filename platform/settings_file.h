#pragma once
// The settings file "initfile.txt": one "key = value" line per setting, the
// keys in a fixed order.  InitFile holds the key table (each row knows how
// its key is read and written) and does the reading and writing; the owner
// of the settings fills the table.
#include <QHash>
#include <QString>
#include <QStringList>
#include <climits>
#include <functional>
#include <memory>
#include <vector>

#include "platform/guard.h"
#include "platform/info_sink.h"

// ---- reader helpers, on one line ----

// Drops blanks and TABs outside double quotes, in place; answers the number
// of "=" in the line (those inside quotes included).
int NormalizeInitLine(QString& line);
QString InitKey(const QString& line);     // text before the first "="
QString InitValue(const QString& line);   // text after the first "="
bool InitBool(const QString& value);      // exactly "1"
QString InitString(const QString& value); // without its first and last character
// The text between the value's first and last double quote; false when the
// value has fewer than two quotes.
bool InitText(const QString& value, QString& out);
// Whether a text can be stored as a text value: one with "=" or a double
// quote in it would not read back, so those are refused where it is entered.
bool InitTextStorable(const QString& text);
// What to tell the user who entered such a text.
QString InitTextRefusal();
// Decimal with an optional sign, or "$" and hexadecimal digits (32 bits).
bool ParseInitNumber(const QString& value, int& out);

// ---- writer helpers: one key line, without its line end ----
QString InitKeyLine(const QString& key, const QString& value);
QString WriteInitBool(const QString& key, bool flag);
QString WriteInitInt(const QString& key, int value);
QString WriteInitHex8(const QString& key, uint32_t value);
QString WriteInitHex2(const QString& key, uint8_t value);
QString WriteInitString(const QString& key, const QString& text);

// The file exists but is unreadable or lacks its end line; nothing of it was
// applied.
class InitFileDamaged : public KvError {
public:
    using KvError::KvError;
};

// One key of the complete key table: where it stands, how its value is
// written and what a start without it leaves.  A key of the table that no
// feature has added a row for is read and written back by the table itself
// (with the same rules the owning feature will follow); once a feature adds
// a row for the key, that row takes the key's place.
struct InitKeySpec {
    enum Form { Flag, Decimal, Hex8, Hex2, Text };
    enum Write { Always, IfSet, WatchEntry, CodeByte };
    QString Key;
    int Group = 0;
    Form Kind = Flag;
    Write Rule = Always;
    QString Default;        // the value as written: "1", "-5", "$00C0C0C0", "\"COM1\""
    int Choice = 0;         // radio group (not 0): "1" on one member clears the others
    bool Handler = false;   // only "1" does something (runs the item's handler)
    int Min = INT_MIN;      // a decimal outside Min..Max gives the error line and is refused
    int Max = INT_MAX;
    bool HasFallback = false; // a decimal that is no number takes Fallback, else keeps its value
    int Fallback = 0;
    int Entry = 0;          // the watch entry of a WatchEntry key, the index of a CodeByte key
    int TextLimit = -1;     // a text read is cut to this many characters
};

class InitFile {
public:
    InitFile();
    ~InitFile();
    InitFile(const InitFile&) = delete;
    InitFile& operator=(const InitFile&) = delete;

    // What reading a key's line can say back: the error line for the info list.
    struct Reader {
        QString Line;            // the normalised line
        InfoSink& Info;
        void Error() const;      // adds "##error init file:" + line
        // Parsers: answer false (after the error line) when the value is no number.
        bool Int(const QString& value, int& out) const;
        bool Byte(const QString& value, int& out) const;
        // A text value between its quotes (see InitText).
        bool Text(const QString& value, QString& out) const;
    };
    using ReadFn = std::function<void(const QString& value, const Reader& r)>;
    using WriteFn = std::function<void(QStringList& lines)>;

    // A row of the table: how a line with the key is applied and which lines
    // the key writes (none, one or more).  Rows are written group by group in
    // the groups' order; within a group a key of the key table stands at its
    // place in that table, any other key after the row added before it (in
    // the order added).  A key added twice is refused (KvError).
    void Add(const QString& key, ReadFn read, WriteFn write);
    // The complete key table in file order (its groups in increasing order).
    // Its keys that have no row are kept by the table itself.
    void UseKeyTable(std::vector<InitKeySpec> table);
    // The group of the rows added from now on (0 at first); a row added
    // while the group is kNoGroup is refused (KvError), so no row lands in
    // another group's place by mistake.
    static constexpr int kNoGroup = -1;
    void SetGroup(int group) { group_ = group; }
    template <class E>
    void SetGroup(E group) { SetGroup(static_cast<int>(group)); }

    // Common rows.
    enum Rule { Always, IfSet };
    void AddFlag(const QString& key, std::function<bool()> get, std::function<void(bool)> set, Rule rule = Always);
    // An integer; a value that is no number gives the error line and fallback().
    void AddIntDefault(const QString& key, std::function<int()> get, std::function<void(int)> set,
                       std::function<int()> fallback);
    void AddText(const QString& key, std::function<QString()> get, std::function<void(const QString&)> set);

    // Reads the file and applies every known line at once, in file order.
    // Answers false when there is no file ("## no init file" goes to info);
    // throws InitFileDamaged, before applying anything, when the file exists
    // but cannot be read or has no end line "#end of ini-file" (it was cut
    // short), so half a file never passes for the whole.
    bool Load(const QString& path, InfoSink& info) const;
    // Applies one line as the reader does (tests, and Load).  A row whose
    // effect fails gives the error line with the reason; the next lines
    // still count.
    void ApplyLine(const QString& rawLine, InfoSink& info) const;
    // The whole file as the writer makes it, CR LF line ends.
    QByteArray Render(const QString& date) const;
    // Writes the file through a temporary one renamed over the old file, so a
    // failed write leaves the old file as it was.  Answers false and sets
    // error when the file could not be written.
    bool Save(const QString& path, const QString& date, QString* error = nullptr) const;

    // A key the file knows: one with a row or one the key table keeps.
    bool Has(const QString& key) const { return index_.contains(key) || tableIndex_.contains(key); }
    // A key some feature added a row for.
    bool HasRow(const QString& key) const { return index_.contains(key); }
    // A key of the key table that no row has taken over.
    bool KeptByTable(const QString& key) const { return tableIndex_.contains(key) && !index_.contains(key); }
    // Every key in writing order.
    QStringList Keys() const;

private:
    struct Row {
        QString Key;
        ReadFn Read;
        WriteFn Write;
        int Group = 0;
    };
    struct Slot {
        const Row* Owned = nullptr;        // a row, or
        const InitKeySpec* Kept = nullptr; // a key the table keeps
    };
    struct KeptValues;
    // The rows and kept keys in writing order.
    std::vector<Slot> Ordered() const;
    void ApplyKept(const InitKeySpec& spec, const QString& value, const Reader& r) const;
    void WriteKept(const InitKeySpec& spec, QStringList& lines) const;
    std::vector<Row> rows_;
    int group_ = 0;
    QHash<QString, size_t> index_;
    std::vector<InitKeySpec> table_;
    QHash<QString, size_t> tableIndex_;
    // The values of the keys the table keeps, as written.
    std::unique_ptr<KeptValues> kept_;
};

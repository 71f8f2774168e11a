#pragma once
// The settings file "initfile.txt": one "key = value" line per setting, the
// keys in a fixed order.  InitFile holds the rows (each row knows how its
// key is read and written, and what a start without it leaves) and does the
// reading and writing; the owner of the settings gives the order.
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "platform/guard.h"
#include "platform/info_sink.h"
#include "platform/layer.h"

namespace korvantis::platform {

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
    // the groups' order; within a group a key of the key order stands at its
    // place in that order, any other key after the row added before it (in
    // the order added).  A key added twice is refused (KvError).
    void Add(const QString& key, ReadFn read, WriteFn write);
    // The keys in file order (their groups in increasing order).  The rows
    // are the keys' one source of default and rule; the order says only
    // where each stands.
    void UseKeyOrder(QStringList order);
    // The keys of the order no row has been added for.
    QStringList KeysWithoutRow() const;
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

    // A key some feature added a row for.
    bool Has(const QString& key) const { return index_.contains(key); }
    // The group of a key's row; kNoGroup for a key without one.
    int GroupOf(const QString& key) const;
    // Every key in writing order.
    QStringList Keys() const;

private:
    struct Row {
        QString Key;
        ReadFn Read;
        WriteFn Write;
        int Group = 0;
    };
    // The rows in writing order.
    std::vector<const Row*> Ordered() const;
    std::vector<Row> rows_;
    int group_ = 0;
    QHash<QString, size_t> index_;
    QStringList order_;
    QHash<QString, qsizetype> orderIndex_;
};

}  // namespace korvantis::platform

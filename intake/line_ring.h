#pragma once
// A ring of text lines: the newest lines up to its capacity, the oldest
// dropped first once it is full.  Lines are counted from the first ever
// added, so a reader that remembers where it stood learns how many lines
// left the front and came in at the back since.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "intake/layer.h"

namespace korvantis::intake {

class LineRing {
public:
    explicit LineRing(int capacity) : capacity_(capacity > 0 ? capacity : 1) {}

    int Capacity() const { return capacity_; }
    int Size() const { return static_cast<int>(end_ - first_); }
    bool IsEmpty() const { return end_ == first_; }
    // The line at i, 0 the oldest kept.
    const QString& At(int i) const { return lines_[Place(first_ + i)]; }
    // The number of the oldest line kept and one past the newest, counted
    // from the first line ever added.
    int64_t First() const { return first_; }
    int64_t End() const { return end_; }

    void Append(const QString& line);
    // Takes every line of lines, in order (emptying it).
    void Take(QStringList& lines);
    // Drops every line and gives their memory back; the count goes on.
    void Clear();

private:
    // Where line n stands in the vector: the vector's first place holds
    // the line numbered base_ (set anew when the ring is emptied).
    size_t Place(int64_t n) const { return static_cast<size_t>((n - base_) % capacity_); }
    int capacity_;
    std::vector<QString> lines_;
    int64_t first_ = 0;
    int64_t end_ = 0;
    int64_t base_ = 0;
};

}  // namespace korvantis::intake

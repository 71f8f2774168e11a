#include "intake/line_ring.h"

#include <algorithm>

namespace korvantis::intake {

void LineRing::Append(const QString& line)
{
    // The vector grows with the lines until it holds the capacity; from
    // then on a new line takes the place of the oldest.
    if (lines_.size() < static_cast<size_t>(capacity_) && Place(end_) == lines_.size())
        lines_.push_back(line);
    else
        lines_[Place(end_)] = line;
    ++end_;
    if (end_ - first_ > capacity_)
        first_ = end_ - capacity_;
}

void LineRing::Take(QStringList& lines)
{
    // Only the last capacity lines of a long batch can stay.
    const qsizetype skip = std::max<qsizetype>(0, lines.size() - capacity_);
    if (skip > 0) {
        // The lines kept so far go as well: they start afresh at the
        // vector's first place.
        end_ += skip;
        first_ = end_;
        base_ = end_;
    }
    for (qsizetype i = skip; i < lines.size(); ++i)
        Append(lines[i]);
    lines.clear();
}

void LineRing::Clear()
{
    std::vector<QString>().swap(lines_);
    first_ = end_;
    base_ = end_;
}

}  // namespace korvantis::intake

#include "platform/canvas.h"

#include <QFontMetrics>
#include <QPainter>
#include <QVarLengthArray>
#include <algorithm>
#include <bit>
#include <cstring>
#include <climits>
#include <vector>
#include <cstdlib>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace korvantis::platform {

QColor ColorFromBgr(uint32_t bgr)
{
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

uint32_t BgrFromRgb(QRgb rgb)
{
    return static_cast<uint32_t>(qRed(rgb)) | (static_cast<uint32_t>(qGreen(rgb)) << 8) |
           (static_cast<uint32_t>(qBlue(rgb)) << 16);
}

// ---- texts ---------------------------------------------------------------
//
// Map texts are drawn without antialiasing: the painter sets each pixel of a
// glyph to the pen colour or leaves it, and the pixels it sets for a text
// move with the text by whole pixels.  So the pixels are found once per text
// and font, by drawing it into a transparent image, and set directly at
// every later drawing.  A text whose pixels are not all or nothing (a font
// the painter draws with grey levels anyway) is left to the painter.

// A kept text: the pixels it sets, a row of bits for each line of pixels
// from its first set one to its last, in a box (dx, dy) from the text's
// top-left corner, wordsPerRow 64-bit words a row; bit i of word k of a
// row is the pixel 64k + i from the box's left.  In its generation's pool
// it is followed by its characters and then its rows.
struct TextMask {
    uint64_t hash = 0;
    uint32_t textLength = 0;
    int32_t width = -1;   // the advance, as the font metrics give it; -1: not asked for yet
    int32_t height = 0;   // the line height
    int16_t dx = 0, dy = 0;
    uint16_t wordsPerRow = 0, rows = 0;
    // Not made yet: only a box round its pixels is known, (dx, dy) to
    // (right, bottom) inclusive, and it has no rows.
    int16_t right = 0, bottom = 0;
    bool made = true;
    bool exact = true;
    bool moved = false;   // taken into the present generation (and still kept in the one before)
    bool replaced = false;   // by the text made in its place later in the pool

    size_t TextBytes() const { return (textLength * sizeof(char16_t) + 7) & ~size_t{7}; }
    size_t Bytes() const { return sizeof(TextMask) + TextBytes() + size_t{wordsPerRow} * rows * sizeof(uint64_t); }
    const unsigned char* Text() const { return reinterpret_cast<const unsigned char*>(this + 1); }
    const uint64_t* Bits() const { return reinterpret_cast<const uint64_t*>(Text() + TextBytes()); }
};
static_assert(sizeof(TextMask) % 8 == 0);

namespace {

// The hash a text is kept under, made once per drawing: eight bytes at a
// time, mixed at the end.
uint64_t HashText(QStringView text)
{
    constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;
    const char16_t* p = text.utf16();
    size_t n = static_cast<size_t>(text.size());
    uint64_t h = kMul ^ n;
    for (; n >= 4; n -= 4, p += 4) {
        uint64_t v;
        std::memcpy(&v, p, sizeof v);
        h = (h ^ v) * kMul;
        h ^= h >> 29;
    }
    if (n > 0) {
        uint64_t v = 0;
        std::memcpy(&v, p, n * sizeof(char16_t));
        h = (h ^ v) * kMul;
    }
    h ^= h >> 32;
    h *= 0xD6E8FEB86659FD93ull;
    h ^= h >> 32;
    return h;
}

// One generation of kept texts: each text with its characters and pixels
// in one piece of a pool, and an open-addressed table of the pieces under
// the texts' hashes, so that finding a text and drawing it read a table
// entry and one piece.  Emptied, it keeps its room for the next
// generation: turning generations over frees nothing.
class TextGeneration {
public:
    size_t Size() const { return count_; }
    size_t Moved() const { return moved_; }

    // The kept text, valid until the next Add; null when it is not kept.
    TextMask* Find(uint64_t hash, QStringView text)
    {
        if (count_ == 0) return nullptr;
        const size_t mask = table_.size() - 1;
        const uint32_t tag = static_cast<uint32_t>(hash >> 32);
        const size_t length = static_cast<size_t>(text.size());
        for (size_t i = static_cast<size_t>(hash) & mask;; i = (i + 1) & mask) {
            const uint64_t e = table_[i];
            if (e == 0) return nullptr;
            if (static_cast<uint32_t>(e >> 32) != tag) continue;
            TextMask* m = At(static_cast<uint32_t>(e) - 1);
            if (m->hash == hash && m->textLength == length &&
                (length == 0 || std::memcmp(m->Text(), text.utf16(), length * sizeof(char16_t)) == 0))
                return m;
        }
    }

    // Keeps the text with what was made of it and its rows of bits (none
    // kept when it is not exact).  Valid until the next Add.
    TextMask* Add(uint64_t hash, QStringView text, const TextMask& made, const uint64_t* bits)
    {
        if (2 * (count_ + 1) > table_.size()) Grow();
        const uint32_t word = Append(hash, text, made, bits);
        ++count_;
        Place(hash, word);
        return At(word);
    }

    // A text kept as a box only, made now: what was made takes its place.
    // Valid until the next Add.
    TextMask* Replace(TextMask* old, const TextMask& made, const uint64_t* bits)
    {
        const uint64_t hash = old->hash;
        const uint32_t was = static_cast<uint32_t>(reinterpret_cast<uint64_t*>(old) - pool_.data());
        // The characters move with the pool as it grows.
        const QVarLengthArray<char16_t, 64> text(reinterpret_cast<const char16_t*>(old->Text()),
                                                 reinterpret_cast<const char16_t*>(old->Text()) + old->textLength);
        old->replaced = true;
        const uint32_t word = Append(hash, QStringView(text.constData(), text.size()), made, bits);
        const size_t mask = table_.size() - 1;
        size_t i = static_cast<size_t>(hash) & mask;
        while (static_cast<uint32_t>(table_[i]) != was + 1) i = (i + 1) & mask;
        table_[i] = (hash >> 32 << 32) | (uint64_t{word} + 1);
        return At(word);
    }

    // Marks a text as taken into the present generation.
    void Taken(TextMask& m)
    {
        m.moved = true;
        ++moved_;
    }

    void Clear()
    {
        pool_.clear();
        std::fill(table_.begin(), table_.end(), 0);
        count_ = moved_ = 0;
    }

private:
    TextMask* At(uint32_t word) { return reinterpret_cast<TextMask*>(pool_.data() + word); }

    // The text's piece at the end of the pool; the word it starts at.
    uint32_t Append(uint64_t hash, QStringView text, const TextMask& made, const uint64_t* bits)
    {
        TextMask head = made;
        head.hash = hash;
        head.moved = head.replaced = false;
        head.textLength = static_cast<uint32_t>(text.size());
        if (!head.exact || !head.made) head.wordsPerRow = head.rows = 0;
        const size_t at = pool_.size();
        pool_.resize(at + head.Bytes() / sizeof(uint64_t));
        unsigned char* piece = reinterpret_cast<unsigned char*>(pool_.data() + at);
        std::memcpy(piece, &head, sizeof head);
        if (head.textLength > 0) std::memcpy(piece + sizeof head, text.utf16(), head.textLength * sizeof(char16_t));
        if (const size_t words = size_t{head.wordsPerRow} * head.rows; words > 0)
            std::memcpy(piece + sizeof head + head.TextBytes(), bits, words * sizeof(uint64_t));
        return static_cast<uint32_t>(at);
    }

    void Place(uint64_t hash, uint32_t word)
    {
        const size_t mask = table_.size() - 1;
        size_t i = static_cast<size_t>(hash) & mask;
        while (table_[i] != 0) i = (i + 1) & mask;
        table_[i] = (hash >> 32 << 32) | (uint64_t{word} + 1);
    }

    void Grow()
    {
        table_.assign(std::max<size_t>(64, 2 * table_.size()), 0);
        for (size_t at = 0; at < pool_.size(); at += At(static_cast<uint32_t>(at))->Bytes() / sizeof(uint64_t))
            if (!At(static_cast<uint32_t>(at))->replaced) Place(At(static_cast<uint32_t>(at))->hash, static_cast<uint32_t>(at));
    }

    // Entries: the upper half of a text's hash, and the word its piece
    // starts at + 1; 0: empty.
    std::vector<uint64_t> table_;
    std::vector<uint64_t> pool_;
    size_t count_ = 0, moved_ = 0;
};

} // namespace

class TextMaskCache {
public:
    // Texts kept in each of the two generations.  The texts of the present
    // generation and those of the one before are kept; a text of the one
    // before that is used again moves to the present one.  When the present
    // one is full it becomes the one before, and the texts not used since
    // go: the texts of the last paintings stay, and labels that change at
    // every painting (altitudes, speeds) keep the cache at its size rather
    // than filling it for minutes.
    //
    // A generation holds at least kGeneration texts, and a quarter more
    // than a painting draws: with more labels on the map than a generation
    // holds, each text would be gone before the next painting asks for it
    // again, and every label would be made anew at every painting.  The
    // room a painting of many labels made shrinks again slowly once the
    // paintings draw fewer, down to kGeneration; it never passes
    // kLargestGeneration (five label lines of 16384 aircraft and a
    // quarter).
    static constexpr size_t kGeneration = 4096;
    static constexpr size_t kLargestGeneration = 102400;

    // The text kept or made now, to be drawn with its top-left corner at
    // (x, y) on the target; valid until the next Get.  A new text that
    // cannot touch the target there is kept as the box round its pixels
    // only (the font metrics' box, which covers every pixel the text sets,
    // and a margin), and is made when it is drawn where it may show.
    TextMask& Get(const QString& text, const QFont& font, const QImage& target, int x, int y)
    {
        if (target.dotsPerMeterX() != dpmX_ || target.dotsPerMeterY() != dpmY_) {
            Clear();
            dpmX_ = target.dotsPerMeterX();
            dpmY_ = target.dotsPerMeterY();
        }
        ++drawn_;
        const uint64_t hash = HashText(text);
        TextMask* m = present_.Find(hash, text);
        if (!m) {
            // The painting under way makes room for itself as it draws: its
            // first texts stay for the next one.
            if (present_.Size() >= std::max(generation_, Wanted(drawn_))) {
                std::swap(present_, older_);
                present_.Clear();
            }
            if (TextMask* o = older_.Find(hash, text)) {
                older_.Taken(*o);
                m = present_.Add(hash, text, *o, o->Bits());
            }
        }
        if (m) {
            if (m->made || !Touches(*m, x, y, target)) return *m;
            const TextMask made = Make(text, font);   // its rows in bits_
            return *present_.Replace(m, made, bits_.data());
        }
        Prepare(font, 0);
        if (FarOff(text, x, y, target)) {
            TextMask box;
            if (Box(text, box) && !Touches(box, x, y, target)) return *present_.Add(hash, text, box, nullptr);
        }
        const TextMask made = Make(text, font);   // its rows in bits_
        return *present_.Add(hash, text, made, bits_.data());
    }

    // The advance of a text kept in the font it was made in, measured the
    // first time it is asked for: most texts are drawn without a box and
    // followed by a MoveTo, and never need it.
    int Width(TextMask& m, const QString& text)
    {
        if (m.width < 0) m.width = probe_.metrics->horizontalAdvance(text);
        return m.width;
    }

    // The end of a painting (the painter closed): the texts drawn since the
    // last one size the generations.
    void PaintingEnded()
    {
        generation_ = std::max({kGeneration, Wanted(drawn_), generation_ - generation_ / 64});
        drawn_ = 0;
    }

    void Clear()
    {
        present_.Clear();
        older_.Clear();
    }
    size_t Count() const { return present_.Size() + older_.Size() - older_.Moved(); }

private:

    // The room a painting of that many texts needs in a generation.
    static size_t Wanted(size_t drawn) { return std::min(drawn + drawn / 4, kLargestGeneration); }

    // Whether the box round a text not made yet, drawn at (x, y), reaches
    // onto the target.
    static bool Touches(const TextMask& m, int x, int y, const QImage& target)
    {
        return int64_t{x} + m.dx < target.width() && int64_t{x} + m.right >= 0 && int64_t{y} + m.dy < target.height() &&
               int64_t{y} + m.bottom >= 0;
    }

    // Whether the text at (x, y) lies well off the target by its length
    // and the widest character: only then is its box worth asking for.
    bool FarOff(const QString& text, int x, int y, const QImage& target) const
    {
        const int64_t m = probe_.margin;
        const int64_t right = int64_t{x} + int64_t{text.size()} * probe_.maxWidth + m;
        return int64_t{x} - m >= target.width() || right < 0 || int64_t{y} - m >= target.height() ||
               int64_t{y} + probe_.height + m < 0;
    }

    // The box round the pixels of the text, from its top-left corner: the
    // font metrics' bounding box (which covers every pixel the text sets
    // when drawn) and the probe's margin round it.  False when it does not
    // fit a kept text's box.
    bool Box(const QString& text, TextMask& box)
    {
        const QRect r = probe_.metrics->boundingRect(text);
        const int64_t m = probe_.margin, ascent = probe_.ascent;
        const int64_t left = r.left() - m, right = r.right() + m, top = ascent + r.top() - m,
                      bottom = ascent + r.bottom() + m;
        constexpr int64_t lo = INT16_MIN, hi = INT16_MAX;
        if (left < lo || top < lo || right > hi || bottom > hi) return false;
        box.made = false;
        box.height = probe_.height;
        box.dx = static_cast<int16_t>(left);
        box.dy = static_cast<int16_t>(top);
        box.right = static_cast<int16_t>(right);
        box.bottom = static_cast<int16_t>(bottom);
        return true;
    }

    // Where the ink of one character's glyph lies, from the pen position on
    // the baseline (right and bottom exclusive; left == right: no ink), and
    // its advance in 1/64 pixel.
    struct CharBox {
        bool known = false;
        int advance = 0;
        int left = 0, right = 0, top = 0, bottom = 0;
    };

    // The font the kept texts are in, with its metrics and a transparent
    // image the texts are drawn into to find their pixels.
    struct Probe {
        QFont font;
        std::unique_ptr<QImage> image;
        std::unique_ptr<QFontMetrics> metrics;
        std::unique_ptr<QFontMetricsF> exactMetrics;
        std::unique_ptr<QPainter> painter;
        int margin = 0;
        int height = 0, ascent = 0, maxWidth = 0;
        CharBox chars[256];   // Latin-1, filled as the characters come
    };

    void Prepare(const QFont& font, int width)
    {
        const bool newFont = !probe_.metrics || !(probe_.font == font) ||
                             probe_.image->dotsPerMeterX() != dpmX_ || probe_.image->dotsPerMeterY() != dpmY_;
        if (newFont) {
            probe_.font = font;
            probe_.painter.reset();
            QImage dpi(1, 1, QImage::Format_ARGB32_Premultiplied);
            dpi.setDotsPerMeterX(dpmX_);
            dpi.setDotsPerMeterY(dpmY_);
            probe_.metrics = std::make_unique<QFontMetrics>(font, &dpi);
            probe_.exactMetrics = std::make_unique<QFontMetricsF>(font, &dpi);
            probe_.height = probe_.metrics->height();
            probe_.ascent = probe_.metrics->ascent();
            probe_.maxWidth = probe_.metrics->maxWidth();
            for (CharBox& c : probe_.chars) c.known = false;
            // Glyphs may reach beyond the advance and the line height.
            probe_.margin = 2 * probe_.height + 4;
        }
        const int w = width + 2 * probe_.margin, h = probe_.height + 2 * probe_.margin;
        if (newFont || !probe_.image || probe_.image->width() < w || probe_.image->height() < h) {
            probe_.painter.reset();
            const QSize old = probe_.image ? probe_.image->size() : QSize(0, 0);
            probe_.image = std::make_unique<QImage>(std::max(w, old.width()), std::max(h, old.height()),
                                                    QImage::Format_ARGB32_Premultiplied);
            probe_.image->setDotsPerMeterX(dpmX_);
            probe_.image->setDotsPerMeterY(dpmY_);
            probe_.image->fill(0);
        }
        if (!probe_.painter) {
            probe_.painter = std::make_unique<QPainter>(probe_.image.get());
            probe_.painter->setRenderHint(QPainter::Antialiasing, false);
            probe_.painter->setRenderHint(QPainter::TextAntialiasing, false);
            probe_.painter->setFont(font);
            probe_.painter->setPen(QColor(0, 0, 0));
        }
    }

    const CharBox& Char(char16_t c)
    {
        CharBox& b = probe_.chars[c];
        if (!b.known) {
            b.known = true;
            b.advance = static_cast<int>(std::lround(probe_.exactMetrics->horizontalAdvance(QChar(c)) * 64));
            const QRect r = probe_.metrics->boundingRect(QChar(c));
            if (r.width() > 0 && r.height() > 0) {
                b.left = r.left();
                b.right = r.left() + r.width();
                b.top = r.top();
                b.bottom = r.top() + r.height();
            } else {
                b.left = b.right = b.top = b.bottom = 0;
            }
        }
        return b;
    }

    // The box, from the text's top-left corner, round the ink of a text of
    // printable Latin-1 characters: the ink of each glyph (as the font
    // metrics give it) at the pen position the advances before it give,
    // and a little more.  False for other texts.  Kerning moves glyphs
    // from there, mostly to the left and by a pixel or two; a glyph moved
    // out of the box would still touch its border.
    bool InkBox(const QString& text, QRect& box)
    {
        constexpr int kSlack = 2;
        const int ascent = probe_.ascent;
        int64_t pen = 0;
        int left = INT_MAX, right = INT_MIN, top = ascent, bottom = ascent;
        for (const QChar ch : text) {
            const char16_t c = ch.unicode();
            if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c > 0xFF) return false;
            const CharBox& b = Char(c);
            if (b.left < b.right) {
                const int x = static_cast<int>(pen >> 6);
                left = std::min(left, x + b.left);
                right = std::max(right, x + 1 + b.right);
                top = std::min(top, ascent + b.top);
                bottom = std::max(bottom, ascent + b.bottom);
            }
            pen += b.advance;
        }
        if (left > right) left = right = 0;   // no ink
        box = QRect(QPoint(left - kSlack, top - kSlack), QPoint(right + kSlack - 1, bottom + kSlack - 1));
        return true;
    }

    // Reads the pixels set in the box of the probe image (x, y from the
    // text's top-left corner) into the rows of m (the rows in bits_), and
    // clears them; partly covered pixels make the text not exact.  False
    // when a pixel on the box's border is set: the text may reach beyond
    // the box.
    bool Scan(const QRect& box, TextMask& m)
    {
        QImage& img = *probe_.image;
        const int margin = probe_.margin;
        const int stride = static_cast<int>(img.bytesPerLine() / 4);
        const int w = box.width(), hh = box.height();
        uint32_t* const pixels =
            reinterpret_cast<uint32_t*>(img.bits()) + static_cast<ptrdiff_t>(box.top() + margin) * stride +
            (box.left() + margin);
        const int words = (w + 63) / 64;
        if (bits_.size() < static_cast<size_t>(words) * static_cast<size_t>(hh))
            bits_.resize(static_cast<size_t>(words) * static_cast<size_t>(hh));
        bool inside = true;
        int first = -1, last = -1;
        for (int y = 0; y < hh; ++y) {
            uint32_t* row = pixels + static_cast<ptrdiff_t>(y) * stride;
            uint64_t* out = bits_.data() + static_cast<size_t>(y) * static_cast<size_t>(words);
            bool any = false;
            // The row in pieces of up to 64 pixels, a bit for each.
            for (int x0 = 0; x0 < w; x0 += 64) {
                const int n = std::min(64, w - x0);
                uint64_t set, full;
                RowBits(row + x0, n, set, full);
                *out++ = full;
                if (set == 0) continue;
                any = true;
                if (set != full) m.exact = false;
                if ((x0 == 0 && (set & 1)) || (x0 + n == w && (set >> (n - 1)))) inside = false;
            }
            if (!any) continue;
            if (first < 0) first = y;
            last = y;
            if (y == 0 || y == hh - 1) inside = false;
            std::memset(row, 0, static_cast<size_t>(w) * sizeof(uint32_t));
        }
        m.dx = static_cast<int16_t>(box.left());
        m.wordsPerRow = static_cast<uint16_t>(words);
        if (first < 0) {
            m.dy = 0;
            m.rows = 0;
        } else {
            m.dy = static_cast<int16_t>(box.top() + first);
            m.rows = static_cast<uint16_t>(last - first + 1);
            if (first > 0)
                std::memmove(bits_.data(), bits_.data() + static_cast<size_t>(first) * static_cast<size_t>(words),
                             static_cast<size_t>(m.rows) * static_cast<size_t>(words) * sizeof(uint64_t));
        }
        return inside;
    }

    // Bit x of set: pixel x of the n (at most 64) is set, of full: it is
    // fully covered.
    static void RowBits(const uint32_t* row, int n, uint64_t& set, uint64_t& full)
    {
        set = full = 0;
        int x = 0;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
        // Sixteen pixels at a time: their comparisons packed into a byte each.
        const auto clearAndOpaque = [&](const uint32_t* p, __m128i& clear, __m128i& opaque) {
            const __m128i a = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), alpha);
            clear = _mm_cmpeq_epi32(a, zero);
            opaque = _mm_cmpeq_epi32(a, alpha);
        };
        for (; x + 16 <= n; x += 16) {
            __m128i c0, c1, c2, c3, o0, o1, o2, o3;
            clearAndOpaque(row + x, c0, o0);
            clearAndOpaque(row + x + 4, c1, o1);
            clearAndOpaque(row + x + 8, c2, o2);
            clearAndOpaque(row + x + 12, c3, o3);
            const unsigned clear = static_cast<unsigned>(
                _mm_movemask_epi8(_mm_packs_epi16(_mm_packs_epi32(c0, c1), _mm_packs_epi32(c2, c3))));
            const unsigned opaque = static_cast<unsigned>(
                _mm_movemask_epi8(_mm_packs_epi16(_mm_packs_epi32(o0, o1), _mm_packs_epi32(o2, o3))));
            set |= static_cast<uint64_t>(~clear & 0xFFFFu) << x;
            full |= static_cast<uint64_t>(opaque) << x;
        }
        for (; x + 4 <= n; x += 4) {
            __m128i c, o;
            clearAndOpaque(row + x, c, o);
            const unsigned clear = static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(c)));
            const unsigned opaque = static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(o)));
            set |= static_cast<uint64_t>(~clear & 0xFu) << x;
            full |= static_cast<uint64_t>(opaque) << x;
        }
#endif
        for (; x < n; ++x) {
            const uint32_t a = row[x] >> 24;
            set |= static_cast<uint64_t>(a != 0) << x;
            full |= static_cast<uint64_t>(a == 255) << x;
        }
    }

    // What is kept of the text, its rows in bits_.
    TextMask Make(const QString& text, const QFont& font)
    {
        TextMask m;
        Prepare(font, 0);
        const int h = probe_.height;
        m.height = h;
        const int margin = probe_.margin;
        if (h + 2 * margin > 30000) {
            m.exact = false;
            return m;
        }
        // Most texts are drawn and read in a box just round their ink; one
        // that touches its border is drawn again in the wide box.
        QRect box;
        if (InkBox(text, box) && box.top() >= -margin && box.bottom() < h + margin && box.left() >= -margin &&
            box.right() + 2 * margin < 30000) {
            Prepare(font, box.right() + 1);
            // Only the box is looked at, so only the box is drawn in.
            probe_.painter->setClipRect(box.translated(margin, margin));
            probe_.painter->drawText(margin, margin + probe_.ascent, text);
            if (Scan(box, m)) return m;
            m.exact = true;
        }
        m.width = probe_.metrics->horizontalAdvance(text);
        const int w = m.width + 2 * margin, hh = h + 2 * margin;
        if (w > 30000 || hh > 30000) {
            m.exact = false;
            return m;
        }
        Prepare(font, m.width);
        // A text that reaches the border of the wide box may reach beyond
        // and is left to the painter.
        const QRect wide(-margin, -margin, w, hh);
        probe_.painter->setClipRect(wide.translated(margin, margin));
        probe_.painter->drawText(margin, margin + probe_.ascent, text);
        if (!Scan(wide, m)) m.exact = false;
        return m;
    }

    Probe probe_;
    std::vector<uint64_t> bits_;   // the rows of the text being made, room for more
    TextGeneration present_;
    TextGeneration older_;   // the one before
    int dpmX_ = -1, dpmY_ = -1;
    size_t generation_ = kGeneration;   // texts a generation holds
    size_t drawn_ = 0;                  // texts drawn since the last painting ended
};

// ---- small shapes -----------------------------------------------------------
//
// The small circles and boxes the aircraft layer draws at every aircraft
// (the dot at a track's first point, circle symbols, the interrogator and
// selection rings) are drawn by the painter, without antialiasing and with
// a thin solid pen, on whole pixels: which pixels take the pen and which
// the brush depends on the shape's size, the pen's width and whether the
// brush is solid, not on where the shape lies or on the colours.  So they
// are found once, by drawing the shape in two colours of their own into a
// transparent image, and set directly at every later drawing.  A shape
// that comes out in other colours, or would touch the image's edge, is
// left to the painter.

class ShapeStamps {
public:
    static constexpr int kLargest = 64;   // the largest box kept, each way
    static constexpr size_t kKept = 64;   // stamps kept at once

    struct Run {
        int16_t dx, dy, length;   // from the box's top-left corner
        bool pen;                 // in the pen colour, else in the brush colour
    };
    struct Stamp {
        int shape = 0, w = 0, h = 0, penWidth = 0;
        bool solidBrush = false;
        bool usable = false;
        int left = 0, top = 0, right = 0, bottom = 0;   // round the pixels set (inclusive)
        std::vector<Run> runs;
    };

    const Stamp& Get(int shape, int w, int h, int penWidth, bool solidBrush)
    {
        for (const Stamp& s : stamps_)
            if (s.shape == shape && s.w == w && s.h == h && s.penWidth == penWidth && s.solidBrush == solidBrush)
                return s;
        if (stamps_.size() >= kKept) stamps_.clear();
        return stamps_.emplace_back(Make(shape, w, h, penWidth, solidBrush));
    }

private:
    static Stamp Make(int shape, int w, int h, int penWidth, bool solidBrush)
    {
        Stamp s;
        s.shape = shape;
        s.w = w;
        s.h = h;
        s.penWidth = penWidth;
        s.solidBrush = solidBrush;
        // Colours no pixel of the drawing has but the pen's or the brush's.
        const QColor penColour(0x20, 0x60, 0xA0), brushColour(0xC0, 0x80, 0x40);
        const int margin = penWidth + 4;
        QImage probe(w + 2 * margin, h + 2 * margin, QImage::Format_ARGB32_Premultiplied);
        probe.fill(0);
        {
            QPainter p(&probe);
            p.setRenderHint(QPainter::Antialiasing, false);
            QPen pen(penColour);
            pen.setWidth(penWidth);
            pen.setStyle(Qt::SolidLine);
            p.setPen(pen);
            if (solidBrush)
                p.setBrush(QBrush(brushColour));
            else
                p.setBrush(Qt::NoBrush);
            const QRect box(margin, margin, w - 1, h - 1);
            if (shape == 0)
                p.drawEllipse(box);
            else
                p.drawRect(box);
        }
        const uint32_t penPixel = penColour.rgba(), brushPixel = brushColour.rgba();
        s.left = s.top = INT_MAX;
        s.right = s.bottom = INT_MIN;
        for (int y = 0; y < probe.height(); ++y) {
            const uint32_t* row = reinterpret_cast<const uint32_t*>(probe.constScanLine(y));
            for (int x = 0; x < probe.width();) {
                const uint32_t v = row[x];
                if (v == 0) {
                    ++x;
                    continue;
                }
                if ((v != penPixel && v != brushPixel) || x == 0 || y == 0 || y == probe.height() - 1)
                    return s;   // not all pen or brush, or maybe reaching beyond the image: the painter's
                int e = x + 1;
                while (e < probe.width() && row[e] == v) ++e;
                if (e == probe.width()) return s;
                s.runs.push_back({static_cast<int16_t>(x - margin), static_cast<int16_t>(y - margin),
                                  static_cast<int16_t>(e - x), v == penPixel});
                s.left = std::min(s.left, x - margin);
                s.right = std::max(s.right, e - 1 - margin);
                s.top = std::min(s.top, y - margin);
                s.bottom = std::max(s.bottom, y - margin);
                x = e;
            }
        }
        s.usable = !s.runs.empty();
        return s;
    }

    std::vector<Stamp> stamps_;
};

bool Canvas::Stamp(int shape, int x1, int y1, int x2, int y2)
{
    const int w = x2 - x1, h = y2 - y1;
    if (!pixels_ || penStyle_ != PenStyle::Solid || penWidth_ > 1 || w < 2 || h < 2 ||
        w > ShapeStamps::kLargest || h > ShapeStamps::kLargest)
        return false;
    const ShapeStamps::Stamp& s = stamps_->Get(shape, w, h, penWidth_, brushStyle_ == BrushStyle::Solid);
    if (!s.usable || x1 + s.left <= 0 || y1 + s.top <= 0 || x1 + s.right >= pixelsWide_ - 1 ||
        y1 + s.bottom >= pixelsHigh_ - 1)
        return false;
    const uint32_t pen = ArgbFromBgr(penColor_), brush = ArgbFromBgr(brushColor_);
    for (const ShapeStamps::Run& r : s.runs) {
        uint32_t* p = pixels_ + static_cast<ptrdiff_t>(y1 + r.dy) * pixelsPerLine_ + (x1 + r.dx);
        std::fill(p, p + r.length, r.pen ? pen : brush);
    }
    return true;
}

size_t Canvas::KeptTexts() const { return texts_->Count(); }

Canvas::Canvas(QImage* target)
    : target_(target), texts_(std::make_unique<TextMaskCache>()), stamps_(std::make_unique<ShapeStamps>())
{
    font_.setPointSize(fontSize_);
    font_.setStyleStrategy(QFont::NoAntialias);
}

Canvas::~Canvas() { End(); }

void Canvas::SetTarget(QImage* target)
{
    ResolvePen();
    End();
    target_ = target;
}

// ---- the polyline stroker ----------------------------------------------
//
// Lines are walked along their major axis in 26.6 fixed point, with the
// position on the minor axis in 16.16.  Square caps lengthen the first and
// last segment by half a pixel.  Between segments a pixel already set by the
// previous segment is not set again, and a pixel is added where a change of
// direction would leave a gap; these are the rules of the raster engine's
// cosmetic stroker, whose pixels the map's tests pin.

namespace {

enum StrokeCaps { kCapBegin = 1, kCapEnd = 2 };
enum StrokeDir { kDown = 1, kUp = 2, kRight = 4, kLeft = 8, kVertical = 3, kHorizontal = 12 };

int SwapCaps(int caps)
{
    return ((caps & kCapBegin) << 1) | ((caps & kCapEnd) >> 1);
}

// Where the stroker's pixels go: into the image, or as offsets into a list.
struct PixelWriter {
    uint32_t* pixels;
    int ppl;
    uint32_t colour;
    void operator()(int x, int y) const { pixels[static_cast<ptrdiff_t>(y) * ppl + x] = colour; }
};

struct PixelRecorder {
    std::vector<uint32_t>* out;
    int ppl;
    void operator()(int x, int y) const { out->push_back(static_cast<uint32_t>(y * ppl + x)); }
};

template <class Sink>
struct Stroker {
    Sink sink;
    int width, height;
    int lastDir = 0;
    static constexpr int kNone = INT_MIN;
    int lastX = kNone, lastY = kNone;   // the last pixel set; x = kNone: none
    bool lastAxisAligned = false;

    void Plot(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        sink(x, y);
    }

    // One segment between pixel positions; major is the walked axis.
    template <bool Vertical>
    void Segment(int64_t a1, int64_t b1, int64_t a2, int64_t b2, int caps)
    {
        // a: the major axis, b: the minor one, both 26.6.
        int dir = Vertical ? kDown : kRight;
        const bool swapped = a1 > a2;
        if (swapped) {
            std::swap(a1, a2);
            std::swap(b1, b2);
            caps = SwapCaps(caps);
            dir = Vertical ? kUp : kLeft;
        }
        const int64_t inc = ((b2 - b1) * 65536) / (a2 - a1);
        int64_t b = b1 * 1024;
        if ((lastDir ^ (Vertical ? kVertical : kHorizontal)) == dir) caps |= swapped ? kCapEnd : kCapBegin;
        if (caps & kCapBegin) {
            a1 -= 32;
            b -= inc >> 1;
        }
        if (caps & kCapEnd) a2 += 32;

        int64_t a = (a1 + 32) >> 6;
        int64_t as = (a2 + 32) >> 6;
        const int64_t round = inc > 0 ? 32 : 0;
        // A cap at the low end that rounded the walk back onto the pixel the
        // segment before ended on starts one pixel later: the end of a
        // segment walked backwards lands on its own point.
        if ((caps & kCapBegin) && (Vertical ? lastY : lastX) == a + 1) ++a;
        if (a == as) return;
        b += (((a * 64) + round - a1) * inc) >> 6;
        Walk<Vertical>(a, as, b, inc, dir, swapped);
    }

    // The same for ends on whole pixels (no cut): the same steps without
    // the fixed point of the ends, and no division for a step of one pixel.
    template <bool Vertical>
    void PixelSegment(int a1, int b1, int a2, int b2, int caps)
    {
        int dir = Vertical ? kDown : kRight;
        const bool swapped = a1 > a2;
        if (swapped) {
            std::swap(a1, a2);
            std::swap(b1, b2);
            caps = SwapCaps(caps);
            dir = Vertical ? kUp : kLeft;
        }
        const int da = a2 - a1, db = b2 - b1;
        const int64_t inc = da == 1 ? int64_t{db} * 65536 : (int64_t{db} * 65536) / da;
        int64_t b = int64_t{b1} * 65536;
        if ((lastDir ^ (Vertical ? kVertical : kHorizontal)) == dir) caps |= swapped ? kCapEnd : kCapBegin;
        const bool capBegin = (caps & kCapBegin) != 0;
        int64_t a = a1;
        const int64_t as = a2 + ((caps & kCapEnd) ? 1 : 0);
        if (capBegin) {
            b -= inc >> 1;
            if ((Vertical ? lastY : lastX) == a + 1) ++a;
        }
        if (a == as) return;
        const int64_t round = inc > 0 ? 32 : 0;
        b += (((a - a1) * 64 + round + (capBegin ? 32 : 0)) * inc) >> 6;
        Walk<Vertical>(a, as, b, inc, dir, swapped);
    }

    // Sets the pixels a .. as - 1 along the major axis, b on the minor one
    // (16.16), after the rules for the pixel the segment before ended on.
    template <bool Vertical>
    void Walk(int64_t a, int64_t as, int64_t b, int64_t inc, int dir, bool swapped)
    {
        int firstA = static_cast<int>(a), firstB = static_cast<int>(b >> 16);
        int endA = static_cast<int>(as - 1), endB = static_cast<int>((b + (as - a - 1) * inc) >> 16);
        if (swapped) {
            std::swap(firstA, endA);
            std::swap(firstB, endB);
        }
        const int firstX = Vertical ? firstB : firstA, firstY = Vertical ? firstA : firstB;
        const bool axisAligned = (inc < 0 ? -inc : inc) < (1 << 14);
        if (lastX != kNone) {
            if (firstX == lastX && firstY == lastY) {
                // Set by the segment before.
                if (swapped) {
                    --as;
                } else {
                    ++a;
                    b += inc;
                }
            } else if (lastDir != dir &&
                       ((axisAligned && lastAxisAligned && lastX != firstX && lastY != firstY) ||
                        std::abs(lastX - firstX) > 1 || std::abs(lastY - firstY) > 1)) {
                // A gap at the turn: one pixel more.
                if (swapped) {
                    ++as;
                } else {
                    --a;
                    b -= inc;
                }
            } else if (lastDir == dir && std::abs(lastX - firstX) <= 1 && std::abs(lastY - firstY) > 1) {
                // Going on the same way after a jump (an end cut at the
                // margin): the walk moves half a step across.
                b += inc >> 1;
                endB = static_cast<int>((swapped ? b : b + (as - a - 1) * inc) >> 16);
            }
        }
        lastDir = dir;
        lastAxisAligned = axisAligned;
        do {
            if (Vertical)
                Plot(static_cast<int>(b >> 16), static_cast<int>(a));
            else
                Plot(static_cast<int>(a), static_cast<int>(b >> 16));
            b += inc;
        } while (++a < as);
        lastX = Vertical ? endB : endA;
        lastY = Vertical ? endA : endB;
    }

    // A segment with an end outside the bitmap's margin of one pixel is cut
    // to the margin first, in floating point as the raster engine does; the
    // cut end then lies between pixel positions.  An end that was cut joins
    // nothing: the segment starts without the pixel set before.
    bool Clip(double& x1, double& y1, double& x2, double& y2)
    {
        const double xmin = -1, xmax = width + 1, ymin = -1, ymax = height + 1;
        if (x1 < xmin) {
            if (x2 <= xmin) return false;
            y1 += (y2 - y1) / (x2 - x1) * (xmin - x1);
            x1 = xmin;
        } else if (x1 > xmax) {
            if (x2 >= xmax) return false;
            y1 += (y2 - y1) / (x2 - x1) * (xmax - x1);
            x1 = xmax;
        }
        if (x2 < xmin) {
            lastX = kNone;
            y2 += (y2 - y1) / (x2 - x1) * (xmin - x2);
            x2 = xmin;
        } else if (x2 > xmax) {
            lastX = kNone;
            y2 += (y2 - y1) / (x2 - x1) * (xmax - x2);
            x2 = xmax;
        }
        if (y1 < ymin) {
            if (y2 <= ymin) return false;
            x1 += (x2 - x1) / (y2 - y1) * (ymin - y1);
            y1 = ymin;
        } else if (y1 > ymax) {
            if (y2 >= ymax) return false;
            x1 += (x2 - x1) / (y2 - y1) * (ymax - y1);
            y1 = ymax;
        }
        if (y2 < ymin) {
            lastX = kNone;
            x2 += (x2 - x1) / (y2 - y1) * (ymin - y2);
            y2 = ymin;
        } else if (y2 > ymax) {
            lastX = kNone;
            x2 += (x2 - x1) / (y2 - y1) * (ymax - y2);
            y2 = ymax;
        }
        return true;
    }

    bool InMargin(const QPoint& p) const
    {
        return p.x() >= -1 && p.y() >= -1 && p.x() <= width + 1 && p.y() <= height + 1;
    }

    void Line(const QPoint& p, const QPoint& q, int caps)
    {
        if (InMargin(p) && InMargin(q)) {
            PixelLine(p, q, caps);
            return;
        }
        double rx1 = p.x(), ry1 = p.y(), rx2 = q.x(), ry2 = q.y();
        if (!Clip(rx1, ry1, rx2, ry2)) {
            lastX = kNone;
            return;
        }
        const int64_t x1 = static_cast<int>(rx1 * 64.), y1 = static_cast<int>(ry1 * 64.);
        const int64_t x2 = static_cast<int>(rx2 * 64.), y2 = static_cast<int>(ry2 * 64.);
        const int64_t dx = x2 > x1 ? x2 - x1 : x1 - x2;
        const int64_t dy = y2 > y1 ? y2 - y1 : y1 - y2;
        if (dx < dy)
            Segment<true>(y1, x1, y2, x2, caps);
        else if (dx != 0)
            Segment<false>(x1, y1, x2, y2, caps);
    }

    void PixelLine(const QPoint& p, const QPoint& q, int caps)
    {
        const int dx = std::abs(q.x() - p.x()), dy = std::abs(q.y() - p.y());
        if (dx < dy)
            PixelSegment<true>(p.y(), p.x(), q.y(), q.x(), caps);
        else if (dx != 0)
            PixelSegment<false>(p.x(), p.y(), q.x(), q.y(), caps);
    }
};

} // namespace

namespace {

// Whether a polyline's pixels all lie off the image: they lie within a
// pixel of the box round its points.
bool PolylineOffImage(int width, int height, const QPoint* points, int count)
{
    int left = points[0].x(), right = left, top = points[0].y(), bottom = top;
    for (int i = 1; i < count; ++i) {
        left = std::min(left, points[i].x());
        right = std::max(right, points[i].x());
        top = std::min(top, points[i].y());
        bottom = std::max(bottom, points[i].y());
    }
    return right < -2 || bottom < -2 || left > width + 1 || top > height + 1;
}

template <class Sink>
void Stroke(Sink sink, int width, int height, const QPoint* points, int count)
{
    if (PolylineOffImage(width, height, points, count)) return;
    Stroker<Sink> s{sink, width, height};
    // The caps go with the first and the last call: a first segment of no
    // length takes the start's cap with it.
    int caps = kCapBegin;
    for (int i = 1; i < count; ++i) {
        if (i == count - 1) caps |= kCapEnd;
        s.Line(points[i - 1], points[i], caps);
        caps = 0;
    }
}

} // namespace

bool StrokeSolidPolyline(uint32_t* pixels, int pixelsPerLine, int width, int height, const QPoint* points,
                         int count, uint32_t argb)
{
    if (!pixels || count < 2 || points[0] == points[count - 1]) return false;
    Stroke(PixelWriter{pixels, pixelsPerLine, argb}, width, height, points, count);
    return true;
}

bool RecordSolidPolyline(std::vector<uint32_t>& out, int pixelsPerLine, int width, int height,
                         const QPoint* points, int count)
{
    if (count < 2 || points[0] == points[count - 1]) return false;
    Stroke(PixelRecorder{&out, pixelsPerLine}, width, height, points, count);
    return true;
}

uint32_t* Canvas::StrokePixels()
{
    if (painterOnly_ || penStyle_ != PenStyle::Solid || penWidth_ > 1 || !Open()) return nullptr;
    return pixels_;
}

// ---- the canvas ------------------------------------------------------------

void Canvas::End()
{
    pixels_ = nullptr;
    if (painter_) {
        painter_->end();
        painter_.reset();
    }
    if (open_) {
        open_ = false;
        texts_->PaintingEnded();
    }
}

bool Canvas::Open()
{
    if (!target_ || target_->isNull()) return false;
    if (!open_) {
        open_ = true;
        TakePixels();
    } else if (pixels_ && !painter_ &&
               (target_->constBits() != reinterpret_cast<const uchar*>(pixels_) || !target_->isDetached())) {
        // Shared or replaced since the painting started (an open painter
        // keeps it from both): the pixels are taken again, so that a copy
        // made meanwhile keeps what it was made with.
        TakePixels();
    }
    return true;
}

void Canvas::TakePixels()
{
    pixels_ = nullptr;
    const QImage::Format f = target_->format();
    if (painterOnly_ || (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32_Premultiplied)) return;
    // bits() unshares the image: what the canvas sets goes into this one
    // image only.
    pixels_ = reinterpret_cast<uint32_t*>(target_->bits());
    pixelsPerLine_ = static_cast<int>(target_->bytesPerLine() / 4);
    pixelsWide_ = target_->width();
    pixelsHigh_ = target_->height();
}

QPainter* Canvas::Painter()
{
    if (painter_) return painter_.get();
    painter_ = std::make_unique<QPainter>(target_);
    painter_->setRenderHint(QPainter::Antialiasing, false);
    painter_->setRenderHint(QPainter::TextAntialiasing, false);
    painter_->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter_->setFont(font_);
    penDirty_ = brushDirty_ = true;
    // The painter draws into the pixels the canvas has set so far (the
    // image was unshared when they were taken); it holds the image unshared
    // until End(), so they stay where they are.
    if (pixels_) TakePixels();
    return painter_.get();
}

void Canvas::ApplyPen()
{
    if (!penDirty_) return;
    QPen pen(ColorFromBgr(penColor_));
    pen.setWidth(penWidth_);
    pen.setStyle(penStyle_ == PenStyle::Dot ? Qt::DotLine : Qt::SolidLine);
    painter_->setPen(pen);
    penDirty_ = false;
}

void Canvas::ApplyBrush()
{
    if (!brushDirty_) return;
    if (brushStyle_ == BrushStyle::Solid)
        painter_->setBrush(QBrush(ColorFromBgr(brushColor_)));
    else
        painter_->setBrush(Qt::NoBrush);
    brushDirty_ = false;
}

void Canvas::SetPenColor(uint32_t bgr)
{
    bgr &= 0xFFFFFF;
    if (bgr != penColor_) penDirty_ = true;
    penColor_ = bgr;
}

void Canvas::SetPenWidth(int width)
{
    width = std::max(width, 0);
    if (width != penWidth_) penDirty_ = true;
    penWidth_ = width;
}

void Canvas::SetPenStyle(PenStyle style)
{
    if (style != penStyle_) penDirty_ = true;
    penStyle_ = style;
}

void Canvas::SetBrushColor(uint32_t bgr)
{
    bgr &= 0xFFFFFF;
    if (bgr != brushColor_ || brushStyle_ != BrushStyle::Solid) brushDirty_ = true;
    brushColor_ = bgr;
    brushStyle_ = BrushStyle::Solid;
}

void Canvas::SetBrushStyle(BrushStyle style)
{
    if (style != brushStyle_) brushDirty_ = true;
    brushStyle_ = style;
}

void Canvas::SetFontColor(uint32_t bgr) { fontColor_ = bgr & 0xFFFFFF; }

void Canvas::SetFontSize(int points)
{
    ResolvePen();
    if (points < 1) points = 1;
    if (points != fontSize_) texts_->Clear();
    fontSize_ = points;
    font_.setPointSize(points);
    if (painter_) painter_->setFont(font_);
}

void Canvas::SetFontFamily(const QString& family)
{
    ResolvePen();
    if (family != font_.family()) texts_->Clear();
    font_.setFamily(family);
    if (painter_) painter_->setFont(font_);
}

void Canvas::MoveTo(int x, int y) { SetPen(QPoint(x, y)); }

bool Canvas::OffImage(int64_t x1, int64_t y1, int64_t x2, int64_t y2) const
{
    if (painterOnly_) return false;
    const int64_t margin = penWidth_ + 2;
    return std::max(x1, x2) + margin < 0 || std::max(y1, y2) + margin < 0 ||
           std::min(x1, x2) - margin >= target_->width() || std::min(y1, y2) - margin >= target_->height();
}

void Canvas::LineTo(int x, int y)
{
    const QPoint to(x, y);
    if (Open()) {
        const QPoint from = PenPos();
        if (!OffImage(from.x(), from.y(), x, y)) {
            QPainter* p = Painter();
            ApplyPen();
            p->drawLine(from, to);
        }
    }
    SetPen(to);
}

void Canvas::Polyline(const QPoint* points, int count)
{
    if (count <= 0) return;
    if (Open()) {
        int left = points[0].x(), right = left, top = points[0].y(), bottom = top;
        for (int i = 1; i < count; ++i) {
            left = std::min(left, points[i].x());
            right = std::max(right, points[i].x());
            top = std::min(top, points[i].y());
            bottom = std::max(bottom, points[i].y());
        }
        if (OffImage(left, top, right, bottom)) {
            SetPen(points[count - 1]);
            return;
        }
        const bool fast = penStyle_ == PenStyle::Solid && penWidth_ <= 1 && pixels_ &&
                          StrokeSolidPolyline(pixels_, pixelsPerLine_, pixelsWide_, pixelsHigh_, points,
                                              count, ArgbFromBgr(penColor_));
        if (!fast) {
            QPainter* p = Painter();
            ApplyPen();
            if (count == 1)
                p->drawPoint(points[0]);
            else
                p->drawPolyline(points, count);
        }
    }
    SetPen(points[count - 1]);
}

void Canvas::Ellipse(int x1, int y1, int x2, int y2)
{
    if (Open()) {
        if (OffImage(x1, y1, x2, y2) || Stamp(0, x1, y1, x2, y2)) return;
        QPainter* p = Painter();
        ApplyPen();
        ApplyBrush();
        p->drawEllipse(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
    }
}

void Canvas::Rectangle(int x1, int y1, int x2, int y2)
{
    if (Open()) {
        if (OffImage(x1, y1, x2, y2) || Stamp(1, x1, y1, x2, y2)) return;
        QPainter* p = Painter();
        ApplyPen();
        ApplyBrush();
        p->drawRect(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
    }
}

void Canvas::FillRect(int x1, int y1, int x2, int y2)
{
    if (!Open()) return;
    // An opaque colour in a box the right way round: the pixels inside it.
    if (pixels_ && x1 < x2 && y1 < y2) {
        FillPixels(x1, y1, x2, y2, ArgbFromBgr(brushColor_));
        return;
    }
    Painter()->fillRect(QRect(x1, y1, x2 - x1, y2 - y1), ColorFromBgr(brushColor_));
}

TextMask* Canvas::Mask(const QString& text, int x, int y)
{
    if (!pixels_) return nullptr;
    TextMask& m = texts_->Get(text, font_, *target_, x, y);
    return m.exact ? &m : nullptr;
}

void Canvas::SetPenAfterText(int x, int y, const QString& text, int width)
{
    penPos_ = QPoint(x, y);
    penText_ = width < 0 ? text : QString();
    if (width >= 0) penPos_.rx() += width;
}

void Canvas::ResolvePen() const
{
    if (penText_.isNull()) return;
    penPos_.rx() += TextWidth(penText_);
    penText_ = QString();
}

void Canvas::FillPixels(int x1, int y1, int x2, int y2, uint32_t argb)
{
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, pixelsWide_);
    y2 = std::min(y2, pixelsHigh_);
    if (x1 >= x2) return;
    for (int y = y1; y < y2; ++y) std::fill(pixels_ + static_cast<ptrdiff_t>(y) * pixelsPerLine_ + x1,
                                            pixels_ + static_cast<ptrdiff_t>(y) * pixelsPerLine_ + x2, argb);
}

namespace {

// Sets the pixels of rows of bits (as a kept text holds them) whose box has
// its top-left corner at (x, y), those inside the image.
void SetBits(uint32_t* pixels, int pixelsPerLine, int width, int height, int x, int y, const uint64_t* bits,
             int wordsPerRow, int rows, uint32_t colour)
{
    if (x >= width || y >= height || int64_t{x} + 64 * wordsPerRow <= 0 || int64_t{y} + rows <= 0) return;
    for (int r = 0; r < rows; ++r, bits += wordsPerRow) {
        const int py = y + r;
        if (py < 0 || py >= height) continue;
        uint32_t* const line = pixels + static_cast<ptrdiff_t>(py) * pixelsPerLine;
        for (int k = 0; k < wordsPerRow; ++k) {
            uint64_t b = bits[k];
            const int base = x + 64 * k;
            while (b != 0) {
                const int from = std::countr_zero(b);
                const int to = from + std::countr_one(b >> from);
                const int x1 = std::max(base + from, 0), x2 = std::min(base + to, width);
                for (int px = x1; px < x2; ++px) line[px] = colour;
                b = to >= 64 ? 0 : b & (~uint64_t{0} << to);
            }
        }
    }
}

} // namespace

void Canvas::TextOut(int x, int y, const QString& text)
{
    if (!Open()) return;
    if (TextMask* m = Mask(text, x, y)) {
        if (brushStyle_ == BrushStyle::Solid)
            FillPixels(x, y, x + texts_->Width(*m, text), y + m->height, ArgbFromBgr(brushColor_));
        // A text not made is one off the target.
        if (m->made)
            SetBits(pixels_, pixelsPerLine_, pixelsWide_, pixelsHigh_, x + m->dx, y + m->dy, m->Bits(),
                    m->wordsPerRow, m->rows, ArgbFromBgr(fontColor_));
        SetPenAfterText(x, y, text, m->width);
        return;
    }
    QPainter* p = Painter();
    const QFontMetrics fm(font_, target_);
    const int w = fm.horizontalAdvance(text);
    if (brushStyle_ == BrushStyle::Solid) p->fillRect(QRect(x, y, w, fm.height()), ColorFromBgr(brushColor_));
    p->setPen(ColorFromBgr(fontColor_));
    p->drawText(x, y + fm.ascent(), text);
    penDirty_ = true;
    SetPenAfterText(x, y, text, w);
}

int Canvas::TextWidth(const QString& text) const
{
    return QFontMetrics(font_, target_).horizontalAdvance(text);
}

int Canvas::TextHeight(const QString& /*text*/) const
{
    return QFontMetrics(font_, target_).height();
}

bool Canvas::ImageOffImage(const QImage& image, double x1, double y1, double x2, double y2) const
{
    if (!target_ || target_->isNull()) return true;
    if (painterOnly_) return false;
    // The painter sets the pixels whose centres the box covers, and none of
    // a null image.
    return image.isNull() || std::max(x1, x2) <= 0 || std::max(y1, y2) <= 0 || std::min(x1, x2) >= target_->width() ||
           std::min(y1, y2) >= target_->height();
}

void Canvas::Draw(int x, int y, const QImage& image)
{
    // An image of another device pixel ratio is drawn in its size in
    // device-independent pixels.
    const QSizeF size = image.deviceIndependentSize();
    if (ImageOffImage(image, x, y, x + size.width(), y + size.height()) || !Open()) return;
    Painter()->drawImage(x, y, image);
}

void Canvas::StretchDraw(const QRect& target, const QImage& image)
{
    // The box as the painter takes it, from its corner by its width and
    // height (either may be negative).
    const double x = target.x(), y = target.y();
    if (ImageOffImage(image, x, y, x + target.width(), y + target.height()) || !Open()) return;
    Painter()->drawImage(target, image);
}

}  // namespace korvantis::platform

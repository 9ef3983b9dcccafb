// The tablature view's words line and ruler numbers: the syllables laid out under the notes,
// followed as the song plays, and the bar numbers and loop labels on the ruler. Apart from the
// notes' painting (TabViewPaint.cpp) since they have a layout and a repaint of their own.
#include "TabView.h"

#include "TabViewParts.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace qorvina::harp {
using namespace tabview;

void TabView::setWords(std::vector<Word> words)
{
    words_ = std::move(words);
    verses_.clear();
    wordsLayoutStale_ = true;
    followWordsLine(song());
    if (tabView.geometry.viewWidth > 0)
        update(wordsBandRect());
}

QRect TabView::wordsBandRect() const
{
    // Before the words are laid out, the band of every verse they have.
    const int verses = wordsLayoutStale_ ? verseCount(words_) : static_cast<int>(verses_.size());
    return toQRect(wordsLineRect(tabView.geometry, QFontMetrics(viewFont()).height(), verses));
}

void TabView::wordsOptionChanged()
{
    // The strip's own repaint takes the words line only while it shows: turning the
    // option off must erase it too.
    for (VerseLine &v : verses_)
        v.paintedSung = -1;
    followWordsLine(song());
    update();
}

void TabView::followWordsLine(const SongView &s)
{
    if (!harp::setWordsLine(tabView, wordsShown(s)))
        return;
    placeRowScrollBar();
    update();
}

void TabView::setMeters(std::vector<BarMeter> meters)
{
    meters_ = std::move(meters);
    update();
}

QString TabView::loopMarkLabel(QChar letter, int32_t tick) const
{
    if (meters_.empty())
        return QString(letter);
    return QString(letter) + QLatin1Char(' ') + QString::fromStdString(barBeatText(meters_, tick));
}

QFont TabView::rulerFont() const
{
    // Zoomed in, the numbers keep the unzoomed size: the band does not grow for them.
    return tabView.geometry.zoomPercent < kZoomNormal ? viewFont() : font();
}

int TabView::rulerNumbersTop(const SongView &s) const
{
    // Under every verse's line when the words show.
    if (wordsShown(s))
        return wordsBandRect().bottom() + 2;
    return tabView.geometry.rulerY + 3;
}

std::vector<RulerNumber> TabView::rulerNumbers() const
{
    const QFontMetrics fm(rulerFont());
    return harp::rulerNumbers(tabView, meters_, song().division, [&fm](const std::string &text) {
        return fm.horizontalAdvance(QString::fromStdString(text));
    });
}

void TabView::paintRulerNumbers(QPainter &painter, const SongView &s)
{
    if (s.division <= 0 || meters_.empty())
        return;
    pageTimeWindow(tabView, s);
    painter.save();
    painter.setFont(rulerFont());
    const int top = rulerNumbersTop(s);
    const int bottom = top + painter.fontMetrics().height();
    for (const RulerNumber &n : rulerNumbers()) {
        // A grey line beside the number marks its bar's start.
        painter.setPen(QPen(QColor(150, 150, 150), 0));
        painter.drawLine(n.x, top, n.x, bottom - 1);
        painter.setPen(QPen(QColor(70, 70, 70), 0));
        drawTextAt(painter, n.x + 3, top, QString::number(n.number));
    }
    painter.restore();
}

bool TabView::wordsShown(const SongView &s) const
{
    return s.showLyrics && s.division > 0 && !words_.empty();
}

void TabView::layOutWords()
{
    // Made again when the song's division, the zoom (scale and font) or the shown track's
    // first note changed.
    const int division = song().division;
    const int zoom = tabView.geometry.zoomPercent;
    const int32_t from = shownTrackWordsFrom(division);
    if (!wordsLayoutStale_ && !verses_.empty() && verses_.front().layout.division == division &&
        verses_.front().layout.zoomPercent == zoom && wordsFrom_ == from)
        return;
    const QFontMetrics fm(viewFont());
    const int widest = maxWordWidth(tabView.geometry);
    verses_.assign(static_cast<std::size_t>(std::max(verseCount(words_, from), 1)), VerseLine{});
    for (std::size_t k = 0; k < verses_.size(); ++k) {
        const std::vector<Word> words = verseWords(words_, static_cast<int>(k), from);
        VerseLine &line = verses_[k];
        line.texts.reserve(words.size());
        std::vector<int32_t> widths;
        widths.reserve(words.size());
        for (const Word &w : words) {
            // A syllable wider than the line can show (a long text event) is cut, not
            // allowed to push the rest of the song's words off their notes.
            QString text = fm.elidedText(QString::fromStdString(w.text), Qt::ElideRight, widest);
            widths.push_back(fm.horizontalAdvance(text));
            line.texts.push_back(std::move(text));
        }
        line.layout = layoutWords(words, widths, division, zoom);
    }
    wordsFrom_ = from;
    wordsLayoutStale_ = false;
}

const WordsLayout &TabView::wordsLayout(int verse)
{
    static const WordsLayout kNone;
    layOutWords();
    if (verse < 0 || static_cast<std::size_t>(verse) >= verses_.size())
        return kNone;
    return verses_[static_cast<std::size_t>(verse)].layout;
}

void TabView::paintWords(QPainter &painter, const SongView &s)
{
    layOutWords();
    painter.save();
    painter.setFont(viewFont());
    const int textHeight = painter.fontMetrics().height();
    for (std::size_t k = 0; k < verses_.size(); ++k) {
        VerseLine &line = verses_[k];
        const int sung = sungWord(line.layout, s.songPosition);
        const VisibleWords v = visibleWords(tabView, line.layout);
        for (int i = v.first; i < v.end; ++i) {
            const WordLook look =
                wordLook(tabView, line.layout, i, sung, textHeight, static_cast<int>(k));
            if (look.filled)
                painter.fillRect(toQRect(look.box), QColor(look.fill.r, look.fill.g, look.fill.b));
            painter.setPen(QPen(QColor(look.ink.r, look.ink.g, look.ink.b), 0));
            drawTextAt(painter, look.box.left + 1, look.box.top + 1,
                       line.texts[static_cast<std::size_t>(i)]);
        }
        line.paintedSung = sung;
    }
    painter.restore();
}

QRect TabView::wordRepaintRect(int index, int verse)
{
    const WordsLayout &layout = wordsLayout(verse);
    if (index < 0 || index >= static_cast<int>(layout.ticks.size()))
        return {};
    const int textHeight = QFontMetrics(viewFont()).height();
    return toQRect(wordLook(tabView, layout, index, -1, textHeight, verse).box).adjusted(-1, -1, 1, 1);
}

void TabView::followWords()
{
    const SongView s = song();
    if (!wordsShown(s) || tabView.noteBoxHeight == -1 || pagingDue(tabView, s))
        return; // nothing shown, never painted yet, or the next paint draws a new page
    layOutWords();
    QRegion region;
    for (std::size_t k = 0; k < verses_.size(); ++k) {
        VerseLine &line = verses_[k];
        const int sung = sungWord(line.layout, s.songPosition);
        if (sung == line.paintedSung)
            continue;
        // Every syllable between the old and the new one changes its look (sung or ahead).
        const VisibleWords v = visibleWords(tabView, line.layout);
        const int from = std::max(std::min(sung, line.paintedSung), v.first);
        const int to = std::min(std::max(sung, line.paintedSung), v.end - 1);
        for (int i = from; i <= to; ++i)
            region += wordRepaintRect(i, static_cast<int>(k));
        line.paintedSung = sung;
    }
    if (!region.isEmpty())
        update(region);
}

} // namespace qorvina::harp

// SPDX-License-Identifier: Apache-2.0
#include "trafficchart.h"

#include <QHelpEvent>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

// Draws a titled chart of stacked bars, with an optional dashed line and marked categories, and
// tells its values in tooltips and accessible text. setContent stores the content and asks for a
// repaint; painting and tooltips then read that stored copy. Both take the plot's rectangle from
// plotArea, so the category under the pointer is the one drawn there. Each series, the line
// included, must hold a value for each category, as values are looked up by category index,
// whereas the marks and the category colours may be shorter.
constexpr int kMargin = 6;
constexpr int kLegendRow = 16;

// A round top for an axis: 1, 2 or 5 times a power of ten.
double roundTop(double value)
{
    // With nothing to show the axis still gets a top of 1: zero has no logarithm, and heights are
    // later divided by the top.
    if (value <= 0)
        return 1;
    // The power of ten at or below the value: 37 gives 10, and the first step that reaches it is
    // 5, so the top is 50. For 0.3 the power is 0.1 and the top 0.5.
    const double power = std::pow(10.0, std::floor(std::log10(value)));
    for (const double step : {1.0, 2.0, 5.0, 10.0})
        if (value <= step * power)
            return step * power;
    // Reached only if rounding in the logarithm leaves the value just above ten times the power.
    return 10 * power;
}

QString number(double value, int decimals)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(value, 'f', decimals);
}

// The height of the whole bar, all series together, which the axis has to hold.
double stackOf(const TrafficChart::Content &content, int category)
{
    double sum = 0;
    for (const auto &series : content.bars)
        sum += series.values[static_cast<std::size_t>(category)];
    return sum;
}

// The legend's entries: each series' name and colour, and whether it is
// the line.
struct LegendEntry
{
    QString name;
    QColor colour;
    bool dashed;
};

std::vector<LegendEntry> legendOf(const TrafficChart::Content &content)
{
    std::vector<LegendEntry> entries;
    // A lone bar series without a line needs no legend, as the title says what it is; its mark
    // then gets no entry either.
    if (content.bars.size() <= 1 && !content.line)
        return entries;
    for (const TrafficChart::Series &series : content.bars)
        entries.push_back({series.name, series.colour, false});
    if (content.line)
        entries.push_back({content.line->name, content.line->colour, true});
    // The same translucent colour as the band that paintEvent lays behind marked categories;
    // change both together.
    if (!content.markName.isEmpty())
        entries.push_back({content.markName, QColor(0xE6, 0x9F, 0x00, 90), false});
    return entries;
}

// Where each legend entry goes in a width, as its x and its row; the rows
// used.
int placeLegend(const std::vector<LegendEntry> &entries, const QFontMetrics &metrics, int width,
                std::vector<QPoint> *places)
{
    int x = kMargin;
    int row = 0;
    for (const LegendEntry &entry : entries) {
        // The 22 pixels hold the swatch and the gaps around the name, which paintEvent draws 18
        // pixels in.
        const int wide = metrics.horizontalAdvance(entry.name) + 22;
        // Starts a new row when the entry would pass the right margin. In a width of 240, entries
        // 100 wide begin at 6 and 112; the third would begin at 218 and goes to the next row. An
        // entry too wide for any row stays where it is if it is the first, so no row is left
        // empty.
        if (x + wide > width - kMargin && x > kMargin) {
            x = kMargin;
            ++row;
        }
        // plotArea passes null, as it needs just the number of rows.
        if (places)
            places->push_back({x, row});
        x += wide + 6;
    }
    return entries.empty() ? 0 : row + 1;
}

} // namespace

TrafficChart::TrafficChart(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(true);
    // Promises Qt that each paint covers the whole widget, so Qt does not clear it first;
    // paintEvent keeps this by filling the full rectangle before anything else.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TrafficChart::setContent(Content content)
{
    content_ = std::move(content);
    setAccessibleName(content_.title);
    // Screen readers get the same texts as the tooltips, one per category. They are built from
    // content_, so it has to be set first.
    QStringList lines;
    for (int i = 0; i < content_.categories.size(); ++i)
        lines << categoryText(i);
    setAccessibleDescription(lines.join(QStringLiteral("; ")));
    update();
}

// Gives, for a day in the daily chart, "21/05: ASR (%) 62,5, ACD (s, à direita) 95,0". The mark's
// name is added at the end for a marked category.
QString TrafficChart::categoryText(int category) const
{
    const auto at = static_cast<std::size_t>(category);
    QStringList parts;
    for (const Series &series : content_.bars)
        parts << QStringLiteral("%1 %2").arg(series.name,
                                             number(series.values[at], content_.decimals));
    if (content_.line)
        parts << QStringLiteral("%1 %2").arg(
            content_.line->name, number(content_.line->values[at], content_.lineDecimals));
    if (at < content_.marked.size() && content_.marked[at])
        parts << content_.markName;
    return content_.categories[category] + QStringLiteral(": ") + parts.join(QStringLiteral(", "));
}

QSize TrafficChart::sizeHint() const
{
    return {420, 220};
}

QSize TrafficChart::minimumSizeHint() const
{
    return {240, 160};
}

QRect TrafficChart::plotArea() const
{
    const QFontMetrics metrics = fontMetrics();
    // The legend wraps by the widget's width, so a narrower chart can need more rows and leaves
    // less height for the plot.
    const int legendRows = placeLegend(legendOf(content_), metrics, width(), nullptr);
    // Room for five digits of the scale. A line with its own scale needs as much again on the
    // right.
    const int left = metrics.horizontalAdvance(QStringLiteral("00000")) + kMargin;
    const int right = content_.lineHasOwnScale ? left : kMargin * 2;
    const int top = metrics.height() + kMargin + legendRows * kLegendRow;
    const int bottom = metrics.height() + kMargin * 2;
    return rect().adjusted(left, top, -right, -bottom);
}

int TrafficChart::categoryAt(const QPoint &point) const
{
    const QRect area = plotArea();
    const int count = static_cast<int>(content_.categories.size());
    if (count == 0 || !area.contains(point))
        return -1;
    // Whole-number division picks the slot: 125 pixels into a plot 300 wide with 6 categories
    // gives 750 / 300, category 2.
    return std::clamp((point.x() - area.left()) * count / std::max(area.width(), 1), 0, count - 1);
}

bool TrafficChart::event(QEvent *event)
{
    // Over a category the tooltip shows its values; elsewhere in the widget an older one is
    // hidden. Returning true ends the event here.
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int category = categoryAt(help->pos());
        if (category >= 0)
            QToolTip::showText(help->globalPos(), categoryText(category), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void TrafficChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    painter.setRenderHint(QPainter::Antialiasing);
    const QFontMetrics metrics = fontMetrics();
    painter.setPen(palette().text().color());
    painter.drawText(QRect(0, 2, width(), metrics.height()), Qt::AlignHCenter, content_.title);

    // The legend: a swatch and a name for each series.
    const std::vector<LegendEntry> entries = legendOf(content_);
    std::vector<QPoint> places;
    placeLegend(entries, metrics, width(), &places);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const int x = places[i].x();
        const int y = metrics.height() + 4 + places[i].y() * kLegendRow;
        if (entries[i].dashed) {
            painter.setPen(QPen(entries[i].colour, 2, Qt::DashLine));
            painter.drawLine(x, y + 6, x + 14, y + 6);
        } else {
            painter.fillRect(x, y + 1, 14, 10, entries[i].colour);
        }
        painter.setPen(palette().text().color());
        painter.drawText(x + 18, y + metrics.ascent() - 1, entries[i].name);
    }

    const QRect area = plotArea();
    const int count = static_cast<int>(content_.categories.size());
    double most = 0;
    for (int i = 0; i < count; ++i)
        most = std::max(most, stackOf(content_, i));
    double lineMost = 0;
    if (content_.line)
        for (const double value : content_.line->values)
            lineMost = std::max(lineMost, value);
    // A line on the shared axis may rise above the bars, as the channels do above the Erlangs, so
    // the axis must reach it too.
    if (content_.line && !content_.lineHasOwnScale)
        most = std::max(most, lineMost);
    const double top = roundTop(most);
    const double lineTop = content_.lineHasOwnScale ? roundTop(lineMost) : top;

    // The axes and their scales.
    painter.setPen(palette().mid().color());
    // Five grid lines, from zero at the bottom to the top of the scale. The pen changes colour for
    // the labels and back for the next line.
    for (int step = 0; step <= 4; ++step) {
        const int gridY = area.bottom() - area.height() * step / 4;
        painter.drawLine(area.left(), gridY, area.right(), gridY);
        painter.setPen(palette().text().color());
        const int decimals = top < 4 ? 2 : 0;
        painter.drawText(QRect(0, gridY - metrics.height() / 2, area.left() - 3, metrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter, number(top * step / 4, decimals));
        if (content_.lineHasOwnScale)
            painter.drawText(QRect(area.right() + 3, gridY - metrics.height() / 2,
                                   width() - area.right() - 3, metrics.height()),
                             Qt::AlignLeft | Qt::AlignVCenter,
                             number(lineTop * step / 4, lineTop < 4 ? 2 : 0));
        painter.setPen(palette().mid().color());
    }
    // An empty chart keeps its title and axes. Leaving here also avoids dividing by a count of
    // zero.
    if (count == 0)
        return;

    const double slot = static_cast<double>(area.width()) / count;
    // Zero lies on the bottom edge and larger values lie higher: with the bottom at 200, a height
    // of 160 and a scale of 50, the value 25 is at 120.
    const auto yOf = [&](double value, double scale) {
        return area.bottom() - area.height() * value / scale;
    };
    for (int i = 0; i < count; ++i) {
        const auto at = static_cast<std::size_t>(i);
        const double left = area.left() + slot * i;
        // Painted before the bars, so that it lies behind them.
        if (at < content_.marked.size() && content_.marked[at])
            painter.fillRect(QRectF(left, area.top(), slot, area.height()),
                             QColor(0xE6, 0x9F, 0x00, 90));
        double base = 0;
        for (const Series &series : content_.bars) {
            const double value = series.values[at];
            // Colours per category apply only to a single series; in a stack the colour has to
            // tell the series apart.
            const QColor colour = content_.bars.size() == 1 && at < content_.categoryColours.size()
                                      ? content_.categoryColours[at]
                                      : series.colour;
            // The bar takes the middle 70 % of its slot: 28 pixels of 40, starting 6 in. It stands
            // on the sum of the series before it, so their order is the stacking order.
            const QRectF bar(left + slot * 0.15, yOf(base + value, top), slot * 0.7,
                             yOf(base, top) - yOf(base + value, top));
            painter.fillRect(bar, colour);
            base += value;
        }
    }
    // Drawn after all the bars, so none covers it. Its points sit at the middle of the slots,
    // above the bars' centres.
    if (content_.line) {
        QPainterPath path;
        for (int i = 0; i < count; ++i) {
            const QPointF point(area.left() + slot * (i + 0.5),
                                yOf(content_.line->values[static_cast<std::size_t>(i)], lineTop));
            if (i == 0)
                path.moveTo(point);
            else
                path.lineTo(point);
        }
        painter.setPen(QPen(content_.line->colour, 2, Qt::DashLine));
        painter.drawPath(path);
    }

    // Category labels, as many as fit, each cut to its room.
    painter.setPen(palette().text().color());
    int widest = 0;
    for (const QString &category : content_.categories)
        widest = std::max(widest, metrics.horizontalAdvance(category));
    // A few categories (the outcomes) each get a label in their room; many
    // (hours, days) one in as many as a whole label needs.
    constexpr int kFewCategories = 12;
    const int labelWidth =
        count <= kFewCategories ? std::max(static_cast<int>(slot), 1) : widest + kMargin;
    // With slots of 10 pixels and labels of 56 each sixth category gets one. With few categories
    // the label is no wider than its slot, so each has its own.
    const int every = std::max(1, static_cast<int>(std::ceil(labelWidth / slot)));
    for (int i = 0; i < count; i += every)
        painter.drawText(QRectF(area.left() + slot * i - labelWidth / 2.0 + slot / 2,
                                area.bottom() + 3, labelWidth, metrics.height()),
                         Qt::AlignHCenter,
                         metrics.elidedText(content_.categories[i], Qt::ElideRight, labelWidth));
}

// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QColor>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <vector>

// A chart of the traffic figures, drawn with QPainter: bars over categories
// (hours, days, outcomes), stacked when there are several series, a line
// on the bars' scale or on one of its own at the right, and categories
// marked (the busy hour). A tooltip gives each category's numbers, and the
// accessible description all of them.
class TrafficChart final : public QWidget
{
public:
    struct Series
    {
        QString name;
        QColor colour;
        std::vector<double> values;
    };
    struct Content
    {
        QString title;
        QStringList categories;
        std::vector<Series> bars;
        // A bar's colour by its category, for one series of bars.
        std::vector<QColor> categoryColours;
        std::optional<Series> line;
        bool lineHasOwnScale = false;
        // The categories marked, and what the mark means.
        std::vector<bool> marked;
        QString markName;
        int decimals = 0;
        int lineDecimals = 0;
    };

    explicit TrafficChart(QWidget *parent = nullptr);
    void setContent(Content content);
    const Content &content() const { return content_; }
    // The numbers of a category, as its tooltip gives them.
    QString categoryText(int category) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    QRect plotArea() const;
    int categoryAt(const QPoint &point) const;

    Content content_;
};

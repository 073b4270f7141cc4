// SPDX-License-Identifier: Apache-2.0
#include "windowlook.h"

#include <QBitmap>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QWidget>

namespace {

constexpr int kValueLabelMinimumWidth = 4;

} // namespace

void applyWindowFont(QWidget *window)
{
    // Verdana is rarely installed outside Windows; DejaVu Sans descends from
    // the same design family and keeps the layout's proportions.
    QFont::insertSubstitutions("Verdana", {"DejaVu Sans", "Bitstream Vera Sans"});
    QFont font("Verdana");
    font.setPixelSize(11);
    window->setFont(font);
}

void showLogo(QLabel *image)
{
    Q_INIT_RESOURCE(resources);
    const QImage logo(":/logo.bmp");
    QPixmap pixmap = QPixmap::fromImage(logo);
    // The bitmap's background is the colour of its bottom-left pixel.
    pixmap.setMask(pixmap.createMaskFromColor(logo.pixelColor(0, logo.height() - 1)));
    image->setPixmap(pixmap);
}

void fitLabelsToText(QWidget *window)
{
    for (QLabel *label : window->findChildren<QLabel *>()) {
        if (label->pixmap().isNull() && !label->text().isEmpty())
            label->resize(label->sizeHint().width(), label->height());
    }
}

void styleValueLabel(QLabel *label)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, QColor(209, 243, 243));
    label->setPalette(palette);
    label->setAutoFillBackground(true);
}

void setValueCaption(QLabel *label, const QString &caption)
{
    label->setText(caption);
    label->resize(std::max(kValueLabelMinimumWidth, label->sizeHint().width()), label->height());
}
